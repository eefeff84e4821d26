// The townsman of the sample hall: a click on him starts a conversation.
// What he says follows the crypt quest: he offers it, asks after it while it
// is open, and thanks the party once it is done. The party can tell him the
// crypt is quiet only once it has been down there (the quest's first step).
public class SampleTownsman extends Codex {
    static final int NOTIFY = 0x4;
    static final int ABORTABLE = 0x8;
    static final int RESULT_TAKEQUEST = 1;
    static final int RESULT_QUESTDONE = 2;

    int quest = -1;   // the crypt quest's GUID once he has given it

    public SampleTownsman() {}

    public void clicked(int thing, int actor, int arg) {
        String conversation = "townsman";
        if (quest >= 0) {
            CodexQuest q = new CodexQuest(quest);
            if ((q.GetFlags() & 1) != 0) conversation = "townsman_thanks";
            else if ((q.GetItemFlags(0) & 1) != 0) conversation = "townsman_cryptseen";
            else conversation = "townsman_crypt";
        }
        ExecuteConversation(guid, conversation, "sample", NOTIFY | ABORTABLE, actor, thing);
    }

    public void convended(int player, boolean aborted, int result) {
        if (aborted) return;
        if (result == RESULT_TAKEQUEST && quest < 0) {
            quest = new CodexQuest(0).Load("crypt");
            // The chronicle's script ticks its first step once the party is
            // down in the crypt.
            Object chronicle = GetChronicleScript(0);
            if (quest >= 0 && chronicle instanceof SampleHall) ((SampleHall) chronicle).cryptQuestGiven(quest, player);
        } else if (result == RESULT_QUESTDONE && quest >= 0) {
            CodexQuest q = new CodexQuest(quest);
            q.SetItemFlags(0, 1);
            q.SetItemFlags(1, 1);
            q.SetFlags(1);
        }
    }

    public void save(int flags) {
        CodexSequence.SaveInt(quest);
    }

    public void restore(int flags) {
        quest = CodexSequence.RestoreInt();
    }
}
