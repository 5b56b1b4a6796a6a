#include "xvfb/kwin_session.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace xvfb {
namespace {

constexpr uid_t kUser = 65534;  // nobody: the session is an ordinary user's
constexpr const char* kSocket = "corvanel-kwin";
constexpr const char* kInstalledKwin = "/usr/bin/kwin_wayland";

std::string ReadFile(const std::string& path) {
    std::ostringstream text;
    text << std::ifstream(path).rdbuf();
    return text.str();
}

// A binary PPM as kwin_bus.py writes it: "P6\nW H\n255\n" and the RGB bytes.
bool ReadPpm(const std::string& path, test_support::RgbImage* image) {
    std::ifstream file(path, std::ios::binary);
    std::string magic;
    int width = 0, height = 0, maximum = 0;
    if (!(file >> magic >> width >> height >> maximum) || magic != "P6" || maximum != 255 || width <= 0 ||
        height <= 0 || width > 16384 || height > 16384 || file.get() != '\n') {
        return false;
    }
    image->width = width;
    image->height = height;
    image->rgb.resize(static_cast<size_t>(width) * height * 3);
    return static_cast<bool>(
        file.read(reinterpret_cast<char*>(image->rgb.data()), static_cast<std::streamsize>(image->rgb.size())));
}

// A session bus of the session's own, which starts no services: nothing that
// outlives the test.
std::string BusConfig(const std::string& socket) {
    return "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
           " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
           "<busconfig>\n"
           "  <type>session</type>\n"
           "  <listen>unix:path=" +
           socket +
           "</listen>\n"
           "  <auth>EXTERNAL</auth>\n"
           "  <policy context=\"default\">\n"
           "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
           "    <allow eavesdrop=\"true\"/>\n"
           "    <allow own=\"*\"/>\n"
           "  </policy>\n"
           "</busconfig>\n";
}

}  // namespace

KwinSession::~KwinSession() {
    kwin_.Stop();
    bus_.Stop();
}

bool KwinSession::Start(int width, int height, int scale, std::string* error) {
    for (const char* tool : {kInstalledKwin, "/usr/bin/dbus-daemon", "/usr/bin/python3"}) {
        if (!std::filesystem::exists(tool)) {
            *error = std::string(tool) + " is missing: install kwin-wayland dbus-daemon python3-dbus";
            return false;
        }
    }
    if (!home_.Make("kwin", {"bin", "config", "data", "data/applications", "cache"}, error)) return false;
    const std::string& home = home_.Path();
    const std::string tools = Tools();
    // The installed kwin_wayland carries a file capability (CAP_SYS_RESOURCE,
    // effective, to raise its own limits), and exec of it fails with EPERM
    // wherever that capability is out of the bounding set, as in a container
    // or sandbox. A copy has none and runs the same.
    const std::string kwin = tools + "/kwin_wayland";
    std::error_code failed;
    std::filesystem::copy_file(kInstalledKwin, kwin, failed);
    std::filesystem::copy_file(CORVANEL_KWIN_KEYS, tools + "/kwin_keys", failed);
    std::filesystem::copy_file(CORVANEL_KWIN_BUS, tools + "/kwin_bus.py", failed);
    if (failed) {
        *error = "cannot make the session's folders: " + failed.message();
        return false;
    }
    // Fake input for kwin_keys alone; no animations, so that each picture
    // stands as soon as it is drawn.
    std::ofstream(home + "/data/applications/corvanel-kwin-keys.desktop")
        << "[Desktop Entry]\nType=Application\nName=corvanel kwin_keys\nNoDisplay=true\nExec=" << tools
        << "/kwin_keys\nX-KDE-Wayland-Interfaces=org_kde_kwin_fake_input\n";
    std::ofstream(home + "/config/kdeglobals") << "[KDE]\nAnimationDurationFactor=0\n";
    const std::string busConfig = home + "/bus.conf";
    std::ofstream(busConfig) << BusConfig(home_.Runtime() + "/bus");
    // What is written here is the session's user's, as the folders are.
    if (geteuid() == 0) {
        for (const auto& entry : std::filesystem::recursive_directory_iterator(home)) {
            if (lchown(entry.path().c_str(), kUser, kUser) != 0)
                failed = std::error_code(errno, std::generic_category());
        }
        if (failed) {
            *error = "cannot give the session's folders to its user";
            return false;
        }
    }

    const std::map<std::string, std::string> environment = Environment();
    if (!bus_.Start(AsUser({"/usr/bin/dbus-daemon", "--config-file=" + busConfig, "--nofork", "--nopidfile"}), home,
                    environment, error)) {
        return false;
    }
    if (!bus_.WaitUntil([&] { return std::filesystem::exists(home_.Runtime() + "/bus"); }, 30000, 50)) {
        *error = "the session's D-Bus daemon did not start";
        return false;
    }
    // The virtual backend's size is in logical units.
    const std::string log = home + "/kwin.log";
    std::map<std::string, std::string> kwinEnvironment = environment;
    kwinEnvironment["KWIN_SCREENSHOT_NO_PERMISSION_CHECKS"] = "1";
    if (!kwin_.Start(AsUser({"/bin/sh", "-c",
                             "log=$1; shift; unset WAYLAND_DISPLAY WAYLAND_SOCKET DISPLAY; exec \"$@\" >\"$log\" 2>&1",
                             "sh", log, kwin, "--virtual", "--width", std::to_string(width / scale), "--height",
                             std::to_string(height / scale), "--scale", std::to_string(scale),
                             std::string("--socket=") + kSocket, "--no-lockscreen", "--no-global-shortcuts",
                             "--no-kactivities"}),
                     home, kwinEnvironment, error)) {
        return false;
    }
    // Ready once it shows its output: long enough for a loaded machine.
    test_support::RgbImage first;
    if (kwin_.WaitUntil(
            [&] {
                return std::filesystem::exists(home_.Runtime() + "/" + kSocket) && Capture(&first) &&
                       first.width == width && first.height == height;
            },
            60000, 100)) {
        return true;
    }
    *error = (kwin_.Running() ? "kwin showed no " + std::to_string(width) + "x" + std::to_string(height) +
                                    " output in 60 s (last seen " + std::to_string(first.width) + "x" +
                                    std::to_string(first.height) + "): "
                              : std::string("kwin did not start: ")) +
             ReadFile(log) + ReadFile(home + "/tool.log");
    return false;
}

std::map<std::string, std::string> KwinSession::Environment() const {
    std::map<std::string, std::string> environment = home_.Environment(kSocket);
    environment["XDG_DATA_HOME"] = Home() + "/data";
    environment["XDG_CACHE_HOME"] = Home() + "/cache";
    environment["DBUS_SESSION_BUS_ADDRESS"] = "unix:path=" + home_.Runtime() + "/bus";
    return environment;
}

// A tool of the session run to its end as its user; what it says goes to tool.log.
bool KwinSession::Run(const std::vector<std::string>& argv) {
    std::vector<std::string> command{"/bin/sh", "-c", "log=$1; shift; exec \"$@\" 2>\"$log\"", "sh",
                                     Home() + "/tool.log"};
    command.insert(command.end(), argv.begin(), argv.end());
    test_support::ChildProcess tool;
    std::string error;
    if (!tool.Start(AsUser(command), Home(), Environment(), &error)) return false;
    const int status = tool.Wait(60000);
    if (status == -1) tool.Kill();
    return status == 0;
}

bool KwinSession::Capture(test_support::RgbImage* image) {
    const std::string shot = home_.Runtime() + "/capture.ppm";
    return Run({"/usr/bin/python3", Tools() + "/kwin_bus.py", "capture", shot}) && ReadPpm(shot, image);
}

bool KwinSession::Type(const std::vector<std::string>& arguments) {
    std::vector<std::string> argv{Tools() + "/kwin_keys"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return Run(argv);
}

bool KwinSession::CloseActiveWindow() { return Run({"/usr/bin/python3", Tools() + "/kwin_bus.py", "close"}); }

}  // namespace xvfb
