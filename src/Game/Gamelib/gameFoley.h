#pragma once
// Foley sets: for each of 151 fixed modes of a thing (or the 22 modes of the
// interface, numbered 0-21 alike), the sounds that may play, with volume,
// pitch, distances and channel options. Sets are read from text files,
// shared by name and counted; a set nobody holds waits on a ring of 32 so
// that asking for it again does not read its file again.

#include <cstdint>

struct GameSound;
class GameThing;

constexpr uint32_t GAMEFOLEY_NUM_MODES = 151;
constexpr uint32_t GAMEFOLEY_NUM_UI_MODES = 22;
constexpr uint32_t GAMEFOLEY_NAME_LEN = 32;
constexpr uint32_t GAMEFOLEY_RING_SIZE = 32;
constexpr uint32_t GAMEFOLEY_LINE_LEN = 512;

constexpr uint32_t GAMEFOLEY_FLAG_FREECANDIDATE = 0x1;

// Thing modes the game plays by number.
constexpr uint32_t GAMEFOLEY_CREATE = 0;
constexpr uint32_t GAMEFOLEY_ACTIVATE = 1;
constexpr uint32_t GAMEFOLEY_DROP = 18;
constexpr uint32_t GAMEFOLEY_USE = 22;
constexpr uint32_t GAMEFOLEY_WALK = 28;  // walk modes follow by floor sound class
constexpr uint32_t GAMEFOLEY_VOX_LOSTALLHUMANITY = 117;
constexpr uint32_t GAMEFOLEY_VOX_LOWBLOOD = 121;
constexpr uint32_t GAMEFOLEY_VOX_GOTCASH = 135;

struct GameFoleyEntry {
    GameSound* pSound = nullptr;
    uint32_t flags = 0x2;
    float volume = 0.75f;
    float maxDistance = 1000.0f;
    float minDistance = 200.0f;
    float pan = 0.5f;
    float rateScale = 1.0f;
    uint32_t count = 0;  // in a mode's first entry: how many the mode has
    GameFoleyEntry* next = nullptr;
};

struct GameFoleySet {
    char name[GAMEFOLEY_NAME_LEN] = {};
    uint32_t flags = 0;
    GameFoleyEntry* aModes[GAMEFOLEY_NUM_MODES] = {};
    int32_t refCount = 0;

    bool IsFreeCandidate() const { return (flags & GAMEFOLEY_FLAG_FREECANDIDATE) != 0; }
};

extern int gameFoley_bStartup;

int gameFoley_Startup();
void gameFoley_Shutdown();
GameFoleySet* gameFoley_Get(const char* name);
void gameFoley_Release(GameFoleySet* pSet, int bFree);
int gameFoley_PlayMode(GameFoleySet* pSet, GameThing* pAt, uint32_t mode, uint32_t* pOutHandle);

// The mode number of a mode word (thing modes first, then interface modes,
// without regard to case); -1 for an unknown word.
int gameFoley_FindMode(const char* word);
