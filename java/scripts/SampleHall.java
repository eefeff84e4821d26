// The sample location's chronicle script: greets the player when a scene of
// the location begins and tells the time every minute of game time after.
public class SampleHall extends Codex {
    int minutes;

    public SampleHall() {}

    public void beginscene(int player, int unused) {
        CodexConsole.Print(player, 0, "Welcome to the hall.", 0xF0E0A0);
        KillTimer(guid, 1);
        SetTimer(guid, 60000, 1, 0, 0, 0, 0);
    }

    public void timer(int id, float a, float b, float c, float d) {
        if (id != 1) return;
        ++minutes;
        CodexConsole.Print(0, 0, minutes + (minutes == 1 ? " minute" : " minutes") + " in the hall.", 0xF0E0A0);
        SetTimer(guid, 60000, 1, 0, 0, 0, 0);
    }

    public void save(int flags) {
        CodexSequence.SaveInt(minutes);
    }

    public void restore(int flags) {
        minutes = CodexSequence.RestoreInt();
    }
}
