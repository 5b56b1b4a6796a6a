// What `--help` and `--version` print, laid out the way help2man reads it.
#pragma once

#include <string>

namespace plat::shell {

std::string UsageText();
std::string VersionText();

}  // namespace plat::shell
