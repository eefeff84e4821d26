#include "Game/Main/mainVideo.h"

#include <cstdio>
#include <cstring>

#include "Game/Codex/codexMessage.h"
#include "Game/Gamelib/gameMixer.h"
#include "Render/renderMain.h"
#include "Render/renderOptions.h"
#include "base/stdDebug.h"
#include "platform/platMovie.h"
#include "platform/platSound.h"

uint32_t mainVideo_bStartup = 0;
MainVideoPlayback mainVideo_aPlaybackBuffers[MAINVIDEO_MAX_PLAYBACKS];

uint32_t mainVideo_bOpen = 0;
PlatMovie* mainVideo_pBink = nullptr;
uint32_t mainVideo_flags = 0;
CodexScript* mainVideo_pScript = nullptr;
uint32_t mainVideo_scriptArg = 0;
uint32_t mainVideo_pause = 0;
void* mainVideo_pLockedBuffer = nullptr;
uint32_t mainVideo_lockedPitch = 0;

namespace {

StdFileHandle mainVideo_hFile = 0;
// The display mode the game ran before the movie switched to its own; the
// driver records the movie's mode as the one in use, so it is kept here.
uint32_t mainVideo_restoreWidth = 0;
uint32_t mainVideo_restoreHeight = 0;
uint32_t mainVideo_restoreDepth = 0;
MainVideoEndedFn mainVideo_pfnEnded = nullptr;

// The movie's bytes come through the data files, so movies inside .kob
// archives play like loose ones.
void* mainVideo_HandleUser(StdFileHandle h)
{
    return reinterpret_cast<void*>(static_cast<uintptr_t>(h));
}

StdFileHandle mainVideo_UserHandle(void* pUser)
{
    return static_cast<StdFileHandle>(reinterpret_cast<uintptr_t>(pUser));
}

int mainVideo_FileRead(void* pUser, uint8_t* pBuffer, int size)
{
    if (size <= 0) return 0;
    return static_cast<int>(stdFile_Read(pBuffer, 1, static_cast<size_t>(size), mainVideo_UserHandle(pUser)));
}

int64_t mainVideo_FileSeek(void* pUser, int64_t offset, int whence)
{
    const StdFileHandle h = mainVideo_UserHandle(pUser);
    if (offset < INT32_MIN || offset > INT32_MAX) return -1;
    if (!stdFile_Seek(h, static_cast<long>(offset), whence)) return -1;
    return stdFile_Tell(h);
}

PlatMovieSource mainVideo_FileSource(StdFileHandle h)
{
    PlatMovieSource src;
    src.pUser = mainVideo_HandleUser(h);
    src.pfnRead = mainVideo_FileRead;
    src.pfnSeek = mainVideo_FileSeek;
    const long start = stdFile_Tell(h);
    if (stdFile_Seek(h, 0, SEEK_END)) src.size = stdFile_Tell(h);
    stdFile_Seek(h, start, SEEK_SET);
    return src;
}

// Movie sound goes to a PCM queue on the mixer's sound driver. The mixer
// shuts down before the movies, and its driver frees its queues as it
// closes, so a queue is touched only while the driver it was made on is
// still the mixer's.
struct MainVideoSound {
    PlatSoundDriver* pDriver;
    PlatSoundQueue* pQueue;
};

bool mainVideo_SoundAlive(const MainVideoSound* s)
{
    return s->pDriver && s->pDriver == gameMixer_GetDigitalDriver();
}

void* mainVideo_SoundOpen(void* pUser, uint32_t rate, uint32_t channels)
{
    PlatSoundDriver* pDriver = static_cast<PlatSoundDriver*>(pUser);
    if (!pDriver || pDriver != gameMixer_GetDigitalDriver()) return nullptr;
    PlatSoundQueue* pQueue = platSound_OpenQueue(pDriver, rate, channels);
    if (!pQueue) return nullptr;
    return new MainVideoSound{pDriver, pQueue};
}

void mainVideo_SoundQueue(void* pStream, const int16_t* pSamples, uint32_t numFrames)
{
    MainVideoSound* s = static_cast<MainVideoSound*>(pStream);
    if (mainVideo_SoundAlive(s)) platSound_QueuePcm(s->pQueue, pSamples, numFrames);
}

void mainVideo_SoundClose(void* pStream)
{
    MainVideoSound* s = static_cast<MainVideoSound*>(pStream);
    if (mainVideo_SoundAlive(s)) platSound_CloseQueue(s->pQueue);
    delete s;
}

// The mixer's digital driver as the movies' sound system; null (silent)
// when the mixer has no sound device.
const PlatMovieSoundSystem* mainVideo_MixerSound()
{
    static PlatMovieSoundSystem sound;
    PlatSoundDriver* pDriver = gameMixer_GetDigitalDriver();
    if (!pDriver) return nullptr;
    sound.pUser = pDriver;
    sound.pfnOpenStream = mainVideo_SoundOpen;
    sound.pfnQueue = mainVideo_SoundQueue;
    sound.pfnCloseStream = mainVideo_SoundClose;
    return &sound;
}

void mainVideo_SetMusicMuted(uint32_t bMuted)
{
    // Music and ambience fall silent under a movie and come back after it.
    if (gameMixer_pMixer) gameMixer_pMixer->SetMusicMuted(bMuted ? 1 : 0);
}

void mainVideo_TellScript(CodexScript* pScript, uint32_t arg)
{
    if (mainVideo_pfnEnded) mainVideo_pfnEnded(pScript, arg);
    else codexMessage_SendVideoEnded(pScript, arg);
}

// Pixel format and row size a bitmap's buffer really has: 32-bit types take
// the 32-bit copy, 16-bit types the 5-6-5 copy, anything else no copy.
bool mainVideo_BitmapFormat(const RenderBitmap* pBitmap, uint32_t* pFormat, uint32_t* pBytes)
{
    switch (pBitmap->pixelType) {
        case RENDER_BITMAP_ARGB8888:
        case RENDER_BITMAP_XRGB8888: *pFormat = PLATMOVIE_FORMAT_32, *pBytes = 4; return true;
        case RENDER_BITMAP_RGB565:
        case RENDER_BITMAP_ARGB4444:
        case RENDER_BITMAP_ARGB1555: *pFormat = PLATMOVIE_FORMAT_565, *pBytes = 2; return true;
        default: return false;
    }
}

void mainVideo_FreeRecord(MainVideoPlayback& p)
{
    platMovie_Close(p.bink);
    if (p.hFile) stdFile_Close(p.hFile);
    if (p.pBitmap) p.pBitmap->Release();
    p = MainVideoPlayback{};
}

}  // namespace

void mainVideo_SetEndedHandler(MainVideoEndedFn pfn)
{
    mainVideo_pfnEnded = pfn;
}

int mainVideo_Startup()
{
    for (MainVideoPlayback& p : mainVideo_aPlaybackBuffers) p = MainVideoPlayback{};
    mainVideo_bStartup = 1;
    return 1;
}

void mainVideo_Shutdown()
{
    mainVideo_CloseFullScreen();
    for (uint32_t curBuffer = 0; curBuffer < MAINVIDEO_MAX_PLAYBACKS; ++curBuffer) {
        MainVideoPlayback& p = mainVideo_aPlaybackBuffers[curBuffer];
        if (!p.bUsed) continue;
        STD_ASSERT(mainVideo_aPlaybackBuffers[curBuffer].pBitmap);
        STD_ASSERT(mainVideo_aPlaybackBuffers[curBuffer].bink);
        mainVideo_FreeRecord(p);
    }
    for (MainVideoPlayback& p : mainVideo_aPlaybackBuffers) p = MainVideoPlayback{};
    // A later start plays its first movie as the first start did: not held,
    // with no flags of the last movie, and telling the scripts itself.
    mainVideo_flags = 0;
    mainVideo_pause = 0;
    mainVideo_pLockedBuffer = nullptr;
    mainVideo_lockedPitch = 0;
    mainVideo_restoreWidth = mainVideo_restoreHeight = mainVideo_restoreDepth = 0;
    mainVideo_pfnEnded = nullptr;
    mainVideo_bStartup = 0;
}

int mainVideo_PlayFullScreen(const char* pName, uint32_t flags, CodexScript* pScript, uint32_t arg)
{
    if (mainVideo_bOpen) mainVideo_CloseFullScreen();
    platMovie_SetSoundSystem(mainVideo_MixerSound());

    // Movie names come from scripts too: the file layer keeps them below the
    // data roots.
    const StdFileHandle h = stdFile_Open(pName, "rb", FILE_CATEGORY_VIDEO);
    if (!h) return 0;
    PlatMovie* pMovie = platMovie_Open(mainVideo_FileSource(h), 0);
    if (!pMovie) {
        stdFile_Close(h);
        return 0;
    }
    mainVideo_pBink = pMovie;
    mainVideo_hFile = h;
    mainVideo_flags = flags;
    mainVideo_pScript = pScript;
    mainVideo_scriptArg = arg;

    mainVideo_restoreWidth = renderOptions.screenWidth;
    mainVideo_restoreHeight = renderOptions.screenHeight;
    mainVideo_restoreDepth = renderOptions.screenDepth;
    funcMain_SetResolution(MAINVIDEO_SCREEN_WIDTH, MAINVIDEO_SCREEN_HEIGHT, MAINVIDEO_SCREEN_DEPTH);
    // Both buffers black before the first frame.
    for (int i = 0; i < 2; ++i) {
        funcMain_Clear(1, 0);
        funcMain_Swap(0);
    }
    mainVideo_bOpen = 1;
    mainVideo_SetMusicMuted(1);
    return 1;
}

int mainVideo_UpdateFullScreen()
{
    if (!mainVideo_bOpen || !mainVideo_pBink) return 0;
    if (platMovie_Wait(mainVideo_pBink)) return 1;

    platMovie_DoFrame(mainVideo_pBink);
    RasterLockInfo info{};
    void* pPixels = funcMain_LockBuffer(&info);
    if (!pPixels) {
        // Without a screen the movie cannot be shown: end it as at its last
        // frame, so the display, the music and the waiting script come back.
        mainVideo_CloseFullScreen();
        return 0;
    }
    mainVideo_pLockedBuffer = pPixels;
    mainVideo_lockedPitch = info.pitch;

    // The copy follows the buffer the driver handed out, whatever mode was
    // asked for, so a 32-bit screen never gets half-sized rows or the reverse.
    const uint32_t format = info.depth == 32 ? PLATMOVIE_FORMAT_32 : PLATMOVIE_FORMAT_565;
    const uint32_t bytes = format == PLATMOVIE_FORMAT_32 ? 4 : 2;
    uint32_t width = info.pitch / bytes;
    if (info.width && info.width < width) width = info.width;
    const uint32_t height = info.height < MAINVIDEO_SCREEN_HEIGHT ? info.height : MAINVIDEO_SCREEN_HEIGHT;
    const uint32_t y = (mainVideo_flags & MAINVIDEO_FLAG_LOWER) ? MAINVIDEO_LOWER_LINES : 0;
    if (info.depth == 16 || info.depth == 32)
        platMovie_CopyToBuffer(mainVideo_pBink, pPixels, info.pitch, width, height, 0, y, format, 0);
    funcMain_UnlockBuffer();
    mainVideo_pLockedBuffer = nullptr;
    renderMain_Present(1);

    if (platMovie_IsLastFrame(mainVideo_pBink)) {
        mainVideo_CloseFullScreen();
        return 0;
    }
    if (!mainVideo_pause) platMovie_NextFrame(mainVideo_pBink);
    return 1;
}

void mainVideo_CloseFullScreen()
{
    if (mainVideo_bOpen) {
        platMovie_Close(mainVideo_pBink);
        mainVideo_pBink = nullptr;
        if (mainVideo_hFile) stdFile_Close(mainVideo_hFile);
        mainVideo_hFile = 0;
        mainVideo_bOpen = 0;
        mainVideo_SetMusicMuted(0);
        funcMain_SetResolution(mainVideo_restoreWidth, mainVideo_restoreHeight, mainVideo_restoreDepth);
        // The script is told last, with the movie already gone: it may start the next one.
        CodexScript* pScript = mainVideo_pScript;
        const uint32_t arg = mainVideo_scriptArg;
        mainVideo_pScript = nullptr;
        mainVideo_scriptArg = 0;
        if (pScript) mainVideo_TellScript(pScript, arg);
    }
    mainVideo_pLockedBuffer = nullptr;
}

void mainVideo_ForgetScript(const CodexScript* pScript)
{
    if (pScript && mainVideo_pScript == pScript) {
        mainVideo_pScript = nullptr;
        mainVideo_scriptArg = 0;
    }
}

int mainVideo_OpenPlayback(RenderBitmap* pBitmap, const char* pMovieFile, uint32_t bPreload, uint32_t bLoop,
                           uint32_t bUpdateTexture)
{
    uint32_t slot = 0;
    while (slot < MAINVIDEO_MAX_PLAYBACKS && mainVideo_aPlaybackBuffers[slot].bUsed) ++slot;
    if (slot == MAINVIDEO_MAX_PLAYBACKS) return -1;
    if (!pBitmap || pBitmap->refCount == 0xFFFF) return -1;

    // The name is taken as a path below the data roots, not searched in the
    // movies' folders.
    StdFileHandle h = stdFile_OpenPath(pMovieFile, "rb");
    if (!h) return -1;
    PlatMovie* pMovie = platMovie_Open(mainVideo_FileSource(h), bPreload ? PLATMOVIE_OPEN_PRELOAD : 0);
    if (!pMovie) {
        stdFile_Close(h);
        return -1;
    }
    if (bPreload) {
        stdFile_Close(h);  // all read: the file slot is free again
        h = 0;
    }
    MainVideoPlayback& p = mainVideo_aPlaybackBuffers[slot];
    // The playback draws into the bitmap for as long as it runs, so it holds
    // a reference: the material that lent the bitmap may be freed first.
    ++pBitmap->refCount;
    p.pBitmap = pBitmap;
    p.bink = pMovie;
    p.hFile = h;
    p.bPaused = 0;
    p.bLoop = bLoop;
    p.bUpdateTexture = bUpdateTexture;
    p.bUsed = 1;
    return static_cast<int>(slot);
}

void mainVideo_UpdatePlaybacks()
{
    for (MainVideoPlayback& p : mainVideo_aPlaybackBuffers) {
        if (!p.bUsed) continue;
        if (!p.bink || !p.pBitmap) {
            mainVideo_FreeRecord(p);
            continue;
        }
        if (platMovie_Wait(p.bink)) continue;

        platMovie_DoFrame(p.bink);
        RenderBitmap* bm = p.pBitmap;
        uint32_t format = 0, bytes = 0;
        if (bm->pPixels && mainVideo_BitmapFormat(bm, &format, &bytes)) {
            // Bitmap rows run bottom first; the movie is sized to the bitmap by
            // clipping, never written past it.
            platMovie_CopyToBuffer(p.bink, bm->pPixels, bm->width * bytes, bm->width, bm->height, 0, 0, format,
                                   PLATMOVIE_COPY_BOTTOMUP);
        }
        if (p.bUpdateTexture) {
            if (!bm->hTexture) funcTexture_PreCacheMipMap(bm);
            funcTexture_RecacheHandle(bm->hTexture);
        }

        if (platMovie_IsLastFrame(p.bink) && !p.bLoop) {
            mainVideo_FreeRecord(p);
        } else if (!p.bPaused) {
            platMovie_NextFrame(p.bink);
        }
    }
}

void mainVideo_ClosePlayback(int playbackHandle)
{
    if (!STD_ASSERT(playbackHandle >= 0 && playbackHandle < static_cast<int>(MAINVIDEO_MAX_PLAYBACKS))) return;
    MainVideoPlayback& p = mainVideo_aPlaybackBuffers[playbackHandle];
    if (!STD_ASSERT(mainVideo_aPlaybackBuffers[playbackHandle].bUsed)) return;
    STD_ASSERT(mainVideo_aPlaybackBuffers[playbackHandle].bink);
    STD_ASSERT(mainVideo_aPlaybackBuffers[playbackHandle].pBitmap);
    mainVideo_FreeRecord(p);
}

void mainVideo_SetPlaybackPaused(int playbackHandle, uint32_t bPaused)
{
    if (!STD_ASSERT(playbackHandle >= 0 && playbackHandle < static_cast<int>(MAINVIDEO_MAX_PLAYBACKS))) return;
    mainVideo_aPlaybackBuffers[playbackHandle].bPaused = bPaused;
}

void mainVideo_CloseAllPlaybacks()
{
    for (MainVideoPlayback& p : mainVideo_aPlaybackBuffers)
        if (p.bUsed) mainVideo_FreeRecord(p);
}
