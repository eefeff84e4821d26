// An item's script that lets it be dropped only on the west side of the room.
public class TestDropRefuse extends Codex {
    public static int asked;
    public static String at = "";

    public TestDropRefuse() {}

    public boolean dropped(int item, float x, float y, float z, int arg) {
        ++asked;
        at = item + ":" + Math.round(x) + "," + Math.round(y) + "," + Math.round(z);
        return x < 50.0f;
    }
}
