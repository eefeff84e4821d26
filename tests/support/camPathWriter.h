#pragma once
// Camera path files for tests: a keyframe count, the path length and the
// keyframes as 26 little-endian words each. The count is written as given,
// so a test can make files the reader must refuse.

#include <cstdint>
#include <vector>

struct CamPathKeyframe {
    float words[26];
};

std::vector<uint8_t> camPathWriter_Build(uint32_t count, float length, const std::vector<CamPathKeyframe>& keyframes);
// A keyframe at the position with the angles, start and time scale; no curve.
CamPathKeyframe camPathWriter_Keyframe(float start, float timeScale, float x, float y, float z, float pitch,
                                       float roll, float yaw);
