// Icon 101 in the three forms the builds need: a Windows .ico (16 colours
// with a transparency mask), a C++ table of 0xAARRGGBB pixels for the Linux
// build, and a PNG for the desktop.
#pragma once

#include "canvas.h"

#include <filesystem>
#include <string>

namespace artgen {

// Fails when the picture has more than 15 colours besides black, which the
// mask's clear pixels need.
void WriteIco(const std::filesystem::path& path, const Canvas& icon);

// A source defining corvanel_icon_resources(), giving `icon` under the
// identifier `idName` from res/resource.h.
void WriteIconTableSource(const std::filesystem::path& path, const Canvas& icon, const std::string& idName);

}  // namespace artgen
