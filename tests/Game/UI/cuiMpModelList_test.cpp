// The multiplayer model lists read from the misc folder: one row for each
// line naming a loaded template, and a file far longer than any list of
// models refused whole with a line that names it.

#include <gtest/gtest.h>

#include <string>

#include "Game/UI/cuiMpPlayerSelect.h"
#include "Gameutil/gameutilTemplate.h"
#include "UI/uiTextListBox.h"
#include "base/stdFile.h"
#include "platform/platFile.h"
#include "support/kotWriter.h"
#include "support/modelListWriter.h"

namespace {

class CuiMpModelList : public testing::Test {
protected:
    void SetUp() override
    {
        stdFile_Startup();
        gameutilTemplate_Startup();
        KotWriter kot;
        for (const char* name : {"mp_scholar", "mp_brawler"}) kot.Add(name);
        const std::vector<uint8_t> bytes = kot.Build();
        ASSERT_NE(gameutilTemplate_LoadBuffer("models", bytes.data(), bytes.size()), nullptr);
    }
    void TearDown() override
    {
        platFile_RemoveMemoryFile("Misc/mpcharacters.txt");
        cuiMpPlayerCreate_Shutdown();
        gameutilTemplate_Shutdown();
        stdFile_Shutdown();
    }
    int Read(const std::string& text, std::string* pErr = nullptr)
    {
        platFile_AddMemoryFile("Misc/mpcharacters.txt", text.data(), text.size());
        testing::internal::CaptureStderr();
        const int n = cuiMpPlayerCreate_ReadModelFile("mpcharacters.txt", &list);
        const std::string err = testing::internal::GetCapturedStderr();
        if (pErr) *pErr = err;
        return n;
    }
    UiTextListBox list;
};

TEST_F(CuiMpModelList, AListOfAnySaneLengthIsReadAndAFarLongerOneIsRefused)
{
    const std::string comment = "; " + std::string(500, '-');
    ModelListWriter sane;
    sane.bCrLf = true;
    sane.Add("mp_scholar", "MP_SCHOLAR").Add("mp_missing", "MP_MISSING");
    // Some two thousand full lines of comment, as a well-kept list may have.
    for (int i = 0; i < 2000; ++i) sane.Raw(comment);
    sane.Add("mp_brawler", "MP_BRAWLER");
    const std::string saneText = sane.Build();
    ASSERT_LT(saneText.size(), 1u << 20);
    EXPECT_EQ(Read(saneText), 2);
    EXPECT_EQ(list.numItems, 2);

    ModelListWriter huge;
    huge.Add("mp_scholar", "MP_SCHOLAR");
    for (int i = 0; i < 2200; ++i) huge.Raw(comment);
    huge.Add("mp_brawler", "MP_BRAWLER");
    std::string err;
    list.Clear();
    EXPECT_EQ(Read(huge.Build(), &err), 0);
    EXPECT_EQ(list.numItems, 0) << "none of a refused list's rows";
    EXPECT_NE(err.find("mpcharacters.txt"), std::string::npos) << err;
    EXPECT_NE(err.find("refused"), std::string::npos) << err;
}

}  // namespace
