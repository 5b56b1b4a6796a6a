// The message boxes shown so far, for the test hooks.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace plat::user {

// (caption, text) of every message box shown since the last reset.
const std::vector<std::pair<std::string, std::string>>& MessageBoxesShown();

}  // namespace plat::user
