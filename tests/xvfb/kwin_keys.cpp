// Types at a kwin session through kwin's own fake-input protocol, the way kwin
// lets a test or a remote-control tool give keys: kwin 5.27 has no
// virtual-keyboard protocol (wtype's), and offers fake input only to a client
// whose executable a desktop file grants it (X-KDE-Wayland-Interfaces), which
// KwinSession writes for this program.
//
// Usage: kwin_keys [-k KEY] [-P KEY] [-p KEY] [-M MOD] [-m MOD] [-s MS]...
// as wtype reads them: -k taps KEY, -P presses it, -p lets it go, -M and -m
// press and let go a modifier (alt, shift, ctrl), -s waits MS milliseconds.
// Ends with status 0 once kwin has taken every key, 1 when it cannot type.
#include "fake-input-client.h"

#include <linux/input-event-codes.h>
#include <wayland-client.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <thread>

namespace {

// The evdev codes of the keys the tests give, by their xkb names.
const std::map<std::string, uint32_t> kKeys{
    {"Return", KEY_ENTER}, {"Escape", KEY_ESC},      {"Up", KEY_UP},        {"Down", KEY_DOWN}, {"Left", KEY_LEFT},
    {"Right", KEY_RIGHT},  {"F4", KEY_F4},           {"F11", KEY_F11},      {"F12", KEY_F12},   {"space", KEY_SPACE},
    {"alt", KEY_LEFTALT},  {"shift", KEY_LEFTSHIFT}, {"ctrl", KEY_LEFTCTRL}};

constexpr uint32_t kReleased = 0, kPressed = 1;

struct Globals {
    org_kde_kwin_fake_input* fakeInput = nullptr;
};

void OnGlobal(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t version) {
    if (std::strcmp(interface, org_kde_kwin_fake_input_interface.name) != 0 || version < 4) return;
    static_cast<Globals*>(data)->fakeInput =
        static_cast<org_kde_kwin_fake_input*>(wl_registry_bind(registry, name, &org_kde_kwin_fake_input_interface, 4));
}

void OnGlobalRemove(void*, wl_registry*, uint32_t) {}

const wl_registry_listener kRegistryListener{OnGlobal, OnGlobalRemove};

}  // namespace

int main(int argc, char** argv) {
    wl_display* display = wl_display_connect(nullptr);
    if (!display) {
        std::fprintf(stderr, "kwin_keys: no Wayland display\n");
        return 1;
    }
    Globals globals;
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &kRegistryListener, &globals);
    wl_display_roundtrip(display);
    if (!globals.fakeInput) {
        std::fprintf(stderr, "kwin_keys: the compositor grants this program no org_kde_kwin_fake_input 4\n");
        wl_display_disconnect(display);
        return 1;
    }
    org_kde_kwin_fake_input_authenticate(globals.fakeInput, "corvanel tests", "typing at the game under test");
    int status = wl_display_roundtrip(display) < 0 ? 1 : 0;
    for (int i = 1; i < argc && status == 0; ++i) {
        const std::string option = argv[i];
        if (i + 1 >= argc) {
            std::fprintf(stderr, "kwin_keys: %s wants a value\n", option.c_str());
            status = 1;
            break;
        }
        const std::string value = argv[++i];
        if (option == "-s") {
            std::this_thread::sleep_for(std::chrono::milliseconds(std::stoi(value)));
            continue;
        }
        if (option != "-k" && option != "-P" && option != "-p" && option != "-M" && option != "-m") {
            std::fprintf(stderr, "kwin_keys: no option %s\n", option.c_str());
            status = 1;
            break;
        }
        const auto key = kKeys.find(value);
        if (key == kKeys.end()) {
            std::fprintf(stderr, "kwin_keys: no key named %s\n", value.c_str());
            status = 1;
            break;
        }
        if (option == "-k" || option == "-P" || option == "-M") {
            org_kde_kwin_fake_input_keyboard_key(globals.fakeInput, key->second, kPressed);
        }
        if (option == "-k") wl_display_roundtrip(display);
        if (option == "-k" || option == "-p" || option == "-m") {
            org_kde_kwin_fake_input_keyboard_key(globals.fakeInput, key->second, kReleased);
        }
        if (wl_display_roundtrip(display) < 0) status = 1;
    }
    org_kde_kwin_fake_input_destroy(globals.fakeInput);
    wl_registry_destroy(registry);
    wl_display_disconnect(display);
    return status;
}
