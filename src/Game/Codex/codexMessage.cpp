#include "base/stdDebug.h"
#include "Game/Codex/codexMessage.h"

void codexMessage_SendCreated(GameThing*) {}
void codexMessage_SendDestroyed(GameThing*) {}
void codexMessage_SendKilled(GameThing*, GameThing*) {}
void codexMessage_SendExited(GameThing*, GameThing*) {}
void codexMessage_SendKeyTag(GameThing* pThing, uint32_t) { STD_ASSERT(pThing); }
void codexMessage_SendVideoEnded(CodexScript*, uint32_t) {}
void codexMessage_SendPathEnded(CodexScript*, uint32_t) {}
void codexMessage_SendBeginScene(GameWorld*, uint32_t) {}
void codexMessage_SendEndScene(GameWorld*, uint32_t) {}
void codexMessage_SendRestored(CodexScript*, uint32_t) {}
