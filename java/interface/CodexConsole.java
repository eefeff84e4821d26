// Declared to match the game's native tables (src/Game/Script/script.cpp); a test checks the two agree.

// The game's message box and console.
public class CodexConsole {
    protected CodexConsole() {}

    public static native void Print(int a0, int a1, String a2, int a3);
    public static native void PrintKLS(int a0, int a1, String a2, int a3);
    public static native void PrintFormatKLS(int a0, int a1, String a2, String a3, int a4);
    public static native void Clear(int a0, int a1);
    public static native boolean Execute(String a0);
}
