// A note left on a crate in the sample hall: a click reads it.
public class SampleNote extends Codex {
    public SampleNote() {}

    public void clicked(int thing, int actor, int arg) {
        ExecuteText(guid, actor, 0, "note_hall");
    }
}
