// Two copies of the real program play a game found in the online lobby: a
// prosody on the loopback is the chat server, each program has its window on
// an X server of its own, its own data folder, options and "Crypt", and both
// are driven as players drive them, through X (XTest, by xdotool). Each logs
// in (Multiplayer, Online, a name and a password) and makes a character; the
// host makes a room (the server lists it with the host in it) and creates a
// game there; the client enters the room from its room list, finds the game
// in the room's game list, joins it, and both start: the client must come
// into the hall and the host hold its character, with no assertion and no
// sanitizer report.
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
#include "support/xmppTestServer.h"
#include "platform/platNet.h"
#include "platform/platOnline.h"

namespace {

constexpr int kScreenW = 640, kScreenH = 480;  // the game's window at its default size

// Screen points (from the top left) of what is clicked: the screens are
// laid out in a 640 x 480 frame.
using Point = TestXPoint;
constexpr Point kMultiplayer{320, 214}, kOnline{320, 184};  // main menu, multiplayer selection
constexpr Point kLoginName{388, 148}, kLoginPassword{388, 188};  // the login screen's edits
constexpr Point kCharacterName{524, 68};                         // the character creation's name
constexpr Point kFirstRoom{400, 72}, kEnterRoom{104, 448}, kNewRoom{320, 448};  // the room list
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

TEST(TheOnlineGame, TwoPlayersLogInMeetInARoomAndOneJoinsTheOthersGame)
{
    if (!testX_OnPath("Xvfb") || !testX_OnPath("xdotool") || !testX_OnPath("import") || !testX_OnPath("identify"))
        GTEST_SKIP() << "needs Xvfb, xdotool, import and identify";
    XmppTestServer* pServer = xmppTestServer_Get();
    ASSERT_TRUE(pServer) << "prosody did not start";
    const int port = FreePort(SOCK_STREAM);
    ASSERT_GT(port, 0);

    Side host, client;
    host.pLabel = "host";
    client.pLabel = "client";
    // The host's game is joined at the address its room presence gives: the
    // address its session listens on.
    const struct {
        Side* pSide;
        const char* pUser;
        const char* pName;
        const char* pNetwork;
    } sides[] = {{&host, "alice", "Wren", "BindAddress=127.0.0.1\n"}, {&client, "bob", "Kit", ""}};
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
    const PlatOnlineSettings online = pServer->Settings();
    for (const auto& s : sides) {
        Side& side = *s.pSide;
        ASSERT_TRUE(side.display.Start(130, 250, kScreenW, kScreenH)) << "no X server could be started";
        std::error_code ec;
        std::filesystem::copy(std::string(CORVANE_BINARY_DIR) + "/gamedata", side.dir.Path(),
                              std::filesystem::copy_options::recursive, ec);
        ASSERT_FALSE(ec) << ec.message();
        std::filesystem::remove_all(side.dir.File("SaveGames"), ec);
        std::filesystem::remove_all(side.dir.File("Crypt"), ec);
        const std::string ini = "[Network]\nPort=" + std::to_string(port) + "\n" + s.pNetwork + "[Online]\nServer=" +
                                online.host + "\nPort=" + std::to_string(online.port) + "\nDomain=" + online.domain +
                                "\nConference=" + online.conference + "\nWebBase=" + online.webBase + "\n";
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

    // Each logs in (Multiplayer, Online, name and password, Enter), which
    // opens the room list with the character creation over it (the Crypt is
    // empty); a name and Enter make the character, Accept ends its
    // advancement, OK takes it back to the room list.
    using Step = std::function<void(Side&, const char*, const char*)>;
    const struct {
        const char* pWhat;
        Step act;
    } steps[] = {
        {"the multiplayer selection", [](Side& s, const char*, const char*) { s.Click(kMultiplayer); }},
        {"the login screen", [](Side& s, const char*, const char*) { s.Click(kOnline); }},
        {"the character creation", [](Side& s, const char* pUser, const char*) {
             s.Click(kLoginName);
             std::this_thread::sleep_for(std::chrono::milliseconds(200));
             s.Keys({"type", "--delay", "60", pUser});
             s.Click(kLoginPassword);
             std::this_thread::sleep_for(std::chrono::milliseconds(200));
             s.Keys({"type", "--delay", "60", "secret"});
             std::this_thread::sleep_for(std::chrono::milliseconds(200));
             testX_Run(s.display.name, "xdotool", {"key", "Return"});
         }},
        {"the advancement", [](Side& s, const char*, const char* pName) {
             // The creation comes up once the login has ended: its name edit
             // is clicked, so that the name goes there whenever that was.
             std::this_thread::sleep_for(std::chrono::milliseconds(1000));
             s.Click(kCharacterName);
             std::this_thread::sleep_for(std::chrono::milliseconds(200));
             s.Keys({"type", "--delay", "60", pName});
             std::this_thread::sleep_for(std::chrono::milliseconds(200));
             testX_Run(s.display.name, "xdotool", {"key", "Return"});
         }},
        {"the character selection", [](Side& s, const char*, const char*) { s.Click(kAccept); }},
        {"the room list", [](Side& s, const char*, const char*) { s.Click(kCharacterOk); }},
    };
    auto logIn = [&](int i) {
        for (const auto& step : steps) {
            step.act(*sides[i].pSide, sides[i].pUser, sides[i].pName);
            if (!sides[i].pSide->Changed()) {
                // A folder named by CORVANE_E2E_KEEP keeps the screen it stopped at.
                if (const char* keep = getenv("CORVANE_E2E_KEEP")) {
                    std::error_code ec;
                    std::filesystem::copy_file(sides[i].pSide->dir.File("screen.ppm"),
                                               std::string(keep) + "/" + sides[i].pSide->pLabel + "-stopped.ppm",
                                               std::filesystem::copy_options::overwrite_existing, ec);
                }
                return std::string(sides[i].pSide->pLabel) + ": no " + step.pWhat;
            }
        }
        return std::string();
    };

    // The host logs in and makes a room, and is in it: the server lists it
    // with one in it.
    std::string failed = logIn(0);
    ASSERT_EQ(failed, "") << story();
    const std::string room = "Hall" + std::to_string(getpid() % 100000);
    host.Click(kNewRoom);
    ASSERT_TRUE(host.Changed()) << "no create-room screen\n" << story();
    host.Keys({"type", "--delay", "60", room});
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    host.Keys({"key", "Return"});
    ASSERT_TRUE(host.Changed()) << "the room is not entered\n" << story();
    platNet_SetLoopbackOnly(true);
    platOnline_SetSettings(online);
    platOnline_Initialize();
    ASSERT_EQ(platOnline_Login("carol", "secret", 5000) == 0 || (pServer->Register("carol", "secret") &&
                                                                  platOnline_Login("carol", "secret", 5000) == 0),
              true);
    struct Listed {
        int done = 1;
        uint32_t occupants = 0;
        std::string want;
    } listed;
    listed.want = room;
    ASSERT_TRUE(WaitFor(
        [&] {
            listed.done = 1;
            platOnline_ListRooms(5000, [](void* u, const PlatOnlineRoom& r) {
                auto* l = static_cast<Listed*>(u);
                if (r.name == l->want) l->occupants = r.numOccupants; },
                                 [](void* u, int s) { static_cast<Listed*>(u)->done = s; }, &listed);
            for (int i = 0; i < 500 && listed.done == 1; ++i) {
                platOnline_Pump();
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            return listed.occupants == 1;
        },
        10000))
        << "the server has no room with the host in it\n"
        << story();
    platOnline_Terminate();
    platNet_SetLoopbackOnly(false);

    // The host creates a game there with the screen's defaults (Enter hosts it).
    host.Click(kCreate);
    ASSERT_TRUE(host.Changed()) << "no create-game screen\n" << story();
    host.Keys({"key", "Return"});
    ASSERT_TRUE(host.Changed()) << "the game is not hosted\n" << story();

    // The client logs in: its room list shows the room (Enter Room goes in),
    // the room's game list its game, which is chosen and joined.
    failed = logIn(1);
    ASSERT_EQ(failed, "") << story();
    client.Look();
    client.mouse->MoveTo(kNewRoom.x, kNewRoom.y);
    for (int i = 0; i < 3; ++i) {
        client.Click(kFirstRoom);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        client.Click(kEnterRoom);
        if (client.Changed()) break;
    }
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
    ASSERT_TRUE(host.Changed(150)) << "the host does not show the client\n" << story();

    host.Click(kStart);
    ASSERT_TRUE(WaitFor([&] { return host.Out().find("Welcome to the hall.") != std::string::npos; }, 20000))
        << "the host did not come into the hall\n"
        << story();
    const std::string clientIn = "in the game: Kit placed in Hall";
    const std::string hostHasClient = "(Kit) placed in Hall";
    // The client presses nothing: the host's start takes it in.
    EXPECT_TRUE(WaitFor([&] { return client.Err().find(clientIn) != std::string::npos; }, 20000)) << story();
    EXPECT_TRUE(WaitFor([&] { return host.Err().find(hostHasClient) != std::string::npos; }, 5000)) << story();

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
