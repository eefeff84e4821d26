#include "support/kotWriter.h"

#include <cstdio>
#include <cstring>
#include <sstream>

#include "base/stdBytes.h"

KotModifier KotModifier::Int(uint32_t id, int32_t v) {
    KotModifier m;
    m.id = id;
    uint32_t u = static_cast<uint32_t>(v);
    for (int i = 0; i < 4; ++i) m.value[i] = static_cast<uint8_t>(u >> (8 * i));
    return m;
}

KotModifier KotModifier::Float(uint32_t id, float v) {
    uint32_t u;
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
        uint32_t off = t.offsetOverride >= 0 ? static_cast<uint32_t>(t.offsetOverride) : at;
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
