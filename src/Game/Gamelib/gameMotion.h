#pragma once
// Motion sets (.kms): the game's fixed vocabulary of motions mapped to the
// keyframe animations of one kind of model, with play flags for each, the
// model's attachment points (tags) and its mouth shapes for lip-sync.
//
// Sets are loaded once per name and shared by reference count. Game code asks
// for a motion by number; the set picks the animation (at random among
// consecutive variants), plays it on the base or the action track of the
// instance's mixer and says how long it lasts.

#include <cstdint>

#include "math/mathVector.h"

struct RenderKeyframe;
struct RenderModelInstance;

constexpr uint32_t GAMEMOTION_NUMMOTIONS = 257;     // body motion ids 1-257
constexpr uint32_t GAMEMOTION_NUMHEADMOTIONS = 8;   // head motion ids 1-8
constexpr uint32_t GAMEMOTION_NUMTAGS = 43;         // tag ids 1-43
constexpr uint32_t GAMEMOTION_NUMFLAGWORDS = 11;
constexpr uint32_t GAMEMOTION_MAXMOTIONLINES = 258;  // per file
constexpr uint32_t GAMEMOTION_MAXTAGLINES = 44;      // per file
constexpr uint32_t GAMEMOTION_LINELEN = 511;
constexpr uint32_t MOUTH_NUMSHAPES = 9;

// Motion flag words.
constexpr uint32_t GAMEMOTION_FLAG_NOLOOP = 0x1;
constexpr uint32_t GAMEMOTION_FLAG_MOVESPEED = 0x2;
constexpr uint32_t GAMEMOTION_FLAG_HIGHPRIORITY = 0x4;
constexpr uint32_t GAMEMOTION_FLAG_LOWPRIORITY = 0x8;
constexpr uint32_t GAMEMOTION_FLAG_ENDPAUSE = 0x10;
constexpr uint32_t GAMEMOTION_FLAG_ENDTAG = 0x20;
constexpr uint32_t GAMEMOTION_FLAG_NOFADEIN = 0x40;
constexpr uint32_t GAMEMOTION_FLAG_NOFADEOUT = 0x80;
constexpr uint32_t GAMEMOTION_FLAG_VARIABLE = 0x100;
constexpr uint32_t GAMEMOTION_FLAG_SPECIAL = 0x400;
constexpr uint32_t GAMEMOTION_FLAG_FIDGET = 0x2000;

// The extra play flags of a paired action motion: bone 0 not blended, no
// fade-out, and the end raises the end event.
constexpr uint32_t GAMEMOTION_ACTIONMOTION_FLAGS = 0x2A0;

// A few ids the game asks for by number.
constexpr uint32_t GAMEMOTION_WALK = 1;
constexpr uint32_t GAMEMOTION_RUN = 17;
constexpr uint32_t GAMEMOTION_STAND = 33;
constexpr uint32_t GAMEMOTION_IDLE = 49;
constexpr uint32_t GAMEMOTION_SWORDSLASH = 66;
constexpr uint32_t GAMEMOTION_DEATHQUICK = 121;
constexpr uint32_t GAMEMOTION_CREATE = 127;
constexpr uint32_t GAMEMOTION_LIMP = 195;
constexpr uint32_t GAMEMOTION_HUMANITYLOST = 235;
constexpr uint32_t GAMEMOTION_TALK = 117;
constexpr uint32_t GAMEMOTION_LISTEN = 118;
constexpr uint32_t GAMEMOTION_DEATHSUN = 124;
constexpr uint32_t GAMEMOTION_TAG_HEAD = 19;
constexpr uint32_t GAMEMOTION_TAG_HELMET = 20;
constexpr uint32_t GAMEMOTION_TAG_WEAPON = 26;

struct GameMotion {
    uint32_t id;
    RenderKeyframe* pTrack;  // counted reference
    uint32_t flags;
};

struct GameMotionTag {
    uint32_t id;    // tag name number
    uint32_t bone;
    Vector3 offset;
};

struct GameMouthShape {
    uint8_t bone;
    Vector3 a;
    Vector3 b;
};

struct GameMotionSet {
    uint32_t refCount;
    char name[32];
    uint32_t numMotions;
    GameMotion* aMotions;  // file order
    uint32_t numTags;
    GameMotionTag* aTags;  // file order
    GameMouthShape mouth[MOUTH_NUMSHAPES];

    // Count - 1; at zero the set leaves the table, releases its animations
    // and is freed. 1.
    int Release();
    // Index of the motion to play for the id, or -1.
    int FindMotion(uint32_t id, int bSpecial) const;
    int PlayMotion(RenderModelInstance* pInstance, uint32_t id, int bBase, float rate, uint32_t extraFlags) const;
    int PlayMotionIndex(RenderModelInstance* pInstance, int index, int bBase, float rate, uint32_t extraFlags) const;
    // Duration in frames (reading the animation when needed); 0 when the
    // index is out of range or the file cannot be read.
    float GetDuration(int index) const;
    // Duration x 1000 / speed in whole milliseconds.
    uint32_t GetLength(int index, float speed) const;
    int FindTag(uint32_t tagId) const;
    int32_t GetTagBone(uint32_t tagId) const;
    // Adds the weighted mouth shapes to the model's evaluated pose.
    void BlendMouth(RenderModelInstance* pModel, uint32_t shape1, uint32_t shape2, float lerp) const;
};

extern uint32_t gameMotion_bStartup;

int gameMotion_Startup();
void gameMotion_Shutdown();
// The set of that name (count + 1), or a new one read from the file; null
// when the file cannot be opened or memory runs out.
GameMotionSet* gameMotion_LoadSet(const char* pName);

// The name tables: 0 for an unknown word (case-insensitive).
uint32_t gameMotion_FindMotionId(const char* pWord);
uint32_t gameMotion_FindHeadMotionId(const char* pWord);
uint32_t gameMotion_FindTagId(const char* pWord);
uint32_t gameMotion_FindFlagWord(const char* pWord);
// The name of a body motion id, or null.
const char* gameMotion_GetMotionName(uint32_t id);
