// Drives the clock, calendar, pane and console natives; answers joined by "|".
public class TestSystemNatives extends Codex {
    public static String clock(int unused) {
        return CodexSystem.GetGameTime() + "|" + CodexSystem.GetTimeScale() + "|" + CodexSystem.SetTimeScale(0.5f)
                + "|" + CodexSystem.SetTimeScale(-1.0f) + "|" + CodexSystem.GetTimeScale();
    }

    public static String calendar(int unused) {
        float[] d = CodexSystem.GetPlatformDate();
        float[] t = CodexSystem.GetPlatformTime();
        return d.length + "|" + (int) d[0] + "|" + (int) d[1] + "|" + (int) d[2] + "|" + t.length + "|" + (int) t[0]
                + "|" + (int) t[1] + "|" + t[2];
    }

    // The interface has no panes, console or message box to show yet.
    public static String panes(int unused) {
        return CodexSystem.GetInventoryPaneState() + "|" + CodexSystem.SetInventoryPaneState(true) + "|"
                + CodexSystem.GetCharacterPaneState() + "|" + CodexSystem.SetCharacterPaneState(true) + "|"
                + CodexSystem.GetStatusPaneState() + "|" + CodexSystem.SetStatusPaneState(true) + "|"
                + CodexSystem.MessageBox("Note this") + "|" + CodexConsole.Execute("god");
    }

    // The status bar's pane by its state before each change, then two
    // message boxes, of which only the first can be made.
    public static String shownPanes(int unused) {
        return CodexSystem.GetStatusPaneState() + "|" + CodexSystem.SetStatusPaneState(true) + "|"
                + CodexSystem.GetStatusPaneState() + "|" + CodexSystem.SetStatusPaneState(true) + "|"
                + CodexSystem.SetStatusPaneState(false) + "|" + CodexSystem.GetStatusPaneState() + "|"
                + CodexSystem.MessageBox("Beware the crypt, it is dark and deep and very long ago someone was lost in it forever") + "|"
                + CodexSystem.MessageBox("again");
    }

    // Prints in the mode given; Clear first when asked to.
    public static String print(int mode) {
        if (mode < 0) {
            CodexConsole.Clear(0, 0);
            return "";
        }
        CodexConsole.Print(0, mode, "100% sure %s %n", 0x102030);
        CodexConsole.PrintKLS(0, mode, "GreetKey", 0x00FF00);
        CodexConsole.PrintFormatKLS(0, mode, "FormatKey", "%AWorld", 0x0000FF);
        CodexConsole.PrintFormatKLS(0, mode, "FormatKey", "", 0x0000FF);
        return "";
    }
}
