// Declared to match the game's native tables (src/Game/Script/script.cpp); a test checks the two agree.

// A sector: guid is location index << 16 | sector index.
public class CodexSector {
    public int guid;

    public CodexSector(int guid) { this.guid = guid; }

    public native int FindAtPos(float[] a0, int a1);
    public native int GetFlags();
    public native int SetFlags(int a0);
    public native int ClearFlags(int a0);
    public native int GetNumVertices();
    public native int GetNumSurfaces();
    public native int GetNumPortals();
    public native int GetNumRegions();
    public native int GetFirstThing();
    public native boolean EnablePortals();
    public native boolean DisablePortals();
}
