#pragma once
// Conversation files and the conversation runner.

#include <cstdint>

// Until the module is built these only keep its started flag.
int rpgConversation_Startup();
void rpgConversation_Shutdown();
extern uint32_t rpgConversation_bStartup;
