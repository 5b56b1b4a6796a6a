// What the player chose for this run: the settings file's values, overridden
// by the command line. The entry fills them in before the host starts; a
// backend reads them and reports the choices the player changes while playing
// (full screen toggled), which the shell then keeps in the settings file.
#pragma once

#include <functional>
#include <string>

namespace plat {

struct PlayerOptions {
    bool fullscreen = false;
    // Window scale; 0: the largest whole number at which the window fits.
    int windowScale = 0;
    // Where F12 saves pictures; empty: the pictures folder, else the start folder.
    std::string screenshotDir;
};

// The options of this run; defaults until the entry sets them.
const PlayerOptions& CurrentPlayerOptions();
void SetPlayerOptions(const PlayerOptions& options);

// A backend calls this when the player changes a choice that lasts (full
// screen on or off); whoever set a listener (the shell) keeps it.
void PlayerChangedOptions(const PlayerOptions& options);
void SetPlayerOptionsListener(std::function<void(const PlayerOptions&)> listener);

}  // namespace plat
