// The sample's Feed: the caster goes to the one it was cast on and feeds.
// Whether the victim gives way is the feed's own roll.
public class DiscFeed extends Codex {
    public DiscFeed() {}

    public int cast(int level, int caster, int target) {
        return new CodexActor(caster).Feed(target) ? 1 : 0;
    }
}
