// Declared to match the game's native tables (src/Game/Script/script.cpp); a test checks the two agree.

// A region.
public class CodexRegion extends CodexThing {
    public CodexRegion(int guid) { super(guid); }

    public native int GetRegionFlags();
    public native int SetRegionFlags(int a0);
    public native int ClearRegionFlags(int a0);
}
