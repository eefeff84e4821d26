#pragma once
// Writer of scene files (.ksd), built from a plain description. Like the
// level writer it remembers the offset of every count by name, so a test can
// patch one and make a malformed variant. No gtest here: tools link this too.

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

// A template modifier: its id and 32 bytes of value, as the template files
// keep them.
struct KsdModifier {
    uint32_t id = 0;
    std::array<uint8_t, 32> value{};

    static KsdModifier Int(uint32_t id, int32_t v);
    static KsdModifier Floats(uint32_t id, float a, float b = 0, float c = 0);
    static KsdModifier Text(uint32_t id, const std::string& s);  // cut to 31 + NUL
};

// A script parameter: type 7 carries text, types 1-5 and 8-11 a 4-byte
// value, any other type nothing.
struct KsdParam {
    uint32_t type = 1;
    uint32_t value = 0;
    std::string text;
};

struct KsdThing {
    std::vector<KsdModifier> modifiers;
    std::vector<std::array<float, 6>> frames;  // angles x, y, z, then position
    std::vector<KsdParam> params;
    std::vector<uint8_t> model;  // an embedded model as stored; empty: none
    std::vector<uint32_t> regionSectors;
    std::vector<uint32_t> lightValues;
};

struct KsdSectorSound {
    std::string name;
    int32_t volume = 100;
    int32_t pan = 0;
    uint32_t flags = 0;
    std::vector<uint32_t> sectors;
};

struct KsdPointSound {
    std::string name;
    int32_t volume = 100;
    int32_t pan = 0;
    uint32_t flags = 0;
    std::array<float, 3> position{0, 0, 0};
    float minDistance = 10;
    float maxDistance = 100;
    std::vector<uint32_t> sectors;
};

struct KsdStartPoint {
    uint32_t sector = 0;
    std::array<float, 12> matrix{1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};  // x, y, z axes, position
    uint32_t id = 0;
    uint32_t order = 0;
};

// A placed point: one of the world's interest points, with its key.
struct KsdPlacedPoint {
    uint32_t sector = 0;
    std::array<float, 3> position{0, 0, 0};
    int32_t key = 0;
};

struct KsdScene {
    uint32_t tag = 0x44534B00;
    uint32_t version = 8;
    std::string nameA, nameB;
    uint32_t sceneWord = 0;
    std::vector<std::string> templateFiles;
    std::vector<KsdThing> things;
    bool hasSounds = true;
    std::vector<KsdSectorSound> sectorSounds;
    std::vector<KsdPointSound> pointSounds;
    std::vector<KsdStartPoint> startPoints;
    std::vector<KsdPlacedPoint> placedPoints;
    std::vector<KsdStartPoint> conversationPoints;
    std::string musicName, ambientName;
    uint32_t musicWord = 0;
    uint32_t musicVolume = 100;
    uint32_t ambientVolume = 100;
    uint32_t roomType = 0;
    uint32_t fogMode = 0;
    std::array<float, 3> fogColour{0, 0, 0};
    float fogStart = 0, fogEnd = 0;
    float farDistance = 0;
    uint32_t environmentWord = 0;
    std::string skyModel, skyAnim;
};

struct KsdFile {
    std::vector<uint8_t> bytes;
    std::map<std::string, size_t> at;

    size_t Offset(const std::string& field) const;
    void PatchU32(const std::string& field, uint32_t v);
};

KsdFile ksdWriter_Write(const KsdScene& scene);

// Fills in the sounds, points, music and fog of a scene for the two-room test
// level (sector 1 is the second room): one sector sound, one point sound, two
// start points, a placed point, a conversation point and linear fog.
void ksdWriter_AddTwoRoomSurroundings(KsdScene& scene);

// A placed thing of a kind (the template kind modifier), in a sector, at x
// along the rooms (y 50, z 0).
KsdThing ksdWriter_Thing(uint32_t kind, int32_t sector, float x);
// A placed thing based on a named template, in a sector, at x (y 50, z 0).
KsdThing ksdWriter_Placed(const char* templateName, int32_t sector, float x);
// A prop with every part a placed thing's record can carry but a model: two
// key frames, one parameter of each stored form and three baked light values.
KsdThing ksdWriter_FullProp(int32_t sector, float x);
// An embedded model as a scene stores it: one material, 3 vertices, 1 face,
// 1 mesh and 2 extra records.
std::vector<uint8_t> ksdWriter_BoxModel();
// A scene of the two-room level with its surroundings and three things: the
// full prop in the second room, a region over both rooms and a plain prop.
KsdScene ksdWriter_TwoRoomScene();
