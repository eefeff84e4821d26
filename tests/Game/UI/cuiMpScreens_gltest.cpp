// The multiplayer screens on the sample data tree, driven from the main
// menu's Multiplayer as a player drives them: the selection, the character
// screens with their files in "Crypt", and the lobby.

#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "Game/Gamelib/gameActor.h"
#include "Game/Gamelib/gamePlayer.h"
#include "Game/Net/netGame.h"
#include "Game/Net/netPlayer.h"
#include "Game/RPG/rpgAdvance.h"
#include "Game/RPG/rpgClan.h"
#include "Game/UI/cuiCharacter.h"
#include "Game/UI/cuiDialog.h"
#include "Game/UI/cuiMainMenu.h"
#include "Game/UI/cuiMpPlayerSelect.h"
#include "Game/UI/cuiMpSelect.h"
#include "UI/uiCheckBox.h"
#include "UI/uiEdit.h"
#include "UI/uiMenu.h"
#include "UI/uiTextBox.h"
#include "UI/uiTextListBox.h"
#include "base/stdIni.h"
#include "base/stdInput.h"
#include "base/stdString.h"
#include "platform/platFile.h"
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
    EXPECT_STREQ(cuiMpPlayerCreate_pModelList->GetItem(0)->pText, "A woman in a grey cloak");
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

    ASSERT_NO_FATAL_FAILURE(OpenLanLobby());
    ASSERT_NE(netPlayer_pLocalPlayer, nullptr);
    EXPECT_STREQ(netPlayer_pLocalPlayer->playerName, "Ada");
    GamePlayer* pAda = netPlayer_pLocalPlayer;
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

}  // namespace
