#include "shell/settings_file.h"

#include "core/text_file.h"
#include "shell/command_line.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace plat::shell {
namespace {

constexpr const char* kKeys[] = {"fullscreen", "scale", "screenshot-dir"};

std::string Trim(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

// A setting's line split at its first '='; false for blank lines, comments
// and lines without one.
bool SplitSetting(const std::string& line, std::string* key, std::string* value) {
    const std::string trimmed = Trim(line);
    if (trimmed.empty() || trimmed[0] == '#') return false;
    const size_t equals = trimmed.find('=');
    if (equals == std::string::npos) return false;
    *key = Trim(trimmed.substr(0, equals));
    *value = Trim(trimmed.substr(equals + 1));
    return true;
}

// Empty when the value was taken, else why not.
std::string Apply(const std::string& key, const std::string& value, Settings* settings) {
    if (key == "fullscreen") {
        if (value != "yes" && value != "no") return "fullscreen: expected yes or no, got \"" + value + "\"";
        settings->fullscreen = value == "yes";
    } else if (key == "scale") {
        settings->scale = ParseScale(value);
        if (!settings->scale) return "scale: expected a whole number from 1 to 16, got \"" + value + "\"";
    } else if (key == "screenshot-dir") {
        if (value.empty()) return "screenshot-dir: expected a path, got nothing";
        settings->screenshotDir = value;
    } else {
        return "unknown setting \"" + key + "\"";
    }
    return {};
}

std::optional<std::string> ValueText(const std::string& key, const Settings& settings) {
    if (key == "fullscreen" && settings.fullscreen) return *settings.fullscreen ? "yes" : "no";
    if (key == "scale" && settings.scale) return std::to_string(*settings.scale);
    if (key == "screenshot-dir" && settings.screenshotDir) return *settings.screenshotDir;
    return std::nullopt;
}

std::string SystemError(const std::string& path, const char* doing) {
    return "settings " + path + ": cannot " + doing + " (" + std::strerror(errno) + ")";
}

// False with an empty `problem` when there is no file.
bool ReadAll(const std::string& path, std::string* text, std::string* problem) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno != ENOENT) *problem = SystemError(path, "read it");
        return false;
    }
    char buffer[4096];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            *problem = SystemError(path, "read it");
            text->clear();
            ::close(fd);
            return false;
        }
        if (got == 0) break;
        text->append(buffer, static_cast<size_t>(got));
    }
    ::close(fd);
    return true;
}

bool WriteAll(int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t wrote = ::write(fd, text.data() + done, text.size() - done);
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote <= 0) return false;
        done += static_cast<size_t>(wrote);
    }
    return true;
}

// A new file beside the old one, flushed to disk, then renamed over it: the
// file is always either the old text or the new.
bool WriteAtomically(const std::string& path, const std::string& text, std::string* error) {
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    std::error_code ignored;
    std::filesystem::create_directories(folder.parent_path(), ignored);
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        *error = SystemError(path, "create its folder");
        return false;
    }
    std::string temporary = path + ".XXXXXX";
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0) {
        *error = SystemError(path, "save");
        return false;
    }
    const mode_t mask = ::umask(0);
    ::umask(mask);
    bool saved = ::fchmod(fd, 0666 & ~mask) == 0 && WriteAll(fd, text) && ::fsync(fd) == 0;
    int failure = errno;
    if (::close(fd) != 0 && saved) {
        saved = false;
        failure = errno;
    }
    if (saved && ::rename(temporary.c_str(), path.c_str()) != 0) {
        saved = false;
        failure = errno;
    }
    if (!saved) {
        ::unlink(temporary.c_str());
        errno = failure;
        *error = SystemError(path, "save");
        return false;
    }
    // The rename itself reaches the disk with the folder.
    const int folderFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (folderFd >= 0) {
        ::fsync(folderFd);
        ::close(folderFd);
    }
    return true;
}

}  // namespace

std::string SettingsPath(const char* xdgConfigHome, const char* home) {
    std::string base;
    if (xdgConfigHome && xdgConfigHome[0] == '/') {
        base = xdgConfigHome;
    } else if (home && *home) {
        base = std::string(home) + "/.config";
    } else {
        return {};
    }
    return base + "/corvanel/settings";
}

void SettingsFile::Load(std::vector<std::string>* complaints) {
    text_.clear();
    lines_.clear();
    values_ = Settings{};
    if (path_.empty()) return;
    std::string unreadable;
    if (!ReadAll(path_, &text_, &unreadable)) {
        if (!unreadable.empty()) complaints->push_back(unreadable + "; using the defaults");
        return;
    }
    for (const std::string_view view : SplitLines(text_)) {
        const std::string& line = lines_.emplace_back(view);
        const size_t number = lines_.size();
        const std::string trimmed = Trim(line);
        if (trimmed.empty() || trimmed[0] == '#') continue;
        std::string key, value, problem;
        if (!SplitSetting(line, &key, &value)) {
            problem = "expected \"key = value\", got \"" + trimmed + "\"";
        } else {
            // A bad value leaves the setting as it was.
            Settings tried = values_;
            problem = Apply(key, value, &tried);
            if (problem.empty()) values_ = tried;
        }
        if (!problem.empty()) complaints->push_back("settings " + path_ + ":" + std::to_string(number) + ": " + problem);
    }
}

std::string SettingsFile::Render(const Settings& values) const {
    std::vector<std::string> lines = lines_;
    if (lines.empty()) lines.push_back("# Corvanel's settings, kept when they change in play.");
    for (const char* key : kKeys) {
        const std::optional<std::string> value = ValueText(key, values);
        bool placed = false;
        for (auto line = lines.begin(); line != lines.end();) {
            std::string lineKey, lineValue;
            if (!SplitSetting(*line, &lineKey, &lineValue) || lineKey != key) {
                ++line;
                continue;
            }
            // The first line of a key takes its value; other lines of it go.
            if (value && !placed) {
                *line = std::string(key) + " = " + *value;
                placed = true;
                ++line;
            } else {
                line = lines.erase(line);
            }
        }
        if (value && !placed) lines.push_back(std::string(key) + " = " + *value);
    }
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

bool SettingsFile::Save(const Settings& values, std::string* error) {
    if (path_.empty()) {
        *error = "settings: no home folder to keep them in";
        return false;
    }
    const std::string text = Render(values);
    if (text == text_) {
        values_ = values;
        return true;
    }
    if (!WriteAtomically(path_, text, error)) return false;
    text_ = text;
    values_ = values;
    lines_.clear();
    for (const std::string_view line : SplitLines(text_)) lines_.emplace_back(line);
    return true;
}

}  // namespace plat::shell
