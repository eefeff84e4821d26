/*
 * Plays sounds on a fixed array of channels, split into 2D samples, 3D samples and streams,
 * through the platSound layer. A play call finds a channel, fills it in and passes it to
 * GameMixer::Play, which caches the sample, starts the channel and gives out a handle; callers
 * then steer the sound by that handle, which stops matching when the channel ends.
 * GameMixer::Update runs once a frame: it moves the listener, serves the sector's sounds, then
 * lets each channel fade, follow its thing and hand changed values to the sound layer. Music and
 * ambient are two remembered looping sounds built on the same calls. Start-up goes from the sound
 * module to the mixer, settings, provider list, driver and 3D provider.
 */
#include "Game/Gamelib/gameMixer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Game/Gamelib/gameActor.h"
#include "Game/Gamelib/gameScene.h"
#include "Game/Gamelib/gameSector.h"
#include "Game/Gamelib/gameSound.h"
#include "Game/Gamelib/gameThing.h"
#include "base/stdClock.h"
#include "base/stdDebug.h"
#include "base/stdIni.h"
#include "base/stdString.h"
#include "platform/platSound.h"

const char* const GAMEMIXER_DEFAULT_PROVIDER = "OpenAL Soft Default";

GameMixer* gameMixer_pMixer = nullptr;
PlatSoundDriver* gameMixer_hDriver = nullptr;
int gameMixer_bStartup = 0;
int gameMixer_bNoSound = 0;
// Counts mixer updates. Samples in use are stamped with it, which is how their last use is known.
uint32_t gameMixer_frame = 0;
// The level kept in the settings; the script's music volume is a separate factor multiplied onto
// it.
float gameMixer_musicVolume = 0.75f;

namespace {
uint32_t DefaultTime() { return stdClock.lastTime; }

float Clamp01(float v)
{
    if (!(v >= 0.0f)) return 0.0f;  // NaN too
    return v > 1.0f ? 1.0f : v;
}

float Distance(const Vector3& a, const Vector3& b)
{
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// Turns a 0 to 1 value into the sound layer's 0 to 127, cutting the fraction: 0.75 gives 95.25 and
// so 95.
int To127(float v) { return static_cast<int>(Clamp01(v) * 127.0f); }

// The fade rate that takes a volume to 0 in the given time. A silent channel
// still has to go below 0 to end, so it gets a rate of its own.
float DieAwayRate(float volume, float seconds) { return volume > 0.0f ? -volume / seconds : -1.0f; }

const StdIni& Settings()
{
    // Built at the first call and shared by reading and saving, so both use the same "mixer"
    // settings.
    static StdIni ini("mixer");
    return ini;
}
}  // namespace

// Start times and play times both come through this pointer. Exchanging it while sounds play would
// compare times of two different clocks.
uint32_t (*gameMixer_pGetTime)() = DefaultTime;

// --- channels -------------------------------------------------------------------

void GameMixerChannel::Init(uint32_t newType)
{
    // Resets what belongs to one playing, but leaves hSample, hStream, pMixer and index alone. The
    // play calls rely on this: they run Init on a channel that must keep its allocated sample.
    // Whoever releases a sample has to clear hSample as well.
    type = newType;
    pSound = nullptr;
    handle = GAMEMIXER_HANDLE_NONE;
    flags = 0;
    volume = 0.0f;
    maxVolume = 1.0f;
    fadeRate = 0.0f;
    pan = 0.5f;
    panSlideTarget = 0.5f;
    panSlideRate = 0.0f;
    maxDistance = 5000.0f;
    minDistance = 200.0f;
    rate = GAMEMIXER_RATE_DEFAULT;
    position = {0.0f, 0.0f, 0.0f};
    pThing = nullptr;
    startTime = 0;
    pSample = nullptr;
}

int GameMixerChannel::Stop()
{
    // An inactive channel returns 0 here, so the active counts and the sound's play count are
    // lowered once for each successful play.
    if (!IsActive()) return 0;
    GameMixer* m = pMixer;
    switch (type) {
        case MIXERCHANNEL_TYPE_2D:
            platSound_EndSample(hSample);
            if (m->active2dChannels) --m->active2dChannels;
            break;
        case MIXERCHANNEL_TYPE_3D:
            platSound_EndSample(hSample);
            if (m->active3dChannels) --m->active3dChannels;
            STD_ASSERT(m->active3dChannels <= m->num3dChannels);
            break;
        case MIXERCHANNEL_TYPE_STREAM:
            platSound_Serve();
            platSound_CloseStream(hStream);
            hStream = nullptr;
            platSound_Serve();
            if (m->activeStreamChannels) --m->activeStreamChannels;
            break;
        default: break;
    }
    // The sound and the flags are saved first, since the channel is wiped before the sound is let
    // go. With the handle cleared, GetChannel no longer finds this channel under its old handle.
    GameSound* s = pSound;
    const uint32_t oldFlags = flags;
    handle = GAMEMIXER_HANDLE_NONE;
    flags = 0;
    pSound = nullptr;
    rate = GAMEMIXER_RATE_DEFAULT;
    pSample = nullptr;
    pThing = nullptr;
    if (s) {
        // Pairs with the increment at the end of GameMixer::Play.
        --s->playCount;
        STD_ASSERT(s->playCount >= 0 && s->playCount < MAX_SOUND_INSTANCES);
        if (s->playCount < 0) s->playCount = 0;
        if (oldFlags & MIXERCHANNEL_FLAG_FREESOUND) gameSound_Release(s, 1);
    }
    return 1;
}

int GameMixerChannel::CheckStatus()
{
    int status = PLATSOUND_STATUS_DONE;
    if (type == MIXERCHANNEL_TYPE_STREAM) status = platSound_GetStreamStatus(hStream);
    else status = platSound_GetSampleStatus(hSample);
    // The end of a sound is found by asking each frame. Stop then frees the channel for the next
    // play, and the 0 tells Update to leave it alone.
    if (status == PLATSOUND_STATUS_DONE) {
        Stop();
        return 0;
    }
    // Renewed every frame while the sample plays, so its stamp stays current. Streams have no
    // cached sample to stamp.
    if (type != MIXERCHANNEL_TYPE_STREAM && pSample) pSample->stamp = gameMixer_frame;
    return 1;
}

float GameMixerChannel::GetAttenuatedVolume() const
{
    const float d = Distance(pMixer->listener.pos, position);
    const float range = maxDistance - minDistance;
    // Equal distances would divide by zero: the sound is then full within
    // its maximum distance and silent beyond it.
    if (!(range > 0.0f)) return d <= maxDistance ? maxVolume : 0.0f;
    // The volume falls in a straight line from the listener outward. With a maximum volume of 1
    // and distances of 5000 and 200 the range is 4800, so a sound 1200 away plays at 0.75.
    return std::max(0.0f, maxVolume - maxVolume * d / range);
}

int GameMixerChannel::GetOutputVolume() const
{
    // Music sets MIXERCHANNEL_FLAG_NOEFFECTSVOLUME and skips the effects level. For others the two
    // multiply: an effects level of 0.75 and a volume of 0.5 give 0.375, sent as 47.
    float v = (flags & MIXERCHANNEL_FLAG_NOEFFECTSVOLUME) ? volume : pMixer->effectsVolume * volume;
    return To127(v);
}

// The middle position 0.5 comes out as 63.
int GameMixerChannel::GetOutputPan() const { return To127(pan); }

void GameMixerChannel::Update(float seconds)
{
    if (!IsActive()) return;
    // A channel that has just ended was already stopped and cleared in CheckStatus, so nothing
    // below may touch it.
    if (!CheckStatus()) return;
    const bool bPositioned = (flags & (MIXERCHANNEL_FLAG_LINKTOPOS | MIXERCHANNEL_FLAG_LINKTOTHING)) != 0;
    // A sound at a fixed place ends once the listener is out of range. A sector's point sound is
    // started again by ServeSectorSounds when the listener comes back.
    if ((flags & MIXERCHANNEL_FLAG_LINKTOPOS) && Distance(pMixer->listener.pos, position) > maxDistance) {
        Stop();
        return;
    }
    if (flags & MIXERCHANNEL_FLAG_LINKTOTHING) {
        // Follows the thing through SetPosition, which marks a change only when the move is large
        // enough.
        if (STD_ASSERT(pThing)) SetPosition(pThing->matrix.pos);
    }
    if (flags & MIXERCHANNEL_FLAG_FADING) {
        // The rate is volume per second: at -0.5, a step of 0.1 seconds takes 1.0 down to 0.95.
        volume += fadeRate * seconds;
        // A fade-out ends the channel only below 0, not at 0. That is why DieAwayRate gives a
        // silent channel a falling rate too.
        if (fadeRate < 0.0f && volume < 0.0f) {
            Stop();
            return;
        }
        // A rising fade is held at the maximum and switched off there, so it can't overshoot after
        // a long frame.
        if (volume >= maxVolume) {
            volume = maxVolume;
            flags &= ~MIXERCHANNEL_FLAG_FADING;
        }
        if (volume < 0.0f) volume = 0.0f;
        flags |= MIXERCHANNEL_FLAG_VOLCHANGED;
    }
    if (type == MIXERCHANNEL_TYPE_2D) {
        // The sound layer gets no position for a 2D channel, so distance is turned into volume
        // here. A sound at a fixed place is worked out each frame because the listener may have
        // moved although the sound has not.
        if (bPositioned && ((flags & MIXERCHANNEL_FLAG_LINKTOPOS) || (flags & MIXERCHANNEL_FLAG_POSCHANGED))) {
            SetVolume(GetAttenuatedVolume());
            flags &= ~MIXERCHANNEL_FLAG_POSCHANGED;
        }
        if (flags & MIXERCHANNEL_FLAG_VOLCHANGED) platSound_SetSampleVolume(hSample, GetOutputVolume());
        if (flags & MIXERCHANNEL_FLAG_PANCHANGED) platSound_SetSamplePan(hSample, GetOutputPan());
        if (flags & MIXERCHANNEL_FLAG_RATECHANGED) platSound_SetSamplePlaybackRate(hSample, rate);
    } else if (type == MIXERCHANNEL_TYPE_3D) {
        // A 3D channel hands over its position in place of a pan, and its volume is not attenuated
        // here.
        if (flags & MIXERCHANNEL_FLAG_VOLCHANGED) platSound_SetSampleVolume(hSample, GetOutputVolume());
        if (flags & MIXERCHANNEL_FLAG_POSCHANGED) platSound_SetSamplePosition(hSample, position.x, position.y, position.z);
        if (flags & MIXERCHANNEL_FLAG_RATECHANGED) platSound_SetSamplePlaybackRate(hSample, rate);
    } else if (type == MIXERCHANNEL_TYPE_STREAM) {
        if (flags & MIXERCHANNEL_FLAG_VOLCHANGED) platSound_SetStreamVolume(hStream, GetOutputVolume());
        if (flags & MIXERCHANNEL_FLAG_PANCHANGED) platSound_SetStreamPan(hStream, GetOutputPan());
        if (flags & MIXERCHANNEL_FLAG_RATECHANGED) platSound_SetStreamPlaybackRate(hStream, rate);
        // Streams are serviced each frame whether or not a value changed.
        platSound_ServiceStream(hStream);
    }
    // What was marked has now been handed over; clearing the marks keeps the next frame from
    // sending the same values again.
    flags &= ~(MIXERCHANNEL_FLAG_POSCHANGED | MIXERCHANNEL_FLAG_PANCHANGED | MIXERCHANNEL_FLAG_VOLCHANGED |
               MIXERCHANNEL_FLAG_RATECHANGED);
}

void GameMixerChannel::SetSound(GameSound* pNewSound)
{
    pSound = pNewSound;
    // Start refuses a channel without this mark, so the sound must be set first.
    flags |= MIXERCHANNEL_FLAG_SOUNDSET;
}

int GameMixerChannel::Start()
{
    if (!STD_ASSERT(flags & MIXERCHANNEL_FLAG_SOUNDSET) || !pSound) return 0;
    const bool bPositioned = (flags & (MIXERCHANNEL_FLAG_LINKTOPOS | MIXERCHANNEL_FLAG_LINKTOTHING)) != 0;
    // The sound layer takes a loop count: 0 for a looping sound, 1 for a single playing.
    const int loops = (flags & MIXERCHANNEL_FLAG_LOOPING) ? 0 : 1;
    switch (type) {
        case MIXERCHANNEL_TYPE_2D: {
            if (!STD_ASSERT(hSample) || !pSample) return 0;
            if (!platSound_SetSampleBuffer(hSample, pSample->pBuffer)) return 0;
            // Worked out before the start so that a distant sound does not begin at full volume
            // for a frame.
            if (bPositioned) volume = GetAttenuatedVolume();
            platSound_SetSampleVolume(hSample, GetOutputVolume());
            platSound_SetSamplePan(hSample, GetOutputPan());
            platSound_SetSampleLoopCount(hSample, loops);
            platSound_SetSamplePlaybackRate(hSample, rate);
            platSound_StartSample(hSample);
            // Stamped at once, since the first CheckStatus comes only with the next update.
            pSample->stamp = gameMixer_frame;
            return 1;
        }
        case MIXERCHANNEL_TYPE_3D: {
            if (!STD_ASSERT(hSample) || !pSample) return 0;
            if (!platSound_SetSampleBuffer(hSample, pSample->pBuffer)) return 0;
            platSound_SetSamplePosition(hSample, position.x, position.y, position.z);
            // Here the sound layer is given the distances, where a 2D channel keeps them for
            // GetAttenuatedVolume.
            platSound_SetSampleDistances(hSample, maxDistance, minDistance);
            platSound_SetSampleVolume(hSample, GetOutputVolume());
            platSound_SetSampleLoopCount(hSample, loops);
            platSound_SetSamplePlaybackRate(hSample, rate);
            // The reverb flag was settled when the 3D provider was opened.
            platSound_SetSampleEffectsLevel(hSample, pMixer->reverb ? 1.0f : 0.0f);
            platSound_StartSample(hSample);
            pSample->stamp = gameMixer_frame;
            return 1;
        }
        case MIXERCHANNEL_TYPE_STREAM: {
            platSound_Serve();
            // A stream opens its file anew for each playing instead of using a cached sample.
            void* io = gameSound_OpenFileIo(pSound->fileName, pSound->fileCategory);
            hStream = io ? platSound_OpenStream(gameMixer_hDriver, gameSound_FileIo(), io) : nullptr;
            if (!hStream) return 0;
            platSound_Serve();
            platSound_SetStreamVolume(hStream, GetOutputVolume());
            platSound_SetStreamPan(hStream, GetOutputPan());
            platSound_SetStreamLoopCount(hStream, loops);
            // A rate of 0 leaves the stream at the rate it was opened with.
            if (rate) platSound_SetStreamPlaybackRate(hStream, rate);
            platSound_StartStream(hStream);
            platSound_ServiceStream(hStream);
            return 1;
        }
        default: return 0;
    }
}

void GameMixerChannel::SetThing(GameThing* pNewThing) { pThing = pNewThing; }

void GameMixerChannel::SetPosition(const Vector3& pos)
{
    // A small move is dropped without storing it. The next one is measured from the last accepted
    // position, so slow drift adds up and is taken once it reaches the limit.
    if (Distance(pos, position) < GAMEMIXER_MOVE_EPSILON) return;
    position = pos;
    flags |= MIXERCHANNEL_FLAG_POSCHANGED;
}

void GameMixerChannel::SetVolume(float v)
{
    // Written this way round so that NaN also becomes 0.
    if (!(v >= 0.0f)) v = 0.0f;
    // The maximum is the volume the sound was started with unless SetMaxVolume changed it: a sound
    // started at 0.3 stays at 0.3 when asked for 0.5.
    if (v > maxVolume) v = maxVolume;
    if (v != volume) flags |= MIXERCHANNEL_FLAG_VOLCHANGED;
    volume = v;
}

void GameMixerChannel::SetMaxVolume(float v)
{
    v = Clamp01(v);
    maxVolume = v;
    // Lowering the maximum pulls the volume down with it, while raising it leaves the volume where
    // it is.
    if (volume > maxVolume) {
        volume = maxVolume;
        flags |= MIXERCHANNEL_FLAG_VOLCHANGED;
    }
}

void GameMixerChannel::SetPan(float p)
{
    // A 3D channel is placed by its position, so a pan is ignored.
    if (type == MIXERCHANNEL_TYPE_3D) return;
    p = Clamp01(p);
    if (p != pan) flags |= MIXERCHANNEL_FLAG_PANCHANGED;
    pan = p;
}

void GameMixerChannel::SetRate(uint32_t r)
{
    if (r != rate) flags |= MIXERCHANNEL_FLAG_RATECHANGED;
    rate = r;
}

void GameMixerChannel::SetMaxDistance(float d) { maxDistance = d; }
void GameMixerChannel::SetMinDistance(float d) { minDistance = d; }

float GameMixerChannel::GetPlayTime() const
{
    // The signed difference stays right when the clock wraps: from 0xFFFFFF00 to 0x100 is 512 ms,
    // or 0.512 seconds. A clock that reads earlier than the start gives 0.
    const int32_t ms = static_cast<int32_t>(gameMixer_pGetTime() - startTime);
    return ms > 0 ? static_cast<float>(ms) / 1000.0f : 0.0f;
}

// --- the mixer ------------------------------------------------------------------

GameMixer::GameMixer(int bNoSound)
    : a2dChannels(&aChannels[0]),
      a3dChannels(&aChannels[GAMEMIXER_NUM_2D]),
      aStreamChannels(&aChannels[GAMEMIXER_NUM_2D + GAMEMIXER_NUM_3D])
{
    STD_ASSERT(gameMixer_pMixer == nullptr);
    // Channels begin unused and get their type when the driver or the 3D provider opens. The owner
    // and index are set only here, as Init does not touch them, and NextHandle builds handles from
    // the index.
    for (uint32_t i = 0; i < GAMEMIXER_NUM_CHANNELS; ++i) {
        aChannels[i].Init(MIXERCHANNEL_TYPE_UNUSED);
        aChannels[i].pMixer = this;
        aChannels[i].index = i;
    }
    stdString_Copy(soundProvider, sizeof soundProvider, GAMEMIXER_DEFAULT_PROVIDER);
    mathMatrix_Identity(&listener);
    if (!bNoSound) platSound_Startup();
}

GameMixer::~GameMixer()
{
    // Playing channels are stopped before their samples are released, and the 3D provider is
    // closed before the driver, because closing it still needs the driver handle.
    StopAll();
    Close3DProvider();
    CloseDigitalDriver();
    platSound_Shutdown();
}

int GameMixer::OpenDigitalDriver()
{
    STD_ASSERT(gameMixer_hDriver == nullptr);
    if (gameMixer_hDriver) return 0;
    gameMixer_hDriver = platSound_OpenDriver(22050, 2, 16);
    if (!gameMixer_hDriver) return 0;
    platSound_GetDriverDescription(gameMixer_hDriver, driverDescription, sizeof driverDescription);
    // An emulated device is given up for the next one once.
    if (std::strstr(driverDescription, "Emulated")) {
        driverDescription[0] = 0;
        platSound_CloseDriver(gameMixer_hDriver);
        gameMixer_hDriver = platSound_OpenDriver(22050, 2, 16);
        if (!gameMixer_hDriver) return 0;
        platSound_GetDriverDescription(gameMixer_hDriver, driverDescription, sizeof driverDescription);
    }
    for (uint32_t i = 0; i < GAMEMIXER_NUM_2D; ++i) {
        PlatSample* s = platSound_AllocateSample(gameMixer_hDriver, 0);
        // Fewer samples than wanted is accepted. The count records how many there are, and
        // FindChannel looks no further than that.
        if (!s) break;
        platSound_InitSample(s);
        a2dChannels[i].Init(MIXERCHANNEL_TYPE_2D);
        a2dChannels[i].hSample = s;
        ++num2dChannels;
    }
    // Streams get their sound-layer handle when they play.
    for (uint32_t i = 0; i < GAMEMIXER_NUM_STREAM; ++i) {
        aStreamChannels[i].Init(MIXERCHANNEL_TYPE_STREAM);
        ++numStreamChannels;
    }
    // Without a single 2D channel the start counts as failed, though the driver stays open until
    // CloseDigitalDriver.
    return num2dChannels > 0;
}

void GameMixer::CloseDigitalDriver()
{
    if (!gameMixer_hDriver) return;
    // Must come before the samples are released, since stopping a channel still uses its sample
    // handle.
    StopAll();
    for (uint32_t i = 0; i < GAMEMIXER_NUM_CHANNELS; ++i) {
        GameMixerChannel& c = aChannels[i];
        if (c.hSample) platSound_ReleaseSample(c.hSample);
        // Cleared by hand because Init keeps the handle.
        c.hSample = nullptr;
        c.Init(MIXERCHANNEL_TYPE_UNUSED);
    }
    num2dChannels = num3dChannels = numStreamChannels = 0;
    platSound_CloseDriver(gameMixer_hDriver);
    gameMixer_hDriver = nullptr;
    driverDescription[0] = 0;
}

void GameMixer::EnumerateProviders()
{
    std::memset(aProviders, 0, sizeof aProviders);
    numProviders = 0;
    // Points into the array that was just wiped, so it is found anew in the loop below.
    pSelectedProvider = nullptr;
    for (uint32_t i = 0; i < GAMEMIXER_MAX_3D_PROVIDERS; ++i) {
        const char* name = platSound_GetProviderName(i);
        if (!name) break;
        GameMixerProvider& p = aProviders[numProviders++];
        p.handle = i;
        stdString_Copy(p.name, sizeof p.name, name);
        // The disabled names are stored run together without separators, so each provider's name
        // is searched for inside the whole string. A disabled provider is never selected, even if
        // it is the one named in the settings.
        if (disabledProviders[0] && std::strstr(disabledProviders, p.name)) p.disabled = 1;
        else if (!stdString_CompareNoCase(p.name, soundProvider)) pSelectedProvider = &p;
    }
}

void GameMixer::Close3DProvider()
{
    // Nothing to undo without an open provider, so the mixer's destructor and Open3DProvider may
    // call this freely.
    if (!pOpenProvider) return;
    for (uint32_t i = 0; i < GAMEMIXER_NUM_3D; ++i) {
        GameMixerChannel& c = a3dChannels[i];
        // Stopped first, as the sample is released right after.
        c.Stop();
        if (c.hSample) platSound_ReleaseSample(c.hSample);
        c.hSample = nullptr;
        c.Init(MIXERCHANNEL_TYPE_UNUSED);
    }
    num3dChannels = 0;
    platSound_SetRoomType(gameMixer_hDriver, 0);
    platSound_CloseListener(gameMixer_hDriver);
    pCurListener = 0;
    platSound_CloseProvider(gameMixer_hDriver);
    pOpenProvider = nullptr;
}

int GameMixer::Open3DProvider(GameMixerProvider* p)
{
    // Null asks for the provider that EnumerateProviders matched with the settings.
    if (!p) p = pSelectedProvider;
    if (!p) return 0;
    // Only an entry of the enumerated array that is not disabled is taken.
    if (p < aProviders || p >= aProviders + numProviders || p->disabled) return 0;
    if (!gameMixer_hDriver) return 0;
    // The old provider goes before the new one is tried, so a failed switch leaves no provider
    // open.
    Close3DProvider();
    // 0 means success here. A provider that fails is marked disabled, so it is not tried again,
    // and a later save writes its name down as such.
    if (platSound_OpenProvider(gameMixer_hDriver, p->handle) != 0) {
        p->disabled = 1;
        return 0;
    }
    pOpenProvider = p;
    STD_ASSERT(pCurListener == 0);
    pCurListener = platSound_OpenListener(gameMixer_hDriver);
    if (!pCurListener) return 0;
    STD_ASSERT(num3dChannels == 0);
    for (uint32_t i = 0; i < GAMEMIXER_NUM_3D; ++i) {
        GameMixerChannel& c = a3dChannels[i];
        STD_ASSERT(c.type == MIXERCHANNEL_TYPE_UNUSED);
        PlatSample* s = platSound_AllocateSample(gameMixer_hDriver, 1);
        if (!s) break;
        c.Init(MIXERCHANNEL_TYPE_3D);
        c.hSample = s;
        ++num3dChannels;
    }
    // Reverb needs a known room type, at least one 3D channel, and a first sample whose reverb
    // time reads -1. The result decides the effects level of each 3D sound in Start.
    reverb = platSound_GetRoomType(gameMixer_hDriver) != -1 && num3dChannels &&
             platSound_GetSampleReverbTime(a3dChannels[0].hSample) == -1.0f;
    // The remembered room and speaker types are given to the new provider, so that a switch of
    // provider keeps them.
    if (roomType < GAMEMIXER_NUM_ROOM_TYPES) platSound_SetRoomType(gameMixer_hDriver, roomType);
    if (speakerType < GAMEMIXER_SPEAKER_NUMTYPES) platSound_SetSpeakerType(gameMixer_hDriver, speakerType);
    return 1;
}

int GameMixer::OpenProviderByIndex(uint32_t i)
{
    if (i >= numProviders) return 0;
    return Open3DProvider(&aProviders[i]);
}

void GameMixer::ReadSettings()
{
    // The settings are to be read before EnumerateProviders, which uses both provider strings.
    StdIniReadBatch batch;  // the file is read once for all the values
    const StdIni& ini = Settings();
    effectsVolume = ini.GetFloat("effectsVolume", 0.75f);
    gameMixer_musicVolume = ini.GetFloat("musicVolume", 0.75f);
    // A value from the file is held to the range the mixer works in.
    effectsVolume = Clamp01(effectsVolume);
    gameMixer_musicVolume = Clamp01(gameMixer_musicVolume);
    // Read as signed so that a negative value is seen and replaced: -1 or a number past the last
    // type becomes 0.
    const int32_t speaker = ini.GetInt("speakerType", 0);
    speakerType = speaker >= 0 && speaker < static_cast<int32_t>(GAMEMIXER_SPEAKER_NUMTYPES) ? static_cast<uint32_t>(speaker) : 0;
    ini.GetString("soundProvider", soundProvider, sizeof soundProvider, GAMEMIXER_DEFAULT_PROVIDER);
    ini.GetString("disabledProviders", disabledProviders, sizeof disabledProviders, "");
}

void GameMixer::SaveSettings()
{
    // With no provider open there is no name to save, and the settings stay as they are on disk.
    if (!pOpenProvider) return;
    const StdIni& ini = Settings();
    ini.SetFloat("effectsVolume", effectsVolume);
    ini.SetFloat("musicVolume", gameMixer_musicVolume);
    ini.SetInt("speakerType", static_cast<int32_t>(speakerType));
    // Writes the provider in use, which may differ from the one the settings asked for.
    ini.SetString("soundProvider", pOpenProvider->name);
    char disabled[1024] = {};
    size_t used = 0;
    for (uint32_t i = 0; i < numProviders; ++i) {
        if (!aProviders[i].disabled) continue;
        const size_t n = std::strlen(aProviders[i].name);
        // Keeps one byte for the terminator: at most 1023 characters are used, and the first name
        // that does not fit ends the list.
        if (used + n >= sizeof disabled) break;
        std::memcpy(disabled + used, aProviders[i].name, n);
        used += n;
    }
    disabled[used] = 0;
    ini.SetString("disabledProviders", disabled);
}

GameMixerChannel* GameMixer::FindChannel(GameMixerChannel* aGroup, uint32_t num, uint32_t active, int bSteal)
{
    // Fewer active channels than there are means one must be idle, so the search does not need to
    // steal.
    if (active < num) {
        for (uint32_t i = 0; i < num; ++i)
            if (!aGroup[i].IsActive()) return &aGroup[i];
        return nullptr;
    }
    // With the group full, a high-priority request stops the first channel that is not high
    // priority itself, whatever its age. If they all are, the request fails.
    if (bSteal && num) {
        for (uint32_t i = 0; i < num; ++i) {
            if (!(aGroup[i].flags & MIXERCHANNEL_FLAG_HIPRIORITY)) {
                aGroup[i].Stop();
                return &aGroup[i];
            }
        }
    }
    return nullptr;
}

void GameMixer::CountActive(GameMixerChannel* c, int delta)
{
    uint32_t* n = c->type == MIXERCHANNEL_TYPE_2D ? &active2dChannels
                  : c->type == MIXERCHANNEL_TYPE_3D ? &active3dChannels
                                                     : &activeStreamChannels;
    if (delta > 0) ++*n;
    else if (*n) --*n;
}

uint32_t GameMixer::NextHandle(GameMixerChannel* c)
{
    // Each play gets a new generation, so an old handle does not reach the sound that took over
    // its channel.
    generation = (generation + 1) & GAMEMIXER_GENERATION_MASK;
    // Generation 0 would give channel 0 the handle 0, which the music and
    // ambient slots read as "nothing played yet".
    if (generation == 0) generation = 1;
    // The low byte is the channel and the rest the generation: channel 5 in generation 3 gives
    // 773, and GetChannel gets 5 back from 773 & 0xFF.
    return c->index + generation * 256u;
}

GameMixerChannel* GameMixer::FindSoundChannel(GameSound* s)
{
    if (!s) return nullptr;
    // 3D channels are searched first, then 2D, then streams; with several instances playing, the
    // first one found is returned.
    for (GameMixerChannel* group : {a3dChannels, a2dChannels, aStreamChannels}) {
        const uint32_t n = group == a3dChannels ? GAMEMIXER_NUM_3D
                           : group == a2dChannels ? GAMEMIXER_NUM_2D
                                                  : GAMEMIXER_NUM_STREAM;
        for (uint32_t i = 0; i < n; ++i)
            if (group[i].IsActive() && group[i].pSound == s) return &group[i];
    }
    return nullptr;
}

int GameMixer::StopOldestInstance(GameSound* s)
{
    GameMixerChannel* oldest = nullptr;
    // Looks through all groups, since an instance may be on any of them. The signed difference
    // keeps the order right across a wrap of the clock.
    for (GameMixerChannel& c : aChannels)
        if (c.IsActive() && c.pSound == s &&
            (!oldest || static_cast<int32_t>(c.startTime - oldest->startTime) < 0))
            oldest = &c;
    return oldest ? oldest->Stop() : 0;
}

// The steps every play shares once a channel is chosen and set up.
int GameMixer::Play(GameMixerChannel* c, GameSound* s, uint32_t* pOutHandle)
{
    // Streams skip the cache; Start opens their file. For a sample the caching may fail, and the
    // channel is then reset so that no half-filled one is left behind.
    if (!s->stream) {
        if (!s->IsCached()) gameSound_Cache(s);
        if (!s->IsCached() || !s->pSample) {
            c->Init(c->type);
            return 0;
        }
        // Start takes its buffer from the channel's sample, so this must be set before.
        c->pSample = s->pSample;
    }
    c->SetSound(s);
    if (!c->Start()) {
        // A sample that failed to start is initialised again, ready for the next sound on this
        // channel.
        if (c->type == MIXERCHANNEL_TYPE_2D || c->type == MIXERCHANNEL_TYPE_3D) platSound_InitSample(c->hSample);
        c->Init(c->type);
        return 0;
    }
    // The handle, the active flag and both counts are set only after a successful start, and Stop
    // undoes them. A failed play also leaves the caller's handle as it was.
    c->handle = NextHandle(c);
    if (pOutHandle) *pOutHandle = c->handle;
    c->flags |= MIXERCHANNEL_FLAG_ACTIVE;
    CountActive(c, 1);
    ++s->playCount;
    return 1;
}

int GameMixer::PlayLocal(GameSound* s, float vol, float panValue, uint32_t playFlags, uint32_t* pOutHandle,
                         int32_t playRate)
{
    if (!s) return 0;
    // At the limit the oldest instance gives way, so the newest request is the one that is heard.
    if (s->playCount >= MAX_SOUND_INSTANCES) StopOldestInstance(s);
    // The same flag lets this sound take a channel and protects it from being taken.
    const int bSteal = (playFlags & MIXERCHANNEL_FLAG_HIPRIORITY) != 0;
    GameMixerChannel* c = s->stream ? FindChannel(aStreamChannels, numStreamChannels, activeStreamChannels, bSteal)
                                    : FindChannel(a2dChannels, num2dChannels, active2dChannels, bSteal);
    if (!c) return 0;
    c->Init(c->type);
    // These two flags belong to Play and SetSound. An active flag from the caller would make the
    // channel look busy before it has started.
    c->flags = playFlags & ~(MIXERCHANNEL_FLAG_ACTIVE | MIXERCHANNEL_FLAG_SOUNDSET);
    c->startTime = gameMixer_pGetTime();
    // The start volume becomes the ceiling for later volume calls and fades.
    c->volume = c->maxVolume = Clamp01(vol);
    c->pan = Clamp01(panValue);
    // A rate of -1 means the sound's own, or the default if the sound has none.
    c->rate = playRate == -1 ? (s->rate ? s->rate : GAMEMIXER_RATE_DEFAULT) : static_cast<uint32_t>(playRate);
    return Play(c, s, pOutHandle);
}

int GameMixer::PlayAtThing(GameSound* s, GameThing* pThing, float maxDist, float minDist, float vol,
                           uint32_t playFlags, uint32_t* pOutHandle, int32_t playRate)
{
    if (!s || !pThing) return 0;
    // A voice waits for the actor's last line to end. This is asked before
    // a channel is taken, so a refused line leaves no channel behind.
    if ((playFlags & MIXERCHANNEL_FLAG_VOICE) && pThing->IsActor()) {
        const GameActor* a = static_cast<const GameActor*>(pThing);
        if (static_cast<int32_t>(stdClock.gameTime - a->talkUntil) < 0) return 0;
    }
    if (s->playCount >= MAX_SOUND_INSTANCES) StopOldestInstance(s);
    // A sound that starts out of range is not played at all, and does not begin later when the
    // listener comes closer.
    if (Distance(listener.pos, pThing->matrix.pos) > maxDist) return 0;
    if (s->stream) return 0;
    const int bSteal = (playFlags & MIXERCHANNEL_FLAG_HIPRIORITY) != 0;
    // Stereo and MP3 sounds go to a 2D channel, where Update turns the distance into volume.
    GameMixerChannel* c = (s->IsStereo() || s->IsMP3())
                              ? FindChannel(a2dChannels, num2dChannels, active2dChannels, bSteal)
                              : FindChannel(a3dChannels, num3dChannels, active3dChannels, bSteal);
    if (!c) return 0;
    c->Init(c->type);
    c->flags = (playFlags & ~(MIXERCHANNEL_FLAG_ACTIVE | MIXERCHANNEL_FLAG_SOUNDSET)) | MIXERCHANNEL_FLAG_LINKTOTHING;
    c->startTime = gameMixer_pGetTime();
    c->volume = c->maxVolume = Clamp01(vol);
    c->maxDistance = maxDist;
    c->minDistance = minDist;
    c->position = pThing->matrix.pos;
    c->pThing = pThing;
    // Marks the thing as having channels that point at it; DetachThing takes the mark off.
    pThing->flags |= GAMEMIXER_THING_FLAG_SOUND;
    c->rate = playRate == -1 ? (s->rate ? s->rate : GAMEMIXER_RATE_DEFAULT) : static_cast<uint32_t>(playRate);
    if (!Play(c, s, pOutHandle)) return 0;
    // Comes after the play because the lip-sync follows the sound by its handle.
    if ((playFlags & MIXERCHANNEL_FLAG_VOICE) && pThing->IsActor())
        static_cast<GameActor*>(pThing)->StartLipsync(c->handle, s);
    return 1;
}

int GameMixer::PlayAtPos(GameSound* s, const Vector3& pos, float maxDist, float minDist, float vol,
                         uint32_t playFlags, uint32_t* pOutHandle, int32_t playRate)
{
    if (!s) return 0;
    if (s->playCount >= MAX_SOUND_INSTANCES) StopOldestInstance(s);
    if (Distance(listener.pos, pos) > maxDist) return 0;
    if (s->stream) return 0;
    const int bSteal = (playFlags & MIXERCHANNEL_FLAG_HIPRIORITY) != 0;
    GameMixerChannel* c = s->IsStereo() ? FindChannel(a2dChannels, num2dChannels, active2dChannels, bSteal)
                                        : FindChannel(a3dChannels, num3dChannels, active3dChannels, bSteal);
    if (!c) return 0;
    c->Init(c->type);
    // The link to a position makes Update stop the sound once the listener is farther away than
    // maxDist.
    c->flags = (playFlags & ~(MIXERCHANNEL_FLAG_ACTIVE | MIXERCHANNEL_FLAG_SOUNDSET)) | MIXERCHANNEL_FLAG_LINKTOPOS;
    c->startTime = gameMixer_pGetTime();
    c->volume = c->maxVolume = Clamp01(vol);
    c->maxDistance = maxDist;
    c->minDistance = minDist;
    c->position = pos;
    c->rate = playRate == -1 ? (s->rate ? s->rate : GAMEMIXER_RATE_DEFAULT) : static_cast<uint32_t>(playRate);
    return Play(c, s, pOutHandle);
}

GameMixerChannel* GameMixer::GetChannel(uint32_t h)
{
    // The low byte gives the slot directly, but the slot counts only if it still holds this very
    // handle. A handle whose sound has ended gives null, so callers may keep old ones.
    const uint32_t i = h & 0xFF;
    if (i >= GAMEMIXER_NUM_CHANNELS) return nullptr;
    return aChannels[i].handle == h ? &aChannels[i] : nullptr;
}

int GameMixer::Stop(uint32_t h)
{
    GameMixerChannel* c = GetChannel(h);
    return c ? c->Stop() : 0;
}

namespace {
// Lets the cache take a sample in the frame its channel was stopped in.
void LowerStamp(GameMixerChannel& c)
{
    if ((c.type == MIXERCHANNEL_TYPE_2D || c.type == MIXERCHANNEL_TYPE_3D) && c.pSample) --c.pSample->stamp;
}
}  // namespace

void GameMixer::StopAll()
{
    for (GameMixerChannel& c : aChannels) {
        if (!c.IsActive()) continue;
        // Has to come before Stop, which forgets the sample.
        LowerStamp(c);
        c.Stop();
    }
}

int GameMixer::StopSound(GameSound* s)
{
    int n = 0;
    for (GameMixerChannel& c : aChannels) {
        if (!c.IsActive() || c.pSound != s) continue;
        LowerStamp(c);
        // Adds up the channels stopped, so the result is the number of instances that were
        // playing.
        n += c.Stop();
    }
    return n;
}

int GameMixer::SetVolume(uint32_t h, float v)
{
    GameMixerChannel* c = GetChannel(h);
    if (!c) return 0;
    c->SetVolume(v);
    return 1;
}

int GameMixer::SetRate(uint32_t h, uint32_t r)
{
    GameMixerChannel* c = GetChannel(h);
    if (!c) return 0;
    c->SetRate(r);
    return 1;
}

int GameMixer::FadeIn(uint32_t h, float seconds)
{
    GameMixerChannel* c = GetChannel(h);
    if (!c) return 0;
    // No time to fade in: the volume is there at once.
    if (!(seconds > 0.0f)) {
        c->SetVolume(c->maxVolume);
        c->flags &= ~MIXERCHANNEL_FLAG_FADING;
        return 1;
    }
    // From 0.2 to a maximum of 0.8 in 2 seconds gives 0.3 per second. The fade starts at the
    // current volume, so the channel must have been turned down first to be heard rising.
    c->fadeRate = (c->maxVolume - c->volume) / seconds;
    c->flags |= MIXERCHANNEL_FLAG_FADING;
    return 1;
}

int GameMixer::FadeOut(uint32_t h, float seconds)
{
    GameMixerChannel* c = GetChannel(h);
    if (!c) return 0;
    // No time to fade means the sound ends at once.
    if (!(seconds > 0.0f)) return c->Stop();
    // A volume of 0.6 over 3 seconds falls by 0.2 per second, and Update stops the channel when it
    // drops below 0.
    c->fadeRate = DieAwayRate(c->volume, seconds);
    c->flags |= MIXERCHANNEL_FLAG_FADING;
    return 1;
}

void GameMixer::DetachThing(GameThing* pThing)
{
    // Needed before a thing goes away: its channels hold a plain pointer and read its matrix every
    // frame.
    if (!pThing) return;
    for (GameMixerChannel& c : aChannels) {
        if (c.pThing != pThing) continue;
        if (c.flags & MIXERCHANNEL_FLAG_LINKTOTHING) {
            // The sound plays on where the thing last was, and from now on also ends when the
            // listener leaves its range.
            c.position = pThing->matrix.pos;
            c.flags = (c.flags & ~MIXERCHANNEL_FLAG_LINKTOTHING) | MIXERCHANNEL_FLAG_LINKTOPOS;
        }
        c.pThing = nullptr;
    }
    pThing->flags &= ~GAMEMIXER_THING_FLAG_SOUND;
}

void GameMixer::SetListener(const Matrix34& m)
{
    // Without a 3D provider there is no listener to move; Update then only stores the matrix.
    if (!pOpenProvider) return;
    if (!STD_ASSERT(pCurListener)) return;
    listener = m;
    platSound_SetListenerPosition(gameMixer_hDriver, m.pos.x, m.pos.y, m.pos.z);
    // Our sound layer works in the game's own right-handed frame: face is
    // the second axis and up the third as they stand.
    const float face[3] = {m.y.x, m.y.y, m.y.z};
    const float up[3] = {m.z.x, m.z.y, m.z.z};
    platSound_SetListenerOrientation(gameMixer_hDriver, face, up);
}

void GameMixer::Update(float seconds, const Matrix34* pNewMatrix, GameSector* pSector)
{
    if (!STD_ASSERT(pNewMatrix)) return;
    // Without a sector the listener stays where it was and sector sounds are not served, but
    // playing channels are still updated.
    if (pSector) {
        pCurListenerSector = pSector;
        // The listener is placed before the sector sounds are served, since those measure their
        // distance from it.
        if (pOpenProvider) SetListener(*pNewMatrix);
        else listener = *pNewMatrix;
        ServeSectorSounds(pSector);
    }
    // Raised before the channels run, so that the samples still playing carry the new frame
    // number.
    ++gameMixer_frame;
    for (GameMixerChannel& c : aChannels) c.Update(seconds);
    platSound_Serve();
    // Set last, so ServeSectorSounds sees a change of sector once, in the frame it happens.
    pPrevListenerSector = pCurListenerSector;
}

void GameMixer::SetEffectsVolume(float v)
{
    if (!gameMixer_hDriver) return;
    effectsVolume = Clamp01(v);
    // The volumes themselves stay; the mark makes each playing channel send its newly scaled
    // output at the next update.
    for (GameMixerChannel& c : aChannels) c.flags |= MIXERCHANNEL_FLAG_VOLCHANGED;
}

void GameMixer::SetMasterVolume(float v)
{
    if (!gameMixer_hDriver) return;
    masterVolume = Clamp01(v);
    // Goes to the driver at once and leaves the channels' own volumes alone.
    platSound_SetMasterVolume(gameMixer_hDriver, To127(masterVolume));
}

void GameMixer::SetRoomType(uint32_t room)
{
    if (!pOpenProvider || room >= GAMEMIXER_NUM_ROOM_TYPES) return;
    roomType = room;
    platSound_SetRoomType(gameMixer_hDriver, room);
}

void GameMixer::SetSpeakerType(uint32_t type)
{
    if (!pOpenProvider || type >= GAMEMIXER_SPEAKER_NUMTYPES) return;
    platSound_SetSpeakerType(gameMixer_hDriver, type);
    speakerType = type;
}

void GameMixer::ForgetListenerSector()
{
    // The previous sector's sound list is read at the next change, so both pointers must be
    // dropped before the sectors are freed. The next update then treats its sector as new, with
    // nothing to fade out.
    pPrevListenerSector = nullptr;
    pCurListenerSector = nullptr;
}

// --- the module -----------------------------------------------------------------

namespace {
// Declared ahead because start-up and shutdown call it before its body.
void ResetBackground();
}

int gameMixer_Startup(int bNoSound)
{
    gameMixer_bNoSound = bNoSound ? 1 : 0;
    if (gameMixer_bStartup) return 0;
    // A mixer left from a start-up that found no device goes first.
    if (gameMixer_pMixer) {
        ResetBackground();
        delete gameMixer_pMixer;
        gameMixer_pMixer = nullptr;
        gameSound_Shutdown();
    }
    if (!gameSound_Startup()) return 0;
    gameMixer_pMixer = new GameMixer(bNoSound);
    // Running without sound counts as success, but gameMixer_bStartup stays 0, so a later start
    // with sound replaces this mixer.
    if (bNoSound) return 1;
    // The order matters: the list is matched against the names from the settings, and a provider
    // opens only on an open driver.
    gameMixer_pMixer->ReadSettings();
    gameMixer_pMixer->EnumerateProviders();
    // On failure the mixer is kept with gameMixer_bStartup at 0; the next start-up or the shutdown
    // deletes it.
    if (!gameMixer_pMixer->OpenDigitalDriver()) return 0;
    if (!gameMixer_pMixer->Open3DProvider(nullptr)) return 0;
    gameMixer_bStartup = 1;
    return 1;
}

int gameMixer_Shutdown()
{
    // The music and ambient let go of their sounds while the sound module
    // still holds them, and a later start-up begins without them.
    ResetBackground();
    const int bStarted = gameMixer_bStartup;
    // Without sound, or with a device that never opened fully, the mixer
    // still exists: it goes without touching the settings.
    if (bStarted) gameMixer_pMixer->SaveSettings();
    if (gameMixer_pMixer) {
        // The mixer goes before the sound module, since stopping its channels still lowers play
        // counts in the sounds.
        delete gameMixer_pMixer;
        gameMixer_pMixer = nullptr;
        gameSound_Shutdown();
    }
    gameMixer_bStartup = 0;
    gameMixer_musicVolume = 0.75f;
    // Frames count from nought again: a sample cached before the next start's
    // first update is one that played in its frame, as in the first start.
    gameMixer_frame = 0;
    return bStarted ? 1 : 0;
}

PlatSoundDriver* gameMixer_GetDigitalDriver() { return gameMixer_hDriver; }

void gameMixer_SetServiceMode(int bOn)
{
    // Our layer is always served from the main loop; turning the mode on
    // serves once at once, as a voice line starts.
    if (bOn) platSound_Serve();
}

// --- music, ambient and sector sounds -------------------------------------------

uint32_t gameMixer_musicHandle = 0;
uint32_t gameMixer_ambientHandle = 0;
// The script's factor on the music level: a level of 0.75 and a factor of 0.5 play at 0.375.
float gameMixer_scriptMusicVolume = 1.0f;
// Not tied to the music level. The effects level scales it instead, as for any other sound.
float gameMixer_ambientVolume = 0.25f;

namespace {
// While set, this pointer and the ambient one each stand for one hold in the sound's loadCount,
// which Forget gives back.
GameSound* gameMixer_pMusic = nullptr;
GameSound* gameMixer_pAmbient = nullptr;

// Dimming wins over muting: dimmed and muted together is half, not silent.
float Background(float target)
{
    // Dimming takes 0.75 to 0.375 and muting takes it to 0. Only the result changes; the stored
    // levels stay, so both can be undone.
    GameMixer* m = gameMixer_pMixer;
    if (!m) return target;
    if (m->bMusicDimmed) return target * 0.5f;
    if (m->bMusicMuted) return 0.0f;
    return target;
}

void ApplyTarget(uint32_t handle, float target)
{
    if (!gameMixer_pMixer) return;
    GameMixerChannel* c = gameMixer_pMixer->GetChannel(handle);
    // A handle of 0 or of an ended sound finds no channel, and the new level is then used at the
    // next start.
    if (!c || c->volume == target) return;
    c->SetVolume(target);
    c->flags |= MIXERCHANNEL_FLAG_VOLCHANGED;
}

void ApplyBackgroundVolumes()
{
    ApplyTarget(gameMixer_musicHandle, Background(gameMixer_musicVolume * gameMixer_scriptMusicVolume));
    ApplyTarget(gameMixer_ambientHandle, Background(gameMixer_ambientVolume));
}

// A background channel plays up to full volume whatever it started at.
void OpenToFull(uint32_t handle)
{
    // PlayLocal makes the start volume the ceiling, so music started at 0.3 could otherwise not be
    // turned up later.
    if (GameMixerChannel* c = gameMixer_pMixer->GetChannel(handle)) c->SetMaxVolume(1.0f);
}

// Rounds to the nearest, so a percentage that was set reads back as the same number instead of one
// less.
int32_t Percent(float v) { return static_cast<int32_t>(std::lround(v * 100.0f)); }

// Lets go of a remembered background sound (a stream is freed when it was
// the last hold).
void Forget(GameSound*& pSound)
{
    // The pointer is cleared before the release, so it never names a sound that may just have been
    // freed.
    GameSound* s = pSound;
    pSound = nullptr;
    if (s) gameSound_Release(s, 0);
}

void ResetBackground()
{
    gameMixer_StopMusic();
    gameMixer_StopAmbient();
    // Cleared so that an old handle can't match a channel of a later mixer.
    gameMixer_musicHandle = 0;
    gameMixer_ambientHandle = 0;
    gameMixer_scriptMusicVolume = 1.0f;
    gameMixer_ambientVolume = 0.25f;
}
}  // namespace

int gameMixer_StartMusic(GameSound* pSound)
{
    if (!pSound || !gameMixer_pMixer) return 0;
    // The music holds its sound while it is remembered; the hold is taken
    // before the old music lets go, so restarting the same sound keeps it.
    ++pSound->loadCount;
    gameMixer_StopMusic();
    // Plays centred, at the sound's own rate and outside the effects level. The flags ask for no
    // high priority, so the music fails to start when the stream channels, or for a cached sound
    // the 2D channels, are all busy.
    if (!gameMixer_pMixer->PlayLocal(pSound, gameMixer_musicVolume * gameMixer_scriptMusicVolume, 0.5f,
                                     MIXERCHANNEL_FLAG_LOOPING | MIXERCHANNEL_FLAG_NOEFFECTSVOLUME,
                                     &gameMixer_musicHandle, -1)) {
        // The hold taken above is given back. The earlier music has already been stopped, so none
        // is remembered now.
        gameSound_Release(pSound, 0);
        return 0;
    }
    gameMixer_pMusic = pSound;
    OpenToFull(gameMixer_musicHandle);
    return 1;
}

void gameMixer_StopMusic()
{
    // The channel stops first, while the sound is still held, and only then is the hold given up.
    if (gameMixer_pMixer) gameMixer_pMixer->Stop(gameMixer_musicHandle);
    Forget(gameMixer_pMusic);
}

GameSound* gameMixer_GetMusic() { return gameMixer_pMusic; }

void gameMixer_SetMusicVolume(int32_t percent)
{
    // Held to the range 0 to 1, so 150 percent counts as 100 and reads back so.
    gameMixer_scriptMusicVolume = Clamp01(static_cast<float>(percent) / 100.0f);
    ApplyTarget(gameMixer_musicHandle, Background(gameMixer_musicVolume * gameMixer_scriptMusicVolume));
}

int32_t gameMixer_GetMusicVolume() { return Percent(gameMixer_scriptMusicVolume); }

void gameMixer_SetMusicLevel(float level)
{
    // This is the level that SaveSettings writes out as the music volume.
    gameMixer_musicVolume = Clamp01(level);
    ApplyTarget(gameMixer_musicHandle, gameMixer_musicVolume * gameMixer_scriptMusicVolume);
}

float gameMixer_GetMusicLevel() { return gameMixer_musicVolume; }

int gameMixer_StartAmbient(GameSound* pSound)
{
    if (!STD_ASSERT(pSound) || !gameMixer_pMixer) return 0;
    // Taken before the old ambient lets go, for the same reason as with the music.
    ++pSound->loadCount;
    gameMixer_StopAmbient();
    // Without the flag the music uses, the effects level applies: 0.25 at a level of 0.75 is
    // 0.1875, sent as 23.
    if (!gameMixer_pMixer->PlayLocal(pSound, gameMixer_ambientVolume, 0.5f, MIXERCHANNEL_FLAG_LOOPING,
                                     &gameMixer_ambientHandle, -1)) {
        gameSound_Release(pSound, 0);
        return 0;
    }
    gameMixer_pAmbient = pSound;
    OpenToFull(gameMixer_ambientHandle);
    return 1;
}

void gameMixer_StopAmbient()
{
    if (gameMixer_pMixer) gameMixer_pMixer->Stop(gameMixer_ambientHandle);
    Forget(gameMixer_pAmbient);
}

GameSound* gameMixer_GetAmbient() { return gameMixer_pAmbient; }

void gameMixer_SetAmbientVolume(int32_t percent)
{
    // Kept as given; the limits are applied when a channel takes the volume, so 150 percent reads
    // back as 150 while the channel plays at 1.
    gameMixer_ambientVolume = static_cast<float>(percent) / 100.0f;
    ApplyTarget(gameMixer_ambientHandle, Background(gameMixer_ambientVolume));
}

int32_t gameMixer_GetAmbientVolume() { return Percent(gameMixer_ambientVolume); }

void GameMixer::SetMusicDimmed(int bDimmed)
{
    bMusicDimmed = bDimmed ? 1 : 0;
    ApplyBackgroundVolumes();
}

void GameMixer::SetMusicMuted(int bMuted)
{
    bMusicMuted = bMuted ? 1 : 0;
    ApplyBackgroundVolumes();
    // The music is remembered but its channel is gone, so either change of the mute starts it
    // again from the beginning.
    if (gameMixer_pMusic && !GetChannel(gameMixer_musicHandle)) {
        // A start plays at the undimmed, unmuted level: a music restarted
        // while a movie mutes it stays silent until the movie ends.
        if (gameMixer_StartMusic(gameMixer_pMusic)) ApplyBackgroundVolumes();
    }
}

void GameMixer::ServeSectorSounds(GameSector* pSector)
{
    // Only a change of sector starts and fades sector sounds; point sounds below are looked at
    // every frame.
    if (pSector != pPrevListenerSector) {
        if (pPrevListenerSector) {
            for (GameSoundNode* n = pPrevListenerSector->pSectorSounds; n; n = n->pNext) {
                GameSectorSound* rec = static_cast<GameSectorSound*>(n->pRecord);
                bool bKept = false;
                // Sectors can share a record. One that the new sector lists as well keeps playing
                // without a dip.
                for (GameSoundNode* k = pSector->pSectorSounds; k && !bKept; k = k->pNext) bKept = k->pRecord == rec;
                if (bKept) continue;
                if (GameMixerChannel* c = GetChannel(rec->handle)) {
                    // Dies away in one second whatever its volume: 0.6 falls at 0.6 per second.
                    c->fadeRate = DieAwayRate(c->volume, 1.0f);
                    c->flags |= MIXERCHANNEL_FLAG_FADING;
                }
            }
        }
        for (GameSoundNode* n = pSector->pSectorSounds; n; n = n->pNext) {
            GameSectorSound* rec = static_cast<GameSectorSound*>(n->pRecord);
            // The handle lives in the record, so coming back during the fade-out finds the same
            // channel and turns it around instead of starting a second one.
            GameMixerChannel* c = GetChannel(rec->handle);
            if (c) {
                // Rises to the maximum in one second: from 0.2 to 0.8 at 0.6 per second. If it is
                // already there the rate is 0 and Update ends the fade at once.
                c->fadeRate = c->maxVolume - c->volume;
            } else if (PlayLocal(rec->pSound, rec->volume, rec->pan,
                                 rec->flags | MIXERCHANNEL_FLAG_LOOPING | MIXERCHANNEL_FLAG_LOCAL, &rec->handle, -1)) {
                c = GetChannel(rec->handle);
                // A new sound starts at the record's volume and is set to 0 here. The channels are
                // updated right after in the same frame, which sends the low volume on, and the
                // rate below brings it up within a second.
                c->SetVolume(0.0f);
                c->fadeRate = c->maxVolume;
            }
            if (c) c->flags |= MIXERCHANNEL_FLAG_FADING;
        }
    }
    for (GameSoundNode* n = pSector->pPointSounds; n; n = n->pNext) {
        GamePointSound* rec = static_cast<GamePointSound*>(n->pRecord);
        if (!STD_ASSERT(rec->pSound)) continue;
        // Starts a point sound when the listener is in range and it is not playing yet. The
        // channel ends itself beyond the same distance, so walking in and out starts it afresh
        // each time.
        if (Distance(listener.pos, rec->position) < rec->maxDistance && !GetChannel(rec->handle))
            PlayAtPos(rec->pSound, rec->position, rec->maxDistance, rec->minDistance, rec->volume,
                      rec->flags | MIXERCHANNEL_FLAG_LOOPING | MIXERCHANNEL_FLAG_LINKTOPOS, &rec->handle, -1);
    }
}
