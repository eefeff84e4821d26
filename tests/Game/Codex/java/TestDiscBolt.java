// A discipline at a target: the cast starts an effect on the target.
public class TestDiscBolt extends Codex {
    public TestDiscBolt() {}

    public int cast(int level, int caster, int target) {
        return new CodexActor(target).AddActorEffectByValue("ef_testmend", 5000, 7.0f + level, caster, 0, 0, 0.0f) != 0
            ? 1 : 0;
    }
}
