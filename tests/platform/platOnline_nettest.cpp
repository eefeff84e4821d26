// The online service's layer against a real prosody on 127.0.0.1: two
// clients side by side in this process (the layer's two instances), logging
// in, listing, making and entering rooms, chatting and advertising games,
// the web files, and a server that goes away.

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/platNet.h"
#include "platform/platOnline.h"
#include "support/xmppTestServer.h"

namespace {

// What one client heard.
struct Heard {
    std::vector<PlatOnlineRoom> rooms;
    // A status of 1 means "not answered yet": the waits below run until the field is no longer 1,
    // so a callback has to deliver some other value to end them.
    int listStatus = 1;
    int registerStatus = 1;
    uint16_t ownId = 0;
    std::vector<PlatOnlineClient> clients;
    int clientsStatus = 1;
    std::vector<PlatOnlineAdvert> adverts;
    int advertsStatus = 1;
    std::vector<std::pair<uint16_t, std::string>> chat;
    std::vector<PlatOnlineClient> entered;
    std::vector<uint16_t> left;
    std::vector<PlatOnlineAdvert> created, replaced;
    std::vector<std::string> deleted;
    int advertStatus = 1;
    // This is a count and not a flag, so a test can ask for exactly one report of a lost
    // connection.
    int lost = 0;
    int textStatus = 1;
    std::string text;
};

// The lambdas capture nothing, so the Heard they fill reaches them solely as the user pointer that
// was handed to platOnline_RoomSetEvents together with these events.
PlatOnlineRoomEvents Events()
{
    PlatOnlineRoomEvents e;
    e.pfnChat = [](void* u, uint16_t from, const char* t) { static_cast<Heard*>(u)->chat.emplace_back(from, t); };
    e.pfnClientEnter = [](void* u, const PlatOnlineClient& c) { static_cast<Heard*>(u)->entered.push_back(c); };
    e.pfnClientLeave = [](void* u, uint16_t id) { static_cast<Heard*>(u)->left.push_back(id); };
    e.pfnAdvertCreated = [](void* u, const PlatOnlineAdvert& a) { static_cast<Heard*>(u)->created.push_back(a); };
    e.pfnAdvertReplaced = [](void* u, const PlatOnlineAdvert& a) { static_cast<Heard*>(u)->replaced.push_back(a); };
    e.pfnAdvertDeleted = [](void* u, const char* t) { static_cast<Heard*>(u)->deleted.emplace_back(t); };
    e.pfnConnectionLost = [](void* u) { ++static_cast<Heard*>(u)->lost; };
    return e;
}

// The wait in Enter looks at registerStatus alone. Both fields are filled in the same call, so the
// id is there as soon as the wait ends.
void OnRegister(void* u, int status, uint16_t own)
{
    static_cast<Heard*>(u)->registerStatus = status;
    static_cast<Heard*>(u)->ownId = own;
}

// Pumps both layers until the condition holds: at most five seconds.
bool PumpUntil(const std::function<bool()>& done)
{
    // The steady clock keeps the limit right when the system time is changed. The deadline
    // normally ends the loop: 5000 turns of at least 2 ms would take ten seconds.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    for (int i = 0; i < 5000 && std::chrono::steady_clock::now() < end; ++i) {
        // What one client does is heard by the other, and both live in this thread, so both have
        // to be pumped or the far side's events would not arrive.
        for (int k = 0; k < PLATONLINE_MAXINSTANCES; ++k) {
            platOnline_SetInstance(k);
            platOnline_Pump();
        }
        // Instance 0 is selected again before the condition runs. The tests rely on this: calls
        // made with no platOnline_SetInstance before them are alice's.
        platOnline_SetInstance(0);
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return done();
}

// A room name no other test process uses.
std::string RoomName(const char* pWhat)
{
    // With the process id 123456, "Crypt" becomes "Crypt 23456".
    return std::string(pWhat) + " " + std::to_string(getpid() % 100000);
}

// Fills the record with a rising pattern so that a shifted or cut copy shows up in a comparison.
// With seed 7, byte 0 is 7 and byte 108 is 115; sums past 255 wrap round. Of the advert only the
// owner is touched.
void Record(PlatOnlineAdvert& a, uint8_t (&record)[PLATONLINE_RECORDSIZE], uint8_t seed)
{
    for (size_t i = 0; i < PLATONLINE_RECORDSIZE; ++i) record[i] = static_cast<uint8_t>(seed + i);
    a.owner = 0;
}

class PlatOnline : public ::testing::Test {
protected:
    void SetUp() override
    {
        pServer = xmppTestServer_Get();
        // A fatal failure here skips the test body, but TearDown still runs, which is why TearDown
        // checks pServer before using it.
        ASSERT_TRUE(pServer) << "prosody did not start";
        platNet_SetLoopbackOnly(true);
        // The settings are in place before either instance is initialized. Setting them anew for
        // every test also undoes the changes a test made to them.
        platOnline_SetSettings(pServer->Settings());
        for (int k = 0; k < PLATONLINE_MAXINSTANCES; ++k) {
            platOnline_SetInstance(k);
            platOnline_Initialize();
        }
        platOnline_SetInstance(0);
    }
    void TearDown() override
    {
        for (int k = 0; k < PLATONLINE_MAXINSTANCES; ++k) {
            platOnline_SetInstance(k);
            platOnline_Terminate();
        }
        platOnline_SetInstance(0);
        platNet_SetLoopbackOnly(false);
        // A test may have stopped the server; the next one must find it running.
        if (pServer && !pServer->IsRunning()) pServer->Start();
    }
    // The login gives its result directly, with no pumping by the caller. Instance 0 is selected
    // again afterwards, as in the other helpers.
    int LoginAs(int instance, const char* pUser)
    {
        platOnline_SetInstance(instance);
        const int r = platOnline_Login(pUser, "secret", 5000);
        platOnline_SetInstance(0);
        return r;
    }
    // Enters (or makes) a room on one instance and waits for the answer.
    int Enter(int instance, Heard& h, int& session, const std::string& room, const char* pNick, const char* pPassword,
              bool bCreate, bool bClean = false)
    {
        platOnline_SetInstance(instance);
        session = platOnline_RoomCreateSession();
        platOnline_RoomSetEvents(session, Events(), &h);
        // One Heard may serve several attempts. Without this reset the wait below would end at
        // once on the answer to the attempt before.
        h.registerStatus = 1;
        const int started = platOnline_RoomEnter(session, nullptr, room.c_str(), pNick, pPassword, bCreate, bClean, OnRegister, &h);
        platOnline_SetInstance(0);
        // A call that is refused at once has no answer to wait for, so its code is returned as it
        // is.
        if (started != 0) return started;
        // The result of the wait is not looked at: after a timeout the status is still 1, and the
        // caller's comparison then shows it.
        PumpUntil([&] { return h.registerStatus != 1; });
        return h.registerStatus;
    }
    std::vector<PlatOnlineRoom> List(int instance)
    {
        Heard h;
        platOnline_SetInstance(instance);
        // Rooms arrive one at a time through the first callback, and the second one reports the
        // status that ends the wait. EXPECT is used since ASSERT cannot stand in a function that
        // returns a value.
        EXPECT_EQ(platOnline_ListRooms(5000, [](void* u, const PlatOnlineRoom& r) {
                      static_cast<Heard*>(u)->rooms.push_back(r); },
                                       [](void* u, int s) { static_cast<Heard*>(u)->listStatus = s; }, &h),
                  0);
        platOnline_SetInstance(0);
        PumpUntil([&] { return h.listStatus != 1; });
        EXPECT_EQ(h.listStatus, 0);
        return h.rooms;
    }
    XmppTestServer* pServer = nullptr;
};

// The result points into the caller's vector, so that vector must outlive it. It is null when no
// room has the name.
const PlatOnlineRoom* FindRoom(const std::vector<PlatOnlineRoom>& rooms, const std::string& name)
{
    for (const auto& r : rooms)
        if (r.name == name) return &r;
    return nullptr;
}

TEST_F(PlatOnline, LoginTakesTheRightPasswordAndTellsAWrongOne)
{
    // The failing cases come first, so that IsLoggedIn is seen to stay false until the one good
    // login at the end. An unknown user gets the same code as a wrong password, while a name with
    // a space in it is a bad argument.
    const struct {
        const char* pUser;
        const char* pPassword;
        int expected;
    } cases[] = {
        {"alice", "wrong", PLATONLINE_ERR_BADPASSWORD},
        {"nobody", "secret", PLATONLINE_ERR_BADPASSWORD},
        {"alice", "", PLATONLINE_ERR_BADPASSWORD},
        {"al ice", "secret", PLATONLINE_ERR_BADARGUMENT},
        {"alice", "secret", PLATONLINE_OK},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.pUser) + "/" + c.pPassword);
        EXPECT_EQ(platOnline_Login(c.pUser, c.pPassword, 5000), c.expected);
        EXPECT_EQ(platOnline_IsLoggedIn(), c.expected == PLATONLINE_OK);
    }
    EXPECT_EQ(platOnline_Probe(2000), PLATONLINE_OK);
}

TEST_F(PlatOnline, NoServerAndAddressesOffTheLoopbackAreRefused)
{
    PlatOnlineSettings s = pServer->Settings();
    s.port = 1;  // nothing listens there
    platOnline_SetSettings(s);
    // Which error an unreachable port gives is left open here; the loopback refusals further down
    // are held to their exact codes.
    EXPECT_NE(platOnline_Probe(1000), PLATONLINE_OK);
    EXPECT_NE(platOnline_Login("alice", "secret", 2000), PLATONLINE_OK);
    EXPECT_FALSE(platOnline_IsLoggedIn());
    s = pServer->Settings();
    s.host = "10.1.2.3";
    s.webBase = "http://10.1.2.3/files/";
    platOnline_SetSettings(s);
    EXPECT_EQ(platOnline_Probe(1000), PLATONLINE_ERR_REFUSED);
    EXPECT_EQ(platOnline_Login("alice", "secret", 1000), PLATONLINE_ERR_REFUSED);
    // The web side answers an address off the loopback with a bad argument, where the probe and
    // the login say refused. The file scheme below gets the same code.
    EXPECT_EQ(platOnline_GetFile("motd.txt", "motd-refused.txt", 1000), PLATONLINE_ERR_BADARGUMENT);
    s.webBase = "file:///etc/";
    platOnline_SetSettings(s);
    EXPECT_EQ(platOnline_GetFile("passwd", "motd-refused.txt", 1000), PLATONLINE_ERR_BADARGUMENT);
}

TEST_F(PlatOnline, WebFilesComeWholeOrNotAtAll)
{
    const std::string local = "motd-" + std::to_string(getpid()) + ".txt";
    ASSERT_EQ(platOnline_GetFile("motd.txt", local.c_str(), 5000), PLATONLINE_OK);
    std::ifstream in(local);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), "Welcome to the loopback lobby.\nBe kind in the rooms.\n");
    // A missing file and one past the bound leave the local file as it was.
    EXPECT_EQ(platOnline_GetFile("nothere.txt", local.c_str(), 5000), PLATONLINE_ERR_HTTP);
    {
        // The file is ten bytes past the bound. The inner block closes the stream, so the whole
        // file is written out before it is asked for.
        std::ofstream big(pServer->folder + "/www/big.txt");
        big << std::string(PLATONLINE_MAXFILE + 10, 'x');
    }
    EXPECT_EQ(platOnline_GetFile("big.txt", local.c_str(), 5000), PLATONLINE_ERR_HTTP);
    // A new stream is needed, because the first one has already been read to its end.
    std::ifstream again(local);
    std::stringstream kept;
    kept << again.rdbuf();
    EXPECT_EQ(kept.str(), text.str());
    std::remove(local.c_str());

    Heard h;
    // PLATONLINE_OK here says that the fetch has begun; its outcome comes through the callback.
    // The text is taken by its length, not by a terminator.
    ASSERT_EQ(platOnline_FetchText("versions.txt", 5000, [](void* u, int s, const char* p, size_t n) {
                  static_cast<Heard*>(u)->textStatus = s;
                  static_cast<Heard*>(u)->text.assign(p, n); }, &h),
              PLATONLINE_OK);
    EXPECT_EQ(h.textStatus, 1) << "the callback waits for the pump";
    ASSERT_TRUE(PumpUntil([&] { return h.textStatus != 1; }));
    EXPECT_EQ(h.textStatus, PLATONLINE_OK);
    EXPECT_EQ(h.text, "1.1\t1.0\n");
}

TEST_F(PlatOnline, TwoClientsMeetInAPasswordRoomChatAndSeeEachOthersGames)
{
    ASSERT_EQ(LoginAs(0, "alice"), PLATONLINE_OK);
    ASSERT_EQ(LoginAs(1, "bob"), PLATONLINE_OK);
    const std::string room = RoomName("Crypt");
    Heard a, b;
    int sa = 0, sb = 0;
    ASSERT_EQ(Enter(0, a, sa, room, "alice", "pw1", true, true), PLATONLINE_OK);
    EXPECT_NE(a.ownId, 0);

    // The list shows the room with its occupant, its password and its mark.
    const auto rooms = List(1);
    const PlatOnlineRoom* r = FindRoom(rooms, room);
    ASSERT_TRUE(r) << rooms.size() << " rooms listed";
    EXPECT_EQ(r->numOccupants, 1u);
    EXPECT_EQ(r->flags, PLATONLINE_ROOM_PASSWORD | PLATONLINE_ROOM_CLEAN);

    // Making it again is refused; the wrong password, none, and the nickname
    // in use are refused with the room's answers.
    Heard x;
    // The refused attempts are recorded in x, so that b starts empty for bob's real entry.
    int sx = 0;
    EXPECT_EQ(Enter(1, x, sx, room, "bob", "pw1", true), PLATONLINE_ERR_ROOMEXISTS);
    EXPECT_EQ(Enter(1, x, sx, room, "bob", "nope", false), PLATONLINE_ERR_ROOMPASSWORD);
    EXPECT_EQ(Enter(1, x, sx, room, "bob", nullptr, false), PLATONLINE_ERR_ROOMPASSWORD);
    EXPECT_EQ(Enter(1, x, sx, room, "alice", "pw1", false), PLATONLINE_ERR_NAMEINUSE);
    platOnline_SetInstance(1);
    platOnline_RoomClose(sx);
    platOnline_SetInstance(0);
    ASSERT_EQ(Enter(1, b, sb, room, "bob", "pw1", false), PLATONLINE_OK);

    // Both know both; alice hears bob arrive (the attempt to make the room
    // again came in and went out at once).
    ASSERT_TRUE(PumpUntil([&] { return !a.entered.empty() && a.entered.size() == a.left.size() + 1; }));
    EXPECT_EQ(a.entered.back().name, "bob");
    // Bob's later departure is counted from here, since his first attempt has already left an
    // entry.
    const size_t leftBefore = a.left.size();
    platOnline_SetInstance(1);
    ASSERT_EQ(platOnline_RoomGetClients(sb, [](void* u, int s, const std::vector<PlatOnlineClient>& c) {
                  static_cast<Heard*>(u)->clientsStatus = s;
                  static_cast<Heard*>(u)->clients = c; }, &b),
              0);
    platOnline_SetInstance(0);
    ASSERT_TRUE(PumpUntil([&] { return b.clientsStatus != 1; }));
    ASSERT_EQ(b.clients.size(), 2u);
    // Each client numbers the occupants in the order it hears of them, so alice's id at bob need
    // not equal her own ownId. It is looked up by name.
    uint16_t aliceAtBob = 0;
    for (const auto& c : b.clients)
        if (c.name == "alice") aliceAtBob = c.id;
    ASSERT_NE(aliceAtBob, 0);
    // The address is held in network byte order; 0x7F000001 is 127.0.0.1.
    EXPECT_EQ(b.clients[0].address, htonl(0x7F000001u)) << "the address each publishes";

    // Chat goes to everyone in the room, the sender too.
    ASSERT_EQ(platOnline_RoomSendChat(sa, "good evening"), 0);
    ASSERT_TRUE(PumpUntil([&] { return !b.chat.empty() && !a.chat.empty(); }));
    EXPECT_EQ(b.chat[0], std::make_pair(aliceAtBob, std::string("good evening")));
    EXPECT_EQ(a.chat[0].first, a.ownId);

    // Alice's game: bob sees it made, changed and withdrawn.
    uint8_t record[PLATONLINE_RECORDSIZE];
    PlatOnlineAdvert unused;
    Record(unused, record, 7);
    ASSERT_EQ(platOnline_RoomCreateAdvert(sa, "Night Hunt", record, [](void* u, int s) {
                  static_cast<Heard*>(u)->advertStatus = s; }, &a),
              0);
    // Alice's status and bob's event travel over separate connections and may come in either
    // order, so the wait asks for both.
    ASSERT_TRUE(PumpUntil([&] { return b.created.size() == 1 && a.advertStatus != 1; }));
    EXPECT_EQ(a.advertStatus, 0);
    // The type is the name given by the host with "CorvaneGame" in front of it.
    EXPECT_EQ(b.created[0].type, "CorvaneGameNight Hunt");
    EXPECT_EQ(b.created[0].owner, aliceAtBob);
    EXPECT_EQ(std::memcmp(b.created[0].record, record, PLATONLINE_RECORDSIZE), 0);
    // One byte goes from 115 to 2, enough to tell the replaced record from the first.
    record[108] = 2;
    ASSERT_EQ(platOnline_RoomReplaceAdvert(sa, record), 0);
    ASSERT_TRUE(PumpUntil([&] { return b.replaced.size() == 1; }));
    EXPECT_EQ(b.replaced[0].record[108], 2);

    // Bob may not offer a game of the same name.
    platOnline_SetInstance(1);
    // The call itself returns 0, and the duplicate is reported later through the callback.
    ASSERT_EQ(platOnline_RoomCreateAdvert(sb, "Night Hunt", record, [](void* u, int s) {
                  static_cast<Heard*>(u)->advertStatus = s; }, &b),
              0);
    platOnline_SetInstance(0);
    ASSERT_TRUE(PumpUntil([&] { return b.advertStatus != 1; }));
    EXPECT_EQ(b.advertStatus, PLATONLINE_ERR_DUPLICATEADVERT);

    ASSERT_EQ(platOnline_RoomDeleteAdvert(sa), 0);
    ASSERT_TRUE(PumpUntil([&] { return b.deleted.size() == 1; }));
    EXPECT_EQ(b.deleted[0], "CorvaneGameNight Hunt");

    // A later joiner finds the advert in the room.
    ASSERT_EQ(platOnline_RoomCreateAdvert(sa, "Second", record, nullptr, nullptr), 0);
    ASSERT_TRUE(PumpUntil([&] { return b.created.size() == 2; }));
    platOnline_SetInstance(1);
    platOnline_RoomClose(sb);
    platOnline_SetInstance(0);
    // Bob comes back under the same nickname, so the room must have let him go first. Otherwise
    // the entry could be refused as a name in use.
    ASSERT_TRUE(PumpUntil([&] { return a.left.size() == leftBefore + 1; }));
    // A fresh Heard keeps what bob heard on his first visit out of the counts below.
    Heard b2;
    ASSERT_EQ(Enter(1, b2, sb, room, "bob", "pw1", false), PLATONLINE_OK);
    platOnline_SetInstance(1);
    ASSERT_EQ(platOnline_RoomGetAdverts(sb, [](void* u, int s, const std::vector<PlatOnlineAdvert>& ads) {
                  static_cast<Heard*>(u)->advertsStatus = s;
                  static_cast<Heard*>(u)->adverts = ads; }, &b2),
              0);
    platOnline_SetInstance(0);
    ASSERT_TRUE(PumpUntil([&] { return b2.advertsStatus != 1; }));
    ASSERT_EQ(b2.adverts.size(), 1u);
    EXPECT_EQ(b2.adverts[0].type, "CorvaneGameSecond");

    // The host leaves: its game and its occupant go.
    platOnline_RoomClose(sa);
    ASSERT_TRUE(PumpUntil([&] { return b2.left.size() == 1 && b2.deleted.size() == 1; }));
    EXPECT_EQ(b2.deleted[0], "CorvaneGameSecond");
}

TEST_F(PlatOnline, AServerThatStopsEndsTheSessionAndLaterCallsFail)
{
    ASSERT_EQ(LoginAs(0, "alice"), PLATONLINE_OK);
    Heard a;
    int sa = 0;
    ASSERT_EQ(Enter(0, a, sa, RoomName("Ruin"), "alice", nullptr, true), PLATONLINE_OK);
    pServer->Stop();
    // The loss is noticed while pumping, so the checks below must come after this wait.
    ASSERT_TRUE(PumpUntil([&] { return a.lost == 1; }));
    EXPECT_FALSE(platOnline_IsLoggedIn());
    EXPECT_EQ(platOnline_RoomSendChat(sa, "anyone?"), PLATONLINE_ERR_NOTCONNECTED);
    EXPECT_EQ(platOnline_ListRooms(1000, nullptr, nullptr, nullptr), PLATONLINE_ERR_NOTCONNECTED);
    // A session can still be created without a connection; it is the entering that fails, and it
    // fails at once, so no callback is needed.
    int s2 = platOnline_RoomCreateSession();
    EXPECT_EQ(platOnline_RoomEnter(s2, nullptr, "Other", "alice", nullptr, false, false, nullptr, nullptr),
              PLATONLINE_ERR_NOTCONNECTED);
    EXPECT_NE(platOnline_Probe(1000), PLATONLINE_OK);
    // The web files come from the same test server, so they are gone with it too.
    EXPECT_NE(platOnline_GetFile("motd.txt", "motd-gone.txt", 1000), PLATONLINE_OK);
}

}  // namespace
