public class TestCtor extends Codex {
    public static String seen = "";

    public TestCtor(int a, float b, String c) {
        seen = guid + ":" + a + ":" + b + ":" + c;
    }
}
