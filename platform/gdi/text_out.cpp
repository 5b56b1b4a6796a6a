// TextOutA and GetTextExtentPoint32A in the system font.
#include "core/api_call.h"
#include "gdi/gdi_registry.h"
#include "gdi/system_font.h"

#include <windows.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <string_view>

using plat::gdi::DcState;
using plat::gdi::DeviceContext;
using plat::gdi::DrawTarget;
using plat::gdi::GdiRegistry;
using plat::gdi::Glyph;
using plat::gdi::SystemFont;

namespace {

// The arguments are gathered before the entry points check them, so a null text or a length of
// zero or less must become an empty view here.
std::string_view Shown(LPCSTR text, int length) {
    return text && length > 0 ? std::string_view(text, static_cast<size_t>(length)) : std::string_view();
}

// Places the glyph's box from the pen and baseline: with the pen at 10, left 1, baseline 33 and
// top 10, its corner is at (11, 23) in logical coordinates. Only inked pixels are written, so the
// background shows through the rest.
void DrawGlyph(const DrawTarget& target, const Glyph& glyph, int64_t penX, int64_t baselineY, uint32_t ink) {
    const int64_t left = penX + glyph.left, top = baselineY - glyph.top;
    const RECT box = target.ToPixels(plat::gdi::ClampedRect(left, top, left + glyph.width, top + glyph.rows));
    target.ForEachVisiblePixels(box, [&](const RECT& piece) {
        for (int y = piece.top; y < piece.bottom; ++y) {
            // Rows and columns count from the whole box, not from the clipped piece. If the box
            // starts at pixel 11 and the piece at 14, reading begins at ink column 3.
            const uint8_t* row = glyph.ink + static_cast<size_t>(y - box.top) * glyph.width;
            for (int x = piece.left; x < piece.right; ++x) {
                if (row[x - box.left]) plat::WritePixel(target.View(), x, y, ink);
            }
        }
        target.Changed(piece);
    });
}

}  // namespace

BOOL WINAPI TextOutA(HDC dc, int x, int y, LPCSTR text, int length) {
    return plat::Call("TextOutA", FALSE, plat::Args(dc, x, y, Shown(text, length), length), [&] {
        DrawTarget target;
        const DeviceContext* context = GdiRegistry::Get().FindDC(dc);
        // Empty text succeeds before the text pointer or the target is looked at, so a null
        // pointer with length 0 is fine on any live context.
        if (context && length == 0) return TRUE;
        if (!context || !text || length < 0 || !context->Target(&target)) return FALSE;
        const DcState& state = context->state;
        // The whole background first, so no cell covers its neighbour's overhang.
        if (state.backgroundMode == OPAQUE) {
            const int64_t width = SystemFont::TextWidth(text, length);
            // The width is 64-bit, which widens x + width as well; y is cast for the same reason.
            // ClampedRect then brings the edges back into RECT's range.
            target.Fill(plat::gdi::ClampedRect(x, y, x + width, int64_t(y) + SystemFont::kCellHeight),
                        target.Encode(state.backgroundColor));
        }
        // Encoded once for the whole string, as the target does not change during the call.
        const uint32_t ink = target.Encode(state.textColor);
        const int64_t baselineY = int64_t(y) + SystemFont::Baseline();
        // Kept in 64 bits so that a long string starting near the largest int cannot overflow.
        // Advances of 7 and 3 move the pen from x to x + 7 and x + 10, which is also where the
        // background ends.
        int64_t penX = x;
        for (int i = 0; i < length; ++i) {
            const Glyph glyph = SystemFont::GlyphOf(static_cast<unsigned char>(text[i]));
            DrawGlyph(target, glyph, penX, baselineY, ink);
            penX += glyph.advance;
        }
        return TRUE;
    });
}

// Does not ask the context for a target, so text can be measured even when there is nowhere to
// draw.
BOOL WINAPI GetTextExtentPoint32A(HDC dc, LPCSTR text, int length, LPSIZE size) {
    return plat::Call("GetTextExtentPoint32A", FALSE, plat::Args(dc, Shown(text, length), length), [&] {
        const DeviceContext* context = GdiRegistry::Get().FindDC(dc);
        // Null text is accepted with length 0 and measures 0 wide and one cell high.
        if (!context || !size || length < 0 || (!text && length != 0)) return FALSE;
        const int64_t width = SystemFont::TextWidth(text, length);
        // Capped because LONG has 32 bits; a plain cast could turn a huge width negative.
        size->cx = static_cast<LONG>(std::min<int64_t>(width, INT32_MAX));
        size->cy = SystemFont::kCellHeight;
        return TRUE;
    });
}
