// The online lobby against a real prosody on 127.0.0.1: this process's lobby
// logs in as alice; bob, another player, is the online layer's second
// instance driven by the test. Rooms, passwords, chat with its filter, game
// adverts and joining an advertised game through the session, and a server
// that goes away.

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "Game/Gamelib/gameChronicle.h"
#include "Game/Gamelib/gamePlayer.h"
#include "Game/Gamelib/gameTeleport.h"
#include "Game/Gamelib/thingFixture.h"
#include "Game/Main/mainSequence.h"
#include "Game/Net/netGame.h"
#include "Game/Net/netLobby.h"
#include "Game/Net/netMain.h"
#include "Game/Net/netPlayer.h"
#include "Game/Net/netTestPlayers.h"
#include "Game/Net/netWON.h"
#include "Game/UI/cuiDialog.h"
#include "Gameutil/gameString.h"
#include "UI/uiEdit.h"
#include "UI/uiTextBox.h"
#include "UI/uiTextListBox.h"
#include "base/stdClock.h"
#include "base/stdDebug.h"
#include "base/stdFile.h"
#include "platform/platNet.h"
#include "platform/platOnline.h"
#include "support/klsWriter.h"
#include "support/kscWriter.h"
#include "support/tempDataTree.h"
#include "support/xmppTestServer.h"

namespace {

// Runs the lobby's online mode end to end against one server, with two instances of the online
// layer in this process: 0 for the lobby under test, 1 for the second player the test drives. A
// test selects instance 1, acts as bob and switches back to 0, so that the lobby's own calls run
// on its own connection. Answers that arrive later are awaited through StepUntil, which updates
// the lobby, pumps instance 1 and checks a condition. The fixture hands its text boxes to the
// lobby, and tests read results from those boxes and from the lobby's fields.
constexpr uint32_t LOOPBACK = platNet_Address(127, 0, 0, 1);

// Follows the linked items from first to last, so the result keeps the box's order. An item
// without text becomes an empty string, since a std::string may not be built from null.
std::vector<std::string> Lines(const UiTextBox& box)
{
    std::vector<std::string> out;
    for (UiTextItem* i = box.pFirstItem; i; i = i->pNext) out.emplace_back(i->pText ? i->pText : "");
    return out;
}

// Compares whole lines, not parts of them: "Evening (1)" does not match a line "Evening (10)",
// which lets tests tell player counts apart.
bool Has(const UiTextBox& box, const std::string& line)
{
    for (const auto& l : Lines(box))
        if (l == line) return true;
    return false;
}

// What bob hears.
struct Bob {
    // A handle of online instance 1: calls that take it are made while that instance is selected.
    int session = 0;
    // 1 stands for no answer yet, 0 for success; the callback given in BobEnters writes the room's
    // real answer here.
    int registerStatus = 1;
    std::vector<std::string> chat;
    // Holds the advert's type string, not the bare game name: a game called "Night" arrives as
    // "CorvaneGameNight".
    std::vector<std::string> adverts;
};

// A wait hook whose argument is the hosting session. Host and joiner share one thread, so while
// the join waits, this poll is what lets the host answer it.
void PumpSession(void* p)
{
    static_cast<PlatNetSession*>(p)->Poll();
}

// The lobby keeps plain pointers to the text boxes that are members here, so TearDown has to shut
// the lobby down while the fixture still exists.
class OnlineLobby : public ThingTest {
protected:
    void SetUp() override
    {
        ThingTest::SetUp();
        pServer = xmppTestServer_Get();
        // A fatal failure in SetUp skips the test body but still runs TearDown, which is why
        // TearDown tests pServer for null before using it.
        ASSERT_TRUE(pServer) << "prosody did not start";
        ASSERT_TRUE(tree.Enter());
        stdFile_Startup();
        gameString_Startup();
        // Tests compare finished lines built from these texts: "Room:" and a name give "Room:
        // Tavern 123", and "has gone" after bob's name gives the chat line "bob has gone."
        const std::string strings = KlsWriter()
                                        .Add("UI_NET_ENTERROOM", "has come in")
                                        .Add("UI_NET_LEAVEROOM", "has gone")
                                        .Add("UI_NET_CHATROOM", "Room:")
                                        .Add("UI_NET_YOULEFTGAME", "Left.")
                                        .Add("UI_NET_HOST", "Host")
                                        .Add("UI_NET_GAMENAME", "Game:")
                                        .Add("UI_NET_CHRONICLE", "Chronicle")
                                        .Add("duel", "The Duel")
                                        .Build();
        gameString_LoadText("online", strings.data(), strings.size());
        ASSERT_TRUE(tree.WriteText("Chronicles/duel.ksc", KscWriter().Location("Hall", "hall.kil", "hall.ksd").text));
        ASSERT_TRUE(tree.WriteText("Misc/profanity.txt", "; words\ndamn\n"));
        netPlayer_Shutdown();
        Templates({{"anna", {{"type", "7"}}}});
        netPlayer_pLocalPlayer = netTest_Character("anna", "Anna");
        mainSequence = MainSequence{};
        gameChronicle.Clear();
        gameTeleport_Startup();
        stdClock = StdClock{};
        stdClock.Start();
        platNet_SetLoopbackOnly(true);
        PlatNetSettings ns;
        ns.bindAddress = LOOPBACK;
        // With port 0 the session gets a port chosen when it opens, so no fixed number can clash
        // with another process; the test that needs the number reads it back with GetPort.
        ns.port = 0;
        ns.enumTimeoutMs = 1500;
        platNet_SetSettings(ns);
        platOnline_SetSettings(pServer->Settings());
        netLobby.pChatOutput = &chat;
        netLobby.pPlayerList = &players;
        netLobby.pGameList = &gameList;
        netLobby.pRoomList = &roomList;
        netLobby.pGameInfo = &info;
        netLobby.pTitle = &title;
        // Zeroed as the last step here and checked as the first in TearDown, so the count covers
        // the test body and neither start-up nor shutdown.
        stdDebug_nAssertions = 0;
    }
    void TearDown() override
    {
        EXPECT_EQ(stdDebug_nAssertions, 0u);
        // Bob's side is ended first, also in tests where he never came, and instance 0 is selected
        // again before netLobby_Shutdown, which must work on the lobby's own connection.
        platOnline_SetInstance(1);
        platOnline_Terminate();
        platOnline_SetInstance(0);
        netLobby_Shutdown();
        // A lobby never opened leaves the character to the test.
        if (netPlayer_pLocalPlayer) {
            netPlayer_pLocalPlayer->Delete();
            netPlayer_pLocalPlayer = nullptr;
        }
        // The session is closed before a fresh NetGame replaces the global, which clears its
        // fields for the next test.
        netGame.Close();
        netMain_Shutdown();
        netGame = NetGame{};
        gameChronicle.Reset();
        gameTeleport_Shutdown();
        mainSequence = MainSequence{};
        // A test that stops at a failed ASSERT skips its own reset, and the hook's argument would
        // then point to a session that lived on that test's stack. Clearing it here keeps a later
        // wait from polling it.
        platNet_SetWaitHook(nullptr, nullptr);
        platNet_SetSettings(PlatNetSettings{});
        platNet_SetLoopbackOnly(false);
        netPlayer_Shutdown();
        gameString_Shutdown();
        stdFile_Shutdown();
        tree.Leave();
        // One test stops the server on purpose. It is started again here because the next test
        // expects a running one.
        if (pServer && !pServer->IsRunning()) pServer->Start();
        ThingTest::TearDown();
    }
    // Lobby steps (and bob's pump) until the condition holds: five seconds at most.
    bool StepUntil(const std::function<bool()>& done)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (std::chrono::steady_clock::now() < end) {
            netLobby.Update();
            platOnline_SetInstance(1);
            platOnline_Pump();
            // Instance 0 has to be back before the condition runs, because conditions may ask the
            // online layer directly, as the one with platOnline_IsLoggedIn does.
            platOnline_SetInstance(0);
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        // Running out of time only returns the condition's last value; nothing fails in here, so
        // callers wrap the call in ASSERT_TRUE.
        return done();
    }
    // Bob logs in and makes (or enters) a room.
    void BobEnters(const std::string& room, const char* pPassword, bool bCreate, bool bClean)
    {
        platOnline_SetInstance(1);
        platOnline_Initialize();
        // A second room in the same test finds bob already logged in, and the login is then
        // skipped.
        if (!platOnline_IsLoggedIn()) {
            ASSERT_EQ(platOnline_Login("bob", "secret", 5000), 0);
        }
        bob.session = platOnline_RoomCreateSession();
        PlatOnlineRoomEvents e;
        // The callbacks are plain function pointers and capture nothing, so bob comes in through
        // the user pointer. He must outlive the session, and does: TearDown terminates instance 1
        // while the fixture still stands.
        e.pfnChat = [](void* u, uint16_t, const char* t) { static_cast<Bob*>(u)->chat.emplace_back(t); };
        e.pfnAdvertCreated = [](void* u, const PlatOnlineAdvert& a) { static_cast<Bob*>(u)->adverts.push_back(a.type); };
        platOnline_RoomSetEvents(bob.session, e, &bob);
        // Set back to 1 before the request goes out, so that an earlier room's answer cannot pass
        // for this one's.
        bob.registerStatus = 1;
        // A return of 0 says only that the request was made. Whether the room lets bob in comes
        // later through the callback, which the wait below looks for.
        ASSERT_EQ(platOnline_RoomEnter(bob.session, nullptr, room.c_str(), "bob", pPassword, bCreate, bClean,
                                       [](void* u, int s, uint16_t) { static_cast<Bob*>(u)->registerStatus = s; },
                                       &bob),
                  0);
        platOnline_SetInstance(0);
        ASSERT_TRUE(StepUntil([this] { return bob.registerStatus != 1; }));
        ASSERT_EQ(bob.registerStatus, 0);
    }
    void OpenAndLogIn()
    {
        ASSERT_EQ(netLobby.OpenOnline(), 1);
        EXPECT_EQ(netLobby.mode, NETLOBBY_MODE_ONLINE);
        ASSERT_EQ(netLobby.Login("alice", "secret"), 1);
        EXPECT_STREQ(netLobby.userName, "alice");
    }
    // Gives -1 for a name not listed. The index belongs to the list held now, so look it up again
    // after another RequestRoomList.
    int32_t RoomIndex(const std::string& name) const
    {
        for (uint32_t i = 0; i < netLobby.numRooms; ++i)
            if (name == netLobby.rooms[i].displayName) return static_cast<int32_t>(i);
        return -1;
    }
    // The password box's answer.
    void AnswerPassword(int32_t room, const char* pText)
    {
        // Stands in for the dialog: the box and its edit field live on the stack, pPasswordRoom is
        // set by hand, and the handler is called directly. The room must be a valid index, since
        // its address is taken without a check.
        UiEdit edit;
        edit.SetText(pText);
        CuiDialog box;
        box.pEdit = &edit;
        box.result = CUIDIALOG_RESULT_OK;
        netLobby.pPasswordRoom = &netLobby.rooms[room];
        netWON_OnRoomPassword(&box);
        EXPECT_STREQ(edit.GetText(), "") << "the typed password is not kept";
    }
    // Appends the last five digits of the process id so that separate runs use different rooms:
    // process 1234567 turns "Tavern" into "Tavern 34567".
    std::string Room(const char* pWhat) const { return std::string(pWhat) + " " + std::to_string(getpid() % 100000); }

    XmppTestServer* pServer = nullptr;
    TempDataTree tree;
    UiTextBox chat, info, title;
    UiTextListBox players, gameList, roomList;
    Bob bob;
};

TEST_F(OnlineLobby, LogsInFetchesItsFilesAndRefusesAWrongPassword)
{
    ASSERT_EQ(netLobby.OpenOnline(), 1);
    // A refused login leaves the name empty and the lobby open, so the next attempt needs no
    // second OpenOnline.
    EXPECT_EQ(netLobby.Login("alice", "wrong"), 0);
    EXPECT_STREQ(netLobby.userName, "");
    ASSERT_EQ(netLobby.Login("alice", "secret"), 1);
    // Login returns before the version list has arrived, so the list is awaited.
    ASSERT_TRUE(StepUntil([] { return netWON_numValidVersions == 2; }));
    EXPECT_STREQ(netWON_aValidVersions[1], "1.0");
    EXPECT_EQ(netLobby.IsVersionValid(), 1);
    FILE* f = std::fopen("motd.txt", "rt");
    ASSERT_NE(f, nullptr) << "the message of the day is saved where the game runs";
    std::fclose(f);
    netLobby.Close();
    EXPECT_EQ(netLobby.mode, 0u);
    // Closing the lobby ends the online layer of its instance as well, not only the lobby's mode.
    EXPECT_FALSE(platOnline_IsInitialized());
}

TEST_F(OnlineLobby, ValidVersionsAreTabSeparatedAndBounded)
{
    // The length, 9, counts both versions, the tab and the line end. The trailing carriage return
    // and newline must not become a third version.
    netWON_SetValidVersions("1.0\t1.1\r\n", 9);
    EXPECT_EQ(netWON_numValidVersions, 2u);
    std::string many;
    // Forty names run into the table's bound: the count stops at NETWON_MAXVERSIONS and the rest
    // are dropped.
    for (int i = 0; i < 40; ++i) many += "v" + std::to_string(i) + "\t";
    netWON_SetValidVersions(many.data(), many.size());
    EXPECT_EQ(netWON_numValidVersions, NETWON_MAXVERSIONS);
    const std::string longOne(100, 'x');
    netWON_SetValidVersions(longOne.data(), longOne.size());
    // A name of 100 letters is cut to leave one place for the terminating zero.
    EXPECT_EQ(std::strlen(netWON_aValidVersions[0]), NETWON_VERSIONLEN - 1);
    EXPECT_EQ(netLobby.IsVersionValid(), 0);
    netWON_SetValidVersions(nullptr, 0);
    EXPECT_EQ(netLobby.IsVersionValid(), 0) << "an empty list accepts nothing";
}

TEST_F(OnlineLobby, AServerThatIsNotThereDoesNotOpen)
{
    PlatOnlineSettings s = pServer->Settings();
    // Nothing is expected to listen on port 1, so the connection fails. OpenOnline must then leave
    // mode at 0 rather than a half-open lobby.
    s.port = 1;
    platOnline_SetSettings(s);
    EXPECT_EQ(netLobby.OpenOnline(), 0);
    EXPECT_EQ(netLobby.mode, 0u);
    EXPECT_FALSE(netLobby.IsOpen());
}

TEST_F(OnlineLobby, TwoPlayersMeetInAPasswordRoomChatAndOneJoinsTheOthersGame)
{
    OpenAndLogIn();
    const std::string room = Room("Tavern");
    BobEnters(room, "rose", true, true);

    // The room is listed with its password mark and its occupant.
    netLobby.RequestRoomList();
    ASSERT_TRUE(StepUntil([&] { return RoomIndex(room) >= 0; }));
    const int32_t index = RoomIndex(room);
    EXPECT_TRUE(Has(roomList, room + "* (1)")) << Lines(roomList).size();
    EXPECT_EQ(netLobby.JoinRoom(index, nullptr), 0) << "the password is asked first";

    // A wrong password leaves the lobby where it was; the right one enters.
    AnswerPassword(index, "thorn");
    // Answering starts an entry, which sets currentRoom at once; the refusal puts it back to 0,
    // meaning no room. This wait is therefore for the server's no.
    ASSERT_TRUE(StepUntil([] { return netLobby.currentRoom == 0; }));
    EXPECT_STREQ(netLobby.currentRoomName, "");
    AnswerPassword(index, "rose");
    // The room's name and its list of players need not arrive together, so both are awaited before
    // either is checked.
    ASSERT_TRUE(StepUntil([&] { return room == netLobby.currentRoomName && netLobby.numPlayers == 2; }));
    EXPECT_TRUE(Has(title, "Room: " + room));
    // Joining the current room succeeds without asking for the password again.
    EXPECT_EQ(netLobby.JoinRoom(index, nullptr), 1) << "the room one is in";
    EXPECT_EQ(Lines(players).size(), 2u);

    // Chat both ways; the clean room masks the filter's words.
    platOnline_SetInstance(1);
    // The listed word turns into four stars, one for each letter, while the longer word "Damned"
    // passes unchanged.
    ASSERT_EQ(platOnline_RoomSendChat(bob.session, "a damn fine evening, Damned"), 0);
    platOnline_SetInstance(0);
    ASSERT_TRUE(StepUntil([&] { return Has(chat, "<bob> a **** fine evening, Damned"); }));
    EXPECT_EQ(netLobby.SendChat("well met"), 1);
    // Only the last line is compared, because bob may have heard others before it.
    ASSERT_TRUE(StepUntil([&] { return !bob.chat.empty() && bob.chat.back() == "well met"; }));

    // Bob hosts a game: a session on the loopback and its record in the room.
    PlatNetSession host;
    // Bob's game is a bare PlatNetSession, because the global netGame is alice's side of the join
    // in this process.
    PlatNetSessionDesc d;
    std::memcpy(d.application.bytes, netMain_aApplicationGuid, 16);
    std::snprintf(d.name, sizeof d.name, "%s", "Evening");
    ASSERT_EQ(host.Host(d), PLATNET_OK);
    uint32_t id = 0;
    ASSERT_EQ(host.CreatePlayer(true, &id), PLATNET_OK);
    // The settings still say port 0. They get the host's real port here so that alice's join looks
    // where bob listens.
    PlatNetSettings s = platNet_GetSettings();
    s.port = host.GetPort();
    platNet_SetSettings(s);
    platNet_SetWaitHook(PumpSession, &host);
    NetLobbyGame game;
    std::snprintf(game.gameName, sizeof game.gameName, "%s", "Evening");
    std::snprintf(game.chronicleName, sizeof game.chronicleName, "%s", "duel");
    PlatNetSessionDesc hosted;
    // The instance GUID is read back from the running session and copied into the record, so the
    // advert points to exactly this session.
    ASSERT_EQ(host.GetSessionDesc(&hosted), PLATNET_OK);
    std::memcpy(game.sessionGuid, hosted.instance.bytes, 16);
    game.numPlayers = 1;
    uint8_t record[NETLOBBY_GAMERECORDSIZE];
    game.Write(record);
    platOnline_SetInstance(1);
    ASSERT_EQ(platOnline_RoomCreateAdvert(bob.session, "Evening", record, nullptr, nullptr), 0);
    platOnline_SetInstance(0);
    ASSERT_TRUE(StepUntil([] { return netLobby.numGames == 1; }));
    // The test never fills in hostAddress, so the lobby's value does not come from the record
    // written here. It is kept in network byte order, hence htonl.
    EXPECT_EQ(netLobby.GetGame(0)->hostAddress, htonl(LOOPBACK)) << "where bob's game is reached";
    EXPECT_TRUE(Has(gameList, "Evening (1)"));
    netLobby.SelectGame(0);
    EXPECT_TRUE(Has(info, "Host: bob"));

    // A player more: the advert changes, the host's address stays.
    game.numPlayers = 2;
    game.Write(record);
    platOnline_SetInstance(1);
    ASSERT_EQ(platOnline_RoomReplaceAdvert(bob.session, record), 0);
    platOnline_SetInstance(0);
    ASSERT_TRUE(StepUntil([&] { return Has(gameList, "Evening (2)"); }));
    EXPECT_EQ(netLobby.GetGame(0)->hostAddress, htonl(LOOPBACK));

    // Alice joins it through the session.
    ASSERT_EQ(netLobby.JoinGame(0), 1);
    // JoinGame returns with the join already done: the wait hook polled bob's host in the
    // meantime, so no StepUntil is needed.
    EXPECT_EQ(netLobby.state, NETLOBBY_STATE_JOINED);
    EXPECT_TRUE(netGame.IsClient());
    EXPECT_STREQ(netGame.sessionName, "Evening");
    netLobby.LeaveGame();
    EXPECT_EQ(netLobby.state, NETLOBBY_STATE_LOBBY);

    // Bob leaves: his game and his name go.
    platOnline_SetInstance(1);
    // Bob does not withdraw his advert first. Leaving the room alone has to remove his game from
    // alice's list.
    platOnline_RoomClose(bob.session);
    platOnline_SetInstance(0);
    ASSERT_TRUE(StepUntil([] { return netLobby.numGames == 0 && netLobby.numPlayers == 1; }));
    EXPECT_TRUE(Has(chat, "bob has gone."));
    // Cleared before host goes out of scope, as the hook holds its address.
    platNet_SetWaitHook(nullptr, nullptr);
}

TEST_F(OnlineLobby, AHostedGameIsAdvertisedAndAGameOfATakenNameIsClosedAtOnce)
{
    OpenAndLogIn();
    const std::string room = Room("Cellar");
    BobEnters(room, nullptr, true, false);
    netLobby.RequestRoomList();
    ASSERT_TRUE(StepUntil([&] { return RoomIndex(room) >= 0; }));
    EXPECT_TRUE(Has(roomList, room + " (1)"));
    // Without a password the entry starts at once and returns 1, where the locked room returned 0
    // and asked.
    ASSERT_EQ(netLobby.JoinRoom(RoomIndex(room), nullptr), 1);
    ASSERT_TRUE(StepUntil([&] { return room == netLobby.currentRoomName; }));

    // A return of 1 means the game runs here; the advert reaches the room later, which is why
    // bob's list is awaited.
    ASSERT_EQ(netLobby.HostGame("Night", "duel", nullptr), 1);
    ASSERT_TRUE(StepUntil([&] { return !bob.adverts.empty(); }));
    EXPECT_EQ(bob.adverts[0], "CorvaneGameNight");
    netLobby.LeaveGame();
    EXPECT_EQ(netLobby.pHostedGame, nullptr);

    // Bob offers "Dusk"; alice's game of that name is refused and closed.
    NetLobbyGame game;
    // Only the name matters for the clash. The player count keeps its default, so the list shows
    // "Dusk (0)".
    std::snprintf(game.gameName, sizeof game.gameName, "%s", "Dusk");
    uint8_t record[NETLOBBY_GAMERECORDSIZE];
    game.Write(record);
    platOnline_SetInstance(1);
    ASSERT_EQ(platOnline_RoomCreateAdvert(bob.session, "Dusk", record, nullptr, nullptr), 0);
    platOnline_SetInstance(0);
    ASSERT_TRUE(StepUntil([&] { return Has(gameList, "Dusk (0)"); }));
    // Hosting under the taken name succeeds at first. The refusal comes with the room's answer to
    // the advert, and the lobby then drops back to its own state and lets the game go.
    ASSERT_EQ(netLobby.HostGame("Dusk", "duel", nullptr), 1);
    ASSERT_TRUE(StepUntil([] { return netLobby.state == NETLOBBY_STATE_LOBBY; }));
    EXPECT_EQ(netLobby.pHostedGame, nullptr);
}

TEST_F(OnlineLobby, AServerThatStopsLeavesTheLobbyStandingAndRefusesWhatNeedsIt)
{
    OpenAndLogIn();
    const std::string room = Room("Ruin");
    BobEnters(room, nullptr, true, false);
    netLobby.RequestRoomList();
    ASSERT_TRUE(StepUntil([&] { return RoomIndex(room) >= 0; }));
    ASSERT_EQ(netLobby.JoinRoom(RoomIndex(room), nullptr), 1);
    ASSERT_TRUE(StepUntil([&] { return room == netLobby.currentRoomName; }));
    const int32_t index = RoomIndex(room);

    pServer->Stop();
    // The loss is noticed only while pumping, so the checks for a missing server wait until the
    // layer reports it.
    ASSERT_TRUE(StepUntil([] { return !platOnline_IsLoggedIn(); }));
    EXPECT_EQ(netLobby.SendChat("anyone?"), 1);
    netLobby.RequestRoomList();
    // A request without a server leaves an empty list, not the old one.
    EXPECT_EQ(netLobby.numRooms, 0u);
    EXPECT_EQ(netLobby.CreateRoom("Another", nullptr, 0), 0);
    // An entry is put in by hand because the list is now empty and JoinRoom needs one to try.
    netLobby.numRooms = 1;
    netLobby.rooms[0].address = "elsewhere";
    std::snprintf(netLobby.rooms[0].displayName, sizeof netLobby.rooms[0].displayName, "%s", "Elsewhere");
    (void)index;
    // A failed join must not cost the player the room they are in, so the handle is compared
    // before and after.
    const int before = netLobby.currentRoom;
    EXPECT_EQ(netLobby.JoinRoom(0, nullptr), 0);
    EXPECT_EQ(netLobby.currentRoom, before) << "still in the room it was in";
    // The game session itself needs no lobby server, so hosting starts; it is the failing advert
    // that ends it afterwards.
    EXPECT_EQ(netLobby.HostGame("Night", "duel", nullptr), 1);
    ASSERT_TRUE(StepUntil([] { return netLobby.state == NETLOBBY_STATE_LOBBY; }))
        << "an advert the room cannot take ends the game";
    netLobby.Close();
    EXPECT_FALSE(netLobby.IsOpen());
}

}  // namespace
