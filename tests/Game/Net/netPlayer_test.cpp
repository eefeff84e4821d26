// Players of a network session: the slot records and the character files in
// "Crypt" (written whole or not at all, read back, listed, deleted, and every
// damaged or hostile file refused with its reason).

#include <cmath>
#include <fstream>
#include <iterator>

#include "Game/Gamelib/gameItem.h"
#include "Game/Gamelib/gamePlayer.h"
#include "Game/Gamelib/thingFixture.h"
#include "Game/Net/netGame.h"
#include "Game/Net/netMessage.h"
#include "Game/Net/netPlayer.h"
#include "Game/Net/netTestPlayers.h"
#include "Game/RPG/disciplineTables.h"
#include "Game/RPG/rpgAdvance.h"
#include "Game/RPG/rpgParty.h"
#include "Gameutil/gameutilTemplate.h"
#include "Render/renderKeyframe.h"
#include "Render/renderMaterial.h"
#include "Render/renderModel.h"
#include "base/stdFile.h"
#include "base/stdString.h"
#include "platform/platFile.h"
#include "support/kadWriter.h"
#include "support/kodWriter.h"
#include "support/qemWriter.h"
#include "support/testTempDir.h"

namespace {

// Tests here work on real character files: a temporary folder becomes the file layer's extra root,
// and "Crypt" is made in it before anything is saved. A character is saved under the file name the
// session holds, then read back by a name given to the load, and the checks look at the bytes on
// disk, at netPlayer_lastError and at gameThing_numLive, the count that shows whether a refusal or
// a delete left something behind. The session, the templates and the memory files are global, so
// TearDown has to undo what SetUp and the test put there.
class NetPlayers : public ThingTest {
protected:
    void SetUp() override
    {
        ThingTest::SetUp();
        // Done before the start as well as in TearDown, so the player module begins shut down
        // whatever ran earlier in the process.
        netPlayer_Shutdown();
        stdFile_Startup();
        stdFile_SetExtraRoot(dir.Path().c_str());
        std::filesystem::create_directory(dir.File("Crypt"));
        renderMaterial_Startup();
        renderKeyframe_Startup();
        ASSERT_EQ(renderModel_Startup(), 1);
        // The model is a generated strip kept as a memory file under the path the model layer asks
        // for, so templates can name "body.kod" with no such file on disk.
        const std::vector<uint8_t> kod = kodWriter_Write(kodWriter_MakeStrip());
        platFile_AddMemoryFile("3D/Models/body.kod", kod.data(), kod.size());
        // Type 7 makes a player; "shade" is one without a model, which CreateActor must refuse,
        // and "crate" is no player at all. "mp_borwen_da" is the character another player gets
        // when its own template is not loaded, and "fists" is the unarmed weapon it then carries.
        Templates({{"hero", {{"type", "7"}, {"model", "body.kod"}}},
                   {"shade", {{"type", "7"}}},
                   {"crate", {{"type", "2"}, {"model", "body.kod"}}},
                   {"coin", {{"type", "1"}}},
                   {"fists", {{"type", "5"}}},
                   {"mp_borwen_da", {{"type", "7"}, {"model", "body.kod"}, {"ACTOR_WEAPON", "fists"}}}});
        const std::vector<uint8_t> kinds = saveWriter_KindTemplates();
        ASSERT_NE(gameutilTemplate_LoadBuffer("kinds.kot", kinds.data(), kinds.size()), nullptr);
        // Zeroed last, so assertions raised while setting up do not count against a test that
        // expects none.
        stdDebug_nAssertions = 0;
    }
    void TearDown() override
    {
        // A fresh session forgets the slots' pointers without following them. Some tests delete
        // their characters and leave the slots pointing at them, so dropping each record here
        // would touch deleted things.
        netGame = NetGame{};
        netMessage_Reset();  // what a host's award packed for its clients, and its count
        netPlayer_Shutdown();
        // Model, keyframe and material layers end in the reverse of their start order, and the
        // file layer they read through ends after them.
        renderModel_Shutdown();
        renderKeyframe_Shutdown();
        renderMaterial_Shutdown();
        platFile_ClearFailure();
        platFile_ClearMemoryFiles();
        stdFile_Shutdown();
        ThingTest::TearDown();
    }

    // Makes a character from the template that has a model. The caller deletes it, because several
    // tests expect an exact count of live things.
    static GamePlayer* Hero(const char* name = "Ilse")
    {
        GamePlayer* p = netTest_Character("hero", name);
        EXPECT_NE(p, nullptr);
        return p;
    }
    std::string CryptFile(const std::string& name) const { return dir.File("Crypt/" + name); }
    // Binary mode keeps the bytes as given. The stream is a temporary, so the file is closed at
    // the end of the statement and is complete when a load follows.
    void Put(const std::string& name, const std::vector<uint8_t>& bytes) const
    {
        std::ofstream(CryptFile(name), std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    }
    // A file that cannot be opened gives an empty vector, since a failed stream equals the end
    // iterator at once. Tests that need content therefore check the size before they index.
    std::vector<uint8_t> Bytes(const std::string& name) const
    {
        std::ifstream in(CryptFile(name), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    // A member, so the folder's object outlives TearDown, where the file layer that has it as a
    // root is shut down.
    TestTempDir dir;
};

// The full round trip: save, check the raw bytes, delete the original, load. The figures differ
// from each other, so a field written or read in another's place would show.
TEST_F(NetPlayers, ACharacterSavedInOneSessionLoadsInAnotherWithItsStatsItemsAndExperience)
{
    GamePlayer* p = Hero();
    p->experience = 120;
    p->totalExperience = 950;
    p->cash = 77;
    p->health = 42.0f;
    p->baseStats[3] = 4.0f;
    // The first two flags belong to the run and must be missing from the loaded character; the
    // beheadable flag is the counterpart that has to survive, which shows that the save masks some
    // bits and does not drop the whole word.
    p->actorFlags |= ACTOR_FLAG_ACTIVATE | ACTOR_FLAG_NOCLICK | ACTOR_FLAG_BEHEADABLE;
    p->flags |= THING_FLAG_DESTROYED;
    GameItem* coin = static_cast<GameItem*>(Make("coin"));
    coin->AssignGUID();
    ASSERT_TRUE(p->PlaceItemInGrid(coin, ICON_FLAGID_MAIN, 0));
    // The save is given only the character; the file's name comes from the session, so it has to
    // be set first.
    ASSERT_TRUE(netGame.SetPlayerFilename("qem000001"));
    ASSERT_EQ(netPlayer_SaveCharacter(p), 1);
    // The run's own flags stay on the character; the destroyed mark is gone for good.
    EXPECT_EQ(p->actorFlags & (ACTOR_FLAG_ACTIVATE | ACTOR_FLAG_NOCLICK), ACTOR_FLAG_ACTIVATE | ACTOR_FLAG_NOCLICK);
    EXPECT_FALSE(p->IsDestroyed());
    // The bytes go to a ".new" file that takes the real name at the end. After a save that worked,
    // no such file may remain.
    EXPECT_FALSE(std::filesystem::exists(CryptFile("qem000001.new")));

    const std::vector<uint8_t> file = Bytes("qem000001.qem");
    ASSERT_GT(file.size(), NETPLAYER_HEADER_SIZE);
    // The header's layout is fixed by offset: four magic bytes with their zero, the version at 4,
    // the player's name at 8 in 32 bytes, the file name at 40, the total experience at 104. The
    // thing's record begins at 108.
    EXPECT_EQ(std::string(file.begin(), file.begin() + 4), std::string("qem\0", 4));
    EXPECT_EQ(file[4], NETPLAYER_FILE_VERSION);
    EXPECT_STREQ(reinterpret_cast<const char*>(&file[8]), "Ilse");
    EXPECT_STREQ(reinterpret_cast<const char*>(&file[40]), "qem000001");
    // The total is stored low byte first: 950 is 182 + 3 * 256, so byte 104 holds 182 and byte 105
    // holds 3.
    EXPECT_EQ(file[104] | file[105] << 8, 950);
    EXPECT_EQ(file[108], 7);  // the record starts with its kind

    // Another session: the character and its coin are gone from this one.
    const uint32_t guid = p->GetGUID();
    p->Delete();
    // A count of zero shows that deleting the character took the coin in its grid along, so both
    // can come back only from the file.
    ASSERT_EQ(gameThing_numLive, 0u);
    GamePlayer* back = netPlayer_LoadCharacter("qem000001");
    ASSERT_NE(back, nullptr) << netPlayer_lastError;
    EXPECT_EQ(back->GetGUID(), guid);
    EXPECT_STREQ(back->playerName, "Ilse");
    EXPECT_EQ(back->experience, 120u);
    EXPECT_EQ(back->totalExperience, 950u);
    EXPECT_EQ(back->cash, 77u);
    EXPECT_FLOAT_EQ(back->health, 42.0f);
    EXPECT_FLOAT_EQ(back->baseStats[3], 4.0f);
    // Both run flags were set on the character when it was saved, so their absence here means the
    // file was written without them.
    EXPECT_EQ(back->actorFlags & (ACTOR_FLAG_ACTIVATE | ACTOR_FLAG_NOCLICK), 0u);
    EXPECT_NE(back->actorFlags & ACTOR_FLAG_BEHEADABLE, 0u);
    ASSERT_NE(back->pInventory, nullptr);
    EXPECT_STREQ(back->pInventory->templateName, "coin");
    // A loaded character stands in no world yet; placing it is left to whoever asked for it.
    EXPECT_EQ(back->GetWorld(), nullptr);
    EXPECT_EQ(stdDebug_nAssertions, 0);
    back->Delete();
}

TEST_F(NetPlayers, ACharacterLeavesTheSessionWithoutItsPoseOrFadeAndIsSavedSo)
{
    // An animation with no content is enough, because the test only asks whether the mixer still
    // holds one.
    const std::vector<uint8_t> kad = kadWriter_Write(KadAnimation{});
    platFile_AddMemoryFile("3D/Anims/feed.kad", kad.data(), kad.size());
    GamePlayer* p = Hero();
    ASSERT_NE(p->pRenderModel, nullptr);
    // The model may already have a mixer; one is created only if it does not, since SetAction
    // below needs it.
    ASSERT_TRUE(p->pRenderModel->pMixer || p->pRenderModel->CreateMixer(p->GetGUID()));
    RenderKeyframe* feed = renderKeyframe_Get("feed.kad", 0);
    ASSERT_NE(feed, nullptr);
    // A held pose of the kind a saved model brings back, a death's fade, a
    // growth under way and the see-through of a camera close behind.
    ASSERT_EQ(p->pRenderModel->pMixer->SetAction(feed, 30.0f, 0x1000), 1);
    feed->Release();
    // Each value is away from its resting state (alpha 0 against 1, a growth under way against
    // none, view alpha 0.25 against 1), so the checks after the reset cannot pass by chance.
    p->pRenderModel->SetAlpha(0.0f, 0);
    p->pRenderModel->SetScale(1.5f, 2.0f);
    p->pRenderModel->SetViewAlpha(0.25f);
    ASSERT_TRUE(netGame.SetPlayerFilename("after"));

    // No save is called here: the reset itself writes the character under the session's file name,
    // which is why the name is set just before and why "after" can be loaded below.
    NetPlayer::ResetLocalPlayer(p);
    EXPECT_EQ(p->pRenderModel->pMixer->action.pAnim, nullptr);
    EXPECT_FLOAT_EQ(p->pRenderModel->fAlpha, 1.0f);
    EXPECT_EQ(p->pRenderModel->flags & RENDERINSTANCE_SCALING, 0u);
    EXPECT_FLOAT_EQ(p->pRenderModel->fSeeThrough, 1.0f);
    p->Delete();
    GamePlayer* back = netPlayer_LoadCharacter("after");
    ASSERT_NE(back, nullptr) << netPlayer_lastError;
    ASSERT_NE(back->pRenderModel, nullptr);
    // A model without a mixer holds no pose either, so both forms count as a character that came
    // back at rest.
    EXPECT_TRUE(!back->pRenderModel->pMixer || !back->pRenderModel->pMixer->action.pAnim);
    back->Delete();
}

TEST_F(NetPlayers, AFailedWriteKeepsTheCharacterThatWasThere)
{
    GamePlayer* p = Hero();
    p->experience = 10;
    ASSERT_TRUE(netGame.SetPlayerFilename("keep"));
    ASSERT_EQ(netPlayer_SaveCharacter(p), 1);
    const std::vector<uint8_t> before = Bytes("keep.qem");
    // Changes the record after the good save, so a write that got through would make the file
    // differ from the bytes kept in "before".
    p->experience = 99;
    // The three operations stand for the stages of one save: putting the bytes out, flushing them
    // and giving the new file its real name. Failing at any of them must leave the old file whole,
    // remove the ".new" one and give a reason.
    for (uint32_t op : {PLATFILE_OP_WRITE, PLATFILE_OP_FLUSH, PLATFILE_OP_RENAME}) {
        platFile_InjectFailure(op, 0, true);
        EXPECT_EQ(netPlayer_SaveCharacter(p), 0) << op;
        // Cleared within the loop, so the next turn fails at its own operation alone.
        platFile_ClearFailure();
        EXPECT_EQ(Bytes("keep.qem"), before) << op;
        EXPECT_FALSE(std::filesystem::exists(CryptFile("keep.new"))) << op;
        EXPECT_NE(netPlayer_lastError[0], 0) << op;
    }
    // Without the folder nothing can be written, and saying so is no crash.
    std::filesystem::remove_all(dir.File("Crypt"));
    EXPECT_EQ(netPlayer_SaveCharacter(p), 0);
    p->Delete();
}

TEST_F(NetPlayers, TheWritersFileLoadsAndEveryDamagedOrHostileFileIsRefusedWithItsReason)
{
    // This header and the player below form the good file, and the damaged cases are derived from
    // it by one change each. That the good file loads first shows that a later refusal comes from
    // the change.
    QemHeader h;
    h.fileName = "good";
    h.totalExperience = 300;
    const SaveKswThing player = qemWriter_Player(40, "Wren", 25);
    Put("good.qem", qemWriter_File(h, player));
    // The name may be given with its extension; elsewhere in these tests it is given without, and
    // both reach the same kind of file.
    GamePlayer* p = netPlayer_LoadCharacter("good.qem");
    ASSERT_NE(p, nullptr) << netPlayer_lastError;
    EXPECT_STREQ(p->playerName, "Wren");
    EXPECT_EQ(p->experience, 25u);
    EXPECT_EQ(p->totalExperience, 300u);
    p->Delete();

    // Builds a file from fresh copies of the good header and record after letting the caller alter
    // them, so no case carries over the change of another.
    auto with = [&](auto change) {
        QemHeader x = h;
        SaveKswThing t = player;
        change(x, t);
        return qemWriter_File(x, t);
    };
    std::vector<uint8_t> good = qemWriter_File(h, player);
    std::vector<uint8_t> trailing = good;
    trailing.push_back(0);
    // A well-formed record of a prop, not of a player. It has to be refused for what it is, as
    // nothing in it is cut or damaged.
    SaveKswThing prop;
    prop.kind = 2;
    prop.guid = 41;
    prop.templateName = "w_prop";
    prop.kindSection = saveWriter_PropSection(0, 0);
    // The reason is a piece of the message, enough to tell the refusals apart. Of the two
    // shortened files, the one of 100 bytes ends inside the 108-byte header, while the one that
    // lacks its last 6 bytes keeps the header whole and breaks the record.
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* reason;
    } cases[] = {
        {"a wrong magic", with([](QemHeader& x, SaveKswThing&) { x.magic = "qen"; }), "not a character file"},
        {"another version", with([](QemHeader& x, SaveKswThing&) { x.version = 4; }), "another version"},
        {"a header cut short", std::vector<uint8_t>(good.begin(), good.begin() + 100), "cut short"},
        {"a name without its end", with([](QemHeader& x, SaveKswThing&) { x.playerName = std::string(32, 'a'); }),
         "runs past"},
        {"a file name with a folder", with([](QemHeader& x, SaveKswThing&) { x.fileName = "..\\..\\x"; }),
         "no plain name"},
        {"a template not loaded here", with([](QemHeader&, SaveKswThing& t) { t.templateName = "nosuch"; }),
         "not loaded"},
        {"a record cut short", std::vector<uint8_t>(good.begin(), good.end() - 6), "than the record holds"},
        {"bytes after the character", trailing, "bytes follow"},
        {"no player in it", qemWriter_File(h, prop), "no player"},
    };
    for (const Case& c : cases) {
        Put("bad.qem", c.bytes);
        // Emptied for each case, so a reason left by the previous refusal cannot satisfy the
        // check.
        netPlayer_lastError[0] = 0;
        testing::internal::CaptureStderr();
        EXPECT_EQ(netPlayer_LoadCharacter("bad"), nullptr) << c.what;
        const std::string log = testing::internal::GetCapturedStderr();
        // The program's output starts with the character file, as the player named it.
        EXPECT_NE(log.find("bad.qem(0): character file refused: "), std::string::npos) << c.what << ": " << log;
        EXPECT_NE(std::string(netPlayer_lastError).find(c.reason), std::string::npos)
            << c.what << ": " << netPlayer_lastError;
        // Some refusals come after reading has begun; whatever had been made by then has to be
        // gone again.
        EXPECT_EQ(gameThing_numLive, 0u) << c.what;
    }
    // Corrupted variants of the good file never crash and never leave a thing.
    for (uint32_t n = 0; n < 60; ++n) {
        Put("bad.qem", saveWriter_Corrupt(good, n));
        // Either outcome is accepted: a variant may still load, and is then deleted. What counts
        // is that no thing stays alive in either case.
        if (GamePlayer* q = netPlayer_LoadCharacter("bad")) q->Delete();
        EXPECT_EQ(gameThing_numLive, 0u) << n;
    }
    EXPECT_EQ(netPlayer_LoadCharacter("missing"), nullptr);
    EXPECT_NE(std::string(netPlayer_lastError).find("no such"), std::string::npos);
}

TEST_F(NetPlayers, NamesFromCallersFilesOrPeersNeverLeaveTheFolder)
{
    // The victim lies beside "Crypt", exactly where a single step up from the folder would land,
    // so a name that got through would find a real file to read or delete.
    std::ofstream(dir.File("victim.qem")) << "keep me";
    // The names cover both kinds of slash, a climb that starts inside the folder, an absolute
    // path, a drive letter and no name at all.
    for (const char* bad : {"..\\victim", "../victim", "Crypt\\..\\..\\victim", "/tmp/victim", "c:victim", ""}) {
        EXPECT_EQ(netPlayer_LoadCharacter(bad), nullptr) << bad;
        EXPECT_EQ(netPlayer_DeleteCharacter(bad), 0) << bad;
        // The empty name is put only to the load and the delete; what the session answers to it is
        // left open here.
        if (bad[0]) {
            EXPECT_EQ(netGame.SetPlayerFilename(bad), 0) << bad;
        }
    }
    EXPECT_TRUE(std::filesystem::exists(dir.File("victim.qem")));
    // Since each name was refused, the session still has no file name, which reads as null and not
    // as an empty text.
    EXPECT_EQ(netGame.GetPlayerFilename(), nullptr);
}

TEST_F(NetPlayers, TheListShowsGoodFilesByTheirNameOnDiskAndADeletedOneIsGone)
{
    QemHeader h;
    h.fileName = "other";  // what the file claims does not name it
    h.playerName = "Ada";
    Put("ada.qem", qemWriter_File(h, qemWriter_Player(50, "Ada", 0)));
    QemHeader bad = h;
    // The old version and the text file beside it must both be passed over without spoiling the
    // list, so one entry is expected of three files.
    bad.version = 3;
    Put("old.qem", qemWriter_File(bad, qemWriter_Player(51, "Old", 0)));
    Put("note.txt", {1, 2, 3});
    std::vector<NetPlayerFileEntry> list;
    ASSERT_EQ(netPlayer_ListCharacters(list), 1);
    EXPECT_EQ(list[0].fileName, "ada");
    // The file's own header says "other"; the entry's copy carries the name on disk instead, so
    // the name shown is one that can be loaded or deleted.
    EXPECT_STREQ(list[0].header.aFilename, "ada");
    EXPECT_STREQ(list[0].header.playerName, "Ada");
    EXPECT_EQ(netPlayer_DeleteCharacter("ada"), 1);
    EXPECT_FALSE(std::filesystem::exists(CryptFile("ada.qem")));
    // The file of the old version is still in the folder, so zero here means it is not counted,
    // not that the folder is empty.
    EXPECT_EQ(netPlayer_ListCharacters(list), 0);
    EXPECT_EQ(netPlayer_DeleteCharacter("ada"), 0);
}

TEST_F(NetPlayers, ARecordAttachesOnlyAPlayerAndItsDropDeletesOnlyAnotherPlayersCharacter)
{
    NetPlayer& r = netGame.aPlayers[2];
    GameThing* crate = Make("crate");
    // The cast only gets the crate past the parameter's type; Attach has to find out from the
    // thing that it is no player and leave the record free.
    EXPECT_EQ(r.Attach(7, static_cast<GameActor*>(crate), 0), 0);
    EXPECT_FALSE(r.IsConnected());
    crate->Delete();

    EXPECT_EQ(r.CreateActor(7, "shade", "Nobody", 0), 0);  // a player without a model
    EXPECT_EQ(r.CreateActor(7, "crate", "Nobody", 0), 0);  // no player
    EXPECT_EQ(r.CreateActor(7, "nosuch", "Nobody", 0), 0);
    // A refused CreateActor may already have made the thing, as with the player that lacks a
    // model, and must remove it before it returns 0.
    EXPECT_EQ(gameThing_numLive, 0u);
    ASSERT_EQ(r.CreateActor(7, "hero", "Guest", 0x1234), 1);
    EXPECT_EQ(r.role, NETPLAYER_ROLE_CLIENT);
    EXPECT_EQ(r.state, NETPLAYER_STATE_JOINED);
    EXPECT_EQ(r.id, 7u);
    EXPECT_STREQ(r.name, "Guest");
    EXPECT_EQ(r.pActor->GetGUID(), 0x1234u);
    EXPECT_NE(r.pCamera, nullptr);
    // This character was made for another player, so dropping the record deletes it and the count
    // falls back to zero.
    r.Drop();
    EXPECT_FALSE(r.IsConnected());
    EXPECT_EQ(r.pActor, nullptr);
    EXPECT_EQ(r.pCamera, nullptr);
    EXPECT_EQ(gameThing_numLive, 0u);

    // The local character only leaves the world.
    GamePlayer* mine = Hero();
    // Drop compares by this pointer: the same call that deleted the guest has to let this
    // character live. The test deletes it itself at the end.
    netPlayer_pLocalPlayer = mine;
    ASSERT_EQ(r.Attach(9, mine, 0), 1);
    EXPECT_STREQ(r.name, "Ilse");
    r.Drop();
    EXPECT_EQ(gameThing_numLive, 1u);
    mine->Delete();
}

TEST_F(NetPlayers, ExperienceIsSharedInWholeSharesAmongThePlayersInGame)
{
    GamePlayer* p[4];
    for (int i = 0; i < 4; ++i) {
        p[i] = Hero();
        // The fourth slot has a character but is only ready, so it must neither receive a share
        // nor count in the division.
        netGame.aPlayers[i].state = i < 3 ? NETPLAYER_STATE_INGAME : NETPLAYER_STATE_READY;
        netGame.aPlayers[i].pActor = p[i];
    }
    MakeHost();
    // Shares are whole numbers among three players: 5 gives 1 each, 2 gives none, 9 gives 3. What
    // is left over is dropped, and a negative award changes nothing.
    struct Case {
        int32_t amount;
        uint32_t each;
    } cases[] = {{5, 1}, {2, 0}, {9, 3}, {-3, 0}};
    for (const Case& c : cases) {
        for (GamePlayer* q : p) q->totalExperience = q->experience = 0;
        netGame.AwardExperience(c.amount, nullptr);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(p[i]->totalExperience, c.each) << c.amount;
        EXPECT_EQ(p[3]->totalExperience, 0u) << "not in game";
    }
    // The party's award on a host is the session's share, not each member's whole.
    for (GamePlayer* q : p) q->totalExperience = q->experience = 0;
    // With three in game, 7 gives 2 each, where a party award outside a session would not be
    // divided this way.
    rpgParty_AwardPartyExperience(nullptr, 7);
    EXPECT_EQ(p[0]->totalExperience, 2u);
    for (GamePlayer* q : p) q->Delete();
}

// A client in slot 2 of a session whose host plays slot 0.
class NetPlayerMessages : public NetPlayers {
protected:
    void SetUp() override
    {
        NetPlayers::SetUp();
        // Made after the base set-up, because the template it names is registered there.
        mine = Hero("Me");
        netPlayer_pLocalPlayer = mine;
        netGame.localSlot = 2;
        NetPlayer& me = netGame.Local();
        me.role = NETPLAYER_ROLE_CLIENT;
        me.state = NETPLAYER_STATE_INGAME;
        me.pActor = mine;
        netGame.aPlayers[0].role = NETPLAYER_ROLE_SERVER;
        netGame.aPlayers[0].state = NETPLAYER_STATE_INGAME;
    }
    void TearDown() override
    {
        // The records are dropped first: that deletes other players' characters and spares the
        // local one, which netPlayer_pLocalPlayer still names. Only then is that one deleted, and
        // the base resets the session last.
        for (NetPlayer& p : netGame.aPlayers) p.Drop();
        if (mine) mine->Delete();
        NetPlayers::TearDown();
    }
    static NetPlayerInfo Info(uint8_t slot, const char* tpl, uint32_t guid)
    {
        NetPlayerInfo m;
        m.slot = slot;
        m.state = NETPLAYER_STATE_INGAME;
        stdString_Copy(m.templateName, sizeof m.templateName, tpl);
        stdString_Copy(m.displayName, sizeof m.displayName, "Wren");
        m.guid = guid;
        m.originalTeam = 9;  // not read
        m.team = 3;
        m.kind = 1;
        return m;
    }
    // Become the host, with the client of slot 4 playing a character.
    GamePlayer* HostWithClient()
    {
        // Local() finds its record through localSlot, so slot 2 is cleared before the slot number
        // changes. It is overwritten, not dropped, as the character goes on to slot 0.
        netGame.Local() = NetPlayer{};
        netGame.localSlot = 0;
        netGame.aPlayers[0].role = NETPLAYER_ROLE_SERVER;
        netGame.aPlayers[0].pActor = mine;
        GamePlayer* guest = Hero("Guest");
        NetPlayer& r = netGame.aPlayers[4];
        r.role = NETPLAYER_ROLE_CLIENT;
        r.state = NETPLAYER_STATE_INGAME;
        r.pActor = guest;
        return guest;
    }

    GamePlayer* mine = nullptr;
};

TEST_F(NetPlayerMessages, PlayerInfoMakesAnotherPlayersCharacterOnceAndNeverTouchesTheReceiversOwn)
{
    // Three messages that must make nothing: one for the receiver's own slot, one for slot 8, past
    // the last of the eight, and one with a state that does not exist.
    EXPECT_EQ(netGame.OnPlayerInfo(Info(2, "hero", 0x800001)), 0);  // its own slot
    EXPECT_EQ(netGame.OnPlayerInfo(Info(8, "hero", 0x800001)), 0);
    NetPlayerInfo odd = Info(1, "hero", 0x800001);
    odd.state = 9;
    EXPECT_EQ(netGame.OnPlayerInfo(odd), 0);
    EXPECT_EQ(gameThing_numLive, 1u);

    ASSERT_EQ(netGame.OnPlayerInfo(Info(1, "nosuch", 0x800001)), 1);
    GameActor* other = netGame.aPlayers[1].pActor;
    ASSERT_NE(other, nullptr);
    EXPECT_STREQ(other->templateName, "mp_borwen_da");  // its own template is not loaded here
    EXPECT_EQ(other->GetGUID(), 0x800001u);
    EXPECT_STREQ(static_cast<GamePlayer*>(other)->playerName, "Wren");
    EXPECT_EQ(other->team, 3);
    EXPECT_EQ(other->originalTeam, 3);
    EXPECT_EQ(other->actorType, 1);
    EXPECT_EQ(netGame.aPlayers[1].state, NETPLAYER_STATE_INGAME);
    ASSERT_NE(other->pUnarmedWeapon, nullptr);
    EXPECT_EQ(other->pWeapon, other->pUnarmedWeapon);  // its swings the host sends are played
    // Seen again: the state, team and kind follow, no second character.
    NetPlayerInfo again = Info(1, "hero", 0x800001);
    again.state = NETPLAYER_STATE_READY;
    again.team = 5;
    again.kind = 0;
    // The template of this message is loaded here, yet the character made before stays: the
    // template matters only when there is none.
    EXPECT_EQ(netGame.OnPlayerInfo(again), 1);
    EXPECT_EQ(netGame.aPlayers[1].pActor, other);
    EXPECT_EQ(netGame.aPlayers[1].state, NETPLAYER_STATE_READY);
    EXPECT_EQ(other->team, 5);
    EXPECT_EQ(other->originalTeam, 5);
    EXPECT_EQ(other->actorType, 0);
    EXPECT_EQ(gameThing_numLive, 3u);  // mine, the other and its fists
    // A GUID another thing holds is not taken from it.
    EXPECT_EQ(netGame.OnPlayerInfo(Info(3, "hero", mine->GetGUID())), 1);
    // The message itself is taken, so the record exists, but without a character, because the GUID
    // belongs to the local one.
    EXPECT_EQ(netGame.aPlayers[3].pActor, nullptr);
    EXPECT_EQ(gameThing_numLive, 3u);

    NetPlayerName name;
    name.slot = 1;
    stdString_Copy(name.name, sizeof name.name, "Wren the Second");
    EXPECT_EQ(netGame.OnPlayerName(name), 1);
    EXPECT_STREQ(netGame.aPlayers[1].name, "Wren the Second");
    name.slot = 2;
    EXPECT_EQ(netGame.OnPlayerName(name), 0);
    // The receiver's own name is untouched. It is empty because SetUp fills the record by hand and
    // gives it none.
    EXPECT_STREQ(netGame.Local().name, "");
}

TEST_F(NetPlayerMessages, TheHostsFiguresReachOnlyTheLocalCharacterAndOnlyWhenTheyAreNumbers)
{
    NetPlayerStats m;
    m.guid = mine->GetGUID();
    m.experience = 40;
    m.totalExperience = 400;
    m.health = 60.0f;
    m.maxHealth = 120.0f;
    for (float& f : m.base) f = 2.0f;
    m.base[13] = 4.0f;  // strength
    m.generation = 9;
    // Two spoiled copies: one for another character's GUID, one with a single figure that is no
    // number. The second shows that the figures are checked before the first is written, as the
    // experience is still 0 afterwards.
    NetPlayerStats other = m;
    other.guid = m.guid + 1;
    EXPECT_EQ(netGame.OnHostStats(other), 0);
    NetPlayerStats nan = m;
    nan.base[3] = std::nanf("");
    EXPECT_EQ(netGame.OnHostStats(nan), 0);
    EXPECT_EQ(mine->experience, 0u);

    ASSERT_EQ(netGame.OnHostStats(m), 1);
    EXPECT_EQ(mine->experience, 40u);
    EXPECT_EQ(mine->totalExperience, 400u);
    EXPECT_FLOAT_EQ(mine->maxHealth, 120.0f);
    EXPECT_FLOAT_EQ(mine->health, 60.0f);
    EXPECT_FLOAT_EQ(mine->baseStats[RPG_STAT_STRENGTH], 4.0f);
    EXPECT_FLOAT_EQ(mine->baseStats[RPG_STAT_GENERATION], 9.0f);
}

// The host's advance message opens advancement for the client's current
// player; the same message with 0 tells that the host finished that
// player's turn, and opens nothing.
TEST_F(NetPlayerMessages, TheHostsAdvanceStartsAdvancementAndItsEndStartsNone)
{
    ASSERT_EQ(rpgAdvance_Startup(), 1);
    rpgParty.pCurrent = mine;
    // Both messages bring a new experience, 25 and then 30, and it is taken either way. Only the
    // last field decides whether advancement opens.
    NetPlayerAdvance end{mine->GetGUID(), 25, 0};
    EXPECT_EQ(netGame.OnAdvance(end), 1);
    EXPECT_EQ(mine->experience, 25u);
    EXPECT_EQ(rpgAdvance_pPlayer, nullptr);
    NetPlayerAdvance begin{mine->GetGUID(), 30, 1};
    EXPECT_EQ(netGame.OnAdvance(begin), 1);
    EXPECT_EQ(rpgAdvance_pPlayer, mine);
    EXPECT_EQ(mine->experience, 30u);
    rpgAdvance_Shutdown();
    // The party is global and the character is deleted in TearDown, so the pointer is given up
    // here.
    rpgParty.pCurrent = nullptr;
}

// A client's report of its character is taken only at the end of a turn of
// advancement the host gave it, for what that turn could buy at the rules'
// price, and within the join's bounds.
TEST_F(NetPlayerMessages, AClientsReportIsTakenOnlyAtTheEndOfItsTurnAndForWhatItPaid)
{
    ASSERT_EQ(rpgAdvance_Startup(), 1);
    GamePlayer* guest = HostWithClient();
    netGame.aPlayers[0].state = NETPLAYER_STATE_INGAME;
    // The host's copy gets known starting values, because the price of a report is worked out from
    // the difference to them.
    for (int i = 0; i < NETPLAYER_CLIENTSTATS; ++i) guest->SetBaseStat(netPlayer_aClientStats[i], 3.0f, 1);
    guest->SetBaseStat(RPG_STAT_FAITH, 1.0f, 1);
    guest->totalExperience = 500;
    guest->experience = 100;
    NetClientStats m;
    for (float& f : m.base) f = 3.0f;
    m.experience = 100;
    m.totalExperience = 500;
    m.faith = 1.0f;
    m.maxHealth = 9000.0f;
    m.kind = 2;
    m.generation = 10;
    // Wits (the ninth) from 3 to 5 costs 3 * 4 + 4 * 4 = 28, faith from 1 to 2 costs 4.
    NetClientStats bought = m;
    bought.base[8] = 5.0f;
    bought.faith = 2.0f;
    // The price is 28 + 4 = 32, so an honest report leaves 68 of the 100.
    bought.experience = 100 - 32;
    // Guards the index used above: if the table's order changed, the prices below would belong to
    // another stat.
    ASSERT_EQ(netPlayer_aClientStats[8], RPG_STAT_WITS);

    EXPECT_EQ(netGame.OnClientStats(4, bought), 0);  // no turn was given
    netGame.SendAdvance(guest, 1);
    // Each copy spoils one thing of the report that will be accepted later, so a refusal can be
    // traced to it. The one paid short keeps 69 where 68 is right.
    NetClientStats kind = bought, inf = bought, total = bought, more = bought, cheap = bought, beyond = bought;
    kind.kind = 4;
    inf.maxHealth = INFINITY;
    total.totalExperience = 900;
    more.experience = 101;
    cheap.experience = 100 - 31;
    beyond.base[8] = 12.0f;  // past what the character may have
    beyond.experience = 0;
    struct Case {
        const char* what;
        uint32_t slot;
        NetClientStats stats;
    } refused[] = {{"the host's own slot", 0, bought},    {"no slot", 8, bought},
                   {"a free slot", 5, bought},            {"a kind no character is", 4, kind},
                   {"a number that is none", 4, inf},     {"more experience earned", 4, total},
                   {"more left than it had", 4, more},    {"raises paid short", 4, cheap},
                   {"a raise past the stat's limit", 4, beyond}};
    // All these arrive within the same open turn. None of them closes it, since the correct report
    // is still taken afterwards, and none is applied in part.
    for (const Case& c : refused) EXPECT_EQ(netGame.OnClientStats(c.slot, c.stats), 0) << c.what;
    EXPECT_FLOAT_EQ(guest->baseStats[RPG_STAT_WITS], 3.0f);
    EXPECT_EQ(guest->experience, 100u);

    ASSERT_EQ(netGame.OnClientStats(4, bought), 1);
    EXPECT_FLOAT_EQ(guest->baseStats[RPG_STAT_WITS], 5.0f);
    EXPECT_FLOAT_EQ(guest->baseStats[RPG_STAT_FAITH], 2.0f);
    EXPECT_EQ(guest->totalExperience, 500u);
    EXPECT_EQ(guest->experience, 68u);
    // The reported 9000 is not refused but brought down to the join's bound of 500.
    EXPECT_FLOAT_EQ(guest->maxHealth, 500.0f);
    EXPECT_EQ(guest->actorType, 2);
    // The turn is over: a second report, even one that spends nothing, is not taken.
    NetClientStats again = bought;
    again.experience = 68;
    EXPECT_EQ(netGame.OnClientStats(4, again), 0);
    // A turn the host ends takes no report either.
    netGame.SendAdvance(guest, 1);
    netGame.SendAdvance(guest, 0);
    EXPECT_EQ(netGame.OnClientStats(4, again), 0);
    // A client is no host: the same report changes nothing there.
    netGame.SendAdvance(guest, 1);
    // A turn has just been opened, so the changed role of the local record is the only thing left
    // that can refuse the report.
    netGame.aPlayers[0].role = NETPLAYER_ROLE_CLIENT;
    EXPECT_EQ(netGame.OnClientStats(4, again), 0);
    rpgAdvance_Shutdown();
}

// The disciplines a turn raised are paid from the same experience as its
// stats: a report that pays only for the stats is short.
TEST_F(NetPlayerMessages, AReportPaysForTheDisciplinesItsTurnRaisedToo)
{
    ASSERT_EQ(disciplineTables_Load({disciplineTables_Row("feed")}), 1);
    ASSERT_EQ(rpgAdvance_Startup(), 1);
    GamePlayer* guest = HostWithClient();
    netGame.aPlayers[0].state = NETPLAYER_STATE_INGAME;
    for (int i = 0; i < NETPLAYER_CLIENTSTATS; ++i) guest->SetBaseStat(netPlayer_aClientStats[i], 3.0f, 1);
    guest->SetBaseStat(RPG_STAT_FAITH, 1.0f, 1);
    guest->totalExperience = 900;
    guest->experience = 400;
    // The turn has to be open before the disciplines arrive, as a player in the game may report
    // them only within one.
    netGame.SendAdvance(guest, 1);
    NetDisciplineEntry feed;
    stdString_Copy(feed.name, sizeof feed.name, "feed");
    feed.level = 0;
    ASSERT_EQ(netGame.OnClientDisciplines(4, &feed, 1), 1);
    NetClientStats m;
    for (float& f : m.base) f = 3.0f;
    m.base[8] = 5.0f;  // wits from 3 to 5: 28
    m.faith = 1.0f;
    m.totalExperience = 900;
    m.maxHealth = 100.0f;
    // Opening the group's first discipline: 100 at the outsider's price of 1.25.
    m.experience = 400 - 28;
    EXPECT_EQ(netGame.OnClientStats(4, m), 0);
    // The short report neither ended the turn nor lost the raise. This one pays 28 for wits and
    // 100 * 1.25 = 125 for the discipline, 153 in all, and leaves 247 of the 400.
    m.experience = 400 - 28 - 125;
    ASSERT_EQ(netGame.OnClientStats(4, m), 1);
    EXPECT_EQ(guest->experience, 247u);
    EXPECT_EQ(guest->GetDisciplineLevel("feed"), 0);
    rpgAdvance_Shutdown();
    rpgDiscipline_Shutdown();
}

TEST_F(NetPlayerMessages, AClientsDisciplinesAreReadUpToTheEndMarkAndClamped)
{
    ASSERT_EQ(disciplineTables_Load({disciplineTables_Row("feed"), disciplineTables_Row("mend"),
                                     disciplineTables_Row("ward")}),
              3);
    GamePlayer* guest = HostWithClient();
    auto entry = [](const char* name, int8_t level) {
        NetDisciplineEntry e;
        stdString_Copy(e.name, sizeof e.name, name);
        e.level = level;
        return e;
    };
    // Level 9 comes down to the maximum and -7 up to -1; the unknown name is skipped; "end" stops
    // the reading, so "ward" is not seen although the count passed in covers it. Two entries are
    // therefore taken.
    const NetDisciplineEntry entries[] = {entry("feed", 9), entry("nosuch", 2), entry("mend", -7), entry("end", 0),
                                          entry("ward", 3)};
    // A refusal answers -1, which keeps it apart from a list that was read and held nothing
    // usable.
    EXPECT_EQ(netGame.OnClientDisciplines(0, entries, 5), -1);  // the host's own slot
    // In the game, outside a turn of advancement: none taken.
    EXPECT_EQ(netGame.OnClientDisciplines(4, entries, 5), -1);
    EXPECT_EQ(guest->FindDiscipline("feed"), nullptr);
    // With the join: taken.
    netGame.aPlayers[4].state = NETPLAYER_STATE_JOINED;
    EXPECT_EQ(netGame.OnClientDisciplines(4, entries, 5), 2);
    EXPECT_EQ(guest->GetDisciplineLevel("feed"), DISCIPLINE_MAXLEVEL);
    EXPECT_EQ(guest->GetDisciplineLevel("mend"), -1);
    EXPECT_EQ(guest->FindDiscipline("nosuch"), nullptr);
    EXPECT_EQ(guest->FindDiscipline("ward"), nullptr);  // after the end mark
    rpgDiscipline_Shutdown();
}

}  // namespace
