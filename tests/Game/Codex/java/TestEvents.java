// Prints what it hears to the console, so a test reads the order of events.
public class TestEvents extends Codex {
    public static int calls;

    public TestEvents() {}

    public void beginscene(int player, int unused) {
        CodexConsole.Print(player, 0, "beginscene " + guid + " " + player, 0xFFFFFF);
    }

    public void clicked(int thing, int actor, int arg) {
        CodexConsole.Print(0, 0, "clicked " + guid + " " + arg, 0);
        if (arg == 99) throw new IllegalStateException("a script that fails");
    }

    public boolean unworn(int item, int wearer, int arg) {
        CodexConsole.Print(0, 0, "unworn " + guid + " " + arg, 0);
        return arg != 2;
    }

    public float damaged(int victim, int source, float amount, int type, int arg) {
        CodexConsole.Print(0, 0, "damaged " + guid + " " + amount, 0);
        return arg == 0 ? 4.0f : -1.0f;
    }

    public void timer(int id, float a, float b, float c, float d) {
        ++calls;
        if (id == 1000) return;
        CodexConsole.Print(0, 0, "timer " + id + " at " + CodexSystem.GetGameTime(), 0);
        if (id == 5) SetTimer(guid, 0, 6, 0, 0, 0, 0);
    }

    public void stcommand2(String text) {
        ++calls;
        if (text.length() != 5) throw new IllegalStateException("text lost");
    }

    // Ends another script's capture of the thing it is told about.
    public void triggered(int thing, int other, int c, float a, float b, float d, float e, int arg) {
        CodexConsole.Print(0, 0, "triggered " + guid, 0);
        ReleaseThing(other, thing);
    }
}
