#include "base/stdDebug.h"
#include "Game/Codex/codexMessage.h"

void codexMessage_SendCreated(GameThing*) {}
void codexMessage_SendDestroyed(GameThing*) {}
void codexMessage_SendKilled(GameThing*, GameThing*) {}
namespace {
CodexMessageListener* g_pListener = nullptr;

void Tell(const char* pEvent, GameThing* pThing, GameThing* pOther, uint32_t arg)
{
    if (g_pListener) g_pListener->OnEvent(pEvent, pThing, pOther, arg);
}
}  // namespace

void codexMessage_SetListener(CodexMessageListener* pListener) { g_pListener = pListener; }
void codexMessage_SendEntered(GameThing* pRegion, GameThing* pThing) { Tell("entered", pRegion, pThing, 0); }
void codexMessage_SendExited(GameThing* pRegion, GameThing* pThing) { Tell("exited", pRegion, pThing, 0); }
void codexMessage_SendTouched(GameThing* pThing, GameThing* pToucher) { Tell("touched", pThing, pToucher, 0); }
void codexMessage_SendArrived(GameThing* pThing, uint32_t frame) { Tell("arrived", pThing, nullptr, frame); }
void codexMessage_SendKeyTag(GameThing* pThing, uint32_t) { STD_ASSERT(pThing); }
void codexMessage_SendVideoEnded(CodexScript*, uint32_t) {}
void codexMessage_SendPathEnded(CodexScript*, uint32_t) {}
void codexMessage_SendBeginScene(GameWorld*, uint32_t) {}
void codexMessage_SendEndScene(GameWorld*, uint32_t) {}
void codexMessage_SendRestored(CodexScript*, uint32_t) {}
