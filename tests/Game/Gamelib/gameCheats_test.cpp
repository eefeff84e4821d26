// Every console command run in the sample chronicle, started as the run
// command starts it (through the recording raster driver), with a hero made
// the party's one member and the controlled actor: each line's effect on the
// game or its refusal, and what it printed.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Game/RPG/rpgAdvance.h"
#include "Game/UI/cuiAdvancement.h"
#include "Game/UI/cuiCharacter.h"
#include "Game/UI/cuiInventory.h"
#include "Game/AI/aiMain.h"
#include "Game/Gamelib/gameActor.h"
#include "Game/Gamelib/gameCheats.h"
#include "Game/Gamelib/gameChronicle.h"
#include "Game/Gamelib/gameItem.h"
#include "Game/Gamelib/gamePlayer.h"
#include "Game/Gamelib/gameThing.h"
#include "Game/Gamelib/gameWorld.h"
#include "Game/Main/mainPlatform.h"
#include "Game/Main/mainSequence.h"
#include "Game/Net/netGame.h"
#include "Game/Net/netMessage.h"
#include "Game/RPG/rpgDiscipline.h"
#include "Game/RPG/rpgEffects.h"
#include "Game/RPG/rpgParty.h"
#include "Game/Sim/simCamera.h"
#include "Game/Sim/simControl.h"
#include "Game/UI/cuiConsole.h"
#include "Game/UI/cuiFps.h"
#include "Game/UI/cuiVault.h"
#include "UI/uiEdit.h"
#include "UI/uiMain.h"
#include "Game/UI/cuiDiscipline.h"
#include "Game/UI/cuiStatusBar.h"
#include "Gameutil/gameString.h"
#include "Gameutil/gameutilTemplate.h"
#include "Render/renderCamera.h"
#include "Render/renderMain.h"
#include "Render/renderModel.h"
#include "Render/renderOptions.h"
#include "UI/uiTextBox.h"
#include "base/stdClock.h"
#include "base/stdDebug.h"
#include "base/stdIni.h"
#include "base/stdInput.h"
#include "support/recordDriverControl.h"
#include "support/sampleData.h"
#include "support/sampleGameTest.h"
#include "support/testGame.h"
#include "support/testSandbox.h"
#include "support/testTempDir.h"

namespace {

// One line, what it must print (each the beginning of a printed line, in
// order; an empty list: nothing), and the effect it must have.
struct CheatCase {
    // Passed to cuiConsole_Execute exactly as written, and repeated in each failure message, since
    // it is what tells the cases of a list apart.
    std::string line;
    // Prefixes leave room for values that vary, as "Current Cash: " does, but the number of
    // entries is matched exactly: one extra printed line fails the case.
    std::vector<std::string> printed;
    // Called right after the line has run and before the next one, so it may test a state that a
    // later case undoes. A null effect means that only the output is checked.
    std::function<bool()> effect;
};

// Starts the sample for each test and keeps two borrowed pointers, the hall and the hero. Tests go
// through Run, which turns the status bar's output box into a list of strings, or through
// RunCases, which adds the comparison and the effect.
class SampleConsole : public SampleGameTest {
protected:
    // This suite has no Java machine: the sample runs without its scripts.
    SampleConsole()
    {
        // Set in the constructor because the base SetUp starts the game, and googletest builds the
        // fixture before it calls SetUp. The -console option belongs to what the tests need: SetUp
        // checks cuiConsole_bStartup, and the console key test checks the option's flag.
        pCommandLine = "-chron sample.ksc -window -nocutscenes -nosound -console";
        pClassPath = nullptr;
    }
    void SetUp() override
    {
        SampleGameTest::SetUp();
        // A fatal assertion inside the base SetUp only returns from that function. Without this
        // check the code below would read worlds and party members of a game that did not start.
        if (HasFatalFailure()) return;
        ASSERT_EQ(gameChronicle.curLocation, 0u);
        hall = gameChronicle.GetWorld(0);
        ASSERT_NE(hall, nullptr);
        ASSERT_EQ(cuiConsole_bStartup, 1u);
        ASSERT_NE(cuiStatusBar_pOutput, nullptr);

        // The party's leader, whom the new game placed at the entry.
        ASSERT_GE(rpgParty.numMembers, 1u);
        // The count is asserted first, so slot 0 is filled when it is read. Controlled actor,
        // party leader and current member must be one and the same, because some commands speak of
        // the current player and others of the current control, and the tests check all of them on
        // this one pointer.
        hero = rpgParty.aMembers[0];
        ASSERT_NE(hero, nullptr);
        ASSERT_EQ(GetCurrentControl(), hero);
        ASSERT_EQ(rpgParty.pCurrent, hero);
    }
    void TearDown() override
    {
        // The reset that follows also covers a test that ended between "maxfps 30" and "maxfps 0":
        // the limit would otherwise stay at 33 for whichever test runs next in this process.
        SampleGameTest::TearDown();
        // The frame-rate command's limit outlives the game.
        mainPlatform_minFrameMs = 0;
    }

    // Runs every case: what it printed, in order, then its effect.
    void RunCases(const std::vector<CheatCase>& cases)
    {
        // The game is not reset between cases, so a list is a script: each line starts from what
        // the earlier ones left. Moving or removing a case can change the result of those after
        // it.
        for (const CheatCase& c : cases) {
            const auto printed = Run(c.line);
            // Fatal, because the loop below indexes c.printed by the number of lines really
            // printed. It ends only this list: the test that called RunCases goes on with its next
            // statement.
            ASSERT_EQ(printed.size(), c.printed.size()) << c.line << ": " << (printed.empty() ? "" : printed[0]);
            // With a start position of 0, rfind can match at the beginning only, so a result of 0
            // means "begins with". "Floor " thus accepts whatever follows it on the line.
            for (size_t i = 0; i < printed.size(); ++i)
                EXPECT_EQ(printed[i].rfind(c.printed[i], 0), 0u) << c.line << ": " << printed[i];
            // Calling an empty std::function throws std::bad_function_call, so cases with a null
            // effect have to be skipped here.
            if (c.effect) {
                EXPECT_TRUE(c.effect()) << c.line;
            }
        }
    }
    // "advancement" puts the player into advancement mode; its OK leaves it.
    void AdvanceAndAccept(GamePlayer* p)
    {
        // Precondition: p is the player the command picks by itself, as no slot is given. The
        // player is compared before the OK, because accepting sets rpgAdvance_pPlayer back to
        // null.
        Run("advancement");
        EXPECT_EQ(rpgAdvance_pPlayer, p);
        EXPECT_EQ(cuiAdvancement_bOpen, 1);
        cuiAdvancement_Accept();
        EXPECT_EQ(cuiAdvancement_bOpen, 0);
        EXPECT_EQ(rpgAdvance_pPlayer, nullptr);
    }
    // Returns copies of the text, so a result stays valid after the next call has cleared the box.
    // The return value of cuiConsole_Execute is dropped; a test that needs it calls that function
    // directly.
    std::vector<std::string> Run(const std::string& line)
    {
        // Empties the box first, so that messages from the start of the game or from an earlier
        // line are not counted as this line's output.
        cuiStatusBar_pOutput->Clear();
        cuiConsole_Execute(line.c_str());
        std::vector<std::string> v;
        // An item without text still counts as a printed line and becomes an empty string; only a
        // null item is left out.
        for (int32_t i = 0; i < cuiStatusBar_pOutput->numItems; ++i)
            if (UiTextItem* it = cuiStatusBar_pOutput->GetItem(i)) v.push_back(it->pText ? it->pText : "");
        return v;
    }
    // Counts by template name in any case. Callers take the count before a command and compare the
    // difference, since the scene may already hold such things.
    int CountTemplate(const GameWorld* w, const char* name) const
    {
        int n = 0;
        // Things marked destroyed can still be linked in the world's list, so they are passed over
        // by their flag.
        for (GameThing* t = w->pWorldThings; t; t = t->pNextInWorld)
            if (!strcasecmp(t->templateName, name) && !(t->flags & THING_FLAG_DESTROYED)) ++n;
        return n;
    }
    // A file that cannot be opened reads as an empty string. A check that some text is absent
    // would pass on that, so callers first check that the expected heading is there.
    static std::string ReadFile(const std::string& path)
    {
        // Binary mode keeps line ends as they were written, which matters because the headings are
        // compared with "\n" inside them.
        FILE* f = std::fopen(path.c_str(), "rb");
        if (!f) return "";
        std::string s;
        char buf[1024];
        // Appends the number of bytes read, not a C string, so zero bytes survive and the last,
        // shorter block is added at its true length. A read of 0 ends the loop.
        for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) s.append(buf, n);
        std::fclose(f);
        return s;
    }

    // The world of location 0, borrowed from gameChronicle and fetched anew for each test.
    GameWorld* hall = nullptr;
    // Borrowed from rpgParty, which holds it in slot 0; the fixture never deletes it.
    GamePlayer* hero = nullptr;
};

// Runs the commands that act on the hero's sheet, effects and rules outside a network game. Then
// it goes through advancement by console and as a client, the vault, and dropped cash. The network
// part cleans up after itself, since what follows it expects a single-player game.
TEST_F(SampleConsole, CharacterAndRuleCommandsChangeTheControlledHeroOrRefuse)
{
    // A local copy lets the lambdas capture the pointer by value instead of capturing the fixture.
    GamePlayer* h = hero;
    // Levels count from 0 here but are printed from 1: after "adddiscipline feed" the message says
    // level 2 while GetDisciplineLevel gives 1. The starting level is asserted because that case
    // depends on it.
    ASSERT_EQ(h->GetDisciplineLevel("feed"), 0);  // the sample's sheet gives her Feed
    // Longer than the 128 characters an aura keeps, so the stored text must come out at exactly
    // 128 while the command still succeeds.
    const std::string longAura(200, 'a');
    // Many lines build on the one before. A bare "freecasting", "ai", "aitrace" or "stakeme"
    // switches the present state. "combatmessages on" gives exactly 0x3 because "freeammo on" left
    // 0x2 set. In the AI flags 0x1 means disabled, so "ai on" clears it. Health goes from 100 to
    // 90 with "damageme 10", and the refused "damageme 5 42" must leave it above 89. "xp 500" sets
    // 500, and a bare "xp" then adds 1000 to make 1500.
    const std::vector<CheatCase> cases = {
        {"cash", {"Current Cash: "}, nullptr},
        {"cash 250", {}, [h] { return h->GetCash() == 250; }},
        {"god 1", {}, [h] { return (h->actorFlags & ACTOR_FLAG_INVULNERABLE) != 0; }},
        {"god 0", {}, [h] { return (h->actorFlags & ACTOR_FLAG_INVULNERABLE) == 0; }},
        {"god 2", {"Anna is now invulnerable."}, [h] { return (h->actorFlags & ACTOR_FLAG_INVULNERABLE) != 0; }},
        {"god 3", {"Anna is now vulnerable."}, [h] { return (h->actorFlags & ACTOR_FLAG_INVULNERABLE) == 0; }},
        {"god 7", {}, nullptr},
        {"freecasting on", {"Free Casting enabled."}, [] { return gameCheats_dwCasting == 3; }},
        {"freecasting", {"Free Casting disabled."}, [] { return gameCheats_dwCasting == 0; }},
        {"noitemstatchecks yes", {"No Item Stat Checks enabled."}, [] { return gameCheats_bNoItemStatChecks == 1; }},
        {"noitemstatchecks OFF", {"No Item Stat Checks disabled."}, [] { return gameCheats_bNoItemStatChecks == 0; }},
        {"idkfa", {"Free ammo off."}, [] { return (mainPlatform_combatFlags & 0x2) == 0; }},
        {"freeammo on", {"Free ammo on."}, [] { return (mainPlatform_combatFlags & 0x2) != 0; }},
        {"combatmessages on", {"Combat messages on."}, [] { return mainPlatform_combatFlags == 0x3; }},
        {"combatmessages off", {"Combat messages off."}, [] { return mainPlatform_combatFlags == 0x2; }},
        {"ai on", {"AI enabled."}, [] { return (aiMain_GetMainFlags() & 0x1) == 0; }},
        {"ai", {"AI disabled."}, [] { return (aiMain_GetMainFlags() & 0x1) != 0; }},
        {"ai off", {"AI disabled."}, [] { return (aiMain_GetMainFlags() & 0x1) != 0; }},
        {"ai 1", {"AI enabled."}, [] { return (aiMain_GetMainFlags() & 0x1) == 0; }},
        {"aitrace 1", {"AI trace enabled."}, [] { return (aiMain_GetMainFlags() & 0x2) != 0; }},
        {"aitrace", {"AI trace disabled."}, [] { return (aiMain_GetMainFlags() & 0x2) == 0; }},
        {"adddiscipline Mist", {"Couldn't add discipline Discipline 'Mist' to current player"}, nullptr},
        {"adddiscipline feed", {"Discipline 'feed' added and set to level 2 for current player"},
         [h] { return h->GetDisciplineLevel("feed") == 1; }},
        {"castdiscipline Mist", {"Current player doesn't have discipline 'Mist'."}, nullptr},
        {"addalldisciplines 3", {"Added all disciplines to the current control"},
         [h] { return h->GetDisciplineLevel("bloodmend") == 3 && h->GetDisciplineLevel("feed") == 3; }},
        {"damageme 10", {}, [h] { return std::fabs(h->health - 90.0f) < 0.01f; }},
        {"damageme 5 42", {"Usage: damageme <amount> [<damageType>]"}, [h] { return h->health > 89.0f; }},
        {"damageme lots", {"Usage: damageme <amount> [<damageType>]"}, nullptr},
        {"killme", {"Anna falls into torpor."}, [h] { return gameActor_IsDead(h); }},
        {"revive", {}, [h] { return !gameActor_IsDead(h) && h->health > 99.0f; }},
        {"frenzyme", {"Anna gives in to the beast."}, nullptr},
        {"poisonme 3 1", {}, [h] { return h->FindEffectByName("ef_poison") != nullptr; }},
        {"diseaseme", {}, [h] { return h->FindEffectByName("ef_disease") != nullptr; }},
        {"poisonme later", {"Usage: poisonme <duration> [<level>]"}, nullptr},
        {"diseaseme x", {"Usage: diseaseme <duration> [<level>]"}, nullptr},
        {"stakeme", {}, [h] { return (h->actorFlags & ACTOR_FLAG_STAKED) != 0; }},
        {"stakeme", {}, [h] { return !(h->actorFlags & ACTOR_FLAG_STAKED); }},
        {"embraceme", {}, [h] { return h->actorType == 0; }},
        {"shapeshift townsman", {}, [h] { return h->pShapeShift != nullptr; }},
        {"shapeshift", {}, [h] { return h->pShapeShift == nullptr; }},
        {"xp 500", {}, [h] { return h->experience == 500; }},
        {"xp", {}, [h] { return h->experience == 1500; }},
        {"speed 9", {"Speed cheat set to level 6."},
         [h] { return h->GetEffectLevelByName("ef_speedcheat") == 5; }},
        {"speed 0", {"Speed cheat disabled."}, [h] { return h->FindEffectByName("ef_speedcheat") == nullptr; }},
        {"speed", {}, nullptr},
        {"aura Glowing softly", {"Your aura now reads: Glowing softly"}, [h] { return h->GetAuraText() && std::string(h->GetAuraText()) == "Glowing softly"; }},
        {"aura " + longAura, {"Your aura now reads: aaaa"},
         [h] { return h->GetAuraText() && std::string(h->GetAuraText()).size() == 128; }},
        {"setsoak 2 5.5", {}, [h] { return h->soaks[2] == 5.5f; }},
        {"setsoak 12 1", {"Soak 12 does not exist."}, nullptr},
        {"setsoak -1 1", {"Soak -1 does not exist."}, nullptr},
        {"setdetect 7", {}, [h] { return h->perception == 7; }},
        {"sethide 3", {}, [h] { return h->stealth == 3; }},
        {"team", {"Current team: 1 (original team 1)"}, nullptr},
        {"team 25", {}, [h] { return h->team == 19; }},
        {"team 4", {}, [h] { return h->team == 4; }},
        {"autoswitchtest", {"Weapon switch successful."}, [h, w = h->pWeapon] { return h->pWeapon && h->pWeapon != w; }},
        {"pack", {}, [h] { return h->pWeapon != nullptr; }},
        // Storyteller commands outside a network game change nothing.
        {"rename Bob", {}, [h] { return !(h->actorState & ACTOR_STATE_OWNNAME); }},
        {"humanity 5", {}, [h] { return h->baseStats[RPG_STAT_HUMANITY] != 5.0f; }},
        {"ping", {}, nullptr},
    };
    // Out-of-range numbers are either limited or refused. "speed 9" becomes level 6, kept as
    // effect level 5, and "team 25" becomes 19, while soaks 12 and -1 are turned down with a
    // message. For "autoswitchtest" the lambda's w is filled when the list is built, before the
    // first case runs, so the weapon is compared with the one the hero started with.
    RunCases(cases);
    // An aura holding "%" and a letter is shown whole.
    const char auraText[] = "MP_SETAURA Your aura: %S\n";
    // Loads a text for MP_SETAURA whose %S marks where the aura goes. The length passed leaves out
    // the terminating zero of the array.
    ASSERT_EQ(gameString_LoadText("cheattest", auraText, sizeof auraText - 1), 1);
    // The aura itself contains "%S", the same mark the line uses. The output stays right only if
    // the inserted text is not expanded a second time.
    RunCases({{"aura 100%Sure", {"Your aura: 100%Sure"}, nullptr}});

    // Advancement mode for the controlled player, left again by its OK; the
    // vault opens beside the inventory pane.
    AdvanceAndAccept(h);
    // On a network client its OK tells the host what the player spent.
    netMessage_ClearPackets();
    // Slot 0 now describes the hero as a client already in the game. The packets were emptied just
    // before, so whatever lies in packet 0 afterwards comes from this advancement.
    netGame.aPlayers[0].role = NETPLAYER_ROLE_CLIENT;
    netGame.aPlayers[0].state = NETPLAYER_STATE_INGAME;
    netGame.aPlayers[0].pActor = h;
    // Opened by the call itself and not by the console line, so that this part is about what the
    // OK does on a client.
    rpgAdvance_Begin(h);
    ASSERT_EQ(cuiAdvancement_bOpen, 1);
    cuiAdvancement_Accept();
    EXPECT_EQ(cuiAdvancement_bOpen, 0);
    // The message type is the second byte of the packet, so the length must be at least 2 before
    // data[1] may be read. For that reason this check is fatal and the next one is not.
    ASSERT_GE(netMessage_aPackets[0].length, 2u);
    EXPECT_EQ(netMessage_aPackets[0].data[1], NETMSG_PLAYER_STATS);
    netMessage_Reset();
    // Back to a game without a network before "vault" and "dropcash" run; the slot's pointer to
    // the hero goes with it.
    netGame = NetGame{};
    Run("vault");
    EXPECT_EQ(cuiVault_bOpen, 1);
    EXPECT_TRUE(cuiInv_IsOpen());
    cuiVault_Close();
    EXPECT_EQ(cuiVault_bOpen, 0);

    // Cash dropped at the party's current player lies in the hall as a bag.
    const int bags = CountTemplate(hall, "GoldBag");
    // Exactly one bag must appear for the whole sum, whatever number of bags already lay in the
    // hall.
    Run("dropcash 30");
    EXPECT_EQ(CountTemplate(hall, "GoldBag"), bags + 1);
}

// Starts in the hall with the crypt not yet entered. The list looks at refusals and reports, and
// the end of the test lets a posted request run, which moves the game to location 1. The cases
// that need the hall therefore come first.
TEST_F(SampleConsole, WorldAndStoryCommandsMoveThroughTheChronicleAndReportOnIt)
{
    GameWorld* w = hall;
    // Taken before the list runs: "addthing crate nosuch crate" must add two, as the unknown name
    // in the middle does not stop the third.
    const int crates = CountTemplate(hall, "crate");
    // Flag numbers above the range are cut to 1024, one past the last flag 1023: reading it gives
    // CLEAR and setting it is refused. "maxopenedlocs" keeps to 2..99, and the final 6 restores
    // the starting limit. "changescene" is undone by its second call, so the later jump finds
    // crypt.ksd. The locations are 0 and 1, which makes "jump #2" the first number past the end. A
    // refused jump or chronicle must leave mainSequence.request at 0.
    const std::vector<CheatCase> cases = {
        {"scenelist", {"Loc 0: Hall", "Loc 1: Crypt"}, nullptr},
        {"getcls", {"Chronicle   sample", "Location    Hall (", "Scene       hall.ksd"}, nullptr},
        {"whereis", {"Floor ", "Pos (180.0,60.0,0.0), sector 0"}, nullptr},
        {"whereis 99999", {}, nullptr},
        {"addthing crate nosuch crate", {"crate added at current player's position.", "Couldn't find template nosuch.",
                                         "crate added at current player's position."},
         [this, w, crates] { return CountTemplate(w, "crate") == crates + 2; }},
        {"getchronflag", {"You must pass a chronicle flag number to use this command."}, nullptr},
        {"setchronflag 5", {"Chron flag #5 is now SET."}, [] { return gameChronicle.GetChronicleFlag(5) != 0; }},
        {"getchronflag 5", {"Chron flag #5 is SET"}, nullptr},
        {"clearchronflag 5", {"Chron flag #5 is now CLEAR."}, [] { return gameChronicle.GetChronicleFlag(5) == 0; }},
        // Past the last flag: the last number, which names no flag.
        {"getchronflag 5000", {"Chron flag #1024 is CLEAR"}, nullptr},
        {"setchronflag 5000", {"Chron flag #1024 does not exist."}, nullptr},
        {"changescene Nowhere x.ksd", {"Location Nowhere not found."}, nullptr},
        {"changescene crypt crypt_night.ksd", {},
         [] { return std::string(gameChronicle.aLocations[1].sceneFile) == "crypt_night.ksd"; }},
        {"changescene Crypt crypt.ksd", {}, nullptr},
        {"changechronicle nosuch.ksc", {"Chronicle file nosuch.ksc not found."},
         [] { return mainSequence.request == 0; }},
        {"changechronicle ../Chronicles/sample.ksc", {"Chronicle file ../Chronicles/sample.ksc not found."}, nullptr},
        {"maxopenedlocs", {"Max opened locations: 6"}, nullptr},
        {"maxopenedlocs 1", {}, [] { return gameChronicle_maxOpenLocations == 2; }},
        {"maxopenedlocs 150", {}, [] { return gameChronicle_maxOpenLocations == 99; }},
        {"maxopenedlocs 6", {}, [] { return gameChronicle_maxOpenLocations == 6; }},
        {"read", {"You must pass a text fragment to read to this command."}, nullptr},
        {"read nosuchletter", {}, nullptr},
        {"advance 1 2", {}, nullptr},
        {"stcmd go 1 2 3 4 5", {}, nullptr},
        {"stcmd2 all go", {}, nullptr},
        {"totals", {"Total XP value in scene : ", "Total $$ value in scene : ", "Total item val in scene : "}, nullptr},
        {"totals ../escaped.txt", {"Bad report file name ../escaped.txt.", "Total XP", "Total $$", "Total item"},
         [this] { return !std::filesystem::exists(dir.Path() + "/../escaped.txt"); }},
        {"enemycount /tmp/enemies.txt", {"Bad report file name /tmp/enemies.txt."}, nullptr},
        {"jump #2", {"Location #2 not found."}, [] { return mainSequence.request == 0; }},
        {"jump Nowhere", {"Location Nowhere not found."}, nullptr},
    };
    // A refused report name does not stop "totals" from printing its three sums, hence four
    // expected lines, whereas "enemycount" prints the refusal alone.
    RunCases(cases);

    // The reports: the totals with the placed things, the enemies by template.
    Run("totals totals.txt");
    const std::string totals = ReadFile(dir.File("totals.txt"));
    // Both heading lines are compared in one go, so their order and line ends count as well. A
    // report that was not written reads as empty and fails here.
    EXPECT_EQ(totals.rfind("Level : level01.kil\nScene : hall.ksd\n", 0), 0u) << totals;
    EXPECT_NE(totals.find("Total XP value in scene : "), std::string::npos);
    // Compared as a whole vector, so unlike in RunCases the line must match to its last character.
    EXPECT_EQ(Run("enemycount enemies.txt"), std::vector<std::string>{"Enemy counts dumped to enemies.txt"});
    const std::string enemies = ReadFile(dir.File("enemies.txt"));
    EXPECT_EQ(enemies.rfind("Level : level01.kil\n", 0), 0u) << enemies;
    // The tab after the name keeps the search to a template entry in the table; the player's own
    // template must not be counted as an enemy.
    EXPECT_EQ(enemies.find("hero\t"), std::string::npos) << enemies;

    // The end of the game is posted, and so is a jump, which the frame's end runs.
    Run("endgame");
    // The command only posts a request and its reason; nothing ends until the sequence runs a
    // frame.
    EXPECT_EQ(mainSequence.request, MAINSEQUENCE_REQUEST_ENDGAME);
    EXPECT_EQ(mainSequence.endGameReason, MAINSEQUENCE_ENDGAME_FINISHED);
    // Withdrawn by hand, so that the frame run below carries out the jump and not the end of the
    // game.
    mainSequence.request = 0;
    // Command words and location names are matched in any case: "JUMP crypt" finds the location
    // listed as Crypt.
    EXPECT_TRUE(Run("JUMP crypt").empty());
    EXPECT_EQ(mainSequence.request, MAINSEQUENCE_REQUEST_CHANGELOCATION);
    // Runs the posted change at once; until this call curLocation is still the hall.
    mainSequence.Frame(0);
    EXPECT_EQ(gameChronicle.curLocation, 1u);
    Run("changechronicle sample.ksc");
    EXPECT_EQ(mainSequence.request, MAINSEQUENCE_REQUEST_CHANGECHRONICLE);
    // Cleared again, so the chronicle change stays a request and is not carried out.
    mainSequence.request = 0;
}

// Checks each command at the place where it takes hold: the recorded driver calls, renderOptions,
// the clock, the camera or a file. Where there is nothing to read back, the printed text or the
// mere run of the line is the check.
TEST_F(SampleConsole, DisplaySoundAndCameraCommandsReachTheDriverTheMixerAndTheCamera)
{
    GamePlayer* h = hero;
    // A hero without a body of its own wears the crate's.
    if (!h->pRenderModel) h->pRenderModel = renderModel_CreateInstanceByName("crate.kod");
    // Fatal, since the effects of both "freeze" cases read the flags of this model.
    ASSERT_NE(h->pRenderModel, nullptr);
    // Drops the calls recorded while the game started. The effects search everything since this
    // point, so a gamma call from the start could otherwise satisfy them.
    driver.Reset();
    // "savepath" writes into Paths, so the test makes the folder first; without it "savepath walk"
    // would have nowhere to put its file.
    std::filesystem::create_directory(dir.File("Paths"));
    // A path of two keyframes to write and read back.
    simCamera_pWorldCamera->AddKeyframe();
    simCamera_pWorldCamera->AddKeyframe();
    // "maxfps 30" is kept in whole milliseconds: 1000 / 30 gives 33, and 1000 / 33 is the
    // 30.303030 that is printed. Some bits are set when a feature is off: 0x4 for light blobs,
    // 0x80 for particles. Time scale and pause are put back by the line after them, and "savepath
    // walk" has to come before "loadpath walk", which reads its file.
    const std::vector<CheatCase> cases = {
        {"gamma 1.5", {}, [this] { return !driver.CallsStartingWith("funcMain_SetGamma 1.5 1.5 1.5").empty(); }},
        {"gamma", {}, [this] { return !driver.CallsStartingWith("funcMain_SetGamma 1 1 1").empty(); }},
        {"fog 1 0.5 0.25 0 100 900", {}, [this] { return !driver.CallsStartingWith("funcMode_SetFog 1 100 900").empty(); }},
        {"zclip 500", {}, [] { return simCamera_GetRenderCamera()->fFar == 500.0f; }},
        {"freeze", {}, [h] { return (h->pRenderModel->flags & 0x20000) != 0; }},
        {"freeze off", {}, [h] { return (h->pRenderModel->flags & 0x20000) == 0; }},
        {"hands off", {}, nullptr},
        {"hands", {}, nullptr},
        {"shell dflt", {"shell on."}, nullptr},
        {"shell", {"shell off."}, nullptr},
        {"scaleme 100 2 2 2", {}, nullptr},
        {"scaleme 100 2", {"Usage: scaleme duration x y z"}, nullptr},
        {"scaleme", {}, nullptr},
        {"emit", {"Could not find base test emitter template."}, nullptr},
        {"throwgib gib_1_0", {}, [h] {
             // Walks the hero's own world for the new thing. The name is compared with its case
             // here, unlike in CountTemplate.
             for (GameThing* t = h->pWorld->pWorldThings; t; t = t->pNextInWorld)
                 if (std::string(t->templateName) == "gib_1_0") return true;
             return false;
         }},
        {"throwgib nosuch", {}, nullptr},
        {"statustest", {}, [] { return !pStatusBar || pStatusBar->pCurMenu == pStatusBar->pSPMenu; }},
        {"playmusic nosuch", {"Couldn't load stream 'nosuch'."}, nullptr},
        {"playambient nosuch", {"Couldn't load stream 'nosuch'."}, nullptr},
        {"stopmusic", {}, nullptr},
        {"stopambient", {}, nullptr},
        {"musicvolume 40", {"Music volume set to 40."}, nullptr},
        {"ambientvolume 20", {"Ambient volume set to 20."}, nullptr},
        {"say nosuch", {}, nullptr},
        {"roomtype 3", {}, nullptr},
        {"soundcache 4096", {"Sound Cache Size: "}, nullptr},
        {"savepath walk", {"Wrote path to "}, [this] { return std::filesystem::exists(dir.File("Paths/walk")); }},
        {"loadpath walk", {}, nullptr}, {"loadpath ../../etc/passwd", {"Path file ../../etc/passwd not found."}, nullptr},
        {"savepath ../walk", {"Write to"}, [this] { return !std::filesystem::exists(dir.Path() + "/../walk"); }},
        {"camtest 1 0 0", {}, [] { return simCamera_pWorldCamera->mode == SIMCAMERA_MODE_SHOT; }},
        {"framerate 1", {}, nullptr},
        {"framerate 0", {}, nullptr},
        // The render and clock switches, here in the running game.
        {"maxfps 30", {"Framerate Cap: ON (30.303030 FPS)"}, [] { return mainPlatform_minFrameMs == 33; }},
        {"maxfps 0", {"Framerate Cap: OFF"}, [] { return mainPlatform_minFrameMs == 0; }},
        {"timescale 2", {}, [] { return stdClock.gameScale == 2.0f; }},
        {"timescale 1", {}, nullptr},
        {"pause", {}, [] { return stdClock.gamePaused == 1; }},
        {"resume", {}, [] { return stdClock.gamePaused == 0; }},
        {"shadow 1 1 2 3 4", {"Shadow type 1: Drop", "Shadow detail: 1 1.00 2.00 3.00 4.00"},
         [] { return renderOptions.shadowMode == 1; }},
        {"vertexlight 1", {"Vertex lighting enabled."}, [] { return (renderOptions.detailFlags & 0x1) != 0; }},
        {"thinglights 3", {"Max thing lights = 3."}, [] { return renderOptions.maxThingLights == 3; }},
        {"modellod 2", {"LODFactor = 2.000000."}, nullptr},
        {"lightblobs off", {"Lightblobs disabled."}, [] { return (renderOptions.detailFlags & 0x4) != 0; }},
        {"lightblobs on", {"Lightblobs enabled"}, [] { return (renderOptions.detailFlags & 0x4) == 0; }},
        {"numshadows 2", {"Max object shadows set to: 2."}, nullptr},
        {"sky off", {"Sky rendering disabled."}, nullptr},
        {"sky on", {"Sky rendering enabled"}, nullptr},
        {"prelights off", {"Prelit models disabled"}, nullptr},
        {"prelights on", {"Prelit models enabled"}, nullptr},
        {"particles off", {"Particles disabled."}, [] { return (renderOptions.renderFlags & 0x80) != 0; }},
        {"particles on", {"Particles enabled."}, nullptr},
        {"heads off", {"Heads disabled."}, nullptr},
        {"heads on", {"Headss enabled."}, nullptr},
        {"echo In the hall", {"In the hall"}, nullptr},
        {"netstat", {"Network tx=0.000000, rx=0.000000, queue=0."}, nullptr},
    };
    RunCases(cases);
}

// Keys reach the game in two ways, as characters sent to the interface and as key states read once
// per frame. The test moves the frame counter by hand to show how the two work together when the
// console opens and closes.
TEST_F(SampleConsole, TheConsoleKeyOpensItOnlyWithTheConsoleOptionAndCtrlFSwitchesTheFrameRate)
{
    // Marks a key as pressed in the current frame by storing that frame's number.
    auto Press = [](int key) {
        // Frame 0 is not used, because 0 is also what a key that was never pressed holds.
        if (!stdInput_frameCount) stdInput_frameCount = 1;
        stdInput_aKeys[key].pressFrame = stdInput_frameCount;
    };
    // The option comes from -console on the fixture's command line, and the first key press below
    // depends on it.
    ASSERT_NE(gameOptions.flags[0] & GAMEOPTIONS_CONSOLE, 0u);
    Press(SIMKEY_GRAVE);
    simControl_ProcessHotKeys();
    EXPECT_TRUE(cuiConsole_IsOpen());
    // The open console takes the keyboard wherever the mouse is: a letter is
    // typed into its line and is no game key (D would open the disciplines).
    ASSERT_NE(cuiConsole_pEditBox, nullptr);
    EXPECT_EQ(uiMain_GetKeyFocus(), cuiConsole_pEditBox);
    // The typed character goes to the focused line. The same key is then also reported as a
    // pressed game key, and must be ignored because the console is open.
    uiMain_HandleEvent(UIEVENT_CHAR, 'd');
    ++stdInput_frameCount;
    Press(SIMKEY_D);
    simControl_ProcessHotKeys();
    EXPECT_STREQ(cuiConsole_pEditBox->GetText(), "d");
    EXPECT_FALSE(cuiDiscipline_IsOpen());
    // The console key typed into the line closes it, and the same key read as
    // pressed in the next frame does not open it again; a later press does.
    uiMain_HandleEvent(UIEVENT_CHAR, '`');
    // The key closes the console instead of being typed, and gives up the keyboard focus, so game
    // keys work again.
    EXPECT_FALSE(cuiConsole_IsOpen());
    EXPECT_EQ(uiMain_GetKeyFocus(), nullptr);
    ++stdInput_frameCount;
    Press(SIMKEY_GRAVE);
    simControl_ProcessHotKeys();
    EXPECT_FALSE(cuiConsole_IsOpen());
    // One more frame makes this a new press and not the one that closed the console.
    ++stdInput_frameCount;
    Press(SIMKEY_GRAVE);
    simControl_ProcessHotKeys();
    EXPECT_TRUE(cuiConsole_IsOpen());
    cuiConsole_Close();
    ++stdInput_frameCount;
    // With the option gone the same key, pressed in a fresh frame, must do nothing. The console
    // was closed beforehand, so a closed console here means that it was not opened.
    gameOptions.flags[0] &= ~GAMEOPTIONS_CONSOLE;
    Press(SIMKEY_GRAVE);
    simControl_ProcessHotKeys();
    EXPECT_FALSE(cuiConsole_IsOpen());

    // The developer key runs the frame-rate line at the console.
    gameOptions.flags[0] |= GAMEOPTIONS_DEVMODE;
    // Marks the control key as held for both presses below; it is released again at the end
    // because the key table is global.
    stdInput_aKeys[SIMKEY_LCONTROL].down = 0x80;
    Press(SIMKEY_F);
    simControl_ProcessDebugKeys();
    EXPECT_EQ(cuiFps_bShow, 1u);
    // The line in the history shows that the key goes through the console, not straight to
    // cuiFps_bShow.
    EXPECT_STREQ(cuiConsole_aHistory[0], "framerate 1");
    // Pressed a second time without a new frame: each call of simControl_ProcessDebugKeys acts on
    // the press it finds, so the display goes off again.
    Press(SIMKEY_F);
    simControl_ProcessDebugKeys();
    EXPECT_EQ(cuiFps_bShow, 0u);
    stdInput_aKeys[SIMKEY_LCONTROL].down = 0;
}

// Fills the session's slots by hand instead of connecting. What would be sent to another player is
// read from that slot's packet, so no second machine is needed. The session is cleared before the
// test ends.
TEST_F(SampleConsole, OnANetworkHostSlotsAreCheckedAndStorytellerCommandsActOnTheFocus)
{
    // This machine hosts a session with storyteller moderation; the hero is
    // the host's own player and the focus.
    netGame.aPlayers[0].role = NETPLAYER_ROLE_SERVER;
    // The slot must be in the game and hold an actor, or "xp 0 100" would have no player to
    // reward.
    netGame.aPlayers[0].state = NETPLAYER_STATE_INGAME;
    netGame.aPlayers[0].pActor = hero;
    netGame.localSlot = 0;
    netGame.gameFlags = NETGAME_FLAG_STMODERATION;
    ASSERT_TRUE(netGame.IsServer());
    GamePlayer* h = hero;
    // Kept as a base, so that the refused "xp 8 100" can be seen to leave the total at base plus
    // 100.
    const uint32_t xp = h->experience;
    const std::string longName(255, 'n');
    // In a network game "xp" wants a slot and an amount, so the single number gets the usage line.
    // Slot 3 is in range but empty, and is refused like slot 8. The host has its own limit of open
    // locations, held to 4..99 where the single-player one starts at 2. Humanity is held to
    // 0..100, so 150 gives 100 and -3 gives 0.
    const std::vector<CheatCase> cases = {
        {"xp 0 100", {"Added 100 XP to player "}, [h, xp] { return h->experience == xp + 100; }},
        // Slots run 0 to 7: 8 is no slot.
        {"xp 8 100", {"Player 8 is not valid."}, [h, xp] { return h->experience == xp + 100; }},
        {"xp 3 100", {"Player 3 is not valid."}, nullptr},
        {"xp 100", {"Network usage: xp <player> <amount>"}, nullptr},
        {"maxopenedlocs", {"Max opened locations: 11"}, nullptr},
        {"maxopenedlocs 1", {}, [] { return gameChronicle_maxOpenLocationsHost == 4; }},
        {"maxopenedlocs 150", {}, [] { return gameChronicle_maxOpenLocationsHost == 99; }},
        {"humanity 150", {}, [h] { return h->baseStats[RPG_STAT_HUMANITY] == 100.0f; }},
        {"humanity -3", {}, [h] { return h->baseStats[RPG_STAT_HUMANITY] == 0.0f; }},
        // A long name is cut to the 31 characters a name holds.
        {"rename " + longName, {}, [h] { return std::string(h->playerName) == std::string(31, 'n') &&
                                                (h->actorState & ACTOR_STATE_OWNNAME); }},
        // Unknown words are chat in a network game.
        {"hello everyone", {}, nullptr},
    };
    RunCases(cases);
    // Called directly because Run drops the result: a line taken as chat counts as handled and
    // returns 1.
    EXPECT_EQ(cuiConsole_Execute("hello again"), 1);

    // "advancement" on the host: without a slot the session's players
    // advance in turn, the host's own first.
    AdvanceAndAccept(h);
    // A slot of a remote player in the game tells that player to advance;
    // a slot without one, or past the last, does nothing.
    auto remote = std::make_unique<GamePlayer>();
    // The slot only borrows the player, who belongs to the unique_ptr and must therefore outlive
    // the session set up here.
    netGame.aPlayers[3].role = NETPLAYER_ROLE_CLIENT;
    netGame.aPlayers[3].state = NETPLAYER_STATE_INGAME;
    netGame.aPlayers[3].pActor = remote.get();
    netMessage_ClearPackets();
    // Slot 2 is empty, 8 is one past the last and -1 lies before the first. Slot 3's packet must
    // stay empty each time, so none of them falls through to the one remote player.
    for (const char* pLine : {"advancement 2", "advancement 8", "advancement -1"}) {
        Run(pLine);
        EXPECT_EQ(netMessage_aPackets[3].length, 0u) << pLine;
        EXPECT_EQ(rpgAdvance_pPlayer, nullptr) << pLine;
    }
    Run("advancement 3");
    ASSERT_GE(netMessage_aPackets[3].length, 2u);
    EXPECT_EQ(netMessage_aPackets[3].data[1], NETMSG_PLAYER_ADVANCE);
    // The host's own advancement stays closed: the remote player is told to advance and does so at
    // the other end.
    EXPECT_EQ(rpgAdvance_pPlayer, nullptr);
    netMessage_Reset();
    // Clears slot 3 while the remote player still exists, so no slot is left pointing at a deleted
    // actor.
    netGame = NetGame{};
}

}  // namespace

// The aura command's line stands in the sample's texts: without it the
// player reads the bare key.
TEST(TheSampleTexts, HoldTheLineTheAuraCommandPrints)
{
    // Reads the text file straight from the source tree, without starting a game, so it does not
    // depend on the fixture above.
    std::ifstream in(std::string(CORVANE_SOURCE_DIR) + "/data/tree/Strings/system.kls");
    ASSERT_TRUE(in.good());
    std::string text;
    // The key is 10 characters long, so line[10] must be the tab or space after it; a longer key
    // with the same beginning is passed over. The size is checked before that character is read.
    // The text starts at 11, and if the key stood twice the last one would count.
    for (std::string line; std::getline(in, line);)
        if (line.rfind("MP_SETAURA", 0) == 0 && line.size() > 10 && (line[10] == '\t' || line[10] == ' '))
            text = line.substr(11);
    // A missing key leaves the text empty and fails here too, so one check covers both the line
    // and its mark.
    EXPECT_NE(text.find("%S"), std::string::npos) << "MP_SETAURA: \"" << text << "\"";
}
