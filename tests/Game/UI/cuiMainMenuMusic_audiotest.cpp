// The sample's main menu names its music in its layout; the built sample
// tree must hold that music where a streamed sound is looked for, so that
// the menu is not silent.

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "Game/Gamelib/gameMixer.h"
#include "Game/Gamelib/gameSound.h"
#include "Game/UI/cuiSound.h"
#include "base/stdFile.h"
#include "base/stdIni.h"
#include "platform/platSound.h"
#include "support/testTempDir.h"

namespace {

TEST(SampleMainMenuMusic, TheMenusMusicIsFoundAndPlays)
{
    std::ifstream in(std::string(CORVANE_SOURCE_DIR) + "/data/tree/Ui/MainMenu.kui", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    std::smatch m;
    const std::string layout = text.str();
    ASSERT_TRUE(std::regex_search(layout, m, std::regex("music=([^\\r\\n]+)")));
    const std::string music = m[1];

    TestTempDir dir;
    StdIni::SetFilePath(dir.File("lirenne.ini").c_str());
    stdFile_Startup();
    ASSERT_EQ(stdFile_SetRoot(1, (std::string(CORVANE_BINARY_DIR) + "/gamedata").c_str(), 1), 1);
    platSound_SetLoopback(1);
    ASSERT_EQ(gameMixer_Startup(0), 1);

    cuiSound_MenuMusic(nullptr, music.c_str());
    GameSound* s = gameMixer_GetMusic();
    ASSERT_NE(s, nullptr) << music;
    EXPECT_EQ(s->stream, 1u);
    EXPECT_GT(s->duration, 0u);

    cuiSound_StopScreenMusic();
    cuiSound_Shutdown();
    gameMixer_Shutdown();
    platSound_SetLoopback(0);
    stdFile_Shutdown();
    StdIni::SetFilePath(nullptr);
}

}  // namespace
