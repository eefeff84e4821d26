// A modder's free-standing script that watches a thing it captured and, told
// that the thing is going, does all it can with it: attaches another thing
// to it, points the camera at it, captures it again, lights it, gives it a
// track, spawns beside it, triggers it, takes it into the party and gives it
// an item. The game must hear it out and
// leave nothing pointing at the thing once it is gone.
public class TestModderEvents extends Codex {
    static final StringBuilder told = new StringBuilder();
    static int other;
    static int loot;

    public TestModderEvents() {}

    // Spawns the watcher, which captures the thing with the argument 7; its GUID.
    public static int watch(int thing, int otherThing) {
        told.setLength(0);
        other = otherThing;
        int script = Spawn("TestModderEvents");
        if (script == 0 || !CaptureThing(script, thing, 7)) return 0;
        return script;
    }

    // An item the watcher hands to the thing while it goes; 0 for none.
    public static int give(int item) {
        loot = item;
        return 0;
    }

    public static String heard(int unused) {
        return told.toString();
    }

    public void destroyed(int thing, int arg) {
        told.append("destroyed ").append(thing).append(" ").append(arg).append(";");
        CodexThing t = new CodexThing(thing);
        t.AttachThing(other, -1, new float[] {0.0f, 0.0f, 10.0f}, 0);
        CodexCamera.SetupOneShot(thing);
        // A capture it already has takes the new argument.
        CaptureThing(guid, thing, 9);
        t.AllocateDynamicLight();
        t.AllocateFrames(3);
        t.SpawnThing("crate");
        t.Trigger(1, 2, 0.0f, 0.0f, 0.0f, 0.0f);
        t.Remove();
        // Only an actor or player answers these: the party and the inventory
        // must not keep it.
        new CodexPlayer(thing).AddToParty();
        if (loot != 0) new CodexActor(thing).AddToActorInventory(loot);
        SetTimer(guid, 0, 5, 0.0f, 0.0f, 0.0f, 0.0f);
    }

    public void killed(int thing, int killer, int arg) {
        told.append("killed ").append(thing).append(" ").append(killer).append(" ").append(arg).append(";");
    }

    public void triggered(int thing, int a, int b, float f0, float f1, float f2, float f3, int arg) {
        told.append("triggered ").append(arg).append(";");
    }

    public void timer(int id, float a, float b, float c, float d) {
        told.append("timer ").append(id).append(";");
    }
}
