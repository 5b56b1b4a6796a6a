#include "shell/launch.h"

#include "core/environment.h"
#include "core/player_options.h"
#include "core/quoted_text.h"
#include "shell/command_line.h"
#include "shell/settings_file.h"
#include "shell/usage.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace plat::shell {
namespace {

// A relative path in the settings file is the home folder's; "~/" too.
std::string FromHome(const std::string& path) {
    const char* home = env::Get(env::Variable::Home);
    if (!home || !*home || path.empty() || path[0] == '/') return path;
    if (path == "~") return home;
    if (path.rfind("~/", 0) == 0) return std::string(home) + path.substr(1);
    return std::string(home) + "/" + path;
}

// A path as the player would type it: "~/..." under the home folder.
std::string AsTyped(const std::string& path) {
    const char* home = env::Get(env::Variable::Home);
    if (!home || !*home) return path;
    std::string prefix = home;
    if (prefix.back() != '/') prefix += '/';
    if (path.rfind(prefix, 0) != 0) return path;
    std::string typed = "~/";  // appended: GCC 12 warns falsely (-Wrestrict) on "~/" + temporary
    typed += path.substr(prefix.size());
    return typed;
}

// Keeps in the settings file what the player changes in play, and only that:
// a choice made on the command line for one run stays out of it.
class Keeper {
public:
    Keeper(SettingsFile file, const PlayerOptions& started) : file_(std::move(file)), last_(started) {}

    void Changed(const PlayerOptions& now) {
        Settings next = file_.Values();
        if (now.fullscreen != last_.fullscreen) next.fullscreen = now.fullscreen;
        if (now.windowScale != last_.windowScale) {
            if (now.windowScale > 0)
                next.scale = now.windowScale;
            else
                next.scale.reset();
        }
        if (now.screenshotDir != last_.screenshotDir) next.screenshotDir = now.screenshotDir;
        last_ = now;
        std::string error;
        if (!file_.Save(next, &error)) std::fprintf(stderr, "%s\n", error.c_str());
    }

private:
    SettingsFile file_;
    PlayerOptions last_;
};

// The whole answer to --help or --version, or status 1 with one line when it
// cannot be written (a full disk, a closed pipe), as the usual tools do:
// output that did not arrive is not a success.
int Answer(const std::string& text) {
    errno = 0;
    if (std::fputs(text.c_str(), stdout) >= 0 && std::fflush(stdout) == 0 && !std::ferror(stdout)) return 0;
    const int failure = errno ? errno : EIO;
    std::fprintf(stderr, "corvanel: write error: %s\n", std::strerror(failure));
    return 1;
}

}  // namespace

std::optional<std::string> FromStartFolder(const std::string& path, const char* startDir) {
    if (path.empty() || path[0] == '/') return path;
    if (!startDir) {
        // The working folder's, unless that folder has been removed.
        std::error_code gone;
        if (std::filesystem::current_path(gone).empty() || gone) return std::nullopt;
        return path;
    }
    // A launcher that cannot tell where it was started says so with an empty value.
    if (startDir[0] != '/') return std::nullopt;
    std::string joined = startDir;
    if (joined.back() != '/') joined += '/';
    return joined + path;
}

Launch PrepareLaunch(int argc, const char* const* argv) {
    Launch launch;
    const CommandLine line = ParseCommandLine(argc, argv);
    switch (line.action) {
        case CommandLine::Action::Help:
            launch.exitStatus = Answer(UsageText());
            return launch;
        case CommandLine::Action::Version:
            launch.exitStatus = Answer(VersionText());
            return launch;
        case CommandLine::Action::Refuse:
            std::fprintf(stderr, "corvanel: %s\n%s", line.error.c_str(), UsageText().c_str());
            launch.exitStatus = 2;
            return launch;
        case CommandLine::Action::Play:
            break;
    }

    SettingsFile file(SettingsPath(env::Get(env::Variable::ConfigHome), env::Get(env::Variable::Home)));
    std::vector<std::string> complaints;
    file.Load(&complaints);
    for (const std::string& complaint : complaints) std::fprintf(stderr, "%s\n", complaint.c_str());
    const Settings& saved = file.Values();

    // Every relative path is placed before anything starts: one that cannot
    // be placed is refused rather than written among the game's own files.
    const char* startDir = env::Get(env::Variable::StartDir);
    struct Placed {
        const char* option;
        std::optional<std::string> given;
        std::optional<std::string> path;
    } placed[] = {{"--record", line.recordPath, {}},
                  {"--replay", line.replayPath, {}},
                  {"--screenshot-dir", line.screenshotDir, {}}};
    for (Placed& each : placed) {
        if (!each.given) continue;
        each.path = FromStartFolder(*each.given, startDir);
        if (each.path) continue;
        std::fprintf(stderr,
                     "corvanel: %s %s: a relative path, and the folder it would be taken from is gone "
                     "(give a full path)\n",
                     each.option, Quoted(*each.given).c_str());
        launch.exitStatus = 2;
        return launch;
    }

    PlayerOptions options;
    options.fullscreen = line.fullscreen.value_or(saved.fullscreen.value_or(false));
    options.windowScale = line.scale.value_or(saved.scale.value_or(0));
    if (line.screenshotDir)
        options.screenshotDir = *placed[2].path;
    else if (saved.screenshotDir)
        options.screenshotDir = FromHome(*saved.screenshotDir);
    SetPlayerOptions(options);
    // F11 in an earlier run made every later one start full screen: said once,
    // so that a player who forgot it knows why and how to go back.
    if (!line.fullscreen && saved.fullscreen.value_or(false))
        launch.savedChoice = "full screen, as saved in " + AsTyped(file.Path()) + "; F11 switches back";

    // Owned by the listener, which the host keeps until the process ends: the
    // backend may report a change while the program exits.
    auto keeper = std::make_shared<Keeper>(std::move(file), options);
    SetPlayerOptionsListener([keeper](const PlayerOptions& now) { keeper->Changed(now); });

    launch.host.recordPath = placed[0].path.value_or("");
    launch.host.replayPath = placed[1].path.value_or("");
    return launch;
}

}  // namespace plat::shell
