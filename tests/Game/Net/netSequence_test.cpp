// What the host's stories show another player: prints by mode and range
// with the host's own copy, the formatted print's answer to its caller,
// localized prints, floating texts and the vault for one player, and the
// quests every client keeps as the host has them, a joining player's
// included; each as the host sends it and the client shows or refuses it.

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "Game/Gamelib/gamePlayer.h"
#include "Game/Net/netSequence.h"
#include "Game/Net/netSidesFixture.h"
#include "Game/Net/netTestMessages.h"
#include "Game/RPG/rpgQuest.h"
#include "Game/Sim/simControl.h"
#include "Game/UI/cuiInventory.h"
#include "Game/UI/cuiStatusBar.h"
#include "Game/UI/cuiVault.h"
#include "Gameutil/gameString.h"
#include "UI/uiFloatText.h"
#include "UI/uiResource.h"
#include "UI/uiTextBox.h"
#include "base/stdFile.h"
#include "platform/platFile.h"
#include "support/kqdWriter.h"
#include "support/netPacketWriter.h"
#include "support/uiTestKit.h"

namespace {

// Both ends of a session are played in one process, one after the other. Host() makes netGame the
// host, the calls under test pack messages, and Sent() takes them out; after EndSession() and
// BeClient() the same messages go through AtClient() to the client's dispatcher. What either side
// prints lands in one text box, so a test clears it or ends the host's part before it looks at the
// client's. The quest table is shared in the same way and is cleared between the two roles.
class StoryTexts : public NetSidesTest {
protected:
    void SetUp() override
    {
        NetSidesTest::SetUp();
        // Restarted, so the texts below go into a fresh table.
        gameString_Shutdown();
        ASSERT_EQ(gameString_Startup(), 1);
        // The keys are added in small letters while the tests send them in capitals; the lookup
        // takes both as the same key.
        gameString_Add("ui_net_possessed", "Someone else moves you.");
        gameString_Add("mp_found", "%P found the key.");
        gameString_Add("ui_questchanged", "Your journal has changed:");
        cuiStatusBar_pOutput = &box;
        // The quests' files are memory files of the file layer.
        stdFile_Startup();
        rpgQuest_Startup();
    }
    void TearDown() override
    {
        // The session ends first, then the quests, and only then do the files they came from and
        // the file layer go.
        EndSession();
        rpgQuest_Shutdown();
        for (const std::string& f : files) platFile_RemoveMemoryFile(f.c_str());
        stdFile_Shutdown();
        // The box is part of the fixture, so the global pointer must not outlive it.
        cuiStatusBar_pOutput = nullptr;
        gameString_Shutdown();
        NetSidesTest::TearDown();
    }

    // An item without text is listed as an empty string, so the number of entries still equals the
    // number of prints.
    std::vector<std::string> Shown() const
    {
        std::vector<std::string> out;
        for (UiTextItem* i = box.pFirstItem; i; i = i->pNext) out.emplace_back(i->pText ? i->pText : "");
        return out;
    }
    uint32_t LastColor() const { return box.pLastItem ? box.pLastItem->color : 0; }
    // What the host sent, with the slot each went to.
    std::vector<std::pair<uint32_t, NetMessage>> SentToSlots()
    {
        // Taking the messages empties what was sent: a second call returns only what was sent
        // since. The ids are turned into slots here, as the expectations are written in slots.
        std::vector<std::pair<uint32_t, NetMessage>> out;
        for (auto& [id, m] : Sent()) out.emplace_back(static_cast<uint32_t>(netGame.FindSlotById(id)), m);
        return out;
    }
    // The client's view of what the host sent: handed to its dispatcher.
    int AtClient(NetMessage m)
    {
        // Id 1 is the host's on the client's side; from another sender the message would be
        // refused. The cursor goes back to the start because the payload is read from there, and
        // the copy lets a test hand over the same message again.
        m.senderId = 1;
        m.cursor = 0;
        return netGame.DispatchClient(m);
    }
    static NetMessage Raw(uint32_t type, const std::vector<uint8_t>& payload, uint32_t fromId = 1)
    {
        return netTest_Received(type, payload, fromId);
    }
    // A quest file of one item under the name.
    void QuestFile(const std::string& name)
    {
        // The file's quest and its item take their text keys from fixed patterns, so only the name
        // tells two of these quests apart.
        KqdWriter w;
        w.Quest(1, 0, "q_" + name, "q_" + name + "_desc", "none", 10);
        w.Item(1, 0, "q_item", "q_item_desc", "none", 0);
        const std::string path = "Quests/" + name + ".kqd";
        platFile_AddMemoryFile(path.c_str(), w.text.data(), w.text.size());
        // Remembered so that TearDown removes the files this test added and no others.
        files.push_back(path);
    }
    // Names come in slot order with the empty slots skipped, so a comparison also checks the order
    // in which the quests were placed.
    std::vector<std::string> LoadedQuests() const
    {
        std::vector<std::string> out;
        for (uint32_t s = 0; s < MAX_QUESTS; ++s)
            if (const RpgQuest* q = rpgQuest_GetQuest(s)) out.emplace_back(q->name);
        return out;
    }

    UiTextBox box;
    std::vector<std::string> files;
};

// ---------------------------------------------------------------------------
// Prints.

TEST_F(StoryTexts, ATextOfTwoHundredAndFiftyCharactersArrivesAsItsFirstTwoHundredBytes)
{
    std::string text;
    // The letters run through the alphabet, so a text cut or shifted by one character would not
    // compare equal.
    for (int i = 0; i < 250; ++i) text += static_cast<char>('a' + i % 26);
    Host();
    EXPECT_EQ(netGame.SendPrint(text.c_str(), wren->GetGUID(), 0x00123456, NETPRINT_THING), 1);
    EXPECT_TRUE(Shown().empty());  // Wren's character is not the host's
    auto sent = SentToSlots();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].first, 2u);
    const NetMessage print = sent[0].second;
    ASSERT_EQ(print.type, static_cast<uint32_t>(NETMSG_PRINT));
    // One length byte, 200 bytes of text and four of colour make 205.
    ASSERT_EQ(print.size, 1u + 200u + 4u);
    EXPECT_EQ(print.payload[0], 200);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(print.payload + 1), 200), text.substr(0, 200));
    // The host's own character: printed here, whole and opaque, and not sent.
    EXPECT_EQ(netGame.SendPrint(text.c_str(), hero->GetGUID(), 0x00123456, NETPRINT_THING), 1);
    EXPECT_TRUE(Sent().empty());
    EXPECT_EQ(Shown(), std::vector<std::string>{text});
    // The host prints its own copy opaque: the colour comes with its top byte filled in, while the
    // client below gets the colour as it was passed.
    EXPECT_EQ(LastColor(), 0xFF123456u);
    // An empty text is refused before anything is packed.
    EXPECT_EQ(netGame.SendPrint("", wren->GetGUID(), 0, NETPRINT_THING), 0);
    EXPECT_TRUE(Sent().empty());
    EndSession();

    BeClient();
    // The box still holds the host's own print, which would otherwise be counted as the client's.
    box.Clear();
    EXPECT_EQ(AtClient(print), 1);
    // 200 bytes arrive but 199 are shown, as the last one gives way to the text's end.
    EXPECT_EQ(Shown(), std::vector<std::string>{text.substr(0, 199)});
    EXPECT_EQ(LastColor(), 0x00123456u);  // as the host sent it
}

// Where each mode reaches, the subject (the brigand) with the hero and Wren
// at the distances given, and what a formatted print answers its caller.
TEST_F(StoryTexts, ThePrintModesReachTheirRangesAndTheFormattedPrintSaysWhetherTheHostPrints)
{
    // The subject is moved to a second world in one case, so its first world is kept for the
    // comparison and for the way back.
    GameWorld* hall = w;
    TestWorld elsewhere{1};
    struct Case {
        const char* what;
        uint32_t mode;
        float heroDistance, wrenDistance;
        bool otherWorld;
        std::set<uint32_t> slots;
        bool host;  // the host prints (SendPrint) / the caller is to print (0)
    };
    // Each range is tried one unit inside and one outside, with the host and Wren changing places:
    // 100 for near, 1000 for far and 500 for a mode that is none of the named ones. In another
    // world a distance of 10 does not help.
    const Case cases[] = {
        {"every client", NETPRINT_ALL, 5000, 5000, false, {2}, true},
        {"the host alone", NETPRINT_HOST, 0, 0, false, {}, true},
        {"near: the host", NETPRINT_NEAR, 99, 101, false, {}, true},
        {"near: Wren", NETPRINT_NEAR, 101, 99, false, {2}, false},
        {"far: the host", NETPRINT_FAR, 999, 1001, false, {}, true},
        {"far: Wren", NETPRINT_FAR, 1001, 999, false, {2}, false},
        {"far: both", NETPRINT_FAR, 700, 700, false, {2}, true},
        {"any other: the host", 8, 499, 501, false, {}, true},
        {"any other: Wren", 3, 501, 499, false, {2}, false},
        {"another world", NETPRINT_FAR, 10, 10, true, {}, false},
    };
    GameSector* home = foe->pSector;
    const Matrix34 homePlace = foe->matrix;
    Host();
    for (const Case& c : cases) {
        box.Clear();
        // The case in the other world is the last one, because the subject is brought back only
        // after the loop.
        if (c.otherWorld) {
            ASSERT_EQ(foe->TeleportTo(&elsewhere.world, GamePlacement{&elsewhere.sectors[0], At(50.0f, 50.0f)}), 1);
        }
        ASSERT_EQ(foe->GetWorld(), c.otherWorld ? &elsewhere.world : hall);
        const Vector3 at = foe->matrix.pos;
        // The two are moved along different axes, so each distance to the subject is exactly the
        // one given and neither depends on the other.
        hero->matrix.pos = {at.x, at.y + c.heroDistance, at.z};
        wren->matrix.pos = {at.x + c.wrenDistance, at.y, at.z};

        // The plain print answers 1 if it reached anybody, the host's own screen included, and 0
        // only when it reached nobody.
        EXPECT_EQ(netGame.SendPrint("the bell tolls", foe->GetGUID(), 0x00FF00, c.mode), c.slots.empty() && !c.host ? 0 : 1)
            << c.what;
        std::set<uint32_t> reached;
        for (auto& [slot, m] : SentToSlots()) {
            EXPECT_EQ(m.type, static_cast<uint32_t>(NETMSG_PRINT)) << c.what;
            reached.insert(slot);
        }
        EXPECT_EQ(reached, c.slots) << c.what;
        EXPECT_EQ(Shown(), c.host ? std::vector<std::string>{"the bell tolls"} : std::vector<std::string>{}) << c.what;

        char args[64] = "";
        gameString_AppendArgument(args, sizeof args, 'P', "Wren");
        // Here 0 means that the caller is to print the host's copy itself, and 1 that nothing is
        // left for it to do. The text box stays out of it.
        const int answer = netGame.SendPrintFormatKLS("MP_FOUND", args, foe->GetGUID(), 0x00FF00, c.mode);
        reached.clear();
        for (auto& [slot, m] : SentToSlots()) reached.insert(slot);
        if (c.mode == NETPRINT_HOST) {
            // The host keeps it: nothing goes, and the caller prints it.
            EXPECT_EQ(answer, 0);
            EXPECT_TRUE(reached.empty());
        } else {
            // In the other world nobody is reached and the answer is still 1, where the plain
            // print gives 0: the caller must not print a text the host is too far away to see.
            EXPECT_EQ(answer, c.host ? 0 : 1) << c.what;
            EXPECT_EQ(reached, c.slots) << c.what;
        }
    }
    // The second world is a local of this test, so the subject has to be out of it before the
    // function ends.
    ASSERT_EQ(foe->TeleportTo(hall, GamePlacement{home, homePlace}), 1);
}

TEST_F(StoryTexts, AFormattedPrintAnswersForThePlayerOfTheThingAndArrivesFormatted)
{
    Host();
    char args[400] = "";
    gameString_AppendArgument(args, sizeof args, 'P', "Wren");
    struct Case {
        const char* what;
        uint32_t guid;
        const char* args;
        int answer;
        bool sent;
    };
    // For a thing that is no player's the answer is 1 although nothing is sent, so its caller
    // stays silent as well. An empty argument text gives 0 and sends nothing, even for Wren.
    const Case cases[] = {
        {"Wren's character", wren->GetGUID(), args, 1, true},
        {"the host's own", hero->GetGUID(), args, 0, false},
        {"no player's", foe->GetGUID(), args, 1, false},
        {"no argument text", wren->GetGUID(), "", 0, false},
    };
    NetMessage toWren;
    for (const Case& c : cases) {
        EXPECT_EQ(netGame.SendPrintFormatKLS("MP_FOUND", c.args, c.guid, 0x0000FF, NETPRINT_THING), c.answer) << c.what;
        auto sent = SentToSlots();
        ASSERT_EQ(sent.size(), c.sent ? 1u : 0u) << c.what;
        if (c.sent) {
            EXPECT_EQ(sent[0].first, 2u);
            // Kept past the host's part of the test, so the client below is given what was really
            // sent.
            toWren = sent[0].second;
        }
    }
    EXPECT_TRUE(Shown().empty());  // the caller prints the host's copy
    // An argument text past the field goes as its first 199 bytes, ended.
    const std::string longArgs(300, 'x');
    EXPECT_EQ(netGame.SendPrintFormatKLS("MP_FOUND", longArgs.c_str(), wren->GetGUID(), 0, NETPRINT_THING), 1);
    auto cut = SentOfType(NETMSG_PRINT_FORMAT_KLS);
    ASSERT_EQ(cut.size(), 1u);
    // The length byte says 200 and the last of those bytes, at index 200 of the payload, is zero,
    // which leaves 199 letters of the 300.
    EXPECT_EQ(cut[0].payload[0], 200);
    EXPECT_EQ(cut[0].payload[200], 0);
    EndSession();

    BeClient();
    EXPECT_EQ(AtClient(toWren), 1);
    // The client looks up the key in its own table and puts the name in place of %P; the finished
    // text does not travel.
    EXPECT_EQ(Shown(), std::vector<std::string>{"Wren found the key."});
    EXPECT_EQ(LastColor(), 0x0000FFu);
}

TEST_F(StoryTexts, ALocalizedPrintGoesToThePlayerOfTheThingOnly)
{
    Host();
    // Unlike the formatted print, this one answers 0 for the host's own character and for a thing
    // without a player alike.
    EXPECT_EQ(netGame.SendPrintKLS("UI_NET_POSSESSED", hero->GetGUID(), 0xFFFFFFFF, 0), 0);
    EXPECT_EQ(netGame.SendPrintKLS("UI_NET_POSSESSED", foe->GetGUID(), 0xFFFFFFFF, 0), 0);
    // A key that does not fit its field would name another text.
    EXPECT_EQ(netGame.SendPrintKLS(std::string(32, 'K').c_str(), wren->GetGUID(), 0xFFFFFFFF, 0), 0);
    EXPECT_TRUE(Sent().empty());
    EXPECT_EQ(netGame.SendPrintKLS("UI_NET_POSSESSED", wren->GetGUID(), 0xFFFFFFFF, 7), 1);  // any mode
    auto sent = SentToSlots();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].first, 2u);
    const NetMessage kls = sent[0].second;
    ASSERT_EQ(kls.type, static_cast<uint32_t>(NETMSG_PRINT_KLS));
    // The key's field of 32 bytes and four of colour. The field has room for 31 letters and the
    // end, which is why the key of 32 was refused.
    EXPECT_EQ(kls.size, 36u);
    EndSession();

    BeClient();
    EXPECT_EQ(AtClient(kls), 1);
    EXPECT_EQ(Shown(), std::vector<std::string>{"Someone else moves you."});
    EXPECT_EQ(LastColor(), 0xFFFFFFFFu);
}

TEST_F(StoryTexts, TheHostsVaultOnAClientWhoseDataLacksItsPaneIsReportedNotAsserted)
{
    BeClient();
    simControl_pCurrentControl = wren;
    // Counted from here, so only the vault's failure to open could add to it.
    stdDebug_nAssertions = 0;
    testing::internal::CaptureStderr();
    // The message counts as handled although the vault cannot open: the fault lies in the client's
    // data, not in what the host sent.
    EXPECT_EQ(AtClient(Raw(NETMSG_VAULT, {})), 1);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(stdDebug_nAssertions, 0u);
    EXPECT_NE(err.find("vaultPane.kui"), std::string::npos) << err;
    EXPECT_EQ(cuiVault_bOpen, 0);
}

TEST_F(StoryTexts, AFloatingTextAndTheVaultGoToTheirPlayerOnly)
{
    Host();
    EXPECT_EQ(netGame.SendFloatText("UI_NET_POSSESSED", wren->GetGUID(), 15, 3000, 200, 400, 1, 320, 240.0f), 1);
    EXPECT_EQ(netGame.SendFloatText("UI_NET_POSSESSED", hero->GetGUID(), 15, 3000, 200, 400, 1, 320, 240.0f), 0);
    // A place that is no number is stopped by the sender already; the client checks it once more
    // for itself.
    EXPECT_EQ(netGame.SendFloatText("UI_NET_POSSESSED", wren->GetGUID(), 15, 3000, 200, 400, 1, 320, NAN), 0);
    EXPECT_EQ(netGame.SendVault(wren->GetGUID()), 1);
    EXPECT_EQ(netGame.SendVault(hero->GetGUID()), 0);
    auto sent = SentToSlots();
    // Five calls, two messages: those for the host's own character and for the bad place left
    // nothing behind.
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].first, 2u);
    NetMessage text = sent[0].second;
    ASSERT_EQ(text.type, static_cast<uint32_t>(NETMSG_FLOAT_TEXT));
    NetMessageReader r(text);
    NetFloatText m;
    // The same field function serves writer and reader, so reading the message back checks the
    // values and their order.
    ASSERT_TRUE(NetFloatText_Fields(r, m));
    EXPECT_STREQ(m.key, "UI_NET_POSSESSED");
    EXPECT_EQ(m.life, 3000u);
    EXPECT_EQ(m.fadeIn, 200u);
    EXPECT_EQ(m.fadeOut, 400u);
    EXPECT_EQ(m.lines, 1u);
    EXPECT_EQ(m.x, 320u);
    EXPECT_EQ(m.y, 240.0f);
    EXPECT_EQ(m.fontSize, 15);
    EXPECT_EQ(sent[1].first, 2u);
    EXPECT_EQ(sent[1].second.type, static_cast<uint32_t>(NETMSG_VAULT));
    EXPECT_EQ(sent[1].second.size, 0u);
}

// A client's character that loses humanity: its player hears why, with
// its new figures; a game not made to keep humanity takes none.
TEST_F(StoryTexts, AClientsCharacterThatLosesHumanityIsToldWithItsNewFigures)
{
    gameString_Add("rpg_humanitylostalt", "You feel less human.");
    // The character is put in a state where a loss applies: the flag, kind 0 and a humanity of 7
    // under a maximum of 10. What is missing at first is the session's own flag.
    wren->actorFlags |= ACTOR_FLAG_HUMANITYENDSGAME;
    wren->actorType = 0;
    static_cast<GamePlayer*>(wren)->statMax[RPG_STAT_HUMANITY] = 10.0f;
    wren->baseStats[RPG_STAT_HUMANITY] = 7.0f;
    wren->RecomputeStats();
    Host();
    wren->LoseHumanity(1.0f);
    // Without the session's flag the stat keeps its value and nobody is told.
    EXPECT_EQ(wren->baseStats[RPG_STAT_HUMANITY], 7.0f);
    EXPECT_TRUE(Sent().empty());

    netGame.gameFlags |= NETGAME_FLAG_TRACKHUMANITY;
    wren->LoseHumanity(1.0f);
    EXPECT_EQ(wren->baseStats[RPG_STAT_HUMANITY], 6.0f);
    std::vector<uint32_t> types;
    NetMessage told;
    for (auto& [slot, m] : SentToSlots()) {
        EXPECT_EQ(slot, 2u);
        // Other messages may go out as well; only these two are compared, and their order matters:
        // the new figures first, then the text that explains them.
        if (m.type == NETMSG_PLAYER_STATS || m.type == NETMSG_PRINT_KLS) types.push_back(m.type);
        if (m.type == NETMSG_PRINT_KLS) told = m;
    }
    EXPECT_EQ(types, (std::vector<uint32_t>{NETMSG_PLAYER_STATS, NETMSG_PRINT_KLS}));
    EndSession();
    BeClient();
    EXPECT_EQ(AtClient(told), 1);
    EXPECT_EQ(Shown(), std::vector<std::string>{"You feel less human."});
}

// A client takes nothing it cannot read whole, and nothing but the host's.
TEST_F(StoryTexts, AClientRefusesWhatDoesNotReadAndWhatIsNotTheHosts)
{
    BeClient();
    // The fields are written by hand in the order the message has them, as the host's own sender
    // would refuse to pack such a place.
    auto floatText = [](float y) {
        return NetPayloadWriter().Name("UI_NET_POSSESSED").U32(1000).U32(0).U32(0).U32(0).U32(10).F32(y).U8(15).Bytes();
    };
    // The count and the number of entries are given apart, so a list can claim more quests than it
    // carries.
    auto questList = [](uint8_t count, uint32_t entries) {
        NetPayloadWriter w;
        w.U8(count);
        for (uint32_t i = 0; i < entries; ++i) w.Name("crypt").U8(0);
        return w.Bytes();
    };
    struct Case {
        const char* what;
        NetMessage m;
    };
    // Each message has one thing wrong. The print without its colour and the one from a stranger
    // show this best: the second is the first with its colour added, and only the sender's id 9
    // keeps it out.
    const Case cases[] = {
        {"a text of length 0", Raw(NETMSG_PRINT, NetPayloadWriter().U8(0).U32(0).Bytes())},
        {"a text of length 201", Raw(NETMSG_PRINT, NetPayloadWriter().U8(201).Bytes())},
        {"a length past the payload", Raw(NETMSG_PRINT, NetPayloadWriter().U8(50).U8('h').U8('i').U32(0).Bytes())},
        {"a print without its colour", Raw(NETMSG_PRINT, NetPayloadWriter().U8(3).U8('h').U8('i').U8(0).Bytes())},
        {"a print from a stranger", Raw(NETMSG_PRINT, NetPayloadWriter().U8(3).U8('h').U8('i').U8(0).U32(0).Bytes(), 9)},
        {"a key cut short", Raw(NETMSG_PRINT_KLS, NetPayloadWriter().U8('U').U8('I').Bytes())},
        {"arguments past the payload", Raw(NETMSG_PRINT_FORMAT_KLS, NetPayloadWriter().U8(120).U8('x').Bytes())},
        {"a floating text at no number", Raw(NETMSG_FLOAT_TEXT, floatText(NAN))},
        {"a floating text at infinity", Raw(NETMSG_FLOAT_TEXT, floatText(INFINITY))},
        {"a floating text above the screen", Raw(NETMSG_FLOAT_TEXT, floatText(-5.0f))},
        {"nine quests", Raw(NETMSG_QUEST_LIST, questList(9, 7))},
        {"a count past the payload", Raw(NETMSG_QUEST_LIST, questList(3, 2))},
        {"flags of no quest here", Raw(NETMSG_QUEST_FLAGS, NetPayloadWriter().Name("crypt").U32(1).Bytes())},
        {"a quest of a path", Raw(NETMSG_QUEST_ADD, NetPayloadWriter().Name("..\\crypt").Bytes())},
    };
    // The quest's file exists, so a list or an added quest that wrongly got through would load it,
    // and the check at the end would see it.
    QuestFile("crypt");
    for (const Case& c : cases) {
        const uint32_t before = netGame.numRefused;
        // The dispatcher moves the message's cursor, so it is given a copy of the constant case.
        NetMessage m = c.m;
        EXPECT_EQ(netGame.DispatchClient(m), 0) << c.what;
        // Each refusal is counted exactly once.
        EXPECT_EQ(netGame.numRefused, before + 1) << c.what;
    }
    EXPECT_TRUE(Shown().empty());
    EXPECT_TRUE(LoadedQuests().empty());
}

// A client shows the host's floating text in the font of its size, at its place.
TEST(StoryTextScreens, AClientShowsTheHostsFloatingTextInTheFontOfItsSize)
{
    uiTestKit_Startup();
    ASSERT_EQ(gameString_Startup(), 1);
    gameString_Add("ui_net_possessed", "Someone else moves you.");
    StdFont* font = uiResource_LoadFont(UITESTKIT_FONT);
    ASSERT_NE(font, nullptr);
    // The font table is global: the entry is kept and put back at the end.
    StdFont* const before = uiResource_apFonts[2];
    uiResource_apFonts[2] = font;
    // This test has no fixture to make the session, so it sets up a client by hand: the host with
    // id 1 in slot 0, the local player in slot 2.
    netGame.aPlayers[0].role = NETPLAYER_ROLE_SERVER;
    netGame.aPlayers[0].state = NETPLAYER_STATE_INGAME;
    netGame.aPlayers[0].id = 1;
    netGame.localSlot = 2;
    netGame.Local().role = NETPLAYER_ROLE_CLIENT;
    netGame.Local().state = NETPLAYER_STATE_INGAME;
    netGame.hostId = 1;

    NetFloatText m;
    stdString_Copy(m.key, sizeof m.key, "UI_NET_POSSESSED");
    m.life = 3000;
    m.x = 40;
    m.y = 120.75f;
    // Size 15 is the one that selects entry 2 of the font table, which the check of the text box's
    // font confirms.
    m.fontSize = 15;
    NetMessage msg = netSides_Message(NETMSG_FLOAT_TEXT, m, [](auto& io, NetFloatText& x) { return NetFloatText_Fields(io, x); }, 1);
    EXPECT_EQ(netGame.DispatchClient(msg), 1);
    ASSERT_NE(uiFloatText_pList, nullptr);
    EXPECT_EQ(uiFloatText_pList->x, 40.0f);
    EXPECT_EQ(uiFloatText_pList->y, 120.0f);  // a whole pixel
    ASSERT_NE(uiFloatText_pList->pTextBox, nullptr);
    ASSERT_NE(uiFloatText_pList->pTextBox->pFirstItem, nullptr);
    EXPECT_STREQ(uiFloatText_pList->pTextBox->pFirstItem->pText, "Someone else moves you.");
    EXPECT_EQ(uiFloatText_pList->pTextBox->pFont, font);

    // The floating text's box still points at the font, so the list is emptied before the font is
    // released.
    uiFloatText_ClearAll();
    uiResource_apFonts[2] = before;
    uiResource_ReleaseFont(font);
    netGame = NetGame{};
    gameString_Shutdown();
    uiTestKit_Shutdown();
}

// ---------------------------------------------------------------------------
// Quests.

TEST_F(StoryTexts, AJoiningPlayerGetsTheQuestsInSlotsZeroTwoAndNineWithTheirFlags)
{
    for (int i = 0; i < 10; ++i) QuestFile("q" + std::to_string(i));
    Host();
    for (int i = 0; i < 10; ++i) ASSERT_NE(rpgQuest_Load(("q" + std::to_string(i)).c_str(), 0), nullptr);
    // Each load went to the connected clients.
    EXPECT_EQ(SentOfType(NETMSG_QUEST_ADD).size(), 10u);
    // The gaps are the point: the list has to skip empty slots and still count and order the three
    // quests that are left.
    for (uint32_t s : {1u, 3u, 4u, 5u, 6u, 7u, 8u}) rpgQuest_Unload(s);
    rpgQuest_GetQuest(2)->SetFlags(RPGQUEST_FLAG_DONE);
    std::vector<NetMessage> flags = SentOfType(NETMSG_QUEST_FLAGS);
    ASSERT_EQ(flags.size(), 1u);

    // Taking the player of slot 2 into the game is what sends the list; no call for it is made
    // here.
    ASSERT_EQ(netGame.AcceptJoin(2), 1);
    std::vector<NetMessage> lists = SentOfType(NETMSG_QUEST_LIST);
    ASSERT_EQ(lists.size(), 1u);
    NetMessageReader r(lists[0]);
    NetQuestList list;
    ASSERT_TRUE(NetQuestList_Fields(r, list));
    ASSERT_EQ(list.count, 3);
    EXPECT_STREQ(list.entries[0].name, "q0");
    EXPECT_STREQ(list.entries[1].name, "q2");
    EXPECT_STREQ(list.entries[2].name, "q9");
    // Setting the done flag brings the icon's flag along, and the list carries both.
    EXPECT_EQ(list.entries[1].flags, RPGQUEST_FLAG_DONE | RPGQUEST_FLAG_SHOWICON);
    EndSession();
    // The client is played in the same process, so the host's quests must go before the client's
    // table can be judged.
    rpgQuest_Clear();

    // Wren's client held a quest of another game: the list replaces it.
    BeClient();
    QuestFile("stale");
    ASSERT_NE(rpgQuest_Load("stale", 1), nullptr);
    EXPECT_EQ(AtClient(lists[0]), 1);
    // "stale" is gone and the three quests come in the list's order, so the client's table equals
    // the host's.
    EXPECT_EQ(LoadedQuests(), (std::vector<std::string>{"q0", "q2", "q9"}));
    EXPECT_EQ(rpgQuest_Find("q2")->flags, RPGQUEST_FLAG_DONE | RPGQUEST_FLAG_SHOWICON);
    EXPECT_EQ(rpgQuest_Find("q0")->flags, 0u);
    // The host's later change of a quest's flags reaches it.
    NetQuestFlags cleared;
    stdString_Copy(cleared.name, sizeof cleared.name, "q9");
    // The value is taken as it stands and replaces the old flags; it is not added to them.
    cleared.flags = 0x30;
    NetMessage m = netSides_Message(NETMSG_QUEST_FLAGS, cleared,
                                    [](auto& io, NetQuestFlags& x) { return NetQuestFlags_Fields(io, x); }, 1);
    EXPECT_EQ(AtClient(m), 1);
    EXPECT_EQ(rpgQuest_Find("q9")->flags, 0x30u);
}

TEST_F(StoryTexts, ADoneQuestSharesItsExperienceAmongTheSessionsPlayers)
{
    KqdWriter w;
    // An odd experience, so that two players cannot share it without a rest: the odd point is
    // dropped, not given to either.
    w.Quest(1, 0, "q_hunt", "q_hunt_desc", "none", 37);
    w.Item(1, 0, "q_item", "q_item_desc", "none", 0);
    platFile_AddMemoryFile("Quests/hunt.kqd", w.text.data(), w.text.size());
    files.push_back("Quests/hunt.kqd");
    Host();
    auto* me = static_cast<GamePlayer*>(hero);
    auto* her = static_cast<GamePlayer*>(wren);
    // Both start at zero, so the totals below are the shares themselves.
    for (GamePlayer* p : {me, her}) p->experience = p->totalExperience = 0;
    RpgQuest* q = rpgQuest_Load("hunt", 0);
    ASSERT_NE(q, nullptr);
    // 37 between the host's character and Wren's is 18 each.
    q->SetFlags(RPGQUEST_FLAG_DONE);
    EXPECT_EQ(me->totalExperience, 18u);
    EXPECT_EQ(her->totalExperience, 18u);
}

// A quest's steps are marked by the host's scripts: the client's journal
// shows them as the host's does, as they change and when it joins.
TEST_F(StoryTexts, AQuestsStepsReachTheClientsJournalAsTheyChangeAndWhenItJoins)
{
    KqdWriter w;
    w.Quest(2, 0, "q_crypt", "q_crypt_desc", "none", 50);
    w.Item(1, 0, "q_go", "q_go_desc", "none", 0);
    w.Item(3, 0, "q_tell", "q_tell_desc", "none", 0);
    platFile_AddMemoryFile("Quests/crypt.kqd", w.text.data(), w.text.size());
    files.push_back("Quests/crypt.kqd");
    Host();
    RpgQuest* q = rpgQuest_Load("crypt", 0);
    ASSERT_NE(q, nullptr);
    ASSERT_EQ(q->numItems, 2u);
    // Throws away the message of the quest's loading, so the ones taken below belong to the
    // changes of its steps.
    Sent();
    q->pItems[0].SetFlags(RPGQUEST_FLAG_DONE);
    std::vector<NetMessage> first = SentOfType(NETMSG_QUEST_FLAGS);
    // A change of one item sends a message for the whole quest, and just one.
    ASSERT_EQ(first.size(), 1u);
    // A script's steps: the second item has three, and is at its last.
    q->pItems[1].numSteps = 3;
    q->pItems[1].curStep = 2;
    // Writing the step fields directly tells nobody; this call is what sends them to the clients.
    q->pItems[1].Changed();
    std::vector<NetMessage> second = SentOfType(NETMSG_QUEST_FLAGS);
    ASSERT_EQ(second.size(), 1u);
    ASSERT_EQ(netGame.SendQuestList(wrenId), 1);
    std::vector<NetMessage> join;
    // Keeps the joining player's messages in the order they were sent, as the list has to bring
    // the quest before its steps can be set.
    for (auto& [id, m] : Sent()) join.push_back(m);
    EndSession();
    rpgQuest_Clear();

    BeClient();
    // Loaded by hand, because the host's message that adds it was thrown away above and a client
    // refuses flags for a quest it does not have.
    ASSERT_NE(rpgQuest_Load("crypt", 1), nullptr);
    RpgQuest* mine = rpgQuest_Find("crypt");
    EXPECT_EQ(AtClient(first[0]), 1);
    EXPECT_EQ(mine->pItems[0].flags, RPGQUEST_FLAG_DONE | RPGQUEST_FLAG_SHOWICON);
    // The first message was sent before the steps changed, so the second item is still at its
    // start here.
    EXPECT_EQ(mine->pItems[1].curStep, 0u);
    EXPECT_EQ(AtClient(second[0]), 1);
    EXPECT_EQ(mine->pItems[1].curStep, 2u);
    EXPECT_EQ(mine->pItems[1].numSteps, 3u);

    // Joining later: the list brings the quest, what follows its steps.
    rpgQuest_Clear();
    for (const NetMessage& m : join) EXPECT_EQ(AtClient(m), 1);
    // The clear ended the quest that was held before, so it has to be looked up again.
    mine = rpgQuest_Find("crypt");
    ASSERT_NE(mine, nullptr);
    EXPECT_EQ(mine->pItems[0].flags, RPGQUEST_FLAG_DONE | RPGQUEST_FLAG_SHOWICON);
    EXPECT_EQ(mine->pItems[1].curStep, 2u);

    // A host speaking the short form (the flags alone) is still heard; a
    // step past its count is kept inside it; a count of more items than a
    // payload holds does not read, even with the payload full.
    NetQuestFlags m;
    stdString_Copy(m.name, sizeof m.name, "crypt");
    m.flags = RPGQUEST_FLAG_DONE;
    NetMessage shortForm = netSides_Message(NETMSG_QUEST_FLAGS, m, [](auto& io, NetQuestFlags& x) {
        return io.Name(x.name) && io.U32(x.flags);
    }, 1);
    EXPECT_EQ(AtClient(shortForm), 1);
    EXPECT_NE(mine->flags & RPGQUEST_FLAG_DONE, 0u);
    // The short form says nothing about steps, so those the client knew stay as they were.
    EXPECT_EQ(mine->pItems[1].curStep, 2u);
    m.numItems = 2;
    // Three steps with the current one at 7: the client keeps it at 2, the last of the steps
    // counted from zero.
    m.items[1] = {0, 3, 7};
    EXPECT_EQ(AtClient(netSides_Message(NETMSG_QUEST_FLAGS, m,
                                        [](auto& io, NetQuestFlags& x) { return NetQuestFlags_Fields(io, x); }, 1)),
              1);
    EXPECT_EQ(mine->pItems[1].curStep, 2u);
    NetMessage tooMany = netSides_Message(NETMSG_QUEST_FLAGS, m, [](auto& io, NetQuestFlags& x) {
        // One more than the most items a message can carry. Filling the rest of the payload with
        // zeros takes away the other ground for a refusal, a message that is too short, so the
        // count alone decides.
        uint8_t n = NETSEQUENCE_MAXQUESTITEMS + 1;
        return io.Name(x.name) && io.U32(x.flags) && io.U8(n);
    }, 1);
    while (tooMany.size < NETMESSAGE_MAXSIZE) tooMany.payload[tooMany.size++] = 0;
    EXPECT_EQ(AtClient(tooMany), 0);
}

// Eight quests do not fit one list message: the eighth follows it.
TEST_F(StoryTexts, AJoiningPlayerGetsTheFirstEightQuestsOfNine)
{
    for (int i = 0; i < 9; ++i) QuestFile("q" + std::to_string(i));
    Host();
    for (int i = 0; i < 9; ++i) ASSERT_NE(rpgQuest_Load(("q" + std::to_string(i)).c_str(), 0), nullptr);
    // Slot 7 holds the eighth quest, the one that does not fit the list. Its own flags show below
    // that it arrives complete.
    rpgQuest_GetQuest(7)->SetFlags(0x100);
    // Empties what the nine loads and the change of flags sent, so only the join's messages are
    // counted.
    Sent();
    ASSERT_EQ(netGame.SendQuestList(wrenId), 1);
    std::vector<NetMessage> sent;
    for (auto& [id, m] : Sent()) {
        EXPECT_EQ(id, wrenId);
        sent.push_back(m);
    }
    // The list, the whole flags of the seven it holds, then the eighth
    // added and given its flags.
    ASSERT_EQ(sent.size(), 2u + NETSEQUENCE_QUESTSPERLIST + 1u);
    EXPECT_EQ(sent[0].type, static_cast<uint32_t>(NETMSG_QUEST_LIST));
    // The list's first byte is its count, and it is full at seven.
    EXPECT_EQ(sent[0].payload[0], NETSEQUENCE_QUESTSPERLIST);
    for (uint32_t i = 1; i <= NETSEQUENCE_QUESTSPERLIST; ++i)
        EXPECT_EQ(sent[i].type, static_cast<uint32_t>(NETMSG_QUEST_FLAGS)) << i;
    // Adding the quest has to come before its flags: a client refuses flags for a quest it has not
    // loaded.
    EXPECT_EQ(sent[NETSEQUENCE_QUESTSPERLIST + 1].type, static_cast<uint32_t>(NETMSG_QUEST_ADD));
    EXPECT_EQ(sent[NETSEQUENCE_QUESTSPERLIST + 2].type, static_cast<uint32_t>(NETMSG_QUEST_FLAGS));
    EndSession();
    rpgQuest_Clear();

    BeClient();
    for (const NetMessage& m : sent) EXPECT_EQ(AtClient(m), 1);
    // The ninth quest, "q8", is not sent to a joining player at all, so the client ends with
    // eight.
    EXPECT_EQ(LoadedQuests(), (std::vector<std::string>{"q0", "q1", "q2", "q3", "q4", "q5", "q6", "q7"}));
    EXPECT_EQ(rpgQuest_Find("q7")->flags, 0x100u);
}

}  // namespace
