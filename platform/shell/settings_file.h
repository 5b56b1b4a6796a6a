// The player's settings file: `key = value` lines (fullscreen = yes|no,
// scale = N, screenshot-dir = PATH), `#` comments. A missing, unreadable,
// oversized or malformed file never stops the game: the first few bad lines
// are named, the rest counted, and each bad setting keeps its default. Saving
// changes only the lines of the settings that change, writes through a
// symbolic link to its file, keeps that file's mode, and replaces it in one
// rename, so a crash never leaves half of one.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace plat::shell {

struct Settings {
    std::optional<bool> fullscreen;
    std::optional<int> scale;
    std::optional<std::string> screenshotDir;
    bool operator==(const Settings&) const = default;
};

// $XDG_CONFIG_HOME/corvanel/settings; an unset, empty or relative
// XDG_CONFIG_HOME means $HOME/.config. Empty when there is no home either.
std::string SettingsPath(const char* xdgConfigHome, const char* home);

class SettingsFile {
public:
    explicit SettingsFile(std::string path) : path_(std::move(path)) {}

    // Reads the file, if any: a regular file of at most 64 KiB. Each problem
    // is one line in `complaints`: "settings FILE:LINE: reason", or
    // "settings FILE: reason" for the file.
    void Load(std::vector<std::string>* complaints);
    const Settings& Values() const { return values_; }
    const std::string& Path() const { return path_; }

    // Makes `values` the file's, writing it (and its folder) only when they
    // change. False, with one line, when it cannot be written, or was not
    // read: a file the game could not read is left as it is.
    bool Save(const Settings& values, std::string* error);

private:
    std::string Render(const Settings& values) const;

    std::string path_;
    std::string text_;                // the file as read or last written
    std::vector<std::string> lines_;  // its lines
    std::string unread_;              // why the file there could not be read
    Settings values_;
};

}  // namespace plat::shell
