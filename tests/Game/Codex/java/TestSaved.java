// Keeps a timer across a saved game: it saves when the timer is due and sets
// it again when restored.
public class TestSaved extends Codex {
    int due;
    String note = "";

    public TestSaved(int delay, float unused, String note) {
        this.note = note;
        if (delay > 0) {
            due = CodexSystem.GetGameTime() + delay;
            SetTimer(guid, delay, 7, 0, 0, 0, 0);
        }
    }

    public void save(int flags) {
        CodexSequence.SaveInt(due);
        CodexSequence.SaveString(note);
        CodexSequence.SaveFloat(2.5f);
        CodexSequence.SaveBoolean(true);
    }

    public void restore(int flags) {
        due = CodexSequence.RestoreInt();
        note = CodexSequence.RestoreString();
        float f = CodexSequence.RestoreFloat();
        boolean b = CodexSequence.RestoreBoolean();
        KillAllTimers(guid);
        SetTimer(guid, due - CodexSystem.GetGameTime(), 7, 0, 0, 0, 0);
        CodexConsole.Print(0, 0, "restored " + note + " " + f + " " + b + " due " + due, 0);
    }

    public void timer(int id, float a, float b, float c, float d) {
        CodexConsole.Print(0, 0, "timer " + id + " at " + CodexSystem.GetGameTime() + " " + note, 0);
    }
}
