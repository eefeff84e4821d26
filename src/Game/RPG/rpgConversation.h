#pragma once
// Conversation files and the conversation runner.

#include <cstdint>

// Until the module is built these only keep its started flag.
int rpgConversation_Startup();
void rpgConversation_Shutdown();
extern uint32_t rpgConversation_bStartup;

// The scene's conversations: nothing runs until the module is built.
void rpgConversation_Open();
void rpgConversation_Close();
void rpgConversation_Update();
void rpgConversation_Reset();
