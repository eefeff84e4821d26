#include "support/saveWriter.h"

#include <algorithm>
#include <cstring>

#include "base/stdBytes.h"

std::vector<uint8_t> saveWriter_MainHeader(const std::string& title, uint32_t version, int32_t advanceLocation,
                                           int32_t advanceEntry, const std::string& advanceScene)
{
    StdByteWriter w;
    w.FixedString(title, 120);
    w.FixedString("KSG", 4);
    w.U32(version);
    w.I32(advanceLocation);
    w.I32(advanceEntry);
    w.FixedString(advanceScene, 32);
    return w.Data();
}

std::vector<uint8_t> saveWriter_PropSection(uint32_t word, uint32_t ownerGuid)
{
    StdByteWriter w;
    w.U32(47);
    w.U32(word);
    w.U32(ownerGuid);
    return w.Data();
}

std::vector<uint8_t> saveWriter_Thing(const SaveKswThing& t)
{
    StdByteWriter b;
    b.U32(30);
    b.U32(t.guid);
    b.FixedString(t.templateName, 32);
    b.FixedString("", 32);  // description key
    b.U32(0);               // world number
    b.I32(t.scene);
    b.I32(t.sector);
    const float axes[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    for (int m = 0; m < 2; ++m) {
        for (float f : axes) b.F32(f);
        for (float f : t.position) b.F32(f);
    }
    b.U32(0);                              // expire time
    b.U32(0);                              // flags
    b.U32(0);                              // render flags
    b.Zeros(40);                           // collision block
    b.U32(0);                              // move type
    b.U32(0);                              // frames
    b.U32(0);                              // no foley
    b.U32(0);                              // scene index
    b.U32(31);
    b.U32(0);                              // no model of its own
    b.U32(33);
    b.U32(34);
    b.U32(35);
    b.U32(0);
    b.U32(0);
    b.U32(32);
    b.U32(0);                              // no script
    b.Bytes(t.kindSection.data(), t.kindSection.size());
    StdByteWriter w;
    w.U32(t.kind);
    w.U32(t.lengthOverride >= 0 ? static_cast<uint32_t>(t.lengthOverride) : static_cast<uint32_t>(b.Size()));
    w.Bytes(b.Data().data(), b.Size());
    return w.Data();
}

namespace {
void Points(StdByteWriter& w, const std::vector<SaveKswPoint>& list)
{
    w.U32(static_cast<uint32_t>(list.size()));
    for (const SaveKswPoint& p : list) {
        w.I32(p.sector);
        for (float f : p.matrix) w.F32(f);
        w.U32(p.id);
        w.U32(p.order);
    }
}
}  // namespace

std::vector<uint8_t> saveWriter_Ksw(const SaveKswFile& f)
{
    StdByteWriter w;
    w.U32(18);
    w.U32(f.version);
    w.U32(21);
    for (const SaveKswSector& s : f.sectors) {
        w.U32(22);
        w.U32(s.flags);
        w.U32(s.id);
        const uint32_t n = s.countOverride != 0xFFFFFFFFu ? s.countOverride : static_cast<uint32_t>(s.regionGuids.size());
        w.U32((n & 0xFFFF) | static_cast<uint32_t>(s.surfacePlanes) << 16);
        for (uint32_t g : s.regionGuids) w.U32(g);
    }
    w.U32(20);
    Points(w, f.starts);
    Points(w, f.talks);
    w.U32(19);
    w.U32(0);
    w.U32(23);
    w.U32(0);
    w.U32(23);
    w.U32(0);
    w.U32(24);
    w.U32(static_cast<uint32_t>(f.things.size()));
    for (const SaveKswThing& t : f.things) {
        const std::vector<uint8_t> r = saveWriter_Thing(t);
        w.Bytes(r.data(), r.size());
    }
    w.U32(25);
    w.U32(0);
    w.U32(26);
    w.U32(0);
    return w.Data();
}

std::vector<uint8_t> saveWriter_Corrupt(const std::vector<uint8_t>& good, uint32_t n)
{
    std::vector<uint8_t> b = good;
    if (b.empty()) return b;
    uint32_t x = n * 2654435761u + 12345u;
    auto next = [&x]() {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        return x;
    };
    const size_t at = next() % b.size();
    switch (n % 6) {
        case 0: b.resize(at); break;                                    // cut short
        case 1: b[at] ^= static_cast<uint8_t>(1u << (next() % 8)); break;  // one bit flipped
        case 2: {                                                        // a word made huge
            const size_t w = at & ~size_t{3};
            const uint32_t v = (next() & 1) ? 0xFFFFFFFFu : 0x7FFFFFF0u + (next() & 0xF);
            for (size_t i = 0; i < 4 && w + i < b.size(); ++i) b[w + i] = static_cast<uint8_t>(v >> (8 * i));
            break;
        }
        case 3:                                                          // terminators gone
            for (size_t i = at; i < b.size() && i < at + 64; ++i)
                if (b[i] == 0) b[i] = 'A';
            break;
        case 4: {                                                        // a block dropped
            const size_t len = 1 + next() % 64;
            b.erase(b.begin() + static_cast<long>(at), b.begin() + static_cast<long>(std::min(b.size(), at + len)));
            break;
        }
        default: {                                                       // a block doubled
            const size_t len = 1 + next() % 64;
            std::vector<uint8_t> copy(b.begin() + static_cast<long>(at),
                                      b.begin() + static_cast<long>(std::min(b.size(), at + len)));
            b.insert(b.begin() + static_cast<long>(at), copy.begin(), copy.end());
            break;
        }
    }
    if (b == good) b.push_back(0);  // never the good file itself
    return b;
}
