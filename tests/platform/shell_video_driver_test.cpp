// Which SDL video driver the real window asks for: never one that shows
// nothing unless the player names it.
#include "host/sdl/video_driver.h"

#include <gtest/gtest.h>

namespace {

using plat::host::ChooseVideoDriver;

TEST(VideoDriver, ChosenFromTheSessionsDisplaysOrThePlayersOwnChoice) {
    struct Case {
        const char* sdlVideoDriver;
        const char* display;
        const char* waylandDisplay;
        const char* hint;
        const char* error;
    } cases[] = {
        {nullptr, nullptr, nullptr, "", "no display: DISPLAY and WAYLAND_DISPLAY are unset"},
        {"", "", "", "", "no display: DISPLAY and WAYLAND_DISPLAY are unset"},
        {nullptr, ":0", nullptr, "x11", ""},
        {nullptr, nullptr, "wayland-0", "wayland", ""},
        {nullptr, ":0", "wayland-0", "x11,wayland", ""},
        {"offscreen", nullptr, nullptr, "", ""},  // asked for by name
        {"kmsdrm", ":0", nullptr, "", ""},
    };
    for (const Case& c : cases) {
        const plat::host::VideoDriverChoice choice = ChooseVideoDriver(c.sdlVideoDriver, c.display, c.waylandDisplay);
        EXPECT_EQ(choice.hint, c.hint) << (c.display ? c.display : "-") << " "
                                       << (c.waylandDisplay ? c.waylandDisplay : "-");
        EXPECT_EQ(choice.error, c.error);
    }
    EXPECT_EQ(ChooseVideoDriver(nullptr, ":1", "wayland-1").wanted, "DISPLAY=\":1\" or WAYLAND_DISPLAY=\"wayland-1\"");
}

TEST(VideoDriver, AnInvisibleDriverIsRefusedUnlessThePlayerNamedIt) {
    const plat::host::VideoDriverChoice session = ChooseVideoDriver(nullptr, ":0", nullptr);
    EXPECT_EQ(plat::host::RefuseStartedDriver(session, "x11"), "");
    EXPECT_EQ(plat::host::RefuseStartedDriver(session, "wayland"), "");
    EXPECT_EQ(plat::host::RefuseStartedDriver(session, "offscreen"),
              "no display: SDL started its \"offscreen\" video driver, which shows no window");
    // The same driver passes here because the choice was made from its name.
    EXPECT_EQ(plat::host::RefuseStartedDriver(ChooseVideoDriver("offscreen", nullptr, nullptr), "offscreen"), "");
}

// The screen DISPLAY names decides which one SDL may list (sdl_backend.cpp).
TEST(VideoDriver, TheXScreenADisplayNameNames) {
    const struct {
        const char* display;
        int screen;
    } cases[] = {
        {nullptr, 0},     {"", 0},    {":0", 0},   {":1.1", 1},  {"host:10.2", 2},         {"unix:3.12", 12},
        {"[::1]:0.1", 1}, {":1.", 0}, {":1.x", 0}, {":1.1x", 0}, {"/tmp/.X11-unix/X1", 0}, {":1.99999999999", 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(plat::host::XScreenNamed(c.display), c.screen) << (c.display ? c.display : "null");
    }
}

// A session that offers Wayland opens the game's own Wayland window, with or
// without an X server beside it; the player keeps X by asking SDL for it.
TEST(VideoDriver, TheSessionsWaylandUnlessSdlIsAskedForAnotherDriver) {
    const struct {
        const char* sdlVideoDriver;
        const char* waylandDisplay;
        bool wayland;
    } cases[] = {
        {nullptr, "wayland-0", true}, {"", "wayland-0", true},           {"wayland", "wayland-0", true},
        {"x11", "wayland-0", false},  {"offscreen", "wayland-0", false}, {nullptr, nullptr, false},
        {nullptr, "", false},         {"wayland", nullptr, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(plat::host::OpensOnWayland(c.sdlVideoDriver, c.waylandDisplay), c.wayland)
            << (c.sdlVideoDriver ? c.sdlVideoDriver : "-") << " " << (c.waylandDisplay ? c.waylandDisplay : "-");
    }
}

}  // namespace
