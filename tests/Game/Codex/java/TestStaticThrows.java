// A script class whose static initializer throws, as one reading a table
// of the mod that is not there would.
public class TestStaticThrows extends Codex {
    static int table = load();

    static int load() {
        throw new IllegalStateException("the mod's table is missing");
    }

    public TestStaticThrows() {}
}
