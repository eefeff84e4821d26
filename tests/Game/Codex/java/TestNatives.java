// Calls natives of several tables from outside any event and reports their answers.
public class TestNatives extends Codex {
    public static String probe() {
        CodexThing thing = new CodexThing(12345);
        CodexActor actor = new CodexActor(1);
        CodexWorld world = new CodexWorld(-1);
        return thing.GetName() + "|" + thing.GetCollideRadius() + "|" + actor.GetActorHealth() + "|"
                + CodexSequence.RestoreInt() + "|" + CodexSequence.RestoreString() + "|" + world.GetName() + "|"
                + CodexSequence.SaveInt(3) + "|" + Spawn("NoSuchScript") + "|" + GetChronicleScript(0) + "|"
                + GetClassThing(777);
    }
}
