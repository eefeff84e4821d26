// Declared to match the game's native tables (src/Game/Script/script.cpp); a test checks the two agree.

// A location's world: guid is the location index, 12345678 for the current one.
public class CodexWorld {
    public int guid;

    public CodexWorld(int guid) { this.guid = guid; }

    public native String GetName();
    public native int GetFlags();
    public native int SetFlags(int a0);
    public native int ClearFlags(int a0);
    public native int GetNumSectors();
    public native int GetSector(int a0);
    public native int GetNumMaterials();
    public native int GetFirstThing();
    public native int CreateThing(String a0, float[] a1, float[] a2);
    public native int CreateTreasure(int a0, float[] a1, float[] a2, boolean a3);
    public native int GetLastEmitterRenderCount();
}
