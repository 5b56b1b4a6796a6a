// What the layer meets and does not offer. The call still returns the API's
// own refusal (DDERR_UNSUPPORTED, a null handle); this says so, once: the
// first time a run meets each gap, one line on stderr names the call and what
// it asked for, so a program that leans on a missing piece is heard of
// instead of drawing less in silence.
#pragma once

#include <functional>
#include <string>

namespace plat {

// `what` names the call and the missing piece ("IDirectDrawSurface::Blt:
// raster operations"); `detail` (the flags asked for, say) follows it on the
// first line only. Later meetings of the same `what` say nothing.
void SayUnsupported(const char* what, const std::string& detail = {});

// Where the lines go instead of stderr; an empty function gives stderr back.
// Tests that call what the layer refuses take them here. ResetAll forgets
// which gaps were met.
void SetUnsupportedSink(std::function<void(const std::string&)> sink);
void ForgetUnsupportedMet();

}  // namespace plat
