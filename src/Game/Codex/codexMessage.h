#pragma once
// Script events: each operation tells the scripts concerned what happened, at
// once and on the main thread: a thing's own script and then the scripts that
// capture it; one given script; or every scripted thing of a world and then
// the chronicle's scripts. Questions return the answer the scripts agreed on.
// A thing, target or script that is missing, a script without its object and
// a class without the method are passed over.

#include <cstdint>

class GameThing;
struct GameWorld;
struct CodexScript;

struct CodexEvent {
    const char* name;
    const char* signature;
};
// The 58 event methods in row order; a class keeps its method of row k in methods[k].
extern const CodexEvent codexMessage_aEvents[58];

enum CodexEventRow : uint32_t {
    CODEX_EVENT_TICK = 0, CODEX_EVENT_TIMER = 1, CODEX_EVENT_CLICKED = 4, CODEX_EVENT_DAMAGED = 5,
    CODEX_EVENT_PICKUP = 6, CODEX_EVENT_DROPPED = 7, CODEX_EVENT_WORN = 8, CODEX_EVENT_UNWORN = 9,
    CODEX_EVENT_USED = 10, CODEX_EVENT_CASTATTHING = 11, CODEX_EVENT_CAST = 12, CODEX_EVENT_CASTATPOS = 13,
    CODEX_EVENT_ARRIVED = 14, CODEX_EVENT_CREATED = 15, CODEX_EVENT_DESTROYED = 16, CODEX_EVENT_KILLED = 17,
    CODEX_EVENT_ENTERED = 18, CODEX_EVENT_EXITED = 19, CODEX_EVENT_CONVENDED = 20, CODEX_EVENT_CONVREACHED = 21,
    CODEX_EVENT_BEGINSCENE = 22, CODEX_EVENT_ENDSCENE = 23, CODEX_EVENT_BUYSELLENDED = 24,
    CODEX_EVENT_BUYSELLQUERY = 25, CODEX_EVENT_AWAKEN = 26, CODEX_EVENT_SAVE = 27, CODEX_EVENT_RESTORE = 28,
    CODEX_EVENT_RESTORED = 29, CODEX_EVENT_PATHENDED = 30, CODEX_EVENT_TRIGGERED = 31, CODEX_EVENT_ADVANCE = 32,
    CODEX_EVENT_EFFECTSTARTED = 33, CODEX_EVENT_EFFECTENDED = 34, CODEX_EVENT_HIT = 35, CODEX_EVENT_ACTORCAST = 36,
    CODEX_EVENT_CONVCHOSEN = 37, CODEX_EVENT_ACTORFEED = 38, CODEX_EVENT_TEXTENDED = 39, CODEX_EVENT_TOUCHED = 40,
    CODEX_EVENT_KEYTAG = 41, CODEX_EVENT_SOAKED = 42, CODEX_EVENT_BEGINSWING = 43, CODEX_EVENT_CANCAST = 44,
    CODEX_EVENT_VIDEOENDED = 45, CODEX_EVENT_ACTORWORN = 46, CODEX_EVENT_ACTORUNWORN = 47,
    CODEX_EVENT_WEATHERCHANGED = 48, CODEX_EVENT_ACTORSTILL = 49, CODEX_EVENT_ACTORUNSTILL = 50,
    CODEX_EVENT_STCOMMAND = 51, CODEX_EVENT_CANUSE = 52, CODEX_EVENT_ACTORCANUSE = 53,
    CODEX_EVENT_EXITSTATECHANGED = 54, CODEX_EVENT_JOINED = 55, CODEX_EVENT_DISCONNECTED = 56,
    CODEX_EVENT_STCOMMAND2 = 57,
};

// Who hears the entered, exited, touched and arrived events besides the
// scripts (tests, tools).
struct CodexMessageListener {
    virtual ~CodexMessageListener() = default;
    virtual void OnEvent(const char* pEvent, GameThing* pThing, GameThing* pOther, uint32_t arg) = 0;
    // Events whose result replaces an amount ("damaged", "soaked"): the
    // amount the scripts left, unless the listener changes it; the "hit"
    // event's damage dealt is told here too (its result is not used).
    virtual float OnAmount(const char*, GameThing*, GameThing*, float amount) { return amount; }
};
void codexMessage_SetListener(CodexMessageListener* pListener);

// Never delivered: kept so the event has its operation like every other.
void codexMessage_SendTick(CodexScript* pScript, float seconds);
void codexMessage_SendTimer(CodexScript* pScript, int32_t id, const float values[4]);

// A thing's own script, then its captures (the last int is the capture's argument).
void codexMessage_SendClicked(GameThing* pThing, GameThing* pActivator);
void codexMessage_SendTouched(GameThing* pThing, GameThing* pTouched);
// The keytag event (number 0 to 2) of an animation on the thing.
void codexMessage_SendKeyTag(GameThing* pThing, uint32_t number);
// A walker at its goal (frame 0), or a track mover at a frame.
void codexMessage_SendArrived(GameThing* pThing, uint32_t frame);
void codexMessage_SendCreated(GameThing* pThing);  // the thing's own script only
void codexMessage_SendDestroyed(GameThing* pThing);
void codexMessage_SendKilled(GameThing* pThing, GameThing* pKiller);
void codexMessage_SendEntered(GameThing* pRegion, GameThing* pThing);
void codexMessage_SendExited(GameThing* pRegion, GameThing* pThing);
void codexMessage_SendAwaken(GameThing* pActor, GameThing* pAlerter);
void codexMessage_SendTriggered(GameThing* pThing, int32_t a, int32_t b, const float values[4]);
// To the weapon's script and captures, then to the attacker's.
void codexMessage_SendHit(GameThing* pWeapon, GameThing* pAttacker, GameThing* pVictim, float damage);
void codexMessage_SendActorCast(GameThing* pActor, const char* pDiscipline, int32_t level, int32_t counter);
void codexMessage_SendActorFeed(GameThing* pFeeder, GameThing* pVictim, int32_t stage);
void codexMessage_SendBeginSwing(GameThing* pActor, GameThing* pTarget, int32_t motion);
void codexMessage_SendActorStill(GameThing* pActor);
void codexMessage_SendActorUnstill(GameThing* pActor);
void codexMessage_SendWorn(GameThing* pItem, GameThing* pWearer);
void codexMessage_SendActorWorn(GameThing* pWearer, GameThing* pItem);
// The script that opened the reading box, then the reader's captures by other scripts.
void codexMessage_SendTextEnded(CodexScript* pScript, GameThing* pReader);

// Questions: true unless a script answers false; the first false ends the asking.
int codexMessage_SendCanUse(GameThing* pItem, GameThing* pUser);
int codexMessage_SendActorCanUse(GameThing* pUser, GameThing* pItem);
int codexMessage_SendUnworn(GameThing* pItem, GameThing* pWearer);
int codexMessage_SendActorUnworn(GameThing* pWearer, GameThing* pItem);
int codexMessage_SendPickup(GameThing* pItem, GameThing* pPicker);
int codexMessage_SendDropped(GameThing* pItem, const float pos[3]);
int codexMessage_SendUsed(GameThing* pItem, GameThing* pOwner);
// Amounts passed along: each script's answer replaces the running amount; a
// running amount below 0 before a capture ends the asking with 0.
float codexMessage_SendDamaged(GameThing* pVictim, GameThing* pSource, float amount, int32_t type);
float codexMessage_SendSoaked(GameThing* pActor, GameThing* pSource, float raw, int32_t type, float soaked);

// One script.
int codexMessage_SendCastAtThing(CodexScript* pScript, int32_t level, GameThing* pCaster, GameThing* pTarget);
int codexMessage_SendCast(CodexScript* pScript, int32_t level, GameThing* pCaster);
int codexMessage_SendCastAtPos(CodexScript* pScript, int32_t level, GameThing* pCaster, const float pos[3]);
int codexMessage_SendCanCast(CodexScript* pScript, int32_t level, GameThing* pCaster, GameThing* pTarget,
                             const float pos[3], int hasPoint);
void codexMessage_SendEffectStarted(CodexScript* pScript, GameThing* pActor, int32_t id, uint32_t source,
                                    int32_t duration);
void codexMessage_SendEffectEnded(CodexScript* pScript, GameThing* pActor, int32_t id, uint32_t source);
void codexMessage_SendConvEnded(CodexScript* pScript, GameThing* pPlayer, int aborted, int32_t result);
void codexMessage_SendConvReached(CodexScript* pScript, GameThing* pPlayer, int32_t section, int32_t line,
                                  int32_t duration, GameThing* pSpeaker);
void codexMessage_SendConvChosen(CodexScript* pScript, GameThing* pPlayer, int32_t section, int32_t answer,
                                 int32_t duration, GameThing* pSpeaker);
void codexMessage_SendBuySellEnded(CodexScript* pScript, int result);
int codexMessage_SendBuySellQuery(CodexScript* pScript, GameThing* pItem);
// The script's own data: the host publishes the stream for the call.
void codexMessage_SendSave(CodexScript* pScript, uint32_t flags);
void codexMessage_SendRestore(CodexScript* pScript, uint32_t flags);
void codexMessage_SendRestored(CodexScript* pScript, uint32_t value);
// The script that played a camera path hears "pathended" with its parameter.
void codexMessage_SendPathEnded(CodexScript* pScript, uint32_t value);
// The script that waited for a full-screen movie hears "videoended" with its argument.
void codexMessage_SendVideoEnded(CodexScript* pScript, uint32_t value);

// Every scripted thing of the world (none: skipped), then the chronicle's scripts.
void codexMessage_SendBeginScene(GameWorld* pWorld, uint32_t playerGuid);
void codexMessage_SendEndScene(GameWorld* pWorld, uint32_t exitTaken);
void codexMessage_SendJoined(GameWorld* pWorld, GameThing* pPlayer);
void codexMessage_SendDisconnected(GameWorld* pWorld, GameThing* pPlayer);
void codexMessage_SendExitStateChanged(GameWorld* pWorld);  // things only
void codexMessage_SendWeatherChanged(GameWorld* pWorld);
void codexMessage_SendStCommand(GameWorld* pWorld, const char* pText, int32_t value, const float values[4]);
void codexMessage_SendStCommand2(GameWorld* pWorld, const char* pText);
void codexMessage_SendAdvance(int32_t a, int32_t b);  // the chronicle's scripts only
