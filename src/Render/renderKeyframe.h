#pragma once
// Keyframe animations (.kad) and the animation mixer.
//
// An animation is a set of per-bone curves of cubic segments plus key tags
// (events at given frames). Animations are shared by name, reference counted
// and kept warm on a ring of 32 after their last release. A mixer plays a
// base (motion) track and an action track, blends between poses over 0.2 s
// and reports key tags to one callback.

#include <cstdint>

#include "math/mathVector.h"

struct RenderModelInstance;
struct RenderKeyframeMixer;
struct RenderKeyframeTrack;

constexpr uint32_t RENDERKEYFRAME_VERSION = 3;
constexpr uint32_t RENDERKEYFRAME_MAX_KEYTAGS = 128;
constexpr uint32_t RENDERKEYFRAME_RING_SIZE = 32;
constexpr float RENDERKEYFRAME_FADE_RATE = 5.0f;
constexpr float RENDERKEYFRAME_MAX_RATE = 300.0f;

// RenderKeyframe::flags (added to the file's own word)
constexpr uint32_t RENDERKEYFRAME_LOADED = 0x10000;
constexpr uint32_t RENDERKEYFRAME_GET_LOADNOW = 0x20000;   // renderKeyframe_Get flag
constexpr uint32_t RENDERKEYFRAME_FAILED = 0x40000;
constexpr uint32_t RENDERKEYFRAME_ONRING = 0x80000;

// Play flags of a track
constexpr uint32_t RENDERKEYFRAME_NOLOOP = 0x1;
constexpr uint32_t RENDERKEYFRAME_ENDPAUSE = 0x10;
constexpr uint32_t RENDERKEYFRAME_ENDTAG = 0x20;
constexpr uint32_t RENDERKEYFRAME_NOFADEIN = 0x40;
constexpr uint32_t RENDERKEYFRAME_VARIABLE = 0x100;
constexpr uint32_t RENDERKEYFRAME_ROOTNOBLEND = 0x200;
constexpr uint32_t RENDERKEYFRAME_STARTATEND = 0x800;
constexpr uint32_t RENDERKEYFRAME_HELD = 0x1000;
constexpr uint32_t RENDERKEYFRAME_FIDGET = 0x2000;

// Events the mixer itself raises
constexpr uint32_t RENDERKEYFRAME_EVENT_END = 19;
constexpr uint32_t RENDERKEYFRAME_EVENT_FIDGET = 20;

struct RenderKeyframeKey {
    float frame;
    float scale;   // 1 / segment length: s = (position - frame) x scale
    float a[3], b[3], c[3], d[3];
};

struct RenderKeyframeCurve {
    uint32_t bone;
    uint32_t kind;   // 0 rotation (degrees), else translation
    uint32_t numKeys;
    RenderKeyframeKey* pKeys;
};

struct RenderKeyTag {
    float frame;
    uint32_t id;
};

struct RenderKeyframe {
    char name[32];
    uint32_t flags;
    uint32_t refCount;
    float duration;   // frames
    uint32_t numCurves;
    RenderKeyframeCurve* pCurves;
    uint32_t numKeyTags;
    RenderKeyTag* pKeyTags;

    int Load();
    uint32_t Release();
    float GetKeyTagFrame(uint32_t id) const;
    bool OnFreeList() const { return (flags & RENDERKEYFRAME_ONRING) != 0; }
    void PutOnFreeList();
    void TakeOffFreeList();
};

struct RenderKeyframeTrack {
    uint32_t flags;
    RenderKeyframe* pAnim;
    float curFrame;
    float rate;          // frames per second, 0..300
    uint32_t* pCursors;  // 2 x numBones, the key in force per curve
};

using RenderKeyTagCallback = void (*)(RenderKeyframeTrack* pTrack, RenderKeyframeMixer* pMixer, uint32_t id);

struct RenderKeyframeMixer {
    RenderKeyframeTrack base;
    RenderKeyframeTrack action;
    Angles3* aCurRotation;   // degrees, per bone
    Vector3* aCurTranslation;
    Angles3* aMixRotation;   // the pose a blend starts from
    Vector3* aMixTranslation;
    float fade;
    float fadeRate;
    uint16_t numBones;
    uint16_t rootNoBlend;
    uint32_t ownerGuid;
    uint32_t evaluatedFrame;
    RenderModelInstance* pOwner;

    int SetMotion(RenderKeyframe* anim, float rate, uint32_t flags);
    int SetAction(RenderKeyframe* anim, float rate, uint32_t flags);
    void StopMotion();
    void StopAction();
    // Empties either track; 1 when it was playing.
    int StopTrack(RenderKeyframeTrack* track);
    // Sets a playing track back (or on) to a frame; the key cursors start
    // over, since they only walk forward.
    void SetTrackFrame(RenderKeyframeTrack* track, float frame);
    void Advance(float seconds);
    void Evaluate();

    int StartTrack(RenderKeyframeTrack* track, RenderKeyframe* anim, float rate, uint32_t flags);
    int AdvanceTrack(RenderKeyframeTrack* track, float seconds);
    void InterpolateTrack(RenderKeyframeTrack* track, Angles3* rotations, Vector3* translations);
    void BeginFade(float rate);
};

extern uint32_t renderKeyframe_bStartup;
extern RenderKeyframe* renderKeyframe_apFreeList[RENDERKEYFRAME_RING_SIZE];
extern uint32_t renderKeyframe_nextFreeListSlot;
extern RenderKeyTagCallback renderKeyframe_pKeyTagCallback;

int renderKeyframe_Startup();
int renderKeyframe_Shutdown();
RenderKeyframe* renderKeyframe_Get(const char* name, uint32_t flags);
void renderKeyframe_SetKeyTagCallback(RenderKeyTagCallback callback);

// A mixer for a model of numBones bones (what RenderModelInstance::CreateMixer
// makes); null when memory runs out.
RenderKeyframeMixer* renderKeyframe_CreateMixer(uint16_t numBones, uint32_t ownerGuid, RenderModelInstance* pOwner);
void renderKeyframe_FreeMixer(RenderKeyframeMixer* mixer);
