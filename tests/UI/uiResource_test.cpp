/*
 * Checks that the default font slots are emptied by a shutdown and filled again by the next start,
 * three times over.
 */
#include "UI/uiResource.h"

#include <gtest/gtest.h>

#include "UI/uiMain.h"
#include "base/stdFont.h"
#include "support/uiTestKit.h"

namespace {

const char* const kDefaultFonts[UIRESOURCE_NUM_DEFAULT_FONTS] = {
    "DefaultFont.kfd", "DefaultFont10.kfd", "DefaultFont15.kfd",
    "DefaultFont20.kfd", "morpheus15.kfd", "morpheus20.kfd",
};

} // namespace

TEST(UiResource, DefaultFontsAreLoadedOnEveryStart)
{
    uiTestKit_Startup();
    for (const char* n : kDefaultFonts) uiTestKit_AddFont(n);
    for (int round = 0; round < 3; ++round) {
        // Shutting down first gives each round a fresh start with the font files already added.
        uiMain_Shutdown();
        for (StdFont* p : uiResource_apFonts) EXPECT_EQ(p, nullptr);
        uiMain_Startup();
        for (uint32_t i = 0; i < UIRESOURCE_NUM_DEFAULT_FONTS; ++i) {
            ASSERT_NE(uiResource_apFonts[i], nullptr) << "round " << round << " slot " << i;
            EXPECT_EQ(uiResource_GetFont(i), uiResource_apFonts[i]);
        }
        // A screen naming a default font shares its slot's font.
        StdFont* pByName = uiResource_LoadFont("DefaultFont15.kfd");
        EXPECT_EQ(pByName, uiResource_apFonts[2]);
        // Gives back the reference taken by name, so that a round ends with just what the start
        // took.
        uiResource_ReleaseFont(pByName);
    }
    uiTestKit_Shutdown();
}
