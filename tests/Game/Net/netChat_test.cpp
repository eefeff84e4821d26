// Chat over the headless transport: the host reads each prefix and sends the
// line to exactly the slots that hear it (range, team, the chat lock and
// storyteller moderation), refuses what a client may not say, and a
// receiver prints each kind in its colour with its speaker talking.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "Game/Gamelib/gameActor.h"
#include "Game/Gamelib/gamePlayer.h"
#include "Game/Gamelib/thingFixture.h"
#include "Game/Main/mainSequence.h"
#include "Game/Net/netChat.h"
#include "Game/Net/netGame.h"
#include "Game/Net/netMain.h"
#include "Game/Net/netMessage.h"
#include "Game/Net/netPlayer.h"
#include "Game/Net/netTestMessages.h"
#include "Game/Net/netTestPlayers.h"
#include "Game/Sim/simControl.h"
#include "Game/UI/cuiStatusBar.h"
#include "Gameutil/gameString.h"
#include "UI/uiTextBox.h"
#include "base/stdString.h"
#include "math/mathMisc.h"
#include "platform/platNet.h"
#include "support/netPacketWriter.h"

namespace {

const char kTable[] =
    "MP_SAY %S says: %T\n"
    "MP_SHOUT %S shouts: %T\n"
    "MP_WHISPER %S whispers: %T\n"
    "MP_ROLLS %S rolls %T\n"
    "MP_TEAMSAY %S to the team: %T\n"
    "MP_LOBBYSAY %S in the lobby: %T\n"
    "MP_SOMEONE Someone\n"
    "MP_EMOTE_BOW bows\n"
    "MP_WHISPERALT %S to %R: %T\n"
    "MP_TEAMSAYALT %S to team %D: %T\n"
    "MP_TRIEDTOSAY %S tried to say: %T\n"
    "UI_NET_WHISPERNOTFOUND No one of that name\n";

struct Line {
    uint32_t toId;
    uint8_t mode;
    uint32_t guid;
    std::string text;
};

class Chat : public ThingTest {
protected:
    void SetUp() override
    {
        ThingTest::SetUp();
        netTest_StartHeadless();
        Templates({{"hero", {{"type", "7"}}}});
        gameString_Shutdown();
        gameString_Startup();
        gameString_LoadText("chattest", kTable, sizeof kTable - 1);
        cuiStatusBar_pOutput = &box;
        mainSequence = MainSequence{};
        SetCurrentControl(nullptr);
    }
    void TearDown() override
    {
        SetCurrentControl(nullptr);
        for (GameThing* t : loose) t->Delete();
        cuiStatusBar_pOutput = nullptr;
        netChat_pLobbyBox = nullptr;
        netTest_EndSession();
        platNet_SetHeadless(false);
        gameString_Shutdown();
        netPlayer_Shutdown();
        ThingTest::TearDown();
    }

    // The host in slot 0 at y 50; Wren (slot 2) beside it, Ada (slot 3)
    // 10000 units off, Bo (slot 4) joined but not yet in a world.
    void HostWithThree()
    {
        ASSERT_EQ(netGame.Host("Evening", "", nullptr, 0), 1);
        dp = netMain_pDirectPlay;
        NetPlayer& h = netGame.aPlayers[0];
        h.state = NETPLAYER_STATE_INGAME;
        h.pActor = Character("Hostess");
        stdString_Copy(h.name, sizeof h.name, "Hostess");
        Place(h.pActor, 50.0f);
        Place(AddClient(2, NETPLAYER_STATE_INGAME, "Wren"), 150.0f);
        Place(AddClient(3, NETPLAYER_STATE_INGAME, "Ada"), 10050.0f);
        AddClient(4, NETPLAYER_STATE_JOINED, "Bo");
        h.pActor->team = 1;
        netGame.aPlayers[2].pActor->team = 1;
        netGame.aPlayers[3].pActor->team = 2;
    }
    // This program as the client in slot 3, the host (id 1) in slot 0.
    static void BeClient() { netTest_BeClient(3, NETPLAYER_STATE_INGAME); }
    GameActor* AddClient(uint32_t slot, uint32_t state, const char* name)
    {
        NetPlayer& r = netGame.aPlayers[slot];
        r.role = NETPLAYER_ROLE_CLIENT;
        r.state = state;
        r.id = dp->AddHeadlessClient();
        r.pActor = Character(name);
        stdString_Copy(r.name, sizeof r.name, name);
        return r.pActor;
    }
    static GamePlayer* Character(const char* name) { return netTest_Character("hero", name); }
    // A character in no slot and no world, freed with the test.
    GamePlayer* Loose(const char* name)
    {
        GamePlayer* p = Character(name);
        loose.push_back(p);
        return p;
    }
    // The sector bounds x only: the distances run along y.
    void Place(GameActor* a, float y) { ASSERT_EQ(a->PlaceInWorld(&world.world, &world.sectors[0], At(50.0f, y)), 1); }

    // A request as a slot's connection delivers it.
    int Request(uint32_t slot, uint32_t guid, const std::string& text)
    {
        NetPayloadWriter w;
        w.U32(guid).U8(static_cast<uint8_t>(text.size() + 1));
        for (char c : text) w.U8(static_cast<uint8_t>(c));
        w.U8(0);
        NetMessage m = Received(NETMSG_CHAT_REQUEST, w.Bytes(), netGame.aPlayers[slot].id);
        return netGame.DispatchServer(m);
    }
    int Say(uint32_t slot, const std::string& text) { return Request(slot, netGame.aPlayers[slot].pActor->guid, text); }
    static NetMessage Received(uint32_t type, const std::vector<uint8_t>& payload, uint32_t fromId)
    {
        return netTest_Received(type, payload, fromId);
    }
    // The lines that went out to the clients, taken apart.
    std::vector<Line> Sent()
    {
        std::vector<Line> out;
        for (const auto& [to, m] : netTest_Sent(dp)) {
            // The host's localized notices to a player, kept apart.
            if (m.type == NETMSG_PRINT_KLS) {
                const char* key = reinterpret_cast<const char*>(m.payload);
                notices.push_back({to, 0, 0, std::string(key, strnlen(key, NETMESSAGE_NAMESIZE))});
                continue;
            }
            EXPECT_EQ(m.type, NETMSG_CHAT);
            Line l{to, m.payload[0], 0, {}};
            std::memcpy(&l.guid, m.payload + 2, 4);
            l.text.assign(reinterpret_cast<const char*>(m.payload + 6), m.payload[1]);
            if (!l.text.empty() && l.text.back() == 0) l.text.pop_back();
            out.push_back(l);
        }
        return out;
    }
    std::set<uint32_t> Hearers(const std::vector<Line>& lines)
    {
        std::set<uint32_t> slots;
        for (const Line& l : lines) slots.insert(static_cast<uint32_t>(netGame.FindSlotById(l.toId)));
        return slots;
    }
    std::vector<std::string> Shown() const
    {
        std::vector<std::string> out;
        for (UiTextItem* i = box.pFirstItem; i; i = i->pNext) out.emplace_back(i->pText ? i->pText : "");
        return out;
    }

    std::vector<GameThing*> loose;
    std::vector<Line> notices;  // to id, the key in text
    TestWorld world{1};
    PlatNetSession* dp = nullptr;
    UiTextBox box;
};

TEST_F(Chat, EachPrefixReachesExactlyItsHearers)
{
    HostWithThree();
    struct Case {
        const char* line;
        uint8_t mode;
        const char* text;
        std::set<uint32_t> clients;  // slots 1-7 sent the line
        bool host;                   // the host's own box shows it
    };
    const Case cases[] = {
        {"hello", NETCHAT_SAY, "hello", {2, 4}, true},  // Ada is 10000 off; Bo still joining
        {"!hey", NETCHAT_SHOUT, "hey", {2, 3, 4}, true},
        {":bows low", NETCHAT_EMOTE, "bows low", {2, 4}, true},
        {".psst", NETCHAT_WHISPER, "psst", {}, true},
        {";to all", NETCHAT_SAY, ";to all", {2, 4}, true},  // only the host speaks to all
        {",team", NETCHAT_TEAMSAY, "team", {2}, true},
        {"/ADA  two blanks", NETCHAT_WHISPER, " two blanks", {3}, false},
        {"/wren", 0, nullptr, {}, false},          // a name with nothing after it
        {"/nobody hi", 0, nullptr, {}, false},     // no such player
    };
    for (const Case& c : cases) {
        box.Clear();
        Say(2, c.line);
        const std::vector<Line> lines = Sent();
        EXPECT_EQ(Hearers(lines), c.clients) << c.line;
        for (const Line& l : lines) {
            EXPECT_EQ(l.mode, c.mode) << c.line;
            EXPECT_EQ(l.text, c.text) << c.line;
            EXPECT_EQ(l.guid, netGame.aPlayers[2].pActor->guid) << c.line;
        }
        EXPECT_EQ(!Shown().empty(), c.host) << c.line;
    }
    // The whisper to no one is answered to its speaker alone.
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].toId, netGame.aPlayers[2].id);
    EXPECT_EQ(notices[0].text, "UI_NET_WHISPERNOTFOUND");
    // The host's own ";" line reaches everyone, printed without a name.
    box.Clear();
    Say(0, ";dinner");
    const std::vector<Line> all = Sent();
    EXPECT_EQ(Hearers(all), (std::set<uint32_t>{2, 3, 4}));
    EXPECT_EQ(all[0].mode, NETCHAT_ALL);
    EXPECT_EQ(Shown(), std::vector<std::string>{"dinner"});
}

TEST_F(Chat, TheLockAndModerationChangeWhoHears)
{
    HostWithThree();
    netGame.gameFlags = NETGAME_FLAG_COMMSLOCKED;
    Say(2, "hello");
    EXPECT_EQ(Hearers(Sent()), std::set<uint32_t>{2});  // the joining Bo hears neither say
    Say(2, "!hey");
    EXPECT_EQ(Hearers(Sent()), (std::set<uint32_t>{2, 3}));  // nor shout
    // Bo is not in game: his line is lobby talk, for those not in game.
    box.Clear();
    Say(4, "anyone?");
    std::vector<Line> lobby = Sent();
    EXPECT_EQ(Hearers(lobby), std::set<uint32_t>{4});
    EXPECT_EQ(lobby[0].mode, NETCHAT_LOBBYSAY);
    EXPECT_TRUE(Shown().empty());

    netGame.gameFlags = NETGAME_FLAG_COMMSLOCKED | NETGAME_FLAG_STMODERATION;
    box.Clear();
    Say(3, "far away");  // 10000 units from the host
    EXPECT_EQ(Hearers(Sent()), std::set<uint32_t>{3});
    Say(4, "anyone?");
    Say(2, "/ada secret");
    Say(3, ",blue team");
    EXPECT_EQ(Shown(), (std::vector<std::string>{"Ada says: far away", "Bo in the lobby: anyone?",
                                                 "Wren to Ada: secret", "Ada to team 2: blue team"}));
}

TEST_F(Chat, TheHostRefusesWhatAClientMayNotSay)
{
    HostWithThree();
    const uint32_t wren = netGame.aPlayers[2].pActor->guid, ada = netGame.aPlayers[3].pActor->guid;
    const uint32_t before = netGame.numRefused;
    EXPECT_EQ(Request(2, ada, "I am Ada"), 0);      // another player's character
    EXPECT_EQ(Request(2, 0x7777, "ghost"), 0);      // no such actor
    NetMessage stranger = Received(NETMSG_CHAT_REQUEST, NetPayloadWriter().U32(wren).U8(3).U8('h').U8('i').U8(0).Bytes(), 999);
    EXPECT_EQ(netGame.DispatchServer(stranger), 0);  // from no slot
    NetMessage cut = Received(NETMSG_CHAT_REQUEST, NetPayloadWriter().U32(wren).U8(40).U8('h').Bytes(), netGame.aPlayers[2].id);
    EXPECT_EQ(netGame.DispatchServer(cut), 0);       // shorter than its length
    // A client cannot hand the host a finished line.
    NetMessage forged = Received(NETMSG_CHAT, NetPayloadWriter().U8(NETCHAT_ALL).U8(3).U32(0).U8('h').U8('i').U8(0).Bytes(),
                                 netGame.aPlayers[2].id);
    EXPECT_EQ(netGame.DispatchServer(forged), 0);
    EXPECT_EQ(netGame.numRefused, before + 5);
    EXPECT_TRUE(Sent().empty());
    EXPECT_TRUE(Shown().empty());
    // A character the storyteller has taken over is not heard.
    SetCurrentControl(netGame.aPlayers[2].pActor);
    EXPECT_EQ(Say(2, "let me go"), 1);
    EXPECT_TRUE(Sent().empty());
    // Its player is told so.
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].toId, netGame.aPlayers[2].id);
    EXPECT_EQ(notices[0].text, "MP_SAYFAILED");
    EXPECT_EQ(Shown(), std::vector<std::string>{"Wren tried to say: let me go"});
}

TEST_F(Chat, DiceCountFromOneToTwenty)
{
    struct Case {
        const char* count;
        size_t rolls;
    };
    for (const Case& c : {Case{"3", 3}, Case{"", 1}, Case{"x", 1}, Case{"0", 1}, Case{"50", 20}, Case{"7 dice", 7}}) {
        char out[NETCHAT_MAXTEXT + 1];
        netChat_RollDice(c.count, out, sizeof out);
        std::vector<int> rolls;
        for (const char* p = out; *p;) {
            char* end = nullptr;
            rolls.push_back(static_cast<int>(std::strtol(p, &end, 10)));
            p = end;
            if (*p) {
                ASSERT_EQ(std::string(p, 2), ", ") << out;
                p += 2;
            }
        }
        EXPECT_EQ(rolls.size(), c.rolls) << c.count;
        for (int r : rolls) EXPECT_TRUE(r >= 1 && r <= 10) << out;
    }
    // The dice are the game's own random integer, as every other chance:
    // the same seed rolls the same.
    mathMisc_SRand(77);
    std::string expected;
    for (int i = 0; i < 4; ++i)
        expected += (i ? ", " : "") + std::to_string(1 + 10 * mathMisc_Rand() / (MATHMISC_RAND_MAX + 1));
    mathMisc_SRand(77);
    char seeded[NETCHAT_MAXTEXT + 1];
    netChat_RollDice("4", seeded, sizeof seeded);
    EXPECT_EQ(std::string(seeded), expected);
    HostWithThree();
    Say(2, "%3");
    const std::vector<Line> lines = Sent();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0].mode, NETCHAT_ROLLS);
    EXPECT_EQ(std::count(lines[0].text.begin(), lines[0].text.end(), ','), 2);
}

TEST_F(Chat, ALongLineIsCutTo120BytesWithoutItsEnd)
{
    HostWithThree();
    const std::string longLine(200, 'a');
    Say(2, "!" + longLine);
    const std::vector<Line> lines = Sent();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0].text, std::string(119, 'a'));  // the request's 120 bytes, less the "!"
    const std::string big(150, 'b');
    netGame.DeliverChat(NETCHAT_SHOUT, big.c_str(), netGame.aPlayers[0].pActor, 255);
    const std::vector<Line> cut = Sent();
    ASSERT_FALSE(cut.empty());
    EXPECT_EQ(cut[0].text, std::string(120, 'b'));
}

TEST_F(Chat, AClientPrintsEachKindAndItsSpeakerTalks)
{
    BeClient();
    // The speaker is another player's character, which the host told of.
    NetPlayer& speaker = netGame.aPlayers[2];
    speaker.role = NETPLAYER_ROLE_CLIENT;
    speaker.state = NETPLAYER_STATE_INGAME;
    speaker.pActor = Character("Wren");
    GameActor* wren = speaker.pActor;
    struct Case {
        uint8_t mode;
        const char* text;
        const char* shown;
        uint32_t color;
    };
    const Case cases[] = {
        {NETCHAT_SAY, "100%s %n", "Wren says: 100%s %n", 0xFFDDDDFF},
        {NETCHAT_SHOUT, "hey", "Wren shouts: hey", 0xFFD04040},
        {NETCHAT_WHISPER, "psst", "Wren whispers: psst", 0xFF40D040},
        {NETCHAT_EMOTE, "grins", "Wren grins", 0xFF40DDDD},
        {NETCHAT_ALL, "dinner", "dinner", UITEXTBOX_DEFAULT_COLOR},
        {NETCHAT_ROLLS, "4, 9", "Wren rolls 4, 9", 0xFFD0D040},
        {NETCHAT_TEAMSAY, "go", "Wren to the team: go", 0xFFDD80FF},
        {NETCHAT_LOBBYSAY, "hi", "Wren in the lobby: hi", 0xFFDDDDFF},
    };
    for (const Case& c : cases) {
        box.Clear();
        wren->actorState &= ~ACTOR_STATE_TALKING;
        NetPayloadWriter w;
        w.U8(c.mode).U8(static_cast<uint8_t>(std::strlen(c.text) + 1)).U32(wren->guid);
        for (const char* p = c.text; *p; ++p) w.U8(static_cast<uint8_t>(*p));
        w.U8(0);
        NetMessage m = Received(NETMSG_CHAT, w.Bytes(), 1);
        ASSERT_EQ(netGame.DispatchClient(m), 1) << c.text;
        ASSERT_NE(box.pFirstItem, nullptr);
        EXPECT_STREQ(box.pFirstItem->pText, c.shown);
        EXPECT_EQ(box.pFirstItem->color, c.color) << c.text;
        EXPECT_TRUE(wren->actorState & ACTOR_STATE_TALKING) << c.text;
    }
    // An emote of the bow plays its motion in place of talking; a line of
    // no known speaker is someone's; a line not from the host is dropped.
    box.Clear();
    wren->actorState &= ~ACTOR_STATE_TALKING;
    NetMessage bow = Received(NETMSG_CHAT, NetPayloadWriter().U8(NETCHAT_EMOTE).U8(5).U32(wren->guid).U8('B').U8('o').U8('w').U8('s').U8(0).Bytes(), 1);
    EXPECT_EQ(netGame.DispatchClient(bow), 1);
    EXPECT_FALSE(wren->actorState & ACTOR_STATE_TALKING);
    NetMessage anon = Received(NETMSG_CHAT, NetPayloadWriter().U8(NETCHAT_SAY).U8(3).U32(0).U8('h').U8('i').U8(0).Bytes(), 1);
    EXPECT_EQ(netGame.DispatchClient(anon), 1);
    EXPECT_STREQ(box.pFirstItem->pNext->pText, "Someone says: hi");
    NetMessage other = Received(NETMSG_CHAT, NetPayloadWriter().U8(NETCHAT_SAY).U8(3).U32(0).U8('h').U8('i').U8(0).Bytes(), 5);
    EXPECT_EQ(netGame.DispatchClient(other), 0);
    // In the lobby a line goes to the lobby's box, or nowhere without one.
    netGame.Local().state = NETPLAYER_STATE_JOINED;
    const std::vector<uint8_t> lobby = NetPayloadWriter().U8(NETCHAT_LOBBYSAY).U8(3).U32(wren->guid).U8('h').U8('i').U8(0).Bytes();
    NetMessage unseen = Received(NETMSG_CHAT, lobby, 1);
    EXPECT_EQ(netGame.DispatchClient(unseen), 0);
    UiTextBox lobbyBox;
    netChat_pLobbyBox = &lobbyBox;
    NetMessage seen = Received(NETMSG_CHAT, lobby, 1);
    EXPECT_EQ(netGame.DispatchClient(seen), 1);
    ASSERT_NE(lobbyBox.pFirstItem, nullptr);
    EXPECT_STREQ(lobbyBox.pFirstItem->pText, "Wren: hi");
}

TEST_F(Chat, AClientSendsItsLineAsTheControlledCharacter)
{
    BeClient();
    GameActor* me = Loose("Me");
    SetCurrentControl(me);
    EXPECT_EQ(netGame.SendChat(""), 0);
    ASSERT_EQ(netGame.SendChat("hello"), 1);
    const NetPacket& p = netMessage_aPackets[0];
    ASSERT_GE(p.length, 2u);
    const std::vector<uint8_t> want = NetPayloadWriter().U32(me->guid).U8(6).U8('h').U8('e').U8('l').U8('l').U8('o').U8(0).Bytes();
    EXPECT_EQ(p.data[1], NETMSG_CHAT_REQUEST);
    EXPECT_EQ(std::vector<uint8_t>(p.data + 2, p.data + 2 + p.data[0]), want);
}

}  // namespace

// What the session tells a player by key stands in the sample's texts: a
// missing one shows the player the bare key.
TEST(TheSampleTexts, HoldEveryNoticeTheSessionGivesAPlayer)
{
    std::ifstream in(std::string(CORVANE_SOURCE_DIR) + "/data/tree/Strings/system.kls");
    ASSERT_TRUE(in.good());
    std::set<std::string> keys;
    for (std::string line; std::getline(in, line);) {
        std::string key = line.substr(0, line.find_first_of("\t "));
        std::transform(key.begin(), key.end(), key.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
        keys.insert(key);
    }
    for (const char* k : {"UI_NET_HASJOINED", "UI_NET_HASLEFT", "UI_NET_HASDISCONNECTED", "UI_NET_DUPLICATENAME",
                          "UI_NET_POSSESSED", "UI_NET_WHISPERNOTFOUND", "MP_SAYFAILED", "MP_TRIEDTOSAY"})
        EXPECT_EQ(keys.count(k), 1u) << k;
}
