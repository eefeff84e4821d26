// Declared to match the game's native tables (src/Game/Script/script.cpp); a test checks the two agree.

// An item, weapon or armour.
public class CodexItem extends CodexThing {
    public CodexItem(int guid) { super(guid); }

    public native int GetItemFlags();
    public native int SetItemFlags(int a0);
    public native int ClearItemFlags(int a0);
    public native int GetNextInventoryItem();
    public native int GetPrevInventoryItem();
    public native int RemoveItemFromInventory();
}
