#pragma once
// Small helpers the emitter kinds share.
#include <algorithm>
#include <cstdio>
#include <initializer_list>

#include "Game/Sim/simParticle.h"
#include "Render/renderOptions.h"
#include "math/mathMisc.h"

// Clears the kinds' shared state (draw buffers, the liquid group index).
void simParticle_ResetKinds();

inline void simParticle_Madd(Vector3* a, const Vector3& b, float s)
{
    a->x += b.x * s;
    a->y += b.y * s;
    a->z += b.z * s;
}

// The rotation of a matrix applied to a direction.
inline Vector3 simParticle_Rotate(const Matrix34& m, const Vector3& v)
{
    return {m.x.x * v.x + m.y.x * v.y + m.z.x * v.z, m.x.y * v.x + m.y.y * v.y + m.z.y * v.z,
            m.x.z * v.x + m.y.z * v.y + m.z.z * v.z};
}

inline Vector3 simParticle_Apply(const Matrix34& m, const Vector3& v)
{
    Vector3 r = simParticle_Rotate(m, v);
    mathVector_Add3(&r, m.pos);
    return r;
}

// The shared generator modulo n (0 for n = 0).
inline uint32_t simParticle_GenModulo(uint32_t n) { return n ? mathMisc_RandomNext() % n : 0; }

inline bool simParticle_IsOneOf(int k, std::initializer_list<int> list)
{
    return std::find(list.begin(), list.end(), k) != list.end();
}

inline bool simParticle_Refuse(char* pWhy, size_t n, const char* pText)
{
    std::snprintf(pWhy, n, "%s", pText);
    return false;
}

// The default storage: 2 per birth when a particle lives no longer than one
// birth interval (or none, for kinds without that rule), else two lifespans'
// worth; held to the render limit.
inline uint32_t simParticle_DefaultCount(uint32_t lifespan, uint32_t birthRate, uint32_t perBirth, bool twoWhenShort)
{
    uint64_t n;
    if (lifespan <= birthRate) n = twoWhenShort ? 2ull * perBirth : 0;
    else n = static_cast<uint64_t>(lifespan / birthRate) * perBirth * 2ull;
    return static_cast<uint32_t>(std::min<uint64_t>(n, RENDER_MAX_PARTICLES));
}

// Colour as the driver's floats 0..255 (r, g, b, a).
inline void simParticle_ColorFloats(uint32_t argb, float* out)
{
    out[0] = static_cast<float>((argb >> 16) & 0xFF);
    out[1] = static_cast<float>((argb >> 8) & 0xFF);
    out[2] = static_cast<float>(argb & 0xFF);
    out[3] = static_cast<float>(argb >> 24);
}
