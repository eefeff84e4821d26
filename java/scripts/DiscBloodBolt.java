// The sample's Blood Bolt: a bolt of the caster's blood strikes the target.
public class DiscBloodBolt extends Codex {
    public DiscBloodBolt() {}

    public int cast(int level, int caster, int target) {
        // Told first: the effect's wound is told as it lands ("The brigand is hurt.").
        // A line goes to a character's player. In a network game a bolt that
        // someone no player plays (the crypt's acolyte) casts at a player's
        // character is told to the one it strikes; any other, to the caster.
        int told = Codex.IsPlayerGuid(target) && !Codex.IsPlayerGuid(caster) ? target : caster;
        String by = definite(new CodexThing(caster).GetName(), true);
        CodexConsole.Print(told, 0, by + "'s bolt of blood strikes "
                + definite(new CodexThing(target).GetName(), false) + ".", 0xF08080);
        new CodexActor(target).AddActorEffectByLevel("ef_bloodbolt", 0, level, caster, 0, 0, 0.0f);
        return 1;
    }

    // "A brigand" and "An acolyte" are the ones the player has met: "the
    // brigand" inside a sentence, "The acolyte" at its start; a name ("Anna")
    // stands as it is.
    static String definite(String name, boolean atStart) {
        if (name.startsWith("A ")) return (atStart ? "The" : "the") + name.substring(1);
        if (name.startsWith("An ")) return (atStart ? "The" : "the") + name.substring(2);
        if (name.isEmpty()) return atStart ? "Someone" : "someone";
        return name;
    }
}
