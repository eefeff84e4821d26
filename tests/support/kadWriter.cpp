/*
 * Turns an animation held in memory into bytes, with the curve and key counts taken from the
 * vectors, and can save them to a file.
 */
#include "support/kadWriter.h"

#include <cstdio>

#include "base/stdBytes.h"

KadKey kadWriter_LinearKey(float frame, float length, const float value[3], const float change[3])
{
    KadKey k;
    k.frame = frame;
    // Frames since the start times scale give the position in the segment: a length of 4 stores
    // 0.25, so two frames in is 0.5. A length of zero or less stores 0 instead of dividing.
    k.scale = length > 0 ? 1.0f / length : 0.0f;
    for (int i = 0; i < 3; ++i) {
        k.a[i] = value[i];
        k.b[i] = change[i];
    }
    return k;
}

std::vector<uint8_t> kadWriter_Write(const KadAnimation& anim)
{
    StdByteWriter w;
    w.U32(anim.version);
    w.U32(static_cast<uint32_t>(anim.curves.size()));
    w.U32(anim.flags);
    w.F32(anim.duration);
    for (const KadCurve& c : anim.curves) {
        w.U32(static_cast<uint32_t>(c.keys.size()));
        w.U32(c.bone);
        w.U32(c.kind);
        for (const KadKey& k : c.keys) {
            w.F32(k.frame);
            w.F32(k.scale);
            for (const float* v : {k.a, k.b, k.c, k.d})
                for (int i = 0; i < 3; ++i) w.F32(v[i]);
        }
    }
    if (anim.writeTagCount) {
        w.U32(static_cast<uint32_t>(anim.tags.size()));
        for (const KadTag& t : anim.tags) {
            w.F32(t.frame);
            w.U32(t.id);
        }
    }
    return w.Data();
}

bool kadWriter_WriteFile(const std::string& path, const KadAnimation& anim)
{
    std::vector<uint8_t> bytes = kadWriter_Write(anim);
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // The file is closed even after a short write; closing can fail too, as it flushes buffered
    // bytes.
    return std::fclose(f) == 0 && ok;
}
