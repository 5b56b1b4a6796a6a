// The player's settings file: `key = value` lines (fullscreen = yes|no,
// scale = N, screenshot-dir = PATH), `#` comments. A missing, unreadable,
// oversized or malformed file never stops the game: the first few bad lines
// are named, the rest counted, and each bad setting keeps its default. Saving
// reads the file again and changes only the lines of the settings that
// change, so edits made meanwhile stay; it writes through a symbolic link to
// its file, keeps that file's mode and an editor's byte-order mark, and
// replaces it in one rename, so a crash never leaves half of one.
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
    const Settings& Values() const { return file_.values; }
    const std::string& Path() const { return path_; }

    // Makes `values` the file's, writing it (and its folder) only when they
    // change. False, with one line, when it cannot be written, or was not
    // read: a file the game could not read is left as it is.
    bool Save(const Settings& values, std::string* error);

private:
    // The file's text as lines, and the settings they give.
    struct Parsed {
        bool byteOrderMark = false;  // kept when the file is written again
        std::vector<std::string> lines;
        Settings values;
    };
    // The file as it is on disk, or nothing when there is none; false, with
    // why, when it cannot be read. Bad lines go to `complaints` when given.
    bool Read(Parsed* parsed, std::vector<std::string>* complaints, std::string* reason) const;
    // `onDisk` with the settings that differ between `values` and the ones
    // last read or saved changed, as text; `onDisk` takes the new values.
    std::string Render(Parsed* onDisk, const Settings& values) const;

    std::string path_;
    Parsed file_;         // the file as read or last written
    std::string unread_;  // why the file there could not be read
};

}  // namespace plat::shell
