// Reads less than it saved: what follows its record must still be found.
public class TestShortRestore extends Codex {
    public TestShortRestore() {}

    public void save(int flags) {
        CodexSequence.SaveInt(1);
        CodexSequence.SaveInt(2);
    }

    public void restore(int flags) {
        CodexSequence.RestoreInt();
    }
}
