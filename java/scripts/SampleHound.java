// The hall's hound: at the start of every scene in the hall it takes the
// party's lead for its master again, and follows her about. That it came to
// heel is told once in a game: the line is kept with the hound's own saved
// state, so a scene begun again (back from the crypt, a game loaded) binds it
// without telling it anew.
public class SampleHound extends Codex {
    int hound;
    boolean told;

    public SampleHound() {}

    public void created(int thing) {
        hound = thing;
    }

    public void beginscene(int player, int unused) {
        if (player == 0 || hound == 0) return;
        CodexActor dog = new CodexActor(hound);
        // The binding of an earlier scene (or of a restored game) gives way
        // to this scene's, so that one stays on it.
        for (int i = 0; i < 8 && dog.RemoveActorEffect("ef_dominate"); ++i) {
        }
        if (dog.AddActorEffectByLevel("ef_dominate", 0, 0, player, 0, 0, 0.0f) != 0 && !told) {
            told = true;
            CodexConsole.Print(player, 0, "The hound comes to heel.", 0xF0E0A0);
        }
    }

    public void save(int flags) {
        CodexSequence.SaveInt(hound);
        CodexSequence.SaveBoolean(told);
    }

    public void restore(int flags) {
        hound = CodexSequence.RestoreInt();
        told = CodexSequence.RestoreBoolean();
    }
}
