#pragma once
// Movies: one full-screen movie at a time (the boot movies, the intro of a new
// game, movies scripts ask for), which presents its own frames in a 640 x 480
// display mode, and up to four movies played into bitmaps that the world uses
// as animated textures. The main sequence decides when a full-screen movie
// starts and what follows it; this module opens, advances, draws and closes
// the movies.

#include <cstdint>

#include "base/stdFile.h"

struct PlatMovie;
struct RenderBitmap;
struct CodexScript;

constexpr uint32_t MAINVIDEO_MAX_PLAYBACKS = 4;
constexpr uint32_t MAINVIDEO_FLAG_LOWER = 0x1;  // drawn 25 lines down the screen, else at the top
constexpr uint32_t MAINVIDEO_LOWER_LINES = 25;
constexpr uint32_t MAINVIDEO_SCREEN_WIDTH = 640;
constexpr uint32_t MAINVIDEO_SCREEN_HEIGHT = 480;
constexpr uint32_t MAINVIDEO_SCREEN_DEPTH = 16;

struct MainVideoPlayback {
    uint32_t bUsed;
    RenderBitmap* pBitmap;
    PlatMovie* bink;
    uint32_t bPaused;         // do not advance
    uint32_t bLoop;           // start again after the last frame instead of closing
    uint32_t bUpdateTexture;  // hand each new frame to the driver's texture
    StdFileHandle hFile;      // the open movie file, 0 once preloaded
};

extern uint32_t mainVideo_bStartup;
extern MainVideoPlayback mainVideo_aPlaybackBuffers[MAINVIDEO_MAX_PLAYBACKS];

// The full-screen movie.
extern uint32_t mainVideo_bOpen;
extern PlatMovie* mainVideo_pBink;
extern uint32_t mainVideo_flags;
extern CodexScript* mainVideo_pScript;  // told when the movie ends
extern uint32_t mainVideo_scriptArg;
extern uint32_t mainVideo_pause;        // while nonzero the movie holds its frame
extern void* mainVideo_pLockedBuffer;
extern uint32_t mainVideo_lockedPitch;

int mainVideo_Startup();
void mainVideo_Shutdown();

// 1 when the movie opened, 0 otherwise (nothing changed then).
int mainVideo_PlayFullScreen(const char* pName, uint32_t flags, CodexScript* pScript, uint32_t arg);
// 1 while the movie goes on; 0 when there is none or it has ended.
int mainVideo_UpdateFullScreen();
void mainVideo_CloseFullScreen();
// A script going away while the movie waits to tell it: the movie ends
// telling no one (the script host calls it as it destroys a script).
void mainVideo_ForgetScript(const CodexScript* pScript);

// Handle 0..3, or -1 when every record is in use or the movie cannot be opened.
int mainVideo_OpenPlayback(RenderBitmap* pBitmap, const char* pMovieFile, uint32_t bPreload, uint32_t bLoop,
                           uint32_t bUpdateTexture);
void mainVideo_UpdatePlaybacks();
void mainVideo_ClosePlayback(int playbackHandle);
void mainVideo_SetPlaybackPaused(int playbackHandle, uint32_t bPaused);
void mainVideo_CloseAllPlaybacks();

// Who hears that a full-screen movie ended (the script host's "videoended"
// event unless a test puts its own here; null puts that back).
using MainVideoEndedFn = void (*)(CodexScript* pScript, uint32_t arg);
void mainVideo_SetEndedHandler(MainVideoEndedFn pfn);
