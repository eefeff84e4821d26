// The sample's Blood Bolt: a bolt of the caster's blood strikes the target.
public class DiscBloodBolt extends Codex {
    public DiscBloodBolt() {}

    public int cast(int level, int caster, int target) {
        new CodexActor(target).AddActorEffectByLevel("ef_bloodbolt", 0, level, caster, 0, 0, 0.0f);
        CodexConsole.Print(caster, 0, "A bolt of blood strikes " + new CodexThing(target).GetName() + ".", 0xF08080);
        return 1;
    }
}
