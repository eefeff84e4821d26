// A class a mod's data names as a script that is no script class: it does
// not extend Codex, though it has a field of the same name and type.
public class TestNotCodex {
    public int guid;
    public String text = "not a script";

    public TestNotCodex() {}

    public void created() {}
}
