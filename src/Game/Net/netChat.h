#pragma once
// Chat. Every typed line goes to the host, which reads the kind of speech
// from its first character, chooses who hears it and sends each hearer the
// finished line; each receiver prints it in the colour of its kind and, for
// a spoken line, the speaker talks or plays its emote.
//
// On the wire a request is [u32 speaker GUID][u8 length][text] and a line
// [u8 mode][u8 length][u32 speaker GUID][text]; the length counts the
// terminating zero when it fits in 120 bytes (a longer text is cut to 120
// bytes and travels without it).

#include <cstdint>

class UiTextBox;
struct NetMessage;

constexpr uint32_t NETCHAT_MAXTEXT = 120;
constexpr float NETCHAT_SAYRANGE = 5000.0f;
constexpr uint32_t NETCHAT_MAXROLLS = 20;

// The kinds of speech (the line's mode); 4 is not used.
enum : uint32_t {
    NETCHAT_SAY = 0,       // no prefix: those near the speaker
    NETCHAT_SHOUT = 1,     // "!": everyone
    NETCHAT_WHISPER = 2,   // "." to the host, "/name" to a player
    NETCHAT_EMOTE = 3,     // ":": as say, printed after the name
    NETCHAT_ALL = 5,       // ";" from the host: everyone, the text alone
    NETCHAT_ROLLS = 6,     // "%count": dice, as say
    NETCHAT_TEAMSAY = 7,   // ",": the speaker's team
    NETCHAT_LOBBYSAY = 8,  // a player not in game, or no speaker
};

// The motions of the emotes "MP_EMOTE_BOW", "_MENACE", "_TAUNT", "_WAVE".
constexpr uint32_t NETCHAT_EMOTE_MOTION = 191;
constexpr uint32_t NETCHAT_TALK_MS = 3000;
constexpr uint32_t NETCHAT_SOUND_LINE = 15;
constexpr uint32_t NETCHAT_SOUND_ROLLS = 16;

// The lobby chat screen's box while that screen is open (the screen sets
// and clears it); lines for a player still in the lobby go there.
extern UiTextBox* netChat_pLobbyBox;

// The dice of a "%" line: the count its leading digits give (0 for none,
// at most 20; at least one roll), each roll 1 to 10, printed "a, b, c".
void netChat_RollDice(const char* pCount, char* pOut, uint32_t outSize);
