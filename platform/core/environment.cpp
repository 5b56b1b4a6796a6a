/*
 * Ties each Variable to its environment name in one table, through which the lookups go, and reads
 * the environment afresh on each call, with nothing cached.
 */
#include "core/environment.h"

#include <cstdlib>
#include <cstring>

namespace plat::env {
namespace {

constexpr VariableName kVariables[] = {
    {Variable::Video, "CORVANEL_VIDEO", true},
    {Variable::Input, "CORVANEL_INPUT", true},
    {Variable::Record, "CORVANEL_RECORD", true},
    {Variable::Screen, "CORVANEL_SCREEN", true},
    {Variable::Fail, "CORVANEL_FAIL", true},
    {Variable::Trace, "CORVANEL_TRACE", true},
    {Variable::StartDir, "CORVANEL_START_DIR", true},
    {Variable::ReportLive, "CORVANEL_REPORT_LIVE", true},
    {Variable::Scale, "CORVANEL_SCALE", true},
    {Variable::Present, "CORVANEL_PRESENT", true},
    {Variable::Plain, "CORVANEL_PLAIN", true},
    {Variable::Home, "HOME", false},
    {Variable::ConfigHome, "XDG_CONFIG_HOME", false},
    {Variable::PicturesDir, "XDG_PICTURES_DIR", false},
    {Variable::Display, "DISPLAY", false},
    {Variable::WaylandDisplay, "WAYLAND_DISPLAY", false},
    {Variable::SdlVideoDriver, "SDL_VIDEODRIVER", false},
    {Variable::ComposeFile, "XCOMPOSEFILE", false},
};

}  // namespace

std::span<const VariableName> Variables() { return kVariables; }

const char* NameOf(Variable variable) {
    for (const VariableName& entry : kVariables) {
        if (entry.variable == variable) return entry.name;
    }
    return "";
}

// The pointer is into the environment itself, so a later change to the variable may invalidate it;
// Value gives a copy to keep.
const char* Get(Variable variable) { return std::getenv(NameOf(variable)); }

std::string Value(Variable variable) {
    const char* value = Get(variable);
    return value ? value : "";
}

bool Enabled(Variable variable) {
    const char* value = Get(variable);
    // Null is ruled out before the first character is read. Only the exact text 0 turns a variable
    // off: 00 or false still counts as enabled.
    return value && *value && std::strcmp(value, "0") != 0;
}

}  // namespace plat::env
