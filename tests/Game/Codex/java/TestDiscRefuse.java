// A discipline whose script refuses every cast; had it gone ahead, its
// caster would carry an effect.
public class TestDiscRefuse extends Codex {
    public TestDiscRefuse() {}

    public boolean cancast(int level, int caster, int target, float x, float y, float z, boolean hasPoint) {
        return false;
    }

    public int cast(int level, int caster) {
        new CodexActor(caster).AddActorEffectByLevel("ef_testmend", 0, level, caster, 0, 0, 0.0f);
        return 1;
    }
}
