#pragma once
// Voice tables (.kvo): a line key maps to the sound that speaks it and to its
// subtitle text. Conversations, scripts and subtitles look lines up by key;
// an unknown key gives a default line that shows the key and has no sound,
// and the time such a line stays up is estimated from its words.

#include <cstdint>
#include <string>

constexpr uint32_t MAX_VOICES = 8192;
constexpr uint32_t MAX_VOICEFILES = 16;
constexpr uint32_t GAMEVOICE_NAMELEN = 32;   // keys and sound names: 31 characters
constexpr uint32_t GAMEVOICE_LINELEN = 1023;

struct GameVoiceLine {
    char sound[GAMEVOICE_NAMELEN];
    std::string text;
};

extern uint32_t gameVoice_bStartup;

int gameVoice_Startup();
void gameVoice_Shutdown();
// Reads a voice file unless one of that name was read; 1, or 0 when it
// cannot be opened (it is tried again on the next request) or the file
// table is full.
int gameVoice_LoadFile(const char* pName);
// Never null: the key's line, or the default line whose text is the key.
const GameVoiceLine* gameVoice_Find(const char* pKey);
// True when a voice file read has a line of the key (any case).
bool gameVoice_Has(const char* pKey);
// 500 ms plus 350 ms a word.
uint32_t gameVoice_EstimateDuration(const char* pText);
// Lines kept (for diagnostics and tests).
uint32_t gameVoice_GetNumLines();
