// Drives the natives of the item, prop, region and projectile classes on the
// thing of one GUID; each answer in order, joined by "|".
public class TestKindNatives extends Codex {
    public static String projectile(int guid) {
        CodexProjectile p = new CodexProjectile(guid);
        return p.GetProjectileFlags() + "|" + p.SetProjectileFlags(5) + "|" + p.ClearProjectileFlags(1) + "|"
                + p.GetProjectileFlags() + "|" + p.SetProjectileDamage(-3) + "|" + p.GetProjectileDamage() + "|"
                + p.SetProjectileDamageType(10) + "|" + p.SetProjectileDamageType(-1) + "|"
                + p.SetProjectileDamageType(9) + "|" + p.GetProjectileDamageType() + "|" + p.SetProjectileOwner(77)
                + "|" + p.GetProjectileOwner();
    }

    public static String prop(int guid) {
        CodexProp p = new CodexProp(guid);
        return p.GetPropFlags() + "|" + p.SetPropFlags(0x30) + "|" + p.ClearPropFlags(0x10) + "|" + p.GetPropFlags();
    }

    public static String region(int guid) {
        CodexRegion r = new CodexRegion(guid);
        return r.GetRegionFlags() + "|" + r.SetRegionFlags(0x30) + "|" + r.ClearRegionFlags(0x10) + "|"
                + r.GetRegionFlags();
    }

    public static String itemFlags(int guid) {
        CodexItem i = new CodexItem(guid);
        return i.GetItemFlags() + "|" + i.SetItemFlags(6) + "|" + i.ClearItemFlags(2) + "|" + i.GetItemFlags();
    }

    // The neighbours in the inventory list, then the removal to the ground.
    public static String itemInventory(int guid) {
        CodexItem i = new CodexItem(guid);
        return i.GetNextInventoryItem() + "|" + i.GetPrevInventoryItem() + "|" + i.RemoveItemFromInventory();
    }
}
