// Drives the natives of the story's course; each answer in order, joined by "|".
public class TestSequenceNatives extends Codex {
    // Locations, their names, flags and exits (the chronicle has Hall and Crypt).
    public static String locations(int unused) {
        return CodexSequence.GetNumLocations() + "|" + CodexSequence.GetCurrentLocation() + "|"
                + CodexSequence.GetLocationName(1) + "|" + CodexSequence.GetLocationName(2) + "|"
                + CodexSequence.GetLocationName(-1) + "|" + CodexSequence.GetLocationFlags("Crypt") + "|"
                + CodexSequence.SetLocationFlags("Crypt", 0x3000) + "|" + CodexSequence.ClearLocationFlags("Crypt", 0x1000)
                + "|" + CodexSequence.GetLocationFlags("Nowhere") + "|" + CodexSequence.SetLocationFlags("", 1) + "|"
                + CodexSequence.IsExitValid("Hall", 0) + "|" + CodexSequence.IsExitValid("Hall", 1) + "|"
                + CodexSequence.IsExitValid("Hall", 2) + "|" + CodexSequence.IsExitClosed("Hall", 0) + "|"
                + closeAndOpen() + "|" + CodexSequence.ChangeExit("Hall", 1, "Crypt", 3) + "|"
                + CodexSequence.IsExitValid("Hall", 1) + "|" + CodexSequence.ChangeExit("Hall", -1, "Crypt", 3);
    }

    static String closeAndOpen() {
        CodexSequence.CloseExit("Hall", 0);
        CodexSequence.CloseExit("Hall", 9);
        CodexSequence.CloseExit("Hall", -1);
        boolean closed = CodexSequence.IsExitClosed("Hall", 0);
        CodexSequence.OpenExit("Hall", 0);
        return closed + "," + CodexSequence.IsExitClosed("Hall", 0);
    }

    public static String portals(int unused) {
        return CodexSequence.SetPortalLocation(1, 4) + "|" + CodexSequence.GetPortalLocation() + "|"
                + CodexSequence.SetPortalLocation(2, 0) + "|" + CodexSequence.SetPortalLocation(-1, 0) + "|"
                + CodexSequence.SetReviveLocation(1, 2) + "|" + CodexSequence.GetReviveLocation() + "|"
                + CodexSequence.SetReviveLocation(5, 0) + "|" + CodexSequence.GetChronicleInfoFlags() + "|"
                + CodexSequence.GetKSSIndex() + "|" + CodexSequence.SetPortalLocation(0, 32) + "|"
                + CodexSequence.SetReviveLocation(0, -1);
    }

    public static String flags(int unused) {
        String a = CodexSequence.SetChronicleFlag(1023) + "|" + CodexSequence.SetChronicleFlag(1023) + "|"
                + CodexSequence.GetChronicleFlag(1023) + "|" + CodexSequence.SetChronicleFlag(1024) + "|"
                + CodexSequence.GetChronicleFlag(1024) + "|" + CodexSequence.SetChronicleFlag(-1) + "|"
                + CodexSequence.ToggleChronicleFlag(5) + "|" + CodexSequence.ToggleChronicleFlag(5) + "|"
                + CodexSequence.GetChronicleFlag(5) + "|" + CodexSequence.ClearChronicleFlag(1023) + "|"
                + CodexSequence.ClearChronicleFlag(1023) + "|" + CodexSequence.SetChronicleFlag(7);
        CodexSequence.ClearAllChronicleFlags();
        return a + "|" + CodexSequence.GetChronicleFlag(7);
    }

    // The request each flow native posts, read back after it.
    public static String jump(int guid) {
        CodexSequence.Jump("Nowhere", 0);
        CodexSequence.Jump("Crypt", -1);
        CodexSequence.Jump("Crypt", 2);
        return "";
    }

    // What waits for the network game and the interface's panes.
    public static String waiting(int guid) {
        CodexSequence.SetKSSIndex(0);
        CodexSequence.PlayerJump("Crypt", 0, guid);
        CodexSequence.Vault(guid);
        return "" + CodexSequence.GetKSSIndex();
    }

    public static String takeExit(int guid) {
        CodexSequence.TakeExit(0, guid);
        return "";
    }

    public static String saveGame(int unused) {
        CodexSequence.SaveGame();
        return "";
    }

    public static String endGame(int unused) {
        CodexSequence.EndGame();
        return "";
    }

    public static String advance(int guid) {
        CodexSequence.SetupAdvance("Nowhere", "x", 1);
        CodexSequence.SetupAdvance("Crypt", "crypt2", 1);
        // A scene is a file of the scenes folder: one named elsewhere is refused.
        CodexSequence.SetupAdvance("Hall", "../../../../etc/passwd", 0);
        CodexSequence.SetupAdvance("Hall", "..\\x", 0);
        CodexSequence.Advance(guid);
        return "";
    }

    public static String chronicle(int unused, String name) {
        CodexSequence.ChangeChronicle(name);
        return "";
    }

    public static String scene(int unused, String name) {
        CodexSequence.ChangeScene("Crypt", name);
        return "";
    }

    public static String teleporter(int guid) {
        return CodexSequence.CreateTeleporter(guid, "portalin", "portalout", 0, 1000) + "|"
                + CodexSequence.CreateTeleporter(987654, "portalin", "portalout", 0, 1000) + "|"
                + CodexSequence.ActivateTeleporter(5, guid) + "|" + CodexSequence.ActivateTeleporter(5, 987654);
    }

    public static String save(int unused) {
        return CodexSequence.SaveBoolean(true) + "|" + CodexSequence.SaveInt(-7) + "|" + CodexSequence.SaveFloat(2.5f)
                + "|" + CodexSequence.SaveString("caf\u00e9") + "|" + CodexSequence.SaveString("");
    }

    public static String restore(int unused) {
        return CodexSequence.RestoreBoolean() + "|" + CodexSequence.RestoreInt() + "|" + CodexSequence.RestoreFloat()
                + "|" + CodexSequence.RestoreString() + "|[" + CodexSequence.RestoreString() + "]|"
                + CodexSequence.RestoreInt();
    }
}
