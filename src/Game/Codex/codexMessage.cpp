/*
 * Turns game events into calls on Java script objects through JNI. A send operation packs its
 * arguments into a jvalue array in signature order and hands it to a delivery helper, which picks
 * the listening scripts and passes each to Call, the one place where a script method is invoked.
 * Deliveries to a thing and its captures reserve the last argument for the capture's number, which
 * the helper rewrites before each call. Nothing is queued: scripts run before the operation
 * returns and may raise further events from inside. An optional listener hears some of the events
 * even when the Java side is not running.
 */
#include "Game/Codex/codexMessage.h"

#include <jni.h>

#include <cstdio>

#include "Game/Codex/codexMain.h"
#include "Game/Gamelib/gameChronicle.h"
#include "Game/Gamelib/gameThing.h"
#include "Game/Gamelib/gameWorld.h"
#include "base/stdDebug.h"

// The row number ties this table to the CodexEventRow values and to each class's methods array, so
// a row can't be moved or inserted alone. The signature fixes the order and type of the arguments
// built below, and its last letter tells Call which JNI function to use. Rows 11 to 13 share the
// name "cast" and differ only in signature, as overloads do.
const CodexEvent codexMessage_aEvents[58] = {
    {"tick", "(F)V"},  // 0
    {"timer", "(IFFFF)V"},  // 1
    {"startup", "(F)V"},  // 2
    {"shutdown", "(F)V"},  // 3
    {"clicked", "(III)V"},  // 4
    {"damaged", "(IIFII)F"},  // 5
    {"pickup", "(III)Z"},  // 6
    {"dropped", "(IFFFI)Z"},  // 7
    {"worn", "(III)V"},  // 8
    {"unworn", "(III)Z"},  // 9
    {"used", "(III)Z"},  // 10
    {"cast", "(III)I"},  // 11
    {"cast", "(II)I"},  // 12
    {"cast", "(IIFFF)I"},  // 13
    {"arrived", "(III)V"},  // 14
    {"created", "(I)V"},  // 15
    {"destroyed", "(II)V"},  // 16
    {"killed", "(III)V"},  // 17
    {"entered", "(III)V"},  // 18
    {"exited", "(III)V"},  // 19
    {"convended", "(IZI)V"},  // 20
    {"convreached", "(IIIII)V"},  // 21
    {"beginscene", "(II)V"},  // 22
    {"endscene", "(III)V"},  // 23
    {"buysellended", "(Z)V"},  // 24
    {"buysellquery", "(ZI)Z"},  // 25
    {"awaken", "(III)V"},  // 26
    {"save", "(I)V"},  // 27
    {"restore", "(I)V"},  // 28
    {"restored", "(I)V"},  // 29
    {"pathended", "(I)V"},  // 30
    {"triggered", "(IIIFFFFI)V"},  // 31
    {"advance", "(II)V"},  // 32
    {"effectstarted", "(IIII)V"},  // 33
    {"effectended", "(IIII)V"},  // 34
    {"hit", "(IIFI)V"},  // 35
    {"actorcast", "(ILjava/lang/String;III)V"},  // 36
    {"convchosen", "(IIIII)V"},  // 37
    {"actorfeed", "(IIII)V"},  // 38
    {"textended", "(I)V"},  // 39
    {"touched", "(III)V"},  // 40
    {"keytag", "(III)V"},  // 41
    {"soaked", "(IIFIFI)F"},  // 42
    {"beginswing", "(IIII)V"},  // 43
    {"cancast", "(IIIFFFZ)Z"},  // 44
    {"videoended", "(I)V"},  // 45
    {"actorworn", "(III)V"},  // 46
    {"actorunworn", "(III)Z"},  // 47
    {"weatherchanged", "()V"},  // 48
    {"actorstill", "(II)V"},  // 49
    {"actorunstill", "(II)V"},  // 50
    {"stcommand", "(Ljava/lang/String;IFFFF)V"},  // 51
    {"canuse", "(III)Z"},  // 52
    {"actorcanuse", "(III)Z"},  // 53
    {"exitstatechanged", "()V"},  // 54
    {"joined", "(I)V"},  // 55
    {"disconnected", "(I)V"},  // 56
    {"stcommand2", "(Ljava/lang/String;)V"},  // 57
};

namespace {

// Null while nobody listens. The pointer is only borrowed, so the listener must stay alive until
// another one or null is set.
CodexMessageListener* g_pListener = nullptr;

// Operations call this before they deliver to scripts, so the listener hears an event ahead of
// what the scripts do about it.
void Tell(const char* pEvent, GameThing* pThing, GameThing* pOther, uint32_t arg)
{
    if (g_pListener) g_pListener->OnEvent(pEvent, pThing, pOther, arg);
}

// Every delivery builds its arguments (strings among them) inside a local
// frame of its own, so nothing it makes outlives it.
class LocalFrame {
public:
    // The order of the tests matters: the environment is used only after startup and a non-null
    // pointer are established. The 16 is the number of local references the frame is guaranteed to
    // hold, not a limit on the calls made in it.
    LocalFrame() { ok_ = codexMain_bStartup && codexMain_pJavaEnv && codexMain_pJavaEnv->PushLocalFrame(16) == JNI_OK; }
    // Pops only what was really pushed; an unmatched pop would release the frame of whoever
    // called. Null means that no reference is carried over to the outer frame.
    ~LocalFrame() { if (ok_) codexMain_pJavaEnv->PopLocalFrame(nullptr); }
    bool Ok() const { return ok_; }
private:
    bool ok_;
};

// Scripts know things by number, and 0 stands for no thing, so a null killer, target or speaker
// can be passed without a check by the caller.
jint Guid(const GameThing* t) { return t ? static_cast<jint>(t->GetGUID()) : 0; }

// Calls the event method of row on the script; false when the script, its
// object or the method is missing. An exception is logged and cleared, and
// the answer is then what the machine gives for a call that threw.
bool Call(CodexScript* s, uint32_t row, const jvalue* args, jvalue* answer)
{
    // These tests let the walks pass unscripted things and empty slots straight in. On false the
    // answer is left unwritten, so callers must look at the result before they read it.
    if (!s || !s->pObject || !s->pClass) return false;
    jmethodID m = s->pClass->methods[row];
    if (!m) return false;
    JNIEnv* env = codexMain_pJavaEnv;
    const char* sig = codexMessage_aEvents[row].signature;
    // Runs to the end of the signature and keeps the last character, the return type: "(IIFII)F"
    // leaves 'F' and "(III)Z" leaves 'Z'. A return type longer than one letter would not be
    // recognised this way.
    char type = 0;
    while (*sig) type = *sig++;
    jvalue r{};
    // Paired with codexMain_EndCall below; no path between the two returns early, which keeps the
    // nesting depth right for events raised inside this one.
    codexMain_BeginCall(s->pClass->name, codexMessage_aEvents[row].name);
    switch (type) {
        case 'Z': r.z = env->CallBooleanMethodA(s->pObject, m, args); break;
        case 'I': r.i = env->CallIntMethodA(s->pObject, m, args); break;
        case 'F': r.f = env->CallFloatMethodA(s->pObject, m, args); break;
        default: env->CallVoidMethodA(s->pObject, m, args); break;
    }
    // JNI allows no further method calls while an exception is pending, so it has to be cleared
    // here or the next script of the same walk could not be called.
    if (env->ExceptionCheck()) {
        // Events raised inside events nest; the depth tells a modder which
        // of them threw, and why a stack ran out.
        char doing[128];
        // Built before codexMain_EndCall, so the depth still counts this call. Long names are cut
        // to fit the buffer.
        snprintf(doing, sizeof doing, "%s.%s of script %u (events nested %u deep)", s->pClass->name,
                 codexMessage_aEvents[row].name, s->guid, codexMain_CallDepth());
        codexMain_ClearException(doing);
    }
    codexMain_EndCall();
    if (answer) *answer = r;
    return true;
}

// A thing's own script (capture argument 0), then its captures, newest first.
// The walk holds ended captures until it is over and passes them by;
// captures made during it are not told.
void Thing(GameThing* t, uint32_t row, jvalue* args, int captureArg)
{
    // A null thing fails the assertion and nobody is told; callers for whom null is ordinary test
    // for it first.
    if (!STD_ASSERT(t)) return;
    LocalFrame frame;
    if (!frame.Ok()) return;
    // Begun only after the early returns, so that each begin meets its end.
    codexMain_BeginCaptureWalk();
    // The head is read before the thing's own script runs, which is what keeps a capture added by
    // that script out of this walk.
    CodexCapture* c = t->pCaptures;
    args[captureArg].i = 0;
    Call(t->pCodex, row, args, nullptr);
    for (; c; c = c->pNext) {
        // Tested at each step and not once up front, since a script called earlier in the walk may
        // have ended a later capture.
        if (c->bEnded) continue;
        args[captureArg].i = c->argument;
        Call(c->pScript, row, args, nullptr);
    }
    codexMain_EndCaptureWalk();
}

// Walks like Thing but stops at the first refusal: if the thing's own script answers false, no
// capture is asked. A null thing, or a Java side that is not running, counts as consent and gives
// 1.
int Question(GameThing* t, uint32_t row, jvalue* args, int captureArg)
{
    if (!STD_ASSERT(t)) return 1;
    LocalFrame frame;
    if (!frame.Ok()) return 1;
    codexMain_BeginCaptureWalk();
    CodexCapture* c = t->pCaptures;
    bool answer = true;
    jvalue r;
    args[captureArg].i = 0;
    // The answer changes only when a method was really called, so scripts without the method leave
    // it true.
    if (Call(t->pCodex, row, args, &r)) answer = r.z;
    for (; c && answer; c = c->pNext) {
        if (c->bEnded) continue;
        args[captureArg].i = c->argument;
        if (Call(c->pScript, row, args, &r)) answer = r.z;
    }
    codexMain_EndCaptureWalk();
    return answer ? 1 : 0;
}

// Passes a running amount through the scripts. With 10 going in, an own script returning 6 and a
// capture returning 4, the capture is shown 6 and the result is 4. If nothing can be called, the
// amount comes back as it went in.
float Amount(GameThing* t, uint32_t row, jvalue* args, int amountArg, int captureArg)
{
    if (!STD_ASSERT(t)) return args[amountArg].f;
    LocalFrame frame;
    if (!frame.Ok()) return args[amountArg].f;
    codexMain_BeginCaptureWalk();
    CodexCapture* c = t->pCaptures;
    jvalue r;
    args[captureArg].i = 0;
    // Written back into the arguments so that the first capture sees the own script's result and
    // not the caller's figure.
    if (Call(t->pCodex, row, args, &r)) args[amountArg].f = r.f;
    float amount = args[amountArg].f;
    for (; c; c = c->pNext) {
        if (c->bEnded) continue;
        // Checked only when another live capture is about to be asked. If one capture returns -2
        // and a second follows, the result is 0 and the second is not called; if none follows, -2
        // is returned.
        if (amount < 0.0f) {
            amount = 0.0f;
            break;
        }
        args[captureArg].i = c->argument;
        args[amountArg].f = amount;
        if (Call(c->pScript, row, args, &r)) amount = r.f;
    }
    codexMain_EndCaptureWalk();
    return amount;
}

// Delivers to a single script with no capture walk, so the arguments carry no capture number.
// False covers a null script, a failed frame and a missing method alike, and callers then use
// their own default.
bool One(CodexScript* s, uint32_t row, const jvalue* args, jvalue* answer)
{
    if (!STD_ASSERT(s)) return false;
    LocalFrame frame;
    return frame.Ok() && Call(s, row, args, answer);
}

// Every scripted thing of the world (successor taken before each call), then
// the chronicle's scripts unless only things are told.
void World(GameWorld* w, uint32_t row, const jvalue* args, bool chronicle)
{
    LocalFrame frame;
    if (!frame.Ok()) return;
    // A null world is allowed and leaves only the chronicle's scripts.
    if (w) {
        for (GameThing* t = w->pWorldThings; t;) {
            // The script may take its thing out of the world or delete it, after which its link
            // could no longer be followed.
            GameThing* next = t->pNextInWorld;
            Call(t->pCodex, row, args, nullptr);
            t = next;
        }
    }
    if (!chronicle) return;
    // The count is held to the array's size, so a larger number never reads past its end. Empty
    // entries are turned away by Call.
    const uint32_t n = gameChronicle.numScripts < GAMECHRONICLE_MAXSCRIPTS ? gameChronicle.numScripts
                                                                           : GAMECHRONICLE_MAXSCRIPTS;
    for (uint32_t i = 0; i < n; ++i) Call(gameChronicle.aScripts[i], row, args, nullptr);
}

jvalue I(jint v) { jvalue j; j.i = v; return j; }
jvalue F(jfloat v) { jvalue j; j.f = v; return j; }
// Reduces to JNI_TRUE or JNI_FALSE explicitly because jboolean has 8 bits: storing 256 directly
// would leave 0.
jvalue Z(int v) { jvalue j; j.z = v ? JNI_TRUE : JNI_FALSE; return j; }

}  // namespace

void codexMessage_SetListener(CodexMessageListener* pListener) { g_pListener = pListener; }

void codexMessage_SendTick(CodexScript*, float) {}

// The four values are read without a null check, so v must point to at least four floats.
void codexMessage_SendTimer(CodexScript* s, int32_t id, const float v[4])
{
    jvalue a[5] = {I(id), F(v[0]), F(v[1]), F(v[2]), F(v[3])};
    One(s, CODEX_EVENT_TIMER, a, nullptr);
}

// Index 2 names the last of the three arguments as the capture slot; it has to agree with the
// (III) signature of the rows used here.
#define CODEX_THING_PAIR(op, row)                                  \
    void op(GameThing* pThing, GameThing* pOther)                  \
    {                                                              \
        jvalue a[3] = {I(Guid(pThing)), I(Guid(pOther)), I(0)};    \
        Thing(pThing, row, a, 2);                                  \
    }
// The first parameter decides who hears the event: the item's scripts get worn, the wearer's get
// actorworn, each with its own GUID first.
CODEX_THING_PAIR(codexMessage_SendWorn, CODEX_EVENT_WORN)
CODEX_THING_PAIR(codexMessage_SendActorWorn, CODEX_EVENT_ACTORWORN)
#undef CODEX_THING_PAIR

void codexMessage_SendKeyTag(GameThing* pThing, uint32_t number)
{
    jvalue a[3] = {I(Guid(pThing)), I(static_cast<jint>(number)), I(0)};
    Thing(pThing, CODEX_EVENT_KEYTAG, a, 2);
}

// The events a listener hears too.
#define CODEX_THING_TOLD(op, row, name)                            \
    void op(GameThing* pThing, GameThing* pOther)                  \
    {                                                              \
        Tell(name, pThing, pOther, 0);                             \
        jvalue a[3] = {I(Guid(pThing)), I(Guid(pOther)), I(0)};    \
        Thing(pThing, row, a, 2);                                  \
    }
// The text is what the listener receives and is separate from the row, so both must be changed
// together.
CODEX_THING_TOLD(codexMessage_SendClicked, CODEX_EVENT_CLICKED, "clicked")
CODEX_THING_TOLD(codexMessage_SendTouched, CODEX_EVENT_TOUCHED, "touched")
CODEX_THING_TOLD(codexMessage_SendEntered, CODEX_EVENT_ENTERED, "entered")
CODEX_THING_TOLD(codexMessage_SendExited, CODEX_EVENT_EXITED, "exited")
CODEX_THING_TOLD(codexMessage_SendKilled, CODEX_EVENT_KILLED, "killed")
CODEX_THING_TOLD(codexMessage_SendAwaken, CODEX_EVENT_AWAKEN, "awaken")
#undef CODEX_THING_TOLD

void codexMessage_SendArrived(GameThing* pThing, uint32_t frame)
{
    // Unsigned values reach Java with their bits unchanged, so a frame above 0x7FFFFFFF would show
    // there as a negative int, while the listener gets it unsigned.
    Tell("arrived", pThing, nullptr, frame);
    jvalue a[3] = {I(Guid(pThing)), I(static_cast<jint>(frame)), I(0)};
    Thing(pThing, CODEX_EVENT_ARRIVED, a, 2);
}

void codexMessage_SendCreated(GameThing* pThing)
{
    if (!STD_ASSERT(pThing)) return;
    jvalue a[1] = {I(Guid(pThing))};
    // Being without a script is ordinary for a thing, so it is tested here before One would assert
    // on it.
    if (pThing->pCodex) One(pThing->pCodex, CODEX_EVENT_CREATED, a, nullptr);
}

void codexMessage_SendDestroyed(GameThing* pThing)
{
    // Two arguments only, so the capture slot is index 1.
    jvalue a[2] = {I(Guid(pThing)), I(0)};
    Thing(pThing, CODEX_EVENT_DESTROYED, a, 1);
}

void codexMessage_SendTriggered(GameThing* pThing, int32_t x, int32_t y, const float v[4])
{
    jvalue a[8] = {I(Guid(pThing)), I(x), I(y), F(v[0]), F(v[1]), F(v[2]), F(v[3]), I(0)};
    Thing(pThing, CODEX_EVENT_TRIGGERED, a, 7);
}

// The listener hears this twice, first as an event and then with the damage, whose returned value
// is dropped. In both deliveries the first int is the attacker, even when the weapon's scripts are
// the ones told.
void codexMessage_SendHit(GameThing* pWeapon, GameThing* pAttacker, GameThing* pVictim, float damage)
{
    Tell("hit", pAttacker, pVictim, 0);
    if (g_pListener) g_pListener->OnAmount("hit", pAttacker, pVictim, damage);
    jvalue a[4] = {I(Guid(pAttacker)), I(Guid(pVictim)), F(damage), I(0)};
    // The array is shared with the next delivery. That works because Thing sets the capture slot
    // back to 0 before it calls the thing's own script, so no number from the weapon's captures
    // reaches the attacker's.
    if (pWeapon) Thing(pWeapon, CODEX_EVENT_HIT, a, 3);
    if (pAttacker) Thing(pAttacker, CODEX_EVENT_HIT, a, 3);
}

void codexMessage_SendActorCast(GameThing* pActor, const char* pDiscipline, int32_t level, int32_t counter)
{
    // The string is made before Thing opens its own frame, so it needs this outer one. References
    // of an outer frame stay valid in the inner one, and the string is released on return.
    LocalFrame frame;
    if (!frame.Ok()) return;
    jvalue a[5] = {I(Guid(pActor)), {}, I(level), I(counter), I(0)};
    a[1].l = codexMain_NewString(codexMain_pJavaEnv, pDiscipline);
    Thing(pActor, CODEX_EVENT_ACTORCAST, a, 4);
}

void codexMessage_SendActorFeed(GameThing* pFeeder, GameThing* pVictim, int32_t stage)
{
    jvalue a[4] = {I(Guid(pFeeder)), I(Guid(pVictim)), I(stage), I(0)};
    Thing(pFeeder, CODEX_EVENT_ACTORFEED, a, 3);
}

void codexMessage_SendBeginSwing(GameThing* pActor, GameThing* pTarget, int32_t motion)
{
    Tell("beginswing", pActor, pTarget, static_cast<uint32_t>(motion));
    jvalue a[4] = {I(Guid(pActor)), I(Guid(pTarget)), I(motion), I(0)};
    Thing(pActor, CODEX_EVENT_BEGINSWING, a, 3);
}

void codexMessage_SendActorStill(GameThing* pActor)
{
    Tell("actorstill", pActor, nullptr, 0);
    jvalue a[2] = {I(Guid(pActor)), I(0)};
    Thing(pActor, CODEX_EVENT_ACTORSTILL, a, 1);
}

void codexMessage_SendActorUnstill(GameThing* pActor)
{
    Tell("actorunstill", pActor, nullptr, 0);
    jvalue a[2] = {I(Guid(pActor)), I(0)};
    Thing(pActor, CODEX_EVENT_ACTORUNSTILL, a, 1);
}

// Differs from Thing in that the first script is given by the caller and need not belong to the
// reader. Both it and the reader may be null, and the event carries no capture number.
void codexMessage_SendTextEnded(CodexScript* pScript, GameThing* pReader)
{
    LocalFrame frame;
    if (!frame.Ok()) return;
    jvalue a[1] = {I(Guid(pReader))};
    if (pScript) Call(pScript, CODEX_EVENT_TEXTENDED, a, nullptr);
    if (!pReader) return;
    codexMain_BeginCaptureWalk();
    // The opening script is left out here because it was told above. The list is read after that
    // call, so captures it has just made on the reader can take part in this walk.
    for (CodexCapture* c = pReader->pCaptures; c; c = c->pNext)
        if (!c->bEnded && c->pScript != pScript) Call(c->pScript, CODEX_EVENT_TEXTENDED, a, nullptr);
    codexMain_EndCaptureWalk();
}

// As with the told events, the first parameter is the thing whose scripts are asked, and index 2
// is the capture slot.
#define CODEX_QUESTION(op, row)                                    \
    int op(GameThing* pThing, GameThing* pOther)                   \
    {                                                              \
        jvalue a[3] = {I(Guid(pThing)), I(Guid(pOther)), I(0)};    \
        return Question(pThing, row, a, 2);                        \
    }
CODEX_QUESTION(codexMessage_SendCanUse, CODEX_EVENT_CANUSE)
CODEX_QUESTION(codexMessage_SendActorCanUse, CODEX_EVENT_ACTORCANUSE)
CODEX_QUESTION(codexMessage_SendUnworn, CODEX_EVENT_UNWORN)
CODEX_QUESTION(codexMessage_SendActorUnworn, CODEX_EVENT_ACTORUNWORN)
CODEX_QUESTION(codexMessage_SendPickup, CODEX_EVENT_PICKUP)
CODEX_QUESTION(codexMessage_SendUsed, CODEX_EVENT_USED)
#undef CODEX_QUESTION

int codexMessage_SendDropped(GameThing* pItem, const float p[3])
{
    jvalue a[5] = {I(Guid(pItem)), F(p[0]), F(p[1]), F(p[2]), I(0)};
    return Question(pItem, CODEX_EVENT_DROPPED, a, 4);
}

float codexMessage_SendDamaged(GameThing* pVictim, GameThing* pSource, float amount, int32_t type)
{
    jvalue a[5] = {I(Guid(pVictim)), I(Guid(pSource)), F(amount), I(type), I(0)};
    // Index 2 is the amount that gets replaced and index 4 the capture slot; the damage type
    // between them reaches every script unchanged.
    amount = Amount(pVictim, CODEX_EVENT_DAMAGED, a, 2, 4);
    // The listener has the last word: what it returns is the result, whatever the scripts settled
    // on.
    return g_pListener ? g_pListener->OnAmount("damaged", pVictim, pSource, amount) : amount;
}

float codexMessage_SendSoaked(GameThing* pActor, GameThing* pSource, float raw, int32_t type, float soaked)
{
    jvalue a[6] = {I(Guid(pActor)), I(Guid(pSource)), F(raw), I(type), F(soaked), I(0)};
    // The running amount is the soaked part at index 4. The raw damage at index 2 stays the same
    // for each script, so a script can always compare the two.
    soaked = Amount(pActor, CODEX_EVENT_SOAKED, a, 4, 5);
    return g_pListener ? g_pListener->OnAmount("soaked", pActor, pSource, soaked) : soaked;
}

int codexMessage_SendCastAtThing(CodexScript* s, int32_t level, GameThing* pCaster, GameThing* pTarget)
{
    jvalue a[3] = {I(level), I(Guid(pCaster)), I(Guid(pTarget))};
    jvalue r{};
    // A cast nobody handles gives 0, unlike the yes-or-no questions to one script below, which
    // default to 1.
    return One(s, CODEX_EVENT_CASTATTHING, a, &r) ? r.i : 0;
}

int codexMessage_SendCast(CodexScript* s, int32_t level, GameThing* pCaster)
{
    jvalue a[2] = {I(level), I(Guid(pCaster))};
    jvalue r{};
    return One(s, CODEX_EVENT_CAST, a, &r) ? r.i : 0;
}

int codexMessage_SendCastAtPos(CodexScript* s, int32_t level, GameThing* pCaster, const float p[3])
{
    jvalue a[5] = {I(level), I(Guid(pCaster)), F(p[0]), F(p[1]), F(p[2])};
    jvalue r{};
    return One(s, CODEX_EVENT_CASTATPOS, a, &r) ? r.i : 0;
}

// Asks one script whether a cast may go ahead. A script without the method doesn't object, so the
// answer is then 1.
int codexMessage_SendCanCast(CodexScript* s, int32_t level, GameThing* pCaster, GameThing* pTarget, const float p[3],
                             int hasPoint)
{
    static const float kNone[3] = {0, 0, 0};
    // The point is read only when hasPoint is set, so p may be null otherwise. The script then
    // gets 0, 0, 0 with a false flag, which tells it apart from a real point at the origin.
    const float* q = p && hasPoint ? p : kNone;
    jvalue a[7] = {I(level), I(Guid(pCaster)), I(Guid(pTarget)), F(q[0]), F(q[1]), F(q[2]), Z(hasPoint)};
    jvalue r{};
    return One(s, CODEX_EVENT_CANCAST, a, &r) ? (r.z ? 1 : 0) : 1;
}

void codexMessage_SendEffectStarted(CodexScript* s, GameThing* pActor, int32_t id, uint32_t source, int32_t duration)
{
    jvalue a[4] = {I(Guid(pActor)), I(id), I(static_cast<jint>(source)), I(duration)};
    One(s, CODEX_EVENT_EFFECTSTARTED, a, nullptr);
}

void codexMessage_SendEffectEnded(CodexScript* s, GameThing* pActor, int32_t id, uint32_t source)
{
    jvalue a[4] = {I(Guid(pActor)), I(id), I(static_cast<jint>(source)), I(2)};
    One(s, CODEX_EVENT_EFFECTENDED, a, nullptr);
}

void codexMessage_SendConvEnded(CodexScript* s, GameThing* pPlayer, int aborted, int32_t result)
{
    jvalue a[3] = {I(Guid(pPlayer)), Z(aborted), I(result)};
    One(s, CODEX_EVENT_CONVENDED, a, nullptr);
}

void codexMessage_SendConvReached(CodexScript* s, GameThing* pPlayer, int32_t section, int32_t line, int32_t duration,
                                  GameThing* pSpeaker)
{
    jvalue a[5] = {I(Guid(pPlayer)), I(section), I(line), I(duration), I(Guid(pSpeaker))};
    One(s, CODEX_EVENT_CONVREACHED, a, nullptr);
}

void codexMessage_SendConvChosen(CodexScript* s, GameThing* pPlayer, int32_t section, int32_t answer,
                                 int32_t duration, GameThing* pSpeaker)
{
    jvalue a[5] = {I(Guid(pPlayer)), I(section), I(answer), I(duration), I(Guid(pSpeaker))};
    One(s, CODEX_EVENT_CONVCHOSEN, a, nullptr);
}

void codexMessage_SendBuySellEnded(CodexScript* s, int result)
{
    jvalue a[1] = {Z(result)};
    One(s, CODEX_EVENT_BUYSELLENDED, a, nullptr);
}

int codexMessage_SendBuySellQuery(CodexScript* s, GameThing* pItem)
{
    jvalue a[2] = {Z(0), I(Guid(pItem))};
    jvalue r{};
    // With no script method to ask, the item is accepted.
    return One(s, CODEX_EVENT_BUYSELLQUERY, a, &r) ? (r.z ? 1 : 0) : 1;
}

// For events with a single int. The value is handed over bit for bit, so flags using the top bit
// arrive as a negative number with the same bits.
#define CODEX_ONE_INT(op, row)                          \
    void op(CodexScript* s, uint32_t value)             \
    {                                                   \
        jvalue a[1] = {I(static_cast<jint>(value))};    \
        One(s, row, a, nullptr);                        \
    }
CODEX_ONE_INT(codexMessage_SendSave, CODEX_EVENT_SAVE)
CODEX_ONE_INT(codexMessage_SendRestore, CODEX_EVENT_RESTORE)
CODEX_ONE_INT(codexMessage_SendRestored, CODEX_EVENT_RESTORED)
CODEX_ONE_INT(codexMessage_SendPathEnded, CODEX_EVENT_PATHENDED)
CODEX_ONE_INT(codexMessage_SendVideoEnded, CODEX_EVENT_VIDEOENDED)
#undef CODEX_ONE_INT

void codexMessage_SendBeginScene(GameWorld* pWorld, uint32_t playerGuid)
{
    // Takes the player's GUID directly instead of a thing, so no player object has to exist yet.
    // The second int is 0 on each call.
    jvalue a[2] = {I(static_cast<jint>(playerGuid)), I(0)};
    World(pWorld, CODEX_EVENT_BEGINSCENE, a, true);
}

void codexMessage_SendEndScene(GameWorld* pWorld, uint32_t exitTaken)
{
    jvalue a[3] = {I(0), I(0), I(static_cast<jint>(exitTaken))};
    World(pWorld, CODEX_EVENT_ENDSCENE, a, true);
}

void codexMessage_SendJoined(GameWorld* pWorld, GameThing* pPlayer)
{
    jvalue a[1] = {I(Guid(pPlayer))};
    World(pWorld, CODEX_EVENT_JOINED, a, true);
}

void codexMessage_SendDisconnected(GameWorld* pWorld, GameThing* pPlayer)
{
    jvalue a[1] = {I(Guid(pPlayer))};
    World(pWorld, CODEX_EVENT_DISCONNECTED, a, true);
}

// Null arguments are fine for this event and the next because their signatures are "()V" and JNI
// reads none.
void codexMessage_SendExitStateChanged(GameWorld* pWorld) { World(pWorld, CODEX_EVENT_EXITSTATECHANGED, nullptr, false); }

void codexMessage_SendWeatherChanged(GameWorld* pWorld) { World(pWorld, CODEX_EVENT_WEATHERCHANGED, nullptr, true); }

void codexMessage_SendStCommand(GameWorld* pWorld, const char* pText, int32_t value, const float v[4])
{
    // The text is created once and shared by all scripts told, so this frame must stay open until
    // World has returned.
    LocalFrame frame;
    if (!frame.Ok()) return;
    jvalue a[6] = {{}, I(value), F(v[0]), F(v[1]), F(v[2]), F(v[3])};
    a[0].l = codexMain_NewString(codexMain_pJavaEnv, pText);
    World(pWorld, CODEX_EVENT_STCOMMAND, a, true);
}

void codexMessage_SendStCommand2(GameWorld* pWorld, const char* pText)
{
    LocalFrame frame;
    if (!frame.Ok()) return;
    jvalue a[1];
    a[0].l = codexMain_NewString(codexMain_pJavaEnv, pText);
    World(pWorld, CODEX_EVENT_STCOMMAND2, a, true);
}

void codexMessage_SendAdvance(int32_t x, int32_t y)
{
    jvalue a[2] = {I(x), I(y)};
    // The null world skips the walk over things, which leaves the chronicle's scripts as the only
    // listeners.
    World(nullptr, CODEX_EVENT_ADVANCE, a, true);
}
