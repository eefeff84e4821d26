// The multiplayer screens on the sample data tree, driven from the main
// menu's Multiplayer as a player drives them: the selection, the character
// screens with their files in "Crypt", and the lobby.

#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "Game/Gamelib/gameActor.h"
#include "Game/Gamelib/gamePlayer.h"
#include "Game/Net/netGame.h"
#include "Game/Net/netLobby.h"
#include "Game/Net/netPlayer.h"
#include "Game/RPG/rpgAdvance.h"
#include "Game/RPG/rpgClan.h"
#include "Game/UI/cuiAdvancement.h"
#include "Game/UI/cuiCharacter.h"
#include "Game/UI/cuiDialog.h"
#include "Game/UI/cuiMainMenu.h"
#include "Game/UI/cuiMpChat.h"
#include "Game/UI/cuiMpCreateGame.h"
#include "Game/UI/cuiMpPlayerSelect.h"
#include "Game/UI/cuiSpLoadSave.h"
#include "Game/UI/cuiMpSelect.h"
#include "Gameutil/gameString.h"
#include "UI/uiButton.h"
#include "UI/uiCheckBox.h"
#include "UI/uiEdit.h"
#include "UI/uiMenu.h"
#include "UI/uiTextBox.h"
#include "UI/uiTextListBox.h"
#include "base/stdIni.h"
#include "base/stdInput.h"
#include "base/stdString.h"
#include "platform/platFile.h"
#include "platform/platLan.h"
#include "platform/platNet.h"
#include "support/qemWriter.h"

#include "Game/UI/cuiScreensFixture.h"

namespace {

class MpScreens : public Screens {
protected:
    // A character file as the game writes one, of the sample's player template.
    void PutCharacter(const char* pFile, const char* pName, uint32_t experience = 0)
    {
        platFile_CreateFolder(dir.File("Crypt").c_str());
        QemHeader h;
        h.playerName = pName;
        h.fileName = pFile;
        h.clanText = "Tolvek";
        const std::vector<uint8_t> bytes = qemWriter_File(h, qemWriter_Player(900 + n++, pName, experience, "hero"));
        const std::string path = dir.File((std::string("Crypt/") + pFile + ".qem").c_str());
        FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr) << path;
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
    bool CharacterFileExists(const char* pFile)
    {
        return platFile_Exists(dir.File((std::string("Crypt/") + pFile + ".qem").c_str()).c_str()) != 0;
    }
    // Main menu, Multiplayer, Local Network.
    void OpenLanLobby()
    {
        ClickElement(cuiMainMenu_pMenu, "mmMulti");
        ASSERT_NE(cuiMpSelect_pMenu, nullptr);
        ASSERT_TRUE(cuiMpSelect_pMenu->IsOpen());
        ClickElement(cuiMpSelect_pMenu, "mpsLanButton");
        Frames(1);
    }
    void Type(UiEdit* pEdit, const char* pText)
    {
        ASSERT_NE(pEdit, nullptr);
        for (const char* c = pText; *c; ++c) pEdit->OnChar(*c);
        Frames(1);
    }
    const char* Line(UiTextBox* pBox)
    {
        return pBox && pBox->pFirstItem && pBox->pFirstItem->pText ? pBox->pFirstItem->pText : "";
    }
    bool SelectionOnTop() { return cuiMpPlayerSelect_pMenu && uiMenu_GetTopLayerMenu() == cuiMpPlayerSelect_pMenu; }
    int n = 0;
};

TEST_F(MpScreens, TheSelectionLeadsBackAndEscapeReturnsToTheMainMenu)
{
    ClickElement(cuiMainMenu_pMenu, "mmMulti");
    ASSERT_NE(cuiMpSelect_pMenu, nullptr);
    EXPECT_TRUE(cuiMpSelect_pMenu->IsOpen());
    EXPECT_FALSE(cuiMainMenu_pMenu->IsOpen());
    ExpectButtonAt(206, 286, "the selection's online button");
    ClickElement(cuiMpSelect_pMenu, "mpsMainMenuButton");
    EXPECT_FALSE(cuiMpSelect_pMenu->IsOpen());
    EXPECT_TRUE(cuiMainMenu_pMenu->IsOpen());

    ClickElement(cuiMainMenu_pMenu, "mmMulti");
    Key(SDL_SCANCODE_ESCAPE);
    EXPECT_FALSE(cuiMpSelect_pMenu->IsOpen());
    EXPECT_TRUE(cuiMainMenu_pMenu->IsOpen());

    // Without an online service the online button leaves the selection up.
    ClickElement(cuiMainMenu_pMenu, "mmMulti");
    ClickElement(cuiMpSelect_pMenu, "mpsOnlineButton");
    Frames(1);
    EXPECT_TRUE(cuiMpSelect_pMenu->IsOpen());
}

TEST_F(MpScreens, AnEmptyCryptOpensTheCreationAndANewCharacterIsAdvancedAndWritten)
{
    ASSERT_NO_FATAL_FAILURE(OpenLanLobby());
    ASSERT_NE(cuiMpPlayerCreate_pMenu, nullptr);
    ASSERT_TRUE(cuiMpPlayerCreate_pMenu->IsOpen());
    EXPECT_TRUE(platFile_IsFolder(dir.File("Crypt").c_str()));
    // The sample's two models, the clans without the hidden human one, and
    // a Corvane of the first model already standing in the preview.
    ASSERT_NE(cuiMpPlayerCreate_pModelList, nullptr);
    EXPECT_EQ(cuiMpPlayerCreate_pModelList->numItems, 2);
    EXPECT_STREQ(cuiMpPlayerCreate_pModelList->GetItem(0)->pText, "A woman in a red cloak");
    ASSERT_NE(cuiMpPlayerCreate_pClanList, nullptr);
    EXPECT_EQ(cuiMpPlayerCreate_pClanList->numItems, 1);
    ASSERT_NE(netPlayer_pLocalPlayer, nullptr);
    EXPECT_EQ(netPlayer_pLocalPlayer->actorType, CUIMPPLAYER_KIND_CORVANE);
    ASSERT_NE(netPlayer_pLocalPlayer->pClan, nullptr);
    EXPECT_STREQ(netPlayer_pLocalPlayer->pClan->name, "tolvek");
    UiTextBox* pType = cuiMpPlayerCreate_pMenu->FindTextBox("mppcType");
    EXPECT_STREQ(Line(pType), "Corvane");

    // No name: a message, nothing made.
    ClickElement(cuiMpPlayerCreate_pMenu, "mppcCreateButton");
    ASSERT_NE(cuiDialog_pMessageBox, nullptr);
    EXPECT_STREQ(Line(cuiDialog_pMessageBox->pTextBox), "Please give the character a name.");
    ClickElement(cuiDialog_pMessageBox->pMenu, "mbOkButton");
    EXPECT_TRUE(cuiMpPlayerCreate_pMenu->IsOpen());
    EXPECT_EQ(rpgAdvance_pPlayer, nullptr);

    // A human of the second model: no clan and no generation to show.
    ClickElement(cuiMpPlayerCreate_pMenu, "mppcHumanCheck");
    EXPECT_EQ(cuiMpPlayerCreate_kind, CUIMPPLAYER_KIND_HUMAN);
    EXPECT_STREQ(Line(pType), "Human");
    EXPECT_STREQ(Line(cuiMpPlayerCreate_pMenu->FindTextBox("mppcClan")), "-");
    ClickLine(cuiMpPlayerCreate_pModelList, 1);
    ASSERT_NE(netPlayer_pLocalPlayer, nullptr);
    EXPECT_EQ(netPlayer_pLocalPlayer->actorType, CUIMPPLAYER_KIND_HUMAN);
    ClickElement(cuiMpPlayerCreate_pMenu, "mppcUndyingCheck");
    EXPECT_EQ(netPlayer_pLocalPlayer->actorType, CUIMPPLAYER_KIND_CORVANE);
    EXPECT_STREQ(Line(pType), "Corvane");

    // Named and created: its starting cash and flags, the first free file
    // name, and advancement mode over the character screens.
    Type(cuiMpPlayerCreate_pMenu->FindEdit("mppcName"), "Wren");
    EXPECT_STREQ(netPlayer_pLocalPlayer->playerName, "Wren");
    Type(cuiMpPlayerCreate_pMenu->FindEdit("mppcName"), "\r");
    EXPECT_FALSE(cuiMpPlayerCreate_pMenu->IsOpen());
    GamePlayer* p = netPlayer_pLocalPlayer;
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(rpgAdvance_pPlayer, p);
    EXPECT_EQ(cuiAdvancement_bOpen, 1u);
    EXPECT_EQ(p->GetCash(), 200u);
    EXPECT_NE(p->actorFlags & ACTOR_FLAG_HUMANITYENDSGAME, 0u);
    EXPECT_STREQ(netGame.GetPlayerFilename(), "qem000000");
    EXPECT_FALSE(CharacterFileExists("qem000000"));
    // The corner beside the head, left of the panes, shows none of the
    // creation screen that was there (not its Create button's face, not its
    // figures) and is no bare black hole either: the advancement bar's
    // panel reaches to the screen's edge under it.
    Frames(2);
    const Frame f = ReadFrame();
    ASSERT_GT(f.width, 0u);
    for (int ux = 2; ux < 70; ux += 6)
        for (int uy = 2; uy < 114; uy += 6) {
            const uint32_t c = ColourAt(f, ux, uy);
            EXPECT_TRUE(Near(c, PANEL)) << ux << "," << uy << ": " << std::hex << c;
        }

    // Accepting writes the file, and the selection lists and shows it.
    cuiAdvancement_Close(1);
    Frames(1);
    EXPECT_TRUE(CharacterFileExists("qem000000"));
    ASSERT_TRUE(SelectionOnTop());
    ASSERT_NE(cuiMpPlayerSelect_pList, nullptr);
    ASSERT_EQ(cuiMpPlayerSelect_pList->numItems, 1);
    EXPECT_EQ(cuiMpPlayerSelect_pList->GetSelectedIndex(), 0);
    EXPECT_STREQ(Line(cuiMpPlayerSelect_pMenu->FindTextBox("mppsName")), "Wren");

    // OK keeps the choice for the next time.
    ClickElement(cuiMpPlayerSelect_pMenu, "mppsOkButton");
    EXPECT_FALSE(cuiMpPlayerSelect_pMenu->IsOpen());
    char last[32];
    StdIni("multiplayer").GetString("lastplayer", last, sizeof last, "");
    EXPECT_STREQ(last, "qem000000");

    // A second character takes the next number.
    PutCharacter("qem000001", "Other");
    EXPECT_TRUE(CharacterFileExists("qem000001"));
}

TEST_F(MpScreens, TheLastCharacterIsLoadedAndAMissingOneFallsBackToTheFirstRow)
{
    PutCharacter("qem000000", "Ada", 5);
    PutCharacter("qem000003", "Bram", 7);
    StdIni("multiplayer").SetString("lastplayer", "qem000003");
    ASSERT_NO_FATAL_FAILURE(OpenLanLobby());
    ASSERT_TRUE(SelectionOnTop());
    ASSERT_NE(netPlayer_pLocalPlayer, nullptr);
    EXPECT_STREQ(netPlayer_pLocalPlayer->playerName, "Bram");
    EXPECT_STREQ(netGame.GetPlayerFilename(), "qem000003");
    ASSERT_EQ(cuiMpPlayerSelect_pList->numItems, 2);
    EXPECT_STREQ(cuiMpPlayerSelect_pList->GetSelectedText(), "2. Bram (Tolvek)");
    EXPECT_STREQ(Line(cuiMpPlayerSelect_pMenu->FindTextBox("mppsExperience")), "7");

    // Choosing the loaded character's row loads nothing again; the other
    // row loads its character in place of this one.
    GamePlayer* pBram = netPlayer_pLocalPlayer;
    ClickLine(cuiMpPlayerSelect_pList, 1);
    EXPECT_EQ(netPlayer_pLocalPlayer, pBram);
    ClickLine(cuiMpPlayerSelect_pList, 0);
    ASSERT_NE(netPlayer_pLocalPlayer, nullptr);
    EXPECT_STREQ(netPlayer_pLocalPlayer->playerName, "Ada");
    EXPECT_STREQ(netGame.GetPlayerFilename(), "qem000000");
    EXPECT_STREQ(Line(cuiMpPlayerSelect_pMenu->FindTextBox("mppsName")), "Ada");
    ClickElement(cuiMpPlayerSelect_pMenu, "mppsOkButton");

    // A fresh start whose last character is gone selects the first row.
    Stop();
    StdIni("multiplayer").SetString("lastplayer", "qem000009");
    Start();
    ASSERT_NO_FATAL_FAILURE(OpenLanLobby());
    ASSERT_NE(netPlayer_pLocalPlayer, nullptr);
    EXPECT_STREQ(netPlayer_pLocalPlayer->playerName, "Ada");
    EXPECT_EQ(cuiMpPlayerSelect_pList->GetSelectedIndex(), 0);
}

TEST_F(MpScreens, ADamagedFileKeepsTheCharacterBeforeItAndADeadOneComesBackWeak)
{
    PutCharacter("qem000000", "Ada");
    // A dead character, written by the game's own writer.
    GameThing* t = gameThing_CreateByName("hero", 1);
    ASSERT_NE(t, nullptr);
    auto* pDead = static_cast<GamePlayer*>(t);
    pDead->AssignGUID();
    stdString_Copy(pDead->playerName, sizeof pDead->playerName, "Cole");
    pDead->actorFlags |= ACTOR_FLAG_DEAD;
    ASSERT_TRUE(netGame.SetPlayerFilename("qem000001"));
    ASSERT_EQ(netPlayer_SaveCharacter(pDead), 1) << netPlayer_lastError;
    pDead->Delete();
    netGame.playerFilename[0] = 0;
    StdIni("multiplayer").SetString("lastplayer", "qem000000");
    // A file cut short after its header: listed, but it does not load.
    PutCharacter("qem000002", "Cut");
    const std::string cut = dir.File("Crypt/qem000002.qem");
    std::filesystem::resize_file(cut, 160);

    ASSERT_NO_FATAL_FAILURE(OpenLanLobby());
    ASSERT_NE(netPlayer_pLocalPlayer, nullptr);
    EXPECT_STREQ(netPlayer_pLocalPlayer->playerName, "Ada");
    GamePlayer* pAda = netPlayer_pLocalPlayer;
    // Choosing its row keeps Ada, and her row stays the one chosen.
    ASSERT_NE(cuiMpPlayerSelect_pList, nullptr);
    ASSERT_EQ(cuiMpPlayerSelect_pList->numItems, 3);
    cuiMpPlayerSelect_pList->Select(2, 0);
    EXPECT_EQ(netPlayer_pLocalPlayer, pAda);
    EXPECT_STREQ(netGame.GetPlayerFilename(), "qem000000");
    EXPECT_STREQ(cuiMpPlayerSelect_pList->GetSelectedText(), "1. Ada (Tolvek)");
    // A box tells why the click came to nothing.
    ASSERT_NE(cuiDialog_pMessageBox, nullptr);
    EXPECT_NE(std::string(Line(cuiDialog_pMessageBox->pTextBox)).find("qem000002.qem cannot be read"), std::string::npos)
        << Line(cuiDialog_pMessageBox->pTextBox);
    ClickElement(cuiDialog_pMessageBox->pMenu, "mbOkButton");
    EXPECT_TRUE(SelectionOnTop());
    EXPECT_EQ(cuiMpPlayerSelect_LoadCharacter("nosuch"), 0);
    EXPECT_EQ(netPlayer_pLocalPlayer, pAda);
    EXPECT_STREQ(netGame.GetPlayerFilename(), "qem000000");

    ASSERT_EQ(cuiMpPlayerSelect_LoadCharacter("qem000001"), 1);
    GamePlayer* p = netPlayer_pLocalPlayer;
    ASSERT_NE(p, nullptr);
    EXPECT_STREQ(p->playerName, "Cole");
    EXPECT_EQ(p->actorFlags & ACTOR_FLAG_DEAD, 0u);
    EXPECT_NEAR(p->health, 0.1f * p->maxHealth, 0.01f);
    EXPECT_GT(p->health, 0.0f);
}

// The only character's file damaged: the player is told which file could
// not be read and makes a character, where the screens closed again at once
// and left the player at the menu with no word why.
TEST_F(MpScreens, WhenNoCharacterFileLoadsABoxNamesItAndTheCreationOpens)
{
    PutCharacter("qem000000", "Ada");
    std::filesystem::resize_file(dir.File("Crypt/qem000000.qem"), 160);
    StdIni("multiplayer").SetString("lastplayer", "qem000000");
    ASSERT_NO_FATAL_FAILURE(OpenLanLobby());
    Frames(2);
    ASSERT_NE(cuiDialog_pMessageBox, nullptr);
    EXPECT_NE(std::string(Line(cuiDialog_pMessageBox->pTextBox)).find("qem000000.qem cannot be read"), std::string::npos)
        << Line(cuiDialog_pMessageBox->pTextBox);
    ClickElement(cuiDialog_pMessageBox->pMenu, "mbOkButton");
    Frames(2);
    ASSERT_NE(cuiMpPlayerCreate_pMenu, nullptr);
    EXPECT_TRUE(cuiMpPlayerCreate_pMenu->IsOpen());
    EXPECT_FALSE(cuiMainMenu_pMenu && cuiMainMenu_pMenu->IsOpen());
}

// The last character's file and the first row's both damaged: the next row
// that loads is the one taken, where the player was sent to make a new
// character with a good one still listed.
TEST_F(MpScreens, WhenTheLastAndTheFirstCharacterDoNotLoadTheNextRowThatDoesIsTaken)
{
    PutCharacter("qem000000", "Ada");
    PutCharacter("qem000001", "Cole");
    PutCharacter("qem000002", "Bram");
    std::filesystem::resize_file(dir.File("Crypt/qem000000.qem"), 160);
    std::filesystem::resize_file(dir.File("Crypt/qem000001.qem"), 160);
    StdIni("multiplayer").SetString("lastplayer", "qem000001");
    ASSERT_NO_FATAL_FAILURE(OpenLanLobby());
    Frames(2);
    ASSERT_TRUE(SelectionOnTop());
    ASSERT_NE(netPlayer_pLocalPlayer, nullptr);
    EXPECT_STREQ(netPlayer_pLocalPlayer->playerName, "Bram");
    EXPECT_STREQ(netGame.GetPlayerFilename(), "qem000002");
    EXPECT_STREQ(cuiMpPlayerSelect_pList->GetSelectedText(), "3. Bram (Tolvek)");
    EXPECT_EQ(cuiDialog_pMessageBox, nullptr);
    EXPECT_FALSE(cuiMpPlayerCreate_pMenu && cuiMpPlayerCreate_pMenu->IsOpen());
}

TEST_F(MpScreens, DeletingTheLastCharacterOpensTheCreationAndCancelRestoresTheCharacterBefore)
{
    PutCharacter("qem000000", "Ada");
    ASSERT_NO_FATAL_FAILURE(OpenLanLobby());
    ASSERT_TRUE(SelectionOnTop());
    GamePlayer* pAda = netPlayer_pLocalPlayer;
    ASSERT_NE(pAda, nullptr);

    // The creation screen, cancelled: Ada again.
    ClickElement(cuiMpPlayerSelect_pMenu, "mppsCreateNewButton");
    ASSERT_TRUE(cuiMpPlayerCreate_pMenu->IsOpen());
    EXPECT_NE(netPlayer_pLocalPlayer, pAda);
    Key(SDL_SCANCODE_ESCAPE);
    EXPECT_FALSE(cuiMpPlayerCreate_pMenu->IsOpen());
    EXPECT_EQ(netPlayer_pLocalPlayer, pAda);
    EXPECT_TRUE(SelectionOnTop());

    // Delete asks, Cancel keeps it, OK deletes the file and the character.
    ClickElement(cuiMpPlayerSelect_pMenu, "mppsDeletePlayerButton");
    ASSERT_NE(cuiDialog_pMessageBox, nullptr);
    EXPECT_STREQ(Line(cuiDialog_pMessageBox->pTextBox), "Delete Ada for good?");
    ClickElement(cuiDialog_pMessageBox->pMenu, "mbCancelButton");
    EXPECT_TRUE(CharacterFileExists("qem000000"));
    ClickElement(cuiMpPlayerSelect_pMenu, "mppsDeletePlayerButton");
    ASSERT_NE(cuiDialog_pMessageBox, nullptr);
    ClickElement(cuiDialog_pMessageBox->pMenu, "mbOkButton");
    EXPECT_FALSE(CharacterFileExists("qem000000"));
    ASSERT_TRUE(cuiMpPlayerCreate_pMenu->IsOpen());
    EXPECT_EQ(cuiMpPlayerCreate_pKeptPlayer, nullptr);
    EXPECT_EQ(netGame.GetPlayerFilename(), nullptr);
}

TEST_F(MpScreens, ThePreviewTurnsWhileOneArrowKeyIsHeld)
{
    PutCharacter("qem000000", "Ada");
    ASSERT_NO_FATAL_FAILURE(OpenLanLobby());
    ASSERT_TRUE(SelectionOnTop());
    auto hold = [&](std::initializer_list<SDL_Scancode> keys) {
        cuiMpPlayerSelect_ResetMatrix();
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        for (SDL_Scancode k : keys) {
            e.key.keysym.scancode = k;
            Push(e);
        }
        Frames(5);
        e.type = SDL_KEYUP;
        for (SDL_Scancode k : keys) {
            e.key.keysym.scancode = k;
            Push(e);
        }
        Frames(1);
        return cuiMpPlayerSelect_previewMatrix;
    };
    const Matrix34 both = hold({SDL_SCANCODE_LEFT, SDL_SCANCODE_RIGHT});
    EXPECT_FLOAT_EQ(both.x.x, 1.0f);
    EXPECT_FLOAT_EQ(both.x.y, 0.0f);
    const Matrix34 left = hold({SDL_SCANCODE_LEFT});
    const Matrix34 right = hold({SDL_SCANCODE_RIGHT});
    EXPECT_LT(left.x.y, 0.0f);
    EXPECT_GT(right.x.y, 0.0f);
}

// The lobby of this process alone: it hears its own broadcasts on the
// loopback, on a port of its own.
class MpLobby : public MpScreens {
protected:
    void SetUp() override
    {
        platNet_SetLoopbackOnly(true);
        PlatNetSettings ns;
        ns.bindAddress = platNet_Address(127, 0, 0, 1);
        ns.port = 0;
        platNet_SetSettings(ns);
        PlatLanSettings s;
        s.port = 0;
        s.bindAddress = s.broadcastAddress = platNet_Address(127, 255, 255, 255);
        s.sourceAddress = platNet_Address(127, 0, 0, 2);
        platLan_SetSettings(s);
        MpScreens::SetUp();
    }
    void TearDown() override
    {
        MpScreens::TearDown();
        platNet_SetSettings(PlatNetSettings{});
        platLan_SetSettings(PlatLanSettings{});
        platNet_SetLoopbackOnly(false);
    }
    // Into the lobby with a character of the Crypt chosen.
    void EnterLobby()
    {
        PutCharacter("qem000000", "Ada");
        ASSERT_NO_FATAL_FAILURE(OpenLanLobby());
        ASSERT_TRUE(SelectionOnTop());
        ClickElement(cuiMpPlayerSelect_pMenu, "mppsOkButton");
        Frames(2);
        ASSERT_NE(cuiMpChat_pMenu, nullptr);
        ASSERT_TRUE(cuiMpChat_pMenu->IsOpen());
        ASSERT_EQ(netLobby.state, NETLOBBY_STATE_LOBBY);
    }
    // Into the lobby, then a game hosted with the create-game screen's defaults.
    void HostGame()
    {
        ASSERT_NO_FATAL_FAILURE(EnterLobby());
        ClickElement(cuiMpChat_pMenu, "mpChatCreateGameButton");
        ASSERT_NE(cuiMpCreateGame_pMenu, nullptr);
        Key(SDL_SCANCODE_RETURN);
        ASSERT_EQ(netLobby.state, NETLOBBY_STATE_HOSTING);
        Frames(2);
    }
    bool Shown(const char* pName)
    {
        UiElement* e = cuiMpChat_pMenu ? cuiMpChat_pMenu->FindElement(pName) : nullptr;
        return e && !e->IsHidden();
    }
    UiTextListBox* Box(const char* pName) { return cuiMpChat_pMenu->FindTextListBox(pName); }
    const char* LastLine(UiTextBox* pBox)
    {
        return pBox && pBox->pLastItem && pBox->pLastItem->pText ? pBox->pLastItem->pText : "";
    }
    // Frames until the condition holds, at most a bounded number.
    template <class F>
    bool FramesUntil(F done)
    {
        for (int i = 0; i < 200; ++i) {
            if (done()) return true;
            SDL_Delay(5);
            Frames(1);
        }
        return done();
    }
};

TEST_F(MpLobby, TheLobbyOpensForTheChosenCharacterHearsItAndCarriesItsChat)
{
    ASSERT_NO_FATAL_FAILURE(EnterLobby());
    EXPECT_EQ(netLobby.mode, NETLOBBY_MODE_LAN);
    EXPECT_EQ(cuiMpChat_view, CUIMPCHAT_VIEW_LAN);
    EXPECT_STREQ(netLobby.pLocalName, "Ada");
    EXPECT_STREQ(Line(cuiMpChat_pMenu->FindTextBox("mpChatTitle")), "Local network lobby");
    UiTextListBox* pChat = Box("mpChatRoom");
    EXPECT_STREQ(Line(pChat), "Welcome. Type a line and press Enter to talk.");
    ASSERT_NE(pChat->pFirstItem, nullptr);
    EXPECT_EQ(pChat->pFirstItem->color, CUIMPCHAT_WELCOME_COLOR);
    for (const char* e : {"mpChatLogOutButton", "mpChatJoinGameButton", "mpChatCreateGameButton"}) EXPECT_TRUE(Shown(e)) << e;
    for (const char* e : {"mpChatChangeRoomButton", "mpChatLeaveGameButton", "mpChatStartButton", "mpChatGameEdit",
                          "mpChatGameChatTitle"})
        EXPECT_FALSE(Shown(e)) << e;
    ExpectButtonAt(102, 20, "the log-out button");

    // It hears its own presence.
    UiTextListBox* pPlayers = Box("mpChatRoomStatus");
    ASSERT_TRUE(FramesUntil([&] { return pPlayers->numItems == 1; }));
    EXPECT_STREQ(Line(pPlayers), "Player 0: Ada");

    // An empty line is not sent; one of 120 characters is, whole.
    UiEdit* pEdit = cuiMpChat_pMenu->FindEdit("mpChatRoomEdit");
    const int32_t before = pChat->numItems;
    Type(pEdit, "\r");
    Frames(5);
    EXPECT_EQ(pChat->numItems, before);
    const std::string line(120, 'w');
    Type(pEdit, (line + "x\r").c_str());
    EXPECT_STREQ(pEdit->GetText(), "");
    ASSERT_TRUE(FramesUntil([&] { return pChat->numItems == before + 1; }));
    EXPECT_EQ(std::string(LastLine(pChat)), "<Ada> " + line);

    // Opening it again neither welcomes again nor opens the lobby again.
    const uint32_t presence = netLobby.presenceTime;
    cuiMpChat_Open(1);
    Frames(1);
    EXPECT_EQ(pChat->numItems, before + 1);
    EXPECT_EQ(netLobby.presenceTime, presence);

    // Log out: the lobby closes with the character, back to the main menu.
    ClickElement(cuiMpChat_pMenu, "mpChatLogOutButton");
    EXPECT_EQ(cuiMpChat_pMenu, nullptr);
    EXPECT_FALSE(netLobby.IsOpen());
    EXPECT_EQ(netPlayer_pLocalPlayer, nullptr);
    EXPECT_TRUE(cuiMainMenu_pMenu->IsOpen());
}

TEST_F(MpLobby, WithoutACharacterTheLobbyClosesAndTheMainMenuReturns)
{
    ASSERT_NO_FATAL_FAILURE(OpenLanLobby());
    ASSERT_TRUE(cuiMpPlayerCreate_pMenu->IsOpen());
    Key(SDL_SCANCODE_ESCAPE);
    Frames(2);
    EXPECT_EQ(netPlayer_pLocalPlayer, nullptr);
    EXPECT_EQ(cuiMpChat_pMenu, nullptr);
    EXPECT_FALSE(netLobby.IsOpen());
    ASSERT_NE(cuiMainMenu_pMenu, nullptr);
    EXPECT_TRUE(cuiMainMenu_pMenu->IsOpen());
}

// The create-game screen's name stands in the middle of its field, clear of
// the field's top border as of its bottom one.
TEST_F(MpLobby, AnEditsTextStandsInTheMiddleOfItsField)
{
    ASSERT_NO_FATAL_FAILURE(EnterLobby());
    ClickElement(cuiMpChat_pMenu, "mpChatCreateGameButton");
    ASSERT_NE(cuiMpCreateGame_pMenu, nullptr);
    UiEdit* pName = cuiMpCreateGame_pMenu->FindEdit("mpcgNameEdit");
    ASSERT_NE(pName, nullptr);
    pName->SetText("Ada's game");
    pName->HideCaret();
    Frames(2);
    const Frame f = ReadFrame();
    ASSERT_EQ(f.width, 640u);
    // The field in screen rows from the top, within its one-pixel frame.
    const int x0 = cuiMpCreateGame_pMenu->x + pName->x, y1 = 480 - (cuiMpCreateGame_pMenu->y + pName->y);
    const int y0 = y1 - pName->height;
    const uint32_t back = f.At(static_cast<uint32_t>(x0 + pName->width - 3), static_cast<uint32_t>(y0 + 3));
    int top = -1, bottom = -1;
    for (int y = y0 + 1; y < y1 - 1; ++y)
        for (int x = x0 + 1; x < x0 + pName->width - 1; ++x)
            if (!Near(f.At(static_cast<uint32_t>(x), static_cast<uint32_t>(y)), back)) {
                if (top < 0) top = y;
                bottom = y;
            }
    ASSERT_GE(top, 0) << "no text in the field";
    const int above = top - (y0 + 1), below = (y1 - 2) - bottom;
    EXPECT_GE(above, 2);
    EXPECT_LE(std::abs(above - below), 2) << above << " rows above the name, " << below << " below";
}

TEST_F(MpLobby, TheCreateGameScreenHostsWithItsOptionsAndTheViewFollowsTheLobby)
{
    // Beside the sample, a chronicle not marked for network play and one
    // that does not load (it names no location): neither is offered.
    for (const auto& [file, text] : {std::pair<const char*, const char*>{"Chronicles/alone.ksc",
                                                                          "location Hall, level01.kil, hall.ksd, map.kui, map_hall\n"},
                                      {"Chronicles/broken.ksc", "flags 2\n"}}) {
        FILE* f = std::fopen(dir.File(file).c_str(), "w");
        ASSERT_NE(f, nullptr) << file;
        std::fputs(text, f);
        std::fclose(f);
    }
    ASSERT_NO_FATAL_FAILURE(EnterLobby());
    ClickElement(cuiMpChat_pMenu, "mpChatCreateGameButton");
    ASSERT_NE(cuiMpCreateGame_pMenu, nullptr);
    ASSERT_TRUE(cuiMpCreateGame_pMenu->IsOpen());
    UiMenu* m = cuiMpCreateGame_pMenu;
    UiEdit* pName = m->FindEdit("mpcgNameEdit");
    EXPECT_STREQ(pName->GetText(), "Ada's game");
    // Only the chronicles marked for network play.
    ASSERT_NE(cuiMpCreateGame_pChronicleList, nullptr);
    ASSERT_EQ(cuiMpCreateGame_pChronicleList->numItems, 1);
    EXPECT_STREQ(cuiMpCreateGame_pChronicleList->GetSelectedText(), "The Hall and the Crypt");
    for (const char* b : {"mpcgCoOpCombative", "mpcgTrackHumanity", "mpcgSTmoderation", "mpcgAutoStoryteller"})
        EXPECT_EQ(m->FindCheckBox(b)->checked, 1) << b;
    EXPECT_EQ(m->FindCheckBox("mpcgPWProtectCheck")->checked, 0);

    // Both storytellers off: the automatic one comes back on.
    ClickElement(m, "mpcgSTmoderation");
    ClickElement(m, "mpcgAutoStoryteller");
    Frames(1);
    EXPECT_EQ(m->FindCheckBox("mpcgSTmoderation")->checked, 0);
    EXPECT_EQ(m->FindCheckBox("mpcgAutoStoryteller")->checked, 1);
    ClickElement(m, "mpcgCoOpCombative");

    // No name, then passwords that differ: a message each, nothing hosted.
    const struct {
        const char* name;
        const char* password;
        const char* confirm;
        const char* message;
    } refused[] = {{"", "", "", "Please enter a name."}, {"Night", "abc", "abd", "The two passwords differ."}};
    for (const auto& c : refused) {
        pName->SetText(c.name);
        if (!m->FindCheckBox("mpcgPWProtectCheck")->checked) ClickElement(m, "mpcgPWProtectCheck");
        m->FindEdit("mpcgPW")->SetText(c.password);
        m->FindEdit("mpcgPWConfirm")->SetText(c.confirm);
        ClickElement(m, "mpcgCreateGameButton");
        ASSERT_NE(cuiDialog_pMessageBox, nullptr) << c.message;
        EXPECT_STREQ(Line(cuiDialog_pMessageBox->pTextBox), c.message);
        ClickElement(cuiDialog_pMessageBox->pMenu, "mbOkButton");
        EXPECT_EQ(netLobby.state, NETLOBBY_STATE_LOBBY) << c.message;
    }

    // The password box off: the edits' text is ignored, and the game is hosted.
    ClickElement(m, "mpcgPWProtectCheck");
    netGame.gameFlags = 0x1;
    ClickElement(m, "mpcgCreateGameButton");
    EXPECT_EQ(cuiMpCreateGame_pMenu, nullptr);
    ASSERT_EQ(netLobby.state, NETLOBBY_STATE_HOSTING);
    EXPECT_EQ(netGame.gameFlags & 0xF05u, 0x1u | NETGAME_FLAG_TRACKHUMANITY | NETGAME_FLAG_AUTOSTORYTELLER);
    EXPECT_FALSE(netGame.HasPassword());
    Frames(2);
    EXPECT_EQ(cuiMpChat_view, CUIMPCHAT_VIEW_LANGAME);
    EXPECT_STREQ(Line(cuiMpChat_pMenu->FindTextBox("mpChatTitle")), "Game: Night");
    // The session's messages begin with the hosting, which the switch to
    // this view does not wipe.
    EXPECT_STREQ(Line(Box("mpChatGame")), "You are hosting the game 'Night'.");
    for (const char* e : {"mpChatLeaveGameButton", "mpChatStartButton", "mpChatGameEdit", "mpChatGameChatTitle"})
        EXPECT_TRUE(Shown(e)) << e;
    for (const char* e : {"mpChatLogOutButton", "mpChatJoinGameButton", "mpChatCreateGameButton"}) EXPECT_FALSE(Shown(e)) << e;
    EXPECT_EQ(cuiMpChat_pMenu->FindButton("mpChatStartButton")->flags & UIELEMENT_DISABLED, 0u);
    EXPECT_NE(cuiMpChat_pMenu->FindButton("mpChatPlayerSetupButton")->flags & UIELEMENT_DISABLED, 0u);

    // The game list now holds the session's messages: a row chosen there
    // chooses no game.
    UiTextListBox* pSystem = Box("mpChatGame");
    EXPECT_EQ(netLobby.pSystemOutput, pSystem);
    EXPECT_EQ(netLobby.pGameList, nullptr);
    pSystem->AddText("a session message", 0);
    pSystem->EnableSelection();
    pSystem->Select(0, 0);
    EXPECT_EQ(netLobby.pSelectedGame, nullptr);

    // Leave (the button's handler, before the next frame's view switch
    // clears the pane): the session's messages say so in the game's own
    // words; then the lobby's view is back.
    const char words[] = "UI_NET_YOULEFTGAME\tAway you went.\n";
    ASSERT_EQ(gameString_LoadText("leaving", words, sizeof words - 1), 1);
    UiElement* pLeave = cuiMpChat_pMenu->FindElement("mpChatLeaveGameButton");
    ASSERT_NE(pLeave->apfnCallbacks[UICALLBACK_LEFTCLICK], nullptr);
    pLeave->apfnCallbacks[UICALLBACK_LEFTCLICK](pLeave, 0);
    EXPECT_STREQ(LastLine(pSystem), "Away you went.");
    Frames(2);
    EXPECT_EQ(netLobby.state, NETLOBBY_STATE_LOBBY);
    EXPECT_EQ(cuiMpChat_view, CUIMPCHAT_VIEW_LAN);
    EXPECT_TRUE(Shown("mpChatCreateGameButton"));
    EXPECT_FALSE(Shown("mpChatLeaveGameButton"));
}

TEST_F(MpLobby, TheSessionChatOfAFormingGameStandsInTheLobbysChatBox)
{
    ASSERT_NO_FATAL_FAILURE(HostGame());
    ASSERT_EQ(cuiMpChat_view, CUIMPCHAT_VIEW_LANGAME);
    UiTextListBox* pChat = Box("mpChatRoom");
    const int32_t before = pChat->numItems;
    Type(cuiMpChat_pMenu->FindEdit("mpChatGameEdit"), "who comes along?\r");
    ASSERT_TRUE(FramesUntil([&] { return pChat->numItems == before + 1; }));
    EXPECT_STREQ(LastLine(pChat), "Ada: who comes along?");
}

// What the player types goes to the chat of the view shown: the session's
// edit once a game is hosted, the lobby's again after leaving it.
TEST_F(MpLobby, TypedKeysGoToTheChatEditOfTheViewShown)
{
    // Characters as the window hands them to the game, to whatever has the keys.
    auto typeAtWindow = [this](const char* pText) {
        for (const char* c = pText; *c; ++c) mainPlatform_WindowProc(nullptr, PLATWINDOW_WM_CHAR, static_cast<uintptr_t>(*c), 0);
        Frames(2);
    };
    ASSERT_NO_FATAL_FAILURE(EnterLobby());
    UiEdit* pRoom = cuiMpChat_pMenu->FindEdit("mpChatRoomEdit");
    UiEdit* pGame = cuiMpChat_pMenu->FindEdit("mpChatGameEdit");
    ASSERT_NE(pRoom, nullptr);
    ASSERT_NE(pGame, nullptr);
    typeAtWindow("hello");
    EXPECT_STREQ(pRoom->GetText(), "hello");
    pRoom->Clear();

    ClickElement(cuiMpChat_pMenu, "mpChatCreateGameButton");
    ASSERT_NE(cuiMpCreateGame_pMenu, nullptr);
    Key(SDL_SCANCODE_RETURN);
    ASSERT_EQ(netLobby.state, NETLOBBY_STATE_HOSTING);
    Frames(2);
    ASSERT_EQ(cuiMpChat_view, CUIMPCHAT_VIEW_LANGAME);
    typeAtWindow("ready");
    EXPECT_STREQ(pGame->GetText(), "ready");
    EXPECT_STREQ(pRoom->GetText(), "");
    pGame->Clear();

    ClickElement(cuiMpChat_pMenu, "mpChatLeaveGameButton");
    Frames(2);
    ASSERT_EQ(cuiMpChat_view, CUIMPCHAT_VIEW_LAN);
    typeAtWindow("back");
    EXPECT_STREQ(pRoom->GetText(), "back");
}

TEST_F(MpLobby, TheHostStartsItsGameAndQuittingItComesBackToTheLobby)
{
    ASSERT_NO_FATAL_FAILURE(HostGame());
    ClickElement(cuiMpChat_pMenu, "mpChatStartButton");
    Frames(5);
    EXPECT_FALSE(cuiMpChat_pMenu->IsOpen());
    EXPECT_EQ(mainSequence.mode, MAINSEQUENCE_MODE_GAME);

    // Quit to the main menu: the game is left, and the lobby screen is back.
    mainSequence.RequestMainMenu(0);
    Frames(2);
    EXPECT_EQ(netLobby.state, NETLOBBY_STATE_LOBBY);
    ASSERT_NE(cuiMpChat_pMenu, nullptr);
    EXPECT_TRUE(cuiMpChat_pMenu->IsOpen());
    EXPECT_FALSE(cuiMainMenu_pMenu->IsOpen());
    EXPECT_EQ(cuiMpChat_view, CUIMPCHAT_VIEW_LAN);
}

}  // namespace

// A saved network game the create-game screen cannot restore is told in a
// box over the load screen, which save and why; nothing is hosted and the
// player may choose another.
TEST_F(MpLobby, ARefusedSavedGameChosenToHostIsToldByItsSlotAndWhy)
{
    ASSERT_NO_FATAL_FAILURE(EnterLobby());
    // A slot whose main file holds its title and then nothing a saved game
    // holds.
    platFile_CreateFolder(dir.File("SaveGames").c_str());
    platFile_CreateFolder(dir.File("SaveGames/MP2").c_str());
    std::string file(400, 'x');
    std::memset(file.data(), 0, 120);
    std::memcpy(file.data(), "At the gate", 11);
    FILE* f = std::fopen(dir.File("SaveGames/MP2/!main.ksg").c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(file.data(), 1, file.size(), f);
    std::fclose(f);

    ClickElement(cuiMpChat_pMenu, "mpChatCreateGameButton");
    ASSERT_NE(cuiMpCreateGame_pMenu, nullptr);
    ClickElement(cuiMpCreateGame_pMenu, "mpcgLoadSavedButton");
    ASSERT_NE(cuiSpLoad_pMenu, nullptr);
    ASSERT_TRUE(cuiSpLoad_pMenu->IsOpen());
    ASSERT_NE(cuiSpLoad_pList, nullptr);
    ASSERT_EQ(cuiSpLoad_pList->numItems, 1);
    EXPECT_EQ(cuiSpLoad_pList->GetSelectedData(), 2u);
    ClickElement(cuiSpLoad_pMenu, "spLoadLoadButton");
    ASSERT_NE(cuiDialog_pMessageBox, nullptr) << "refused without a word";
    ASSERT_NE(cuiDialog_pMessageBox->pTextBox, nullptr);
    const UiTextItem* first = cuiDialog_pMessageBox->pTextBox->pFirstItem;
    ASSERT_NE(first, nullptr);
    ASSERT_NE(first->pText, nullptr);
    EXPECT_EQ(std::string(first->pText).rfind("Slot 2 \"At the gate\" could not be loaded: ", 0), 0u) << first->pText;
    EXPECT_EQ(netLobby.state, NETLOBBY_STATE_LOBBY);
    ClickElement(cuiDialog_pMessageBox->pMenu, "mbOkButton");
    EXPECT_EQ(cuiDialog_pMessageBox, nullptr);
    EXPECT_TRUE(cuiSpLoad_pMenu->IsOpen());
    ASSERT_NE(cuiMpCreateGame_pMenu, nullptr);
    Key(SDL_SCANCODE_ESCAPE);
}
