#include "xvfb/wayland_session.h"

#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>

namespace xvfb {
namespace {

std::string ReadFile(const std::string& path) {
    std::ostringstream text;
    text << std::ifstream(path).rdbuf();
    return text.str();
}

}  // namespace

WaylandSession::~WaylandSession() {
    keyboard_.Kill();
    sway_.Stop();
}

bool WaylandSession::Start(std::string* error) {
    for (const char* tool : {"/usr/bin/sway", "/usr/bin/swaymsg", "/usr/bin/wtype", "/usr/bin/grim"}) {
        if (!std::filesystem::exists(tool)) {
            *error = std::string(tool) + " is missing: install sway wtype grim";
            return false;
        }
    }
    if (!home_.Make("wayland", {}, error)) return false;
    const std::string log = Home() + "/sway.log";
    std::map<std::string, std::string> environment = Environment();
    environment["WAYLAND_DISPLAY"] = "";
    environment["WLR_BACKENDS"] = "headless";
    environment["WLR_LIBINPUT_NO_DEVICES"] = "1";
    environment["WLR_RENDERER"] = "pixman";  // no GPU needed, and exact pixels for grim
    if (!sway_.Start(AsUser({"/bin/sh", "-c", "exec sway -c /dev/null 2>\"$0\"", log}), Home(), environment, error)) {
        return false;
    }
    // Ready once its output is there to show windows on; long enough for a
    // loaded machine.
    const auto takesClients = [&] {
        for (const auto& entry : std::filesystem::directory_iterator(home_.Runtime())) {
            const std::string name = entry.path().filename();
            if (name.rfind("wayland-", 0) == 0 && name.find('.') == std::string::npos) socket_ = name;
            if (name.rfind("sway-ipc.", 0) == 0) ipc_ = name;
        }
        std::string outputs;
        return !socket_.empty() && !ipc_.empty() && Run({"swaymsg", "-r", "-t", "get_outputs"}, &outputs) &&
               outputs.find("\"HEADLESS-1\"") != std::string::npos;
    };
    if (sway_.WaitUntil(takesClients, 60000, 100)) return AddKeyboard(error);
    *error = (sway_.Running() ? "sway took no clients in 60 s: " : "sway did not start: ") + ReadFile(log);
    return false;
}

// The headless backend has no keyboard, and SDL 2.26's Wayland driver
// crashes when it is given modifiers before any keymap: when a seat gains its
// first keyboard while the game runs, and when the game starts on a seat
// without an active one, as sway leaves it when the keyboard last typed with
// goes (each wtype is a keyboard of its own). A player's seat has its
// keyboard from the start, and so has this one: a wtype that waits the
// session out, and is started again to make it the active one.
bool WaylandSession::AddKeyboard(std::string* error) {
    std::string inputs;
    const auto keyboards = [&] {
        return Run({"swaymsg", "-r", "-t", "get_inputs"}, &inputs) && inputs.find("\"keyboard\"") != std::string::npos;
    };
    const auto waitFor = [&](bool wanted) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (keyboards() != wanted && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return keyboards() == wanted;
    };
    // The last one gone first, so that the one seen next is the new one.
    keyboard_.Kill();
    if (!waitFor(false)) {
        *error = "sway keeps a keyboard whose wtype has ended: " + inputs;
        return false;
    }
    std::map<std::string, std::string> environment = Environment();
    if (!keyboard_.Start(AsUser({"/usr/bin/wtype", "-s", "3600000", "-k", "Shift_L"}), Home(), environment, error)) {
        return false;
    }
    if (waitFor(true)) return true;
    *error = "sway shows no keyboard after starting wtype: " + inputs;
    return false;
}

std::map<std::string, std::string> WaylandSession::Environment() const {
    std::map<std::string, std::string> environment = home_.Environment(socket_);
    if (!ipc_.empty()) environment["SWAYSOCK"] = home_.Runtime() + "/" + ipc_;
    return environment;
}

// Runs a client of the session to its end; its standard output.
bool WaylandSession::Run(const std::vector<std::string>& argv, std::string* output) {
    FILE* pipe = popen((home_.ShellCommand(Environment(), argv) + " 2>/dev/null").c_str(), "r");
    if (!pipe) return false;
    output->clear();
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) output->append(buffer, n);
    const int status = pclose(pipe);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool WaylandSession::FindWindow(const std::string& appId, Place* place) {
    std::string tree;
    if (!Run({"swaymsg", "-r", "-t", "get_tree"}, &tree)) return false;
    const size_t at = tree.find("\"app_id\": \"" + appId + "\"");
    if (at == std::string::npos) return false;
    // The node's own "rect" (the container on the output) comes before its
    // app_id, and its "window_rect" (the content within it) after that.
    const size_t rect = tree.rfind("\"rect\": {", at);
    const size_t content = tree.rfind("\"window_rect\": {", at);
    if (rect == std::string::npos || content == std::string::npos || content < rect) return false;
    const std::regex box(R"("x": (-?\d+),\s*"y": (-?\d+),\s*"width": (\d+),\s*"height": (\d+))");
    std::smatch outer, inner;
    const std::string rectText = tree.substr(rect, 200), contentText = tree.substr(content, 200);
    if (!std::regex_search(rectText, outer, box) || !std::regex_search(contentText, inner, box)) return false;
    place->x = std::stoi(outer[1]) + std::stoi(inner[1]);
    place->y = std::stoi(outer[2]) + std::stoi(inner[2]);
    place->width = std::stoi(inner[3]);
    place->height = std::stoi(inner[4]);
    return place->width > 0 && place->height > 0;
}

bool WaylandSession::Capture(test_support::RgbImage* image) {
    const std::string shot = Home() + "/grim.png";
    std::string output, error;
    // Uncompressed: a look at a large output costs a fraction of the time.
    return Run({"grim", "-l", "0", "-s", captureScale_, shot}, &output) && test_support::ReadPng(shot, image, &error);
}

bool WaylandSession::CaptureArea(const Place& area, test_support::RgbImage* image) {
    const std::string shot = Home() + "/grim-area.png";
    const std::string geometry = std::to_string(area.x) + "," + std::to_string(area.y) + " " +
                                 std::to_string(area.width) + "x" + std::to_string(area.height);
    std::string output, error;
    return Run({"grim", "-l", "0", "-s", captureScale_, "-g", geometry, shot}, &output) &&
           test_support::ReadPng(shot, image, &error);
}

bool WaylandSession::TapKey(const std::string& key) {
    std::string output;
    return Run({"wtype", "-k", key}, &output);
}

bool WaylandSession::Type(const std::vector<std::string>& arguments) {
    std::vector<std::string> argv{"wtype"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    std::string output;
    return Run(argv, &output);
}

bool WaylandSession::Command(const std::string& command) {
    std::string output;
    return Run({"swaymsg", command}, &output);
}

bool WaylandSession::RenewKeyboard(std::string* error) { return AddKeyboard(error); }

bool WaylandSession::Close(const std::string& appId) {
    std::string output;
    return Run({"swaymsg", "[app_id=" + appId + "] kill"}, &output);
}

}  // namespace xvfb
