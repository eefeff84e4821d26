// The sample location's chronicle script: greets the player when a scene of
// the location begins, lifts a lit crate beside them, and tells the time
// every minute of game time after.
public class SampleHall extends Codex {
    int minutes;

    public SampleHall() {}

    public void beginscene(int player, int unused) {
        CodexConsole.Print(player, 0, "Welcome to the hall.", 0xF0E0A0);
        raiseCrate(player);
        KillTimer(guid, 1);
        SetTimer(guid, 60000, 1, 0, 0, 0, 0);
    }

    // A crate beside the player rises along a two-frame track with a warm light on it.
    void raiseCrate(int player) {
        int made = new CodexThing(player).SpawnThingNear("crate", 80.0f, 0);
        if (made == 0) return;
        CodexThing crate = new CodexThing(made);
        crate.SetMoveType(2);
        crate.AllocateFrames(2);
        float[] top = crate.GetPosition();
        top[2] += 40.0f;
        crate.SetFramePosition(1, top);
        crate.MoveToFrame(1, 10.0f);
        crate.AllocateDynamicLight();
        crate.SetDynamicLightColor(new float[] {255.0f, 200.0f, 120.0f});
        crate.SetDynamicLightRadius(150.0f);
        CodexConsole.Print(player, 0, "The " + crate.GetName() + " rises, glowing.", 0xF0E0A0);
    }

    public void timer(int id, float a, float b, float c, float d) {
        if (id != 1) return;
        ++minutes;
        CodexConsole.Print(0, 0, minutes + (minutes == 1 ? " minute" : " minutes") + " in the hall.", 0xF0E0A0);
        SetTimer(guid, 60000, 1, 0, 0, 0, 0);
    }

    public void save(int flags) {
        CodexSequence.SaveInt(minutes);
    }

    public void restore(int flags) {
        minutes = CodexSequence.RestoreInt();
    }
}
