// Message-sequence tests of the window system: a window procedure that logs
// what each window receives, by the role the test gave it, and a fixture that
// compares the log with an expected table and lets a test react to messages.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include "test_platform.h"

#include <cstdio>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace msglog {

// One line of an expected table: the window's role, the message, and what
// matters about it (the other window of a focus change, a timer, a key).
// An optional line is one that Windows implementations send or leave out.
struct Expected {
    const char* window;
    UINT message;
    std::string detail = "";
    bool optional = false;
};

inline Expected Optional(Expected line) {
    line.optional = true;
    return line;
}

inline std::string MessageText(UINT message) {
    static const std::map<UINT, const char*> kNames = {
        {WM_NCCREATE, "WM_NCCREATE"},     {WM_CREATE, "WM_CREATE"},         {WM_DESTROY, "WM_DESTROY"},
        {WM_NCDESTROY, "WM_NCDESTROY"},   {WM_SETFOCUS, "WM_SETFOCUS"},     {WM_KILLFOCUS, "WM_KILLFOCUS"},
        {WM_PAINT, "WM_PAINT"},           {WM_ERASEBKGND, "WM_ERASEBKGND"}, {WM_TIMER, "WM_TIMER"},
        {WM_KEYDOWN, "WM_KEYDOWN"},       {WM_KEYUP, "WM_KEYUP"},           {WM_CHAR, "WM_CHAR"},
        {WM_CLOSE, "WM_CLOSE"},           {WM_ACTIVATE, "WM_ACTIVATE"},     {WM_SYSCOMMAND, "WM_SYSCOMMAND"},
        {WM_SHOWWINDOW, "WM_SHOWWINDOW"},
    };
    auto it = kNames.find(message);
    if (it != kNames.end()) return it->second;
    if (message >= WM_USER) return "WM_USER+" + std::to_string(message - WM_USER);
    return std::to_string(message);
}

inline std::string Line(const std::string& window, UINT message, const std::string& detail) {
    return window + " " + MessageText(message) + (detail.empty() ? "" : " " + detail);
}

// Whether the log is the table, each optional line there or not (or, with
// `optionalRequired`, there).
inline bool Follows(const std::vector<Expected>& expected, const std::vector<std::string>& log,
                    bool optionalRequired = false, size_t line = 0, size_t next = 0) {
    if (line == expected.size()) return next == log.size();
    const Expected& e = expected[line];
    if (e.optional && !optionalRequired && Follows(expected, log, optionalRequired, line + 1, next)) return true;
    return next < log.size() && log[next] == Line(e.window, e.message, e.detail) &&
           Follows(expected, log, optionalRequired, line + 1, next + 1);
}

// Optional lines are where Windows implementations differ. Our layer gives the
// documented answer, which sends them, so its own tables require them; on
// another implementation a table takes either answer.
inline ::testing::AssertionResult LogMatches(const char*, const char*, const std::vector<Expected>& expected,
                                             const std::vector<std::string>& log) {
    const bool kOptionalLinesRequired = test_platform::OnOurLayer();
    if (Follows(expected, log, kOptionalLinesRequired)) return ::testing::AssertionSuccess();
    ::testing::AssertionResult failure = ::testing::AssertionFailure();
    failure << "expected:\n";
    for (const Expected& e : expected) {
        const bool markOptional = e.optional && !kOptionalLinesRequired;
        failure << "  " << Line(e.window, e.message, e.detail) << (markOptional ? "  (optional)" : "") << "\n";
    }
    failure << "logged:\n";
    for (const std::string& line : log) failure << "  " << line << "\n";
    return failure;
}

class MessageLog {
public:
    // What a test does when a window of a role gets a message; its result is
    // the procedure's answer.
    using Reaction = std::function<LRESULT(HWND hwnd, WPARAM wParam, LPARAM lParam)>;

    static MessageLog*& Current() {
        static MessageLog* current = nullptr;
        return current;
    }

    void On(const std::string& role, UINT message, Reaction reaction) {
        reactions_[{role, message}] = std::move(reaction);
    }
    // Reactions may refer to the test's locals: they go before clean-up.
    void ClearReactions() { reactions_.clear(); }
    // Messages outside the usual set that this test wants to see, and usual
    // ones it leaves out (Windows implementations differ on when they come).
    void AlsoRecord(UINT message) { extra_.insert(message); }
    void Ignore(UINT message) { ignored_.insert(message); }

    std::string RoleOf(HWND hwnd) const {
        if (!hwnd) return "null";
        auto it = roles_.find(hwnd);
        return it == roles_.end() ? "?" : it->second;
    }
    HWND Find(const std::string& role) const {
        for (const auto& [hwnd, name] : roles_) {
            if (name == role) return hwnd;
        }
        return nullptr;
    }
    const std::vector<HWND>& Created() const { return created_; }

    std::vector<std::string> Take() { return std::exchange(lines_, {}); }

    LRESULT Receive(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
        if (message == WM_NCCREATE) {
            // The role comes as the creation parameter; a handle may come back
            // after its window died, so the newest role wins.
            const auto* create = reinterpret_cast<const CREATESTRUCTA*>(lParam);
            roles_[hwnd] = create->lpCreateParams ? static_cast<const char*>(create->lpCreateParams) : "?";
            created_.push_back(hwnd);
        }
        if (Recorded(message)) lines_.push_back(Line(RoleOf(hwnd), message, Detail(message, wParam)));
        auto it = reactions_.find({RoleOf(hwnd), message});
        if (it != reactions_.end()) {
            Reaction reaction = it->second;  // the reaction may replace itself
            return reaction(hwnd, wParam, lParam);
        }
        return DefWindowProcA(hwnd, message, wParam, lParam);
    }

private:
    bool Recorded(UINT message) const {
        if (ignored_.count(message)) return false;
        switch (message) {
            case WM_NCCREATE:
            case WM_CREATE:
            case WM_DESTROY:
            case WM_NCDESTROY:
            case WM_SETFOCUS:
            case WM_KILLFOCUS:
            case WM_PAINT:
            case WM_ERASEBKGND:
            case WM_TIMER:
            case WM_KEYDOWN:
            case WM_KEYUP:
            case WM_CLOSE:
                return true;
            default:
                return message >= WM_USER || extra_.count(message) > 0;
        }
    }

    std::string Detail(UINT message, WPARAM wParam) const {
        switch (message) {
            case WM_SETFOCUS:
            case WM_KILLFOCUS:
                return RoleOf(reinterpret_cast<HWND>(wParam));
            case WM_TIMER:
                return "id=" + std::to_string(wParam);
            case WM_KEYDOWN:
            case WM_KEYUP:
            case WM_CHAR:
                return "key=" + std::to_string(wParam);
            case WM_ACTIVATE:
                return LOWORD(wParam) == WA_INACTIVE ? "inactive" : "active";
            default:
                return message >= WM_USER ? "w=" + std::to_string(wParam) : "";
        }
    }

    std::map<HWND, std::string> roles_;
    std::vector<HWND> created_;
    std::map<std::pair<std::string, UINT>, Reaction> reactions_;
    std::set<UINT> extra_;
    std::set<UINT> ignored_;
    std::vector<std::string> lines_;
};

inline LRESULT CALLBACK RecordingWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    MessageLog* log = MessageLog::Current();
    return log ? log->Receive(hwnd, message, wParam, lParam) : DefWindowProcA(hwnd, message, wParam, lParam);
}

// A fresh platform per test, one window class "LogWin" whose windows record
// into log, and clean-up that leaves nothing behind.
class WindowTest : public ::testing::Test {
protected:
    static constexpr const char* kClass = "LogWin";

    // Keyboard input for the test, as the headless host's script. It exists
    // only there: elsewhere a test that needs it is skipped.
    virtual const char* Input() const { return ""; }

    void SetUp() override {
        if (!test_platform::StartFresh(Input())) GTEST_SKIP() << "scripted keyboard input needs the headless host";
        MessageLog::Current() = &log;
        ASSERT_NE(RegisterLogClass(kClass, nullptr), 0);
    }

    void TearDown() override {
        log.ClearReactions();
        const std::vector<HWND> created = log.Created();
        for (auto it = created.rbegin(); it != created.rend(); ++it) {
            if (IsWindow(*it)) DestroyWindow(*it);
        }
        for (const std::string& name : classes_) UnregisterClassA(name.c_str(), GetModuleHandleA(nullptr));
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {}
        MessageLog::Current() = nullptr;
        // Whatever a test made, destroying its windows gives everything back.
        test_platform::ExpectWindowSystemEmpty();
    }

    ATOM RegisterLogClass(const char* name, HBRUSH background) {
        WNDCLASSEXA wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = RecordingWndProc;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.hbrBackground = background;
        wc.lpszClassName = name;
        ATOM atom = RegisterClassExA(&wc);
        if (atom) classes_.push_back(name);
        return atom;
    }

    // A window of `role` (a string literal: it travels as the creation parameter).
    HWND Make(const char* role, DWORD style, HWND parent = nullptr, RECT rect = {0, 0, 64, 48},
              const char* className = kClass) {
        return CreateWindowExA(0, className, role, style, rect.left, rect.top, rect.right - rect.left,
                               rect.bottom - rect.top, parent, nullptr, GetModuleHandleA(nullptr),
                               const_cast<char*>(role));
    }

    // Compares what was logged since the last check with a table; gives back
    // the log, for a test that goes on according to an optional line.
    std::vector<std::string> ExpectLog(const std::vector<Expected>& expected) {
        std::vector<std::string> logged = log.Take();
        EXPECT_PRED_FORMAT2(LogMatches, expected, logged);
        return logged;
    }

    // What a screen change made by PrepareScreenChange leaves to look at.
    struct ScreenChange {
        HWND current = nullptr;                      // "first", then "second"
        HWND refocused = reinterpret_cast<HWND>(1);  // what the frame's last SetFocus answered
    };

    // The program's screen change, ready to happen on the next WM_KEYDOWN to
    // "first", a child of `frame` made here and given the focus: the frame
    // hands the focus on to its current screen, and the screen replaces
    // itself with "second" from inside its own key handler. `change` must
    // live as long as the windows take messages.
    void PrepareScreenChange(HWND frame, ScreenChange* change) {
        change->current = Make("first", WS_CHILD | WS_VISIBLE, frame);
        log.On("frame", WM_SETFOCUS, [change](HWND, WPARAM, LPARAM) -> LRESULT {
            change->refocused = SetFocus(change->current);
            return 0;
        });
        log.On("first", WM_KEYDOWN, [this, frame, change](HWND hwnd, WPARAM, LPARAM) -> LRESULT {
            DestroyWindow(hwnd);
            change->current = Make("second", WS_CHILD | WS_VISIBLE, frame);
            SetFocus(change->current);
            return 0;
        });
        SetFocus(change->current);
    }

    // Takes and dispatches whatever is due now; how many messages that was.
    int DispatchPending() {
        int count = 0;
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            DispatchMessageA(&msg);
            ++count;
        }
        return count;
    }

    MessageLog log;

private:
    std::vector<std::string> classes_;
};

}  // namespace msglog
