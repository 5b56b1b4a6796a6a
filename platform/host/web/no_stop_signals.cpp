// The page has no signals: the browser ends it by closing the tab.
#include "core/stop_signals.h"

#include <cstdlib>

namespace plat {

void InstallStopSignals() {}

int StopSignal() { return 0; }

// Not reached: StopSignal() is never set here.
void EndByStopSignal() { std::_Exit(1); }

}  // namespace plat
