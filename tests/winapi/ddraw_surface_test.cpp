// DirectDraw surfaces: creation, descriptions, colour keys, lent device
// contexts, palettes on the primary surface and the flipping chain.
#include "ddraw_fixture.h"

namespace {

using test_platform::Holds;

// Walks a table of surface descriptions through CreateSurface, then tries two calls whose refusal
// comes from the description's size field and from the outer object. Each surface that is made is
// released before the next row, so a live primary from one row cannot change the answer of a later
// one.
TEST_F(DirectDrawTest, CreateSurfaceVariants) {
    struct Case {
        const char* what;
        DWORD flags;
        DWORD caps;
        DWORD width, height;
        HRESULT expected;
        // Rows that leave this out are checked on both our layer and Wine. A row names another
        // value only where the two differ or where just the refusal counts.
        Holds holds = Holds::Everywhere;
    };
    const DWORD sized = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
    // The size rows separate two limits. A side may reach 16384 but not 16385, while 16384 x 16384
    // keeps both sides legal and fails on area alone: 268,435,456 pixels, at 4 bytes each, come to
    // 1 GiB.
    const Case cases[] = {
        {"primary", DDSD_CAPS, DDSCAPS_PRIMARYSURFACE, 0, 0, DD_OK},
        {"primary given a size", sized, DDSCAPS_PRIMARYSURFACE, 10, 10, DDERR_INVALIDPARAMS,
         Holds::OnOurLayer},  // Wine ignores the size
        {"off-screen", sized, DDSCAPS_OFFSCREENPLAIN, 84, 180, DD_OK},
        {"off-screen in system memory", sized, DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY, 3, 3, DD_OK},
        {"off-screen without a size", DDSD_CAPS, DDSCAPS_OFFSCREENPLAIN, 0, 0, DDERR_INVALIDPARAMS},
        {"zero width", sized, DDSCAPS_OFFSCREENPLAIN, 0, 10, DDERR_INVALIDPARAMS},
        {"side over 16384", sized, DDSCAPS_OFFSCREENPLAIN, 16385, 1, DDERR_INVALIDPARAMS, Holds::OnOurLayer},
        {"longest side", sized, DDSCAPS_OFFSCREENPLAIN, 16384, 1, DD_OK},
        // Ours caps a surface's pixels; Wine makes the gigabyte.
        {"more pixels than a surface may hold", sized, DDSCAPS_OFFSCREENPLAIN, 16384, 16384, DDERR_OUTOFMEMORY,
         Holds::OnOurLayer},
        // Wine takes the caps as given.
        {"no caps field", DDSD_WIDTH | DDSD_HEIGHT, DDSCAPS_OFFSCREENPLAIN, 8, 8, DDERR_INVALIDPARAMS,
         Holds::OnOurLayer},
        {"flipping chain at the normal level", DDSD_CAPS | DDSD_BACKBUFFERCOUNT,
         DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX, 0, 0, DDERR_NOEXCLUSIVEMODE},
        {"back buffers without flipping", DDSD_CAPS | DDSD_BACKBUFFERCOUNT, DDSCAPS_PRIMARYSURFACE, 0, 0,
         DDERR_INVALIDPARAMS, Holds::RefusedEverywhere},
        {"a back buffer alone", sized, DDSCAPS_BACKBUFFER, 8, 8, DDERR_INVALIDPARAMS, Holds::OnOurLayer},
    };
    for (const Case& c : cases) {
        DDSURFACEDESC desc{};
        desc.dwSize = sizeof desc;
        desc.dwFlags = c.flags;
        desc.ddsCaps.dwCaps = c.caps;
        desc.dwWidth = c.width;
        desc.dwHeight = c.height;
        // Set for all rows, but it counts only where the flags include DDSD_BACKBUFFERCOUNT. The
        // "primary" row, for one, must succeed with this field filled in and not flagged.
        desc.dwBackBufferCount = 1;
        IDirectDrawSurface* surface = nullptr;
        const HRESULT made = dd->CreateSurface(&desc, &surface, nullptr);
        ExpectAnswer(made, c.expected, c.holds, c.what);
        // Checked even for rows whose answer is not: whatever the implementation decides, a
        // pointer comes back exactly when the call succeeds.
        EXPECT_EQ(surface != nullptr, made == DD_OK) << c.what;
        if (surface) surface->Release();
    }
    DDSURFACEDESC desc = OffScreenDesc(8, 8);
    IDirectDrawSurface* surface = nullptr;
    // The rest of the description is valid, so the wrong structure size is the one reason left for
    // a refusal.
    desc.dwSize = 12;
    EXPECT_EQ(dd->CreateSurface(&desc, &surface, nullptr), DDERR_INVALIDPARAMS);
    desc.dwSize = sizeof desc;
    // A non-null outer object asks for COM aggregation. The device merely serves as a handy
    // non-null pointer here.
    ExpectAnswer(dd->CreateSurface(&desc, &surface, reinterpret_cast<IUnknown*>(dd)), DDERR_INVALIDPARAMS,
                 Holds::RefusedEverywhere, "an outer object");
    EXPECT_EQ(surface, nullptr);
}

// Makes its primaries directly instead of through Primary(), because the fixture would hold its
// own until TearDown and the test has to watch the count reach zero in between.
TEST_F(DirectDrawTest, OnePrimaryAtATime) {
    DDSURFACEDESC desc{};
    desc.dwSize = sizeof desc;
    desc.dwFlags = DDSD_CAPS;
    desc.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE;
    IDirectDrawSurface* first = nullptr;
    IDirectDrawSurface* second = nullptr;
    ASSERT_EQ(dd->CreateSurface(&desc, &first, nullptr), DD_OK);
    // Wine makes a second.
    const HRESULT again = dd->CreateSurface(&desc, &second, nullptr);
    ExpectAnswer(again, DDERR_PRIMARYSURFACEALREADYEXISTS, Holds::OnOurLayer, "a second primary");
    // Where a second primary was made, it has to go before the next creation, and the pointer is
    // cleared so that the later result stands alone.
    if (second) second->Release();
    second = nullptr;
    // Zero shows that the attempt at a second primary left no reference on the first. The creation
    // that follows then shows that the refusal lasts only while a primary is alive.
    EXPECT_EQ(first->Release(), 0u);
    ASSERT_EQ(dd->CreateSurface(&desc, &second, nullptr), DD_OK);
    EXPECT_EQ(second->Release(), 0u);
}

// Copies the last 8 x 8 block of a 4001 x 3001 surface to the screen, so that pixel (4000, 3000)
// lands at (7, 7), where it can be read.
TEST_F(DirectDrawTest, LargeSurfacesStartBlackToTheLastPixel) {
    IDirectDrawSurface* large = OffScreen(4001, 3001);
    IDirectDrawSurface* primary = Primary();
    // The target is coloured first. Otherwise a copy that did nothing could leave a black screen
    // and pass the check for black below.
    ASSERT_EQ(Fill(primary, RECT{0, 0, 8, 8}, 0x123456), DD_OK);
    RECT corner{3993, 2993, 4001, 3001};
    RECT to{0, 0, 8, 8};
    ASSERT_EQ(primary->Blt(&to, large, &corner, DDBLT_WAIT, nullptr), DD_OK);
    EXPECT_EQ(ScreenPixel(7, 7), 0u);
    // Fills just the last pixel and repeats the same copy, which proves that (7, 7) really shows
    // that pixel and that the black read before came from it.
    ASSERT_EQ(Fill(large, RECT{4000, 3000, 4001, 3001}, 0xABCDEF), DD_OK);
    ASSERT_EQ(primary->Blt(&to, large, &corner, DDBLT_WAIT, nullptr), DD_OK);
    EXPECT_EQ(ScreenPixel(7, 7), 0xABCDEFu);
}

TEST_F(DirectDrawTest, SurfaceDescriptions) {
    IDirectDrawSurface* sprite = OffScreen(84, 180);
    DDSURFACEDESC desc{};
    desc.dwSize = sizeof desc;
    ASSERT_EQ(sprite->GetSurfaceDesc(&desc), DD_OK);
    // An exact comparison: a surface without a colour key must not report DDSD_CKSRCBLT. The flag
    // is looked for again once a key is set.
    EXPECT_EQ(desc.dwFlags, static_cast<DWORD>(DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PITCH | DDSD_PIXELFORMAT));
    EXPECT_EQ(desc.dwWidth, 84u);
    EXPECT_EQ(desc.dwHeight, 180u);
    // Rows are packed without padding: 84 pixels of 4 bytes give a pitch of 336 bytes.
    EXPECT_EQ(desc.lPitch, 84 * 4);
    EXPECT_EQ(desc.ddpfPixelFormat.dwRGBBitCount, 32u);
    EXPECT_TRUE(desc.ddsCaps.dwCaps & DDSCAPS_OFFSCREENPLAIN);

    DDCOLORKEY key{3, 3};
    ASSERT_EQ(sprite->SetColorKey(DDCKEY_SRCBLT, &key), DD_OK);
    ASSERT_EQ(sprite->GetSurfaceDesc(&desc), DD_OK);
    EXPECT_TRUE(desc.dwFlags & DDSD_CKSRCBLT);
    EXPECT_EQ(desc.ddckCKSrcBlt.dwColorSpaceLowValue, 3u);

    desc.dwSize = sizeof desc - 1;
    EXPECT_EQ(sprite->GetSurfaceDesc(&desc), DDERR_INVALIDPARAMS);

    // The primary is the screen.
    IDirectDrawSurface* primary = Primary();
    // Puts back the size that the refusal above spoiled. The later calls on this description
    // depend on it.
    desc.dwSize = sizeof desc;
    ASSERT_EQ(primary->GetSurfaceDesc(&desc), DD_OK);
    EXPECT_EQ(desc.dwWidth, static_cast<DWORD>(screenWidth));
    EXPECT_TRUE(desc.ddsCaps.dwCaps & DDSCAPS_PRIMARYSURFACE);
    // PrimaryInMode releases the old primary, so the pointer must be taken again. Where the mode
    // is not offered, the test ends here without failing.
    primary = PrimaryInMode(800, 600, 8);
    if (!primary) return;
    ASSERT_EQ(primary->GetSurfaceDesc(&desc), DD_OK);
    EXPECT_EQ(desc.dwWidth, 800u);
    EXPECT_EQ(desc.dwHeight, 600u);
    DDPIXELFORMAT format{};
    ASSERT_EQ(primary->GetPixelFormat(&format), DD_OK);
    EXPECT_EQ(format.dwRGBBitCount, 8u);
    EXPECT_TRUE(format.dwFlags & DDPF_PALETTEINDEXED8);

    // A surface made from the primary's description has the screen's size.
    desc.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
    // Width and height stay as the primary reported them, 800 x 600. The caps must change, or this
    // would ask for another primary. The pixel format is no longer flagged, so the new surface
    // takes the 8 bits of the screen.
    desc.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN;
    IDirectDrawSurface* back = nullptr;
    ASSERT_EQ(dd->CreateSurface(&desc, &back, nullptr), DD_OK);
    Keep(back);
    DDSURFACEDESC backDesc{};
    backDesc.dwSize = sizeof backDesc;
    ASSERT_EQ(back->GetSurfaceDesc(&backDesc), DD_OK);
    EXPECT_EQ(backDesc.dwWidth, 800u);
    EXPECT_EQ(backDesc.dwHeight, 600u);
    EXPECT_EQ(backDesc.ddpfPixelFormat.dwRGBBitCount, 8u);
}

TEST_F(DirectDrawTest, ColorKeySetGetAndRemove) {
    IDirectDrawSurface* sprite = OffScreen(4, 4);
    DDCOLORKEY key{};
    EXPECT_EQ(sprite->GetColorKey(DDCKEY_SRCBLT, &key), DDERR_NOCOLORKEY);
    // The two ends differ, so reading the key back can tell a stored range from a stored low end.
    DDCOLORKEY set{0x10, 0x20};
    ASSERT_EQ(sprite->SetColorKey(DDCKEY_SRCBLT, &set), DD_OK);
    ASSERT_EQ(sprite->GetColorKey(DDCKEY_SRCBLT, &key), DD_OK);
    EXPECT_EQ(key.dwColorSpaceLowValue, 0x10u);
    // Ours keeps the range; Wine keeps its low end alone.
    if (test_platform::Checked(Holds::OnOurLayer)) {
        EXPECT_EQ(key.dwColorSpaceHighValue, 0x20u);
    }
    const DWORD destinationKey = 0x2;  // only source keys are offered by ours
    ExpectAnswer(sprite->SetColorKey(destinationKey, &set), DDERR_UNSUPPORTED, Holds::OnOurLayer, "a destination key");
    // A null key removes the one that is set, and the surface answers as it did before it had any.
    ASSERT_EQ(sprite->SetColorKey(DDCKEY_SRCBLT, nullptr), DD_OK);
    EXPECT_EQ(sprite->GetColorKey(DDCKEY_SRCBLT, &key), DDERR_NOCOLORKEY);
}

// Follows the loan of a context through its states: none lent, one lent, a second request refused,
// a foreign context refused, and returned. The other surface's context stays lent until the end,
// so one surface's loan must not hinder another's.
TEST_F(DirectDrawTest, LentDeviceContextsComeInPairs) {
    IDirectDrawSurface* surface = OffScreen(16, 16);
    IDirectDrawSurface* other = OffScreen(16, 16);
    HDC dc = nullptr;
    HDC second = nullptr;
    HDC otherDc = nullptr;
    EXPECT_EQ(surface->ReleaseDC(nullptr), DDERR_NODC);
    ASSERT_EQ(surface->GetDC(&dc), DD_OK);
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(surface->GetDC(&second), DDERR_DCALREADYCREATED);
    EXPECT_EQ(second, nullptr);
    ASSERT_EQ(other->GetDC(&otherDc), DD_OK);
    ExpectAnswer(surface->ReleaseDC(otherDc), DDERR_INVALIDPARAMS, Holds::RefusedEverywhere,
                 "not the context this surface lent");

    // The context draws into the surface: white fill, black outline.
    EXPECT_TRUE(Rectangle(dc, 2, 2, 8, 8));
    // Returned before the copy below, because DirectDraw keeps a surface locked while its context
    // is lent.
    ASSERT_EQ(surface->ReleaseDC(dc), DD_OK);
    EXPECT_EQ(surface->ReleaseDC(dc), DDERR_NODC);
    IDirectDrawSurface* primary = Primary();
    RECT whole{0, 0, 16, 16};
    ASSERT_EQ(primary->Blt(&whole, surface, nullptr, DDBLT_WAIT, nullptr), DD_OK);
    // Rectangle leaves out its right and bottom edges, so 2, 2, 8, 8 covers pixels 2 to 7. The
    // outline lies on 2 and 7 and the white on 3 to 6, which puts (4, 4) inside, (2, 2) on the
    // outline and (9, 9) outside, still black from creation.
    EXPECT_EQ(ScreenPixel(4, 4), 0xFFFFFFu);
    EXPECT_EQ(ScreenPixel(2, 2), 0x000000u);
    EXPECT_EQ(ScreenPixel(9, 9), 0x000000u);
    ASSERT_EQ(other->ReleaseDC(otherDc), DD_OK);
}

TEST_F(DirectDrawTest, PaletteOnAnEightBitPrimaryDecidesTheScreenColours) {
    IDirectDrawSurface* primary = PrimaryInMode(640, 480, 8);
    if (!primary) return;
    // The pixels are written once, as index 5. The colour changes seen below come from the palette
    // alone, with nothing drawn again.
    ASSERT_EQ(Fill(primary, RECT{0, 0, 4, 4}, 5), DD_OK);
    PALETTEENTRY entries[256]{};
    entries[5] = PALETTEENTRY{10, 20, 30, 0};
    IDirectDrawPalette* palette = nullptr;
    ASSERT_EQ(dd->CreatePalette(DDPCAPS_8BIT, entries, &palette, nullptr), DD_OK);
    Keep(palette);

    ASSERT_EQ(primary->SetPalette(palette), DD_OK);
    EXPECT_EQ(ScreenColour(1, 1), RGB(10, 20, 30));

    PALETTEENTRY changed{40, 50, 60, 0};
    ASSERT_EQ(palette->SetEntries(0, 5, 1, &changed), DD_OK);
    EXPECT_EQ(ScreenColour(1, 1), RGB(40, 50, 60));

    IDirectDrawPalette* got = nullptr;
    ASSERT_EQ(primary->GetPalette(&got), DD_OK);
    EXPECT_EQ(got, palette);
    // GetPalette added a reference, which is given back here. The palette's first reference
    // belongs to Keep.
    got->Release();

    // Detached, the palette no longer speaks for the screen.
    ASSERT_EQ(primary->SetPalette(nullptr), DD_OK);
    PALETTEENTRY later{1, 2, 3, 0};
    ASSERT_EQ(palette->SetEntries(0, 5, 1, &later), DD_OK);
    // The screen keeps the last colours it was given while the palette was attached, neither
    // taking the new entry nor falling back to black.
    EXPECT_EQ(ScreenColour(1, 1), RGB(40, 50, 60));
    EXPECT_EQ(primary->GetPalette(&got), DDERR_NOPALETTEATTACHED);

    IDirectDrawPalette* small = nullptr;
    ASSERT_EQ(dd->CreatePalette(DDPCAPS_4BIT, entries, &small, nullptr), DD_OK);
    Keep(small);
    EXPECT_EQ(primary->SetPalette(small), DDERR_INVALIDPARAMS) << "16 entries do not fit an 8-bit screen";
}

TEST_F(DirectDrawTest, FourBitPaletteSetsSixteenColours) {
    IDirectDrawSurface* primary = PrimaryInMode(640, 480, 4);
    if (!primary) return;
    // 15 is the highest index that 4 bits can hold, and 7 goes beside it as a pixel whose entry
    // stays black.
    ASSERT_EQ(Fill(primary, RECT{0, 0, 1, 1}, 15), DD_OK);
    ASSERT_EQ(Fill(primary, RECT{1, 0, 2, 1}, 7), DD_OK);
    PALETTEENTRY entries[16]{};
    entries[15] = PALETTEENTRY{255, 255, 255, 0};
    IDirectDrawPalette* palette = nullptr;
    ASSERT_EQ(dd->CreatePalette(DDPCAPS_4BIT, entries, &palette, nullptr), DD_OK);
    Keep(palette);
    ASSERT_EQ(primary->SetPalette(palette), DD_OK);
    EXPECT_EQ(ScreenColour(0, 0), RGB(255, 255, 255));
    // Under the palette PrimaryInMode attached, index 7 would read as RGB(7, 0, 0). Black shows
    // that the new palette replaced all of it, not just entry 15.
    EXPECT_EQ(ScreenColour(1, 0), RGB(0, 0, 0));
}

// The palette itself can be created on a 32-bit screen. What is refused is attaching it to a
// surface whose pixels hold colours.
TEST_F(DirectDrawTest, DirectColourSurfacesTakeNoPalette) {
    PALETTEENTRY entries[256]{};
    IDirectDrawPalette* palette = nullptr;
    ASSERT_EQ(dd->CreatePalette(DDPCAPS_8BIT, entries, &palette, nullptr), DD_OK);
    Keep(palette);
    ExpectAnswer(Primary()->SetPalette(palette), DDERR_NOTPALETTIZED, Holds::RefusedEverywhere, "primary");
    ExpectAnswer(OffScreen(4, 4)->SetPalette(palette), DDERR_NOTPALETTIZED, Holds::RefusedEverywhere, "off-screen");
}

// Adds a flipping chain to the fixture. The front surface from Chain and the surfaces from Next
// are not passed to Keep, so the tests release them themselves, before TearDown counts the objects
// still alive.
class FlippingChainTest : public DirectDrawTest {
protected:
    // The skip comes before the base set-up, so no device exists yet. TearDown returns early for a
    // skipped test and does not miss it.
    void SetUp() override {
        if (!test_platform::Called(kExclusiveLevel)) GTEST_SKIP() << "a chain needs the exclusive level";
        DirectDrawTest::SetUp();
    }

    IDirectDrawSurface* Chain(DWORD backBuffers) {
        window_ = MakeWindow(RECT{0, 0, 640, 480});
        IDirectDrawSurface* front = FlippingChain(window_, backBuffers);
        // Without this, ScreenPixel would call Primary() and ask for a second primary beside the
        // chain's front.
        ReadScreenFrom(front);
        return front;
    }
    // The surface after `surface` in the chain: the back buffer after the
    // front, and after a back buffer the next, which on Windows carries
    // DDSCAPS_FLIP alone.
    static IDirectDrawSurface* Next(IDirectDrawSurface* surface, DWORD wanted = DDSCAPS_BACKBUFFER) {
        DDSCAPS caps{wanted};
        IDirectDrawSurface* next = nullptr;
        // A surface found this way carries a new reference, which the caller must release.
        EXPECT_EQ(surface->GetAttachedSurface(&caps, &next), DD_OK);
        return next;
    }
    HWND window_ = nullptr;
};

TEST_F(FlippingChainTest, BackBufferLivesAsLongAsThePrimaryAndFlipSwaps) {
    IDirectDrawSurface* front = Chain(1);
    ASSERT_NE(front, nullptr);
    DDSURFACEDESC desc{};
    desc.dwSize = sizeof desc;
    ASSERT_EQ(front->GetSurfaceDesc(&desc), DD_OK);
    EXPECT_EQ(desc.dwBackBufferCount, 1u);
    EXPECT_TRUE(desc.ddsCaps.dwCaps & DDSCAPS_FRONTBUFFER);

    IDirectDrawSurface* back = Next(front);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->AddRef(), 3u) << "the chain's, ours, and this one";
    EXPECT_EQ(back->Release(), 2u);
    EXPECT_EQ(back->Release(), 1u);  // ours back; the chain keeps it
    // The test now holds no reference of its own to the back buffer. The pointer is good only
    // until the front is released at the end.
    ASSERT_EQ(back->GetSurfaceDesc(&desc), DD_OK);
    EXPECT_EQ(desc.dwWidth, static_cast<DWORD>(screenWidth));
    EXPECT_TRUE(desc.ddsCaps.dwCaps & DDSCAPS_BACKBUFFER);

    // Flipping exchanges contents while the pointers keep their roles. Front blue and back red
    // become front red after one flip, and blue again after the second, which names its target
    // instead of passing null.
    ASSERT_EQ(Fill(front, RECT{0, 0, 640, 480}, 0x0000FF), DD_OK);
    ASSERT_EQ(Fill(back, RECT{0, 0, 640, 480}, 0xFF0000), DD_OK);
    ASSERT_EQ(front->Flip(nullptr, DDFLIP_WAIT), DD_OK);
    EXPECT_EQ(ScreenPixel(639, 479), 0xFF0000u);
    ASSERT_EQ(front->Flip(back, DDFLIP_WAIT), DD_OK);
    EXPECT_EQ(ScreenPixel(0, 0), 0x0000FFu) << "the old front went to the back";

    EXPECT_EQ(back->Flip(nullptr, DDFLIP_WAIT), DDERR_NOTFLIPPABLE);
    EXPECT_EQ(front->Release(), 0u);
}

TEST_F(FlippingChainTest, ChainOfThreeRotatesAndOutlivedBackBuffersStaySafe) {
    IDirectDrawSurface* front = Chain(2);
    ASSERT_NE(front, nullptr);
    IDirectDrawSurface* first = Next(front);
    IDirectDrawSurface* second = Next(first, DDSCAPS_FLIP);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    ASSERT_EQ(Fill(front, RECT{0, 0, 640, 480}, 1), DD_OK);
    ASSERT_EQ(Fill(first, RECT{0, 0, 640, 480}, 2), DD_OK);
    ASSERT_EQ(Fill(second, RECT{0, 0, 640, 480}, 3), DD_OK);
    // Starting from 1, 2, 3 in front, first and second, the flips give 2, 3, 1, then 3, 1, 2, then
    // 1, 2, 3, then 2, 3, 1. The fourth flip shows that the order repeats after three.
    const uint32_t shown[] = {2, 3, 1, 2};
    for (uint32_t expected : shown) {
        ASSERT_EQ(front->Flip(nullptr, 0), DD_OK);
        EXPECT_EQ(ScreenPixel(5, 5), expected);
    }
    // Gives up only the reference from Next. The chain still holds this buffer until the front
    // goes.
    second->Release();
    // We still hold the first back buffer when the chain goes.
    EXPECT_EQ(front->Release(), 0u);
    // Ours leads nowhere from a back buffer whose chain went; Wine leads on.
    DDSCAPS caps{DDSCAPS_FLIP};
    IDirectDrawSurface* none = nullptr;
    const HRESULT next = first->GetAttachedSurface(&caps, &none);
    ExpectAnswer(next, DDERR_NOTFOUND, test_platform::Holds::OnOurLayer, "after the chain went");
    if (none) none->Release();
    // With the chain gone, ours is the last reference on our layer, so the count must fall to zero
    // there.
    const ULONG left = first->Release();
    if (test_platform::Checked(test_platform::Holds::OnOurLayer)) {
        EXPECT_EQ(left, 0u);
    }
}

// A primary made without the flip caps has no back buffer to find, and Flip refuses it even though
// it is the screen.
TEST_F(DirectDrawTest, PlainSurfacesHaveNothingAttachedAndDoNotFlip) {
    IDirectDrawSurface* primary = Primary();
    DDSCAPS caps{DDSCAPS_BACKBUFFER};
    IDirectDrawSurface* attached = nullptr;
    EXPECT_EQ(primary->GetAttachedSurface(&caps, &attached), DDERR_NOTFOUND);
    EXPECT_EQ(attached, nullptr);
    EXPECT_EQ(primary->Flip(nullptr, DDFLIP_WAIT), DDERR_NOTFLIPPABLE);
}

}  // namespace
