// Drives the natives of emitters, worlds, sectors and sphere queries; each
// answer in order, joined by "|".
public class TestWorldNatives extends Codex {
    static String v(float[] a) {
        return a == null ? "null" : Math.round(a[0]) + "," + Math.round(a[1]) + "," + Math.round(a[2]);
    }

    // The emitter of the thing of one GUID: members of every type, of gas,
    // fire and liquid, a colour, and the switch.
    public static String emitter(int guid) {
        CodexThing t = new CodexThing(guid);
        return t.GetEmitterType() + "|" + t.GetEmitterName() + "|" + t.GetEmitterIntMember(1) + "|"
                + t.SetEmitterIntMember(2, -1500) + "|" + t.GetEmitterIntMember(2) + "|" + t.GetEmitterIntMember(60)
                + "|" + t.GetEmitterIntMember(7) + "|" + t.GetEmitterFloatMember(500) + "|"
                + t.GetEmitterFloatMember(520) + "|" + t.GetEmitterFloatMember(540) + "|"
                + t.SetEmitterFloatMember(560, 3.0f) + "|" + t.GetEmitterFloatMember(560) + "|"
                + t.SetEmitterFloatMember(562, 4.0f) + "|" + t.GetEmitterFloatMember(562) + "|"
                + t.SetEmitterVectorMember(1000, new float[] {255.0f, 127.6f, 0.0f}) + "|"
                + t.SetEmitterVectorMember(1002, new float[] {1.0f, 1.0f, 1.0f}) + "|" + v(t.GetEmitterVectorMember(1000))
                + "|" + t.DisableEmitter() + "|" + t.EnableEmitter() + "|"
                + t.SetEmitterVectorMember(1001, new float[] {Float.NaN, Float.POSITIVE_INFINITY, Float.NEGATIVE_INFINITY});
    }

    // A liquid emitter's counts set past the bounds of the template file, then at them.
    public static String emitterBounds(int guid) {
        CodexThing t = new CodexThing(guid);
        return t.SetEmitterIntMember(60, 2000000000) + "|" + t.SetEmitterIntMember(60, 0) + "|"
                + t.SetEmitterIntMember(60, -1) + "|" + t.GetEmitterIntMember(60) + "|"
                + t.SetEmitterIntMember(60, 256) + "|" + t.GetEmitterIntMember(60) + "|"
                + t.SetEmitterIntMember(1, 0) + "|" + t.SetEmitterIntMember(1, 600001) + "|"
                + t.SetEmitterIntMember(1, 600000) + "|" + t.GetEmitterIntMember(1) + "|"
                + t.SetEmitterIntMember(2, -600001) + "|" + t.SetEmitterIntMember(2, Integer.MIN_VALUE) + "|"
                + t.GetEmitterIntMember(2) + "|" + t.SetEmitterIntMember(2, 0) + "|" + t.GetEmitterIntMember(2);
    }

    // Float members set to what the template file refuses, then to a number.
    public static String emitterFloats(int guid) {
        CodexThing t = new CodexThing(guid);
        return t.SetEmitterFloatMember(500, Float.NaN) + "|" + t.SetEmitterFloatMember(500, Float.POSITIVE_INFINITY)
                + "|" + t.SetEmitterFloatMember(501, Float.NEGATIVE_INFINITY) + "|" + t.SetEmitterFloatMember(500, 0.0f)
                + "|" + t.SetEmitterFloatMember(500, -8.0f) + "|" + t.GetEmitterFloatMember(500) + "|"
                + t.SetEmitterFloatMember(502, 12.5f) + "|" + t.GetEmitterFloatMember(502);
    }

    // The world of a location index (or 12345678 for the current one).
    public static String world(int index) {
        CodexWorld w = new CodexWorld(index);
        return w.GetName() + "|" + w.GetFlags() + "|" + w.SetFlags(0x30) + "|" + w.ClearFlags(0x10) + "|"
                + w.GetFlags() + "|" + w.GetNumSectors() + "|" + w.GetSector(1) + "|" + w.GetSector(-1) + "|"
                + w.GetSector(3) + "|" + w.GetNumMaterials() + "|" + (w.GetFirstThing() != 0);
    }

    // Things made in the current world: in the second room, outside every room, of no template.
    public static String create(int unused, String template) {
        CodexWorld w = new CodexWorld(12345678);
        float[] up = {0.0f, 0.0f, 90.0f};
        int made = w.CreateThing(template, new float[] {150.0f, 50.0f, 10.0f}, up);
        CodexThing t = new CodexThing(made);
        return (made != 0) + "|" + v(t.GetPosition()) + "|" + Math.round(t.GetOrientation()[2]) + "|" + t.GetSector()
                + "|" + (w.GetFirstThing() == made) + "|"
                + w.CreateThing(template, new float[] {500.0f, 50.0f, 10.0f}, up) + "|"
                + w.CreateThing("nosuch", new float[] {50.0f, 50.0f, 10.0f}, up) + "|"
                + w.CreateThing(template, new float[] {1.0f}, up) + "|"
                + w.CreateTreasure(300, new float[] {50.0f, 50.0f, 10.0f}, up, true);
    }

    // A sector by its packed id.
    public static String sector(int id) {
        CodexSector s = new CodexSector(id);
        return s.GetFlags() + "|" + s.SetFlags(0x4) + "|" + s.ClearFlags(0x1) + "|" + s.GetFlags() + "|"
                + s.GetNumVertices() + "|" + s.GetNumSurfaces() + "|" + s.GetNumPortals() + "|"
                + s.GetNumRegions() + "|" + s.GetFirstThing() + "|" + s.DisablePortals() + "|" + s.EnablePortals();
    }

    // The sector holding points near and far from the hint sector.
    public static String find(int hint) {
        CodexSector s = new CodexSector(0);
        return s.FindAtPos(new float[] {50.0f, 50.0f, 10.0f}, hint) + "|"
                + s.FindAtPos(new float[] {150.0f, 50.0f, 10.0f}, hint) + "|"
                + s.FindAtPos(new float[] {900.0f, 50.0f, 10.0f}, hint);
    }

    // Actors only, around the first room's centre, in the world of the thing of the GUID.
    public static String query(int guid) {
        CodexCollision q = new CodexCollision(0);
        q.guid = q.Create();
        q.IgnoreAll();
        q.AcceptType(0);
        q.AcceptType(11);
        float[] c = {50.0f, 50.0f, 10.0f};
        String a = q.guid + "|" + q.GetNumResults() + "|" + q.GetResult(0) + "|" + q.ThingsInSphere(c, 20.0f, guid)
                + "|" + q.GetResult(0) + "|" + q.GetResult(-1) + "|" + q.GetResult(1) + "|"
                + q.ThingsInSphere(c, 0.0f, guid) + "|" + q.ThingsInSphere(c, 6000.0f, guid) + "|"
                + q.ThingsInSphere(c, 5000.0f, guid) + "|" + q.ThingsInSphere(new float[] {900.0f, 0.0f, 0.0f}, 20.0f, guid)
                + "|" + q.ThingsInSphere(c, 20.0f, 987654);
        q.Free();
        return a + "|" + q.GetNumResults() + "|" + q.ThingsInSphere(c, 20.0f, guid);
    }

    // Takes every free query slot; the count taken and the answer once full.
    public static String fill(int unused) {
        CodexCollision q = new CodexCollision(0);
        int n = 0;
        while (n < 200 && q.Create() >= 0) ++n;
        String a = n + "|" + q.Create();
        for (int i = 0; i < 128; ++i) new CodexCollision(i).Free();
        new CodexCollision(-1).Free();
        new CodexCollision(128).Free();
        return a + "|" + q.Create();
    }

    static CodexCollision kept;

    // A query of the actors around the first room's centre, kept for later frames.
    public static String keepQuery(int guid) {
        kept = new CodexCollision(0);
        kept.guid = kept.Create();
        kept.IgnoreAll();
        kept.AcceptType(0);
        return kept.ThingsInSphere(new float[] {50.0f, 50.0f, 10.0f}, 20.0f, guid) + "|" + kept.GetResult(0);
    }

    // The kept query read again, after its things or its location went.
    public static String readKept(int unused) {
        return kept.GetNumResults() + "|" + kept.GetResult(0) + "|" + kept.GetResult(1);
    }

    public static String freeKept(int unused) {
        kept.Free();
        kept = null;
        return "";
    }
}
