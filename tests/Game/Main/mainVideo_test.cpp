/*
 * Runs the full-screen movies, the playbacks into bitmaps and the boot sequence against a
 * recording driver and a clock moved by hand. The fixture puts fakes into the driver's function
 * pointers. Each fake writes its call to one shared list, and so does the handler for ended
 * movies, so a test can check the order of mode changes, presents and script notices. Movies are
 * written into a temporary data tree, and the file system must be started after the files are in
 * place. The fixture's teardown stops the movies while the fakes are still bound, then puts the
 * real entries and options back.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Game/Main/mainPlatform.h"
#include "Game/Main/mainSequence.h"
#include "Game/Main/mainVideo.h"
#include "Game/Net/netGame.h"
#include "Render/renderBitmap.h"
#include "Render/renderMain.h"
#include "Render/renderOptions.h"
#include "base/stdClock.h"
#include "base/stdDebug.h"
#include "base/stdFile.h"
#include "base/stdIni.h"
#include "base/stdInput.h"
#include "platform/platMovie.h"
#include "platform/platTime.h"
#include "support/testGame.h"
#include "support/kobWriter.h"
#include "support/movieWriter.h"
#include "support/tempDataTree.h"
#include "support/testSandbox.h"

namespace {

// A driver of the test's own in the bound entries: it records the calls the
// movies make, keeps the locked frame buffer to look at, and records a new
// display mode as the mode in use, as the real driver does.
struct FakeScreen {
    // One line of text for each driver call or ended notice, in the order they came.
    std::vector<std::string> calls;
    std::vector<uint8_t> buffer;
    uint32_t width = 640, height = 480, depth = 16;
    // Makes the lock return null, as a driver that cannot give its frame buffer would.
    bool bFailLock = false;
    uint32_t nextTexture = 1;
};
// The driver entries are plain functions with no context argument, so the fakes reach the running
// test's screen through this pointer. It is null between tests, and no fake may be called then.
FakeScreen* mainVideoTest_pScreen = nullptr;

// A format may use fewer than the three numbers, since snprintf ignores the surplus ones. Lines
// are cut at 95 characters.
void Record(const char* fmt, unsigned a = 0, unsigned b = 0, unsigned c = 0)
{
    char line[96];
    std::snprintf(line, sizeof line, fmt, a, b, c);
    mainVideoTest_pScreen->calls.push_back(line);
}

int FakeSetResolution(uint32_t w, uint32_t h, uint32_t d)
{
    Record("SetResolution %u %u %u", w, h, d);
    // The movie code reads the mode to come back to from these options, so without this update a
    // second movie's saved mode could not be checked.
    renderOptions.screenWidth = static_cast<uint16_t>(w);
    renderOptions.screenHeight = static_cast<uint16_t>(h);
    renderOptions.screenDepth = static_cast<uint8_t>(d);
    return 1;
}
void FakeClear(uint32_t a, uint32_t b) { Record("Clear %u %u", a, b); }
uint32_t FakeSwap(uint32_t w)
{
    Record("Swap %u", w);
    return 1;
}
// The frame's depth comes from the test's screen and not from the mode last asked for, which lets
// a test hand out a 32-bit frame after a 16-bit mode was set. Each lock starts from a black frame,
// so a pixel that is not zero was drawn since that lock. The call is recorded even when the lock
// is made to fail.
void* FakeLock(RasterLockInfo* info)
{
    Record("Lock");
    FakeScreen& s = *mainVideoTest_pScreen;
    if (s.bFailLock) return nullptr;
    const uint32_t bpp = s.depth / 8;
    // Exactly the frame's size, so a copy past its end shows under the sanitizer.
    s.buffer.assign(static_cast<size_t>(s.width) * s.height * bpp, 0);
    *info = RasterLockInfo{s.buffer.data(), s.width * bpp, s.width, s.height, s.depth};
    return s.buffer.data();
}
void FakeUnlock() { Record("Unlock"); }
RasterTextureHandle FakePreCache(RenderBitmap* b)
{
    Record("PreCache");
    // Handles count up from 1, so a bitmap that has been through here holds a handle other than 0.
    b->hTexture = mainVideoTest_pScreen->nextTexture++;
    return b->hTexture;
}
RasterTextureHandle FakeRecache(RasterTextureHandle h)
{
    Record("Recache %u", h);
    return h;
}

struct EndedCall {
    CodexScript* pScript;
    uint32_t arg;
};
std::vector<EndedCall> mainVideoTest_ended;
void RecordEnded(CodexScript* pScript, uint32_t arg)
{
    mainVideoTest_ended.push_back({pScript, arg});
    // The notice also goes into the driver's list, so its place among the mode changes can be
    // checked.
    Record("ended %u", arg);
}

uint32_t mainVideoTest_now = 0;
uint32_t mainVideoTest_step = 0;
// Gives the time, then moves it on by the step. With a step of 0 the time stands still until a
// test changes it; with 1, code that waits for the clock to move gets out of its loop.
uint32_t TestClock()
{
    const uint32_t t = mainVideoTest_now;
    mainVideoTest_now += mainVideoTest_step;
    return t;
}

// A made-up address that is only compared, never followed: script 2 is 0x2000. Code that looked
// inside such a script would crash.
CodexScript* FakeScript(int n)
{
    return reinterpret_cast<CodexScript*>(static_cast<uintptr_t>(0x1000 * n));
}

struct MainVideoFixture : testing::Test {
    TempDataTree tree;
    FakeScreen screen;
    // These members take the real entries when the fixture is constructed, before SetUp binds the
    // fakes, so TearDown has the right ones to put back.
    decltype(funcMain_SetResolution) oldSetResolution = funcMain_SetResolution;
    decltype(funcMain_Clear) oldClear = funcMain_Clear;
    decltype(funcMain_Swap) oldSwap = funcMain_Swap;
    decltype(funcMain_LockBuffer) oldLock = funcMain_LockBuffer;
    decltype(funcMain_UnlockBuffer) oldUnlock = funcMain_UnlockBuffer;
    decltype(funcTexture_PreCacheMipMap) oldPreCache = funcTexture_PreCacheMipMap;
    decltype(funcTexture_RecacheHandle) oldRecache = funcTexture_RecacheHandle;
    RenderOptions oldOptions = renderOptions;

    void SetUp() override
    {
        ASSERT_TRUE(tree.Enter());
        ASSERT_TRUE(testGame_WriteFrontEndLayouts(tree));
        mainVideoTest_pScreen = &screen;
        funcMain_SetResolution = FakeSetResolution;
        funcMain_Clear = FakeClear;
        funcMain_Swap = FakeSwap;
        funcMain_LockBuffer = FakeLock;
        funcMain_UnlockBuffer = FakeUnlock;
        funcTexture_PreCacheMipMap = FakePreCache;
        funcTexture_RecacheHandle = FakeRecache;
        // The game's mode shares no value with the movies' 640 x 480 x 16, so width or depth alone
        // shows which of the two is in use.
        renderOptions.screenWidth = 1024;
        renderOptions.screenHeight = 768;
        renderOptions.screenDepth = 32;
        mainVideoTest_ended.clear();
        // A handler given before the start stays in place through it; a shutdown is what drops it.
        mainVideo_SetEndedHandler(RecordEnded);
        mainVideoTest_now = 10000;
        mainVideoTest_step = 0;
        platTime_SetSource(TestClock);
        stdDebug_nAssertions = 0;
        mainVideo_Startup();
    }
    void TearDown() override
    {
        // This comes first because a movie still open sets the old mode and tells its script as it
        // ends, which needs the fakes, the handler and the screen pointer.
        mainVideo_Shutdown();
        mainVideo_SetEndedHandler(nullptr);
        platTime_SetSource(nullptr);
        stdFile_Shutdown();
        funcMain_SetResolution = oldSetResolution;
        funcMain_Clear = oldClear;
        funcMain_Swap = oldSwap;
        funcMain_LockBuffer = oldLock;
        funcMain_UnlockBuffer = oldUnlock;
        funcTexture_PreCacheMipMap = oldPreCache;
        funcTexture_RecacheHandle = oldRecache;
        renderOptions = oldOptions;
        mainVideoTest_pScreen = nullptr;
    }

    // A failed assertion in here leaves only this helper and the test goes on, so a movie that
    // could not be written shows again as a failed open.
    void WriteMovie(const char* name, const MovieWriterFormat& format)
    {
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(movieWriter_Write(format, bytes));
        ASSERT_TRUE(tree.Write(name, bytes));
    }
    // Counts the file slots in use; a movie or playback that kept its file after ending leaves
    // this above zero.
    static uint32_t OpenFiles()
    {
        uint32_t n = 0;
        for (const StdFileSlot& s : stdFile_aOpenFiles) n += s.bInUse;
        return n;
    }
    // Matches the start of a line only, so "Lock" does not count "Unlock" lines, and
    // "SetResolution" finds them whatever the mode.
    std::vector<std::string> Calls(const std::string& prefix) const
    {
        std::vector<std::string> out;
        for (const std::string& c : screen.calls)
            if (c.compare(0, prefix.size(), prefix) == 0) out.push_back(c);
        return out;
    }
};

// Keeps the top 5, 6 and 5 bits of red, green and blue. For 0xFF8040 these are 31, 32 and 8, which
// pack to 0xF800 + 0x0400 + 0x0008 = 0xFC08.
uint16_t To565(uint32_t rgb)
{
    return static_cast<uint16_t>((((rgb >> 16) & 0xFF) >> 3) << 11 | (((rgb >> 8) & 0xFF) >> 2) << 5 | ((rgb & 0xFF) >> 3));
}

// A 16-bit pixel comes back as its raw 565 value, so it is compared with a To565 result; a 32-bit
// one comes back without its top byte. The buffer is filled by a lock, so one must have succeeded
// first, and the point must lie inside the screen.
uint32_t ScreenPixel(const FakeScreen& s, uint32_t x, uint32_t y)
{
    const uint32_t bpp = s.depth / 8;
    const uint8_t* p = &s.buffer[(static_cast<size_t>(y) * s.width + x) * bpp];
    if (bpp == 2) return static_cast<uint32_t>(p[0] | (p[1] << 8));
    return static_cast<uint32_t>((p[2] << 16) | (p[1] << 8) | p[0]);
}

}  // namespace

TEST_F(MainVideoFixture, AFullScreenMovieShowsEachFrameOnTimeThenRestoresTheModeAndTellsItsScript)
{
    MovieWriterFormat format;
    format.width = 640;
    format.height = 480;  // drawn 25 lines down: the rows below the screen are cut off
    format.numFrames = 3;
    format.fps = 10;
    WriteMovie("Video/intro.bik", format);
    stdFile_Startup();

    // The movie asks for a 16-bit mode in both rounds. In the second, the lock hands out a 32-bit
    // frame, and the pixels must follow the lock's depth.
    for (uint32_t depth : {16u, 32u}) {
        screen.calls.clear();
        screen.depth = depth;
        mainVideoTest_ended.clear();
        mainVideoTest_now = 10000;
        ASSERT_EQ(mainVideo_PlayFullScreen("intro.bik", MAINVIDEO_FLAG_LOWER, FakeScript(1), 77), 1);
        EXPECT_EQ(mainVideo_bOpen, 1u);
        // Opening draws no frame of the movie. It sets the mode, then clears and swaps twice, so
        // that two successive buffers are black around the picture.
        const std::vector<std::string> start(screen.calls.begin(), screen.calls.end());
        EXPECT_EQ(start, (std::vector<std::string>{"SetResolution 640 480 16", "Clear 1 0", "Swap 0", "Clear 1 0", "Swap 0"}));

        std::vector<int> answers;
        // At 10 frames a second a frame is due every 100 ms: they are drawn at 10000, 10100 and
        // 10200, and the updates at 10050 and 10150 come too early.
        for (uint32_t f = 0; f < 3; ++f) {
            answers.push_back(mainVideo_UpdateFullScreen());
            if (f == 0) {
                const uint32_t top = depth == 16 ? To565(movieWriter_FrameColor(0)) : movieWriter_FrameColor(0);
                EXPECT_EQ(ScreenPixel(screen, 100, 24), 0u) << depth;  // above the movie: still black
                EXPECT_EQ(ScreenPixel(screen, 100, 25), top) << depth;
                // Row 479 of the screen shows row 454 of the movie (479 - 25), which is in its
                // white bottom half. The 25 rows after it have no place on the screen.
                EXPECT_EQ(ScreenPixel(screen, 639, 479), depth == 16 ? 0xFFFFu : 0xFFFFFFu) << depth;
                EXPECT_EQ(mainVideo_pLockedBuffer, nullptr);
            }
            if (f < 2) {
                mainVideoTest_now += 50;
                EXPECT_EQ(mainVideo_UpdateFullScreen(), 1);  // not yet time: nothing drawn
                mainVideoTest_now += 50;
            }
        }
        // The update that draws the third frame also closes the movie, so it already answers 0.
        EXPECT_EQ(answers, (std::vector<int>{1, 1, 0}));
        // Five updates ran but only three locked the screen: one that comes too early leaves the
        // frame buffer alone.
        EXPECT_EQ(Calls("Lock").size(), 3u);
        EXPECT_EQ(Calls("Swap 1").size(), 3u);  // each frame presents itself
        EXPECT_EQ(mainVideo_bOpen, 0u);
        EXPECT_EQ(Calls("SetResolution").back(), "SetResolution 1024 768 32");
        ASSERT_EQ(mainVideoTest_ended.size(), 1u);
        EXPECT_EQ(mainVideoTest_ended[0].pScript, FakeScript(1));
        EXPECT_EQ(mainVideoTest_ended[0].arg, 77u);
        EXPECT_EQ(mainVideo_UpdateFullScreen(), 0);  // no movie
        EXPECT_EQ(OpenFiles(), 0u);
    }
    EXPECT_EQ(stdDebug_nAssertions, 0u);
}

TEST_F(MainVideoFixture, AMovieThatCannotBeOpenedChangesNothing)
{
    std::vector<uint8_t> noise(3000);
    // A fixed pattern and not random bytes, so each run sees the same file. It starts 11, 48, 85
    // and wraps at 256.
    for (size_t i = 0; i < noise.size(); ++i) noise[i] = static_cast<uint8_t>(i * 37 + 11);
    ASSERT_TRUE(tree.Write("Video/noise.bik", noise));
    std::vector<uint8_t> good;
    ASSERT_TRUE(movieWriter_Write(MovieWriterFormat{}, good));
    // The first 100 bytes of a good movie: it starts as a movie should and then ends too soon.
    ASSERT_TRUE(tree.Write("Video/cut.bik", std::vector<uint8_t>(good.begin(), good.begin() + 100)));
    // A good movie outside the movies' folder, so only its path can be the reason it is refused.
    ASSERT_TRUE(tree.Write("outside.bik", good));
    stdFile_Startup();

    const std::string outside = tree.Abs("outside.bik");
    for (const char* name : {"missing.bik", "noise.bik", "cut.bik", "", outside.c_str(), "..\\outside.bik", "C:\\outside.bik"}) {
        EXPECT_EQ(mainVideo_PlayFullScreen(name, 0, FakeScript(2), 5), 0) << name;
        EXPECT_EQ(mainVideo_PlayFullScreen(nullptr, 0, nullptr, 0), 0);
    }
    // The movie must be opened and accepted before the display is touched; otherwise a bad name
    // would make the screen change mode for nothing.
    EXPECT_TRUE(screen.calls.empty());
    EXPECT_TRUE(mainVideoTest_ended.empty());  // the caller tells the script
    EXPECT_EQ(mainVideo_bOpen, 0u);
    EXPECT_EQ(OpenFiles(), 0u);
}

TEST_F(MainVideoFixture, ANewMovieEndsTheOneRunningAndTellsItsScriptFirst)
{
    WriteMovie("Video/a.bik", MovieWriterFormat{});
    // Movies are found in the data files' archives too.
    std::vector<uint8_t> b;
    ASSERT_TRUE(movieWriter_Write(MovieWriterFormat{}, b));
    // The archive holds the name in lower case with its folder, while the test asks for "B.BIK",
    // so the search must ignore case there too.
    ASSERT_TRUE(tree.Write("movies.kob", KobWriter().Add("video/b.bik", b).Build()));
    stdFile_Startup();

    ASSERT_EQ(mainVideo_PlayFullScreen("a.bik", 0, FakeScript(1), 1), 1);
    EXPECT_EQ(mainVideo_UpdateFullScreen(), 1);
    // From here the list holds just what the second movie causes, beginning with the end of the
    // first.
    screen.calls.clear();
    ASSERT_EQ(mainVideo_PlayFullScreen("B.BIK", 0, FakeScript(2), 2), 1);
    // The first movie's display mode and script come back before the second starts.
    const std::vector<std::string> want = {"SetResolution 1024 768 32", "ended 1", "SetResolution 640 480 16"};
    // The comparison below takes the first three entries, so there must be at least three.
    ASSERT_GE(screen.calls.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(screen.calls.begin(), screen.calls.begin() + 3), want);
    EXPECT_EQ(mainVideo_UpdateFullScreen(), 1);

    mainVideo_CloseFullScreen();
    ASSERT_EQ(mainVideoTest_ended.size(), 2u);
    EXPECT_EQ(mainVideoTest_ended[1].pScript, FakeScript(2));
    EXPECT_EQ(mainVideoTest_ended[1].arg, 2u);
    // The mode after the movies is the game's, not the first movie's.
    EXPECT_EQ(renderOptions.screenWidth, 1024u);
    EXPECT_EQ(renderOptions.screenDepth, 32u);
    mainVideo_CloseFullScreen();  // nothing open: nothing happens
    EXPECT_EQ(mainVideoTest_ended.size(), 2u);
    EXPECT_EQ(OpenFiles(), 0u);
}

TEST_F(MainVideoFixture, AScreenThatCannotBeLockedEndsTheMovieCleanly)
{
    WriteMovie("Video/a.bik", MovieWriterFormat{});
    stdFile_Startup();
    ASSERT_EQ(mainVideo_PlayFullScreen("a.bik", 0, FakeScript(3), 9), 1);
    // Set after the movie has opened, so it is the first frame that fails and not the start.
    screen.bFailLock = true;
    EXPECT_EQ(mainVideo_UpdateFullScreen(), 0);
    EXPECT_EQ(mainVideo_bOpen, 0u);
    EXPECT_EQ(renderOptions.screenWidth, 1024u);
    ASSERT_EQ(mainVideoTest_ended.size(), 1u);
    EXPECT_EQ(mainVideoTest_ended[0].arg, 9u);
    // A lock that failed must not be paired with an unlock.
    EXPECT_TRUE(Calls("Unlock").empty());
}

TEST_F(MainVideoFixture, ShutdownEndsTheMovieAndEveryPlayback)
{
    WriteMovie("Video/a.bik", MovieWriterFormat{});
    WriteMovie("tex.bik", MovieWriterFormat{});
    stdFile_Startup();
    RenderBitmap* bm = renderBitmap_CreateBlank(32, 24, RENDER_BITMAP_RGB565);
    ASSERT_NE(bm, nullptr);
    ASSERT_EQ(mainVideo_PlayFullScreen("a.bik", 0, FakeScript(4), 4), 1);
    // The answer is the playback's slot, here the first. A playback's name is taken from the root
    // of the data tree, whereas the full-screen name above is looked for under Video.
    ASSERT_EQ(mainVideo_OpenPlayback(bm, "tex.bik", 0, 1, 0), 0);
    mainVideo_Shutdown();
    EXPECT_EQ(mainVideo_bOpen, 0u);
    ASSERT_EQ(mainVideoTest_ended.size(), 1u);
    EXPECT_EQ(mainVideo_aPlaybackBuffers[0].bUsed, 0u);
    EXPECT_EQ(OpenFiles(), 0u);
    EXPECT_EQ(stdDebug_nAssertions, 0u);
    // The playback held the bitmap too and let go of it at the shutdown, so this gives up the
    // test's own reference.
    bm->Release();
}

// A start after a shutdown plays its first movie as the first start did:
// not held by the pause the last movie had, without its flags, and telling
// the movie's script through the script host, not through a handler the
// first start was given.
TEST_F(MainVideoFixture, AStartAfterShutdownKeepsNoPauseFlagsNorEndedHandler)
{
    WriteMovie("Video/a.bik", MovieWriterFormat{});
    stdFile_Startup();
    ASSERT_EQ(mainVideo_PlayFullScreen("a.bik", MAINVIDEO_FLAG_LOWER, FakeScript(1), 1), 1);
    // Set directly while the movie runs, to leave something behind that the next start must clear.
    mainVideo_pause = 1;
    mainVideo_Shutdown();
    // The shutdown still tells the movie's script through the handler, so it must end the movie
    // before it drops the handler.
    ASSERT_EQ(mainVideoTest_ended.size(), 1u);
    mainVideoTest_ended.clear();

    ASSERT_EQ(mainVideo_Startup(), 1);
    EXPECT_EQ(mainVideo_pause, 0u);
    EXPECT_EQ(mainVideo_flags, 0u);
    // No handler is given after this second start, so a notice in the test's list could only come
    // from the old one.
    ASSERT_EQ(mainVideo_PlayFullScreen("a.bik", 0, FakeScript(2), 2), 1);
    mainVideo_CloseFullScreen();
    EXPECT_TRUE(mainVideoTest_ended.empty());
    EXPECT_EQ(stdDebug_nAssertions, 0u);
}

// The script a movie plays for may go while it plays (a quit ends the game
// before the movies): the movie then ends telling no one.
TEST_F(MainVideoFixture, AMoviesScriptThatWentIsNotToldItEnded)
{
    WriteMovie("Video/a.bik", MovieWriterFormat{});
    stdFile_Startup();
    ASSERT_EQ(mainVideo_PlayFullScreen("a.bik", 0, FakeScript(5), 5), 1);
    mainVideo_ForgetScript(FakeScript(6));  // another script: the movie's stays
    mainVideo_CloseFullScreen();
    ASSERT_EQ(mainVideoTest_ended.size(), 1u);
    EXPECT_EQ(mainVideoTest_ended[0].pScript, FakeScript(5));

    ASSERT_EQ(mainVideo_PlayFullScreen("a.bik", 0, FakeScript(5), 5), 1);
    // Now it is the movie's own script that goes. The movie keeps playing, and the count of
    // notices stays at the one from the first half.
    mainVideo_ForgetScript(FakeScript(5));
    mainVideo_Shutdown();
    EXPECT_EQ(mainVideo_bOpen, 0u);
    EXPECT_EQ(mainVideoTest_ended.size(), 1u);
    EXPECT_EQ(renderOptions.screenWidth, 1024u);
    EXPECT_EQ(OpenFiles(), 0u);
}

TEST_F(MainVideoFixture, PlaybacksFillTheirBitmapsUntilTheLastFrameUnlessTheyLoop)
{
    MovieWriterFormat format;
    format.numFrames = 3;
    format.fps = 10;
    WriteMovie("Textures/screen.bik", format);
    stdFile_Startup();

    // A 32-bit bitmap, a 16-bit one smaller than the movie (cut to fit), one looping, one preloaded.
    RenderBitmap* aBitmaps[4] = {
        renderBitmap_CreateBlank(32, 24, RENDER_BITMAP_ARGB8888), renderBitmap_CreateBlank(16, 8, RENDER_BITMAP_RGB565),
        renderBitmap_CreateBlank(32, 24, RENDER_BITMAP_RGB565), renderBitmap_CreateBlank(32, 24, RENDER_BITMAP_XRGB8888)};
    struct Case {
        uint32_t bPreload, bLoop, bUpdateTexture;
    };
    // In the order of the bitmaps above. Slots are given out lowest first, so case i must land in
    // slot i and the later checks can use the same index.
    const Case cases[4] = {{0, 0, 1}, {0, 0, 0}, {0, 1, 0}, {1, 0, 0}};
    for (int i = 0; i < 4; ++i) {
        ASSERT_NE(aBitmaps[i], nullptr);
        // The file was written as Textures/screen.bik; a backslash and other capitals must still
        // find it.
        EXPECT_EQ(mainVideo_OpenPlayback(aBitmaps[i], "textures\\SCREEN.bik", cases[i].bPreload, cases[i].bLoop,
                                         cases[i].bUpdateTexture),
                  i);
    }
    EXPECT_EQ(OpenFiles(), 3u);  // the preloaded one gave its file back
    EXPECT_EQ(mainVideo_OpenPlayback(aBitmaps[0], "textures\\screen.bik", 0, 0, 0), -1);  // all four in use
    // The movies' own folder is not searched for a playback.
    mainVideo_ClosePlayback(3);
    // Slot 3 was freed just before, so the refusal comes from the name and not from a lack of
    // slots.
    EXPECT_EQ(mainVideo_OpenPlayback(aBitmaps[3], "screen.bik", 0, 0, 0), -1);
    EXPECT_EQ(mainVideo_OpenPlayback(aBitmaps[3], "textures\\screen.bik", 1, 0, 0), 3);

    mainVideo_UpdatePlaybacks();
    // Bitmap rows run bottom first: the movie's top half is at the high rows.
    uint32_t top = 0, bottom = 0;
    // Row 23 is the last of 24, and each row has 32 pixels of 4 bytes, so column 3 is at byte (736
    // + 3) * 4 = 2956.
    std::memcpy(&top, aBitmaps[0]->pPixels + (23 * 32 + 3) * 4, 4);
    std::memcpy(&bottom, aBitmaps[0]->pPixels + (0 * 32 + 3) * 4, 4);
    // The movie has no alpha of its own, so the bitmap's pixels must be written opaque.
    EXPECT_EQ(top, 0xFF000000u | movieWriter_FrameColor(0));
    EXPECT_EQ(bottom, 0xFFFFFFFFu);
    uint16_t small = 0;
    // Row 7, column 15 is the last pixel of the 16 x 8 bitmap, at byte 254 of 256, so a copy that
    // stopped short would miss it.
    std::memcpy(&small, aBitmaps[1]->pPixels + (7 * 16 + 15) * 2, 2);
    EXPECT_EQ(small, To565(movieWriter_FrameColor(0)));  // the movie's top-left 16 x 8, all its top half
    // Only the first playback asked for its texture to be kept up to date, so the other three add
    // no call here.
    EXPECT_EQ(Calls("PreCache").size(), 1u);
    EXPECT_EQ(Calls("Recache").size(), 1u);

    // Twenty steps of 100 ms are far more than the three frames need: the three plain playbacks
    // end and free their slots, while the looping one goes round several times.
    for (int f = 0; f < 20; ++f) {
        mainVideoTest_now += 100;
        mainVideo_UpdatePlaybacks();
    }
    EXPECT_EQ(mainVideo_aPlaybackBuffers[0].bUsed, 0u);
    EXPECT_EQ(mainVideo_aPlaybackBuffers[1].bUsed, 0u);
    EXPECT_EQ(mainVideo_aPlaybackBuffers[2].bUsed, 1u);  // looping: never freed
    EXPECT_EQ(mainVideo_aPlaybackBuffers[3].bUsed, 0u);
    EXPECT_EQ(Calls("PreCache").size(), 1u);  // made once, then reloaded each frame
    // One reload for each of the three frames and none after the playback has ended.
    EXPECT_EQ(Calls("Recache").size(), 3u);
    EXPECT_EQ(OpenFiles(), 1u);

    // Paused, a playback holds its frame.
    mainVideo_SetPlaybackPaused(2, 1);
    // Taken after the pause is set; five more frame times must then leave the number as it is.
    const uint32_t held = platMovie_GetFrameNum(mainVideo_aPlaybackBuffers[2].bink);
    for (int f = 0; f < 5; ++f) {
        mainVideoTest_now += 100;
        mainVideo_UpdatePlaybacks();
    }
    EXPECT_EQ(platMovie_GetFrameNum(mainVideo_aPlaybackBuffers[2].bink), held);
    mainVideo_CloseAllPlaybacks();
    EXPECT_EQ(mainVideo_aPlaybackBuffers[2].bUsed, 0u);
    EXPECT_EQ(OpenFiles(), 0u);
    EXPECT_EQ(stdDebug_nAssertions, 0u);
    for (RenderBitmap* bm : aBitmaps) bm->Release();
}

TEST_F(MainVideoFixture, APlaybackHoldsItsBitmapUntilItEnds)
{
    MovieWriterFormat format;
    format.numFrames = 3;
    format.fps = 10;
    WriteMovie("Textures/screen.bik", format);
    stdFile_Startup();
    RenderBitmap* bm = renderBitmap_CreateBlank(32, 24, RENDER_BITMAP_ARGB8888);
    ASSERT_NE(bm, nullptr);
    ASSERT_EQ(mainVideo_OpenPlayback(bm, "textures\\screen.bik", 0, 0, 0), 0);
    // One reference is the test's and one is the playback's own.
    EXPECT_EQ(bm->refCount, 2);
    // The material that lent the bitmap goes; the movie still draws into it
    // (the sanitizers see a write to a freed bitmap) and lets it go at its end.
    bm->Release();
    for (int f = 0; f < 10; ++f) {
        mainVideoTest_now += 100;
        mainVideo_UpdatePlaybacks();
    }
    EXPECT_EQ(mainVideo_aPlaybackBuffers[0].bUsed, 0u);
    // The slot drops its pointer along with its reference. The bitmap is gone by now, so the test
    // must not touch it again.
    EXPECT_EQ(mainVideo_aPlaybackBuffers[0].pBitmap, nullptr);
    EXPECT_EQ(stdDebug_nAssertions, 0u);
}

TEST_F(MainVideoFixture, TheBootMoviesPlayInTurnAndASkipKeyOpensTheGame)
{
    MovieWriterFormat format;
    format.numFrames = 2;
    format.fps = 100;
    WriteMovie("Video/logo.bik", format);
    stdFile_Startup();
    mainVideoTest_step = 1;  // the frame clock waits for the millisecond to move
    const int ESCAPE = 0x01;

    struct Case {
        bool bTrailer;
        uint32_t bCutscenes;
        int skipAt;  // boot stage at which Escape is pressed, 0 none
    };
    // In turn: the second movie is skipped, the first is skipped, there is no trailer, and
    // cutscenes are turned off.
    for (Case c : {Case{true, 1, 2}, Case{true, 1, 1}, Case{false, 1, 0}, Case{true, 0, 0}}) {
        // The tree is shared by all four cases, so each one puts the trailer there or takes it
        // away. The result of remove is ignored, as the file may already be gone.
        if (c.bTrailer) WriteMovie("Video/trailer.bik", format);
        else std::remove(tree.Abs("Video/trailer.bik").c_str());
        // These are globals that the last case left with the game open, so each case starts them
        // afresh.
        mainSequence = MainSequence{};
        mainSequence_bootStage = MAINSEQUENCE_BOOT_START;
        mainPlatform_bCutscenes = c.bCutscenes;
        mainPlatform_minFrameMs = 0;
        netGame = NetGame{};
        stdClock.Start();
        screen.calls.clear();

        std::vector<uint32_t> stages;  // the boot stages passed through, in order
        // Notes a stage only when it differs from the last one, so many frames spent in one stage
        // give a single entry.
        auto note = [&] {
            if (stages.empty() || stages.back() != mainSequence_bootStage) stages.push_back(mainSequence_bootStage);
        };
        // The limit keeps a boot that never gets to the running stage from hanging the test; the
        // list of stages then fails to match.
        for (int f = 0; f < 400 && mainSequence_bootStage != MAINSEQUENCE_BOOT_RUNNING; ++f) {
            if (c.skipAt && mainSequence_bootStage == static_cast<uint32_t>(c.skipAt)) {
                EXPECT_EQ(mainSequence.mode, MAINSEQUENCE_MODE_MOVIE);
                EXPECT_EQ(mainVideo_bOpen, 1u);
                // The key counts as pressed in this frame when its press number equals the frame
                // count, so both are set to 3.
                stdInput_frameCount = 3;
                stdInput_aKeys[ESCAPE].pressFrame = 3;
                mainSequence.UpdateMovieSequence();
                stdInput_frameCount = 0;
                // The skip uses up the key press. If it stayed, the same press could skip the next
                // movie as well.
                EXPECT_EQ(stdInput_aKeys[ESCAPE].pressFrame, 0u);
                // Escape is pressed once in each case; any movie after that plays to its end.
                c.skipAt = 0;
            } else {
                mainSequence.Frame(0);
                // A movie swaps the buffers itself as it draws a frame, so the game's own present
                // must be left out while one is open.
                if (mainVideo_bOpen) {
                    EXPECT_EQ(mainSequence_frameSteps & MAINSEQUENCE_STEP_PRESENT, 0u);
                }
            }
            note();
        }
        // A skip ends just the movie that is playing: with Escape at stage 1 the trailer's stage 2
        // is still passed through. Without cutscenes the boot goes straight to 4, the running
        // stage.
        const std::vector<uint32_t> want = !c.bCutscenes ? std::vector<uint32_t>{4}
                                           : c.bTrailer  ? std::vector<uint32_t>{1, 2, 4}
                                                         : std::vector<uint32_t>{1, 4};
        EXPECT_EQ(stages, want) << c.bTrailer << c.bCutscenes;
        EXPECT_EQ(mainSequence.bGameOpened, 1u);
        EXPECT_EQ(mainSequence.mode, MAINSEQUENCE_MODE_MENU);
        EXPECT_EQ(mainVideo_bOpen, 0u);
        EXPECT_EQ(renderOptions.screenWidth, 1024u);
        // Each movie that played switched the mode and switched it back.
        EXPECT_EQ(Calls("SetResolution").size(), 2 * (want.size() - 1));
        // The modules opened by this case must close before the next one replaces the sequence and
        // the net game.
        testGame_CloseGameModules();
    }
    // The last case turned cutscenes off; they are turned on again for the tests that follow.
    mainPlatform_bCutscenes = 1;
    EXPECT_EQ(stdDebug_nAssertions, 0u);
}
