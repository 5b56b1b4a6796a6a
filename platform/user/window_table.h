// The live windows by handle, their tree, and the one road by which messages
// reach window procedures.
#pragma once

#include "core/handle_table.h"
#include "user/window_record.h"

#include <windows.h>

#include <memory>
#include <vector>

namespace plat::user {

class WindowTable {
public:
    static WindowTable& Get();

    // The window behind a handle, also while it is being destroyed; null for
    // a null or stale handle. Never hold the pointer across a Deliver: the
    // procedure may destroy the window.
    Window* Find(HWND hwnd) const;
    // Registers the window and puts it on top of its siblings.
    HWND Add(std::unique_ptr<Window> window);
    // Takes the window out of the tree and makes its handle stale. The record
    // itself lives on until no window procedure is running any more.
    void Release(HWND hwnd);
    void Clear();

    // Calls the window procedure; 0 for a stale handle.
    LRESULT Deliver(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

    const std::vector<HWND>& TopLevel() const { return topLevel_; }
    bool AnyOfClass(const WindowClass& windowClass) const;
    // True when the window or one of its ancestors is being destroyed.
    bool BeingDestroyed(HWND hwnd) const;
    // True when the window or one of its ancestors is getting WM_NCDESTROY.
    bool Finishing(HWND hwnd) const;
    // True when the window and all its ancestors have WS_VISIBLE.
    bool VisibleChain(HWND hwnd) const;
    HWND TopLevelOf(HWND hwnd) const;
    // True when `hwnd` is `ancestor` or lies inside it.
    bool Within(HWND hwnd, HWND ancestor) const;

private:
    WindowTable();
    HandleTable<Window> windows_;
    std::vector<HWND> topLevel_;  // bottom to top
    std::vector<std::unique_ptr<Window>> released_;
    int dispatchDepth_ = 0;
    uint64_t nextSerial_ = 1;
};

}  // namespace plat::user
