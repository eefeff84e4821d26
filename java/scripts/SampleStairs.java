// The stairs between the sample chronicle's hall and its crypt: the cellar's
// lead down, the crypt's back up. A click takes the location's exit 0, which
// the chronicle joins to the other location's entry 0.
public class SampleStairs extends Codex {
    public SampleStairs() {}

    public void clicked(int thing, int actor, int arg) {
        CodexSequence.TakeExit(0, actor);
    }
}
