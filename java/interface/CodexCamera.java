// Declared to match the game's native tables (src/Game/Script/script.cpp); a test checks the two agree.

// The world camera and its paths.
public class CodexCamera {
    protected CodexCamera() {}

    public static native void SetupCutscene(int a0, int a1, int a2);
    public static native void SetShot(int a0, int a1, int a2, int a3, int a4, float a5);
    public static native void Release(int a0);
    public static native boolean PlayPath(int a0, int a1, String a2, float a3);
    public static native int AddFade(int a0, float a1, float a2, float a3, boolean a4);
    public static native int AddFlash(int a0, float a1, float a2, float a3, int a4, boolean a5);
    public static native int AddFilter(int a0, float a1, int a2);
    public static native void ClearAllEffects(int a0);
    public static native void SetupOneShot(int a0);
    public static native void ShotType(int a0);
    public static native void ShotAngle(int a0);
}
