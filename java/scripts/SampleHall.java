// The sample location's chronicle script: the first scene of the chronicle
// greets the player, plays the opening cutscene and lifts a lit crate beside
// them; every scene tells the time every minute of game time after, in the
// place the party is in (in a network game, to every player in the place
// that player's character stands).
// The opening's end leaves a floating hint on the screen.
public class SampleHall extends Codex {
    // Chronicle flag 0: the opening has been seen; 1: Ivo has joined; 2: the
    // player has been greeted and given the crate. The flags are saved with
    // the game, so a scene begun again (coming back from the crypt, a game
    // loaded) neither greets again nor adds crates.
    static final int OPENING_SEEN = 0, IVO_JOINED = 1, GREETED = 2;
    static final int MINUTE = 1, SECOND_SHOT = 2, FLIGHT = 3;

    int minutes;
    int viewer;
    int cryptQuest = -1;   // the townsman's crypt quest once he has given it
    int crate;             // the glowing crate, once it has risen
    // The players whose scene has begun: in a network game each is told the
    // time where its own character stands.
    final java.util.ArrayList<Integer> players = new java.util.ArrayList<>();

    public SampleHall() {}

    public void beginscene(int player, int unused) {
        if (player != 0 && !players.contains(player)) players.add(player);
        if (!CodexSequence.SetChronicleFlag(GREETED)) {
            CodexConsole.Print(player, 0, "Welcome to the hall.", 0xF0E0A0);
            raiseCrate(player);
        } else {
            // A thing's light is not kept with it in a saved game or a
            // location left and entered again: the crate is lit once more.
            lightCrate();
        }
        KillTimer(guid, MINUTE);
        SetTimer(guid, 60000, MINUTE, 0, 0, 0, 0);
        if (!CodexSequence.SetChronicleFlag(OPENING_SEEN)) opening(player);
        if (!CodexSequence.SetChronicleFlag(IVO_JOINED)) joinIvo(player);
        cryptReached(player);
    }

    // The crypt quest's first step, going down into the crypt, is done as a
    // player of the party stands there with the quest given (or is given it
    // there). In a network game the host hears every player's arrival, each
    // in its own location, while its own current location is where the
    // host's character stands: whoever reaches the crypt counts.
    public void cryptQuestGiven(int quest, int player) {
        cryptQuest = quest;
        cryptReached(player);
    }

    void cryptReached(int player) {
        if (cryptQuest < 0 || !placeOf(player).equals("crypt")) return;
        CodexQuest q = new CodexQuest(cryptQuest);
        if ((q.GetItemFlags(0) & 1) == 0) q.SetItemFlags(0, 1);
    }

    // Brother Ivo joins the party at its first scene and follows its lead.
    void joinIvo(int player) {
        int made = new CodexThing(player).SpawnThingNear("companion", 48.0f, 0);
        if (made != 0 && new CodexPlayer(made).AddToParty())
            CodexConsole.Print(player, 0, "Brother Ivo joins the party.", 0xF0E0A0);
    }

    // Two shots on the player, a line spoken over the second, then a flight
    // through the hall. Without a player there is nothing to show: the
    // opening ends at once and the player keeps control.
    void opening(int player) {
        viewer = player;
        if (!IsActorGuid(player)) {
            endOpening();
            return;
        }
        CodexConsole.Print(player, 0, "The doors of the hall close behind you.", 0xF0E0A0);
        CodexCamera.SetupCutscene(player, player, 0);
        CodexCamera.SetShot(player, 1, 2, 2, 0, 1.5f);
        SetTimer(guid, 1500, SECOND_SHOT, 0, 0, 0, 0);
    }

    void endOpening() {
        KillTimer(guid, SECOND_SHOT);
        KillTimer(guid, FLIGHT);
        EndCutscene(viewer, 0);
        CodexConsole.Print(viewer, 0, "The hall is yours.", 0xF0E0A0);
        // A hint floats low over the view for a few seconds, its line whole
        // above the status bar (116 high).
        DisplayFloatText(viewer, "hall_hint", 15, 0, 140, 6000, 500, 1500, 120);
    }

    public void pathended(int player) {
        endOpening();
    }

    // A crate beside the player rises along a two-frame track with a warm light
    // on it. It stands off her left hand, in the open: ahead of her, where the
    // hall is short, it would stand in the way to the cellar's doorway, and
    // nearer her left between the camera and the doorway.
    void raiseCrate(int player) {
        CodexThing hero = new CodexThing(player);
        int made = hero.SpawnThingNear("crate", 80.0f, 0);
        if (made == 0) return;
        CodexThing crate = new CodexThing(made);
        float[] at = hero.GetPosition();
        double yaw = Math.toRadians(hero.GetOrientation()[2]);
        float ahead = 16.0f, left = 110.0f;
        float fx = (float) -Math.sin(yaw), fy = (float) Math.cos(yaw);
        at[0] += ahead * fx - left * fy;
        at[1] += ahead * fy + left * fx;
        crate.SetPosition(at);
        crate.SetMoveType(2);
        crate.AllocateFrames(2);
        float[] top = crate.GetPosition();
        top[2] += 40.0f;
        crate.SetFramePosition(1, top);
        crate.MoveToFrame(1, 10.0f);
        this.crate = made;
        lightCrate();
        CodexConsole.Print(player, 0, "The " + withoutArticle(crate.GetName()) + " rises, glowing.", 0xF0E0A0);
    }

    // Its warm light, given when it rises and again whenever the hall's scene
    // begins with the crate there.
    void lightCrate() {
        if (crate == 0 || !IsPropGuid(crate)) return;
        CodexThing it = new CodexThing(crate);
        it.AllocateDynamicLight();
        it.SetDynamicLightColor(new float[] {255.0f, 200.0f, 120.0f});
        it.SetDynamicLightRadius(150.0f);
    }

    // "A crate" is "the crate" once it has been seen.
    static String withoutArticle(String name) {
        if (name.startsWith("A ")) return name.substring(2);
        if (name.startsWith("An ")) return name.substring(3);
        return name;
    }

    public void timer(int id, float a, float b, float c, float d) {
        if (id == SECOND_SHOT) {
            CodexCamera.SetShot(viewer, 3, 1, 1, 1, 1.5f);
            new CodexSound(0).PlayVoice(viewer, "hall_intro", 100);
            SetTimer(guid, 2000, FLIGHT, 0, 0, 0, 0);
            return;
        }
        if (id == FLIGHT) {
            // A path that cannot be read ends the opening here.
            if (!CodexCamera.PlayPath(viewer, guid, "hallintro", 250.0f)) endOpening();
            return;
        }
        if (id != MINUTE) return;
        ++minutes;
        String spent = minutes + (minutes == 1 ? " minute" : " minutes") + " in the ";
        if (NetIsServer()) {
            // A line of no thing reaches no player of a network game.
            players.removeIf(p -> !IsPlayerGuid(p));
            for (int p : players) CodexConsole.Print(p, 0, spent + placeOf(p) + ".", 0xF0E0A0);
        } else {
            CodexConsole.Print(0, 0, spent + place() + ".", 0xF0E0A0);
        }
        SetTimer(guid, 60000, MINUTE, 0, 0, 0, 0);
    }

    // Where the party is, as the minutes tell it: "the crypt" once it went
    // down there (the hall's when no chronicle has a place for it).
    String place() {
        return nameOf(CodexSequence.GetCurrentLocation());
    }

    // Where a player's character stands; the party's place when it stands
    // in no world.
    String placeOf(int player) {
        int there = IsActorGuid(player) ? new CodexThing(player).GetLocationNum() : -1;
        return there < 0 ? place() : nameOf(there);
    }

    static String nameOf(int location) {
        if (location < 0 || location >= CodexSequence.GetNumLocations()) return "hall";
        return CodexSequence.GetLocationName(location).toLowerCase();
    }

    public void save(int flags) {
        CodexSequence.SaveInt(minutes);
        CodexSequence.SaveInt(viewer);
        CodexSequence.SaveInt(cryptQuest);
        CodexSequence.SaveInt(crate);
    }

    public void restore(int flags) {
        minutes = CodexSequence.RestoreInt();
        viewer = CodexSequence.RestoreInt();
        // A game saved before the quest was kept here has nothing more.
        cryptQuest = CodexSequence.RestoreInt();
        if (cryptQuest < 0) cryptQuest = -1;
        // Nor one saved before the crate was.
        crate = CodexSequence.RestoreInt();
        if (crate < 0) crate = 0;
    }
}
