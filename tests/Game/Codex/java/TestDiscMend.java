// A discipline on its caster: the cast starts an effect on it.
public class TestDiscMend extends Codex {
    public TestDiscMend() {}

    public int cast(int level, int caster) {
        return new CodexActor(caster).AddActorEffectByLevel("ef_testmend", 0, level, caster, 0, 0, 0.0f) != 0 ? 1 : 0;
    }
}
