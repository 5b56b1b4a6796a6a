#include "xvfb/kwin_session.h"

#include <sys/stat.h>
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
    if (!home_.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(home_, ignored);
    }
}

bool KwinSession::Start(int width, int height, int scale, std::string* error) {
    for (const char* tool : {kInstalledKwin, "/usr/bin/dbus-daemon", "/usr/bin/python3"}) {
        if (!std::filesystem::exists(tool)) {
            *error = std::string(tool) + " is missing: install kwin-wayland dbus-daemon python3-dbus";
            return false;
        }
    }
    char folder[] = "/tmp/corvanel-kwin-XXXXXX";
    if (!mkdtemp(folder)) {
        *error = "cannot make the session's folder";
        return false;
    }
    // kwin matches a client's executable to a desktop file by its real path.
    home_ = std::filesystem::canonical(folder).string();
    runtime_ = home_ + "/run";
    tools_ = home_ + "/bin";
    std::error_code failed;
    for (const std::string& made :
         {runtime_, tools_, home_ + "/config", home_ + "/data/applications", home_ + "/cache"}) {
        std::filesystem::create_directories(made, failed);
    }
    // The installed kwin_wayland carries a file capability (CAP_SYS_RESOURCE,
    // effective, to raise its own limits), and exec of it fails with EPERM
    // wherever that capability is out of the bounding set, as in a container
    // or sandbox. A copy has none and runs the same.
    const std::string kwin = tools_ + "/kwin_wayland";
    std::filesystem::copy_file(kInstalledKwin, kwin, failed);
    std::filesystem::copy_file(CORVANEL_KWIN_KEYS, tools_ + "/kwin_keys", failed);
    std::filesystem::copy_file(CORVANEL_KWIN_BUS, tools_ + "/kwin_bus.py", failed);
    if (failed || chmod(runtime_.c_str(), 0700) != 0) {
        *error = "cannot make the session's folders: " + failed.message();
        return false;
    }
    // Fake input for kwin_keys alone; no animations, so that each picture
    // stands as soon as it is drawn.
    std::ofstream(home_ + "/data/applications/corvanel-kwin-keys.desktop")
        << "[Desktop Entry]\nType=Application\nName=corvanel kwin_keys\nNoDisplay=true\nExec=" << tools_
        << "/kwin_keys\nX-KDE-Wayland-Interfaces=org_kde_kwin_fake_input\n";
    std::ofstream(home_ + "/config/kdeglobals") << "[KDE]\nAnimationDurationFactor=0\n";
    const std::string busConfig = home_ + "/bus.conf";
    std::ofstream(busConfig) << BusConfig(runtime_ + "/bus");
    if (geteuid() == 0) {
        for (const auto& entry : std::filesystem::recursive_directory_iterator(home_)) {
            if (lchown(entry.path().c_str(), kUser, kUser) != 0)
                failed = std::error_code(errno, std::generic_category());
        }
        if (chown(home_.c_str(), kUser, kUser) != 0 || failed) {
            *error = "cannot give the session's folders to its user";
            return false;
        }
    }

    const std::map<std::string, std::string> environment = Environment();
    if (!bus_.Start(AsUser({"/usr/bin/dbus-daemon", "--config-file=" + busConfig, "--nofork", "--nopidfile"}), home_,
                    environment, error)) {
        return false;
    }
    if (!bus_.WaitUntil([&] { return std::filesystem::exists(runtime_ + "/bus"); }, 30000, 50)) {
        *error = "the session's D-Bus daemon did not start";
        return false;
    }
    // The virtual backend's size is in logical units.
    const std::string log = home_ + "/kwin.log";
    std::map<std::string, std::string> kwinEnvironment = environment;
    kwinEnvironment["KWIN_SCREENSHOT_NO_PERMISSION_CHECKS"] = "1";
    if (!kwin_.Start(AsUser({"/bin/sh", "-c",
                             "log=$1; shift; unset WAYLAND_DISPLAY WAYLAND_SOCKET DISPLAY; exec \"$@\" >\"$log\" 2>&1",
                             "sh", log, kwin, "--virtual", "--width", std::to_string(width / scale), "--height",
                             std::to_string(height / scale), "--scale", std::to_string(scale),
                             std::string("--socket=") + kSocket, "--no-lockscreen", "--no-global-shortcuts",
                             "--no-kactivities"}),
                     home_, kwinEnvironment, error)) {
        return false;
    }
    // Ready once it shows its output: long enough for a loaded machine.
    test_support::RgbImage first;
    if (kwin_.WaitUntil(
            [&] {
                return std::filesystem::exists(runtime_ + "/" + kSocket) && Capture(&first) && first.width == width &&
                       first.height == height;
            },
            60000, 100)) {
        return true;
    }
    *error = (kwin_.Running() ? "kwin showed no " + std::to_string(width) + "x" + std::to_string(height) +
                                    " output in 60 s (last seen " + std::to_string(first.width) + "x" +
                                    std::to_string(first.height) + "): "
                              : std::string("kwin did not start: ")) +
             ReadFile(log) + ReadFile(home_ + "/tool.log");
    return false;
}

std::vector<std::string> KwinSession::AsUser(std::vector<std::string> argv) const {
    if (geteuid() != 0) return argv;
    std::vector<std::string> prefixed{"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
    prefixed.insert(prefixed.end(), argv.begin(), argv.end());
    return prefixed;
}

std::map<std::string, std::string> KwinSession::Environment() const {
    return {{"HOME", home_},
            {"XDG_RUNTIME_DIR", runtime_},
            {"XDG_CONFIG_HOME", home_ + "/config"},
            {"XDG_DATA_HOME", home_ + "/data"},
            {"XDG_CACHE_HOME", home_ + "/cache"},
            {"DBUS_SESSION_BUS_ADDRESS", "unix:path=" + runtime_ + "/bus"},
            {"WAYLAND_DISPLAY", kSocket},
            {"DISPLAY", ""}};
}

std::string KwinSession::Staged(const std::string& path) {
    const std::string folder = home_ + "/staged";
    std::filesystem::create_directories(folder);
    const std::string copy = folder + "/" + std::filesystem::path(path).filename().string();
    std::filesystem::copy(path, copy,
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
    return copy;
}

// A tool of the session run to its end as its user; what it says goes to tool.log.
bool KwinSession::Run(const std::vector<std::string>& argv) {
    std::vector<std::string> command{"/bin/sh", "-c", "log=$1; shift; exec \"$@\" 2>\"$log\"", "sh",
                                     home_ + "/tool.log"};
    command.insert(command.end(), argv.begin(), argv.end());
    test_support::ChildProcess tool;
    std::string error;
    if (!tool.Start(AsUser(command), home_, Environment(), &error)) return false;
    const int status = tool.Wait(60000);
    if (status == -1) tool.Kill();
    return status == 0;
}

bool KwinSession::Capture(test_support::RgbImage* image) {
    const std::string shot = runtime_ + "/capture.ppm";
    return Run({"/usr/bin/python3", tools_ + "/kwin_bus.py", "capture", shot}) && ReadPpm(shot, image);
}

bool KwinSession::Type(const std::vector<std::string>& arguments) {
    std::vector<std::string> argv{tools_ + "/kwin_keys"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return Run(argv);
}

bool KwinSession::CloseActiveWindow() { return Run({"/usr/bin/python3", tools_ + "/kwin_bus.py", "close"}); }

}  // namespace xvfb
