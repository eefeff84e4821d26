// Drives the natives of the base class: kind tests, texts, timed messages,
// floating texts, materials, light styles, preloading, cutscenes, movies, the
// network state, the AI switches and the weather; answers joined by "|".
public class TestCodexNatives extends Codex {
    // The seven kind tests on one GUID.
    public static String kinds(int guid) {
        return IsActorGuid(guid) + "|" + IsPlayerGuid(guid) + "|" + IsItemGuid(guid) + "|" + IsArmorGuid(guid) + "|"
                + IsWeaponGuid(guid) + "|" + IsRegionGuid(guid) + "|" + IsPropGuid(guid);
    }

    // A key, an unknown key, a key of 40 characters (its first 31 are one),
    // a text filled from its arguments and one given none.
    public static String texts(int unused, String longKey) {
        return GetLocalizedString("GreetKey") + "|" + GetLocalizedString("NoSuchKey") + "|"
                + GetLocalizedString(longKey) + "|" + FormatKLS("FormatKey", "%AWorld") + "|"
                + FormatKLS("FormatKey", "") + "|" + GetLocalizedString(null);
    }

    // A user message and a system message posted; their slots.
    public static String post(int unused, String key) {
        return MessageAddUser(key, 7, 5000, 2, 1000) + "|" + MessageAddSystem(3, 9, -1, 0, -5);
    }

    // Posts user messages until one is refused; how many were taken, and the refusal.
    public static String fill(int unused) {
        int n = 0;
        while (n < 100 && MessageAddUser("FillKey", n, 0, 0, 0) != 0) ++n;
        return n + "|" + MessageAddUser("FillKey", 0, 0, 0, 0);
    }

    public static String removeNumber(int serial) {
        MessageRemoveByGuid(serial);
        return "";
    }

    public static String removeKey(int unused, String key) {
        MessageRemoveByStringId(key);
        return "";
    }

    public static String removeSystem(int number) {
        MessageRemoveBySystemId(number);
        return "";
    }

    // A floating text for the player of the GUID in the size given by the key's length.
    public static String floatText(int player, String key) {
        DisplayFloatText(player, key, key.length() == 8 ? 20 : 11, 0, 120, 3000, 250, 500, 60);
        return "";
    }

    public static String clearFloatTexts(int unused) {
        ClearAllFloatTexts(0);
        return "";
    }

    // Every material native on the material of the name.
    public static String material(int frame, String name) {
        MaterialSetFrame(name, frame);
        MaterialPageFlip(name, 250);
        MaterialFlicker(name, 5);
        MaterialGlowRamp(name, 6);
        MaterialSlide(name, 0.5f, -0.25f, 1);
        MaterialPlayback(name, "nosuch.bik", true, false, false);
        return "";
    }

    // Switches off, each style of the three given, on again, then the style after them.
    public static String lightStyles(int style) {
        DisableLightStyle(style);
        DisableLightStyle(style + 1);
        EnableLightStyle(style + 1);
        return "";
    }

    public static String preload(int unused, String name) {
        return PreloadModel(name) + "|" + PreloadTemplate(name);
    }

    public static String cutscene(int player) {
        BeginCutscene(player, 0);
        return "";
    }

    public static String endCutscene(int player) {
        EndCutscene(player, 0);
        return "";
    }

    public static String video(int script, String movie) {
        return "" + PlayVideo(script, movie, 42);
    }

    public static String net(int unused) {
        return NetIsConnected() + "|" + NetIsServer() + "|" + NetIsClient() + "|" + NetIsNoAutoConversations() + "|"
                + NetIsNoAutoAdvance();
    }

    // The AI flags read, bits set and cleared; the old word of each.
    public static String ai(int bits) {
        return AIGetMainFlags() + "|" + AISetMainFlags(bits) + "|" + AIClearMainFlags(2) + "|" + AIGetMainFlags();
    }

    public static String weather(int unused, String name) {
        String before = GetWeatherEffect();
        SetWeatherEffect(name);
        return before + "|" + GetWeatherEffect();
    }

    // Heard by the chronicle's script when the weather changes.
    int changes;

    public TestCodexNatives() {}

    public void weatherchanged() {
        ++changes;
        CodexConsole.Print(0, 0, "weather now " + GetWeatherEffect(), 0);
    }

    public void videoended(int value) {
        CodexConsole.Print(0, 0, "video ended " + value, 0);
    }
}
