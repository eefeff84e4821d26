#pragma once
// The sound mixer: 28 channels in three groups (4 plain 2D samples, 16 3D
// samples, 8 streams) over the sound layer. Callers address channels by
// handle: a u32 with a generation in bits 8-31 and the channel index in bits
// 0-7, 255 for none. A handle is good only while its sound plays; every play
// gives its channel a new generation, so a kept handle never reaches the
// next sound on that channel.

#include <cstdint>

#include "math/mathMatrix.h"
#include "math/mathVector.h"

struct GameSound;
struct GameSoundSample;
struct GameSector;
class GameThing;
struct PlatSoundDriver;
struct PlatSample;
struct PlatStream;
class GameMixer;

constexpr uint32_t MIXERCHANNEL_TYPE_UNUSED = 0;
constexpr uint32_t MIXERCHANNEL_TYPE_2D = 1;
constexpr uint32_t MIXERCHANNEL_TYPE_3D = 2;
constexpr uint32_t MIXERCHANNEL_TYPE_STREAM = 3;

// Channel flags. The low bits are the foley option words and come from callers.
constexpr uint32_t MIXERCHANNEL_FLAG_HIPRIORITY = 0x1;
constexpr uint32_t MIXERCHANNEL_FLAG_LINKTOPOS = 0x2;
constexpr uint32_t MIXERCHANNEL_FLAG_LINKTOTHING = 0x4;
constexpr uint32_t MIXERCHANNEL_FLAG_LOOPING = 0x8;
constexpr uint32_t MIXERCHANNEL_FLAG_LOCAL = 0x10;
constexpr uint32_t MIXERCHANNEL_FLAG_TRUE3D = 0x20;
constexpr uint32_t MIXERCHANNEL_FLAG_FADING = 0x40;
constexpr uint32_t MIXERCHANNEL_FLAG_VOICE = 0x100;
constexpr uint32_t MIXERCHANNEL_FLAG_FREESOUND = 0x200;
constexpr uint32_t MIXERCHANNEL_FLAG_NOEFFECTSVOLUME = 0x800;
constexpr uint32_t MIXERCHANNEL_FLAG_ACTIVE = 0x1000;
constexpr uint32_t MIXERCHANNEL_FLAG_SOUNDSET = 0x2000;
constexpr uint32_t MIXERCHANNEL_FLAG_POSCHANGED = 0x4000;
constexpr uint32_t MIXERCHANNEL_FLAG_PANCHANGED = 0x8000;
constexpr uint32_t MIXERCHANNEL_FLAG_VOLCHANGED = 0x10000;
constexpr uint32_t MIXERCHANNEL_FLAG_RATECHANGED = 0x20000;

// The thing flag that says a channel follows the thing.
constexpr uint32_t GAMEMIXER_THING_FLAG_SOUND = 0x4000000;

constexpr uint32_t GAMEMIXER_NUM_CHANNELS = 28;
constexpr uint32_t GAMEMIXER_NUM_2D = 4;
constexpr uint32_t GAMEMIXER_NUM_3D = 16;
constexpr uint32_t GAMEMIXER_NUM_STREAM = 8;
constexpr uint32_t GAMEMIXER_HANDLE_NONE = 255;
constexpr uint32_t GAMEMIXER_GENERATION_MASK = 0xFFFFFF;
constexpr int32_t MAX_SOUND_INSTANCES = 3;
constexpr uint32_t GAMEMIXER_MAX_3D_PROVIDERS = 16;
constexpr uint32_t GAMEMIXER_SPEAKER_NUMTYPES = 4;
constexpr uint32_t GAMEMIXER_NUM_ROOM_TYPES = 26;
constexpr uint32_t GAMEMIXER_RATE_DEFAULT = 22050;
constexpr float GAMEMIXER_MOVE_EPSILON = 2.0f;
// Our default 3D provider (the first of the sound layer's list).
extern const char* const GAMEMIXER_DEFAULT_PROVIDER;

class GameMixerChannel {
public:
    void Init(uint32_t newType);
    int Stop();
    void Update(float seconds);
    int CheckStatus();
    void SetSound(GameSound* pNewSound);
    int Start();
    void SetThing(GameThing* pNewThing);
    void SetPosition(const Vector3& pos);
    void SetVolume(float v);
    void SetMaxVolume(float v);
    void SetPan(float p);
    void SetRate(uint32_t r);
    void SetMaxDistance(float d);
    void SetMinDistance(float d);
    float GetPlayTime() const;
    bool IsActive() const { return (flags & MIXERCHANNEL_FLAG_ACTIVE) != 0; }
    // The volume and pan as the sound layer takes them (0-127).
    int GetOutputVolume() const;
    int GetOutputPan() const;
    // What a positioned 2D channel's volume is at its distance from the listener.
    float GetAttenuatedVolume() const;

    uint32_t type = MIXERCHANNEL_TYPE_UNUSED;
    GameSound* pSound = nullptr;
    uint32_t handle = GAMEMIXER_HANDLE_NONE;
    uint32_t flags = 0;
    float volume = 0.0f;
    float maxVolume = 1.0f;
    float fadeRate = 0.0f;
    float pan = 0.5f;
    float panSlideTarget = 0.5f;
    float panSlideRate = 0.0f;
    float maxDistance = 5000.0f;
    float minDistance = 200.0f;
    GameMixer* pMixer = nullptr;
    uint32_t rate = GAMEMIXER_RATE_DEFAULT;
    Vector3 position = {0.0f, 0.0f, 0.0f};
    GameThing* pThing = nullptr;
    uint32_t startTime = 0;
    PlatSample* hSample = nullptr;  // 2D and 3D channels
    PlatStream* hStream = nullptr;  // stream channels while they play
    GameSoundSample* pSample = nullptr;
    uint32_t index = 0;
};

struct GameMixerProvider {
    uint32_t disabled;
    uint32_t handle;  // the sound layer's provider index
    char name[128];
};

class GameMixer {
public:
    explicit GameMixer(int bNoSound);
    ~GameMixer();
    GameMixer(const GameMixer&) = delete;
    GameMixer& operator=(const GameMixer&) = delete;

    int PlayLocal(GameSound* pSound, float vol, float pan, uint32_t playFlags, uint32_t* pOutHandle, int32_t playRate);
    int PlayAtThing(GameSound* pSound, GameThing* pThing, float maxDist, float minDist, float vol, uint32_t playFlags,
                    uint32_t* pOutHandle, int32_t playRate);
    int PlayAtPos(GameSound* pSound, const Vector3& pos, float maxDist, float minDist, float vol, uint32_t playFlags,
                  uint32_t* pOutHandle, int32_t playRate);
    GameMixerChannel* GetChannel(uint32_t h);
    int Stop(uint32_t h);
    void StopAll();
    int StopSound(GameSound* pSound);
    int SetVolume(uint32_t h, float v);
    int SetRate(uint32_t h, uint32_t r);
    int FadeIn(uint32_t h, float seconds);
    int FadeOut(uint32_t h, float seconds);
    void DetachThing(GameThing* pThing);
    void Update(float seconds, const Matrix34* pNewMatrix, GameSector* pSector);
    void SetListener(const Matrix34& m);
    void SetEffectsVolume(float v);
    void SetMasterVolume(float v);
    void SetRoomType(uint32_t room);
    void SetSpeakerType(uint32_t type);
    uint32_t GetSpeakerType() const { return speakerType; }
    int Open3DProvider(GameMixerProvider* pProvider);
    int OpenProviderByIndex(uint32_t i);
    void ForgetListenerSector();
    void SetMusicDimmed(int bDimmed);
    void SetMusicMuted(int bMuted);
    // The sector's sounds as the listener stands in it (inside Update).
    void ServeSectorSounds(GameSector* pSector);

    // Also offered, though the game does not call them.
    GameMixerChannel* FindSoundChannel(GameSound* pSound);
    int StopOldestInstance(GameSound* pSound);
    uint32_t NextHandle(GameMixerChannel* pChannel);

    // Start-up steps.
    int OpenDigitalDriver();
    void CloseDigitalDriver();
    void EnumerateProviders();
    void Close3DProvider();
    void ReadSettings();
    void SaveSettings();

    GameMixerChannel aChannels[GAMEMIXER_NUM_CHANNELS];
    GameMixerChannel* a2dChannels;
    GameMixerChannel* a3dChannels;
    GameMixerChannel* aStreamChannels;
    uint32_t num2dChannels = 0;
    uint32_t num3dChannels = 0;
    uint32_t numStreamChannels = 0;
    uint32_t active2dChannels = 0;
    uint32_t active3dChannels = 0;
    uint32_t activeStreamChannels = 0;
    uint32_t generation = 0;
    GameSector* pPrevListenerSector = nullptr;
    GameSector* pCurListenerSector = nullptr;
    int pCurListener = 0;  // 1 while the 3D listener is open
    float masterVolume = 1.0f;
    float effectsVolume = 0.75f;
    char soundProvider[512] = {};
    char disabledProviders[1024] = {};
    uint32_t speakerType = 0;
    uint32_t roomType = 0;
    uint32_t bMusicDimmed = 0;
    uint32_t bMusicMuted = 0;
    Matrix34 listener;
    GameMixerProvider aProviders[GAMEMIXER_MAX_3D_PROVIDERS] = {};
    GameMixerProvider* pSelectedProvider = nullptr;
    GameMixerProvider* pOpenProvider = nullptr;
    uint32_t numProviders = 0;
    uint32_t reverb = 0;
    char driverDescription[128] = {};

private:
    GameMixerChannel* FindChannel(GameMixerChannel* aGroup, uint32_t num, uint32_t active, int bSteal);
    int Play(GameMixerChannel* pChannel, GameSound* pSound, uint32_t* pOutHandle);
    void CountActive(GameMixerChannel* pChannel, int delta);
};

extern GameMixer* gameMixer_pMixer;
extern PlatSoundDriver* gameMixer_hDriver;
extern int gameMixer_bStartup;
extern int gameMixer_bNoSound;
extern uint32_t gameMixer_frame;
// The user's music level (0-1), read and saved with the mixer's settings.
extern float gameMixer_musicVolume;

int gameMixer_Startup(int bNoSound);
int gameMixer_Shutdown();
PlatSoundDriver* gameMixer_GetDigitalDriver();
void gameMixer_SetServiceMode(int bOn);
// The clock's last millisecond time stamp, injectable in tests.
extern uint32_t (*gameMixer_pGetTime)();

// --- music, ambient and the sounds of sectors -----------------------------------
// Music: one looping stream at the user's music level times the script's
// volume, halved while dimmed (conversations), silent while muted (movies);
// ambient: one looping sound of the location, dimmed and muted alike.
int gameMixer_StartMusic(GameSound* pSound);
void gameMixer_StopMusic();
GameSound* gameMixer_GetMusic();
void gameMixer_SetMusicVolume(int32_t percent);
int32_t gameMixer_GetMusicVolume();
void gameMixer_SetMusicLevel(float level);
float gameMixer_GetMusicLevel();
int gameMixer_StartAmbient(GameSound* pSound);
void gameMixer_StopAmbient();
GameSound* gameMixer_GetAmbient();
void gameMixer_SetAmbientVolume(int32_t percent);
int32_t gameMixer_GetAmbientVolume();
extern uint32_t gameMixer_musicHandle;
extern uint32_t gameMixer_ambientHandle;
extern float gameMixer_scriptMusicVolume;
extern float gameMixer_ambientVolume;
