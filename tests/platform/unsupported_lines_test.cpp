// What the layer refuses because it does not offer it: the call returns the
// API's refusal and one line names it, the first time only.
#include "ddraw_fixture.h"

#include <corvanel/platform_test.h>

#include <functional>
#include <string>

namespace {

// Each case is called twice. Both calls must return DDERR_UNSUPPORTED, but the list of lines may
// grow only by one. The two Blt cases show that one method can have several gaps, each with its
// own line.
TEST_F(DirectDrawTest, EachRefusedCallSaysSoOnceWhenFirstMet) {
    IDirectDrawSurface* primary = Primary();
    IDirectDrawSurface* source = OffScreen(16, 16);
    DDCOLORKEY key{};
    struct Case {
        const char* line;  // what the first meeting says
        std::function<HRESULT()> call;
    };
    const Case cases[] = {
        {"IDirectDrawSurface::Blt: raster operations, destination keys and effects: not supported (flags 0x20000)",
         [&] {
             RECT rect{0, 0, 8, 8};
             // Both rectangles are 8 by 8, so stretching cannot be the reason for the refusal. The
             // line gives only the flag at fault, without DDBLT_WAIT.
             return primary->Blt(&rect, source, &rect, DDBLT_WAIT | 0x00020000, nullptr);
         }},
        {"IDirectDrawSurface::Blt: stretching: not supported",
         [&] {
             // 8 by 8 onto 16 by 16, with no flag but the wait, leaves the size as the only thing
             // to refuse.
             RECT to{0, 0, 16, 16}, from{0, 0, 8, 8};
             return primary->Blt(&to, source, &from, DDBLT_WAIT, nullptr);
         }},
        {"IDirectDrawSurface::Flip: flags other than DDFLIP_WAIT: not supported (flags 0x8)",
         [&] { return primary->Flip(nullptr, DDFLIP_WAIT | 0x8); }},
        {"IDirectDrawSurface::GetColorKey: keys other than DDCKEY_SRCBLT: not supported (flags 0x2)",
         [&] { return source->GetColorKey(0x2, &key); }},
        {"IDirectDrawSurface::SetColorKey: keys other than DDCKEY_SRCBLT: not supported (flags 0x2)",
         [&] { return source->SetColorKey(0x2, &key); }},
        {"IDirectDraw::CreateSurface: pixel formats other than the display's: not supported (16 bits asked, the "
         "display has 32)",
         [&] {
             DDSURFACEDESC desc = OffScreenDesc(8, 8);
             // The format is read only if this flag says it is there, so it is added to those the
             // description already has.
             desc.dwFlags |= DDSD_PIXELFORMAT;
             desc.ddpfPixelFormat.dwSize = sizeof desc.ddpfPixelFormat;
             desc.ddpfPixelFormat.dwFlags = DDPF_RGB;
             desc.ddpfPixelFormat.dwRGBBitCount = 16;
             IDirectDrawSurface* made = nullptr;
             const HRESULT result = dd->CreateSurface(&desc, &made, nullptr);
             Keep(made);
             return result;
         }},
    };
    for (const Case& c : cases) {
        // Counted afresh for each case, so lines said by earlier ones do not matter.
        const size_t before = plat::testing::UnsupportedLinesSaid().size();
        EXPECT_EQ(c.call(), DDERR_UNSUPPORTED) << c.line;
        EXPECT_EQ(c.call(), DDERR_UNSUPPORTED) << c.line;
        const std::vector<std::string> said = plat::testing::UnsupportedLinesSaid();
        // Stops the test here on a mismatch: back() needs a list that is not empty, and is the new
        // line only if exactly one was added.
        ASSERT_EQ(said.size(), before + 1) << "expected one line, the first time only, for: " << c.line;
        EXPECT_EQ(said.back(), c.line);
    }
}

TEST(UnsupportedLines, APenStyleNotOfferedIsSaidAndARunStartsAfresh) {
    // Windows' dashed and dotted pen styles, which the layer does not draw.
    constexpr int kDash = 1, kDot = 2;
    // Empties the list, which is compared whole below.
    plat::testing::ResetPlatform();
    EXPECT_EQ(CreatePen(kDash, 1, RGB(1, 2, 3)), nullptr);
    // Also refused, but silently: another style is the same gap, so the one line keeps the number
    // first met, style 1.
    EXPECT_EQ(CreatePen(kDot, 1, RGB(1, 2, 3)), nullptr);
    EXPECT_EQ(CreatePen(PS_SOLID, -1, RGB(1, 2, 3)), nullptr) << "a bad width is refused, and is no gap of the layer";
    const std::vector<std::string> expected{
        "CreatePen: styles other than PS_SOLID and PS_NULL: not supported (style 1)"};
    EXPECT_EQ(plat::testing::UnsupportedLinesSaid(), expected);
    // Forgets what was said, so the dotted style, silent above, now gets the line with its own
    // number, style 2.
    plat::testing::ResetPlatform();
    EXPECT_EQ(CreatePen(kDot, 1, RGB(1, 2, 3)), nullptr);
    const std::vector<std::string> afresh{"CreatePen: styles other than PS_SOLID and PS_NULL: not supported (style 2)"};
    EXPECT_EQ(plat::testing::UnsupportedLinesSaid(), afresh) << "a fresh platform meets each gap anew";
}

}  // namespace
