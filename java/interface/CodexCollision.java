// Declared to match the game's native tables (src/Game/Script/script.cpp); a test checks the two agree.

// A collision query, by its slot (0-127).
public class CodexCollision {
    public int guid;

    public CodexCollision(int guid) { this.guid = guid; }

    public native int Create();
    public native void Free();
    public native void IgnoreAll();
    public native void AcceptType(int a0);
    public native int GetNumResults();
    public native int GetResult(int a0);
    public native int ThingsInSphere(float[] a0, float a1, int a2);
}
