#include "session/screenshot_path.h"

#include "core/environment.h"
#include "core/text_file.h"

#include <cstdlib>
#include <filesystem>

namespace plat::session {
namespace {

bool IsFolder(const std::string& path) {
    std::error_code ignored;
    return !path.empty() && std::filesystem::is_directory(path, ignored);
}

// The XDG_PICTURES_DIR line of user-dirs.dirs, as xdg-user-dirs writes it:
// a quoted absolute path or one starting "$HOME/". Read by hand: the one
// library that does it (GLib) is far too much for one line of one file.
std::string PicturesFromUserDirs() {
    std::string config = env::Value(env::Variable::ConfigHome);
    const std::string home = env::Value(env::Variable::Home);
    if (config.empty()) {
        if (home.empty()) return "";
        config = home + "/.config";
    }
    std::string text;
    ReadFailure ignored;
    if (!ReadWholeFile(config + "/user-dirs.dirs", {FileKinds::kRegular, 64 * 1024}, &text, &ignored)) return "";
    const std::string key = "XDG_PICTURES_DIR=";
    for (const std::string_view view : SplitLines(text)) {
        const std::string line(view);
        const size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line.compare(start, key.size(), key) != 0) continue;
        std::string value = line.substr(start + key.size());
        while (!value.empty() && (value.back() == ' ' || value.back() == '\t' || value.back() == '\r'))
            value.pop_back();
        if (value.size() < 2 || value.front() != '"' || value.back() != '"') return "";
        value = value.substr(1, value.size() - 2);
        if (value.rfind("$HOME", 0) == 0) return home.empty() ? "" : home + value.substr(5);
        return value.rfind('/', 0) == 0 ? value : "";
    }
    return "";
}

}  // namespace

std::string ScreenshotFolder(const std::string& chosen) {
    if (!chosen.empty()) return chosen;
    const std::string pictures = env::Value(env::Variable::PicturesDir);
    if (IsFolder(pictures)) return pictures;
    const std::string listed = PicturesFromUserDirs();
    if (IsFolder(listed)) return listed;
    // Where xdg-user-dirs would put it, as the desktop's own tools take it
    // when no user-dirs.dirs names a folder that exists.
    const std::string home = env::Value(env::Variable::Home);
    if (!home.empty() && IsFolder(home + "/Pictures")) return home + "/Pictures";
    // A launcher that cannot tell where it was started sets an empty value:
    // no folder then, rather than the one the game runs in.
    if (const char* start = env::Get(env::Variable::StartDir)) return start[0] == '/' ? start : "";
    std::error_code gone;
    const std::string working = std::filesystem::current_path(gone).string();
    return gone ? "" : working;
}

std::string ScreenshotPath(const std::string& folder, std::time_t when, int number) {
    std::tm local{};
    localtime_r(&when, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    const std::string suffix = number > 1 ? "-" + std::to_string(number) : "";
    return (std::filesystem::path(folder) / ("corvanel-" + std::string(stamp) + suffix + ".png")).string();
}

}  // namespace plat::session
