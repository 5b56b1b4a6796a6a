#include "shell/settings_file.h"

#include "core/quoted_text.h"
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

// A settings file is a few lines; a larger one is not the player's settings.
constexpr size_t kMaxFileBytes = 64 * 1024;
// Bad lines named one by one; past these, only their count.
constexpr size_t kMaxComplaints = 5;
// Symbolic links followed to the file a save replaces, as the kernel allows.
constexpr int kMaxLinks = 40;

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
        if (value != "yes" && value != "no") return "fullscreen: expected yes or no, got " + Quoted(value);
        settings->fullscreen = value == "yes";
    } else if (key == "scale") {
        settings->scale = ParseScale(value);
        if (!settings->scale) return "scale: expected a whole number from 1 to 16, got " + Quoted(value);
    } else if (key == "screenshot-dir") {
        if (value.empty()) return "screenshot-dir: expected a path, got nothing";
        settings->screenshotDir = value;
    } else {
        return "unknown setting " + Quoted(key);
    }
    return {};
}

std::optional<std::string> ValueText(const std::string& key, const Settings& settings) {
    if (key == "fullscreen" && settings.fullscreen) return *settings.fullscreen ? "yes" : "no";
    if (key == "scale" && settings.scale) return std::to_string(*settings.scale);
    if (key == "screenshot-dir" && settings.screenshotDir) return *settings.screenshotDir;
    return std::nullopt;
}

void CopySetting(const std::string& key, const Settings& from, Settings* to) {
    if (key == "fullscreen") to->fullscreen = from.fullscreen;
    if (key == "scale") to->scale = from.scale;
    if (key == "screenshot-dir") to->screenshotDir = from.screenshotDir;
}

std::string SystemError(const std::string& path, const char* doing) {
    return "settings " + path + ": cannot " + doing + " (" + std::strerror(errno) + ")";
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

// The file a save replaces: the settings path, or the file its symbolic
// links lead to, so that a link into the player's dotfiles stays a link.
bool SaveTarget(const std::string& path, std::string* target, std::string* error) {
    std::filesystem::path at = path;
    for (int links = 0;; ++links) {
        struct stat info {};
        if (::lstat(at.c_str(), &info) != 0) {
            if (errno != ENOENT) {
                *error = SystemError(path, "save");
                return false;
            }
            break;  // a new file
        }
        if (!S_ISLNK(info.st_mode)) {
            if (S_ISREG(info.st_mode)) break;
            *error = "settings " + path + ": cannot save (not a regular file)";
            return false;
        }
        std::error_code failed;
        const std::filesystem::path next = std::filesystem::read_symlink(at, failed);
        if (failed || links == kMaxLinks) {
            if (!failed) failed = std::make_error_code(std::errc::too_many_symbolic_link_levels);
            *error = "settings " + path + ": cannot save (" + failed.message() + ")";
            return false;
        }
        at = at.parent_path() / next;  // an absolute link replaces the whole
    }
    *target = at.string();
    return true;
}

// The folder a new file goes in, made as the player's own when missing.
bool MakeFolder(const std::filesystem::path& folder, std::string* reason) {
    struct stat info {};
    if (::stat(folder.c_str(), &info) == 0) return true;
    std::error_code failed;
    std::filesystem::create_directories(folder.parent_path(), failed);
    if (failed) {
        *reason = failed.message();
        return false;
    }
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        *reason = std::strerror(errno);
        return false;
    }
    return true;
}

// A new file beside the old one, with its mode, flushed to disk, then
// renamed over it: the file is always either the old text or the new.
bool WriteAtomically(const std::string& target, const std::string& text, const std::string& path, std::string* error) {
    const std::filesystem::path folder = std::filesystem::path(target).parent_path();
    std::string reason;
    if (!MakeFolder(folder, &reason)) {
        *error = "settings " + path + ": cannot create its folder (" + reason + ")";
        return false;
    }
    struct stat old {};
    mode_t mode;
    if (::stat(target.c_str(), &old) == 0) {
        mode = old.st_mode & 07777;
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    std::string temporary = target + ".XXXXXX";
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0) {
        *error = SystemError(path, "save");
        return false;
    }
    bool saved = ::fchmod(fd, mode) == 0 && WriteAll(fd, text) && ::fsync(fd) == 0;
    int failure = errno;
    if (::close(fd) != 0 && saved) {
        saved = false;
        failure = errno;
    }
    if (saved && ::rename(temporary.c_str(), target.c_str()) != 0) {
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
    const int folderFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd >= 0) {
        ::fsync(folderFd);
        ::close(folderFd);
    }
    return true;
}

// The lines that set `key` to a value the game takes; the last one decides.
std::vector<size_t> LinesSetting(const std::vector<std::string>& lines, const std::string& key) {
    std::vector<size_t> found;
    for (size_t i = 0; i < lines.size(); ++i) {
        std::string lineKey, value;
        Settings tried;
        if (SplitSetting(lines[i], &lineKey, &value) && lineKey == key && Apply(key, value, &tried).empty()) {
            found.push_back(i);
        }
    }
    return found;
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
    file_ = Parsed{};
    unread_.clear();
    if (path_.empty()) return;
    std::string reason;
    if (!Read(&file_, complaints, &reason)) {
        unread_ = reason;
        complaints->push_back("settings " + path_ + ": cannot read it (" + unread_ + "); using the defaults");
        return;
    }
}

bool SettingsFile::Read(Parsed* parsed, std::vector<std::string>* complaints, std::string* reason) const {
    *parsed = Parsed{};
    std::string text;
    ReadFailure failure;
    if (!ReadWholeFile(path_, {FileKinds::kRegular, kMaxFileBytes}, &text, &failure)) {
        if (failure.missing) return true;
        *reason = failure.reason;
        return false;
    }
    const std::string_view body = WithoutByteOrderMark(text);
    parsed->byteOrderMark = body.size() != text.size();
    size_t bad = 0;
    for (const std::string_view view : SplitLines(body)) {
        const std::string& line = parsed->lines.emplace_back(view);
        const size_t number = parsed->lines.size();
        const std::string trimmed = Trim(line);
        if (trimmed.empty() || trimmed[0] == '#') continue;
        std::string key, value, problem;
        if (!SplitSetting(line, &key, &value)) {
            problem = "expected \"key = value\", got " + Quoted(trimmed);
        } else {
            // A bad value leaves the setting as it was.
            Settings tried = parsed->values;
            problem = Apply(key, value, &tried);
            if (problem.empty()) parsed->values = tried;
        }
        if (problem.empty()) continue;
        if (++bad <= kMaxComplaints && complaints) {
            complaints->push_back("settings " + path_ + ":" + std::to_string(number) + ": " + problem);
        }
    }
    if (bad > kMaxComplaints && complaints) {
        complaints->push_back("settings " + path_ + ": " + std::to_string(bad - kMaxComplaints) +
                              " more bad lines, ignored as well");
    }
    return true;
}

std::string SettingsFile::Render(Parsed* onDisk, const Settings& values) const {
    std::vector<std::string>& lines = onDisk->lines;
    if (lines.empty()) lines.push_back("# Corvanel's settings, kept when they change in play.");
    for (const char* key : kKeys) {
        const std::optional<std::string> value = ValueText(key, values);
        // Only what changed in play is written; every other line stays as it
        // is on disk now, edits made while the game ran among them.
        if (value == ValueText(key, file_.values)) continue;
        const std::vector<size_t> setting = LinesSetting(lines, key);
        if (value && setting.empty()) {
            lines.push_back(std::string(key) + " = " + *value);
        } else if (value) {
            lines[setting.back()] = std::string(key) + " = " + *value;
        } else {
            for (auto line = setting.rbegin(); line != setting.rend(); ++line) lines.erase(lines.begin() + *line);
        }
        CopySetting(key, values, &onDisk->values);
    }
    std::string text = onDisk->byteOrderMark ? std::string(kByteOrderMark) : std::string();
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

bool SettingsFile::Save(const Settings& values, std::string* error) {
    if (path_.empty()) {
        *error = "settings: no home folder to keep them in";
        return false;
    }
    if (values == file_.values) return true;
    // What could not be read cannot be kept: the file stays as the player left it.
    if (!unread_.empty()) {
        *error = "settings " + path_ + ": not saved, as it could not be read (" + unread_ + ")";
        return false;
    }
    std::string target;
    if (!SaveTarget(path_, &target, error)) return false;
    // The file as it is now, read as at the start: the player may have
    // edited it while playing.
    Parsed onDisk;
    std::string reason;
    if (!Read(&onDisk, nullptr, &reason)) {
        *error = "settings " + path_ + ": not saved, as it could not be read (" + reason + ")";
        return false;
    }
    const std::string text = Render(&onDisk, values);
    if (!WriteAtomically(target, text, path_, error)) return false;
    file_ = std::move(onDisk);
    return true;
}

}  // namespace plat::shell
