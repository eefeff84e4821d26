// Declared to match the game's native tables (src/Game/Script/script.cpp); a test checks the two agree.

// A projectile.
public class CodexProjectile extends CodexThing {
    public CodexProjectile(int guid) { super(guid); }

    public native int GetProjectileFlags();
    public native int SetProjectileFlags(int a0);
    public native int ClearProjectileFlags(int a0);
    public native int GetProjectileDamage();
    public native int SetProjectileDamage(int a0);
    public native int GetProjectileDamageType();
    public native int SetProjectileDamageType(int a0);
    public native int GetProjectileOwner();
    public native int SetProjectileOwner(int a0);
}
