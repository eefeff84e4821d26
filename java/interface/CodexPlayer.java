// Declared to match the game's native tables (src/Game/Script/script.cpp); a test checks the two agree.

// A player character.
public class CodexPlayer extends CodexActor {
    public CodexPlayer(int guid) { super(guid); }

    public native String GetPlayerName();
    public native boolean SetPlayerName(String a0);
    public native boolean AwardPlayerExperience(int a0);
    public native int GetPlayerGroupLevel(String a0);
    public native int SetPlayerGroupLevel(String a0, int a1);
    public native int GetNumPartyPlayers();
    public native int GetPartyPlayer(int a0);
    public native int GetCurrentPlayer();
    public native boolean SetCurrentPlayer();
    public native boolean AddToParty();
    public native boolean RemoveFromParty();
    public native int GetMaxMPPlayers();
    public native int GetNumMPPlayers();
    public native int GetMPPlayer(int a0);
    public native boolean TeleportPartyToEntrance(int a0, int a1);
    public native boolean TeleportPartyToConversation(int a0, int a1);
    public native void AwardPartyExperience(int a0);
    public native boolean GetPlayerDisciplineState(String a0);
    public native boolean SetPlayerDisciplineState(String a0, boolean a1);
    public native int GetPlayerDisciplineReloadTime(int a0);
    public native boolean SetPlayerHeadModel(String a0);
}
