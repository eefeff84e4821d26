// The sample chronicle's character: tells the status output when she swings
// and when her blow lands, so that a player (or a run nobody watches) can
// follow the fight.
public class SampleHero extends Codex {
    public SampleHero() {}

    public void beginswing(int actor, int target, int motion, int arg) {
        CodexConsole.Print(actor, 0, "Anna swings.", 0xF0E0A0);
    }

    public void hit(int attacker, int victim, float damage, int arg) {
        CodexConsole.Print(attacker, 0, "Anna's blow lands.", 0xF0E0A0);
    }
}
