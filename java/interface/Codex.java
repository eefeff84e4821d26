// Declared to match the game's native tables (src/Game/Script/script.cpp); a test checks the two agree.

// The base class of every script class: the host writes the script's GUID
// into guid before its constructor runs.
public class Codex {
    public int guid;

    public Codex() {}

    public static native Object GetChronicleScript(int a0);
    public static native int Spawn(String a0);
    public static native boolean SetTimer(int a0, int a1, int a2, float a3, float a4, float a5, float a6);
    public static native boolean KillTimer(int a0, int a1);
    public static native boolean KillAllTimers(int a0);
    public static native boolean CaptureThing(int a0, int a1, int a2);
    public static native boolean ReleaseThing(int a0, int a1);
    public static native int GetClassThing(int a0);
    public static native String GetLocalizedString(String a0);
    public static native String FormatKLS(String a0, String a1);
    public static native int MessageAddUser(String a0, int a1, int a2, int a3, int a4);
    public static native int MessageAddSystem(int a0, int a1, int a2, int a3, int a4);
    public static native void MessageRemoveByGuid(int a0);
    public static native void MessageRemoveByStringId(String a0);
    public static native void MessageRemoveBySystemId(int a0);
    public static native void ClearAllFloatTexts(int a0);
    public static native void DisplayFloatText(int a0, String a1, int a2, int a3, int a4, int a5, int a6, int a7, int a8);
    public static native void MaterialSetFrame(String a0, int a1);
    public static native void MaterialPageFlip(String a0, int a1);
    public static native void MaterialFlicker(String a0, int a1);
    public static native void MaterialGlowRamp(String a0, int a1);
    public static native void MaterialSlide(String a0, float a1, float a2, int a3);
    public static native void MaterialPlayback(String a0, String a1, boolean a2, boolean a3, boolean a4);
    public static native boolean PreloadModel(String a0);
    public static native boolean PreloadTemplate(String a0);
    public static native void EnableLightStyle(int a0);
    public static native void DisableLightStyle(int a0);
    public static native boolean IsActorGuid(int a0);
    public static native boolean IsPlayerGuid(int a0);
    public static native boolean IsItemGuid(int a0);
    public static native boolean IsArmorGuid(int a0);
    public static native boolean IsWeaponGuid(int a0);
    public static native boolean IsRegionGuid(int a0);
    public static native boolean IsPropGuid(int a0);
    public static native void BeginCutscene(int a0, int a1);
    public static native void EndCutscene(int a0, int a1);
    public static native boolean ExecuteConversation(int a0, String a1, String a2, int a3, int a4, int a5);
    public static native boolean BeginConversation(int a0, int a1, int a2);
    public static native boolean EndConversation(int a0, int a1, int a2);
    public static native boolean AddBuySell(int a0, String a1, int a2, String a3, int a4, float a5, float a6, int a7);
    public static native boolean ExecuteBuySell(int a0, int a1, int a2, int a3);
    public static native boolean BeginBuySell(int a0, int a1);
    public static native boolean EndBuySell(int a0, int a1);
    public static native void RefillAllBuySells();
    public static native boolean ExecuteText(int a0, int a1, int a2, String a3);
    public static native boolean PlayVideo(int a0, String a1, int a2);
    public static native boolean NetIsConnected();
    public static native boolean NetIsServer();
    public static native boolean NetIsClient();
    public static native boolean NetIsNoAutoConversations();
    public static native boolean NetIsNoAutoAdvance();
    public static native int AIGetMainFlags();
    public static native int AISetMainFlags(int a0);
    public static native int AIClearMainFlags(int a0);
    public static native String GetWeatherEffect();
    public static native void SetWeatherEffect(String a0);
}
