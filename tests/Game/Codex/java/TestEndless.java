// A script whose timer never returns: it spins (and must be stopped), or
// sleeps for good (and an interrupt ends it), or sleeps briefly and returns.
public class TestEndless extends Codex {
    public static volatile long spins;
    public static String slept = "";

    public TestEndless() {}

    public void timer(int id, float a, float b, float c, float d) {
        if (id == 1) {
            for (;;) ++spins;
        } else if (id == 2) {
            try {
                Thread.sleep(1000000);
                slept = "woke";
            } catch (InterruptedException e) {
                slept = "interrupted";
            }
        } else {
            try {
                Thread.sleep(10);
                slept = "slept";
            } catch (InterruptedException e) {
                slept = "interrupted at once";
            }
        }
    }
}
