/*
 * Builds template files from modifiers, given in code or parsed from a text source.
 * kotWriter_ParseSource splits the source into templates and passes each modifier line to
 * kotWriter_Make, which asks the game's template code for the id and value kind and encodes the
 * text to match. KotWriter::Build then writes a header, an index of names and offsets, and the
 * modifier blocks.
 */
#include "support/kotWriter.h"

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <sstream>

#include "base/stdBytes.h"

KotModifier KotModifier::Int(uint32_t id, int32_t v) {
    KotModifier m;
    m.id = id;
    uint32_t u = static_cast<uint32_t>(v);
    // Low byte first on any machine: -2 is stored as FE FF FF FF.
    for (int i = 0; i < 4; ++i) m.value[i] = static_cast<uint8_t>(u >> (8 * i));
    return m;
}

KotModifier KotModifier::Float(uint32_t id, float v) {
    uint32_t u;
    // Copies the bits, not the number: 1.0 is stored as 00 00 80 3F.
    std::memcpy(&u, &v, 4);
    return Int(id, static_cast<int32_t>(u));
}

KotModifier KotModifier::Floats4(uint32_t id, float a, float b, float c, float d) {
    KotModifier m;
    m.id = id;
    float f[4] = {a, b, c, d};
    for (int k = 0; k < 4; ++k) {
        uint32_t u;
        std::memcpy(&u, &f[k], 4);
        for (int i = 0; i < 4; ++i) m.value[4 * k + i] = static_cast<uint8_t>(u >> (8 * i));
    }
    return m;
}

KotModifier KotModifier::Vector(uint32_t id, float x, float y, float z) { return Floats4(id, x, y, z, 0.0f); }

KotModifier KotModifier::String(uint32_t id, const std::string& s) {
    KotModifier m;
    m.id = id;
    // Cuts a longer text to 31 bytes and leaves the 32nd as it was; RawString may fill all 32.
    size_t n = s.size() < 31 ? s.size() : 31;
    std::memcpy(m.value, s.data(), n);
    return m;
}

KotModifier KotModifier::RawString(uint32_t id, const std::string& s) {
    KotModifier m;
    m.id = id;
    size_t n = s.size() < 32 ? s.size() : 32;
    std::memcpy(m.value, s.data(), n);
    return m;
}

KotTemplate& KotWriter::Add(const std::string& name) {
    templates.push_back(KotTemplate{name, {}, -1});
    return templates.back();
}

std::vector<uint8_t> KotWriter::Build() const {
    StdByteWriter w;
    w.U32(firstWord);
    w.U32(version);
    w.U32(static_cast<uint32_t>(templates.size()));
    size_t indexAt = w.Size();
    for (const KotTemplate& t : templates) {
        uint8_t name[32] = {};
        std::memcpy(name, t.name.data(), t.name.size() < 32 ? t.name.size() : 32);
        w.Bytes(name, 32);
        // Holds the offset's place until the block is written and its position is known.
        w.U32(0);
    }
    for (size_t i = 0; i < templates.size(); ++i) {
        const KotTemplate& t = templates[i];
        uint32_t at = static_cast<uint32_t>(w.Size());
        w.U32(static_cast<uint32_t>(t.modifiers.size()));
        for (const KotModifier& m : t.modifiers) {
            w.U32(m.id);
            w.Bytes(m.value, 32);
        }
        // An override points the index elsewhere; the block stays at its real place.
        uint32_t off = t.offsetOverride >= 0 ? static_cast<uint32_t>(t.offsetOverride) : at;
        // An index entry is 36 bytes with its offset in the last four. The index starts at 12, so
        // the offsets lie at 44, 80 and so on; with two templates the first block starts at 84.
        w.PatchU32(indexAt + i * 36 + 32, off);
    }
    return w.Data();
}

bool KotWriter::WriteFile(const std::string& path) const {
    std::vector<uint8_t> b = Build();
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(b.data(), 1, b.size(), f) == b.size();
    return std::fclose(f) == 0 && ok;
}

#include "Game/Gamelib/gameTemplate.h"

namespace {

bool ReadFloats(const std::string& text, float* out, int want) {
    std::istringstream in(text);
    for (int i = 0; i < want; ++i) {
        std::string w;
        if (!(in >> w)) return false;
        char* end = nullptr;
        out[i] = std::strtof(w.c_str(), &end);
        // "nan", "inf" and a number past a float's range (1e50 reads as
        // infinite) are slips no template means.
        if (!end || *end || !std::isfinite(out[i])) return false;
    }
    std::string extra;
    // Too many numbers are refused as too few are: a vector takes exactly three.
    return !(in >> extra);
}

std::string Trim(const std::string& s) {
    // The carriage return counts as blank so that sources with CRLF ends parse alike.
    size_t a = s.find_first_not_of(" \t\r");
    if (a == std::string::npos) return "";
    size_t b = s.find_last_not_of(" \t\r");
    return s.substr(a, b - a + 1);
}

}  // namespace

// ok is false for an unknown name, which gives a default modifier, and for text that does not fit
// the kind, where the modifier is still filled. ok may be null.
KotModifier kotWriter_Make(const std::string& name, const std::string& valueText, bool* ok) {
    if (ok) *ok = false;
    int id = gameTemplate_FindModifierType(name.c_str());
    if (id < 0) return KotModifier{};
    std::string v = Trim(valueText);
    float f[4] = {};
    bool good = true;
    KotModifier m;
    switch (gameTemplate_GetValueKind(static_cast<uint32_t>(id))) {
        case MODIFIER_VALUE_STRING: m = KotModifier::String(id, v); break;
        case MODIFIER_VALUE_INT: {
            // The file holds 32 bits: a number past them (signed, or as the
            // bits of a flags word up to 0xFFFFFFFF) would be cut to another.
            char* end = nullptr;
            // strtoll sets errno on overflow but does not clear it on success.
            errno = 0;
            // Base 0 takes 0x10 as 16 and 010 as 8.
            long long n = std::strtoll(v.c_str(), &end, 0);
            good = !v.empty() && end && !*end && errno != ERANGE && n >= INT32_MIN && n <= UINT32_MAX;
            m = KotModifier::Int(id, static_cast<int32_t>(static_cast<uint32_t>(n)));
            break;
        }
        case MODIFIER_VALUE_FLOAT:
        case MODIFIER_VALUE_RAW:
            good = ReadFloats(v, f, 1);
            m = KotModifier::Float(id, f[0]);
            break;
        case MODIFIER_VALUE_VECTOR:
            good = ReadFloats(v, f, 3);
            m = KotModifier::Vector(id, f[0], f[1], f[2]);
            break;
        case MODIFIER_VALUE_FLOAT4:
            good = ReadFloats(v, f, 4);
            m = KotModifier::Floats4(id, f[0], f[1], f[2], f[3]);
            break;
        default:
            m = KotModifier{};
            m.id = id;
            break;
    }
    if (ok) *ok = good;
    return m;
}

// Stops at the first bad line, with its number counted from 1; templates added before it stay in
// out, which is not cleared at the start.
bool kotWriter_ParseSource(const std::string& text, KotWriter& out, std::string& error, int* errorLine) {
    std::istringstream in(text);
    std::string line;
    int lineNo = 0;
    KotTemplate* cur = nullptr;
    while (std::getline(in, line)) {
        ++lineNo;
        // A # starts a comment anywhere in a line, inside a value too.
        size_t hash = line.find('#');
        if (hash != std::string::npos) line.resize(hash);
        line = Trim(line);
        if (line.empty()) continue;
        size_t sp = line.find_first_of(" \t");
        std::string key = line.substr(0, sp);
        std::string rest = sp == std::string::npos ? "" : Trim(line.substr(sp));
        auto fail = [&](const std::string& why) {
            error = why;
            if (errorLine) *errorLine = lineNo;
            return false;
        };
        if (key == "template") {
            if (rest.empty()) return fail("template without a name");
            // cur is taken anew with each Add, so an older one is not used after the list grows.
            cur = &out.Add(rest);
            continue;
        }
        if (!cur) return fail("modifier outside a template");
        bool ok = false;
        KotModifier m = kotWriter_Make(key, rest, &ok);
        if (!ok) return fail("bad modifier \"" + key + "\"");
        // A text modifier left without its text (a "DESCRIPTIONID" whose key
        // was lost) is a slip, not an empty name.
        if (rest.empty() && gameTemplate_GetValueKind(static_cast<uint32_t>(m.id)) == MODIFIER_VALUE_STRING)
            return fail("\"" + key + "\" without its value");
        cur->modifiers.push_back(m);
    }
    return true;
}

// Does not ask for ok, so the caller is not told of a bad name or value.
GameTemplateModifier kotWriter_MakeMod(const std::string& name, const std::string& value) {
    KotModifier k = kotWriter_Make(name, value);
    GameTemplateModifier m;
    m.id = k.id;
    std::memcpy(m.value, k.value, sizeof(m.value));
    return m;
}
