// A thing's script that triggers itself from its own triggered event, so
// the events nest until the stack runs out.
public class TestDeepEvents extends Codex {
    public static int deepest;

    public TestDeepEvents() {}

    public void triggered(int self, int x, int y, float a, float b, float c, float d, int arg) {
        if (x > deepest) deepest = x;
        new CodexThing(self).Trigger(x + 1, y, a, b, c, d);
    }
}
