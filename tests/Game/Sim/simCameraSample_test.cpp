// The running sample chronicle (without its scripts): where a new game
// starts in the hall, and where the party arrives in the crypt and back in
// the hall, the camera behind the lead shows her whole, feet to head, not the
// floor in front of her with her below the picture; walking on into the
// cellar and into the crypt's niche it stays back behind her, not pulled in
// over her head, and turned to look across either room it still shows her
// head; and the start points of each entry stand two walkers'
// girths apart, room for one to pass between.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "Game/Gamelib/gameChronicle.h"
#include "Game/Gamelib/gamePlayer.h"
#include "Game/Gamelib/gameWorld.h"
#include "Game/Main/mainSequence.h"
#include "Game/RPG/rpgParty.h"
#include "Game/Sim/simCamera.h"
#include "Render/renderCamera.h"
#include "math/mathVector.h"
#include "support/sampleGameTest.h"

namespace {

class SampleCamera : public SampleClockedGameTest {
protected:
    SampleCamera() { pClassPath = nullptr; }

    // Where a point of the world falls in the camera's view: true when it
    // lies in front of the near plane and inside the clip rectangle.
    static bool InView(const Vector3& p, std::string* pWhy)
    {
        const SimCamera* c = simCamera_pWorldCamera;
        const RenderCamera* rc = c->pRenderCamera;
        const Vector3 d = mathVector_Diff3(p, c->matrix.pos);
        const float ahead = mathVector_Dot3(d, c->matrix.y);
        if (!(ahead > rc->fNear)) {
            *pWhy = "behind the near plane";
            return false;
        }
        const float sx = mathVector_Dot3(d, c->matrix.x) * rc->fFocal / ahead;
        const float sy = mathVector_Dot3(d, c->matrix.z) * rc->fFocal / ahead;
        *pWhy = "at " + std::to_string(sx) + ", " + std::to_string(sy) + " of " + std::to_string(rc->clipHalfWidth) +
                ", " + std::to_string(rc->clipHalfHeight);
        return std::fabs(sx) <= rc->clipHalfWidth && std::fabs(sy) <= rc->clipHalfHeight;
    }

    static void ExpectStartPointsApart(const char* pWhere)
    {
        const GameWorld* w = rpgParty.pCurrent ? rpgParty.pCurrent->GetWorld() : nullptr;
        ASSERT_NE(w, nullptr) << pWhere;
        const float girth = 2.0f * rpgParty.pCurrent->radius;
        ASSERT_GT(w->numStartPoints, 1u) << pWhere;
        for (uint32_t i = 0; i < w->numStartPoints; ++i)
            for (uint32_t k = i + 1; k < w->numStartPoints; ++k) {
                const GameStartPoint &a = w->aStartPoints[i], &b = w->aStartPoints[k];
                if (a.id != b.id) continue;
                const float dx = a.matrix.pos.x - b.matrix.pos.x, dy = a.matrix.pos.y - b.matrix.pos.y;
                EXPECT_GE(std::sqrt(dx * dx + dy * dy), 2.0f * girth)
                    << pWhere << ": entry " << a.id << ", orders " << a.order << " and " << b.order;
            }
    }

    static void ExpectLeadSeenWhole(const char* pWhere)
    {
        const GamePlayer* lead = rpgParty.pCurrent;
        ASSERT_NE(lead, nullptr);
        ASSERT_EQ(simCamera_pWorldCamera->pTarget, lead) << pWhere;
        ASSERT_EQ(simCamera_pWorldCamera->mode, SIMCAMERA_MODE_THIRDPERSON) << pWhere;
        for (float part : {0.0f, 0.5f, 1.0f}) {
            Vector3 p = lead->matrix.pos;
            p.z += lead->height * part;
            std::string why;
            EXPECT_TRUE(InView(p, &why)) << pWhere << ": the lead's point at " << part << " of her height is " << why;
        }
    }

    // The lead, facing on as she entered, walks (is set down step by step) to
    // each spot in turn, and the camera behind her settles there.
    static void ExpectCameraStaysBackAt(std::initializer_list<Vector3> spots, const char* pWhere)
    {
        GamePlayer* lead = rpgParty.pCurrent;
        ASSERT_NE(lead, nullptr);
        for (const Vector3& at : spots) {
            const Vector3 from = lead->matrix.pos;
            for (int step = 1; step <= 8; ++step) {
                const float t = step / 8.0f;
                lead->SetPos({from.x + (at.x - from.x) * t, from.y + (at.y - from.y) * t, 0.0f});
            }
            Frames(30);
            const std::string where = std::string(pWhere) + " at " + std::to_string(static_cast<int>(at.x)) + ", " +
                                      std::to_string(static_cast<int>(at.y));
            EXPECT_GE(simCamera_pWorldCamera->distance, 200.0f) << where << ": the camera is pulled in close";
            ASSERT_NO_FATAL_FAILURE(ExpectLeadSeenWhole(where.c_str()));
        }
    }

    // The camera is turned to look across the room, north and then south, at
    // the lead standing at the spot: it stops at the wall behind her, and
    // stands back far enough that her head is still in the picture.
    static void ExpectHeadSeenLookingAcross(const Vector3& at, const char* pWhere)
    {
        GamePlayer* lead = rpgParty.pCurrent;
        ASSERT_NE(lead, nullptr);
        lead->SetPos(at);
        for (float yaw : {0.0f, 180.0f}) {
            simCamera_pWorldCamera->angles.yaw = yaw;
            Frames(30);
            const std::string where = std::string(pWhere) + ", the camera's yaw " + std::to_string(static_cast<int>(yaw));
            EXPECT_GE(simCamera_pWorldCamera->distance, 90.0f) << where << ": the camera is pulled in close";
            Vector3 head = lead->matrix.pos;
            head.z += lead->height;
            std::string why;
            EXPECT_TRUE(InView(head, &why)) << where << ": her head is " << why;
        }
    }
};

TEST_F(SampleCamera, TheLeadIsSeenWholeAtTheStartOfANewGame)
{
    Frames(30);
    ASSERT_EQ(gameChronicle.curLocation, 0u);
    ASSERT_NO_FATAL_FAILURE(ExpectLeadSeenWhole("the hall"));
    ExpectStartPointsApart("the hall");
}

TEST_F(SampleCamera, TheCameraStaysBackBehindTheLeadInTheCellarAndTheNiche)
{
    Frames(30);
    ASSERT_EQ(gameChronicle.curLocation, 0u);
    // Through the hall's doorway, past the brigand's place, to the townsman's
    // by the far wall.
    ExpectCameraStaysBackAt({{230.0f, 128.0f, 0.0f}, {300.0f, 128.0f, 0.0f}, {360.0f, 128.0f, 0.0f},
                             {420.0f, 128.0f, 0.0f}},
                            "the cellar");
    // From the crypt's entry into its niche, past where its door stands.
    ASSERT_EQ(mainSequence.Jump(1, 0, 0, 0), 1);
    for (int i = 0; i < 100 && gameChronicle.curLocation != 1u; ++i) Frames(1);
    ASSERT_EQ(gameChronicle.curLocation, 1u);
    ExpectCameraStaysBackAt({{290.0f, 96.0f, 0.0f}, {350.0f, 96.0f, 0.0f}, {390.0f, 96.0f, 0.0f}}, "the niche");
}

TEST_F(SampleCamera, LookingAcrossTheCellarAndTheNicheTheCameraShowsTheLeadsHead)
{
    Frames(30);
    ASSERT_EQ(gameChronicle.curLocation, 0u);
    ExpectHeadSeenLookingAcross({360.0f, 128.0f, 0.0f}, "the cellar");
    ASSERT_EQ(mainSequence.Jump(1, 0, 0, 0), 1);
    for (int i = 0; i < 100 && gameChronicle.curLocation != 1u; ++i) Frames(1);
    ASSERT_EQ(gameChronicle.curLocation, 1u);
    ExpectHeadSeenLookingAcross({390.0f, 96.0f, 0.0f}, "the niche");
}

TEST_F(SampleCamera, TheLeadIsSeenWholeOnArrivingInTheCrypt)
{
    Frames(3);
    ASSERT_EQ(gameChronicle.curLocation, 0u);
    // The entry the hall's stairs lead to.
    ASSERT_EQ(mainSequence.Jump(1, 0, 0, 0), 1);
    for (int i = 0; i < 100 && gameChronicle.curLocation != 1u; ++i) Frames(1);
    ASSERT_EQ(gameChronicle.curLocation, 1u);
    // The camera settles behind her: pulled in to the wall at once, never
    // farther out than its orbit.
    Frames(30);
    ASSERT_NO_FATAL_FAILURE(ExpectLeadSeenWhole("the crypt"));
    ExpectStartPointsApart("the crypt");
    // And back up the stairs, to the hall's entry.
    ASSERT_EQ(mainSequence.Jump(0, 0, 0, 0), 1);
    for (int i = 0; i < 100 && gameChronicle.curLocation != 0u; ++i) Frames(1);
    ASSERT_EQ(gameChronicle.curLocation, 0u);
    Frames(30);
    ASSERT_NO_FATAL_FAILURE(ExpectLeadSeenWhole("the hall, back from the crypt"));
}

}  // namespace
