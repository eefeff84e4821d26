// An effect's own script: it marks its actor when the effect starts and
// again when it ends.
public class TestEffectScript extends Codex {
    public TestEffectScript() {}

    public void effectstarted(int actor, int id, int source, int duration) {
        new CodexActor(actor).AddActorEffectByLevel("ef_started", 0, 0, actor, 0, 0, 0.0f);
    }

    public void effectended(int actor, int id, int source, int stage) {
        new CodexActor(actor).AddActorEffectByLevel("ef_ended", 0, 0, actor, 0, 0, 0.0f);
    }
}
