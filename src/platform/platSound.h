#pragma once
// The sound layer: one digital driver (an OpenAL device and context), 2D
// samples, 3D samples with one listener, streams decoded from a file while
// they play, queues of PCM pushed by a caller (movie sound), a short list of
// 3D providers of our own and 26 reverb rooms. Sound files are decoded by
// libsndfile (WAVE, including ADPCM, and MP3) from memory or through a
// caller's read/seek callbacks, so archive members play like loose files.
//
// Everything here is touched only from the main loop. OpenAL mixes in its
// own thread; streams and queues are refilled by platSound_Serve.
//
// Volumes and pans are 0-127 (pan 0 left, 127 right, 64 centre).
//
// Tests: platSound_SetLoopback(1) makes the next driver a loopback device
// that mixes only when platSound_RenderLoopback asks, so a test decides how
// far sounds have played. Without any sound device, opening the driver fails
// and callers play nothing.

#include <cstddef>
#include <cstdint>

struct PlatSoundDriver;
struct PlatSample;
struct PlatStream;
struct PlatSoundQueue;
struct PlatSoundBuffer;

// Sample and stream states.
constexpr int PLATSOUND_STATUS_FREE = 1;     // no sound set yet
constexpr int PLATSOUND_STATUS_DONE = 2;     // played to its end or ended
constexpr int PLATSOUND_STATUS_PLAYING = 4;
constexpr int PLATSOUND_STATUS_STOPPED = 8;  // set up, not started

constexpr uint32_t PLATSOUND_NUM_ROOM_TYPES = 26;
constexpr uint32_t PLATSOUND_NUM_SPEAKER_TYPES = 4;
constexpr uint32_t PLATSOUND_NUM_PROVIDERS = 2;
constexpr uint32_t PLATSOUND_DESCRIPTION_LEN = 128;

// Reads of a file the caller holds open; the layer never opens files itself.
struct PlatSoundIo {
    int64_t (*GetLength)(void* user);
    int64_t (*Seek)(int64_t offset, int whence, void* user);  // SEEK_SET/CUR/END; the new offset or -1
    int64_t (*Read)(void* buffer, int64_t count, void* user);
    int64_t (*Tell)(void* user);
    void (*Close)(void* user);  // called once when the layer is done with the file
};

// What a probe of a file found. bits: 8 or 16 (other encodings report 16,
// which is what they are decoded to).
struct PlatSoundInfo {
    uint32_t rate;
    uint32_t channels;
    uint32_t bits;
    uint64_t frames;
    uint32_t durationMs;
    uint32_t bMP3;
};

int platSound_Startup();
void platSound_Shutdown();

void platSound_SetLoopback(int bLoopback);

// --- the driver -----------------------------------------------------------------
// Opens the device with the given output format; null when no device opens.
PlatSoundDriver* platSound_OpenDriver(uint32_t rate, uint32_t channels, uint32_t bits);
void platSound_CloseDriver(PlatSoundDriver* driver);
// The device's description (never empty for an open driver).
void platSound_GetDriverDescription(PlatSoundDriver* driver, char* out, size_t size);
void platSound_SetMasterVolume(PlatSoundDriver* driver, int volume);
int platSound_GetMasterVolume(PlatSoundDriver* driver);
// Loopback drivers only: mixes frames of interleaved 16-bit output (as many
// channels as the driver was opened with); 1, or 0 for another driver.
int platSound_RenderLoopback(PlatSoundDriver* driver, int16_t* out, uint32_t frames);
// Refills every playing stream and queue.
void platSound_Serve();

// --- 2D and 3D samples ----------------------------------------------------------
PlatSample* platSound_AllocateSample(PlatSoundDriver* driver, int b3D);
void platSound_ReleaseSample(PlatSample* sample);
// Ends the sample and forgets its sound; the handle stays.
void platSound_InitSample(PlatSample* sample);
// Decodes a file image (WAVE, or MP3 with bMP3) held by the caller into a
// buffer of the sample's own; 1, or 0 when it cannot be decoded.
int platSound_SetSampleFile(PlatSample* sample, const void* data, size_t size, int bMP3);
// Gives the sample a decoded buffer to play; the buffer stays the caller's
// and may be given to any number of samples. 1, or 0 for a buffer of
// another driver or one whose driver has closed.
int platSound_SetSampleBuffer(PlatSample* sample, PlatSoundBuffer* buffer);

// --- decoded buffers --------------------------------------------------------------
// Decodes a whole file image (WAVE of any encoding libsndfile reads, or MP3)
// into a buffer of the driver; null when it cannot be decoded. The caller
// keeps the image only for the call.
PlatSoundBuffer* platSound_CreateBuffer(PlatSoundDriver* driver, const void* data, size_t size);
// Ends every sample playing the buffer, then frees it. A buffer outlives its
// driver only as an empty handle that plays nothing and is still destroyed.
void platSound_DestroyBuffer(PlatSoundBuffer* buffer);
// The bytes of 16-bit frames the buffer holds.
size_t platSound_GetBufferBytes(const PlatSoundBuffer* buffer);
// Tests: how many buffers the driver has decoded since it opened (samples'
// own buffers included).
uint32_t platSound_GetBuffersMade(PlatSoundDriver* driver);
void platSound_SetSampleLoopCount(PlatSample* sample, int count);  // 0 loops until ended
void platSound_SetSamplePlaybackRate(PlatSample* sample, uint32_t rate);
void platSound_SetSampleVolume(PlatSample* sample, int volume);
void platSound_SetSamplePan(PlatSample* sample, int pan);  // 2D samples only
void platSound_SetSamplePosition(PlatSample* sample, float x, float y, float z);  // 3D only
void platSound_SetSampleDistances(PlatSample* sample, float maxDistance, float minDistance);
void platSound_SetSampleEffectsLevel(PlatSample* sample, float level);
// The sample's own reverb time; -1.0 when it takes the room's reverb.
float platSound_GetSampleReverbTime(PlatSample* sample);
void platSound_StartSample(PlatSample* sample);
void platSound_EndSample(PlatSample* sample);
int platSound_GetSampleStatus(PlatSample* sample);
// Tests: the gain and pan last sent, as 0-127.
int platSound_GetSampleVolume(PlatSample* sample);
int platSound_GetSamplePan(PlatSample* sample);
uint32_t platSound_GetSamplePlaybackRate(PlatSample* sample);

// --- 3D providers and the listener ----------------------------------------------
// The providers: index 0 "OpenAL Soft Default", 1 "OpenAL Soft HRTF". Null past the end.
// Neither name is part of the other, so a list of names can be searched.
const char* platSound_GetProviderName(uint32_t index);
// 0 on success (the provider's settings take effect on the driver), else an error code.
int platSound_OpenProvider(PlatSoundDriver* driver, uint32_t index);
void platSound_CloseProvider(PlatSoundDriver* driver);
int platSound_OpenListener(PlatSoundDriver* driver);  // 1, or 0 without an open provider
void platSound_CloseListener(PlatSoundDriver* driver);
void platSound_SetListenerPosition(PlatSoundDriver* driver, float x, float y, float z);
void platSound_SetListenerOrientation(PlatSoundDriver* driver, const float face[3], const float up[3]);
// The room now set, or -1 when the device has no reverb.
int platSound_GetRoomType(PlatSoundDriver* driver);
void platSound_SetRoomType(PlatSoundDriver* driver, uint32_t room);
void platSound_SetSpeakerType(PlatSoundDriver* driver, uint32_t type);
uint32_t platSound_GetSpeakerType(PlatSoundDriver* driver);

// --- file probes and streams ----------------------------------------------------
// Reads the file's format and length; the file is closed (io.Close) either way.
int platSound_Probe(const PlatSoundIo& io, void* user, PlatSoundInfo* out);
// Opens a stream on the file; the layer closes the file when the stream is
// closed (or here, on failure).
PlatStream* platSound_OpenStream(PlatSoundDriver* driver, const PlatSoundIo& io, void* user);
void platSound_CloseStream(PlatStream* stream);
void platSound_SetStreamVolume(PlatStream* stream, int volume);
void platSound_SetStreamPan(PlatStream* stream, int pan);
void platSound_SetStreamLoopCount(PlatStream* stream, int count);  // 0 loops until closed
void platSound_SetStreamPlaybackRate(PlatStream* stream, uint32_t rate);
void platSound_StartStream(PlatStream* stream);
void platSound_ServiceStream(PlatStream* stream);
int platSound_GetStreamStatus(PlatStream* stream);
uint32_t platSound_GetStreamLengthMs(PlatStream* stream);
int platSound_GetStreamVolume(PlatStream* stream);

// --- PCM queues (movie sound) ---------------------------------------------------
// Closing a driver closes its queues too: a caller that may outlive the
// driver checks that its driver is still the one open before it touches
// its queue again.
PlatSoundQueue* platSound_OpenQueue(PlatSoundDriver* driver, uint32_t rate, uint32_t channels);
void platSound_CloseQueue(PlatSoundQueue* queue);
// Appends interleaved 16-bit frames and keeps the queue playing; 1 or 0.
int platSound_QueuePcm(PlatSoundQueue* queue, const int16_t* data, uint32_t frames);
// Frames queued and not yet played.
uint32_t platSound_GetQueuedFrames(PlatSoundQueue* queue);
void platSound_SetQueueVolume(PlatSoundQueue* queue, int volume);
void platSound_PauseQueue(PlatSoundQueue* queue, int bPause);
