#pragma once
// Writer of quest files (.kqd): a "quest" line with its item count, flags,
// title and description keys, icon and experience, then one "qitem" line per
// item with its steps; and of the saved quest section (tag 4 with its quest
// and item records), as the game writes it.

#include <cstdint>
#include <string>
#include <vector>

class KqdWriter {
public:
    KqdWriter& Raw(const std::string& line);
    KqdWriter& Comment(const std::string& text);
    KqdWriter& Quest(int count, int flags, const std::string& nameKey, const std::string& descKey,
                     const std::string& icon, uint32_t value);
    KqdWriter& Item(int steps, int flags, const std::string& nameKey, const std::string& descKey,
                    const std::string& icon, uint32_t value);

    std::string text;
};

struct SaveQuestItemRecord {
    std::string nameKey, descKey, icon;
    uint32_t flags = 0, value = 0, numSteps = 1, curStep = 0;
};
struct SaveQuestRecord {
    uint32_t slot = 0;
    std::string name, nameKey, descKey, icon;
    uint32_t guid = 0, flags = 0, value = 0, extra = 0;
    std::vector<SaveQuestItemRecord> items;
    int64_t numItemsOverride = -1;
};
// Tag 4, the count and each quest with its slot; the count as given when
// countOverride is not negative.
std::vector<uint8_t> kqdWriter_SaveSection(const std::vector<SaveQuestRecord>& quests, int64_t countOverride = -1);
