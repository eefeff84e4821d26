#pragma once
#include <cstdint>
// Script events. Without a running script host there is nobody to tell.
class GameThing;
struct CodexScript;
void codexMessage_SendCreated(GameThing* pThing);
void codexMessage_SendDestroyed(GameThing* pThing);
void codexMessage_SendKilled(GameThing* pThing, GameThing* pKiller);
void codexMessage_SendEntered(GameThing* pRegion, GameThing* pThing);
void codexMessage_SendExited(GameThing* pRegion, GameThing* pThing);
// A thing whose touch test found a toucher.
void codexMessage_SendTouched(GameThing* pThing, GameThing* pToucher);
// A walker at its goal (frame 0), or a track mover at a frame.
void codexMessage_SendArrived(GameThing* pThing, uint32_t frame);

// Who hears the events the game raises besides the scripts (tests, tools).
struct CodexMessageListener {
    virtual ~CodexMessageListener() = default;
    virtual void OnEvent(const char* pEvent, GameThing* pThing, GameThing* pOther, uint32_t arg) = 0;
};
void codexMessage_SetListener(CodexMessageListener* pListener);
// The keytag event (number 0 to 2) of an animation on the thing.
void codexMessage_SendKeyTag(GameThing* pThing, uint32_t number);
// The script that waited for a full-screen movie hears "videoended" with its argument.
void codexMessage_SendVideoEnded(CodexScript* pScript, uint32_t arg);
// The script that played a camera path hears "pathended" with its parameter.
void codexMessage_SendPathEnded(CodexScript* pScript, uint32_t param);
struct GameWorld;
// "beginscene" and "endscene" to the scripts of the world, "restored" to a
// chronicle script read back from a saved game.
void codexMessage_SendBeginScene(GameWorld* pWorld, uint32_t playerGuid);
void codexMessage_SendEndScene(GameWorld* pWorld, uint32_t arg);
void codexMessage_SendRestored(CodexScript* pScript, uint32_t flag);
