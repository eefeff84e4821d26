#pragma once
// Writer of the local-network lobby's datagrams as another machine sends
// them (a type byte, then the payload), and of the 112-byte game record as
// an online advert carries it.

#include <cstdint>
#include <string>
#include <vector>

// Presence: 78 and a 32-byte name.
std::vector<uint8_t> lanWriter_Presence(const std::string& name);

struct LanAdvert {
    std::string gameName;
    std::string chronicleName;
    uint32_t flags = 0;
    uint32_t protocol = 16;
    uint8_t option = 0;
    uint8_t numPlayers = 0;
    uint8_t guid[16] = {};
};
// Game advert: 77 and 90 bytes.
std::vector<uint8_t> lanWriter_Advert(const LanAdvert& a);

// Chat: 8, the length of the text with its zero, a zero byte, the text and
// its zero. A length of -1 writes the text's own, with its zero.
std::vector<uint8_t> lanWriter_Chat(const std::string& text, int length = -1);

struct LanGameRecord {
    std::string chronicleName;
    std::string gameName;
    uint32_t flags = 0;
    uint32_t hostAddress = 0;
    uint32_t option = 0;
    uint32_t lastHeard = 0;
    uint8_t guid[16] = {};
    uint32_t protocol = 16;
    uint32_t clientId = 0;
    uint8_t numPlayers = 0;
};
std::vector<uint8_t> lanWriter_GameRecord(const LanGameRecord& g);
