#pragma once
// Writes .kad keyframe animations: per-bone curves of cubic segments and key tags.

#include <cstdint>
#include <string>
#include <vector>

struct KadKey {
    float frame = 0;
    float scale = 0;
    float a[3] = {0, 0, 0}, b[3] = {0, 0, 0}, c[3] = {0, 0, 0}, d[3] = {0, 0, 0};
};

struct KadCurve {
    uint32_t bone = 0;
    uint32_t kind = 0;  // 0 rotation, else translation
    std::vector<KadKey> keys;
};

struct KadTag {
    float frame;
    uint32_t id;
};

struct KadAnimation {
    uint32_t version = 3;
    uint32_t flags = 0;
    float duration = 10.0f;
    std::vector<KadCurve> curves;
    std::vector<KadTag> tags;
    bool writeTagCount = true;  // false: the file ends after the curves
};

// A segment starting at frame that moves linearly from value to value + slope
// over length frames (s runs 0..1 over the segment).
KadKey kadWriter_LinearKey(float frame, float length, const float value[3], const float change[3]);
std::vector<uint8_t> kadWriter_Write(const KadAnimation& anim);
bool kadWriter_WriteFile(const std::string& path, const KadAnimation& anim);
