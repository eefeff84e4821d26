// Declared to match the game's native tables (src/Game/Script/script.cpp); a test checks the two agree.

// A quest, by its slot.
public class CodexQuest {
    public int guid;

    public CodexQuest(int guid) { this.guid = guid; }

    public native int Load(String a0);
    public native boolean Destroy();
    public native String GetDescription(boolean a0);
    public native int GetFlags();
    public native int SetFlags(int a0);
    public native int ClearFlags(int a0);
    public native int GetNumItems();
    public native String GetItemDescription(int a0, boolean a1);
    public native int GetItemFlags(int a0);
    public native int SetItemFlags(int a0, int a1);
    public native int ClearItemFlags(int a0, int a1);
    public native int GetItemNumSteps(int a0);
    public native int SetItemNumSteps(int a0, int a1);
    public native int GetItemCurStep(int a0);
    public native int SetItemCurStep(int a0, int a1);
}
