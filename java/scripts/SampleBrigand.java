// The cellar's brigand: tells the status output how the blows against him
// go, when he swings and fights back, and when he falls. A line about a
// player's character names it as the game does (in a network game by its
// player's name) and goes to that character's player. Only the host of a
// network game prints: a client's copy of him hears the same fight.
public class SampleBrigand extends Codex {
    public SampleBrigand() {}

    // Whom he swings at is whom his fight is with now.
    public void beginswing(int actor, int target, int motion, int arg) {
        if (Codex.NetIsClient()) return;
        if (target != 0 && Codex.IsPlayerGuid(target))
            CodexConsole.Print(target, 0, "The brigand swings at " + new CodexThing(target).GetName() + ".", 0xF0E0A0);
        else
            CodexConsole.Print(actor, 0, "The brigand swings.", 0xF0E0A0);
    }

    public float soaked(int actor, int source, float raw, int type, float soaked, int arg) {
        if (Codex.NetIsClient()) return soaked;
        CodexConsole.Print(source, 0, soaked >= raw ? "The brigand's leathers take the whole blow."
                : "The brigand's leathers take part of the blow.", 0xF0E0A0);
        return soaked;
    }

    // A blow is told once it is over: his leathers may yet take the whole of
    // it after the damaged event, and then he is not hurt ("The brigand is
    // hurt." stood over "The brigand's leathers take the whole blow."). The
    // timer, due at once, comes after the blow; what it finds of his health
    // says whether the blow, or the several of a frame, went home.
    static final int BLOW_OVER = 1;
    boolean blowPending;
    float healthBefore;
    int self, striker;

    public float damaged(int victim, int source, float amount, int type, int arg) {
        if (Codex.NetIsClient()) return amount;
        if (!blowPending) healthBefore = new CodexActor(victim).GetActorHealth();
        blowPending = true;
        self = victim;
        striker = source;
        KillTimer(guid, BLOW_OVER);
        SetTimer(guid, 0, BLOW_OVER, 0, 0, 0, 0);
        return amount;
    }

    public void timer(int id, float a, float b, float c, float d) {
        if (id != BLOW_OVER || !blowPending) return;
        blowPending = false;
        CodexActor me = new CodexActor(self);
        float health = me.GetActorHealth();
        // Not hurt, or fallen (which his killed event tells).
        if (!(health < healthBefore) || health < 1.0f) return;
        int source = striker;
        int target = me.AIGetTarget();
        // Whom he fights: the party's other members and its hound strike him too.
        if (target != 0 && target == source && Codex.IsPlayerGuid(source))
            CodexConsole.Print(source, 0, "The brigand is hurt and fights back at " + new CodexThing(source).GetName()
                    + ".", 0xF0E0A0);
        else if (target != 0 && target == source)
            CodexConsole.Print(source, 0, "The brigand is hurt and fights back.", 0xF0E0A0);
        else
            CodexConsole.Print(source, 0, "The brigand is hurt.", 0xF0E0A0);
    }

    public void killed(int thing, int killer, int arg) {
        if (Codex.NetIsClient()) return;
        CodexConsole.Print(killer, 0, "The brigand falls dead.", 0xFF8080);
    }
}
