/*
 * Checks how a scroll bar and its slider keep each other in step. A value set on the bar places
 * the slider, and a drag of the slider sets the bar's value and reports it through the bar's
 * callback. The fixture collects the reported values in a global list.
 */
#include "UI/uiScrollBar.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UI/uiMenu.h"
#include "base/stdDebug.h"
#include "base/stdInput.h"
#include "support/uiTestKit.h"

namespace {

// Shared by the tests through a plain callback, so SetUp must empty it.
std::vector<int32_t> g_values;
void OnChange(UiScrollBar*, int32_t v) { g_values.push_back(v); }

class UiScrollBarTest : public UiToolkitTest {
protected:
    void SetUp() override
    {
        UiToolkitTest::SetUp();
        g_values.clear();
    }
    UiScrollBar* Bar(int barWidth, int sliderWidth, const char* extra = "quanta=0")
    {
        // The slider comes first because the bar's "slider=knob" key looks it up by name.
        Make<UiScrollSlider>({"name=knob", "pos=0,0", "size=" + std::to_string(sliderWidth) + ",10"});
        auto* bar = Make<UiScrollBar>({"name=bar", "pos=20,5", "size=" + std::to_string(barWidth) + ",10",
                                       "slider=knob", extra});
        bar->pfnChange = OnChange;
        return bar;
    }
};

} // namespace

TEST_F(UiScrollBarTest, SliderSitsInProportionToTheValueAndADragToTheEndGivesTheMaximum)
{
    UiScrollBar* bar = Bar(100, 20);
    ASSERT_NE(bar->pSlider, nullptr);
    EXPECT_EQ(bar->pSlider->pParent, bar);
    EXPECT_EQ(bar->pSlider->travelX, 80);
    bar->SetValue(50);
    // The travel is 100 - 20 = 80 pixels, and half the range puts the slider at 40.
    EXPECT_EQ(bar->pSlider->x - bar->x, 40);
    bar->SetValue(500);
    EXPECT_EQ(bar->value, 100);
    bar->SetValue(0);
    stdInput_mouseDX = 1000;
    bar->pSlider->OnDrag();
    EXPECT_EQ(bar->pSlider->x - bar->x, 80);
    EXPECT_EQ(bar->value, 100);
    stdInput_mouseDX = -30;
    bar->pSlider->OnDrag();
    EXPECT_EQ(bar->value, 62);  // trunc(100 * 50 / 80)
    // Just the two drags are reported; the SetValue calls before them added nothing.
    EXPECT_EQ(g_values, (std::vector<int32_t>{100, 62}));
    stdInput_mouseDX = 0;
}

TEST_F(UiScrollBarTest, SliderAsLongAsItsBarAndAnEmptyRangeNeverDivide)
{
    UiScrollBar* bar = Bar(40, 40);
    EXPECT_EQ(bar->pSlider->travelX, 0);
    stdInput_mouseDX = 10;
    bar->pSlider->OnDrag();
    EXPECT_EQ(bar->value, 0);
    bar->SetRange(5, 5);
    bar->SetValue(9);
    EXPECT_EQ(bar->pSlider->x, bar->x);
    stdInput_mouseDX = 0;
    // A size key recomputes the travel.
    EXPECT_EQ(bar->ParseKey("size=60,10", menu), 1);
    EXPECT_EQ(bar->pSlider->travelX, 20);
}

TEST_F(UiScrollBarTest, QuantaMoveTheSliderInSteps)
{
    UiScrollBar* bar = Bar(100, 20, "quanta=4");
    bar->SetValue(2);
    // Four steps share a travel of 80, 20 pixels each: step 2 lies at 40, and 9 is held at step 4,
    // at 80.
    EXPECT_EQ(bar->step, 2);
    EXPECT_EQ(bar->pSlider->x - bar->x, 40);
    bar->SetValue(9);
    EXPECT_EQ(bar->step, 4);
    EXPECT_EQ(bar->pSlider->x - bar->x, 80);
    bar->mouseX = 5;  // left of the slider
    bar->OnLeftClick();
    EXPECT_EQ(bar->step, 3);
}

TEST_F(UiScrollBarTest, ASliderThatMovesOneBarCannotBeTakenByAnother)
{
    UiScrollBar* bar = Bar(100, 20);
    auto* second = new UiScrollBar();
    // Never added to the menu, so the test deletes it itself.
    second->pMenu = menu;
    EXPECT_EQ(second->ParseKey("slider=knob", menu), 0);
    EXPECT_EQ(second->pSlider, nullptr);
    delete second;  // takes nothing of the first bar with it
    ASSERT_NE(bar->pSlider, nullptr);
    EXPECT_EQ(bar->pSlider->pBar, bar);
    bar->SetValue(50);
    // From code a slider may change bars; the old one lets it go.
    auto* third = new UiScrollBar();
    third->pMenu = menu;
    UiScrollSlider* knob = bar->pSlider;
    third->SetSlider(knob);
    EXPECT_EQ(bar->pSlider, nullptr);
    EXPECT_EQ(knob->pBar, third);
    delete third;
}
