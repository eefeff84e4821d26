// The sample's Blood Mend: the caster's own blood closes its wounds, more
// with every level.
public class DiscBloodMend extends Codex {
    public DiscBloodMend() {}

    public int cast(int level, int caster) {
        new CodexActor(caster).AddActorEffectByLevel("ef_bloodmend", 0, level, caster, 0, 0, 0.0f);
        CodexConsole.Print(caster, 0,
                           "Blood Mend closes " + DiscBloodBolt.definite(new CodexThing(caster).GetName(), false) + "'s wounds.",
                           0xF08080);
        return 1;
    }
}
