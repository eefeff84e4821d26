/*
 * Plays audio through one OpenAL context per driver: short sounds decoded whole, long files
 * streamed in pieces, and raw PCM pushed by the caller. Files go through libsndfile to 16-bit
 * samples, read from a memory image or from the caller's callbacks, and then into OpenAL buffers
 * on a source. The driver lists the objects made on it, so closing it can tear them down in a
 * workable order. Streams are refilled only when platSound_Serve or platSound_ServiceStream is
 * called, so one of them has to run regularly while a stream plays. The current context is shared
 * by the whole process and nothing here takes a lock, so calls must not overlap.
 */
#include "platform/platSound.h"

#define AL_ALEXT_PROTOTYPES
#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <AL/efx.h>
#include <AL/efx-presets.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// A started stream holds at most 4 * 8192 = 32768 frames ahead, about 1.5 seconds at 22050 Hz and
// half that at 44100 Hz. A longer gap between service calls lets the source run dry.
constexpr uint32_t STREAM_BUFFERS = 4;
constexpr uint32_t STREAM_BUFFER_FRAMES = 8192;
// 64 Mi frames of 16-bit stereo come to 256 MiB, which still fits the signed 32-bit byte count
// that alBufferData takes.
constexpr size_t MAX_DECODED_FRAMES = 64u * 1024u * 1024u;  // a sample never decodes to more than this

// The index is the provider number taken by platSound_OpenProvider, which treats entry 1 as the
// request for HRTF. Reordering the names means changing that test too.
const char* const kProviderNames[PLATSOUND_NUM_PROVIDERS] = {"OpenAL Soft Default", "OpenAL Soft HRTF"};

// The 26 reverb rooms in their fixed order.
const EFXEAXREVERBPROPERTIES kRooms[PLATSOUND_NUM_ROOM_TYPES] = {
    EFX_REVERB_PRESET_GENERIC,       EFX_REVERB_PRESET_PADDEDCELL,      EFX_REVERB_PRESET_ROOM,
    EFX_REVERB_PRESET_BATHROOM,      EFX_REVERB_PRESET_LIVINGROOM,      EFX_REVERB_PRESET_STONEROOM,
    EFX_REVERB_PRESET_AUDITORIUM,    EFX_REVERB_PRESET_CONCERTHALL,     EFX_REVERB_PRESET_CAVE,
    EFX_REVERB_PRESET_ARENA,         EFX_REVERB_PRESET_HANGAR,          EFX_REVERB_PRESET_CARPETEDHALLWAY,
    EFX_REVERB_PRESET_HALLWAY,       EFX_REVERB_PRESET_STONECORRIDOR,   EFX_REVERB_PRESET_ALLEY,
    EFX_REVERB_PRESET_FOREST,        EFX_REVERB_PRESET_CITY,            EFX_REVERB_PRESET_MOUNTAINS,
    EFX_REVERB_PRESET_QUARRY,        EFX_REVERB_PRESET_PLAIN,           EFX_REVERB_PRESET_PARKINGLOT,
    EFX_REVERB_PRESET_SEWERPIPE,     EFX_REVERB_PRESET_UNDERWATER,      EFX_REVERB_PRESET_DRUGGED,
    EFX_REVERB_PRESET_DIZZY,         EFX_REVERB_PRESET_PSYCHOTIC,
};

int platSound_bStartup = 0;
// Read by each platSound_OpenDriver and not cleared there, so it holds for all later opens until
// platSound_SetLoopback changes it.
int platSound_bLoopbackNext = 0;
std::vector<PlatSoundDriver*> platSound_aDrivers;

}  // namespace

// A decoded sound that several samples can share. The caller owns the struct and frees it with
// platSound_DestroyBuffer, even after the driver has closed. The driver owns only the OpenAL name,
// and takes it back on closing.
struct PlatSoundBuffer {
    PlatSoundDriver* driver = nullptr;  // null once the driver has closed
    ALuint name = 0;
    uint32_t rate = 22050;
    size_t bytes = 0;
};

// One playing voice. At most one of buffer and pBound is set, because both setters go through
// platSound_InitSample first. Only buffer is deleted with the sample, since pBound belongs to the
// caller.
struct PlatSample {
    PlatSoundDriver* driver = nullptr;
    int b3D = 0;
    ALuint source = 0;
    ALuint buffer = 0;                 // the sample's own decoded file, or 0
    PlatSoundBuffer* pBound = nullptr;  // a caller's buffer it plays, or null
    // The rate of the attached data. Pitch is the requested rate divided by this one.
    uint32_t nativeRate = 22050;
    uint32_t rate = 22050;
    int loopCount = 1;
    int volume = 127;
    int pan = 64;
    // Stays set after the sound ends or is stopped. It is what separates a finished sample from
    // one that was loaded but not yet started.
    int bStarted = 0;
    float effectsLevel = 0.0f;
};

struct PlatStream {
    PlatSoundDriver* driver = nullptr;
    PlatSoundIo io{};
    // Holds the caller's pointer only while the stream is being opened. In an open stream it
    // points to the IoFile that wraps that pointer.
    void* user = nullptr;
    SNDFILE* file = nullptr;
    SF_INFO info{};
    ALuint source = 0;
    ALuint buffers[STREAM_BUFFERS] = {};
    ALenum format = AL_FORMAT_MONO16;
    // The number of passes through the file, with 0 meaning endless. loopsLeft counts down from it
    // at each end of file.
    int loopCount = 1;
    int loopsLeft = 1;
    int volume = 127;
    int pan = 64;
    uint32_t rate = 22050;
    int bStarted = 0;
    int bEnded = 0;  // the file is read out and no loop is left
    // Kept between fills so that its storage is reused.
    std::vector<int16_t> scratch;
};

// A source fed with PCM by the caller. Each OpenAL buffer made for it is in exactly one of
// freeBuffers and queued, and platSound_CloseQueue relies on that to delete them all once.
struct PlatSoundQueue {
    PlatSoundDriver* driver = nullptr;
    ALuint source = 0;
    uint32_t rate = 22050;
    uint32_t channels = 2;
    int bPaused = 0;
    std::vector<ALuint> freeBuffers;
    // Must stay in the same order as the source's own queue, since ServiceQueue drops the front
    // entry for each buffer that OpenAL hands back.
    std::vector<std::pair<ALuint, uint32_t>> queued;  // buffer and its frames, oldest first
};

struct PlatSoundDriver {
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    int bLoopback = 0;
    uint32_t rate = 22050;
    uint32_t channels = 2;
    char description[PLATSOUND_DESCRIPTION_LEN] = {};
    int masterVolume = 127;
    // Index of the open provider, or -1 for none. The listener can be opened only while this is
    // not negative.
    int provider = -1;
    int bListener = 0;
    // Set only when both the effect and its slot were created. Reverb calls do nothing without it.
    int bEfx = 0;
    ALuint effect = 0;
    ALuint slot = 0;
    int room = 0;
    uint32_t speakerType = 0;
    std::vector<PlatSample*> samples;
    std::vector<PlatStream*> streams;
    std::vector<PlatSoundQueue*> queues;
    std::vector<PlatSoundBuffer*> buffers;
    uint32_t buffersMade = 0;
};

namespace {

// --- decoding -------------------------------------------------------------------

struct MemoryFile {
    const uint8_t* data;
    sf_count_t size;
    sf_count_t pos;
};

sf_count_t MemLength(void* user) { return static_cast<MemoryFile*>(user)->size; }
// A target outside 0 to size is refused with -1 and leaves the position alone, so pos stays within
// the data and MemRead can subtract it from size. Seeking exactly to size is allowed and makes the
// next read return 0.
sf_count_t MemSeek(sf_count_t offset, int whence, void* user)
{
    MemoryFile* m = static_cast<MemoryFile*>(user);
    sf_count_t base = whence == SEEK_CUR ? m->pos : (whence == SEEK_END ? m->size : 0);
    sf_count_t to = base + offset;
    if (to < 0 || to > m->size) return -1;
    m->pos = to;
    return m->pos;
}
sf_count_t MemRead(void* buffer, sf_count_t count, void* user)
{
    MemoryFile* m = static_cast<MemoryFile*>(user);
    if (count <= 0) return 0;
    // Shortens a read that crosses the end: with 100 bytes in all and pos at 90, a request for 64
    // copies 10.
    sf_count_t n = std::min(count, m->size - m->pos);
    if (n <= 0) return 0;
    std::memcpy(buffer, m->data + m->pos, static_cast<size_t>(n));
    m->pos += n;
    return n;
}
// Both tables are used for reading only, so writing reports that no bytes were written.
sf_count_t MemWrite(const void*, sf_count_t, void*) { return 0; }
sf_count_t MemTell(void* user) { return static_cast<MemoryFile*>(user)->pos; }

SF_VIRTUAL_IO kMemoryIo = {MemLength, MemSeek, MemRead, MemWrite, MemTell};

// Calls through a caller's callbacks.
struct IoFile {
    PlatSoundIo io;
    void* user;
};

sf_count_t IoLength(void* u) { IoFile* f = static_cast<IoFile*>(u); return f->io.GetLength(f->user); }
sf_count_t IoSeek(sf_count_t offset, int whence, void* u) { IoFile* f = static_cast<IoFile*>(u); return f->io.Seek(offset, whence, f->user); }
sf_count_t IoRead(void* buffer, sf_count_t count, void* u) { IoFile* f = static_cast<IoFile*>(u); return f->io.Read(buffer, count, f->user); }
sf_count_t IoTell(void* u) { IoFile* f = static_cast<IoFile*>(u); return f->io.Tell(f->user); }

SF_VIRTUAL_IO kCallbackIo = {IoLength, IoSeek, IoRead, MemWrite, IoTell};

// Reports 8 for the two 8-bit PCM encodings and 16 for everything else, compressed files included,
// since they are all decoded to 16-bit samples here.
uint32_t BitsOf(int format)
{
    switch (format & SF_FORMAT_SUBMASK) {
        case SF_FORMAT_PCM_U8:
        case SF_FORMAT_PCM_S8: return 8;
        default: return 16;
    }
}

bool IsMpeg(int format) { return (format & SF_FORMAT_TYPEMASK) == SF_FORMAT_MPEG; }

// Decodes a whole file to 16-bit frames; false for a file libsndfile cannot
// read or with more than two channels.
bool DecodeAll(SNDFILE* f, const SF_INFO& info, std::vector<int16_t>& out)
{
    // The chunk size below divides by the channel count, and FormatOf knows only mono and stereo.
    if (info.channels < 1 || info.channels > 2 || info.samplerate <= 0) return false;
    out.clear();
    int16_t chunk[4096];
    // libsndfile counts frames, not samples: the 4096-sample chunk holds 4096 mono frames or 2048
    // stereo ones.
    const sf_count_t per = static_cast<sf_count_t>(sizeof chunk / sizeof chunk[0]) / info.channels;
    // Reads until the decoder gives nothing more instead of relying on the frame count in the
    // header. The limit is checked after each chunk, so the vector passes it by less than one
    // chunk before the file is refused.
    for (;;) {
        sf_count_t got = sf_readf_short(f, chunk, per);
        if (got <= 0) break;
        out.insert(out.end(), chunk, chunk + got * info.channels);
        if (out.size() / static_cast<size_t>(info.channels) > MAX_DECODED_FRAMES) return false;
    }
    // A file that opens but yields no frames counts as a failure.
    return !out.empty();
}

ALenum FormatOf(int channels) { return channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16; }


// Maps 0 to 127 linearly onto 0.0 to 1.0, clamping first: 64 gives about 0.504, and 200 gives 1.0.
float Gain(int v) { return static_cast<float>(std::clamp(v, 0, 127)) / 127.0f; }

// A 2D source sits on a half circle in front of the listener, so OpenAL's
// panning places a mono sound; stereo sounds are not panned.
void ApplyPan(ALuint source, int pan)
{
    const float p = static_cast<float>(std::clamp(pan, 0, 127)) / 127.0f;
    // Pan 0 gives x = -1, 127 gives x = 1, and 64 gives about 0.008, so the middle setting is a
    // hair right of centre.
    const float x = 2.0f * p - 1.0f;
    // Depth is chosen so that the point stays at distance 1, with negative z being in front. The
    // max keeps a rounding error at the ends from putting a negative number under the root.
    alSource3f(source, AL_POSITION, x, 0.0f, -std::sqrt(std::max(0.0f, 1.0f - x * x)));
}

// OpenAL calls act on whichever context is current, so functions that touch a driver's objects
// call this first. Otherwise, with two drivers open, a name could be looked up in the wrong
// context. The comparison skips a needless switch.
void MakeCurrent(PlatSoundDriver* d)
{
    if (d && d->context && alcGetCurrentContext() != d->context) alcMakeContextCurrent(d->context);
}

// Decodes a file image into a new OpenAL buffer of the driver; 0 when it
// cannot be decoded.
ALuint DecodeToBuffer(PlatSoundDriver* d, const void* data, size_t size, uint32_t* pRate, size_t* pBytes)
{
    if (!d || !data || size == 0) return 0;
    // Refers to the caller's bytes without copying them. They are needed only until sf_close
    // below, so the caller may free the image once this returns.
    MemoryFile mem{static_cast<const uint8_t*>(data), static_cast<sf_count_t>(size), 0};
    SF_INFO info{};
    SNDFILE* f = sf_open_virtual(&kMemoryIo, SFM_READ, &info, &mem);
    if (!f) return 0;
    std::vector<int16_t> pcm;
    const bool ok = DecodeAll(f, info, pcm);
    sf_close(f);
    if (!ok) return 0;
    MakeCurrent(d);
    // OpenAL keeps an error until it is read, so an old one is cleared here. Otherwise the check
    // below could blame this buffer for an earlier failure.
    alGetError();
    ALuint name = 0;
    alGenBuffers(1, &name);
    alBufferData(name, FormatOf(info.channels), pcm.data(), static_cast<ALsizei>(pcm.size() * sizeof(int16_t)),
                 info.samplerate);
    if (alGetError() != AL_NO_ERROR) {
        if (name) alDeleteBuffers(1, &name);
        return 0;
    }
    // Counts both buffers made for a single sample and shared ones, and never goes down when a
    // buffer is deleted.
    ++d->buffersMade;
    *pRate = static_cast<uint32_t>(info.samplerate);
    *pBytes = pcm.size() * sizeof(int16_t);
    return name;
}

// A 3D source is placed in the world and fades with distance. A 2D source is placed relative to
// the listener with rolloff 0, so its position gives direction only and moving the listener does
// not affect it.
void SetupSource(ALuint source, int b3D)
{
    alSourcei(source, AL_SOURCE_RELATIVE, b3D ? AL_FALSE : AL_TRUE);
    alSourcef(source, AL_ROLLOFF_FACTOR, b3D ? 1.0f : 0.0f);
    if (!b3D) ApplyPan(source, 64);
}

void LoadRoom(PlatSoundDriver* d, uint32_t room)
{
    // An unknown room number leaves the current room in force. The test also keeps the table index
    // in range.
    if (!d->bEfx || room >= PLATSOUND_NUM_ROOM_TYPES) return;
    const EFXEAXREVERBPROPERTIES& r = kRooms[room];
    alEffecti(d->effect, AL_EFFECT_TYPE, AL_EFFECT_REVERB);
    alEffectf(d->effect, AL_REVERB_DENSITY, r.flDensity);
    alEffectf(d->effect, AL_REVERB_DIFFUSION, r.flDiffusion);
    alEffectf(d->effect, AL_REVERB_GAIN, r.flGain);
    alEffectf(d->effect, AL_REVERB_GAINHF, r.flGainHF);
    alEffectf(d->effect, AL_REVERB_DECAY_TIME, r.flDecayTime);
    alEffectf(d->effect, AL_REVERB_DECAY_HFRATIO, r.flDecayHFRatio);
    alEffectf(d->effect, AL_REVERB_REFLECTIONS_GAIN, r.flReflectionsGain);
    alEffectf(d->effect, AL_REVERB_REFLECTIONS_DELAY, r.flReflectionsDelay);
    alEffectf(d->effect, AL_REVERB_LATE_REVERB_GAIN, r.flLateReverbGain);
    alEffectf(d->effect, AL_REVERB_LATE_REVERB_DELAY, r.flLateReverbDelay);
    alEffectf(d->effect, AL_REVERB_AIR_ABSORPTION_GAINHF, r.flAirAbsorptionGainHF);
    alEffectf(d->effect, AL_REVERB_ROOM_ROLLOFF_FACTOR, r.flRoomRolloffFactor);
    alEffecti(d->effect, AL_REVERB_DECAY_HFLIMIT, r.iDecayHFLimit);
    // A slot takes a copy of the effect's parameters when the effect is attached, so this must
    // come after they are all set and be repeated for every room change.
    alAuxiliaryEffectSloti(d->slot, AL_EFFECTSLOT_EFFECT, static_cast<ALint>(d->effect));
    d->room = static_cast<int>(room);
}

// --- streams --------------------------------------------------------------------

// Fills one buffer from the stream's file, looping as asked; false when
// nothing is left to play.
bool FillStreamBuffer(PlatStream* s, ALuint buffer)
{
    if (s->bEnded) return false;
    const uint32_t ch = static_cast<uint32_t>(s->info.channels);
    s->scratch.resize(STREAM_BUFFER_FRAMES * ch);
    sf_count_t have = 0;
    int emptyPasses = 0;
    // Keeps reading until the buffer is full, so a short looping file may pass its end several
    // times in one fill. With loopCount 2, the first end leaves loopsLeft at 1 and rewinds, and
    // the second brings it to 0 and stops. With loopCount 0 the countdown is skipped.
    while (have < STREAM_BUFFER_FRAMES) {
        sf_count_t got = sf_readf_short(s->file, s->scratch.data() + have * ch, STREAM_BUFFER_FRAMES - have);
        if (got > 0) {
            have += got;
            emptyPasses = 0;
            continue;
        }
        // End of the file: loop or end. A file that gives nothing after a
        // rewind ends too, so a broken file cannot spin here.
        if (s->loopCount != 0 && --s->loopsLeft <= 0) break;
        // Reaching the end once makes emptyPasses 1 and rewinds. If the next read gives data the
        // count goes back to 0, otherwise it becomes 2 and the loop ends.
        if (++emptyPasses > 1 || sf_seek(s->file, 0, SEEK_SET) < 0) break;
    }
    // A part-filled buffer is the last one and is still played. If the data ends exactly on a
    // buffer boundary, the end is noticed on the next fill, which finds nothing and returns false.
    if (have < STREAM_BUFFER_FRAMES) s->bEnded = 1;
    if (have == 0) return false;
    alBufferData(buffer, s->format, s->scratch.data(), static_cast<ALsizei>(have * ch * sizeof(int16_t)),
                 static_cast<ALsizei>(s->info.samplerate));
    return true;
}

// Sets gain, pan and pitch together from the stored fields, so any setter can store its value and
// call this. Pitch is the wanted rate over the file's rate, kept above zero because OpenAL does
// not accept a pitch of 0.
void ApplyStreamGain(PlatStream* s)
{
    alSourcef(s->source, AL_GAIN, Gain(s->volume));
    ApplyPan(s->source, s->pan);
    if (s->info.samplerate > 0)
        alSourcef(s->source, AL_PITCH, std::max(0.01f, static_cast<float>(s->rate) / static_cast<float>(s->info.samplerate)));
}

void ServiceStream(PlatStream* s)
{
    if (!s || !s->bStarted) return;
    MakeCurrent(s->driver);
    ALint processed = 0;
    alGetSourcei(s->source, AL_BUFFERS_PROCESSED, &processed);
    while (processed-- > 0) {
        ALuint b = 0;
        alSourceUnqueueBuffers(s->source, 1, &b);
        // A buffer that could not be refilled stays off the source. Its name remains in the
        // stream's array and is deleted with the stream.
        if (FillStreamBuffer(s, b)) alSourceQueueBuffers(s->source, 1, &b);
    }
    ALint queued = 0, state = 0;
    alGetSourcei(s->source, AL_BUFFERS_QUEUED, &queued);
    alGetSourcei(s->source, AL_SOURCE_STATE, &state);
    // An underrun stops the source with data still to come: start it again.
    if (queued > 0 && state != AL_PLAYING) alSourcePlay(s->source);
}

// Moves buffers that have been played from the source to the free list, where platSound_QueuePcm
// takes them for new data. It does not restart the source, since only new data can do that.
void ServiceQueue(PlatSoundQueue* q)
{
    if (!q->driver) return;
    MakeCurrent(q->driver);
    ALint processed = 0;
    alGetSourcei(q->source, AL_BUFFERS_PROCESSED, &processed);
    while (processed-- > 0 && !q->queued.empty()) {
        ALuint b = 0;
        alSourceUnqueueBuffers(q->source, 1, &b);
        q->freeBuffers.push_back(b);
        q->queued.erase(q->queued.begin());
    }
}

template <typename T>
void Forget(std::vector<T*>& list, T* item)
{
    // Does nothing when the item is not in the list. It removes only the pointer; freeing the
    // object is left to the caller.
    list.erase(std::remove(list.begin(), list.end(), item), list.end());
}

// Takes the buffer from every sample that plays it and deletes its name.
void DropBuffer(PlatSoundBuffer* b)
{
    PlatSoundDriver* d = b->driver;
    if (!d) return;
    MakeCurrent(d);
    // OpenAL refuses to delete a buffer that is still attached to a source, so each sample using
    // it is stopped and detached first.
    for (PlatSample* s : d->samples) {
        if (s->pBound != b) continue;
        alSourceStop(s->source);
        alSourcei(s->source, AL_BUFFER, 0);
        s->pBound = nullptr;
    }
    if (b->name) alDeleteBuffers(1, &b->name);
    b->name = 0;
    Forget(d->buffers, b);
    // Marks the handle as empty. A later call returns at the top, which lets
    // platSound_DestroyBuffer be used on a handle whose driver has already closed.
    b->driver = nullptr;
}

}  // namespace

int platSound_Startup()
{
    if (platSound_bStartup) return 1;
    platSound_bStartup = 1;
    return 1;
}

// Clears the flag only. Open drivers are not closed here and need platSound_CloseDriver.
void platSound_Shutdown() { platSound_bStartup = 0; }

void platSound_SetLoopback(int bLoopback) { platSound_bLoopbackNext = bLoopback ? 1 : 0; }

PlatSoundDriver* platSound_OpenDriver(uint32_t rate, uint32_t channels, uint32_t bits)
{
    if (rate == 0 || (channels != 1 && channels != 2)) return nullptr;
    (void)bits;  // the device mixes in its own precision; we hand it 16-bit data
    PlatSoundDriver* d = new PlatSoundDriver;
    d->rate = rate;
    d->channels = channels;
    if (platSound_bLoopbackNext) {
        // Loopback entry points may be used only if the extension is there. There is no fallback
        // to a real device: the open fails.
        if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) {
            delete d;
            return nullptr;
        }
        d->device = alcLoopbackOpenDeviceSOFT(nullptr);
        d->bLoopback = 1;
    } else {
        d->device = alcOpenDevice(nullptr);
    }
    if (!d->device) {
        delete d;
        return nullptr;
    }
    std::vector<ALCint> attrs;
    // A loopback device has no output to take a format from, so channels and sample type must be
    // stated. A real device is only asked for a rate.
    if (d->bLoopback) {
        attrs = {ALC_FORMAT_CHANNELS_SOFT, channels == 2 ? ALC_STEREO_SOFT : ALC_MONO_SOFT, ALC_FORMAT_TYPE_SOFT,
                 ALC_SHORT_SOFT, ALC_FREQUENCY, static_cast<ALCint>(rate)};
    } else {
        attrs = {ALC_FREQUENCY, static_cast<ALCint>(rate)};
    }
    // OpenAL reads attribute pairs until it meets a zero, so this must be the last entry.
    attrs.push_back(0);
    d->context = alcCreateContext(d->device, attrs.data());
    if (!d->context) {
        alcCloseDevice(d->device);
        delete d;
        return nullptr;
    }
    alcMakeContextCurrent(d->context);
    // Sets how the distances given to platSound_SetSampleDistances act. With rolloff 1 the gain is
    // minimum / distance between the two limits: a minimum of 100 heard from 200 gives 0.5.
    alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
    const ALCchar* name = d->bLoopback ? "Loopback" : alcGetString(d->device, ALC_DEVICE_SPECIFIER);
    std::snprintf(d->description, sizeof d->description, "OpenAL Soft: %s", name ? name : "device");
    // Reverb is optional: if this part fails the driver still opens, with bEfx at 0.
    if (alcIsExtensionPresent(d->device, "ALC_EXT_EFX")) {
        alGetError();
        alGenEffects(1, &d->effect);
        alGenAuxiliaryEffectSlots(1, &d->slot);
        d->bEfx = alGetError() == AL_NO_ERROR && d->effect && d->slot;
        if (d->bEfx) LoadRoom(d, 0);
    }
    platSound_aDrivers.push_back(d);
    return d;
}

// Frees every stream, queue and sample of the driver, so the caller's pointers to them are dead
// afterwards. Only PlatSoundBuffer handles survive, and those must still be destroyed.
void platSound_CloseDriver(PlatSoundDriver* d)
{
    if (!d) return;
    MakeCurrent(d);
    while (!d->streams.empty()) platSound_CloseStream(d->streams.back());
    while (!d->queues.empty()) platSound_CloseQueue(d->queues.back());
    while (!d->samples.empty()) platSound_ReleaseSample(d->samples.back());
    // Buffers the caller still holds become empty handles.
    while (!d->buffers.empty()) DropBuffer(d->buffers.back());
    if (d->slot) alDeleteAuxiliaryEffectSlots(1, &d->slot);
    if (d->effect) alDeleteEffects(1, &d->effect);
    Forget(platSound_aDrivers, d);
    // A context must not be current when it is destroyed. Other open drivers are unaffected, as
    // MakeCurrent selects their context again on their next call.
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(d->context);
    alcCloseDevice(d->device);
    delete d;
}

void platSound_GetDriverDescription(PlatSoundDriver* d, char* out, size_t size)
{
    if (!out || !size) return;
    std::snprintf(out, size, "%s", d ? d->description : "");
}

void platSound_SetMasterVolume(PlatSoundDriver* d, int volume)
{
    if (!d) return;
    MakeCurrent(d);
    d->masterVolume = std::clamp(volume, 0, 127);
    alListenerf(AL_GAIN, Gain(d->masterVolume));
}

int platSound_GetMasterVolume(PlatSoundDriver* d) { return d ? d->masterVolume : 0; }

// Pulls mixed audio from a loopback driver. The out array needs room for frames times the driver's
// channel count of 16-bit samples, so 512 stereo frames take 1024 values.
int platSound_RenderLoopback(PlatSoundDriver* d, int16_t* out, uint32_t frames)
{
    if (!d || !d->bLoopback || !out) return 0;
    MakeCurrent(d);
    alcRenderSamplesSOFT(d->device, out, static_cast<ALCsizei>(frames));
    return 1;
}

// Refills streams and collects played queue buffers on every open driver. Servicing does not add
// to or remove from the lists, so walking them directly is fine.
void platSound_Serve()
{
    for (PlatSoundDriver* d : platSound_aDrivers) {
        for (PlatStream* s : d->streams) ServiceStream(s);
        for (PlatSoundQueue* q : d->queues) ServiceQueue(q);
    }
}

// --- samples --------------------------------------------------------------------

PlatSample* platSound_AllocateSample(PlatSoundDriver* d, int b3D)
{
    if (!d) return nullptr;
    MakeCurrent(d);
    alGetError();
    ALuint source = 0;
    alGenSources(1, &source);
    if (alGetError() != AL_NO_ERROR || !source) return nullptr;
    PlatSample* s = new PlatSample;
    s->driver = d;
    s->b3D = b3D ? 1 : 0;
    s->source = source;
    SetupSource(source, s->b3D);
    d->samples.push_back(s);
    return s;
}

// Returns the sample to an empty state and deletes the file it decoded for itself. A shared buffer
// is only detached. Volume, pan and pitch go back to their defaults, while the effects level is
// kept.
void platSound_InitSample(PlatSample* s)
{
    if (!s) return;
    MakeCurrent(s->driver);
    alSourceStop(s->source);
    // Detaching must come before the delete on the next line, since an attached buffer cannot be
    // deleted.
    alSourcei(s->source, AL_BUFFER, 0);
    if (s->buffer) alDeleteBuffers(1, &s->buffer);
    s->buffer = 0;
    s->pBound = nullptr;
    s->bStarted = 0;
    s->loopCount = 1;
    s->volume = 127;
    s->pan = 64;
    alSourcef(s->source, AL_GAIN, 1.0f);
    alSourcef(s->source, AL_PITCH, 1.0f);
    SetupSource(s->source, s->b3D);
}

void platSound_ReleaseSample(PlatSample* s)
{
    if (!s) return;
    platSound_InitSample(s);
    alDeleteSources(1, &s->source);
    Forget(s->driver->samples, s);
    delete s;
}

// Decodes the whole file at once. The reset comes first, so volume, pan and rate have to be set
// after this call, and a file that fails to decode leaves the sample empty, not holding its old
// sound.
int platSound_SetSampleFile(PlatSample* s, const void* data, size_t size, int bMP3)
{
    if (!s || !data || size == 0) return 0;
    platSound_InitSample(s);
    (void)bMP3;  // libsndfile tells MP3 from WAVE by the bytes themselves
    uint32_t rate = 0;
    size_t bytes = 0;
    s->buffer = DecodeToBuffer(s->driver, data, size, &rate, &bytes);
    if (!s->buffer) return 0;
    s->nativeRate = rate;
    s->rate = s->nativeRate;
    alSourcei(s->source, AL_BUFFER, static_cast<ALint>(s->buffer));
    return 1;
}

int platSound_SetSampleBuffer(PlatSample* s, PlatSoundBuffer* b)
{
    if (!s) return 0;
    platSound_InitSample(s);
    // OpenAL names are valid only within their own context, so a buffer from another driver is
    // refused. Passing null serves to detach the current sound, and returns 0.
    if (!b || !b->driver || b->driver != s->driver || !b->name) return 0;
    s->pBound = b;
    s->nativeRate = b->rate;
    s->rate = s->nativeRate;
    alSourcei(s->source, AL_BUFFER, static_cast<ALint>(b->name));
    return 1;
}

void platSound_SetSampleLoopCount(PlatSample* s, int count)
{
    if (!s) return;
    MakeCurrent(s->driver);
    s->loopCount = count;
    // The game loops forever or plays once; other counts play once too.
    alSourcei(s->source, AL_LOOPING, count == 0 ? AL_TRUE : AL_FALSE);
}

void platSound_SetSamplePlaybackRate(PlatSample* s, uint32_t rate)
{
    if (!s || rate == 0) return;
    MakeCurrent(s->driver);
    s->rate = rate;
    // For data recorded at 22050 Hz, a rate of 44100 gives pitch 2.0: twice as fast and an octave
    // higher.
    alSourcef(s->source, AL_PITCH, std::max(0.01f, static_cast<float>(rate) / static_cast<float>(s->nativeRate)));
}

void platSound_SetSampleVolume(PlatSample* s, int volume)
{
    if (!s) return;
    MakeCurrent(s->driver);
    s->volume = std::clamp(volume, 0, 127);
    alSourcef(s->source, AL_GAIN, Gain(s->volume));
}

void platSound_SetSamplePan(PlatSample* s, int pan)
{
    if (!s || s->b3D) return;
    MakeCurrent(s->driver);
    s->pan = std::clamp(pan, 0, 127);
    ApplyPan(s->source, s->pan);
}

void platSound_SetSamplePosition(PlatSample* s, float x, float y, float z)
{
    if (!s || !s->b3D) return;
    MakeCurrent(s->driver);
    alSource3f(s->source, AL_POSITION, x, y, z);
}

void platSound_SetSampleDistances(PlatSample* s, float maxDistance, float minDistance)
{
    if (!s || !s->b3D) return;
    MakeCurrent(s->driver);
    alSourcef(s->source, AL_REFERENCE_DISTANCE, std::max(0.0f, minDistance));
    // Keeps the maximum from falling below the minimum: with minimum 200 and maximum 100, both
    // limits become 200.
    alSourcef(s->source, AL_MAX_DISTANCE, std::max(minDistance, maxDistance));
}

void platSound_SetSampleEffectsLevel(PlatSample* s, float level)
{
    if (!s) return;
    s->effectsLevel = level;
    PlatSoundDriver* d = s->driver;
    if (!d->bEfx) return;
    MakeCurrent(d);
    // The send is either on or off: any level above 0 connects the source to the reverb slot
    // without a filter, and 0 or less disconnects it. The exact level is stored but does not scale
    // the reverb.
    alSource3i(s->source, AL_AUXILIARY_SEND_FILTER, level > 0.0f ? static_cast<ALint>(d->slot) : AL_EFFECTSLOT_NULL, 0,
               AL_FILTER_NULL);
}

float platSound_GetSampleReverbTime(PlatSample* s)
{
    // Samples take the room's reverb; none has its own.
    (void)s;
    return -1.0f;
}

void platSound_StartSample(PlatSample* s)
{
    if (!s || (!s->buffer && !s->pBound)) return;
    MakeCurrent(s->driver);
    alSourcePlay(s->source);
    s->bStarted = 1;
}

// Leaves the data attached, so platSound_StartSample can play it again from the start. The status
// then reads as done.
void platSound_EndSample(PlatSample* s)
{
    if (!s) return;
    MakeCurrent(s->driver);
    alSourceStop(s->source);
}

int platSound_GetSampleStatus(PlatSample* s)
{
    if (!s) return PLATSOUND_STATUS_FREE;
    // A sample whose buffer was taken from it while it played has ended.
    if (!s->buffer && !s->pBound) return s->bStarted ? PLATSOUND_STATUS_DONE : PLATSOUND_STATUS_FREE;
    MakeCurrent(s->driver);
    ALint state = 0;
    alGetSourcei(s->source, AL_SOURCE_STATE, &state);
    // A paused source still counts as playing. Otherwise bStarted decides between done and merely
    // loaded.
    if (state == AL_PLAYING || state == AL_PAUSED) return PLATSOUND_STATUS_PLAYING;
    return s->bStarted ? PLATSOUND_STATUS_DONE : PLATSOUND_STATUS_STOPPED;
}

int platSound_GetSampleVolume(PlatSample* s) { return s ? s->volume : 0; }
int platSound_GetSamplePan(PlatSample* s) { return s ? s->pan : 64; }
uint32_t platSound_GetSamplePlaybackRate(PlatSample* s) { return s ? s->rate : 0; }

// --- decoded buffers --------------------------------------------------------------

PlatSoundBuffer* platSound_CreateBuffer(PlatSoundDriver* d, const void* data, size_t size)
{
    uint32_t rate = 0;
    size_t bytes = 0;
    // A null driver also gives 0 here, so d is known to be valid by the time it is used below.
    const ALuint name = DecodeToBuffer(d, data, size, &rate, &bytes);
    if (!name) return nullptr;
    PlatSoundBuffer* b = new PlatSoundBuffer;
    b->driver = d;
    b->name = name;
    b->rate = rate;
    b->bytes = bytes;
    d->buffers.push_back(b);
    return b;
}

void platSound_DestroyBuffer(PlatSoundBuffer* b)
{
    if (!b) return;
    DropBuffer(b);
    delete b;
}

size_t platSound_GetBufferBytes(const PlatSoundBuffer* b) { return b ? b->bytes : 0; }

uint32_t platSound_GetBuffersMade(PlatSoundDriver* d) { return d ? d->buffersMade : 0; }

// --- providers and the listener -------------------------------------------------

const char* platSound_GetProviderName(uint32_t index)
{
    return index < PLATSOUND_NUM_PROVIDERS ? kProviderNames[index] : nullptr;
}

// Returns 0 on success, 1 for a bad driver or index, 2 if the device reset fails and 3 if HRTF
// cannot be had. The provider field changes only on success.
int platSound_OpenProvider(PlatSoundDriver* d, uint32_t index)
{
    if (!d || index >= PLATSOUND_NUM_PROVIDERS) return 1;
    MakeCurrent(d);
    const int bHrtf = index == 1;
    if (alcIsExtensionPresent(d->device, "ALC_SOFT_HRTF")) {
        std::vector<ALCint> attrs;
        // The reset takes a full attribute list, so a loopback device is given its sample format
        // again along with the HRTF choice.
        if (d->bLoopback)
            attrs = {ALC_FORMAT_CHANNELS_SOFT, d->channels == 2 ? ALC_STEREO_SOFT : ALC_MONO_SOFT,
                     ALC_FORMAT_TYPE_SOFT, ALC_SHORT_SOFT};
        attrs.insert(attrs.end(), {ALC_FREQUENCY, static_cast<ALCint>(d->rate), ALC_HRTF_SOFT, bHrtf ? ALC_TRUE : ALC_FALSE, 0});
        if (!alcResetDeviceSOFT(d->device, attrs.data())) return 2;
        ALCint enabled = 0;
        alcGetIntegerv(d->device, ALC_HRTF_SOFT, 1, &enabled);
        // HRTF asked for but not given (no data set for this output): the
        // provider cannot be had.
        if (bHrtf && !enabled) return 3;
    } else if (bHrtf) {
        return 3;
    }
    d->provider = static_cast<int>(index);
    return 0;
}

// Closes the listener as well, so listener calls are ignored until a provider and then the
// listener are opened again.
void platSound_CloseProvider(PlatSoundDriver* d)
{
    if (!d) return;
    d->provider = -1;
    d->bListener = 0;
}

int platSound_OpenListener(PlatSoundDriver* d)
{
    if (!d || d->provider < 0) return 0;
    d->bListener = 1;
    return 1;
}

void platSound_CloseListener(PlatSoundDriver* d)
{
    if (d) d->bListener = 0;
}

void platSound_SetListenerPosition(PlatSoundDriver* d, float x, float y, float z)
{
    if (!d || !d->bListener) return;
    MakeCurrent(d);
    alListener3f(AL_POSITION, x, y, z);
}

void platSound_SetListenerOrientation(PlatSoundDriver* d, const float face[3], const float up[3])
{
    if (!d || !d->bListener || !face || !up) return;
    MakeCurrent(d);
    // OpenAL wants both vectors in one array, the facing direction first and then up.
    const ALfloat v[6] = {face[0], face[1], face[2], up[0], up[1], up[2]};
    alListenerfv(AL_ORIENTATION, v);
}

int platSound_GetRoomType(PlatSoundDriver* d)
{
    if (!d || !d->bEfx) return -1;
    return d->room;
}

void platSound_SetRoomType(PlatSoundDriver* d, uint32_t room)
{
    if (!d) return;
    MakeCurrent(d);
    LoadRoom(d, room);
}

void platSound_SetSpeakerType(PlatSoundDriver* d, uint32_t type)
{
    // The device's output layout follows the system's configuration; the
    // choice is kept so the options screen shows it.
    if (d && type < PLATSOUND_NUM_SPEAKER_TYPES) d->speakerType = type;
}

uint32_t platSound_GetSpeakerType(PlatSoundDriver* d) { return d ? d->speakerType : 0; }

// --- probes and streams ---------------------------------------------------------

int platSound_Probe(const PlatSoundIo& io, void* user, PlatSoundInfo* out)
{
    if (!out) {
        if (io.Close) io.Close(user);
        return 0;
    }
    IoFile file{io, user};
    SF_INFO info{};
    SNDFILE* f = sf_open_virtual(&kCallbackIo, SFM_READ, &info, &file);
    int ok = 0;
    if (f) {
        if (info.channels >= 1 && info.channels <= 2 && info.samplerate > 0) {
            out->rate = static_cast<uint32_t>(info.samplerate);
            out->channels = static_cast<uint32_t>(info.channels);
            out->bits = BitsOf(info.format);
            out->frames = info.frames > 0 ? static_cast<uint64_t>(info.frames) : 0;
            // Computed in 64 bits and capped at the 32-bit maximum: 66150 frames at 44100 Hz give
            // 1500 ms.
            out->durationMs = static_cast<uint32_t>(std::min<uint64_t>(out->frames * 1000u / out->rate, 0xFFFFFFFFu));
            out->bMP3 = IsMpeg(info.format) ? 1 : 0;
            ok = 1;
        }
        sf_close(f);
    }
    if (io.Close) io.Close(user);
    return ok;
}

// Takes over the user pointer whether or not it succeeds: Close runs here on failure, and in
// platSound_CloseStream otherwise.
PlatStream* platSound_OpenStream(PlatSoundDriver* d, const PlatSoundIo& io, void* user)
{
    if (!d) {
        if (io.Close) io.Close(user);
        return nullptr;
    }
    MakeCurrent(d);
    PlatStream* s = new PlatStream;
    s->driver = d;
    s->io = io;
    s->user = user;
    // Allocated on the heap because libsndfile calls back through it for as long as the file is
    // open, long after this function returns.
    IoFile* file = new IoFile{io, user};
    s->file = sf_open_virtual(&kCallbackIo, SFM_READ, &s->info, file);
    if (!s->file || s->info.channels < 1 || s->info.channels > 2 || s->info.samplerate <= 0) {
        if (s->file) sf_close(s->file);
        delete file;
        if (io.Close) io.Close(user);
        delete s;
        return nullptr;
    }
    // libsndfile keeps the user pointer; the IoFile lives as long as the stream.
    s->user = file;
    s->format = FormatOf(s->info.channels);
    s->rate = static_cast<uint32_t>(s->info.samplerate);
    alGetError();
    alGenSources(1, &s->source);
    alGenBuffers(STREAM_BUFFERS, s->buffers);
    if (alGetError() != AL_NO_ERROR) {
        sf_close(s->file);
        delete file;
        if (io.Close) io.Close(user);
        delete s;
        return nullptr;
    }
    SetupSource(s->source, 0);
    d->streams.push_back(s);
    return s;
}

void platSound_CloseStream(PlatStream* s)
{
    if (!s) return;
    MakeCurrent(s->driver);
    alSourceStop(s->source);
    alSourcei(s->source, AL_BUFFER, 0);
    alDeleteSources(1, &s->source);
    alDeleteBuffers(STREAM_BUFFERS, s->buffers);
    // The file must be closed before the caller's Close and before the IoFile is deleted, since
    // libsndfile may still use the callbacks until then.
    sf_close(s->file);
    IoFile* file = static_cast<IoFile*>(s->user);
    if (file->io.Close) file->io.Close(file->user);
    delete file;
    Forget(s->driver->streams, s);
    delete s;
}

void platSound_SetStreamVolume(PlatStream* s, int volume)
{
    if (!s) return;
    MakeCurrent(s->driver);
    s->volume = std::clamp(volume, 0, 127);
    ApplyStreamGain(s);
}

void platSound_SetStreamPan(PlatStream* s, int pan)
{
    if (!s) return;
    MakeCurrent(s->driver);
    s->pan = std::clamp(pan, 0, 127);
    ApplyStreamGain(s);
}

void platSound_SetStreamLoopCount(PlatStream* s, int count)
{
    if (!s) return;
    // A negative count becomes 0, which means endless. A count of 3 plays the file three times in
    // all, not once plus three repeats. Calling this during playback restarts the countdown.
    s->loopCount = std::max(0, count);
    s->loopsLeft = s->loopCount;
}

void platSound_SetStreamPlaybackRate(PlatStream* s, uint32_t rate)
{
    if (!s || rate == 0) return;
    MakeCurrent(s->driver);
    s->rate = rate;
    ApplyStreamGain(s);
}

void platSound_StartStream(PlatStream* s)
{
    if (!s || s->bStarted) return;
    MakeCurrent(s->driver);
    ApplyStreamGain(s);
    // Fills the buffers before playing so the source starts with a reserve. A short file may need
    // only the first, and the later fills then return false. Starting a second time does nothing.
    for (ALuint b : s->buffers)
        if (FillStreamBuffer(s, b)) alSourceQueueBuffers(s->source, 1, &b);
    s->bStarted = 1;
    alSourcePlay(s->source);
}

void platSound_ServiceStream(PlatStream* s) { ServiceStream(s); }

int platSound_GetStreamStatus(PlatStream* s)
{
    if (!s) return PLATSOUND_STATUS_FREE;
    if (!s->bStarted) return PLATSOUND_STATUS_STOPPED;
    MakeCurrent(s->driver);
    ALint state = 0, queued = 0, processed = 0;
    alGetSourcei(s->source, AL_SOURCE_STATE, &state);
    alGetSourcei(s->source, AL_BUFFERS_QUEUED, &queued);
    alGetSourcei(s->source, AL_BUFFERS_PROCESSED, &processed);
    // The end of the file is reached well before the end of the sound, because up to four buffers
    // may still be waiting. The stream is done only when the source has stopped and all it holds
    // has been played. An underrun in mid-file still reports playing.
    if (s->bEnded && state != AL_PLAYING && processed >= queued) return PLATSOUND_STATUS_DONE;
    return PLATSOUND_STATUS_PLAYING;
}

uint32_t platSound_GetStreamLengthMs(PlatStream* s)
{
    if (!s || s->info.samplerate <= 0 || s->info.frames <= 0) return 0;
    // Covers one pass at the file's own rate. Loops and a changed playback rate are not counted.
    return static_cast<uint32_t>(
        std::min<uint64_t>(static_cast<uint64_t>(s->info.frames) * 1000u / static_cast<uint64_t>(s->info.samplerate),
                           0xFFFFFFFFu));
}

int platSound_GetStreamVolume(PlatStream* s) { return s ? s->volume : 0; }

// --- PCM queues -----------------------------------------------------------------

PlatSoundQueue* platSound_OpenQueue(PlatSoundDriver* d, uint32_t rate, uint32_t channels)
{
    if (!d || rate == 0 || (channels != 1 && channels != 2)) return nullptr;
    MakeCurrent(d);
    alGetError();
    ALuint source = 0;
    alGenSources(1, &source);
    if (alGetError() != AL_NO_ERROR) return nullptr;
    PlatSoundQueue* q = new PlatSoundQueue;
    q->driver = d;
    q->source = source;
    q->rate = rate;
    q->channels = channels;
    SetupSource(source, 0);
    d->queues.push_back(q);
    return q;
}

void platSound_CloseQueue(PlatSoundQueue* q)
{
    if (!q) return;
    MakeCurrent(q->driver);
    alSourceStop(q->source);
    alSourcei(q->source, AL_BUFFER, 0);
    alDeleteSources(1, &q->source);
    // Setting the source's buffer to 0 released its whole queue, so buffers that had not been
    // played can be deleted as well.
    for (auto& [b, n] : q->queued) alDeleteBuffers(1, &b);
    for (ALuint b : q->freeBuffers) alDeleteBuffers(1, &b);
    Forget(q->driver->queues, q);
    delete q;
}

int platSound_QueuePcm(PlatSoundQueue* q, const int16_t* data, uint32_t frames)
{
    if (!q || !q->driver || !data || frames == 0) return 0;
    // Collects played buffers first so that they can be reused, and so that a source that ran dry
    // does not replay old data when it is started again below.
    ServiceQueue(q);
    ALuint b = 0;
    if (!q->freeBuffers.empty()) {
        b = q->freeBuffers.back();
        q->freeBuffers.pop_back();
    } else {
        alGetError();
        alGenBuffers(1, &b);
        if (alGetError() != AL_NO_ERROR) return 0;
    }
    // OpenAL copies the samples, so the caller may reuse its array as soon as this returns.
    alBufferData(b, FormatOf(static_cast<int>(q->channels)), data,
                 static_cast<ALsizei>(static_cast<size_t>(frames) * q->channels * sizeof(int16_t)),
                 static_cast<ALsizei>(q->rate));
    alSourceQueueBuffers(q->source, 1, &b);
    q->queued.emplace_back(b, frames);
    ALint state = 0;
    alGetSourcei(q->source, AL_SOURCE_STATE, &state);
    // Starts the first block, and restarts a source that ran out of data. While the queue is
    // paused, data only collects until platSound_PauseQueue resumes it.
    if (!q->bPaused && state != AL_PLAYING) alSourcePlay(q->source);
    return 1;
}

uint32_t platSound_GetQueuedFrames(PlatSoundQueue* q)
{
    if (!q || !q->driver) return 0;
    ServiceQueue(q);
    uint64_t total = 0;
    for (auto& [b, n] : q->queued) total += n;
    ALint offset = 0;
    // The offset counts from the start of the oldest buffer still on the source, which is why
    // played ones are removed first. With two blocks of 1000 frames and an offset of 300, 1700
    // remain.
    alGetSourcei(q->source, AL_SAMPLE_OFFSET, &offset);
    if (offset > 0) total -= std::min<uint64_t>(total, static_cast<uint64_t>(offset));
    return static_cast<uint32_t>(std::min<uint64_t>(total, 0xFFFFFFFFu));
}

void platSound_SetQueueVolume(PlatSoundQueue* q, int volume)
{
    if (!q || !q->driver) return;
    MakeCurrent(q->driver);
    alSourcef(q->source, AL_GAIN, Gain(volume));
}

void platSound_PauseQueue(PlatSoundQueue* q, int bPause)
{
    if (!q || !q->driver) return;
    MakeCurrent(q->driver);
    q->bPaused = bPause ? 1 : 0;
    // The flag is kept apart from the source's state so that platSound_QueuePcm does not start a
    // paused queue. Resuming an empty queue plays nothing; the next block starts it.
    if (q->bPaused) alSourcePause(q->source);
    else if (!q->queued.empty()) alSourcePlay(q->source);
}
