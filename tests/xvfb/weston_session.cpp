/*
 * Runs a private weston and reads its output back as pictures, then finds a known picture in them.
 * Start makes the home folder, launches weston there and returns only after one Capture has
 * succeeded, so callers can look at once. Capture runs the screenshooter as a separate client and
 * loads the PNG it leaves in the home's shots folder. BestMatch works on the loaded pixels alone
 * and needs no session.
 */
#include "xvfb/weston_session.h"

#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace xvfb {
namespace {

constexpr const char* kSocket = "corvanel-weston";

std::string ReadFile(const std::string& path) {
    std::ostringstream text;
    // A file that cannot be opened adds nothing to the stream, so the result is an empty string.
    text << std::ifstream(path).rdbuf();
    return text.str();
}

}  // namespace

WestonSession::~WestonSession() { weston_.Stop(); }

// `scale` must not be zero, and both sizes should be multiples of it, since the division drops the
// remainder: 1281 at scale 2 asks for 640, which is 1280 pixels.
bool WestonSession::Start(int width, int height, int scale, std::string* error) {
    for (const char* tool : {"/usr/bin/weston", "/usr/bin/weston-screenshooter"}) {
        if (!std::filesystem::exists(tool)) {
            *error = std::string(tool) + " is missing: install weston";
            return false;
        }
    }
    // Comes before the launch because weston runs in this home and logs there; Capture needs the
    // shots folder.
    if (!home_.Make("weston", {"shots"}, error)) return false;
    std::map<std::string, std::string> environment = Environment();
    environment["WAYLAND_DISPLAY"] = "";
    const std::string log = Home() + "/weston.log";
    // pixman: the headless backend's default renderer draws nothing to read
    // back. Its size is logical: the output's pixels are that times the scale.
    if (!weston_.Start(AsUser({"/usr/bin/weston", "--backend=headless-backend.so", "--use-pixman",
                               "--width=" + std::to_string(width / scale), "--height=" + std::to_string(height / scale),
                               "--scale=" + std::to_string(scale), std::string("--socket=") + kSocket, "--idle-time=0",
                               "--debug", "--log=" + log}),
                       Home(), environment, error)) {
        return false;
    }
    // Ready once its desktop is drawn: a first look shows its panel.
    test_support::RgbImage first;
    // The socket is checked first, so no screenshooter is launched before there is something to
    // connect to.
    if (weston_.WaitUntil([&] { return std::filesystem::exists(home_.Runtime() + "/" + kSocket) && Capture(&first); },
                          60000, 100)) {
        return true;
    }
    *error = (weston_.Running() ? "weston took no clients in 60 s: " : "weston did not start: ") + ReadFile(log);
    return false;
}

std::map<std::string, std::string> WestonSession::Environment() const { return home_.Environment(kSocket); }

// The screenshooter writes its picture into the folder it runs in.
bool WestonSession::Capture(test_support::RgbImage* image) {
    const std::string shots = Home() + "/shots";
    std::error_code ignored;
    // Old pictures go first, so that a PNG found below can only be from this run.
    for (const auto& entry : std::filesystem::directory_iterator(shots, ignored)) {
        std::filesystem::remove(entry.path(), ignored);
    }
    const std::string command = "cd " + ShellQuoted(shots) + " && " +
                                home_.ShellCommand(Environment(), {"timeout", "20", "weston-screenshooter"}) +
                                " >/dev/null 2>&1";
    const int status = std::system(command.c_str());
    // A failed cd, a failed screenshooter and one cut off by timeout (status 124) all end here.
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
            // A cheap filter before the full count: a place where one of these first pixels
            // differs is never counted, however well the rest fits.
            for (int i = 0; i < run && starts; ++i) starts = shown.At(x + i, y) == expected.At(i, 0);
            if (!starts) continue;
            long differing = 0;
            for (int row = 0; row < expected.height; ++row) {
                for (int column = 0; column < expected.width; ++column) {
                    differing += shown.At(x + column, y + row) != expected.At(column, row);
                }
            }
            // The first candidate replaces -1; after that only a smaller count does, so 12, 5, 9
            // leaves 5.
            if (best < 0 || differing < best) best = differing;
            if (best == 0) return 0;
        }
    }
    return best;
}

}  // namespace xvfb
