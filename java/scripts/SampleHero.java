// The sample chronicle's character: tells the status output when she swings
// and when her blow lands, with what it leaves of her foe, so that a player
// (or a run nobody watches) can follow the fight. Each fighter goes by the
// name the game gives her: her own, or in a network game her player's.
// Scripts run on every machine of a network game, and a client hears the
// fights the host tells it of too: the host alone prints, and its print
// goes to the player the line is for, so each line is read once.
public class SampleHero extends Codex {
    public SampleHero() {}

    public void beginswing(int actor, int target, int motion, int arg) {
        if (Codex.NetIsClient()) return;
        CodexConsole.Print(actor, 0, new CodexThing(actor).GetName() + " swings.", 0xF0E0A0);
    }

    public void hit(int attacker, int victim, float damage, int arg) {
        if (Codex.NetIsClient()) return;
        CodexActor foe = new CodexActor(victim);
        int left = (int) Math.ceil(foe.GetActorHealth());
        CodexConsole.Print(attacker, 0, new CodexThing(attacker).GetName() + "'s blow lands: " + (int) damage
                + " damage, " + Math.max(left, 0) + " health left.", 0xF0E0A0);
    }
}
