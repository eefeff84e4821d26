// Declared to match the game's native tables (src/Game/Script/script.cpp); a test checks the two agree.

// A prop.
public class CodexProp extends CodexThing {
    public CodexProp(int guid) { super(guid); }

    public native int GetPropFlags();
    public native int SetPropFlags(int a0);
    public native int ClearPropFlags(int a0);
}
