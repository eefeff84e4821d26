// No public constructor: the host makes it without running one.
public class TestHidden extends Codex {
    private TestHidden() {}
}
