// The network readout: once it is switched on, a line of the traffic figures
// goes to the message box each time more than a second has passed; off, it
// prints nothing.

#include "Game/UI/cuiFps.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Game/Net/netMessage.h"
#include "Game/UI/cuiStatusBar.h"
#include "UI/uiTextBox.h"
#include "platform/platTime.h"

namespace {

uint32_t g_nowMs = 5000;
uint32_t Now() { return g_nowMs; }

std::vector<std::string> Lines(const UiTextBox& box)
{
    std::vector<std::string> out;
    for (UiTextItem* i = box.pFirstItem; i; i = i->pNext) out.emplace_back(i->pText ? i->pText : "");
    return out;
}

}  // namespace

TEST(NetReadout, ALineOfTheTrafficOnceASecondWhileItIsOn)
{
    platTime_SetSource(Now);
    netMessage_Reset();  // no traffic another test counted
    UiTextBox box;
    cuiStatusBar_pOutput = &box;
    cuiFps_Show(0);
    cuiNet_Show(1);
    const std::string line = "NET: Send: 0, Recv: 0, Queue: 0";
    for (uint32_t step : {500u, 500u, 1u, 999u, 2u}) {
        g_nowMs += step;
        cuiFps_Update();
    }
    // 1000 ms is not yet more than a second; 1001 is, and the next second
    // counts from that line.
    EXPECT_EQ(Lines(box), (std::vector<std::string>{line, line}));
    cuiNet_Show(0);
    g_nowMs += 5000;
    cuiFps_Update();
    EXPECT_EQ(Lines(box).size(), 2u);
    cuiStatusBar_pOutput = nullptr;
    platTime_SetSource(nullptr);
}
