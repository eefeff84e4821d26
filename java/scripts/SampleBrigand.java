// The cellar's brigand: tells the status output how the blows against him
// go, when he swings and fights back, and when he falls.
public class SampleBrigand extends Codex {
    public SampleBrigand() {}

    public void beginswing(int actor, int target, int motion, int arg) {
        CodexConsole.Print(actor, 0, "The brigand swings.", 0xF0E0A0);
    }

    public float soaked(int actor, int source, float raw, int type, float soaked, int arg) {
        CodexConsole.Print(source, 0, "The brigand's leathers take part of the blow.", 0xF0E0A0);
        return soaked;
    }

    public float damaged(int victim, int source, float amount, int type, int arg) {
        int target = new CodexActor(victim).AIGetTarget();
        if (target != 0 && target == source)
            CodexConsole.Print(source, 0, "The brigand is hurt and fights back.", 0xF0E0A0);
        else
            CodexConsole.Print(source, 0, "The brigand is hurt.", 0xF0E0A0);
        return amount;
    }

    public void killed(int thing, int killer, int arg) {
        CodexConsole.Print(killer, 0, "The brigand falls dead.", 0xFF8080);
    }
}
