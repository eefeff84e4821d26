/*
 * Packs a keyframe count, a path length and the keyframes' words, in that order, into the bytes of
 * a camera path.
 */
#include "support/camPathWriter.h"

#include "base/stdBytes.h"

std::vector<uint8_t> camPathWriter_Build(uint32_t count, float length, const std::vector<CamPathKeyframe>& keyframes)
{
    StdByteWriter w;
    w.U32(count);
    w.F32(length);
    for (const CamPathKeyframe& k : keyframes)
        for (float f : k.words) w.F32(f);
    return w.Data();
}

CamPathKeyframe camPathWriter_Keyframe(float start, float timeScale, float x, float y, float z, float pitch,
                                       float roll, float yaw)
{
    // Zero-filled first, since words 5 to 13 and 17 to 25 are not set below.
    CamPathKeyframe k = {};
    k.words[0] = start;
    k.words[1] = timeScale;
    k.words[2] = x;
    k.words[3] = y;
    k.words[4] = z;
    k.words[14] = pitch;
    k.words[15] = roll;
    k.words[16] = yaw;
    return k;
}
