// The player's settings file: `key = value` lines (fullscreen = yes|no,
// scale = N, screenshot-dir = PATH), `#` comments. A missing, unreadable or
// malformed file never stops the game: each bad line is reported once and its
// setting keeps its default. Saving keeps the player's comments and lines it
// does not know, and replaces the file in one rename, so a crash never leaves
// half of one.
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

    // Reads the file, if any. Each problem is one line in `complaints`:
    // "settings FILE:LINE: reason", or "settings FILE: reason" for the file.
    void Load(std::vector<std::string>* complaints);
    const Settings& Values() const { return values_; }
    const std::string& Path() const { return path_; }

    // Makes `values` the file's, writing it (and its folder) only when its
    // text changes. False, with one line, when it cannot be written.
    bool Save(const Settings& values, std::string* error);

private:
    std::string Render(const Settings& values) const;

    std::string path_;
    std::string text_;                // the file as read or last written
    std::vector<std::string> lines_;  // its lines
    Settings values_;
};

}  // namespace plat::shell
