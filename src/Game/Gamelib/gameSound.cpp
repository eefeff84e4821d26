#include "Game/Gamelib/gameSound.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Game/Gamelib/gameLipsync.h"
#include "Game/Gamelib/gameMixer.h"
#include "base/stdDebug.h"
#include "base/stdFile.h"
#include "base/stdHashtable.h"
#include "base/stdString.h"
#include "platform/platSound.h"

int gameSound_bStartup = 0;

namespace {

StdHashtable* gameSound_pHashtable = nullptr;
GameSound* gameSound_pFirst = nullptr;  // newest first
uint32_t gameSound_numSounds = 0;
GameSound* gameSound_pCacheHead = nullptr;  // most recently cached
uint32_t gameSound_numCached = 0;
uint32_t gameSound_cacheUsed = 0;
uint32_t gameSound_cacheSize = GAMESOUND_DEFAULT_CACHE_SIZE;

uint32_t Le32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24); }
uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

// The chunk walk of a WAVE header over any source of bytes: readAt(offset,
// buffer, n) is true when all n bytes were there; length is the file's size.
template <typename ReadAt>
int ReadWave(ReadAt readAt, uint64_t length, GameSoundWaveInfo* out)
{
    uint8_t head[12 + 8 + 16];
    if (!readAt(0, head, sizeof head)) return 0;
    if (std::memcmp(head + 8, "WAVE", 4) != 0) return 0;
    // The chunk at 12 is taken as the format chunk as it stands.
    const uint32_t fmtSize = Le32(head + 16);
    uint32_t format = Le16(head + 20);
    const uint32_t channels = Le16(head + 22);
    const uint32_t rate = Le32(head + 24);
    const uint32_t blockAlign = Le16(head + 32);
    if (channels == 0) return 0;
    // A block smaller than a sample per channel or a rate of 0 would make
    // the bit depth or the duration a division by zero.
    if (blockAlign < channels || rate == 0) return 0;
    if (fmtSize < 16) return 0;
    // The extensible format names its encoding in the first two bytes of
    // its sub-format, 24 bytes into the format chunk.
    if (format == GAMESOUND_WAVE_EXTENSIBLE) {
        uint8_t sub[2];
        format = fmtSize >= 26 && readAt(20 + 24, sub, 2) ? Le16(sub) : 0;
    }
    uint64_t pos = 20 + static_cast<uint64_t>(fmtSize) + (fmtSize & 1u);
    // Each chunk header is 8 bytes and moves pos forward, so the walk ends.
    while (pos + 8 <= length) {
        uint8_t chunk[8];
        if (!readAt(pos, chunk, 8)) return 0;
        const uint32_t size = Le32(chunk + 4);
        pos += 8;
        if (std::memcmp(chunk, "data", 4) == 0) {
            if (pos + size > length || pos > 0xFFFFFFFFu) return 0;
            out->format = format;
            out->channels = channels;
            out->rate = rate;
            out->bits = blockAlign / channels * 8;
            out->dataOffset = static_cast<uint32_t>(pos);
            out->size = size;
            return 1;
        }
        pos += static_cast<uint64_t>(size) + (size & 1u);  // chunks are padded to even sizes
    }
    return 0;
}

// --- the data-file reads the sound layer makes ----------------------------------

struct FileIoState {
    StdFileHandle h;
    int64_t length;
};

int64_t IoGetLength(void* user) { return static_cast<FileIoState*>(user)->length; }
int64_t IoSeek(int64_t offset, int whence, void* user)
{
    FileIoState* f = static_cast<FileIoState*>(user);
    int64_t base = whence == SEEK_CUR ? stdFile_Tell(f->h) : (whence == SEEK_END ? f->length : 0);
    int64_t to = base + offset;
    if (to < 0 || to > f->length) return -1;
    if (!stdFile_Seek(f->h, static_cast<long>(to), SEEK_SET)) return -1;
    return to;
}
int64_t IoRead(void* buffer, int64_t count, void* user)
{
    if (count <= 0) return 0;
    return static_cast<int64_t>(stdFile_Read(buffer, 1, static_cast<size_t>(count), static_cast<FileIoState*>(user)->h));
}
int64_t IoTell(void* user) { return stdFile_Tell(static_cast<FileIoState*>(user)->h); }
void IoClose(void* user)
{
    FileIoState* f = static_cast<FileIoState*>(user);
    stdFile_Close(f->h);
    delete f;
}

const PlatSoundIo kFileIo = {IoGetLength, IoSeek, IoRead, IoTell, IoClose};

int64_t FileLength(StdFileHandle h)
{
    const long here = stdFile_Tell(h);
    if (!stdFile_Seek(h, 0, SEEK_END)) return -1;
    const long end = stdFile_Tell(h);
    stdFile_Seek(h, here, SEEK_SET);
    return end;
}

// The lookup key: cut to 31 characters, lower case, without extension.
void MakeKey(const char* name, char key[GAMESOUND_NAME_LEN])
{
    stdString_Copy(key, GAMESOUND_NAME_LEN, name);
    stdString_ToLower(key);
    char* dot = std::strrchr(key, '.');
    if (dot) {
        const char* sep = std::strpbrk(dot, "\\/");
        if (!sep) *dot = 0;
    }
}

bool WithExtension(char* out, size_t size, const char* key, const char* ext)
{
    return std::snprintf(out, size, "%s.%s", key, ext) < static_cast<int>(size);
}

void LinkSound(GameSound* s)
{
    s->next = gameSound_pFirst;
    s->previous = nullptr;
    if (gameSound_pFirst) gameSound_pFirst->previous = s;
    gameSound_pFirst = s;
    ++gameSound_numSounds;
}

void UnlinkSound(GameSound* s)
{
    if (s->previous) s->previous->next = s->next;
    else if (gameSound_pFirst == s) gameSound_pFirst = s->next;
    if (s->next) s->next->previous = s->previous;
    s->next = s->previous = nullptr;
    if (gameSound_numSounds) --gameSound_numSounds;
}

void UnlinkCache(GameSound* s)
{
    if (s->pPrevInCache) s->pPrevInCache->pNextInCache = s->pNextInCache;
    else if (gameSound_pCacheHead == s) gameSound_pCacheHead = s->pNextInCache;
    if (s->pNextInCache) s->pNextInCache->pPrevInCache = s->pPrevInCache;
    s->pNextInCache = s->pPrevInCache = nullptr;
}

// Bytes of 16-bit samples, held to what the cache's counters can take.
uint32_t DecodedBytes(uint64_t frames, uint32_t channels)
{
    const uint64_t bytes = frames * channels * 2u;
    return bytes > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(bytes);
}

// Takes a sound's length, depth and decoded size from its decoder; false
// when the decoder cannot read it or sees other channels than the header.
bool MeasureByDecoder(GameSound* s, const char* file, int category, uint32_t channels)
{
    void* io = gameSound_OpenFileIo(file, category);
    PlatSoundInfo info{};
    if (!io || !platSound_Probe(kFileIo, io, &info) || info.channels != channels || info.rate == 0) return false;
    s->duration = info.durationMs;
    s->rate = info.rate;
    s->bits = info.bits;
    s->decodedSize = DecodedBytes(info.frames, info.channels);
    return true;
}

void FreeRecord(GameSound* s);

// Stream: its file is found and measured, never read by us.
GameSound* NewStream(const char* key)
{
    char file[GAMESOUND_PATH_LEN];
    int category = FILE_CATEGORY_STREAMS;
    if (!WithExtension(file, sizeof file, key, "MP3") || !stdFile_Exists(file, category)) {
        category = FILE_CATEGORY_SOUNDS;
        if (!WithExtension(file, sizeof file, key, "WAV") || !stdFile_Exists(file, category)) return nullptr;
    }
    void* io = gameSound_OpenFileIo(file, category);
    if (!io) return nullptr;
    PlatSoundInfo info{};
    if (!platSound_Probe(kFileIo, io, &info)) return nullptr;
    GameSound* s = new GameSound;
    stdString_Copy(s->name, sizeof s->name, key);
    stdFile_GetFullPath(file, category, s->path);
    stdString_Copy(s->fileName, sizeof s->fileName, file);
    s->fileCategory = category;
    s->duration = info.durationMs;
    s->rate = info.rate;
    s->bits = info.bits;
    if (info.channels == 2) s->flags |= GAMESOUND_FLAG_STEREO;
    s->stream = 1;
    return s;
}

GameSound* NewWave(const char* key)
{
    char file[GAMESOUND_PATH_LEN];
    if (!WithExtension(file, sizeof file, key, "WAV")) return nullptr;
    StdFileHandle h = stdFile_Open(file, "rb", FILE_CATEGORY_SOUNDS);
    if (!h) return nullptr;
    const int64_t length = FileLength(h);
    GameSoundWaveInfo w{};
    auto readAt = [h](uint64_t off, void* buf, size_t n) {
        return stdFile_Seek(h, static_cast<long>(off), SEEK_SET) && stdFile_Read(buf, 1, n, h) == n;
    };
    const int ok = length > 0 && ReadWave(readAt, static_cast<uint64_t>(length), &w);
    GameSound* s = nullptr;
    if (ok) {
        s = new GameSound;
        stdString_Copy(s->name, sizeof s->name, key);
        stdFile_GetPath(h, s->path);
        stdString_Copy(s->fileName, sizeof s->fileName, file);
        s->fileCategory = FILE_CATEGORY_SOUNDS;
        s->size = w.size;
        s->rate = w.rate;
        s->bits = w.bits;
        s->dataOffset = w.dataOffset;
        if (w.channels == 2) s->flags |= GAMESOUND_FLAG_STEREO;
        double ms = std::floor(static_cast<double>(w.size) * 8.0 / (static_cast<double>(w.bits) * w.rate) * 1000.0);
        uint32_t duration = ms > 4294967295.0 ? 0xFFFFFFFFu : static_cast<uint32_t>(ms);
        if (w.channels == 2) duration /= 2;
        s->duration = duration;
        // Decoded to 16 bits a sample.
        s->decodedSize = DecodedBytes(static_cast<uint64_t>(w.size) / (w.bits / 8u), 1);
    }
    stdFile_Close(h);
    // Other encodings (ADPCM and the like) hold fewer bits a sample than a
    // block says: their length and depth come from the decoder's frame count.
    if (s && w.format != GAMESOUND_WAVE_PCM && !MeasureByDecoder(s, file, FILE_CATEGORY_SOUNDS, w.channels)) {
        FreeRecord(s);
        return nullptr;
    }
    return s;
}

GameSound* NewMp3(const char* key)
{
    char file[GAMESOUND_PATH_LEN];
    if (!WithExtension(file, sizeof file, key, "MP3")) return nullptr;
    void* io = gameSound_OpenFileIo(file, FILE_CATEGORY_STREAMS);
    if (!io) return nullptr;
    const int64_t length = static_cast<FileIoState*>(io)->length;
    PlatSoundInfo info{};
    if (!platSound_Probe(kFileIo, io, &info)) return nullptr;
    // Only MP3 data is taken here: a WAVE file under an MP3 name is refused.
    if (!info.bMP3 || length <= 0 || length > 0x7FFFFFFF) return nullptr;
    GameSound* s = new GameSound;
    stdString_Copy(s->name, sizeof s->name, key);
    stdFile_GetFullPath(file, FILE_CATEGORY_STREAMS, s->path);
    stdString_Copy(s->fileName, sizeof s->fileName, file);
    s->fileCategory = FILE_CATEGORY_STREAMS;
    s->size = static_cast<uint32_t>(length);
    s->rate = info.rate;
    s->bits = info.bits;
    if (info.channels == 2) s->flags |= GAMESOUND_FLAG_STEREO;
    s->flags |= GAMESOUND_FLAG_MP3;
    s->duration = info.durationMs;
    s->decodedSize = DecodedBytes(info.frames, info.channels);
    return s;
}

void FreeRecord(GameSound* s)
{
    std::free(s->lipFrames);
    delete s;
}

// Evicts every sound not played in this frame, from the head.
void EmptyCache()
{
    GameSound* s = gameSound_pCacheHead;
    while (s) {
        GameSound* next = s->pNextInCache;
        gameSound_Evict(s);
        s = next;
    }
}

}  // namespace

const PlatSoundIo& gameSound_FileIo() { return kFileIo; }

void* gameSound_OpenFileIo(const char* name, int category)
{
    StdFileHandle h = stdFile_Open(name, "rb", category);
    if (!h) return nullptr;
    const int64_t length = FileLength(h);
    if (length < 0) {
        stdFile_Close(h);
        return nullptr;
    }
    return new FileIoState{h, length};
}

int gameSound_ReadWaveHeader(const uint8_t* data, size_t length, GameSoundWaveInfo* out)
{
    if (!data || !out) return 0;
    auto readAt = [data, length](uint64_t off, void* buf, size_t n) {
        if (off > length || n > length - off) return false;
        std::memcpy(buf, data + off, n);
        return true;
    };
    return ReadWave(readAt, length, out);
}

int gameSound_Startup()
{
    if (gameSound_bStartup) return 0;
    gameSound_pHashtable = stdHashtable_Create(1024, "gameSound");
    if (!gameSound_pHashtable) return 0;
    gameSound_pFirst = nullptr;
    gameSound_numSounds = 0;
    gameSound_pCacheHead = nullptr;
    gameSound_numCached = 0;
    gameSound_cacheUsed = 0;
    gameSound_bStartup = 1;
    return 1;
}

void gameSound_Shutdown()
{
    if (!gameSound_bStartup) return;
    GameSound* s = gameSound_pFirst;
    while (s) {
        GameSound* next = s->next;
        gameSound_Release(s, 1);
        s = next;
    }
    // Sounds that other users still hold stay in the list (and reachable)
    // until those users let go; they are no longer found by name. Their
    // samples go now: decoded buffers do not outlive the driver that made
    // them, and a play after the next start-up decodes again.
    for (GameSound* c = gameSound_pCacheHead; c; c = c->pNextInCache) c->pSample->stamp = gameMixer_frame - 1;
    EmptyCache();
    gameSound_cacheUsed = 0;
    gameSound_numCached = 0;
    // The console can change the cache's size; a later start begins at the default.
    gameSound_cacheSize = GAMESOUND_DEFAULT_CACHE_SIZE;
    stdHashtable_Destroy(gameSound_pHashtable);
    gameSound_pHashtable = nullptr;
    gameSound_bStartup = 0;
}

GameSound* gameSound_Get(const char* name, int bCache, int bStream)
{
    if (!gameSound_bStartup || !name || !*name) return nullptr;
    char key[GAMESOUND_NAME_LEN];
    MakeKey(name, key);
    if (!*key) return nullptr;
    if (GameSound* s = static_cast<GameSound*>(stdHashtable_Find(gameSound_pHashtable, key))) {
        // A sound released without being freed waits at 0 users.
        ++s->loadCount;
        STD_ASSERT(s->loadCount > 0);
        return s;
    }
    GameSound* s = nullptr;
    if (bStream) s = NewStream(key);
    else {
        s = NewWave(key);
        if (!s) s = NewMp3(key);
    }
    if (!s) return nullptr;
    s->loadCount = 1;
    gameLipsync_Load(s);
    if (bCache && !s->stream && !gameSound_Cache(s)) {
        FreeRecord(s);
        return nullptr;
    }
    stdHashtable_Insert(gameSound_pHashtable, s->name, s);
    LinkSound(s);
    return s;
}

void gameSound_Release(GameSound* s, int bFree)
{
    if (!STD_ASSERT(s)) return;
    --s->loadCount;
    if (s->loadCount > 0) return;
    if (!bFree && !s->stream) return;
    // Channels still playing the sound would keep its pointer: stop them
    // first, whether or not its sample is cached (a stream is never cached).
    if (s->playCount > 0 && gameMixer_pMixer) gameMixer_pMixer->StopSound(s);
    if (s->IsCached()) {
        // No channel plays it now, so its sample may go in this frame too
        // (a channel stopped by its handle leaves the stamp as it was).
        if (s->pSample) s->pSample->stamp = gameMixer_frame - 1;
        STD_ASSERT(gameSound_Evict(s));
    }
    if (gameSound_pHashtable && stdHashtable_Find(gameSound_pHashtable, s->name) == s)
        stdHashtable_Remove(gameSound_pHashtable, s->name);
    UnlinkSound(s);
    FreeRecord(s);
}

int gameSound_Cache(GameSound* s)
{
    if (!STD_ASSERT(s)) return 0;
    if (s->IsCached() || s->pSample) return 0;
    STD_ASSERT(s->pNextInCache == nullptr);
    STD_ASSERT(s->pPrevInCache == nullptr);
    if (s->stream) return 0;
    // Decoded buffers belong to the open driver; without one nothing plays.
    if (!gameMixer_hDriver) return 0;
    const uint32_t need = s->decodedSize;
    if (static_cast<uint64_t>(gameSound_cacheUsed) + need > gameSound_cacheSize) {
        if (need > gameSound_cacheSize) return 0;
        GameSound* c = gameSound_pCacheHead;
        while (c && gameSound_cacheSize - gameSound_cacheUsed < need) {
            GameSound* next = c->pNextInCache;
            gameSound_Evict(c);
            c = next;
        }
        if (gameSound_cacheSize - gameSound_cacheUsed < need) return 0;
    }
    const uint64_t bytes = s->IsMP3() ? s->size : static_cast<uint64_t>(s->dataOffset) + s->size;
    if (s->IsMP3() && !STD_ASSERT(s->size > 0)) return 0;
    if (bytes == 0) return 0;
    StdFileHandle h = stdFile_Open(s->fileName, "rb", s->fileCategory);
    if (!h) return 0;
    std::vector<uint8_t> image(static_cast<size_t>(bytes));
    const size_t got = stdFile_Read(image.data(), 1, image.size(), h);
    stdFile_Close(h);
    // A file cut short since it was measured is not cached half read.
    if (got != bytes) return 0;
    PlatSoundBuffer* buffer = platSound_CreateBuffer(gameMixer_hDriver, image.data(), image.size());
    if (!buffer) return 0;
    const size_t decoded = platSound_GetBufferBytes(buffer);
    // The decoder may find a little more than the header promised; what it
    // made is what the cache holds.
    if (decoded > gameSound_cacheSize - gameSound_cacheUsed) {
        platSound_DestroyBuffer(buffer);
        return 0;
    }
    GameSoundSample* sample = new GameSoundSample;
    sample->pBuffer = buffer;
    sample->bytes = static_cast<uint32_t>(decoded);
    sample->stamp = 0;
    s->pSample = sample;
    s->flags |= GAMESOUND_FLAG_CACHED;
    s->pPrevInCache = nullptr;
    s->pNextInCache = gameSound_pCacheHead;
    if (gameSound_pCacheHead) gameSound_pCacheHead->pPrevInCache = s;
    gameSound_pCacheHead = s;
    gameSound_cacheUsed += sample->bytes;
    ++gameSound_numCached;
    return 1;
}

int gameSound_Evict(GameSound* s)
{
    if (!STD_ASSERT(s)) return 0;
    if (!STD_ASSERT(s->flags & GAMESOUND_FLAG_CACHED)) return 0;
    if (!STD_ASSERT(s->pSample)) return 0;
    if (s->pSample->stamp == gameMixer_frame) return 0;
    const uint32_t bytes = s->pSample->bytes;
    platSound_DestroyBuffer(s->pSample->pBuffer);
    delete s->pSample;
    s->pSample = nullptr;
    UnlinkCache(s);
    s->flags &= ~GAMESOUND_FLAG_CACHED;
    if (gameSound_numCached) --gameSound_numCached;
    gameSound_cacheUsed -= bytes <= gameSound_cacheUsed ? bytes : gameSound_cacheUsed;
    return 1;
}

void gameSound_SetCacheSize(uint32_t bytes)
{
    if (!gameMixer_pMixer) return;
    gameMixer_pMixer->StopAll();
    EmptyCache();
    STD_ASSERT(gameSound_pCacheHead == nullptr);
    gameSound_cacheSize = bytes;
}

uint32_t gameSound_GetCacheSize() { return gameSound_cacheSize; }
uint32_t gameSound_GetCacheUsed() { return gameSound_cacheUsed; }
uint32_t gameSound_GetNumCached() { return gameSound_numCached; }
uint32_t gameSound_GetNumSounds() { return gameSound_numSounds; }
