/*
 * Builds a temporary home for a compositor and the commands that run inside it as an unprivileged
 * user. Make must succeed before the other methods are useful, because the paths they hand out
 * derive from the two it stores. Whether the test runs as root decides both halves alike: as root,
 * folders are given to kUser and commands are prefixed to switch to that same id; otherwise both
 * stay with the current user.
 */
#include "xvfb/compositor_home.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

namespace xvfb {
namespace {

constexpr uid_t kUser = 65534;  // nobody

// A folder the session's user owns; `mode` as mkdir takes it.
bool MakeOwnedFolder(const std::string& path, mode_t mode) {
    // mkdir makes one level and fails on an existing folder, so a nested folder must come after
    // its parent and a repeated name is an error.
    return mkdir(path.c_str(), mode) == 0 && (geteuid() != 0 || chown(path.c_str(), kUser, kUser) == 0);
}

}  // namespace

std::string ShellQuoted(const std::string& word) {
    std::string quoted = "'";
    // A single quote cannot be escaped inside single quotes, so the word is closed, an escaped
    // quote added and the word reopened: it's becomes 'it'\''s'.
    for (char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

CompositorHome::~CompositorHome() {
    // The path is empty until Make has created the folder, so there is nothing to remove before
    // that.
    if (path_.empty()) return;
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

bool CompositorHome::Make(const std::string& name, const std::vector<std::string>& folders, std::string* error) {
    std::string pattern = "/tmp/corvanel-" + name + "-XXXXXX";
    // mkdtemp writes the chosen name over the X's in place, hence the writable buffer.
    if (!mkdtemp(pattern.data())) {
        *error = "cannot make the session's folder";
        return false;
    }
    // Its real path: kwin matches a client's executable to a desktop file by it.
    std::error_code unresolved;
    path_ = std::filesystem::canonical(pattern, unresolved).string();
    if (unresolved) path_ = pattern;
    runtime_ = path_ + "/run";
    // path_ is already set here, so the destructor also removes a home whose setup fails from this
    // point on.
    bool made = geteuid() != 0 || chown(path_.c_str(), kUser, kUser) == 0;
    // The runtime folder must be the user's own and private, or clients refuse it.
    made = made && MakeOwnedFolder(runtime_, 0700);
    for (const std::string& folder : folders) made = made && MakeOwnedFolder(path_ + "/" + folder, 0755);
    if (!made) *error = "cannot make the session's folders";
    return made;
}

std::vector<std::string> CompositorHome::AsUser(std::vector<std::string> argv) const {
    if (geteuid() != 0) return argv;
    // The ids repeat kUser as text and must change with it; clearing the groups keeps root's
    // supplementary groups from passing to the command.
    std::vector<std::string> prefixed{"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
    prefixed.insert(prefixed.end(), argv.begin(), argv.end());
    return prefixed;
}

std::map<std::string, std::string> CompositorHome::Environment(const std::string& socket) const {
    return {{"HOME", path_},
            {"XDG_RUNTIME_DIR", runtime_},
            {"WAYLAND_DISPLAY", socket},
            {"DISPLAY", ""},
            {"XDG_CONFIG_HOME", path_ + "/config"}};
}

std::string CompositorHome::Staged(const std::string& path) const {
    const std::string folder = path_ + "/staged";
    std::filesystem::create_directories(folder);
    // Only the last part of the path is kept, so two sources of the same name share one
    // destination, where later files overwrite earlier ones.
    const std::string copy = folder + "/" + std::filesystem::path(path).filename().string();
    std::filesystem::copy(path, copy,
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
    return copy;
}

std::string CompositorHome::ShellCommand(const std::map<std::string, std::string>& environment,
                                         const std::vector<std::string>& argv) const {
    std::string command;
    for (const std::string& word : AsUser({"/usr/bin/env"})) command += ShellQuoted(word) + " ";
    // As an ordinary user, A set to "b c" and argv {"ls"} give '/usr/bin/env' A='b c' 'ls'.
    for (const auto& [name, value] : environment) command += name + "=" + ShellQuoted(value) + " ";
    for (const std::string& word : argv) command += ShellQuoted(word) + " ";
    command.pop_back();
    return command;
}

}  // namespace xvfb
