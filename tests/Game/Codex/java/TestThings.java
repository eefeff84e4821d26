public class TestThings extends Codex {
    public static String seen = "";

    public TestThings(CodexActor actor, CodexThing thing, CodexRegion none, java.util.List<String> list, long big) {
        seen = actor.getClass().getName() + ":" + actor.guid + ":" + thing.getClass().getName() + ":" + thing.guid
                + ":" + (none == null) + ":" + (list == null) + ":" + big;
    }
}
