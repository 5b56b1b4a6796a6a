// What `--help` and `--version` print, laid out the way help2man reads it:
// the keys come first, for the player who only wants to know how to play.
#pragma once

#include <string>

namespace plat::shell {

std::string UsageText();
std::string VersionText();

}  // namespace plat::shell
