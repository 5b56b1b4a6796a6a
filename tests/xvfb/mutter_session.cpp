#include "xvfb/mutter_session.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace xvfb {
namespace {

constexpr uid_t kUser = 65534;  // nobody: mutter refuses to run as root
constexpr const char* kSocket = "corvanel-mutter";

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
    keyboard_.Stop();
    mutter_.Stop();
    wireplumber_.Stop();
    pipewire_.Stop();
    bus_.Stop();
    if (!home_.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(home_, ignored);
    }
}

bool MutterSession::Start(int width, int height, int scale, std::string* error) {
    for (const char* tool : {"/usr/bin/mutter", "/usr/bin/dbus-daemon", "/usr/bin/pipewire", "/usr/bin/wireplumber",
                             "/usr/bin/gst-launch-1.0"}) {
        if (!std::filesystem::exists(tool)) {
            *error = std::string(tool) + " is missing: install mutter dbus pipewire wireplumber gstreamer1.0-tools";
            return false;
        }
    }
    char folder[] = "/tmp/corvanel-mutter-XXXXXX";
    if (!mkdtemp(folder)) {
        *error = "cannot make the session's folder";
        return false;
    }
    home_ = folder;
    runtime_ = home_ + "/run";
    const std::string config = home_ + "/config";
    // The runtime folder must be the user's own and private, or its clients refuse it.
    if (mkdir(runtime_.c_str(), 0700) != 0 || mkdir(config.c_str(), 0755) != 0 ||
        (geteuid() == 0 && (chown(home_.c_str(), kUser, kUser) != 0 || chown(runtime_.c_str(), kUser, kUser) != 0 ||
                            chown(config.c_str(), kUser, kUser) != 0))) {
        *error = "cannot make the session's folders";
        return false;
    }
    if (scale != 1) std::ofstream(config + "/monitors.xml") << MonitorsXml(width, height, scale);
    std::filesystem::copy_file(CORVANEL_MUTTER_REMOTE, home_ + "/mutter_remote");
    // The session's own bus at a known place: mutter's interfaces are on it,
    // and no test's or desktop's bus is ever met.
    if (!StartDaemon(&bus_, "dbus-daemon",
                     {"/usr/bin/dbus-daemon", "--session", "--nofork", "--nopidfile",
                      "--address=unix:path=" + runtime_ + "/bus"},
                     error) ||
        !bus_.WaitUntil([&] { return std::filesystem::exists(runtime_ + "/bus"); }, 30000, 50)) {
        if (error->empty()) *error = "dbus-daemon made no bus in 30 s: " + ReadFile(home_ + "/dbus-daemon.log");
        return false;
    }
    if (!StartDaemon(&pipewire_, "pipewire", {"/usr/bin/pipewire"}, error) ||
        !pipewire_.WaitUntil([&] { return std::filesystem::exists(runtime_ + "/pipewire-0"); }, 30000, 50)) {
        if (error->empty()) *error = "pipewire made no socket in 30 s: " + ReadFile(home_ + "/pipewire.log");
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
    const auto ready = [&] { return std::filesystem::exists(runtime_ + "/" + kSocket) && Capture(&first); };
    if (mutter_.WaitUntil(ready, 60000, 200) && first.width == width && first.height == height) {
        return StartKeyboard(error);
    }
    std::string said;
    Remote({"capture", home_ + "/first.png"}, &said);
    *error = (mutter_.Running() ? "mutter showed no " + std::to_string(width) + "x" + std::to_string(height) +
                                      " picture in 60 s: " + said
                                : std::string("mutter did not start: ")) +
             ReadFile(home_ + "/mutter.log");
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
    fcntl(keyboardSocket_, F_SETFD, FD_CLOEXEC);
    const bool started =
        StartDaemon(&keyboard_, "keyboard", {home_ + "/mutter_remote", "keyboard", std::to_string(ends[1])}, error);
    close(ends[1]);
    std::string line;
    if (started && Answer(&line, 30000) && line == "ready") return true;
    if (started) *error = "mutter's remote desktop gave no keyboard: " + line + ReadFile(home_ + "/keyboard.log");
    return false;
}

bool MutterSession::Answer(std::string* line, int timeoutMs) {
    line->clear();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (true) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
        pollfd ready{keyboardSocket_, POLLIN, 0};
        if (left <= 0 || poll(&ready, 1, static_cast<int>(left)) <= 0) return false;
        char c;
        if (read(keyboardSocket_, &c, 1) != 1) return false;
        if (c == '\n') return true;
        if (line->size() < 4096) *line += c;
    }
}

bool MutterSession::StartDaemon(test_support::ChildProcess* daemon, const std::string& name,
                                std::vector<std::string> argv, std::string* error) {
    error->clear();
    const std::string log = home_ + "/" + name + ".log";
    argv.insert(argv.begin(), {"/bin/sh", "-c", "exec \"$@\" >\"$0\" 2>&1", log});
    std::map<std::string, std::string> environment = Environment();
    environment["WAYLAND_DISPLAY"] = "";
    if (daemon->Start(AsUser(argv), home_, environment, error)) return true;
    *error = name + ": " + *error;
    return false;
}

std::vector<std::string> MutterSession::AsUser(std::vector<std::string> argv) const {
    if (geteuid() != 0) return argv;
    std::vector<std::string> prefixed{"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
    prefixed.insert(prefixed.end(), argv.begin(), argv.end());
    return prefixed;
}

std::map<std::string, std::string> MutterSession::Environment() const {
    // An empty DISPLAY is an unset one to the game: no X server to fall back on.
    return {{"HOME", home_},
            {"XDG_RUNTIME_DIR", runtime_},
            {"WAYLAND_DISPLAY", kSocket},
            {"DISPLAY", ""},
            {"XDG_CONFIG_HOME", home_ + "/config"},
            {"XDG_STATE_HOME", home_ + "/state"},
            {"XDG_DATA_HOME", home_ + "/data"},
            {"DBUS_SESSION_BUS_ADDRESS", "unix:path=" + runtime_ + "/bus"}};
}

std::string MutterSession::Staged(const std::string& path) {
    const std::string folder = home_ + "/staged";
    std::filesystem::create_directories(folder);
    const std::string copy = folder + "/" + std::filesystem::path(path).filename().string();
    std::filesystem::copy(path, copy,
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
    return copy;
}

// Runs the helper as the session's user to its end; what it said.
bool MutterSession::Remote(const std::vector<std::string>& arguments, std::string* said) {
    std::string command;
    for (const std::string& word : AsUser({"/usr/bin/env"})) command += Quoted(word) + " ";
    for (const auto& [name, value] : Environment()) command += name + "=" + Quoted(value) + " ";
    command += Quoted(home_ + "/mutter_remote") + " ";
    for (const std::string& word : arguments) command += Quoted(word) + " ";
    FILE* pipe = popen((command + "2>&1").c_str(), "r");
    if (!pipe) return false;
    said->clear();
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) said->append(buffer, n);
    const int status = pclose(pipe);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool MutterSession::Capture(test_support::RgbImage* image) {
    const std::string shot = home_ + "/shot.png";
    std::error_code ignored;
    std::filesystem::remove(shot, ignored);
    std::string said, error;
    return Remote({"capture", shot}, &said) && test_support::ReadPng(shot, image, &error);
}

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
