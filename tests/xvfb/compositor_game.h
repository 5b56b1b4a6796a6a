// The game under a compositor session of these tests (sway, weston, kwin,
// mutter): started as the session's user, looked for on its output, and the
// outcomes every session checks alike: an F12 picture saved, and the end when
// the compositor goes.
#pragma once

#include "support/build_paths.h"
#include "support/child_process.h"
#include "support/png_image.h"

#include <filesystem>
#include <functional>
#include <map>
#include <string>

namespace xvfb {

// What the file at `path` holds; empty when there is none.
std::string ReadFile(const std::string& path);

// An output of a whole scale that the game's window is shown on, and how the
// picture shows there: each of its pixels a square of `block` pixels.
struct WholeScaleOutput {
    int width, height, scale;
    const char* windowScale;  // CORVANEL_SCALE, empty: left to the game
    int block;
};
// At 1 the window, left to itself, takes the largest whole block at which it
// fits the output; at 2, CORVANEL_SCALE=1 gives it twice the output's pixels.
inline constexpr WholeScaleOutput kWholeScaleOutputs[] = {
    {1280, 720, 1, "", 1},
    {2560, 1440, 2, "1", 2},
};

// This process's LSAN_OPTIONS with the suppressions file it names replaced
// by the copy `stage` makes of it: the file lies in the source tree, which a
// session's user may not be allowed to read, and a leak check that cannot
// read it fails the run. Empty when no suppressions are named.
std::string LeakOptionsFor(const std::function<std::string(const std::string&)>& stage);

// Starts the game in `session` (one with AsUser and Staged) as the
// session's user, from a copy of the build's run folder that user can read,
// with `environment`; what it writes to its standard error goes to the file
// `stderrPath`.
template <typename Session>
bool StartGameIn(Session& session, const std::map<std::string, std::string>& environment, const std::string& stderrPath,
                 test_support::ChildProcess* game, std::string* error) {
    const std::string runDir = session.Staged(build_paths::kRunDir);
    const std::string exe = runDir + "/" + std::filesystem::path(build_paths::kExe).filename().string();
    std::map<std::string, std::string> given = environment;
    const std::string leaks = LeakOptionsFor([&](const std::string& path) { return session.Staged(path); });
    if (!leaks.empty()) given.emplace("LSAN_OPTIONS", leaks);
    return game->Start(session.AsUser({"/bin/sh", "-c", "exec \"$0\" 2>\"$1\"", exe, stderrPath}), runDir, given,
                       error);
}

// Looks with `capture` again and again until `differing` gives 0 for a look
// (the pixels by which it differs from the picture wanted, -1 when that is
// nowhere in it) or `timeoutMs` has passed: the count of the last look taken,
// -1 when none was. That look is written to `shot`.
long WaitUntilShown(const std::function<bool(test_support::RgbImage*)>& capture,
                    const std::function<long(const test_support::RgbImage&)>& differing, const std::string& shot,
                    int timeoutMs);

// F12 has been typed: the game's standard error (the file `stderrPath`)
// names a picture in `pictures` within 10 s, and that picture is `shown`,
// whole and unscaled.
void ExpectPictureSaved(const std::string& stderrPath, const std::string& pictures,
                        const test_support::RgbImage& shown);

// The compositor has gone under `game`: it ends with status 1 and one line,
// that the display was lost.
void ExpectDisplayLost(test_support::ChildProcess& game, const std::string& stderrPath);

// The recording (CORVANEL_RECORD) of a game whose compositor went in play,
// started with Return: whole lines, the Return, and no close the player
// never gave.
void ExpectRecordingOfPlay(const std::string& recording);

}  // namespace xvfb
