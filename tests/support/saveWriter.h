#pragma once
// Writers of saved-game files for fixtures and fuzz seeds: the main file's
// header, a location state file's sections, a thing record with its length,
// and a damager that makes the variants a torn or tampered save would have.

#include <cstdint>
#include <string>
#include <vector>

// "!main.ksg" up to its sections: title, "KSG", version, advance target.
std::vector<uint8_t> saveWriter_MainHeader(const std::string& title, uint32_t version = 5,
                                           int32_t advanceLocation = -1, int32_t advanceEntry = -1,
                                           const std::string& advanceScene = "");

// A location state file's parts, each as the file lays it out.
struct SaveKswSector {
    uint32_t flags = 0;
    uint32_t id = 0;
    uint16_t surfacePlanes = 0;
    std::vector<uint32_t> regionGuids;
    uint32_t countOverride = 0xFFFFFFFFu;  // the low half of the count word, when set
};
struct SaveKswPoint {
    int32_t sector = -1;
    float matrix[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
    uint32_t id = 0;
    uint32_t order = 0;
};
struct SaveKswThing {
    uint32_t kind = 2;  // a prop
    uint32_t guid = 1;
    std::string templateName;
    int32_t scene = -1;
    int32_t sector = -1;
    float position[3] = {};
    std::vector<uint8_t> kindSection;  // the kind's section, tag included
    int64_t lengthOverride = -1;
};
struct SaveKswFile {
    uint32_t version = 1;
    std::vector<SaveKswSector> sectors;
    std::vector<SaveKswPoint> starts, talks;
    std::vector<SaveKswThing> things;
};
std::vector<uint8_t> saveWriter_Thing(const SaveKswThing& t);
std::vector<uint8_t> saveWriter_Ksw(const SaveKswFile& f);
// A prop's kind section (tag 47).
std::vector<uint8_t> saveWriter_PropSection(uint32_t word, uint32_t ownerGuid);

// Variant n of a good file: cut short, bytes flipped, a word made huge or
// negative, a name's terminator removed, a block dropped or doubled.
std::vector<uint8_t> saveWriter_Corrupt(const std::vector<uint8_t>& good, uint32_t n);
