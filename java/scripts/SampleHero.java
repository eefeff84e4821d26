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
        float health = foe.GetActorHealth();
        String name = new CodexThing(attacker).GetName();
        // The blow that fells a foe is told after the death it dealt, and
        // deals nothing more (its damage is 0): it is told as what it was.
        if (health < 1.0f && !(damage > 0.0f)) {
            CodexConsole.Print(attacker, 0, name + "'s blow lands: a killing blow.", 0xF0E0A0);
            return;
        }
        int left = (int) Math.ceil(health);
        CodexConsole.Print(attacker, 0, name + "'s blow lands: " + harm(damage) + ", " + Math.max(left, 0)
                + " health left.", 0xF0E0A0);
    }

    // What a blow did once the foe's soak took its part, seldom a whole
    // number: to a tenth ("2.4 damage"; a whole one stays whole), and a blow
    // the soak took all of did no harm (cut to a whole number, a blow that
    // took 0.6 from him read "0 damage").
    static String harm(float damage) {
        if (!(damage > 0.0f)) return "no harm done";
        float tenths = Math.max(Math.round(damage * 10.0f) / 10.0f, 0.1f);
        if (tenths == Math.rint(tenths)) return (int) tenths + " damage";
        return tenths + " damage";
    }
}
