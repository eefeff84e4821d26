// The console on its own layout: lines split into a command word and the
// rest, the history of 32 lines and the keys that walk it, Tab completion in
// the table's order, and the display and diagnostic commands.

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Game/Main/mainPlatform.h"
#include "Game/Net/netMessage.h"
#include "Game/UI/cuiConsole.h"
#include "Game/UI/cuiFps.h"
#include "Game/UI/cuiStatusBar.h"
#include "Render/renderMain.h"
#include "Render/renderOptions.h"
#include "UI/uiEdit.h"
#include "UI/uiMenu.h"
#include "UI/uiTextBox.h"
#include "base/stdClock.h"
#include "base/stdDebug.h"
#include "base/stdHashtable.h"
#include "platform/platClipboard.h"
#include "platform/platFile.h"
#include "support/uiTestKit.h"

namespace {

std::string g_clipboard;
bool g_clipboardOpen = true;

// Hook for platClipboard_SetHook. A closed clipboard gives false and leaves *pOut alone, while an
// open but empty one gives true and an empty string; the paste test goes through both.
bool FakeClipboard(std::string* pOut)
{
    if (!g_clipboardOpen) return false;
    *pOut = g_clipboard;
    return true;
}

// Reads a file of the source tree byte for byte. A file that can't be opened gives an empty string
// and no error, so the caller has to check for that, as SetUp does.
std::string ReadSource(const char* relative)
{
    std::ifstream in(std::string(CORVANE_SOURCE_DIR) + "/" + relative, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Gives each test a freshly started console whose printed lines land in a text box of the test's
// own. The console's settings are globals, so SetUp saves or zeroes them and TearDown puts them
// back; a test that changes another global has to restore it itself.
class ConsoleTest : public testing::Test {
protected:
    void SetUp() override
    {
        uiTestKit_Startup();
        // The game's own layout, with a font and the bar's pictures under the names it gives.
        uiTestKit_AddFont("DefaultFont10.kfd");
        uiTestKit_AddTga("consoleBar.tga", 16, 16, 0xFF202020);
        uiTestKit_AddTga("consoleBarEnd.tga", 16, 16, 0xFF202020);
        // The text is kept in a member because the memory file is registered with a pointer into
        // it: the bytes stay in place until TearDown has removed the file.
        layout = ReadSource("data/tree/Ui/console.kui");
        ASSERT_FALSE(layout.empty());
        platFile_AddMemoryFile("ui\\console.kui", layout.data(), layout.size());
        out = new UiTextBox();
        cuiStatusBar_pOutput = out;
        savedOptions = renderOptions;
        mainPlatform_minFrameMs = 0;
        // Counted from here, so that the check at the end of TearDown covers the console's start,
        // the test's body and the shutdown.
        stdDebug_nAssertions = 0;
        ASSERT_EQ(cuiConsole_Startup(), 1);
    }
    void TearDown() override
    {
        // The console goes down while its output box still exists, and the global pointer is
        // cleared before the box is deleted, so nothing can print into freed memory.
        cuiConsole_Shutdown();
        cuiFps_Show(0);
        platClipboard_SetHook(nullptr);
        cuiStatusBar_pOutput = nullptr;
        delete out;
        renderOptions = savedOptions;
        mainPlatform_minFrameMs = 0;
        // Undoes a pause or a time scale a test has left in the global clock.
        stdClock = StdClock{};
        platFile_RemoveMemoryFile("ui\\console.kui");
        uiTestKit_Shutdown();
        // Comes last so that an assertion raised during the shutdown fails the test too.
        EXPECT_EQ(stdDebug_nAssertions, 0u);
    }
    // Copies the box's lines out as strings, so they stay valid after the next Clear. An item
    // without text counts as an empty line.
    std::vector<std::string> Lines() const
    {
        std::vector<std::string> v;
        for (int32_t i = 0; i < out->numItems; ++i)
            if (UiTextItem* it = out->GetItem(i)) v.push_back(it->pText ? it->pText : "");
        return v;
    }
    std::string Last() const
    {
        auto v = Lines();
        return v.empty() ? std::string() : v.back();
    }
    // Runs a line and gives what it printed.
    std::vector<std::string> Run(const std::string& line)
    {
        // Emptied first, so the result holds this line's output and nothing older. The return
        // value of Execute is dropped here; tests that need it call Execute themselves.
        out->Clear();
        cuiConsole_Execute(line.c_str());
        return Lines();
    }
    // Takes a character code, so control keys go in by number: 9 is Tab and 27 is Escape.
    void Key(int c)
    {
        // As the entry line takes a typed character: its own handling first,
        // then the console's.
        cuiConsole_pEditBox->OnChar(c);
    }
    // Returns a copy, which matters where the entry's text is run again: running a line empties
    // the entry.
    std::string Entry() const { return cuiConsole_pEditBox->GetText(); }

    std::string layout;
    UiTextBox* out = nullptr;
    RenderOptions savedOptions{};
};

TEST_F(ConsoleTest, StartupLoadsTheLayoutClosedAndRegistersEveryWordAndThePlayerCommands)
{
    ASSERT_NE(cuiConsole_pMenu, nullptr);
    ASSERT_NE(cuiConsole_pEditBox, nullptr);
    EXPECT_FALSE(cuiConsole_IsOpen());
    for (const char* w : {"commands", "maxfps", "idkfa", "freeammo", "endgame", "humanity", "stcmd2"})
        EXPECT_NE(stdHashtable_Find(cuiConsole_pCheats, w), nullptr) << w;
    // Two words may share one handler, so the table's values are compared and not its keys.
    EXPECT_EQ(stdHashtable_Find(cuiConsole_pCheats, "idkfa"), stdHashtable_Find(cuiConsole_pCheats, "freeammo"));
    // The player commands are the same handlers, and nothing else is one.
    for (const char* w : {"aura", "ping", "rename", "humanity"})
        EXPECT_EQ(stdHashtable_Find(cuiConsole_pCommands, w), stdHashtable_Find(cuiConsole_pCheats, w)) << w;
    EXPECT_EQ(stdHashtable_Find(cuiConsole_pCommands, "maxfps"), nullptr);

    // "commands" prints the table's words in bucket order, each once.
    const auto words = Run("commands");
    // The expected list is read from the table itself, bucket by bucket and down each chain, so
    // the test doesn't depend on how the words hash. Comparing its length with numEntries shows
    // that the walk missed nothing.
    std::vector<std::string> walk;
    for (uint32_t b = 0; b < cuiConsole_pCheats->numBuckets; ++b)
        for (StdHashtableNode* n = cuiConsole_pCheats->apBuckets[b]; n; n = n->pNext) walk.push_back(n->pKey);
    EXPECT_EQ(words, walk);
    EXPECT_EQ(words.size(), static_cast<size_t>(cuiConsole_pCheats->numEntries));

    // A second start after a shutdown is a first start again.
    Run("maxfps 10");
    // The lines run above have left a history, so the zeros after the restart show that it was
    // really emptied.
    cuiConsole_Shutdown();
    EXPECT_EQ(cuiConsole_pMenu, nullptr);
    ASSERT_EQ(cuiConsole_Startup(), 1);
    EXPECT_EQ(cuiConsole_numHistory, 0);
    EXPECT_EQ(cuiConsole_historyPos, 0);
}

TEST_F(ConsoleTest, ALineIsAWordAndTheRestOnlyTheWordLowerCasedUnknownWordsAreRefused)
{
    EXPECT_EQ(cuiConsole_Execute("ECHO Keeps Its Case"), 1);
    EXPECT_EQ(Last(), "Keeps Its Case");
    // A comma ends the word just as a blank does, and the rest stops at the first line end, so
    // "not this" is neither printed nor run.
    EXPECT_EQ(Run("echo,comma first\r\nnot this"), (std::vector<std::string>{"comma first"}));
    out->Clear();
    EXPECT_EQ(cuiConsole_Execute("nosuchword 1 2"), 0);
    EXPECT_EQ(Last(), "Unrecognized command");
    out->Clear();
    // A line of nothing but separators is refused like an unknown word, but without a message.
    EXPECT_EQ(cuiConsole_Execute(" \t, "), 0);
    EXPECT_TRUE(Lines().empty());

    // A line of 300 characters is read as its first 255.
    const std::string longLine = "echo " + std::string(295, 'x');
    // "echo " takes 5 of the 255 characters read, which leaves 250 of the 295 x's to print.
    const auto printed = Run(longLine);
    ASSERT_EQ(printed.size(), 1u);
    EXPECT_EQ(printed[0], std::string(250, 'x'));
    // The history keeps the line as it was run, so recalling it runs the same.
    EXPECT_EQ(std::string(cuiConsole_aHistory[0]), longLine.substr(0, 255));
    // A line as long as the entry takes comes back whole from the history
    // keys, so it runs again as it ran.
    const std::string typed = "echo " + std::string(200, 'y');
    const auto typedPrinted = Run(typed);
    cuiConsole_Open();
    // After a new line the position is 1, so one step down reaches entry 0, the line just run.
    Key(']');
    EXPECT_EQ(Entry(), typed);
    EXPECT_EQ(Run(Entry()), typedPrinted);

    // Running a line closes the console and empties its entry.
    cuiConsole_Open();
    EXPECT_TRUE(cuiConsole_IsOpen());
    cuiConsole_pEditBox->SetText("echo hi");
    cuiConsole_Execute(cuiConsole_pEditBox->GetText());
    EXPECT_FALSE(cuiConsole_IsOpen());
    EXPECT_EQ(Entry(), "");
    EXPECT_EQ(Last(), "hi");
}

TEST_F(ConsoleTest, PlayerCommandsRunOnlyFromTheirOwnTableAndLeaveTheHistory)
{
    EXPECT_EQ(cuiConsole_ExecutePlayerCommand("PING"), 1);
    // "maxfps" is a word of the full table but not of the players' one, so it is refused and the
    // cap stays at the 0 set by SetUp.
    EXPECT_EQ(cuiConsole_ExecutePlayerCommand("maxfps 30"), 0);
    EXPECT_EQ(Last(), "Unrecognized command");
    EXPECT_EQ(mainPlatform_minFrameMs, 0u);
    EXPECT_EQ(cuiConsole_numHistory, 0);
}

TEST_F(ConsoleTest, TheHistoryKeepsThirtyTwoLinesNewestFirstWithoutRepeats)
{
    cuiConsole_Execute("echo a");
    EXPECT_EQ(cuiConsole_historyPos, 1);
    // Running the newest line again adds no entry, and the position becomes 0 where a new line
    // would make it 1.
    cuiConsole_Execute("echo a");
    EXPECT_EQ(cuiConsole_numHistory, 1);
    EXPECT_EQ(cuiConsole_historyPos, 0);
    for (int i = 0; i < 40; ++i) cuiConsole_Execute(("echo " + std::to_string(i)).c_str());
    EXPECT_EQ(cuiConsole_numHistory, 32);
    EXPECT_STREQ(cuiConsole_aHistory[0], "echo 39");
    EXPECT_STREQ(cuiConsole_aHistory[31], "echo 8");
    EXPECT_EQ(cuiConsole_historyPos, 1);
}

TEST_F(ConsoleTest, BracketKeysWalkTheHistoryRoundAndEscapeOrGraveClose)
{
    for (const char* l : {"echo one", "echo two", "echo three"}) cuiConsole_Execute(l);
    cuiConsole_Open();
    // Newest first at 0; the position is 1 after a new line.
    struct Step { int key; const char* shown; int pos; };
    // With three lines, index 0 is "three", 1 is "two" and 2 is "one". ']' lowers the position and
    // '[' raises it, both wrapping round: from 1, ']' gives 0 and then 2, and '[' goes on from 2
    // to 0. The rows build on each other, so their order matters.
    const Step steps[] = {
        {']', "echo three", 0}, {']', "echo one", 2}, {'[', "echo three", 0}, {'[', "echo two", 1},
        {'[', "echo one", 2},   {'[', "echo three", 0},
    };
    for (const Step& s : steps) {
        Key(s.key);
        // The whole entry is compared, which also shows that the bracket itself was not typed into
        // it.
        EXPECT_EQ(Entry(), s.shown) << static_cast<char>(s.key);
        EXPECT_EQ(cuiConsole_historyPos, s.pos);
    }
    for (int closeKey : {27, static_cast<int>('`')}) {
        cuiConsole_Open();
        cuiConsole_pEditBox->SetText("half typed");
        Key(closeKey);
        EXPECT_EQ(Entry(), "");
        EXPECT_FALSE(cuiConsole_IsOpen()) << closeKey;
    }
    // Without a history the keys only type.
    cuiConsole_Shutdown();
    ASSERT_EQ(cuiConsole_Startup(), 1);
    Key('[');
    EXPECT_EQ(Entry(), "[");
}

TEST_F(ConsoleTest, TabCompletesToTheFirstWordInBucketOrderFollowedByABlank)
{
    // What comes first walking the buckets, each chain in order.
    auto FirstWith = [](const std::string& prefix) {
        // Calling rfind with position 0 tests whether the key starts with the prefix. The result
        // is the completion the console must choose when several words fit.
        for (uint32_t b = 0; b < cuiConsole_pCheats->numBuckets; ++b)
            for (StdHashtableNode* n = cuiConsole_pCheats->apBuckets[b]; n; n = n->pNext)
                if (std::string(n->pKey).rfind(prefix, 0) == 0) return std::string(n->pKey);
        return std::string();
    };
    const std::string play = FirstWith("play");
    EXPECT_TRUE(play == "playmusic" || play == "playambient") << play;
    struct Case { const char* typed; std::string completed; };
    // "MAXF" shows that case is ignored and that the table's own spelling replaces what was typed.
    // An empty entry stays empty, though every word would match an empty prefix.
    const Case cases[] = {
        {"play", play + " "},
        {"MAXF", "maxfps "},
        {"stcmd", FirstWith("stcmd") + " "},
        {"zz", "zz"},  // nothing starts so: the entry stays
        {"", ""},
    };
    for (const Case& c : cases) {
        cuiConsole_pEditBox->SetText(c.typed);
        Key(9);
        EXPECT_EQ(Entry(), c.completed) << c.typed;
    }
}

TEST_F(ConsoleTest, FrameRateCapInMillisecondsPerFrame)
{
    // The cap is kept in whole milliseconds: 1000 / 30 gives 33, and the rate printed is worked
    // back from that, 1000 / 33 = 30.303030. An argument that isn't a number prints nothing and
    // keeps the old cap.
    EXPECT_EQ(Run("maxfps 30"), (std::vector<std::string>{"Framerate Cap: ON (30.303030 FPS)"}));
    EXPECT_EQ(mainPlatform_minFrameMs, 33u);
    EXPECT_EQ(Run("maxfps abc"), std::vector<std::string>{});
    EXPECT_EQ(mainPlatform_minFrameMs, 33u);
    for (const char* off : {"maxfps 0", "maxfps -5", "maxfps"}) {
        // Set to a value other than 0 first, so that the 0 below must come from the line just run.
        mainPlatform_minFrameMs = 7;
        EXPECT_EQ(Run(off), (std::vector<std::string>{"Framerate Cap: OFF"})) << off;
        EXPECT_EQ(mainPlatform_minFrameMs, 0u);
    }
}

TEST_F(ConsoleTest, DisplaySwitchesSetTheirBitsAndSayWhatTheyDid)
{
    struct Case {
        const char* line;
        const char* printed;  // null: nothing
        uint32_t* word;
        uint32_t bit;
        int set;  // 1 set, 0 clear, -1 unchanged
    };
    uint32_t* rf = &renderOptions.renderFlags;
    uint32_t* df = &renderOptions.detailFlags;
    // The rows run in order on the same options, so a bare "particles" or "heads" reports what the
    // row before it set. Most of these bits mean "off", so disabling sets them; the vertex
    // lighting bit works the other way round.
    const Case cases[] = {
        {"particles off", "Particles disabled.", rf, RENDER_FLAG_NOPARTICLES, 1},
        {"particles", "Particles are disabled.", rf, RENDER_FLAG_NOPARTICLES, 1},
        {"particles ON", "Particles enabled.", rf, RENDER_FLAG_NOPARTICLES, 0},
        {"particles 0", "Particles disabled.", rf, RENDER_FLAG_NOPARTICLES, 1},
        {"particles maybe", nullptr, rf, RENDER_FLAG_NOPARTICLES, 1},
        {"particles 1", "Particles enabled.", rf, RENDER_FLAG_NOPARTICLES, 0},
        {"heads 0", "Heads disabled.", df, RENDER_DETAIL_NOHEADS, 1},
        {"heads", "Heads are disabled.", df, RENDER_DETAIL_NOHEADS, 1},
        {"heads yes", "Headss enabled.", df, RENDER_DETAIL_NOHEADS, 0},
        {"lightblobs", "Lightblobs disabled.", df, RENDER_DETAIL_NOLIGHTBLOBS, 1},
        {"lightblobs please", "Lightblobs enabled", df, RENDER_DETAIL_NOLIGHTBLOBS, 0},
        {"lightblobs OFF", "Lightblobs disabled.", df, RENDER_DETAIL_NOLIGHTBLOBS, 1},
        {"sky off", "Sky rendering disabled.", df, RENDER_DETAIL_NOHWTRANSFORM, 1},
        {"sky on", "Sky rendering enabled", df, RENDER_DETAIL_NOHWTRANSFORM, 0},
        {"prelights off", "Prelit models disabled", rf, RENDER_FLAG_NOPRELIT, 1},
        {"prelights", "Prelit models disabled", rf, RENDER_FLAG_NOPRELIT, 1},
        {"prelights on", "Prelit models enabled", rf, RENDER_FLAG_NOPRELIT, 0},
        {"vertexlight 1", "Vertex lighting enabled.", df, RENDER_DETAIL_VERTEXLIGHTING, 1},
        {"vertexlight", nullptr, df, RENDER_DETAIL_VERTEXLIGHTING, 1},
        {"vertexlight 0", "Vertex lighting disabled.", df, RENDER_DETAIL_VERTEXLIGHTING, 0},
    };
    for (const Case& c : cases) {
        const uint32_t before = *c.word & c.bit;
        const auto printed = Run(c.line);
        if (c.printed) {
            EXPECT_EQ(printed, std::vector<std::string>{c.printed}) << c.line;
        } else {
            EXPECT_TRUE(printed.empty()) << c.line;
        }
        const uint32_t now = *c.word & c.bit;
        if (c.set == -1) {
            EXPECT_EQ(now, before) << c.line;
        } else {
            EXPECT_EQ(now != 0, c.set == 1) << c.line;
        }
    }
}

// "netstat" reports the message layer's traffic since its last reading.
TEST_F(ConsoleTest, NetstatReportsTheMessageLayersTraffic)
{
    // The counters are global, so they are cleared before the test to drop earlier traffic and
    // after it to leave none behind.
    netMessage_Reset();
    NetMessage m;
    m.Begin(NETMSG_CHAT);
    // Set by hand to get a round figure: the packet counts 2 bytes on top of the message's 98,
    // which gives tx=100.
    m.size = 98;
    NetPacket packet;
    ASSERT_EQ(packet.AddMessage(m, 0, 0), 1);  // 100 bytes counted as sent
    packet.Clear();
    const auto printed = Run("netstat");
    ASSERT_EQ(printed.size(), 1u);
    EXPECT_EQ(printed[0], "Network tx=100.000000, rx=0.000000, queue=0.");
    netMessage_Reset();
}

// "gamma" sets the option as the options screen's scroll bar does, held to
// its range, and the driver is given the same value: what the screen shows,
// the options screen and a screenshot all agree.
double g_driverGamma[3] = {};
int g_driverGammaCalls = 0;
// Takes the place of the driver's gamma function and keeps the three channels and the number of
// calls, so the test can see that each line reaches the driver exactly once.
void RecordGamma(double r, double g, double b)
{
    g_driverGamma[0] = r;
    g_driverGamma[1] = g;
    g_driverGamma[2] = b;
    ++g_driverGammaCalls;
}

TEST_F(ConsoleTest, GammaSetsTheOptionAndTheDriverAlike)
{
    const auto savedDriver = funcMain_SetGamma;
    funcMain_SetGamma = RecordGamma;
    struct Case {
        const char* line;
        float gamma;
    };
    // Values outside 0.5 to 2.0 are pulled to the nearer end, so 5 gives 2.0 and -1 gives 0.5. A
    // missing or unreadable number gives the neutral 1.0.
    const Case cases[] = {
        {"gamma 1.8", 1.8f}, {"gamma 0.75", 0.75f}, {"gamma 5", 2.0f},  {"gamma 0.1", 0.5f},
        {"gamma -1", 0.5f},  {"gamma", 1.0f},       {"gamma abc", 1.0f},
    };
    for (const Case& c : cases) {
        // Starts from 1.4, which no row expects, so a line that changed nothing would fail.
        renderOptions.gamma = 1.4f;
        g_driverGammaCalls = 0;
        Run(c.line);
        EXPECT_FLOAT_EQ(renderOptions.gamma, c.gamma) << c.line;
        ASSERT_EQ(g_driverGammaCalls, 1) << c.line;
        for (double g : g_driverGamma) EXPECT_FLOAT_EQ(static_cast<float>(g), c.gamma) << c.line;
    }
    funcMain_SetGamma = savedDriver;
}

TEST_F(ConsoleTest, RenderNumbersAreStoredWithinTheirLimits)
{
    struct Case { const char* line; const char* printed; };
    netMessage_Reset();  // no traffic another test counted
    renderOptions.maxThingLights = 4;
    // Limits are kept in two ways: 9 thing lights are refused and the 7 stays, while 25 shadows
    // are cut to 10 and a detail factor of -3 is raised to 0. Later rows read what earlier ones
    // stored, and "camtest side" flips its value on each run.
    const Case cases[] = {
        {"thinglights 7", "Max thing lights = 7.\n"},
        {"thinglights 9", "Max thing lights = 7.\n"},
        {"numshadows 25", "Max object shadows set to: 10."},
        {"numshadows", "Current # shadows per object: 10"},
        {"modellod -3", "LODFactor = 0.000000."},
        {"modellod 1.5", "LODFactor = 1.500000."},
        {"shadow 2 1 2 3 4", "Shadow type 2: Rough texture"},
        {"shadow", "Current shadow detail 2 1.00 2.00 3.00 4.00"},
        {"shadow 9 1 2 3 4", "Invalid shadow detail 9."},
        {"shadow 1 x", "Invalid shadow args."},
        {"soundcache", "Sound Cache Size: "},
        {"netstat", "Network tx=0.000000, rx=0.000000, queue=0."},
        {"camtest side", "Camera side is now: 1"},
        {"camtest side", "Camera side is now: 0"},
    };
    for (const Case& c : cases) {
        const auto printed = Run(c.line);
        ASSERT_FALSE(printed.empty()) << c.line;
        // Compares just the start of the first line, because some commands print more after it,
        // such as the size of the sound cache.
        EXPECT_EQ(printed[0].rfind(c.printed, 0), 0u) << c.line << ": " << printed[0];
    }
    EXPECT_EQ(renderOptions.maxThingLights, 7);
    EXPECT_EQ(renderOptions.maxThingShadows, 10u);
    // Still 2 after the two refused "shadow" lines, so a bad type or bad arguments change nothing.
    EXPECT_EQ(renderOptions.shadowMode, 2u);
    EXPECT_FLOAT_EQ(renderOptions.shadowFullDist, 4.0f);
    EXPECT_FLOAT_EQ(renderOptions.modelLODScale, 1.5f);
    // This command prints several lines: the first names the type, as checked in the table, and
    // the last sums up the stored values.
    EXPECT_EQ(Run("shadow 2 1 2 3 4").back(), "Shadow detail: 2 1.00 2.00 3.00 4.00");
}

TEST_F(ConsoleTest, GameClockCommands)
{
    Run("pause");
    EXPECT_EQ(stdClock.gamePaused, 1);
    Run("resume");
    EXPECT_EQ(stdClock.gamePaused, 0);
    Run("timescale 0.5");
    EXPECT_FLOAT_EQ(stdClock.gameScale, 0.5f);
    // A word that isn't a number leaves the scale as it was.
    Run("timescale fast");
    EXPECT_FLOAT_EQ(stdClock.gameScale, 0.5f);
    Run("framerate 1");
    EXPECT_EQ(cuiFps_bShow, 1u);
    // Without an argument the display stays as it is; it doesn't toggle.
    Run("framerate");
    EXPECT_EQ(cuiFps_bShow, 1u);
    Run("framerate 0");
    EXPECT_EQ(cuiFps_bShow, 0u);
}

TEST_F(ConsoleTest, EchoClearsPastesAndPrints)
{
    platClipboard_SetHook(FakeClipboard);
    out->Printf(out, "old");
    // Calls Execute directly because Run empties the box itself and would hide whether *CLS did
    // anything.
    cuiConsole_Execute("echo *CLS");
    EXPECT_TRUE(Lines().empty());

    // Line ends break lines, empty lines are skipped, a line is cut at 128
    // characters, and only the first 511 characters are read.
    g_clipboard = "first\r\n\nsecond\n" + std::string(130, 'y') + "\n" + std::string(400, 'z');
    const auto pasted = Run("echo *PASTE");
    // The text before the z's takes 8 + 7 + 131 = 146 characters, so 365 z's fit into the 511
    // read. They print as 128, 128 and 109, just as the 130 y's print as 128 and 2.
    const size_t used = 511 - (6 + 2 + 7 + 130 + 1);
    const std::vector<std::string> expected = {"first", "second", std::string(128, 'y'), "yy",
                                               std::string(128, 'z'), std::string(128, 'z'),
                                               std::string(used - 256, 'z')};
    EXPECT_EQ(pasted, expected);
    g_clipboardOpen = false;
    EXPECT_TRUE(Run("echo *PASTE").empty());
    g_clipboardOpen = true;
    g_clipboard.clear();
    EXPECT_TRUE(Run("echo *PASTE").empty());
}

TEST_F(ConsoleTest, WithoutItsLayoutOrItsEntryLineTheGameRunsWithoutAConsole)
{
    // SetUp has already started the console, so it is shut down before each missing piece is
    // tried. TearDown shuts it down once more after the failed starts, which must raise no
    // assertion.
    cuiConsole_Shutdown();
    platFile_RemoveMemoryFile("ui\\console.kui");
    EXPECT_EQ(cuiConsole_Startup(), 0);
    EXPECT_EQ(cuiConsole_bStartup, 0u);
    // This layout loads but has no entry line, so the start fails at a later step and must leave
    // no menu behind.
    const std::string noEntry = "name=console\nelement textbox name=other pos=0,0 size=10,10\n";
    platFile_AddMemoryFile("ui\\console.kui", noEntry.data(), noEntry.size());
    EXPECT_EQ(cuiConsole_Startup(), 0);
    EXPECT_EQ(cuiConsole_pMenu, nullptr);
    cuiConsole_Open();  // nothing to open
    EXPECT_FALSE(cuiConsole_IsOpen());
}

}  // namespace
