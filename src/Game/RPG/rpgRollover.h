#pragma once
// Rollover texts: the title and detail lines the interface shows for the
// thing under the cursor, an item in a grid, a shop's ware, a discipline or
// a quest. Names are coloured by health, usability or completion; items get
// their weapon numbers, charges, effects and use restrictions. Only text is
// made here: the boxes are the interface's, which clears them and calls the
// fill operations (GameThing::FillRollover, RpgTreasureProto::FillRollover,
// RpgDisciplineInstance::FillRollover, RpgQuest::FillRollover) with the
// title box and, optionally, the detail box.
//
// Every line goes into its box as plain text: names come from data files
// and from other players, and none of them is ever read as a format.

#include <cstddef>
#include <cstdint>

constexpr uint32_t ROLLOVER_WHITE = 0xFFFFFFFF;
constexpr uint32_t ROLLOVER_RED = 0xFFFF0000;
constexpr uint32_t ROLLOVER_HIGHLIGHT = 0xFF317FF4;
// Longest line; a longer one is cut.
constexpr size_t ROLLOVER_LINE_LEN = 256;
constexpr size_t ROLLOVER_LIST_LEN = 512;

// Effect filters of the effects text: every effect, only the soak values
// (type 6, index 0 or 1), or all but those.
enum : int {
    ROLLOVER_EFFECTS_ALL = 0,
    ROLLOVER_EFFECTS_SOAKS = 1,
    ROLLOVER_EFFECTS_OTHERS = 2,
};

// The title colour of an actor at that health: white when healthy, turning
// red as health falls.
uint32_t rpgRollover_HealthColor(float health, float maxHealth);

// One effect's line ("name +5", "name 25%", "name 0.50"); empty when the
// effect is not loaded or hidden. The value is the item effect's (level -1)
// or the effect's value of that level.
void rpgRollover_EffectLine(char* pOut, size_t size, const char* pName, int32_t level, float value, uint32_t time);
// One restriction's text, empty for one that shows nothing.
void rpgRollover_RestrictionText(char* pOut, size_t size, uint32_t kind, int32_t value);
