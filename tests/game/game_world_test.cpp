// The world: start positions from the shared generator, the walk with
// removals, the player's loss, sprite loading and drawing.
#include <windows.h>

#include <ddraw.h>
#include <gtest/gtest.h>

#include <corvanel/platform_test.h>

#include <utility>
#include <vector>

#include "display/display.h"
#include "game_test_fixture.h"
#include "support/build_paths.h"
#include "world/game_world.h"
#include "world/player.h"
#include "world/random_source.h"

namespace {

using game_test::BitmapFolder;
using game_test::GameTest;
using game_test::ScopedWorkingDirectory;
using Position = std::pair<int, int>;

// Draws start positions as Init does: x first, then y.
std::vector<Position> DrawPositions(RandomSource& random, int count) {
    std::vector<Position> positions;
    for (int i = 0; i < count; ++i) {
        const int x = random.Next() % 600;
        const int y = random.Next() % 200 + 200;
        positions.emplace_back(x, y);
    }
    return positions;
}

std::vector<Position> PositionsOf(const GameWorld& world) {
    std::vector<Position> positions;
    for (const GameObject* object : world.GetObjects()) positions.emplace_back(object->GetX(), object->GetY());
    return positions;
}

TEST(RandomSource, FirstAndSecondPlayOfARun) {
    RandomSource random;  // a new run's generator
    const std::vector<Position> first = DrawPositions(random, 20);
    EXPECT_EQ(first[0], Position(41, 267));
    EXPECT_EQ(first[1], Position(334, 300));
    EXPECT_EQ(first[2], Position(569, 324));
    EXPECT_EQ(first[19], Position(235, 294));
    const std::vector<Position> second = DrawPositions(random, 20);
    EXPECT_EQ(second[0], Position(503, 211));
    EXPECT_EQ(second[1], Position(122, 333));
    EXPECT_EQ(second[2], Position(273, 264));
    EXPECT_EQ(second[19], Position(393, 348));
    for (const Position& p : first) {
        EXPECT_TRUE(p.first >= 0 && p.first < 600 && p.second >= 200 && p.second < 400);
    }
}

// An object whose Update answers from a script and which records its own fate.
class ScriptedObject : public GameObject {
public:
    ScriptedObject(std::vector<int>* updates, std::vector<int>* deletions, int id, int answer)
        : updates_(updates), deletions_(deletions), id_(id), answer_(answer) {}
    ~ScriptedObject() override { deletions_->push_back(id_); }
    int32_t Update() override {
        updates_->push_back(id_);
        return answer_;
    }

private:
    std::vector<int>* updates_;
    std::vector<int>* deletions_;
    int id_;
    int answer_;
};

class WorldTest : public GameTest {
protected:
    std::vector<int> updates;
    std::vector<int> deletions;

    ScriptedObject* Add(GameWorld& world, int id, int answer) {
        auto* object = new ScriptedObject(&updates, &deletions, id, answer);
        world.Append(object);
        return object;
    }
};

TEST_F(WorldTest, InitPlacesTwentyPlayersFromTheSharedGeneratorBeforeLoading) {
    // No bitmaps here: loading fails, but every object exists by then.
    BitmapFolder empty(game_test::AllBitmaps());
    ScopedWorkingDirectory cwd(empty.Path());
    RandomSource expected = RandomSource::Shared();
    GameWorld first;
    EXPECT_FALSE(first.Init());
    EXPECT_EQ(PositionsOf(first), DrawPositions(expected, 20));
    ASSERT_EQ(first.GetObjects().size(), 20u);
    EXPECT_EQ(first.GetPlayer(), first.GetObjects().back());
    for (const GameObject* object : first.GetObjects()) EXPECT_EQ(object->GetType(), 1);
    // A second world in the same run continues the sequence.
    GameWorld second;
    second.Init();
    EXPECT_EQ(PositionsOf(second), DrawPositions(expected, 20));
    first.Clear();
    second.Clear();
}

TEST_F(WorldTest, RemovalDuringTheWalkContinuesWithTheNextObject) {
    GameWorld world;
    Add(world, 1, 0);
    Add(world, 2, -1);
    Add(world, 3, 5);  // any answer but -1 keeps the object
    world.SetPlayer(Add(world, 4, 0));
    EXPECT_EQ(world.Update(), WR_CONTINUE);
    EXPECT_EQ(updates, (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(deletions, (std::vector<int>{2}));
    EXPECT_EQ(world.GetObjects().size(), 3u);
    world.Clear();
    EXPECT_EQ(deletions, (std::vector<int>{2, 1, 3, 4}));
    updates.clear();
    EXPECT_EQ(world.Update(), WR_CONTINUE);
    EXPECT_TRUE(updates.empty());
}

TEST_F(WorldTest, PlayerAskingForRemovalEndsTheStepWithGameOver) {
    GameWorld world;
    Add(world, 1, -1);
    GameObject* player = Add(world, 2, -1);
    world.SetPlayer(player);
    Add(world, 3, 0);
    EXPECT_EQ(world.Update(), WR_OVER);
    EXPECT_EQ(updates, (std::vector<int>{1, 2}));  // 3 is not reached
    EXPECT_EQ(deletions, (std::vector<int>{1}));
    ASSERT_EQ(world.GetObjects().size(), 2u);
    EXPECT_EQ(world.GetObjects().front(), player);
    world.Clear();
}

TEST_F(WorldTest, DestroyingAnUnclearedWorldDeletesItsObjects) {
    {
        GameWorld world;
        Add(world, 1, 0);
        Add(world, 2, 0);
    }
    EXPECT_EQ(deletions, (std::vector<int>{1, 2}));
}

// g_display brought up on a plain window, as the frame does it.
class WorldWithDisplayTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        window = game_test::CreatePlainWindow();
        ASSERT_TRUE(GetDisplay()->Init(window));
        ASSERT_TRUE(GetDisplay()->SetCooperativeLevel(DDSCL_NORMAL));
        ASSERT_TRUE(GetDisplay()->CreateSurfaces());
    }
    void TearDown() override {
        GetDisplay()->ReleaseSurfaces();
        GetDisplay()->Release();
        ::DestroyWindow(window);
        WorldTest::TearDown();
    }
    HWND window = nullptr;
};

// Each frame's file and anchor as the art was drawn: for an object at (x, y)
// the frame's top-left corner lands at (x + dx, y + dy).
struct FrameArt {
    const char* file;
    int dx;
    int dy;
};
constexpr FrameArt kFrameArt[8] = {
    {"p0.bmp", -42, -174}, {"p1.bmp", -56, -167}, {"p2.bmp", -42, -172}, {"p3.bmp", -119, -45},
    {"p4.bmp", -42, -157}, {"p5.bmp", -70, -161}, {"p6.bmp", -48, -163}, {"p7.bmp", -36, -174},
};

// Frames load in order, each anchored as it loads, and the first missing
// file stops the loading: every file is read for its own frame.
TEST_F(WorldWithDisplayTest, LoadingStopsAtTheFirstMissingFrame) {
    for (int missing = 0; missing < 8; ++missing) {
        BitmapFolder folder({kFrameArt[missing].file});
        ScopedWorkingDirectory cwd(folder.Path());
        GameWorld world;
        EXPECT_FALSE(world.Init()) << kFrameArt[missing].file << " missing";
        EXPECT_EQ(world.GetObjects().size(), 20u);
        for (int frame = 0; frame < 8; ++frame) {
            const Surface& sprite = world.GetSprite(frame);
            const bool loaded = frame < missing;
            EXPECT_EQ(sprite.GetKind(), loaded ? SK_BITMAP : SK_NONE) << frame << ", " << missing << " missing";
            EXPECT_EQ(sprite.GetInterface() != nullptr, loaded) << frame << ", " << missing << " missing";
            EXPECT_EQ(sprite.GetHotspotX(), loaded ? kFrameArt[frame].dx : 0) << frame;
            EXPECT_EQ(sprite.GetHotspotY(), loaded ? kFrameArt[frame].dy : 0) << frame;
        }
        world.Clear();
    }
}

COLORREF PixelOf(Surface& surface, int x, int y) {
    HDC dc = nullptr;
    if (!surface.GetDC(&dc)) return CLR_INVALID;
    const COLORREF color = ::GetPixel(dc, x, y);
    surface.ReleaseDC(dc);
    return color;
}

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);

TEST_F(WorldWithDisplayTest, DrawPaintsTheFieldAndEachSpriteByItsAnchor) {
    ScopedWorkingDirectory cwd(build_paths::kRunDir);
    GameWorld world;
    ASSERT_TRUE(world.Init());
    world.Clear();
    auto* character = new Player;
    character->SetX(100);
    character->SetY(400);
    world.Append(character);
    world.SetPlayer(character);

    const int left = 10, top = 20;
    world.Draw(left, top);
    Surface& back = BackBuffer();
    EXPECT_EQ(PixelOf(back, left, top), kBlack);  // the outline
    EXPECT_EQ(PixelOf(back, left + 1, top + 1), kWhite);
    EXPECT_EQ(PixelOf(back, left + 639, top + 479), kBlack);
    EXPECT_EQ(PixelOf(back, left + 640, top + 100), kBlack);  // outside: untouched

    // Frame 0's top-left lands at (x + 58, y + 226) - (42, 174) is its anchor.
    const Surface& sprite = world.GetSprite(0);
    const int spriteLeft = left + 100 - 42, spriteTop = top + 400 - 174;
    HDC spriteDc = nullptr;
    HDC backDc = nullptr;
    ASSERT_TRUE(sprite.GetDC(&spriteDc));
    ASSERT_TRUE(back.GetDC(&backDc));
    int mismatches = 0;
    for (int y = 0; y < sprite.GetHeight(); ++y) {
        for (int x = 0; x < sprite.GetWidth(); ++x) {
            const COLORREF source = ::GetPixel(spriteDc, x, y);
            const COLORREF expected = source == kBlack ? kWhite : source;  // black is the colour key
            const int bx = spriteLeft + x, by = spriteTop + y;
            const bool onOutline = bx == left || by == top || bx == left + 639 || by == top + 479;
            if (!onOutline && ::GetPixel(backDc, bx, by) != expected) ++mismatches;
        }
    }
    const COLORREF anchorAbove = ::GetPixel(backDc, left + 100, top + 399);
    back.ReleaseDC(backDc);
    sprite.ReleaseDC(spriteDc);
    EXPECT_EQ(mismatches, 0);
    EXPECT_NE(anchorAbove, kWhite);

    // The whole back buffer went to the screen, where the window shows it.
    HDC windowDc = ::GetDC(window);
    EXPECT_EQ(::GetPixel(windowDc, left + 100, top + 399), anchorAbove);
    EXPECT_EQ(::GetPixel(windowDc, left + 1, top + 1), kWhite);
    ::ReleaseDC(window, windowDc);
    world.Clear();
}

// An object that shows one fixed frame.
class FrameObject : public GameObject {
public:
    FrameObject(int atX, int atY, int shown) : shown_(shown) {
        SetX(atX);
        SetY(atY);
    }
    int32_t GetFrame() const override { return shown_; }

private:
    int shown_;
};

// One object per frame, each overlapping its neighbours: the field is the
// white play area with its outline, and every frame's picture, by its own
// anchor and without its black, lies over the objects before it.
TEST_F(WorldWithDisplayTest, DrawLaysEveryFrameByItsAnchorLaterObjectsOnTop) {
    ScopedWorkingDirectory cwd(build_paths::kRunDir);
    GameWorld world;
    ASSERT_TRUE(world.Init());
    world.Clear();
    const int left = 10, top = 20;
    std::vector<COLORREF> expected(640 * 480, kWhite);
    for (int x = 0; x < 640; ++x) expected[x] = expected[479 * 640 + x] = kBlack;
    for (int y = 0; y < 480; ++y) expected[y * 640] = expected[y * 640 + 639] = kBlack;
    for (int frame = 0; frame < 8; ++frame) {
        const int x = 130 + 50 * frame, y = 260 + 15 * (frame % 3);
        world.Append(new FrameObject(x, y, frame));
        const Surface& sprite = world.GetSprite(frame);
        HDC spriteDc = nullptr;
        ASSERT_TRUE(sprite.GetDC(&spriteDc));
        for (int sy = 0; sy < sprite.GetHeight(); ++sy) {
            for (int sx = 0; sx < sprite.GetWidth(); ++sx) {
                const COLORREF color = ::GetPixel(spriteDc, sx, sy);
                const int fx = x + kFrameArt[frame].dx + sx, fy = y + kFrameArt[frame].dy + sy;
                if (color != kBlack && fx >= 0 && fx < 640 && fy >= 0 && fy < 480) expected[fy * 640 + fx] = color;
            }
        }
        sprite.ReleaseDC(spriteDc);
    }

    world.Draw(left, top);
    HDC backDc = nullptr;
    ASSERT_TRUE(BackBuffer().GetDC(&backDc));
    int differing = 0;
    for (int y = 0; y < 480; ++y) {
        for (int x = 0; x < 640; ++x)
            differing += ::GetPixel(backDc, left + x, top + y) != expected[y * 640 + x] ? 1 : 0;
    }
    BackBuffer().ReleaseDC(backDc);
    EXPECT_EQ(differing, 0);
    world.Clear();
}

TEST_F(WorldWithDisplayTest, DrawOfAClearedWorldStillShowsTheEmptyField) {
    GameWorld world;
    world.Draw(0, 0);
    EXPECT_EQ(PixelOf(BackBuffer(), 320, 240), kWhite);
    HDC windowDc = ::GetDC(window);
    EXPECT_EQ(::GetPixel(windowDc, 320, 240), kWhite);
    ::ReleaseDC(window, windowDc);
}

}  // namespace
