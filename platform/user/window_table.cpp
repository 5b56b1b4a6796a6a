// The window table: handles, the parent/child tree and message delivery.
#include "user/window_table.h"

#include "core/diagnostics.h"
#include "user/message_trace.h"

#include <algorithm>

namespace plat::user {
namespace {

// Keeps the live windows' records under handles, links them into a tree by handle, and calls their
// window procedures. Add enters a record in the handle table and in either its parent's child list
// or the top-level list, and Release undoes both. Deliver counts nested procedure calls; while
// that count is above zero, Release parks records in released_ instead of freeing them, so code
// further up the stack can finish with a record it still holds. The ancestor queries climb the
// parent handles until one no longer resolves.
constexpr uintptr_t kWindowTag = 0x5757;

void Unlink(std::vector<HWND>& list, HWND hwnd) { list.erase(std::remove(list.begin(), list.end(), hwnd), list.end()); }

}  // namespace

WindowTable& WindowTable::Get() {
    // Never destroyed, like every service of the layer: the program's static
    // objects may still call in from their destructors.
    static WindowTable* const table = new WindowTable;
    return *table;
}

WindowTable::WindowTable() : windows_(kWindowTag) {
    // The lambda calls Get only when the reset runs. Calling Get inside this constructor would
    // re-enter the initialisation of its static.
    RegisterReset(ResetOrder::Windows, [] { Get().Clear(); });
}

Window* WindowTable::Find(HWND hwnd) const { return hwnd ? windows_.Find(hwnd) : nullptr; }

HWND WindowTable::Add(std::unique_ptr<Window> window) {
    window->serial = nextSerial_++;
    // Taken before the move below leaves `window` empty; the handle is known only after the table
    // has stored the record.
    Window* record = window.get();
    HWND hwnd = ToHandle<HWND>(windows_.Add(std::move(window)));
    record->handle = hwnd;
    // A null or stale parent puts the window in the top-level list, whatever its style says.
    if (Window* parent = Find(record->parent)) {
        parent->children.push_back(hwnd);
    } else {
        topLevel_.push_back(hwnd);
    }
    CountLive(LiveKind::Window, 1);
    return hwnd;
}

// A stale handle returns early, so each window lowers the live count once. The loop runs over a
// copy of the child list because every child's Release erases its own entry from the original.
void WindowTable::Release(HWND hwnd) {
    Window* window = Find(hwnd);
    if (!window) return;
    if (Window* parent = Find(window->parent)) Unlink(parent->children, hwnd);
    Unlink(topLevel_, hwnd);
    // Children still listed here are orphans of a failed teardown; they go too.
    for (HWND child : std::vector<HWND>(window->children)) Release(child);
    std::unique_ptr<Window> record = windows_.Remove(reinterpret_cast<uintptr_t>(hwnd));
    CountLive(LiveKind::Window, -1);
    // With no procedure running, the record is freed when this function returns.
    if (dispatchDepth_ > 0) released_.push_back(std::move(record));
}

void WindowTable::Clear() {
    // Counted before the table is emptied: three windows left over give -3.
    CountLive(LiveKind::Window, -static_cast<int>(windows_.Size()));
    windows_.Clear();
    topLevel_.clear();
    released_.clear();
    dispatchDepth_ = 0;
}

LRESULT WindowTable::Deliver(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    Window* window = Find(hwnd);
    if (!window || !window->proc) return 0;
    WNDPROC proc = window->proc;
    TraceMessage(hwnd, message, wParam, lParam);
    ++dispatchDepth_;
    LRESULT result = proc(hwnd, message, wParam, lParam);
    // Only the outermost call frees parked records. If a procedure at depth 1 triggers a second
    // Deliver, that one returns to depth 1 and frees nothing; the first then reaches 0 and clears
    // the list.
    if (--dispatchDepth_ == 0) released_.clear();
    return result;
}

bool WindowTable::AnyOfClass(const WindowClass& windowClass) const {
    bool any = false;
    windows_.ForEach([&](uintptr_t, const Window& window) {
        // Compares the class object's address, not its name.
        if (window.windowClass.get() == &windowClass) any = true;
    });
    return any;
}

bool WindowTable::BeingDestroyed(HWND hwnd) const {
    for (const Window* window = Find(hwnd); window; window = Find(window->parent)) {
        if (window->destroying) return true;
    }
    return false;
}

bool WindowTable::Finishing(HWND hwnd) const {
    for (const Window* window = Find(hwnd); window; window = Find(window->parent)) {
        if (window->finishing) return true;
    }
    return false;
}

bool WindowTable::VisibleChain(HWND hwnd) const {
    const Window* window = Find(hwnd);
    // Without this check an unknown handle would skip the loop and count as visible.
    if (!window) return false;
    for (; window; window = Find(window->parent)) {
        if (!window->Visible()) return false;
    }
    return true;
}

// A child whose parent no longer resolves counts as its own top-level window.
HWND WindowTable::TopLevelOf(HWND hwnd) const {
    const Window* window = Find(hwnd);
    while (window && window->IsChild() && Find(window->parent)) window = Find(window->parent);
    return window ? window->handle : nullptr;
}

bool WindowTable::Within(HWND hwnd, HWND ancestor) const {
    if (!ancestor) return false;
    for (const Window* window = Find(hwnd); window; window = Find(window->parent)) {
        if (window->handle == ancestor) return true;
    }
    return false;
}

}  // namespace plat::user
