// Declared to match the game's native tables (src/Game/Script/script.cpp); a test checks the two agree.

// The clock, the calendar, three panes and the message box.
public class CodexSystem {
    protected CodexSystem() {}

    public static native int GetGameTime();
    public static native float GetTimeScale();
    public static native float SetTimeScale(float a0);
    public static native float[] GetPlatformDate();
    public static native float[] GetPlatformTime();
    public static native boolean GetInventoryPaneState();
    public static native boolean SetInventoryPaneState(boolean a0);
    public static native boolean GetCharacterPaneState();
    public static native boolean SetCharacterPaneState(boolean a0);
    public static native boolean GetStatusPaneState();
    public static native boolean SetStatusPaneState(boolean a0);
    public static native boolean MessageBox(String a0);
}
