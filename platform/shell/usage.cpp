/*
 * Supplies the text for the command line's help and version options as plain strings. Both
 * functions build their result from literals alone and return a fresh string, leaving the printing
 * to the caller, so they need no host, settings file or display and can be called at any time.
 * Nothing here is generated from the code it describes.
 */
#include "shell/usage.h"

namespace plat::shell {

// The settings path, its keys and the exit status are stated again by hand, so a change in
// SettingsFile, SettingsPath or the start code has to be repeated here.
std::string UsageText() {
    // Adjacent literals join into one string, so each line needs its own \n or it runs into the
    // next. help2man tells an option from its description by a gap of at least two spaces:
    // --screenshot-dir DIR ends at column 26 and descriptions start at 28, so a longer option
    // would need its description on the next line.
    return "Usage: corvanel [OPTION]...\n"
           "Play Corvanel: a title screen with a menu, then twenty characters who walk\n"
           "and jump together.\n"
           "\n"
           "Options:\n"
           "      --fullscreen          play in full screen, scaled by the largest whole\n"
           "                              number that fits\n"
           "      --window              play in a window\n"
           "      --scale N             the window's scale, 1 to 16 (default: the largest\n"
           "                              that fits the desktop)\n"
           "      --record FILE         write every key and close of the session to FILE\n"
           "      --replay FILE         play back a session written by --record, at real\n"
           "                              speed; it ends where the recording ends\n"
           "      --screenshot-dir DIR  where F12 saves pictures (default: the pictures\n"
           "                              folder, else the folder corvanel started from)\n"
           "      --help                display this help and exit\n"
           "      --version             output version information and exit\n"
           "\n"
           "An option's value may also follow an equals sign (--scale=2). A relative\n"
           "FILE or DIR is taken from the folder corvanel was started from.\n"
           "\n"
           "Keys:\n"
           "  arrows                    move through the menu; walk and jump in play\n"
           "  Enter                     choose\n"
           "  Escape                    go back\n"
           "  Alt+Enter, F11            switch between the window and full screen\n"
           "  F12                       save a screenshot (corvanel-YYYYMMDD-HHMMSS.png)\n"
           "  Alt+F4                    quit\n"
           "\n"
           "Game controllers:\n"
           "  D-pad, left stick         the arrow keys\n"
           "  A, Start                  Enter\n"
           "  B, Back                   Escape\n"
           "\n"
           "Files:\n"
           "  $XDG_CONFIG_HOME/corvanel/settings (by default ~/.config/corvanel/settings)\n"
           "      read at start; the command line overrides it for one run. Lines are\n"
           "      \"key = value\": fullscreen = yes|no, scale = N, screenshot-dir = DIR\n"
           "      (relative to the home folder); # starts a comment. Switching to or from\n"
           "      full screen in play is saved here.\n"
           "\n"
           "Exit status:\n"
           "  0  the game ended normally\n"
           "  2  a bad command line, an unreadable --replay file, or no display\n";
}

// CORVANEL_VERSION has to be a macro for a quoted string, since the compiler joins it to its
// neighbours. The space before it matters too: without it, C++ would read the name as a literal
// suffix.
std::string VersionText() { return "corvanel " CORVANEL_VERSION "\n"; }

}  // namespace plat::shell
