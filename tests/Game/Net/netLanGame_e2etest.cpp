// Two copies of the real program play a local-network game over the
// loopback, each with its window on an X server of its own and with its own
// data folder, options and "Crypt": both are driven as players drive them,
// with the mouse and the keyboard through X (XTest, by xdotool). Each makes a
// character (Multiplayer, Local Network, a name, Enter, Accept, OK) and comes
// into the lobby; the host creates a game on the sample chronicle, the client
// finds it in the lobby's game list and joins it, and the host starts. The
// client, pressing nothing more, must come into the hall (its log tells it is
// placed there) and the host must hold the client's character in its world
// (its log tells where it put it); both keep running, with no assertion and
// no sanitizer report. F12 leaves a screenshot of each program in its folder.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "support/testProgram.h"
#include "support/testTempDir.h"
#include "support/testXDisplay.h"
#include "support/testXSide.h"

namespace {

constexpr int kScreenW = 640, kScreenH = 480;  // the game's window at its default size

// Screen points (from the top left) of what is clicked: the screens are
// laid out in a 640 x 480 frame.
using Point = TestXPoint;
constexpr Point kMultiplayer{320, 214}, kLocalNetwork{320, 234};  // main menu, multiplayer selection
constexpr Point kAccept{598, 406};                                 // the advancement bar
constexpr Point kCharacterOk{536, 448};                            // the character selection
constexpr Point kJoin{230, 448}, kCreate{320, 448}, kStart{500, 448};  // the lobby's buttons
// The lobby's game list.
constexpr int kGameListLeft = 328, kGameListTop = 152, kGameListRight = 624, kGameListBottom = 256;

using Side = TestXSide;
int FreePort(int type) { return testX_FreePort(type); }
int FirstTextRow(const TestXScreen& s, int left, int top, int right, int bottom)
{
    return testX_FirstTextRow(s, left, top, right, bottom);
}
bool WaitFor(const std::function<bool()>& done, int timeoutMs) { return testX_WaitFor(done, timeoutMs); }
}  // namespace

TEST(TheLocalNetworkGame, AHostAndAClientOverTheLoopbackBothComeIntoTheHall)
{
    if (!testX_OnPath("Xvfb") || !testX_OnPath("xdotool") || !testX_OnPath("import") || !testX_OnPath("identify"))
        GTEST_SKIP() << "needs Xvfb, xdotool, import and identify";
    const int port = FreePort(SOCK_STREAM), lanPort = FreePort(SOCK_DGRAM);
    ASSERT_GT(port, 0);
    ASSERT_GT(lanPort, 0);

    Side host, client;
    host.pLabel = "host";
    client.pLabel = "client";
    // Both copies run on one machine with the lobby's settings as they ship,
    // but for the loopback's broadcast address, which the tests keep to:
    // each is told apart by the port its datagrams leave from, and the
    // host's game is joined at the address its adverts came from, where its
    // session listens (on the loopback only).
    const struct {
        Side* pSide;
        const char* pName;
        const char* pNetwork;
    } sides[] = {{&host, "Wren", "BindAddress=127.0.0.1\n"}, {&client, "Kit", ""}};
    // Whatever stops the test, both programs are ended before their X servers.
    auto stop = [&] {
        for (Side* s : {&host, &client}) {
            if (s->pid <= 0) continue;
            kill(s->pid, SIGTERM);
            testProgram_WaitOrKill(s->pid, 20000);
            s->pid = -1;
        }
    };
    struct Stopper {
        std::function<void()> f;
        ~Stopper() { f(); }
    } stopper{stop};
    const std::string exe = testProgram_BinDir() + "/corvane";
    for (const auto& s : sides) {
        Side& side = *s.pSide;
        ASSERT_TRUE(side.display.Start(130, 250, kScreenW, kScreenH)) << "no X server could be started";
        std::error_code ec;
        std::filesystem::copy(std::string(CORVANE_BINARY_DIR) + "/gamedata", side.dir.Path(),
                              std::filesystem::copy_options::recursive, ec);
        ASSERT_FALSE(ec) << ec.message();
        std::filesystem::remove_all(side.dir.File("SaveGames"), ec);
        std::filesystem::remove_all(side.dir.File("Crypt"), ec);
        const std::string ini = "[Network]\nPort=" + std::to_string(port) + "\nLanPort=" + std::to_string(lanPort) +
                                "\nLanAddress=127.255.255.255\nLanBroadcast=127.255.255.255\n" + s.pNetwork;
        ASSERT_TRUE(side.dir.Write("lirenne.ini", ini));
        const std::string reports = side.dir.File("sanitizer");
        side.pid = testProgram_Spawn(
            "/bin/sh", {"-c", "cd \"$1\" && exec \"$0\" -window -nocutscenes >out.txt 2>err.txt", exe, side.dir.Path()},
            {"DISPLAY=" + side.display.name, "XDG_CONFIG_HOME=" + side.dir.Path(), "XDG_RUNTIME_DIR=" + side.dir.Path(),
             "LIBGL_ALWAYS_SOFTWARE=1", "ALSOFT_DRIVERS=null",
             "ASAN_OPTIONS=detect_leaks=0:log_path=" + reports, "UBSAN_OPTIONS=print_stacktrace=1:log_path=" + reports});
        ASSERT_GT(side.pid, 0);
        side.mouse = std::make_unique<TestXMouse>(side.display.name, kScreenW / 2, kScreenH / 2);
    }
    auto story = [&] { return host.Story() + client.Story(); };

    // The main menu comes up: most of the screen is no longer black.
    for (Side* s : {&host, &client}) {
        ASSERT_TRUE(WaitFor(
            [&] {
                TestXScreen now;
                if (!s->Grab(&now)) return false;
                int lit = 0;
                for (size_t i = 0; i + 2 < now.rgb.size(); i += 3) lit += now.rgb[i] + now.rgb[i + 1] + now.rgb[i + 2] > 60;
                return lit > now.w * now.h / 2;
            },
            20000))
            << s->pLabel << " shows no main menu\n"
            << story();
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }

    // Each makes a character: Multiplayer, Local Network opens the creation
    // (the Crypt is empty), a name and Enter make it, Accept ends its
    // advancement and writes its file, OK takes it into the lobby.
    using Step = std::function<void(Side&, const char*)>;
    const struct {
        const char* pWhat;
        Step act;
    } steps[] = {
        {"the multiplayer selection", [](Side& s, const char*) { s.Click(kMultiplayer); }},
        {"the character creation", [](Side& s, const char*) { s.Click(kLocalNetwork); }},
        {"the advancement", [](Side& s, const char* pName) {
             s.Keys({"type", "--delay", "60", pName});
             std::this_thread::sleep_for(std::chrono::milliseconds(200));
             testX_Run(s.display.name, "xdotool", {"key", "Return"});
         }},
        {"the character selection", [](Side& s, const char*) { s.Click(kAccept); }},
        {"the lobby", [](Side& s, const char*) { s.Click(kCharacterOk); }},
    };
    for (const auto& step : steps) {
        for (const auto& s : sides) step.act(*s.pSide, s.pName);
        for (const auto& s : sides) ASSERT_TRUE(s.pSide->Changed()) << s.pSide->pLabel << ": no " << step.pWhat << "\n" << story();
    }
    for (const auto& s : sides)
        EXPECT_TRUE(std::filesystem::exists(s.pSide->dir.File("Crypt/qem000000.qem"))) << s.pSide->pLabel;

    // The host creates a game on the sample chronicle with the screen's
    // defaults (Enter hosts it).
    host.Click(kCreate);
    ASSERT_TRUE(host.Changed()) << "no create-game screen\n" << story();
    host.Keys({"key", "Return"});
    ASSERT_TRUE(host.Changed()) << "the game is not hosted\n" << story();

    // The client hears its advert: the game's row shows in the lobby's game
    // list, and is chosen and joined.
    int row = -1;
    ASSERT_TRUE(WaitFor(
        [&] {
            TestXScreen now;
            if (client.Grab(&now)) row = FirstTextRow(now, kGameListLeft, kGameListTop, kGameListRight, kGameListBottom);
            return row >= 0;
        },
        15000))
        << "the client lists no game\n"
        << story();
    host.Look();
    client.Click({kGameListLeft + 40, row + 5});
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    client.Click(kJoin);
    ASSERT_TRUE(client.Changed()) << "the client did not join\n" << story();
    // The host's lobby tells that the player joined, and lists it.
    ASSERT_TRUE(host.Changed(150)) << "the host does not show the client\n" << story();

    // The host starts, and the joined client goes in with it.
    host.Click(kStart);
    ASSERT_TRUE(WaitFor([&] { return host.Out().find("Welcome to the hall.") != std::string::npos; }, 20000))
        << "the host did not come into the hall\n"
        << story();
    const std::string clientIn = "in the game: Kit placed in Hall";
    const std::string hostHasClient = "(Kit) placed in Hall";
    // The client presses nothing: the host's start takes it in.
    EXPECT_TRUE(WaitFor([&] { return client.Err().find(clientIn) != std::string::npos; }, 20000)) << story();
    EXPECT_TRUE(WaitFor([&] { return host.Err().find(hostHasClient) != std::string::npos; }, 5000)) << story();

    // What each shows: F12 saves a screenshot in the folder it runs in.
    std::this_thread::sleep_for(std::chrono::seconds(1));
    for (const auto& s : sides) testX_Run(s.pSide->display.name, "xdotool", {"key", "F12"});
    for (const auto& s : sides) {
        const std::string shot = s.pSide->dir.File("SHOT0000.BMP");
        EXPECT_TRUE(WaitFor([&] { return std::filesystem::exists(shot); }, 5000)) << s.pSide->pLabel;
        const std::string info = s.pSide->dir.File("identify.txt");
        const pid_t id = testProgram_Spawn("/bin/sh", {"-c", "exec identify \"$0\" >\"$1\"", shot, info}, {});
        EXPECT_EQ(testProgram_WaitOrKill(id, 10000), 0) << s.pSide->pLabel;
        const std::string seen = testProgram_ReadFile(info);
        EXPECT_NE(seen.find("BMP"), std::string::npos) << s.pSide->pLabel << ": " << seen;
        EXPECT_NE(seen.find(" 640x480 "), std::string::npos) << s.pSide->pLabel << ": " << seen;
        // A folder named by CORVANE_E2E_KEEP keeps the screenshots and the
        // programs' output for a look afterwards.
        if (const char* keep = getenv("CORVANE_E2E_KEEP")) {
            const std::string to = std::string(keep) + "/" + s.pSide->pLabel;
            std::error_code ec;
            for (const char* f : {"SHOT0000.BMP", "out.txt", "err.txt"})
                std::filesystem::copy_file(s.pSide->dir.File(f), to + "-" + f,
                                           std::filesystem::copy_options::overwrite_existing, ec);
        }
    }

    const bool bothRunning = host.Running() && client.Running();
    int codes[2] = {-1, -1};
    for (int i = 0; i < 2; ++i) {
        Side* s = i == 0 ? &host : &client;
        kill(s->pid, SIGTERM);
        codes[i] = testProgram_WaitOrKill(s->pid, 20000);
        s->pid = -1;
    }
    EXPECT_TRUE(bothRunning) << story();
    for (int i = 0; i < 2; ++i) {
        const Side& s = i == 0 ? host : client;
        EXPECT_EQ(codes[i], 0) << s.Story();
        EXPECT_EQ(s.Err().find("Assert:"), std::string::npos) << s.Story();
        for (const auto& entry : std::filesystem::directory_iterator(s.dir.Path()))
            EXPECT_NE(entry.path().filename().string().rfind("sanitizer", 0), 0u)
                << "a sanitizer report was written: " << testProgram_ReadFile(entry.path().string());
    }
}
