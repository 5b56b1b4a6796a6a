// The end of the run when the X display goes away under it: the server
// stopped, or it killed the game's connection (xkill). Xlib's own answer is
// exit(), whose handlers and destructors then talk to the dead connection
// again, and one of SDL's waits for a reply spins there for ever. Instead
// the run ends at once through EndForLostDisplay (host/backend.h): one line,
// the recording whole, status 1.
//
// LIMITATIONS: Xlib's handler for a broken connection is one for the whole
// process, so every X connection the program holds (SDL's, any other)
// ends the run the same way.
#pragma once

namespace plat::host {

// Once X11 is up: from then on a broken connection ends the run.
void EndRunWhenXDisplayGoes();

}  // namespace plat::host
