// Names of the keys that scripts and recordings speak of, shared by the
// script reader and the recorder so that any recorded session replays.
#pragma once

#include <string>

namespace plat::session {

// Left, Right, Up, Down, Return, Escape, Space, a letter or a digit (any
// case) to its virtual-key code; 0 for any other name.
int VirtualKeyFromName(const std::string& name);
// The script name of a virtual-key code; empty for keys scripts cannot name.
std::string NameOfVirtualKey(int virtualKey);

}  // namespace plat::session
