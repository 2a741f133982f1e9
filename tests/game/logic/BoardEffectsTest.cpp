// The table's effects: particle motion by game speed, the burst over a row, the two
// sparkle passes as the recording image sees them, and the backdrops' fades.
#include <gtest/gtest.h>

#include <vector>

#include "framework/graphics/Graphics.h"
#include "framework/util/RandomGenerator.h"
#include "game/logic/HovBackdrop.h"
#include "game/logic/HovBoardEffects.h"
#include "game/logic/HovGlobals.h"
#include "tests/support/DrawingFakes.h"

namespace {

TEST(BoardEffectsTest, ParticlesFallFasterAndChangeFramesSoonerAtHigherSpeeds) {
    struct Case {
        float speed;
        float growth;
        int steps;
    } cases[] = {{0.0f, 0.007f, 10}, {0.5f, 0.007f, 10}, {0.75f, 0.012f, 8}, {1.0f, 0.017f, 5}};
    for (const Case& c : cases) {
        std::vector<Particle> effects(1);
        effects[0].x = 10.0f;
        effects[0].vx = 0.5f;
        effects[0].vy = -1.0f;
        HovEffects::StepParticles(effects, c.speed);
        EXPECT_FLOAT_EQ(effects[0].x, 10.5f) << c.speed;
        EXPECT_FLOAT_EQ(effects[0].y, -1.0f) << c.speed;  // moved before the speed grew
        EXPECT_FLOAT_EQ(effects[0].vy, -1.0f + c.growth) << c.speed;
        int updates = 1;
        while (effects[0].frame == 0 && updates < 100) {
            HovEffects::StepParticles(effects, c.speed);
            ++updates;
        }
        EXPECT_EQ(updates, c.steps) << c.speed;
        EXPECT_EQ(effects[0].tick, 0) << c.speed;
        // Gone when it reaches frame 19: 19 frames of `steps` updates in all.
        while (!effects.empty() && updates < 1000) {
            HovEffects::StepParticles(effects, c.speed);
            ++updates;
        }
        EXPECT_EQ(updates, 19 * c.steps) << c.speed;
    }
}

TEST(BoardEffectsTest, ARowBurstCoversItsCardsWithTwoParticlesAPoint) {
    // Cards of 50 x 70: rows 17 apart, five rows; the top and bottom rows are split in
    // 2n steps (the last one snapped to the right edge), the middle ones hold the two
    // ends only.
    const struct {
        int n;
        size_t particles;
    } cases[] = {{1, 24}, {2, 32}, {3, 40}, {4, 48}};
    for (const auto& c : cases) {
        std::vector<Particle> effects;
        HovEffects::BurstOverRow(effects, 100, 200, c.n, 50, 70, 3, 1);
        EXPECT_EQ(effects.size(), c.particles) << c.n;
        const int x1 = 100 + 70 * c.n + 50 - 72;
        for (const Particle& p : effects) {
            EXPECT_GE(p.x, 100.0f);
            EXPECT_LE(p.x, static_cast<float>(x1));
            EXPECT_GE(p.y, 200.0f);
            EXPECT_LE(p.y, 268.0f);
            EXPECT_EQ(p.frame, 0);
        }
        // Colour a then colour b at each point, the last point on the far corner.
        EXPECT_EQ(effects[0].row, 3);
        EXPECT_EQ(effects[1].row, 1);
        EXPECT_FLOAT_EQ(effects.back().x, static_cast<float>(x1));
        EXPECT_FLOAT_EQ(effects.back().y, 268.0f);
    }
}

TEST(BoardEffectsTest, ARowBurstDrawsJitterInOrderAndSlowsTheCorners) {
    Tamo::SeedRandom(77);
    std::vector<Particle> effects;
    HovEffects::BurstOverRow(effects, 0, 0, 1, 50, 70, 2, 0);
    Tamo::RandomGenerator replay;
    replay.Seed(77);
    // The first particle: a corner of the top row, jitter x1.5 in both directions.
    const float jx =
        static_cast<float>(static_cast<int>(replay.NextBelow(301)) - 150) / 1000.0f * 1.5f;
    const float jy =
        static_cast<float>(static_cast<int>(replay.NextBelow(301)) - 150) / 1000.0f * 1.5f;
    EXPECT_FLOAT_EQ(effects[0].vx, (jx - 0.35f) * 0.7138f);
    EXPECT_FLOAT_EQ(effects[0].vy, (jy - 0.6f) * 0.7138f);
    // The next point of the top row is no corner and no edge column.
    replay.NextBelow(301);
    replay.NextBelow(301);
    const float jx2 =
        static_cast<float>(static_cast<int>(replay.NextBelow(301)) - 150) / 1000.0f * 1.5f;
    const float jy2 = static_cast<float>(static_cast<int>(replay.NextBelow(301)) - 150) / 1000.0f;
    EXPECT_FLOAT_EQ(effects[2].x, 24.0f);
    EXPECT_FLOAT_EQ(effects[2].vx, (jx2 + 24.0f / 48.0f * 0.7f - 0.35f) * 0.86f);
    EXPECT_FLOAT_EQ(effects[2].vy, (jy2 - 0.6f) * 0.86f);
}

TEST(BoardEffectsTest, TinyCardsStillAdvanceTheBurst) {
    std::vector<Particle> effects;
    HovEffects::BurstOverRow(effects, 0, 0, 4, 3, 4, 0, 1);
    EXPECT_FALSE(effects.empty());
    EXPECT_LT(effects.size(), 1000u);
}

TEST(BoardEffectsTest, TheSparklePassesUseTheirPicturesAndAlphas) {
    TamoTest::Picture tinted(19 * 8, 10 * 8);
    TamoTest::Picture additive(19 * 8, 10 * 8);
    for (Tamo::Image* p :
         {static_cast<Tamo::Image*>(&tinted), static_cast<Tamo::Image*>(&additive)}) {
        p->celRows = 10;
        p->celColumns = 19;
    }
    std::vector<Particle> effects(2);
    effects[0].x = 10.7f;
    effects[0].y = 20.2f;
    effects[0].frame = 3;
    effects[0].row = 5;
    effects[1].x = 30.0f;
    effects[1].y = 40.0f;
    effects[1].frame = 18;
    effects[1].row = 9;

    TamoTest::RecordingImage canvas(800, 600);
    Tamo::Graphics g(&canvas);
    HovEffects::DrawParticles(g, effects, &tinted, &additive, false);
    std::vector<TamoTest::DrawnCall> draws = canvas.Named("DrawImage");
    ASSERT_EQ(draws.size(), 5u);  // two tinted, three additive (row 5 twice)
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(draws[i].image, &tinted);
        EXPECT_EQ(draws[i].mode, Tamo::DRAWMODE_NORMAL);
        EXPECT_EQ(draws[i].color, Tamo::Color(255, 255, 255, 144));
    }
    EXPECT_EQ(draws[0].x, 10);
    EXPECT_EQ(draws[0].y, 20);
    EXPECT_EQ(draws[0].rect, Tamo::Rect(3 * 8, 5 * 8, 8, 8));
    for (int i = 2; i < 5; ++i) {
        EXPECT_EQ(draws[i].image, &additive);
        EXPECT_EQ(draws[i].mode, Tamo::DRAWMODE_ADDITIVE);
    }
    EXPECT_EQ(draws[2].rect, draws[3].rect);
    EXPECT_EQ(draws[4].rect, Tamo::Rect(18 * 8, 9 * 8, 8, 8));

    // While the payout backdrop shows, only the additive pass.
    canvas.calls.clear();
    HovEffects::DrawParticles(g, effects, &tinted, &additive, true);
    draws = canvas.Named("DrawImage");
    ASSERT_EQ(draws.size(), 3u);
    for (const auto& d : draws)
        EXPECT_EQ(d.image, &additive);
    EXPECT_EQ(g.GetDrawMode(), Tamo::DRAWMODE_NORMAL);  // the state comes back
}

class BackdropTest : public ::testing::Test {
protected:
    void TearDown() override { PauseCounter = 0; }
};

TEST_F(BackdropTest, AShownBackdropFadesInToItsFullAlphaAndStops) {
    HovBackdrop backdrop;
    EXPECT_FALSE(backdrop.visible);
    backdrop.Update();
    EXPECT_EQ(backdrop.GetAlpha(), 0);  // hidden: no fade
    backdrop.Show();
    backdrop.Update();
    EXPECT_EQ(backdrop.GetAlpha(), 6);
    backdrop.Alpha = 160;
    backdrop.Update();
    EXPECT_EQ(backdrop.GetAlpha(), 162);
    backdrop.Update();
    EXPECT_EQ(backdrop.GetAlpha(), 162);
    PauseCounter = 1;
    backdrop.StartHide();
    backdrop.Update();
    EXPECT_EQ(backdrop.GetAlpha(), 162);  // stands still in a pause
}

TEST_F(BackdropTest, AHiddenBackdropFadesOutAndGoesAtOnceFromALowAlpha) {
    HovBackdrop backdrop;
    backdrop.Show();
    backdrop.Alpha = 20;
    backdrop.StartHide();
    backdrop.Update();
    EXPECT_EQ(backdrop.GetAlpha(), 14);
    EXPECT_TRUE(backdrop.visible);
    backdrop.Alpha = 4;
    backdrop.Update();
    EXPECT_EQ(backdrop.GetAlpha(), 0);
    EXPECT_FALSE(backdrop.visible);
    EXPECT_FALSE(backdrop.IsHiding());
}

TEST_F(BackdropTest, ThePanelClipsItsCorners) {
    HovBackdrop backdrop;
    backdrop.SetBounds(0, 0, 40, 30);
    backdrop.Alpha = 90;
    TamoTest::RecordingImage canvas(100, 100);
    Tamo::Graphics g(&canvas);
    backdrop.Draw(g);
    const std::vector<TamoTest::DrawnCall> fills = canvas.Named("FillRect");
    ASSERT_EQ(fills.size(), 1u);
    EXPECT_EQ(fills[0].rect, Tamo::Rect(1, 1, 38, 28));
    EXPECT_EQ(fills[0].color, Tamo::Color(0, 0, 0, 90));
    EXPECT_EQ(canvas.Named("DrawLine").size(), 4u);
}

}  // namespace
