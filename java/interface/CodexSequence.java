// Declared to match the game's native tables (src/Game/Script/script.cpp); a test checks the two agree.

// The chronicle's course: locations, exits, flags, moves, and a script's
// own data in saved games.
public class CodexSequence {
    protected CodexSequence() {}

    public static native void ChangeChronicle(String a0);
    public static native void ChangeScene(String a0, String a1);
    public static native boolean ChangeExit(String a0, int a1, String a2, int a3);
    public static native void OpenExit(String a0, int a1);
    public static native void CloseExit(String a0, int a1);
    public static native boolean IsExitClosed(String a0, int a1);
    public static native boolean IsExitValid(String a0, int a1);
    public static native int GetNumLocations();
    public static native int GetCurrentLocation();
    public static native String GetLocationName(int a0);
    public static native int GetLocationFlags(String a0);
    public static native int SetLocationFlags(String a0, int a1);
    public static native int ClearLocationFlags(String a0, int a1);
    public static native int GetPortalLocation();
    public static native boolean SetPortalLocation(int a0, int a1);
    public static native int GetReviveLocation();
    public static native boolean SetReviveLocation(int a0, int a1);
    public static native int GetChronicleInfoFlags();
    public static native int GetKSSIndex();
    public static native void SetKSSIndex(int a0);
    public static native boolean CreateTeleporter(int a0, String a1, String a2, int a3, int a4);
    public static native boolean ActivateTeleporter(int a0, int a1);
    public static native boolean GetChronicleFlag(int a0);
    public static native boolean SetChronicleFlag(int a0);
    public static native boolean ClearChronicleFlag(int a0);
    public static native boolean ToggleChronicleFlag(int a0);
    public static native void ClearAllChronicleFlags();
    public static native void Jump(String a0, int a1);
    public static native void PlayerJump(String a0, int a1, int a2);
    public static native void TakeExit(int a0, int a1);
    public static native void SaveGame();
    public static native void EndGame();
    public static native void SetupAdvance(String a0, String a1, int a2);
    public static native void Advance(int a0);
    public static native void Vault(int a0);
    public static native boolean SaveBoolean(boolean a0);
    public static native boolean RestoreBoolean();
    public static native boolean SaveInt(int a0);
    public static native int RestoreInt();
    public static native boolean SaveFloat(float a0);
    public static native float RestoreFloat();
    public static native int SaveString(String a0);
    public static native String RestoreString();
}
