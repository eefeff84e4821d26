#pragma once
// Sounds known by name (WAVE files, MP3 files, or streams played from their
// file), counted by their users, and the sound cache that holds the sample
// data of non-streamed sounds while they may be played.

#include <cstddef>
#include <cstdint>

constexpr uint32_t GAMESOUND_FLAG_CACHED = 0x1;
constexpr uint32_t GAMESOUND_FLAG_STEREO = 0x2;
constexpr uint32_t GAMESOUND_FLAG_LIPSYNC = 0x4;
constexpr uint32_t GAMESOUND_FLAG_MP3 = 0x8;

constexpr uint32_t GAMESOUND_NAME_LEN = 32;
constexpr uint32_t GAMESOUND_PATH_LEN = 128;
constexpr uint32_t GAMESOUND_DEFAULT_CACHE_SIZE = 8000000;
constexpr uint32_t GAMESOUND_DEFAULT_RATE = 22050;

struct PlatSoundBuffer;

// A sound's sample while it is cached: decoded once into a buffer of the
// sound layer, so every play of it is a bind of that buffer.
struct GameSoundSample {
    PlatSoundBuffer* pBuffer = nullptr;
    uint32_t bytes = 0;  // what it takes of the cache: its decoded 16-bit frames
    uint32_t stamp = 0;  // the mixer frame in which a channel last played it
};

struct GameSound {
    char name[GAMESOUND_NAME_LEN] = {};
    char path[GAMESOUND_PATH_LEN] = {};
    uint32_t flags = 0;
    uint32_t duration = 0;
    uint32_t size = 0;
    uint32_t rate = 0;
    uint32_t bits = 0;
    uint32_t dataOffset = 0;
    int32_t loadCount = 0;
    int32_t playCount = 0;
    uint32_t stream = 0;
    GameSound* pNextInCache = nullptr;  // cached earlier
    GameSound* pPrevInCache = nullptr;
    GameSound* next = nullptr;
    GameSound* previous = nullptr;
    GameSoundSample* pSample = nullptr;
    uint32_t numLipFrames = 0;
    uint8_t* lipFrames = nullptr;
    // What its sample takes of the cache once decoded (16-bit frames).
    uint32_t decodedSize = 0;
    // Where the file was found, to open it again through the data files
    // (a path alone does not say which root or archive holds it).
    char fileName[GAMESOUND_PATH_LEN] = {};
    int fileCategory = 0;

    bool IsStereo() const { return (flags & GAMESOUND_FLAG_STEREO) != 0; }
    bool IsMP3() const { return (flags & GAMESOUND_FLAG_MP3) != 0; }
    bool IsCached() const { return (flags & GAMESOUND_FLAG_CACHED) != 0; }
};

extern int gameSound_bStartup;

int gameSound_Startup();
void gameSound_Shutdown();
GameSound* gameSound_Get(const char* name, int bCache, int bStream);
void gameSound_Release(GameSound* pSound, int bFree);
void gameSound_SetCacheSize(uint32_t bytes);
uint32_t gameSound_GetCacheSize();

// The cache, for the mixer: 1 when the sound was cached now; 0 when it was
// cached already, cannot fit, its file cannot be read or decoded, or no
// sound driver is open. The cache's size counts decoded bytes.
int gameSound_Cache(GameSound* pSound);
int gameSound_Evict(GameSound* pSound);
uint32_t gameSound_GetCacheUsed();
uint32_t gameSound_GetNumCached();
uint32_t gameSound_GetNumSounds();

// Reads a WAVE header from the first bytes of a file: 1 and the fields, or 0
// for a file that is not one (no "WAVE", no channels, no data chunk, a
// chunk running past the bytes given, block align below the channels or
// rate 0). Only plain PCM data (format 1, or the extensible format holding
// PCM) is measured from the header; other encodings by their decoder.
constexpr uint32_t GAMESOUND_WAVE_PCM = 1;
constexpr uint32_t GAMESOUND_WAVE_EXTENSIBLE = 0xFFFE;
struct GameSoundWaveInfo {
    uint32_t format;  // the format tag, or for the extensible format its sub-format
    uint32_t channels;
    uint32_t rate;
    uint32_t bits;
    uint32_t dataOffset;
    uint32_t size;
};
int gameSound_ReadWaveHeader(const uint8_t* data, size_t length, GameSoundWaveInfo* out);

// Opens a sound's file again through the data files for the sound layer
// (streams and MP3 probes): the file is closed by the layer.
struct PlatSoundIo;
const PlatSoundIo& gameSound_FileIo();
void* gameSound_OpenFileIo(const char* name, int category);
