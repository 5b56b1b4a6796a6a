// The order in which ResetAll drops the services' state, first to last. Each
// service registers its reset under its own entry (RegisterReset); none of
// them sends a message or calls another service while it drops its state.
#pragma once

namespace plat {

enum class ResetOrder {
    Windows,        // first: the window manager's other state names windows by handle
    Focus,          // the focus and active window, handles of windows now gone
    Keyboard,       // keys held, which the queue's key messages were made from
    Timers,         // window timers go with their windows; thread timers too
    MessageBoxes,   // the boxes shown, kept for tests
    MessageQueue,   // posted and input messages for windows now gone
    WindowClasses,  // after the windows, each made from one
    Gdi,            // after the windows: window device contexts belong to them
    VirtualScreen,  // last: back to the first mode once nothing draws on it
};

}  // namespace plat
