#pragma once
// Writer of multiplayer character files (.qem): the 108-byte header and the
// character as one player record of the save stream, as the game writes them.

#include <cstdint>
#include <string>
#include <vector>

#include "support/saveWriter.h"

struct QemHeader {
    std::string magic = std::string("qem\0", 4);  // four bytes as they stand
    uint32_t version = 5;
    std::string playerName = "Hero";
    std::string fileName = "qem000000";
    std::string clanText;
    uint32_t totalExperience = 0;
};

std::vector<uint8_t> qemWriter_Header(const QemHeader& h);
// A player record of the template (the kinds' templates' "w_player" by
// default) with its name, unspent experience and carried items (none).
SaveKswThing qemWriter_Player(uint32_t guid, const std::string& playerName, uint32_t experience,
                              const std::string& templateName = "w_player");
// The whole file: the header and the record.
std::vector<uint8_t> qemWriter_File(const QemHeader& h, const SaveKswThing& player);
