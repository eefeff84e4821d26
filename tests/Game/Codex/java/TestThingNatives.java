// Drives the natives of life, names, kinds and flags on the thing of one GUID;
// each answer in order, joined by "|".
public class TestThingNatives extends Codex {
    public static String shape(int guid) {
        CodexThing t = new CodexThing(guid);
        return t.GetThingType() + "|" + t.GetRenderType() + "|" + t.GetMoveType() + "|" + t.SetMoveType(4) + "|"
                + t.SetMoveType(-1) + "|" + t.SetMoveType(3) + "|" + t.GetMoveType() + "|" + t.SetMoveType(0) + "|"
                + t.GetCollideType() + "|" + t.SetCollideType(4) + "|" + t.SetCollideType(2) + "|"
                + t.GetCollideType() + "|" + t.GetCollideRadius() + "|" + t.SetCollideRadius(-0.5f) + "|"
                + t.SetCollideRadius(0.0f) + "|" + t.GetCollideRadius() + "|" + t.SetCollideHeight(-1.0f) + "|"
                + t.SetCollideHeight(7.5f) + "|" + t.GetCollideHeight();
    }

    public static String flags(int guid) {
        CodexThing t = new CodexThing(guid);
        return t.GetThingFlags() + "|" + t.SetThingFlags(0x10) + "|" + t.ClearThingFlags(0x20000000) + "|"
                + t.GetThingFlags() + "|" + t.SetRenderFlags(0x6) + "|" + t.ClearRenderFlags(0x2) + "|"
                + t.GetRenderFlags() + "|" + t.SetPhysicsFlags(0x2) + "|" + t.ClearPhysicsFlags(0x1) + "|"
                + t.GetPhysicsFlags();
    }

    public static String names(int guid) {
        CodexThing t = new CodexThing(guid);
        return t.GetName() + "|" + t.GetTemplateName() + "|" + t.GetDescriptionID() + "|"
                + t.SetDescriptionID("ScriptKey") + "|" + t.GetDescriptionID() + "|" + t.GetName() + "|"
                + t.GetExpireTime() + "|" + t.SetExpireTime(5000) + "|" + t.GetExpireTime();
    }

    public static String lists(int guid) {
        CodexThing t = new CodexThing(guid);
        return t.GetLocationNum() + "|" + t.GetSector() + "|" + t.FirstInSector() + "|" + t.NextInSector() + "|"
                + t.PrevInSector() + "|" + t.FirstInWorld() + "|" + t.NextInWorld() + "|" + t.PrevInWorld();
    }

    // Spawns from the template named, beside and at the thing; then the
    // treasure classes out of range, a cast name, a trigger and the removal.
    public static String life(int guid, String template) {
        CodexThing t = new CodexThing(guid);
        return t.SpawnThing(template) + "|" + t.SpawnThingNear(template, 10.0f, 0) + "|" + t.SpawnTreasure(256, false)
                + "|" + t.SpawnTreasure(-1, false) + "|" + t.GuidFromCastID("Nobody") + "|"
                + t.Trigger(1, 2, 0.5f, 0, 0, 0) + "|" + t.Remove();
    }
}
