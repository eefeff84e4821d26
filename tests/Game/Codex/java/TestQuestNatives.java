// The quest natives and the story natives of the base class on quests a
// test wrote: each method gives the answers of its calls as one line, "|"
// between them.
public class TestQuestNatives extends Codex {
    public TestQuestNatives() {}

    public static String loads(int unused) {
        CodexQuest q = new CodexQuest(0);
        return q.Load("crypt") + "|" + q.Load("CRYPT") + "|" + q.Load("absent") + "|" + q.Load("../crypt") + "|"
            + q.Load("bones");
    }

    public static String reads(int guid) {
        CodexQuest q = new CodexQuest(guid);
        return q.GetDescription(false) + "|" + q.GetDescription(true) + "|" + q.GetNumItems() + "|"
            + q.GetItemDescription(0, false) + "|" + q.GetItemDescription(1, true) + "|"
            + q.GetItemDescription(2, false) + "|" + q.GetItemDescription(-1, true) + "|" + q.GetFlags();
    }

    public static String flags(int guid) {
        CodexQuest q = new CodexQuest(guid);
        return q.SetFlags(0x101) + "|" + q.ClearFlags(1) + "|" + q.GetFlags() + "|" + q.SetItemFlags(0, 1) + "|"
            + q.GetItemFlags(0) + "|" + q.ClearItemFlags(0, 1) + "|" + q.GetItemFlags(0) + "|"
            + q.SetItemFlags(2, 1) + "|" + q.ClearItemFlags(-1, 1) + "|" + q.GetItemFlags(2);
    }

    public static String steps(int guid) {
        CodexQuest q = new CodexQuest(guid);
        return q.GetItemNumSteps(1) + "|" + q.SetItemCurStep(1, 2) + "|" + q.SetItemCurStep(1, 3) + "|"
            + q.GetItemCurStep(1) + "|" + q.SetItemCurStep(1, -1) + "|" + q.GetItemCurStep(1) + "|"
            + q.SetItemNumSteps(1, -4) + "|" + q.GetItemNumSteps(1) + "|" + q.SetItemNumSteps(1, 1) + "|"
            + q.GetItemCurStep(1) + "|" + q.SetItemNumSteps(1, 0) + "|" + q.GetItemNumSteps(1) + "|"
            + q.GetItemNumSteps(2) + "|" + q.SetItemCurStep(2, 0);
    }

    public static String destroys(int guid) {
        CodexQuest q = new CodexQuest(guid);
        return q.Destroy() + "|" + q.Destroy() + "|" + q.GetFlags() + "|" + q.GetDescription(false) + "|"
            + q.GetItemDescription(0, false) + "|" + q.GetNumItems() + "|" + q.SetFlags(1);
    }

    public static String story(int script) {
        return ExecuteConversation(0, "talk", "talk", 0, 1, 0) + "|" + ExecuteConversation(script, "absent", "talk", 0, 1, 0)
            + "|" + BeginConversation(script, 0, 0) + "|" + BeginConversation(0, 0, 0) + "|"
            + EndConversation(script, 0, 0) + "|" + EndConversation(0, 0, 0) + "|" + ExecuteText(script, 0, 0, "absent");
    }
}
