#include "support/qemWriter.h"

#include "base/stdBytes.h"

std::vector<uint8_t> qemWriter_Header(const QemHeader& h)
{
    StdByteWriter w;
    std::string magic = h.magic;
    magic.resize(4, '\0');
    w.Bytes(magic.data(), 4);
    w.U32(h.version);
    // A name of 32 characters or more fills its field with no end, as a
    // damaged file would have it.
    for (const std::string* s : {&h.playerName, &h.fileName, &h.clanText}) {
        if (s->size() >= 32)
            w.Bytes(s->data(), 32);
        else
            w.FixedString(*s, 32);
    }
    w.U32(h.totalExperience);
    return w.Data();
}

SaveKswThing qemWriter_Player(uint32_t guid, const std::string& playerName, uint32_t experience,
                              const std::string& templateName)
{
    SaveKswThing t;
    t.kind = 7;
    t.guid = guid;
    t.templateName = templateName;
    // The actor's section as a current stream has it; the carried items
    // follow the player's own section.
    std::vector<uint8_t> s = saveWriter_ActorSection(80.0f, "", {}, 4);
    s.resize(s.size() - 12);
    StdByteWriter w;
    w.U32(43);
    w.FixedString(playerName, 32);
    w.U32(experience);
    w.FixedString("", 32);
    w.U32(42);  // carried items: none, nothing in hand
    w.U32(0);
    w.U32(0);
    s.insert(s.end(), w.Data().begin(), w.Data().end());
    t.kindSection = std::move(s);
    return t;
}

std::vector<uint8_t> qemWriter_File(const QemHeader& h, const SaveKswThing& player)
{
    std::vector<uint8_t> out = qemWriter_Header(h);
    const std::vector<uint8_t> rec = saveWriter_Thing(player);
    out.insert(out.end(), rec.begin(), rec.end());
    return out;
}
