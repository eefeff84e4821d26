// An effect's own script: it marks its actor when the effect starts and
// again when it ends, and keeps two fields of its own in saved games.
public class TestEffectScript extends Codex {
    public int counter;
    public String note = "";

    public TestEffectScript() {}

    public void save(int flags) {
        CodexSequence.SaveInt(counter);
        CodexSequence.SaveString(note);
    }

    public void restore(int flags) {
        counter = CodexSequence.RestoreInt();
        note = CodexSequence.RestoreString();
    }

    public void effectstarted(int actor, int id, int source, int duration) {
        new CodexActor(actor).AddActorEffectByLevel("ef_started", 0, 0, actor, 0, 0, 0.0f);
    }

    public void effectended(int actor, int id, int source, int stage) {
        new CodexActor(actor).AddActorEffectByLevel("ef_ended", 0, 0, actor, 0, 0, 0.0f);
    }
}
