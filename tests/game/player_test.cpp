// A character's per-tick physics and key handling.
#include <windows.h>

#include <gtest/gtest.h>

#include <corvanel/platform_test.h>

#include <vector>

#include "game_test_fixture.h"
#include "world/game_object.h"
#include "world/player.h"

namespace {

using game_test::GameTest;
using plat::testing::SetKeyState;

class PlayerTest : public GameTest {
protected:
    Player player;

    void PlaceAt(int x, int y) {
        player.SetX(x);
        player.SetY(y);
    }
    // Runs ticks until the character is back on the ground; the heights seen
    // on each tick after take-off, landing included.
    std::vector<int> FlightHeights() {
        std::vector<int> heights;
        while (player.IsJumping() && heights.size() < 100) {
            player.Update();
            heights.push_back(player.GetY());
        }
        return heights;
    }
};

TEST_F(PlayerTest, StandingJumpFollowsTheTableAndLandsOnTheEighteenthTick) {
    PlaceAt(100, 400);
    SetKeyState(VK_UP, true);
    player.Update();
    SetKeyState(VK_UP, false);
    // Take-off tick: airborne, but not moved and still showing frame 0.
    EXPECT_TRUE(player.IsJumping());
    EXPECT_EQ(player.GetY(), 400);
    EXPECT_EQ(player.GetFrame(), 0);

    const int expected[] = {368, 340, 316, 296, 280, 268, 260, 256, 256, 260, 268, 280, 296, 316, 340, 368, 400};
    for (int tick = 0; tick < 17; ++tick) {
        player.Update();
        EXPECT_EQ(player.GetY(), expected[tick]) << "tick " << tick + 1;
        EXPECT_EQ(player.GetFrame(), 7) << "tick " << tick + 1;
        EXPECT_TRUE(player.IsJumping()) << "tick " << tick + 1;
    }
    player.Update();
    EXPECT_EQ(player.GetY(), 400);
    EXPECT_EQ(player.GetFrame(), 0);
    EXPECT_FALSE(player.IsJumping());
    EXPECT_EQ(player.GetX(), 100);
}

TEST_F(PlayerTest, UpHeldTakesOffEveryEighteenTicks) {
    PlaceAt(0, 400);
    SetKeyState(VK_UP, true);
    std::vector<int> takeOffTicks;
    for (int tick = 0; tick < 60; ++tick) {
        player.Update();
        // Only a take-off sets -32; the first flight tick already adds gravity.
        if (player.GetVelocityY() == Player::JUMP_SPEED_Y) {
            takeOffTicks.push_back(tick);
            EXPECT_EQ(player.GetY(), 400) << "tick " << tick;
        }
        // The seventeenth tick of a flight is back at 400 but still airborne.
        EXPECT_TRUE(player.IsJumping()) << "tick " << tick;
    }
    EXPECT_EQ(takeOffTicks, (std::vector<int>{0, 18, 36, 54}));
}

TEST_F(PlayerTest, JumpFromStartHeightPeaksAt123AndLandsOnTheTwentyFirstTick) {
    PlaceAt(50, 267);
    SetKeyState(VK_UP, true);
    player.Update();
    SetKeyState(VK_UP, false);
    const std::vector<int> heights = FlightHeights();
    ASSERT_EQ(heights.size(), 21u);
    int peak = heights.front();
    for (int h : heights) peak = h < peak ? h : peak;
    EXPECT_EQ(peak, 123);
    EXPECT_EQ(heights[19], 387);  // the last tick still in the air
    EXPECT_EQ(heights.back(), 400);
}

TEST_F(PlayerTest, WalkingAddsToTheJumpInTheAir) {
    PlaceAt(100, 400);
    SetKeyState(VK_RIGHT, true);
    SetKeyState(VK_UP, true);
    player.Update();
    EXPECT_EQ(player.GetX(), 108);  // take-off tick: only the walking step
    EXPECT_EQ(player.GetVelocityX(), 8);
    SetKeyState(VK_UP, false);
    player.Update();
    EXPECT_EQ(player.GetX(), 124);  // in the air: vx plus the step
    SetKeyState(VK_RIGHT, false);
    player.Update();
    EXPECT_EQ(player.GetX(), 132);  // vx alone
    SetKeyState(VK_LEFT, true);
    player.Update();
    EXPECT_EQ(player.GetX(), 132);  // vx against the step
}

TEST_F(PlayerTest, EveryTakeOffStartsFromRest) {
    PlaceAt(100, 400);
    SetKeyState(VK_RIGHT, true);
    SetKeyState(VK_UP, true);
    player.Update();
    SetKeyState(VK_UP, false);
    SetKeyState(VK_RIGHT, false);
    FlightHeights();  // a jump to the right, landed
    const int landedAt = player.GetX();
    ASSERT_GT(landedAt, 100);

    SetKeyState(VK_UP, true);
    player.Update();
    SetKeyState(VK_UP, false);
    EXPECT_EQ(player.GetVelocityX(), 0);
    FlightHeights();
    EXPECT_EQ(player.GetX(), landedAt);  // a straight jump comes down where it went up
}

TEST_F(PlayerTest, WalkingIsNotClampedAndKeepsTheHeight) {
    PlaceAt(4, 250);
    SetKeyState(VK_LEFT, true);
    player.Update();
    player.Update();
    EXPECT_EQ(player.GetX(), -12);
    EXPECT_EQ(player.GetY(), 250);  // not jumping: no gravity
    EXPECT_FALSE(player.IsJumping());
}

TEST_F(PlayerTest, LeftAndRightTogetherCancel) {
    PlaceAt(300, 400);
    SetKeyState(VK_LEFT, true);
    SetKeyState(VK_RIGHT, true);
    SetKeyState(VK_UP, true);
    player.Update();
    EXPECT_EQ(player.GetVelocityX(), 0);
    EXPECT_EQ(player.GetX(), 300);
    player.Update();
    EXPECT_EQ(player.GetX(), 300);
    EXPECT_EQ(player.GetY(), 368);
}

TEST_F(PlayerTest, KindsAndFrames) {
    GameObject plain;
    EXPECT_EQ(plain.GetType(), 0);
    EXPECT_EQ(plain.GetFrame(), 0);
    EXPECT_EQ(plain.Update(), 0);
    EXPECT_EQ(player.GetType(), 1);
    EXPECT_EQ(player.Update(), 0);
}

}  // namespace
