// A frame drawn on a back buffer the same as the last one, over the last
// one's result, is not copied to the screen again; any other write between
// two frames, on either side, makes the copy happen.
#include "ddraw_fixture.h"

#include "core/region.h"
#include "core/virtual_screen.h"

#include <cctype>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>

namespace {

constexpr RECT kWindow{40, 30, 104, 78};  // 64 x 48
constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kRed = 0xFF0000;
constexpr uint32_t kGreen = 0x00FF00;
constexpr uint32_t kBlue = 0x0000FF;

class RepeatCopyTest : public DirectDrawTest {
public:
    using DirectDrawTest::ClipperFor;
    using DirectDrawTest::Fill;
    using DirectDrawTest::MakeWindow;

    void SetUp() override {
        DirectDrawTest::SetUp();
        primary = Primary();
        window = MakeWindow(kWindow);
        otherWindow = MakeWindow(RECT{kWindow.left + 80, kWindow.top, kWindow.right + 80, kWindow.bottom});
        clipper = ClipperFor(window);
        ASSERT_EQ(primary->SetClipper(clipper), DD_OK);
        // As the game does: a screen-sized back buffer drawn at the window's place.
        back = OffScreen(640, 480);
        ASSERT_EQ(back->SetClipper(clipper), DD_OK);
        // Long opaque runs are copied run by run, short ones by the keyed loop.
        sprite = OffScreen(16, 8);
        ASSERT_EQ(Fill(sprite, RECT{2, 0, 14, 8}, kRed), DD_OK);
        spot = OffScreen(4, 4);
        ASSERT_EQ(Fill(spot, RECT{1, 1, 2, 2}, kGreen), DD_OK);
        DDCOLORKEY black{0, 0};
        ASSERT_EQ(sprite->SetColorKey(DDCKEY_SRCBLT, &black), DD_OK);
        ASSERT_EQ(spot->SetColorKey(DDCKEY_SRCBLT, &black), DD_OK);
    }

    // The field cleared through a device context, an outline included, then
    // the sprites, then the whole back buffer to the screen. True when the
    // copy wrote the screen.
    bool Frame() {
        RECT client{};
        GetWindowRect(window, &client);
        HDC dc = nullptr;
        EXPECT_EQ(back->GetDC(&dc), DD_OK);
        Rectangle(dc, client.left, client.top, client.right, client.bottom);
        EXPECT_EQ(back->ReleaseDC(dc), DD_OK);
        for (int i = 0; i < 3; ++i) {
            RECT to{client.left + spriteX + 12 * i, client.top + 10 + 4 * i, 0, 0};
            to.right = to.left + 16;
            to.bottom = to.top + 8;
            EXPECT_EQ(back->Blt(&to, sprite, nullptr, DDBLT_WAIT | DDBLT_KEYSRC, nullptr), DD_OK);
        }
        RECT to{client.left + 50, client.top + 30, client.left + 54, client.top + 34};
        EXPECT_EQ(back->Blt(&to, spot, nullptr, DDBLT_WAIT | DDBLT_KEYSRC, nullptr), DD_OK);
        if (lateWrite) std::exchange(lateWrite, nullptr)();
        plat::VirtualScreen::Get().TakeDirty();
        EXPECT_EQ(primary->Blt(nullptr, back, nullptr, DDBLT_WAIT, nullptr), DD_OK);
        copied = plat::VirtualScreen::Get().TakeDirty();
        return !plat::RectEmpty(copied);
    }

    // Where the window's pixels on the screen differ from the back buffer's.
    std::string Mismatch() {
        RECT client{};
        GetWindowRect(checked ? checked : window, &client);
        HDC dc = nullptr;
        EXPECT_EQ(back->GetDC(&dc), DD_OK);
        std::string found;
        for (int y = client.top; y < client.bottom && found.empty(); ++y) {
            for (int x = client.left; x < client.right && found.empty(); ++x) {
                const COLORREF c = GetPixel(dc, x, y);
                const uint32_t expected = (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
                if (ScreenPixel(x, y) != expected) found = "(" + std::to_string(x) + ", " + std::to_string(y) + ")";
            }
        }
        EXPECT_EQ(back->ReleaseDC(dc), DD_OK);
        return found;
    }

    IDirectDrawSurface* primary = nullptr;
    IDirectDrawSurface* back = nullptr;
    IDirectDrawSurface* sprite = nullptr;
    IDirectDrawSurface* spot = nullptr;
    IDirectDrawClipper* clipper = nullptr;
    HWND window = nullptr;
    HWND otherWindow = nullptr;  // beside the first, drawn on by no one
    HWND checked = nullptr;      // where Mismatch looks, when not the window drawn in
    int spriteX = 4;
    RECT copied{};  // what the last frame's copy wrote on the screen
    // Written on the back buffer once, after the drawing and before the copy.
    std::function<void()> lateWrite;
};

TEST_F(RepeatCopyTest, TheSameFrameAgainLeavesTheScreenAlone) {
    EXPECT_TRUE(Frame());
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(Frame()) << "frame " << i + 2;
    EXPECT_EQ(Mismatch(), "");
    EXPECT_EQ(ScreenPixel(kWindow.left + 4 + 2, kWindow.top + 10), kRed);
    EXPECT_EQ(ScreenPixel(kWindow.left + 4, kWindow.top + 10), kWhite);
}

TEST_F(RepeatCopyTest, MovedSpritesCopyOnlyWhatTheyAndLaterWritesCover) {
    Frame();
    Frame();
    spriteX = 6;
    ASSERT_TRUE(Frame());
    EXPECT_EQ(Mismatch(), "");
    // The copy onto the screen says exactly what changed: the sprites' old
    // and new places, rows 10 to 26 of the window, from where the first
    // sprite's old red began. The spot drawn after them (rows 30 to 34) and
    // the field's clearing are the same as before.
    EXPECT_EQ(copied.top, kWindow.top + 10);
    EXPECT_EQ(copied.bottom, kWindow.top + 26);
    EXPECT_EQ(copied.left, kWindow.left + 4 + 2);
}

// Any other write between two frames, on either side, reaches the screen.
struct Change {
    const char* name;
    void (*make)(RepeatCopyTest* t);
};

const Change kChanges[] = {
    {"a sprite moved", [](RepeatCopyTest* t) { t->spriteX = 5; }},
    {"the sprite's pixels",
     [](RepeatCopyTest* t) {
         ASSERT_EQ(RepeatCopyTest::Fill(t->sprite, RECT{3, 3, 4, 4}, kGreen), DD_OK);
     }},
    {"the small sprite's pixels",
     [](RepeatCopyTest* t) {
         ASSERT_EQ(RepeatCopyTest::Fill(t->spot, RECT{2, 2, 3, 3}, kBlue), DD_OK);
     }},
    {"the sprite's key",
     [](RepeatCopyTest* t) {
         DDCOLORKEY red{kRed, kRed};
         ASSERT_EQ(t->sprite->SetColorKey(DDCKEY_SRCBLT, &red), DD_OK);
     }},
    {"the back buffer after the drawing",
     [](RepeatCopyTest* t) {
         t->lateWrite = [t] {
             ASSERT_EQ(RepeatCopyTest::Fill(
                           t->back, RECT{kWindow.left + 1, kWindow.top + 1, kWindow.left + 3, kWindow.top + 2}, kBlue),
                       DD_OK);
         };
     }},
    {"the back buffer through a device context after the drawing",
     [](RepeatCopyTest* t) {
         t->lateWrite = [t] {
             HDC dc = nullptr;
             ASSERT_EQ(t->back->GetDC(&dc), DD_OK);
             SetPixel(dc, kWindow.left + 60, kWindow.top + 40, RGB(0, 0, 0xFF));
             ASSERT_EQ(t->back->ReleaseDC(dc), DD_OK);
         };
     }},
    {"the screen under the window",
     [](RepeatCopyTest* t) {
         ASSERT_EQ(t->primary->SetClipper(nullptr), DD_OK);
         ASSERT_EQ(RepeatCopyTest::Fill(t->primary, kWindow, kBlue), DD_OK);
         ASSERT_EQ(t->primary->SetClipper(t->clipper), DD_OK);
     }},
    {"the screen through the window's context",
     [](RepeatCopyTest* t) {
         HDC dc = GetDC(t->window);
         SetPixel(dc, 1, 1, RGB(0, 0, 0xFF));
         ReleaseDC(t->window, dc);
     }},
    {"the clipper following another window",
     [](RepeatCopyTest* t) {
         t->window = t->otherWindow;
         ASSERT_EQ(t->clipper->SetHWnd(0, t->window), DD_OK);
     }},
    {"the screen alone clipped to another window",
     [](RepeatCopyTest* t) {
         // The back buffer is drawn as before; only where the copy goes
         // moves, onto a screen that shows something else there.
         RECT other{};
         GetWindowRect(t->otherWindow, &other);
         ASSERT_EQ(t->primary->SetClipper(nullptr), DD_OK);
         ASSERT_EQ(RepeatCopyTest::Fill(t->primary, other, kBlue), DD_OK);
         ASSERT_EQ(t->primary->SetClipper(t->ClipperFor(t->otherWindow)), DD_OK);
         t->checked = t->otherWindow;
     }},
};

class RepeatCopyChangeTest : public RepeatCopyTest, public ::testing::WithParamInterface<Change> {};

TEST_P(RepeatCopyChangeTest, ReachesTheScreen) {
    Frame();
    ASSERT_FALSE(Frame());
    GetParam().make(this);
    EXPECT_TRUE(Frame());
    EXPECT_EQ(Mismatch(), "");
    // Settled again, the frame after is left alone.
    Frame();
    EXPECT_FALSE(Frame());
    EXPECT_EQ(Mismatch(), "");
}

INSTANTIATE_TEST_SUITE_P(Writes, RepeatCopyChangeTest, ::testing::ValuesIn(kChanges),
                         [](const ::testing::TestParamInfo<Change>& param) {
                             std::string name;
                             for (const char* c = param.param.name; *c; ++c) {
                                 if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
                             }
                             return name;
                         });

}  // namespace
