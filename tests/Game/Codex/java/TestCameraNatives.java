// Drives the natives of the world camera and of sounds; each answer in
// order, joined by "|".
public class TestCameraNatives extends Codex {
    // A cutscene on two things (GUIDs "a,b"): shots in and out of range, then released.
    public static String shots(int player, String things) {
        String[] g = things.split(",");
        int a = Integer.parseInt(g[0]);
        int b = Integer.parseInt(g[1]);
        CodexCamera.SetupCutscene(player, 987654, b);
        CodexCamera.SetupCutscene(player, a, b);
        CodexCamera.SetShot(player, 2, 1, 1, 0, 1.5f);
        return "";
    }

    public static String bad(int player) {
        CodexCamera.SetShot(player, 10, 0, 0, 0, 1.0f);
        CodexCamera.SetShot(player, 0, 5, 0, 0, 1.0f);
        CodexCamera.SetShot(player, 0, 0, -1, 0, 1.0f);
        return "";
    }

    public static String release(int player) {
        CodexCamera.Release(player);
        CodexCamera.ShotType(3);
        CodexCamera.ShotAngle(3);
        return "";
    }

    public static String oneShot(int thing) {
        CodexCamera.SetupOneShot(thing);
        return "";
    }

    // Nine fades: the ninth finds no slot; a flash in another world is not seen.
    public static String effects(int thing) {
        String a = "";
        for (int i = 0; i < 7; ++i) a += CodexCamera.AddFade(i, 0.0f, 1.0f, 2.0f, false) + ",";
        a += CodexCamera.AddFilter(7, 1.0f, 0x40FF0000) + "," + CodexCamera.AddFlash(0, 1.0f, 0.0f, 0.5f, 0xFFFFFF, true);
        a += "|" + CodexCamera.AddFilter(0, 1.0f, 0);
        CodexCamera.ClearAllEffects(0);
        return a + "|" + CodexCamera.AddFlash(thing, 1.0f, 0.0f, 0.5f, 0xFFFFFF, false) + "|"
                + CodexCamera.AddFlash(987654, 1.0f, 0.0f, 0.5f, 0xFFFFFF, false);
    }

    // Paths of the script of the GUID: no such script, a name that is a path, no such file.
    public static String paths(int script) {
        return CodexCamera.PlayPath(0, 987654, "intro", 1.0f) + "|" + CodexCamera.PlayPath(0, script, "../intro", 1.0f)
                + "|" + CodexCamera.PlayPath(0, script, "nosuchpath", 1.0f);
    }

    public static String playPath(int script, String name) {
        return "" + CodexCamera.PlayPath(0, script, name, 100.0f);
    }

    // Music and ambience volumes and names; sounds refused for a script with
    // no world, an empty name and an unknown sound; a line with no sound.
    public static String sound(int script, String speaker) {
        CodexSound s = new CodexSound(0);
        s.SetMusicVolume(150);
        String a = s.GetMusicVolume() + "|";
        s.SetMusicVolume(-5);
        a += s.GetMusicVolume() + "|";
        s.SetMusicVolume(40);
        a += s.GetMusicVolume() + "|";
        s.SetAmbientVolume(1000);
        a += s.GetAmbientVolume() + "|";
        s.SetAmbientVolume(25);
        a += s.GetAmbientVolume() + "|" + s.GetMusicName() + "|" + s.GetAmbientName() + "|";
        a += s.StartMusic("nosuchsound", 50) + "|" + s.StartAmbient("", 50) + "|" + s.GetMusicVolume() + "|";
        a += s.CreateLocal(987654, "door", 50, 0, 0, 0) + "|" + s.CreateLocal(script, "", 50, 0, 0, 0) + "|"
                + s.CreateLocal(script, "nosuchsound", 50, 0, 0, 0) + "|"
                + s.CreateAtPos(script, "nosuchsound", 10.0f, 100.0f, 50, 0, 0, new float[] {0, 0, 0}) + "|"
                + s.CreateAtThing(script, "door", 10.0f, 100.0f, 50, 0, 0, 987654) + "|";
        s.Stop();
        new CodexSound(12345).Stop();
        s.StopMusic();
        s.StopAmbient();
        int who = Integer.parseInt(speaker);
        return a + s.PlayVoice(who, "LINE_HELLO", -80) + "|" + s.PlayVoice(who, "", 50) + "|"
                + s.PlayVoice(987654, "LINE_HELLO", 50);
    }
}
