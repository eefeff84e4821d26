#pragma once
// Timed game messages: up to 64 texts that scripts post to be printed into
// the game-message box once or repeatedly, until printed out, expired or
// removed. A user message is given by its text key, a system message by a
// number whose text is the key "GAMEMESSAGE_SYSTEM<number>".

#include <cstdint>
#include <string>

constexpr uint32_t GAMEMESSAGE_MAXMESSAGES = 64;
constexpr uint32_t GAMEMESSAGE_KEYLEN = 32;  // 31 characters

struct GameMessage {
    uint32_t nextTime = 0;    // game ms at which it is next printed
    uint32_t bUser = 0;       // 1 user (text key), 0 system (number)
    uint32_t value = 0;       // kept as given
    uint32_t serial = 0;      // counts from 1 over the run
    uint32_t interval = 0;    // ms between printings; 0 prints once
    uint32_t expireTime = 0;  // game ms at which it goes; 0 never
    uint32_t repeats = 0;     // printings left; 0 unlimited
    std::string text;         // the localized text, a copy
    char stringId[GAMEMESSAGE_KEYLEN] = {};
    uint32_t systemId = 0;
};

extern GameMessage* gameMessage_apMessages[GAMEMESSAGE_MAXMESSAGES];
extern uint32_t gameMessage_lastSerial;
extern int32_t gameMessage_highestSlot;  // -1 when none is in use
extern uint32_t gameMessage_bStartup;

int gameMessage_Startup();
void gameMessage_Shutdown();
// Frees every message: the messages a game set end with that game.
void gameMessage_Clear();
// The slot index of the new message, or 0 when every slot is in use.
int gameMessage_AddUser(const char* pKey, uint32_t value, uint32_t duration, uint32_t repeats, uint32_t interval);
int gameMessage_AddSystem(uint32_t number, uint32_t value, uint32_t duration, uint32_t repeats, uint32_t interval);
void gameMessage_RemoveByGuid(uint32_t serial);
void gameMessage_RemoveByStringId(const char* pKey);
void gameMessage_RemoveBySystemId(uint32_t number);
// Prints what is due at the game time now and drops what has run out.
void gameMessage_Update();
