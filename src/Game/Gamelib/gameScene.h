#pragma once
// Scenes: what a level file does not hold. The things placed in a location
// with their track frames, script parameters and embedded models, the
// regions and the sectors they cover, the sounds heard in sectors and at
// points, the party start points and the environment (fog, far distance,
// sky, music, ambient sound, room type), read from a .ksd file.
//
// Scene files come from outside and are not trusted: counts and lengths are
// checked against what is left before anything is allocated, every sector
// index is checked, and a record that cannot be read in step refuses the
// file, leaving nothing allocated.

#include <cstddef>
#include <cstdint>

#include "math/mathVector.h"

class StdByteReader;
struct GameWorld;
struct GameSound;
struct RenderModelInstance;
struct RenderKeyframe;
class GameThing;

constexpr uint32_t SCENE_MIN_VERSION = 8;
constexpr uint32_t SCENE_MAX_TEMPLATEFILES = 8;
constexpr uint32_t SCENE_MAX_MODIFIERS = 128;
constexpr uint32_t SCENE_MAX_LIGHTVALUES = 10000;
constexpr uint32_t SCENE_MAX_SOUNDS = 2000;  // counts below this
constexpr float SCENE_DEFAULT_FAR = 10000.0f;

struct GameSectorSound {
    GameSound* pSound;
    float volume;  // file percent x 0.01
    float pan;     // (file pan + 100) x 0.005
    uint32_t flags;
    uint32_t handle;
};

struct GamePointSound {
    GameSound* pSound;
    float volume;
    float pan;
    uint32_t flags;
    Vector3 position;
    float minDistance;
    float maxDistance;
    uint32_t handle;
};

struct GameScene {
    uint32_t numThings;
    uint32_t sceneWord;
    uint32_t sceneNumber;
    char fileName[32];
    char nameA[32];
    char nameB[32];
    uint32_t firstGUID;
    uint32_t fogMode;
    float fogColour[3];
    float fogStart, fogEnd;
    float farDistance;
    uint32_t environmentWord;
    uint32_t roomType;
    RenderModelInstance* pSkyModel;
    RenderKeyframe* pSkyAnim;
    uint32_t musicWord;
    char musicName[32];
    uint32_t musicVolume;
    char ambientName[32];
    uint32_t ambientVolume;
    uint32_t numSectorSounds;
    GameSectorSound* aSectorSounds;
    uint32_t numPointSounds;
    GamePointSound* aPointSounds;
    uint32_t numTemplateFiles;
    char aTemplateFiles[SCENE_MAX_TEMPLATEFILES][32];
    // Every template file the scene file names, loaded by it or found loaded
    // already: a saved scene loads them all again for its things.
    uint32_t numNamedFiles;
    char aNamedFiles[SCENE_MAX_TEMPLATEFILES][32];
    GameThing** aThings;
    GameWorld* pWorld;
};

// Loads a scene from the scenes data category into the world; null when it
// cannot be opened or is malformed.
GameScene* gameScene_Load(const char* fileName, GameWorld* pWorld);
GameScene* gameScene_LoadFromMemory(const void* data, size_t size, const char* fileName, GameWorld* pWorld);
// Gives the scene its sky: an instance of the model with a mixer playing the
// animation (when named and found). Nothing when the scene has a sky already.
// Takes a model's baked lighting away (its flag, its values).
void gameScene_ClearBakedLighting(RenderModelInstance* m);
void gameScene_SetSky(GameScene* s, const char* pModel, const char* pAnim);
void gameScene_Destroy(GameScene* scene);
// The embedded-model block of a thing record (also read by thing save
// streams): the model replaces the thing's own; without a thing it is read
// over. False when the block cannot be read.
bool gameScene_ReadThingModel(GameThing* thing, StdByteReader& file);
// Appends a thing to the scene's table; the new count.
uint32_t gameScene_AddThing(GameScene* scene, GameThing* thing);
// Destroys a thing (without its destruction spawn) and deletes it.
void gameScene_DestroyThing(GameThing* thing);
