#include "xvfb/weston_session.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace xvfb {
namespace {

constexpr uid_t kUser = 65534;  // nobody: weston refuses to run as root
constexpr const char* kSocket = "corvanel-weston";

std::string Quoted(const std::string& word) {
    std::string quoted = "'";
    for (char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

std::string ReadFile(const std::string& path) {
    std::ostringstream text;
    text << std::ifstream(path).rdbuf();
    return text.str();
}

}  // namespace

WestonSession::~WestonSession() {
    weston_.Stop();
    if (!home_.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(home_, ignored);
    }
}

bool WestonSession::Start(int width, int height, int scale, std::string* error) {
    for (const char* tool : {"/usr/bin/weston", "/usr/bin/weston-screenshooter"}) {
        if (!std::filesystem::exists(tool)) {
            *error = std::string(tool) + " is missing: install weston";
            return false;
        }
    }
    char folder[] = "/tmp/corvanel-weston-XXXXXX";
    if (!mkdtemp(folder)) {
        *error = "cannot make the session's folder";
        return false;
    }
    home_ = folder;
    runtime_ = home_ + "/run";
    if (mkdir(runtime_.c_str(), 0700) != 0 || mkdir((home_ + "/shots").c_str(), 0755) != 0 ||
        (geteuid() == 0 && (chown(home_.c_str(), kUser, kUser) != 0 || chown(runtime_.c_str(), kUser, kUser) != 0 ||
                            chown((home_ + "/shots").c_str(), kUser, kUser) != 0))) {
        *error = "cannot make the session's folders";
        return false;
    }
    std::map<std::string, std::string> environment = Environment();
    environment["WAYLAND_DISPLAY"] = "";
    const std::string log = home_ + "/weston.log";
    // pixman: the headless backend's default renderer draws nothing to read back.
    if (!weston_.Start(AsUser({"/usr/bin/weston", "--backend=headless-backend.so", "--use-pixman",
                               "--width=" + std::to_string(width), "--height=" + std::to_string(height),
                               "--scale=" + std::to_string(scale), std::string("--socket=") + kSocket, "--idle-time=0",
                               "--debug", "--log=" + log}),
                       home_, environment, error)) {
        return false;
    }
    // Ready once its desktop is drawn: a first look shows its panel.
    test_support::RgbImage first;
    if (weston_.WaitUntil([&] { return std::filesystem::exists(runtime_ + "/" + kSocket) && Capture(&first); }, 60000,
                          100)) {
        return true;
    }
    *error = (weston_.Running() ? "weston took no clients in 60 s: " : "weston did not start: ") + ReadFile(log);
    return false;
}

std::vector<std::string> WestonSession::AsUser(std::vector<std::string> argv) const {
    if (geteuid() != 0) return argv;
    std::vector<std::string> prefixed{"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
    prefixed.insert(prefixed.end(), argv.begin(), argv.end());
    return prefixed;
}

std::map<std::string, std::string> WestonSession::Environment() const {
    return {{"HOME", home_},
            {"XDG_RUNTIME_DIR", runtime_},
            {"WAYLAND_DISPLAY", kSocket},
            {"DISPLAY", ""},
            {"XDG_CONFIG_HOME", home_ + "/config"}};
}

std::string WestonSession::Staged(const std::string& path) {
    const std::string folder = home_ + "/staged";
    std::filesystem::create_directories(folder);
    const std::string copy = folder + "/" + std::filesystem::path(path).filename().string();
    std::filesystem::copy(path, copy,
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
    return copy;
}

// The screenshooter writes its picture into the folder it runs in.
bool WestonSession::Capture(test_support::RgbImage* image) {
    const std::string shots = home_ + "/shots";
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(shots, ignored)) {
        std::filesystem::remove(entry.path(), ignored);
    }
    std::string command = "cd " + Quoted(shots) + " && ";
    for (const std::string& word : AsUser({"/usr/bin/env"})) command += Quoted(word) + " ";
    for (const auto& [name, value] : Environment()) command += name + "=" + Quoted(value) + " ";
    command += "timeout 20 weston-screenshooter >/dev/null 2>&1";
    const int status = std::system(command.c_str());
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return false;
    for (const auto& entry : std::filesystem::directory_iterator(shots, ignored)) {
        std::string error;
        if (entry.path().extension() == ".png") return test_support::ReadPng(entry.path(), image, &error);
    }
    return false;
}

long BestMatch(const test_support::RgbImage& shown, const test_support::RgbImage& expected) {
    long best = -1;
    const int run = std::min(expected.width, 16);
    for (int y = 0; y + expected.height <= shown.height; ++y) {
        for (int x = 0; x + expected.width <= shown.width; ++x) {
            bool starts = true;
            for (int i = 0; i < run && starts; ++i) starts = shown.At(x + i, y) == expected.At(i, 0);
            if (!starts) continue;
            long differing = 0;
            for (int row = 0; row < expected.height; ++row) {
                for (int column = 0; column < expected.width; ++column) {
                    differing += shown.At(x + column, y + row) != expected.At(column, row);
                }
            }
            if (best < 0 || differing < best) best = differing;
            if (best == 0) return 0;
        }
    }
    return best;
}

}  // namespace xvfb
