#include "core/player_options.h"

#include <utility>

namespace plat {
namespace {

struct State {
    PlayerOptions options;
    std::function<void(const PlayerOptions&)> listener;
};

// Never destroyed: a backend may report a change while the program exits.
State& TheState() {
    static State* const state = new State;
    return *state;
}

}  // namespace

const PlayerOptions& CurrentPlayerOptions() { return TheState().options; }

void SetPlayerOptions(const PlayerOptions& options) { TheState().options = options; }

void PlayerChangedOptions(const PlayerOptions& options) {
    State& state = TheState();
    state.options = options;
    if (state.listener) state.listener(options);
}

void SetPlayerOptionsListener(std::function<void(const PlayerOptions&)> listener) {
    TheState().listener = std::move(listener);
}

}  // namespace plat
