/*
 * Runs one private mutter with the daemons it needs and lets a test type into it and look at it.
 * Start brings up the bus, PipeWire, wireplumber and mutter in that order, waits until a capture
 * gives a picture of the right size, then starts the keyboard helper. After that, Capture runs the
 * helper program afresh for each picture, while Keys talks to the one long-lived helper over a
 * socket, a line out and a line back. The programs share the home folder, which holds their logs,
 * the bus and the pictures.
 */
#include "xvfb/mutter_session.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace xvfb {
namespace {

// Used as mutter's --wayland-display, as the file Start waits for and in Environment(), so clients
// look for the same socket mutter makes.
constexpr const char* kSocket = "corvanel-mutter";

// A file that cannot be opened reads as an empty string, so error messages can append a log that
// was never written.
std::string ReadFile(const std::string& path) {
    std::ostringstream text;
    text << std::ifstream(path).rdbuf();
    return text.str();
}

// mutter's own record of a monitor's layout, read at start: the virtual
// monitor of the headless backend (its connector, maker, model and serial as
// mutter names it) at `scale`.
std::string MonitorsXml(int width, int height, int scale) {
    std::ostringstream xml;
    xml << "<monitors version=\"2\">\n"
           "  <configuration>\n"
           "    <logicalmonitor>\n"
           "      <x>0</x><y>0</y><scale>"
        << scale
        << "</scale><primary>yes</primary>\n"
           "      <monitor>\n"
           "        <monitorspec><connector>Meta-0</connector><vendor>MetaVendor</vendor>"
           "<product>MetaVirtualMonitor</product><serial>0x00</serial></monitorspec>\n"
           "        <mode><width>"
        << width << "</width><height>" << height
        << "</height><rate>60.000</rate></mode>\n"
           "      </monitor>\n"
           "    </logicalmonitor>\n"
           "  </configuration>\n"
           "</monitors>\n";
    return xml.str();
}

}  // namespace

MutterSession::~MutterSession() {
    // The socket's end ends the helper, which stops its session.
    if (keyboardSocket_ >= 0) close(keyboardSocket_);
    // The reverse of the starting order: each program stops before those it was started on top of,
    // with the bus last.
    keyboard_.Stop();
    mutter_.Stop();
    wireplumber_.Stop();
    pipewire_.Stop();
    bus_.Stop();
}

bool MutterSession::Start(int width, int height, int scale, std::string* error) {
    // Checked before any folder is made or process started, so a missing package is reported by
    // name rather than as a later timeout.
    for (const char* tool : {"/usr/bin/mutter", "/usr/bin/dbus-daemon", "/usr/bin/pipewire", "/usr/bin/wireplumber",
                             "/usr/bin/gst-launch-1.0"}) {
        if (!std::filesystem::exists(tool)) {
            *error = std::string(tool) + " is missing: install mutter dbus pipewire wireplumber gstreamer1.0-tools";
            return false;
        }
    }
    if (!home_.Make("mutter", {"config"}, error)) return false;
    const std::string& home = home_.Path();
    const std::string& runtime = home_.Runtime();
    if (scale != 1) std::ofstream(home + "/config/monitors.xml") << MonitorsXml(width, height, scale);
    // Remote and StartKeyboard both run this copy by its path in the home folder, so it must be
    // there before the first capture.
    std::filesystem::copy_file(CORVANEL_MUTTER_REMOTE, home + "/mutter_remote");
    // The session's own bus at a known place: mutter's interfaces are on it,
    // and no test's or desktop's bus is ever met.
    if (!StartDaemon(
            &bus_, "dbus-daemon",
            {"/usr/bin/dbus-daemon", "--session", "--nofork", "--nopidfile", "--address=unix:path=" + runtime + "/bus"},
            error) ||
        !bus_.WaitUntil([&] { return std::filesystem::exists(runtime + "/bus"); }, 30000, 50)) {
        // StartDaemon clears the error first and fills it on failure, so an empty one here means
        // the program started but the wait failed.
        if (error->empty()) *error = "dbus-daemon made no bus in 30 s: " + ReadFile(home + "/dbus-daemon.log");
        return false;
    }
    if (!StartDaemon(&pipewire_, "pipewire", {"/usr/bin/pipewire"}, error) ||
        !pipewire_.WaitUntil([&] { return std::filesystem::exists(runtime + "/pipewire-0"); }, 30000, 50)) {
        if (error->empty()) *error = "pipewire made no socket in 30 s: " + ReadFile(home + "/pipewire.log");
        return false;
    }
    if (!StartDaemon(&wireplumber_, "wireplumber", {"/usr/bin/wireplumber"}, error)) return false;
    // No Xwayland: it would take a display number that other tests' X servers share.
    if (!StartDaemon(
            &mutter_, "mutter",
            {"/usr/bin/mutter", "--wayland", "--headless", "--no-x11", "--virtual-monitor",
             std::to_string(width) + "x" + std::to_string(height), std::string("--wayland-display=") + kSocket},
            error)) {
        return false;
    }
    // Ready once a look at the monitor gives its picture; long enough for a loaded machine.
    test_support::RgbImage first;
    // The socket is looked for first, so the helper is not run before mutter has made it.
    const auto ready = [&] { return std::filesystem::exists(runtime + "/" + kSocket) && Capture(&first); };
    if (mutter_.WaitUntil(ready, 60000, 200) && first.width == width && first.height == height) {
        return StartKeyboard(error);
    }
    std::string said;
    // Capture throws away the helper's output, so one more capture is run just to put its words in
    // the error.
    Remote({"capture", home + "/first.png"}, &said);
    *error = (mutter_.Running() ? "mutter showed no " + std::to_string(width) + "x" + std::to_string(height) +
                                      " picture in 60 s: " + said
                                : std::string("mutter did not start: ")) +
             ReadFile(home + "/mutter.log");
    return false;
}

bool MutterSession::StartKeyboard(std::string* error) {
    // A socket, not pipes: a helper gone is then an error on sending, never SIGPIPE.
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, ends) != 0) {
        *error = "no socket for the keyboard";
        return false;
    }
    // The helper's end stays open across exec; the session's own closes there.
    keyboardSocket_ = ends[0];
    // A copy of this end left open in the helper would keep the connection alive after the
    // destructor closes ours, and the helper would never see its end.
    fcntl(keyboardSocket_, F_SETFD, FD_CLOEXEC);
    const bool started =
        StartDaemon(&keyboard_, "keyboard", {Home() + "/mutter_remote", "keyboard", std::to_string(ends[1])}, error);
    // With this copy closed, a helper that exits ends the stream, and Answer returns false at once
    // instead of waiting out its 30 s.
    close(ends[1]);
    std::string line;
    if (started && Answer(&line, 30000) && line == "ready") return true;
    if (started) *error = "mutter's remote desktop gave no keyboard: " + line + ReadFile(Home() + "/keyboard.log");
    return false;
}

// Reads a byte at a time so that nothing past the newline is taken from the next answer. The
// deadline covers the whole line, not each byte. On false, what had arrived stays in `line`, and
// StartKeyboard puts it in its error.
bool MutterSession::Answer(std::string* line, int timeoutMs) {
    line->clear();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (true) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
        pollfd ready{keyboardSocket_, POLLIN, 0};
        // The check on `left` comes first because poll takes a negative timeout as waiting for
        // ever.
        if (left <= 0 || poll(&ready, 1, static_cast<int>(left)) <= 0) return false;
        char c;
        if (read(keyboardSocket_, &c, 1) != 1) return false;
        if (c == '\n') return true;
        // Bytes past 4096 are dropped but still read, so an overlong line is consumed up to its
        // newline.
        if (line->size() < 4096) *line += c;
    }
}

bool MutterSession::StartDaemon(test_support::ChildProcess* daemon, const std::string& name,
                                std::vector<std::string> argv, std::string* error) {
    error->clear();
    const std::string log = Home() + "/" + name + ".log";
    // The log's path becomes the shell's $0 and the program with its arguments "$@":
    // {"/usr/bin/pipewire"} runs with its output in pipewire.log. exec puts the program in the
    // shell's place, so no shell is left in between.
    argv.insert(argv.begin(), {"/bin/sh", "-c", "exec \"$@\" >\"$0\" 2>&1", log});
    std::map<std::string, std::string> environment = Environment();
    environment["WAYLAND_DISPLAY"] = "";
    if (daemon->Start(AsUser(argv), Home(), environment, error)) return true;
    *error = name + ": " + *error;
    return false;
}

std::map<std::string, std::string> MutterSession::Environment() const {
    std::map<std::string, std::string> environment = home_.Environment(kSocket);
    environment["XDG_STATE_HOME"] = Home() + "/state";
    environment["XDG_DATA_HOME"] = Home() + "/data";
    // Must name the same path as the --address that Start gives dbus-daemon.
    environment["DBUS_SESSION_BUS_ADDRESS"] = "unix:path=" + home_.Runtime() + "/bus";
    return environment;
}

// Runs the helper as the session's user to its end; what it said.
bool MutterSession::Remote(const std::vector<std::string>& arguments, std::string* said) {
    std::vector<std::string> argv{Home() + "/mutter_remote"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    FILE* pipe = popen((home_.ShellCommand(Environment(), argv) + " 2>&1").c_str(), "r");
    if (!pipe) return false;
    said->clear();
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) said->append(buffer, n);
    const int status = pclose(pipe);
    // Death by a signal counts as failure, as does any exit status but 0.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool MutterSession::Capture(test_support::RgbImage* image) {
    const std::string shot = Home() + "/shot.png";
    std::error_code ignored;
    // Without this, a capture that wrote nothing could pass off the last call's picture as new.
    std::filesystem::remove(shot, ignored);
    std::string said, error;
    return Remote({"capture", shot}, &said) && test_support::ReadPng(shot, image, &error);
}

// {"+56", "62", "-56"} goes out as the line "keys +56 62 -56". Needs the socket that Start opens,
// and returns only after the helper's answer, so calls made one after another keep their keys in
// order.
bool MutterSession::Keys(const std::vector<std::string>& keys) {
    std::string command = "keys";
    for (const std::string& key : keys) command += " " + key;
    command += "\n";
    if (send(keyboardSocket_, command.data(), command.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(command.size())) {
        return false;
    }
    std::string line;
    return Answer(&line, 20000) && line == "ok";
}

}  // namespace xvfb
