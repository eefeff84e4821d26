// The acolyte of the crypt's niche: its death is told as the brigand's is,
// to the one who killed it.
public class SampleAcolyte extends Codex {
    public SampleAcolyte() {}

    public void killed(int thing, int killer, int arg) {
        if (Codex.NetIsClient()) return;
        CodexConsole.Print(killer, 0, "The acolyte falls dead.", 0xFF8080);
    }
}
