#include "user/host_input.h"

#include "core/png_file.h"
#include "core/virtual_screen.h"
#include "core/player_options.h"
#include "core/stop_signals.h"
#include "session/screenshot_path.h"
#include "user/focus.h"
#include "user/keyboard.h"
#include "user/message_queue.h"
#include "user/painting.h"
#include "user/timers.h"
#include "user/window_services.h"
#include "user/window_table.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

namespace plat::user {
namespace {

HWND FirstVisibleTopLevel() {
    const WindowTable& table = WindowTable::Get();
    for (HWND hwnd : table.TopLevel()) {
        if (table.VisibleChain(hwnd)) return hwnd;
    }
    return nullptr;
}

// The user closes the program's window, as Alt+F4 would.
void DeliverClose() {
    WindowTable& table = WindowTable::Get();
    HWND target = FocusState::Get().Active();
    if (!table.Find(target)) target = FirstVisibleTopLevel();
    if (target) table.Deliver(target, WM_SYSCOMMAND, SC_CLOSE, 0);
}

// The frame window's pixels as they are on the screen, to a PNG file.
void Capture(const std::string& path) {
    HWND frame = FirstVisibleTopLevel();
    RECT rect{};
    std::string error = "no window on the screen";
    if (frame && WindowScreenRect(frame, &rect) && WritePng(path, VirtualScreen::Get().View(), rect, &error)) return;
    std::fprintf(stderr, "capture %s: %s\n", path.c_str(), error.c_str());
}

// The player's screenshot: the same picture, to a new file in the screenshot
// folder. A folder that cannot take it costs a line, never the game.
void Screenshot() {
    HWND frame = FirstVisibleTopLevel();
    RECT rect{};
    if (!frame || !WindowScreenRect(frame, &rect)) return;
    const std::string folder = session::ScreenshotFolder(CurrentPlayerOptions().screenshotDir);
    if (folder.empty()) {
        std::fprintf(stderr,
                     "screenshot not saved: the folder the game was started from is gone "
                     "(choose one with --screenshot-dir)\n");
        return;
    }
    const std::time_t now = std::time(nullptr);
    const auto nameFor = [&](int number) { return session::ScreenshotPath(folder, now, number); };
    std::string path, error;
    if (WriteNewPng(nameFor, VirtualScreen::Get().View(), rect, &path, &error)) {
        std::fprintf(stderr, "screenshot: %s\n", path.c_str());
    } else {
        std::fprintf(stderr, "screenshot not saved: %s\n", error.c_str());
    }
}

// What the player types or holds for the game, as against the program's
// requests (close, screenshot); a replay takes the game's input from its script.
bool IsGameInput(host::EventKind kind) {
    return kind == host::EventKind::KeyDown || kind == host::EventKind::KeyUp || kind == host::EventKind::FocusLost;
}

}  // namespace

HostInput& HostInput::Get() {
    static HostInput* const input = new HostInput;
    return *input;
}

HostInput::HostInput() {
    TimerList::Get().OnTaken([this](uint64_t nowMs) {
        if (recorder_.Active()) recorder_.Tick(nowMs);
    });
}

void HostInput::Start(InputPlan plan) {
    replay_.reset();
    if (plan.replay) replay_.emplace(std::move(*plan.replay));
    TimerList::Get().HoldForTicks(replay_ && replay_->Ticked());
    recorder_ = session::SessionRecorder();
    std::string reason;
    if (!plan.recordPath.empty() && !recorder_.Open(plan.recordPath, &reason)) {
        std::fprintf(stderr, "%s\n", reason.c_str());
    }
    requests_.clear();
}

void HostInput::Pump() {
    host::Backend& backend = host::Host();
    while (Arrive(backend, backend.NowMs())) {}
    MessageQueue& queue = MessageQueue::Get();
    while (!requests_.empty() && queue.ReachedMark(requests_.front().mark)) {
        // The picture is taken once what the program was asked to paint is painted.
        if (!requests_.front().capture.empty() && NextWindowToPaint([](HWND) { return true; })) break;
        const Request request = std::move(requests_.front());
        requests_.pop_front();
        // A close may post or quit; the next request then waits for that.
        if (request.tick) {
            TimerList::Get().ReleaseTick();
        } else if (request.screenshot) {
            Screenshot();
        } else if (request.capture.empty()) {
            DeliverClose();
        } else {
            Capture(request.capture);
        }
    }
}

bool HostInput::Wait(uint64_t deadlineMs) { return Arrive(host::Host(), deadlineMs); }

bool HostInput::Outstanding() const { return !requests_.empty() || TimerList::Get().TickPending(); }

void HostInput::EndIfStopped() {
    if (!StopSignal()) return;
    FinishRecording();
    EndByStopSignal();
}

bool HostInput::Arrive(host::Backend& backend, uint64_t deadlineMs) {
    EndIfStopped();
    // What a slow reader could not take yet goes while there is time.
    recorder_.Flush();
    // The backend waits no longer than the script's next event, which waits
    // for the ticks, captures and closes before it.
    const uint64_t due = replay_ && !Outstanding() ? replay_->NextDue() : host::kNoDeadline;
    host::HostEvent event;
    const bool arrived = backend.WaitEvent(std::min(deadlineMs, due), &event);
    EndIfStopped();
    if (arrived) {
        if (!replay_ || !IsGameInput(event.kind)) Enter(session::ScriptEvent{0, event, {}}, backend.NowMs());
        return true;
    }
    const uint64_t now = backend.NowMs();
    if (!replay_ || now < due) return false;
    if (MessageQueue::Get().InputWaiting() >= kMaxQueuedReplayKeys) return false;
    Enter(replay_->TakeNext(now), now);
    return true;
}

void HostInput::Enter(const session::ScriptEvent& arrived, uint64_t nowMs) {
    MessageQueue& queue = MessageQueue::Get();
    if (arrived.tick) {
        requests_.push_back(Request{queue.InputMark(), {}, false, true});
        return;
    }
    if (!arrived.capture.empty()) {
        requests_.push_back(Request{queue.InputMark(), arrived.capture});
        return;
    }
    if (arrived.event.kind == host::EventKind::Screenshot) {
        requests_.push_back(Request{queue.InputMark(), {}, true});
        return;
    }
    Record(arrived.event, nowMs);
    if (arrived.event.kind == host::EventKind::Close) {
        requests_.push_back(Request{queue.InputMark(), {}});
    } else {
        queue.Accept(arrived.event);
    }
}

void HostInput::Record(const host::HostEvent& event, uint64_t nowMs) {
    if (!recorder_.Active()) return;
    switch (event.kind) {
        case host::EventKind::KeyDown:
            if (event.repeat) {
                recorder_.KeyRepeat(nowMs, event.virtualKey);
            } else {
                recorder_.KeyDown(nowMs, event.virtualKey);
            }
            break;
        case host::EventKind::KeyUp:
            recorder_.KeyUp(nowMs, event.virtualKey);
            break;
        case host::EventKind::Close:
            recorder_.Close(nowMs);
            break;
        case host::EventKind::FocusLost:
            // The queue lets every held key go up; a replay must see them go up too.
            for (int key = 0; key < 256; ++key) {
                if (KeyboardState::Get().Held(key)) recorder_.KeyUp(nowMs, key);
            }
            break;
        case host::EventKind::Screenshot:
            break;
    }
}

}  // namespace plat::user
