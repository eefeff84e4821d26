// The natives of quests (CodexQuest: a quest by its slot, its texts, flags,
// items and steps) and those of the base class that start the story's
// conversations and documents.

#include <cstdint>

#include "Game/Codex/codexMain.h"
#include "Game/RPG/rpgConversation.h"
#include "Game/RPG/rpgQuest.h"
#include "Game/RPG/rpgText.h"
#include "Game/Script/scriptNative.h"

using namespace scriptNative;

namespace {

// Sizes the names of quests, conversations and documents; a conversation's file name has its own
// length, RPGCONV_FILENAMELEN.
constexpr size_t NAME_SIZE = 32;

// The quest of a CodexQuest object: the one in the slot its guid names.
RpgQuest* QuestOf(JNIEnv* env, jobject o)
{
    // Needed although GuidOf accepts null: it answers 0 for a null object, and 0 passes the test
    // below, so a null object would be taken for the quest in slot 0.
    if (!o) return nullptr;
    const int32_t guid = GuidOf(env, o, codexQuest_class.guid);
    return guid >= 0 ? rpgQuest_GetQuest(static_cast<uint32_t>(guid)) : nullptr;
}

// Takes a null quest, so the result of QuestOf can be passed straight in. The pointer leads into
// the quest's own item array and is used within one call only.
RpgQuestItem* QuestItemOf(RpgQuest* q, jint index)
{
    return q && index >= 0 && static_cast<uint32_t>(index) < q->numItems ? &q->pItems[index] : nullptr;
}

// A quest's or an item's flags changed by its own rules; the flags before,
// or -1 without it.
template <class T>
jint ChangeFlags(T* x, void (T::*change)(uint32_t), jint bits)
{
    if (!x) return -1;
    // The old word is read before the change, since the method called next may alter it. The
    // method pointer lets one function serve setting and clearing, for quests and items alike.
    const jint before = static_cast<jint>(x->flags);
    (x->*change)(static_cast<uint32_t>(bits));
    return before;
}

// The lowest int has no positive counterpart and negating it would overflow, so it gives the
// highest int; -3 gives 3.
jint Magnitude(jint v) { return v == INT32_MIN ? INT32_MAX : (v < 0 ? -v : v); }

jint JNICALL Quest_Load(JNIEnv* env, jobject, jstring name)
{
    if (netGame.IsClient()) return -1;   // the host owns the quests
    char n[NAME_SIZE];
    script_CopyString(env, name, n, sizeof n);
    // An empty name is not looked for and fails with -1. Otherwise the answer is the guid of the
    // quest, the number by which QuestOf finds it.
    RpgQuest* q = n[0] ? rpgQuest_Load(n, 0) : nullptr;
    return q ? static_cast<jint>(q->guid) : -1;
}
jboolean JNICALL Quest_Destroy(JNIEnv* env, jobject o)
{
    RpgQuest* q = QuestOf(env, o);
    if (!q) return JNI_FALSE;
    // The quest is unloaded by its guid, and q must not be used after this call.
    rpgQuest_Unload(q->guid);
    return JNI_TRUE;
}
jstring JNICALL Quest_GetDescription(JNIEnv* env, jobject o, jboolean bDesc)
{
    RpgQuest* q = QuestOf(env, o);
    return codexMain_NewString(env, !q ? "***ERR:Bad Quest***" : (bDesc ? q->pDesc : q->pName));
}
jint JNICALL Quest_GetFlags(JNIEnv* env, jobject o)
{
    RpgQuest* q = QuestOf(env, o);
    return q ? static_cast<jint>(q->flags) : -1;
}
jint JNICALL Quest_SetFlags(JNIEnv* env, jobject o, jint bits)
{
    return ChangeFlags(QuestOf(env, o), &RpgQuest::SetFlags, bits);
}
jint JNICALL Quest_ClearFlags(JNIEnv* env, jobject o, jint bits)
{
    return ChangeFlags(QuestOf(env, o), &RpgQuest::ClearFlags, bits);
}
jint JNICALL Quest_GetNumItems(JNIEnv* env, jobject o)
{
    RpgQuest* q = QuestOf(env, o);
    return q ? static_cast<jint>(q->numItems) : -1;
}
jstring JNICALL Quest_GetItemDescription(JNIEnv* env, jobject o, jint index, jboolean bDesc)
{
    RpgQuest* q = QuestOf(env, o);
    // Tested apart from the item, because QuestItemOf gives null for a missing quest as well and
    // the script could not tell the two errors apart.
    if (!q) return codexMain_NewString(env, "***ERR:Bad Quest***");
    RpgQuestItem* it = QuestItemOf(q, index);
    return codexMain_NewString(env, !it ? "***ERR:Bad QItem***" : (bDesc ? it->pDesc : it->pName));
}
jint JNICALL Quest_GetItemFlags(JNIEnv* env, jobject o, jint index)
{
    RpgQuestItem* it = QuestItemOf(QuestOf(env, o), index);
    return it ? static_cast<jint>(it->flags) : -1;
}
jint JNICALL Quest_SetItemFlags(JNIEnv* env, jobject o, jint index, jint bits)
{
    return ChangeFlags(QuestItemOf(QuestOf(env, o), index), &RpgQuestItem::SetFlags, bits);
}
jint JNICALL Quest_ClearItemFlags(JNIEnv* env, jobject o, jint index, jint bits)
{
    return ChangeFlags(QuestItemOf(QuestOf(env, o), index), &RpgQuestItem::ClearFlags, bits);
}
jint JNICALL Quest_GetItemNumSteps(JNIEnv* env, jobject o, jint index)
{
    RpgQuestItem* it = QuestItemOf(QuestOf(env, o), index);
    return it ? static_cast<jint>(it->numSteps) : -1;
}
jint JNICALL Quest_SetItemNumSteps(JNIEnv* env, jobject o, jint index, jint value)
{
    RpgQuestItem* it = QuestItemOf(QuestOf(env, o), index);
    if (!it) return -1;
    const jint before = static_cast<jint>(it->numSteps);
    // Setting the count it already has changes nothing and does not call Changed().
    if (value != before) {
        // An item keeps at least one step, so its step stays below the count.
        const jint steps = Magnitude(value);
        // A count of 0 becomes 1, and -4 is taken as 4. Because at least 1 is stored, numSteps - 1
        // below cannot wrap around.
        it->numSteps = steps < 1 ? 1u : static_cast<uint32_t>(steps);
        // Steps are counted from 0, so a current step of 5 moves to 2 when the count drops to 3.
        // This comes before Changed(), which then finds both fields in agreement.
        if (it->curStep >= it->numSteps) it->curStep = it->numSteps - 1;
        it->Changed();
    }
    return before;
}
jint JNICALL Quest_GetItemCurStep(JNIEnv* env, jobject o, jint index)
{
    RpgQuestItem* it = QuestItemOf(QuestOf(env, o), index);
    return it ? static_cast<jint>(it->curStep) : -1;
}
jint JNICALL Quest_SetItemCurStep(JNIEnv* env, jobject o, jint index, jint value)
{
    RpgQuestItem* it = QuestItemOf(QuestOf(env, o), index);
    if (!it) return -1;
    const jint before = static_cast<jint>(it->curStep);
    if (value != before) {
        const jint step = Magnitude(value);
        // With three steps, 0 to 2 are accepted, and -2 is taken as 2. A step of 3 or more leaves
        // the current one as it was, though Changed() is called all the same.
        if (static_cast<uint32_t>(step) < it->numSteps) it->curStep = static_cast<uint32_t>(step);
        it->Changed();
    }
    return before;
}

}  // namespace

// The size must agree with the declaration in scriptNative.h; the rows name functions of the
// unnamed namespace, so the table has to stand in this file.
const JNINativeMethod script_aQuestNatives[15] = {
#include "scriptNatives/script_aQuestNatives.inc"
};

jboolean JNICALL script_ExecuteConversation(JNIEnv* env, jclass, jint script, jstring conversation, jstring file,
                                           jint flags, jint player, jint owner)
{
    // The script must be known before anything is loaded, since the conversation is run with it.
    CodexScript* s = codexMain_FindScript(static_cast<uint32_t>(script));
    if (!s) return JNI_FALSE;
    char name[NAME_SIZE], fileName[RPGCONV_FILENAMELEN];
    script_CopyString(env, conversation, name, sizeof name);
    script_CopyString(env, file, fileName, sizeof fileName);
    // Finds a conversation already loaded or loads it from the file; when neither works, the
    // script gets false and nothing is run.
    RpgConversation* c = rpgConversation_FindOrLoad(fileName, name);
    if (!c) return JNI_FALSE;
    return rpgConversation_Execute(static_cast<uint32_t>(player), static_cast<uint32_t>(owner), c,
                                   static_cast<uint32_t>(flags), s, 0)
               ? JNI_TRUE
               : JNI_FALSE;
}
// Starts nothing: the answer tells whether the script is known. script_ExecuteConversation is what
// runs a conversation.
jboolean JNICALL script_BeginConversation(JNIEnv*, jclass, jint script, jint, jint)
{
    return codexMain_FindScript(static_cast<uint32_t>(script)) ? JNI_TRUE : JNI_FALSE;
}
jboolean JNICALL script_EndConversation(JNIEnv*, jclass, jint script, jint, jint)
{
    if (!codexMain_FindScript(static_cast<uint32_t>(script))) return JNI_FALSE;
    // The script has to be known, but rpgConversation_End takes no argument, so it is not told
    // which script asked.
    return rpgConversation_End() ? JNI_TRUE : JNI_FALSE;
}

jboolean JNICALL script_ExecuteText(JNIEnv* env, jclass, jint script, jint player, jint extra, jstring document)
{
    char name[NAME_SIZE];
    script_CopyString(env, document, name, sizeof name);
    // The script's number is passed on without a search here, unlike in
    // script_ExecuteConversation, so the answer rests on rpgText_Execute alone.
    return rpgText_Execute(static_cast<uint32_t>(script), static_cast<uint32_t>(player), extra, name, 0) ? JNI_TRUE
                                                                                                          : JNI_FALSE;
}
