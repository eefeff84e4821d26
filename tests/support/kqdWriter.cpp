/*
 * Builds quest files as text and the saved quest section as bytes. Quest and Item put their values
 * in one shared field order and pass the line to Raw, which ends it. The save section is a
 * separate function that shares no state with the text writer.
 */
#include "support/kqdWriter.h"

#include "base/stdBytes.h"

KqdWriter& KqdWriter::Raw(const std::string& line)
{
    text += line + "\r\n";
    return *this;
}

KqdWriter& KqdWriter::Comment(const std::string& t) { return Raw("; " + t); }

namespace {
std::string Fields(const char* kind, int count, int flags, const std::string& nameKey, const std::string& descKey,
                   const std::string& icon, uint32_t value)
{
    // Fields are parted by single blanks and nothing is quoted, so a key or icon with a blank in
    // it reads as two fields.
    return std::string(kind) + " " + std::to_string(count) + " " + std::to_string(flags) + " " + nameKey + " " +
           descKey + " " + icon + " " + std::to_string(value);
}
}  // namespace

KqdWriter& KqdWriter::Quest(int count, int flags, const std::string& nameKey, const std::string& descKey,
                            const std::string& icon, uint32_t value)
{
    return Raw(Fields("quest", count, flags, nameKey, descKey, icon, value));
}

KqdWriter& KqdWriter::Item(int steps, int flags, const std::string& nameKey, const std::string& descKey,
                           const std::string& icon, uint32_t value)
{
    return Raw(Fields("qitem", steps, flags, nameKey, descKey, icon, value));
}

std::vector<uint8_t> kqdWriter_SaveSection(const std::vector<SaveQuestRecord>& quests, int64_t countOverride)
{
    StdByteWriter w;
    w.U32(4);
    // The override changes only the number written: two quests with an override of 5 store 5, then
    // two records. The 64-bit type leaves -1 free as the marker while 0 and every 32-bit count can
    // still be forced.
    w.U32(countOverride >= 0 ? static_cast<uint32_t>(countOverride) : static_cast<uint32_t>(quests.size()));
    for (const SaveQuestRecord& q : quests) {
        w.U32(q.slot);
        w.U32(5);
        w.FixedString(q.name, 32);
        w.FixedString(q.nameKey, 32);
        w.FixedString(q.descKey, 32);
        w.U32(q.guid);
        w.U32(q.flags);
        w.U32(q.value);
        w.FixedString(q.icon, 32);
        // The item count follows the same rule, and extra stands between it and the first item.
        w.U32(q.numItemsOverride >= 0 ? static_cast<uint32_t>(q.numItemsOverride) : static_cast<uint32_t>(q.items.size()));
        w.U32(q.extra);
        for (const SaveQuestItemRecord& it : q.items) {
            w.U32(6);
            w.FixedString(it.nameKey, 32);
            w.FixedString(it.descKey, 32);
            w.U32(it.flags);
            w.U32(it.value);
            w.FixedString(it.icon, 32);
            w.U32(it.numSteps);
            w.U32(it.curStep);
        }
    }
    return w.Data();
}
