// The sample's Blood Bolt: a bolt of the caster's blood strikes the target.
public class DiscBloodBolt extends Codex {
    public DiscBloodBolt() {}

    public int cast(int level, int caster, int target) {
        // Told first: the effect's wound is told as it lands ("The brigand is hurt.").
        // A line goes to a character's player. In a network game a bolt that
        // someone no player plays (the crypt's acolyte) casts at a player's
        // character is told to the one it strikes; any other, to the caster.
        int told = Codex.IsPlayerGuid(target) && !Codex.IsPlayerGuid(caster) ? target : caster;
        CodexConsole.Print(told, 0, "A bolt of blood strikes " + midSentence(new CodexThing(target).GetName()) + ".",
                           0xF08080);
        new CodexActor(target).AddActorEffectByLevel("ef_bloodbolt", 0, level, caster, 0, 0, 0.0f);
        return 1;
    }

    // "A brigand" and "An acolyte" stand as "a brigand" and "an acolyte"
    // inside a sentence; a name ("Anna") keeps its capital.
    static String midSentence(String name) {
        if (name.startsWith("A ") || name.startsWith("An ")) return "a" + name.substring(1);
        return name;
    }
}
