// Window classes and window creation: the creation messages and their order,
// failed creations, placement and the per-window values.
#include "message_log.h"

namespace {

using msglog::Expected;
using msglog::Optional;

class WindowCreation : public msglog::WindowTest {};

TEST_F(WindowCreation, DeliversNcCreateThenCreateWithTheCreationRecord) {
    // Starts at -1 so that the 0 expected below can only come from the reaction having read the
    // fresh slot.
    LONG_PTR slotDuringNcCreate = -1;
    CREATESTRUCTA seen{};
    log.On("frame", WM_NCCREATE, [&](HWND hwnd, WPARAM, LPARAM lParam) -> LRESULT {
        // The handle works from the first message on.
        slotDuringNcCreate = GetWindowLongPtrA(hwnd, GWLP_USERDATA);
        // Written before creation has finished; the check for 42 after Make shows that the later
        // creation steps leave the slot alone.
        SetWindowLongPtrA(hwnd, GWLP_USERDATA, 42);
        // Copies the structure because the pointer in lParam is good only while the message is
        // being handled.
        seen = *reinterpret_cast<const CREATESTRUCTA*>(lParam);
        return TRUE;
    });
    HWND frame = Make("frame", WS_POPUP, nullptr, {10, 20, 650, 500});
    ASSERT_NE(frame, nullptr);
    // CreateWindowExA
    ExpectLog({{"frame", WM_NCCREATE}, {"frame", WM_CREATE}});
    EXPECT_EQ(slotDuringNcCreate, 0);
    EXPECT_EQ(GetWindowLongPtrA(frame, GWLP_USERDATA), 42);
    EXPECT_STREQ(seen.lpszName, "frame");
    EXPECT_EQ(seen.x, 10);
    EXPECT_EQ(seen.y, 20);
    // Make takes edges, while the creation record carries sizes: 650 - 10 = 640 wide and 500 - 20
    // = 480 high.
    EXPECT_EQ(seen.cx, 640);
    EXPECT_EQ(seen.cy, 480);
}

TEST_F(WindowCreation, WindowCreatedInsideCreateIsCompleteBeforeTheOuterReturns) {
    HWND inner = nullptr;
    log.On("frame", WM_CREATE, [&](HWND hwnd, WPARAM, LPARAM) -> LRESULT {
        // The frame's handle already serves as a parent here, although the outer Make has not
        // returned it yet. The inner creation runs to its end inside the frame's WM_CREATE, so the
        // screen's two messages follow the frame's two in the log.
        inner = Make("screen", WS_CHILD | WS_VISIBLE, hwnd);
        return 0;
    });
    HWND frame = Make("frame", WS_POPUP);
    ASSERT_NE(frame, nullptr);
    ASSERT_NE(inner, nullptr);
    // CreateWindowExA(frame), whose WM_CREATE creates the screen
    ExpectLog({{"frame", WM_NCCREATE}, {"frame", WM_CREATE}, {"screen", WM_NCCREATE}, {"screen", WM_CREATE}});
    EXPECT_EQ(GetParent(inner), frame);
    EXPECT_TRUE(IsWindow(frame));
}

TEST_F(WindowCreation, CreateAnswerOfMinusOneDestroysTheWindow) {
    HWND during = nullptr;
    log.On("doomed", WM_CREATE, [&](HWND hwnd, WPARAM, LPARAM) -> LRESULT {
        // Keeps the handle for the IsWindow check, as Make itself gives back null for the
        // abandoned window.
        during = hwnd;
        return -1;
    });
    EXPECT_EQ(Make("doomed", WS_POPUP | WS_VISIBLE), nullptr);
    // CreateWindowExA, abandoned by WM_CREATE: the window is destroyed, WM_DESTROY first
    // (ours; Wine sends WM_NCDESTROY alone).
    ExpectLog(
        {{"doomed", WM_NCCREATE}, {"doomed", WM_CREATE}, Optional({"doomed", WM_DESTROY}), {"doomed", WM_NCDESTROY}});
    EXPECT_FALSE(IsWindow(during));
}

TEST_F(WindowCreation, NcCreateAnswerOfFalseAbandonsWithoutDestroy) {
    // Refusing at WM_NCCREATE means that neither WM_CREATE nor WM_DESTROY arrives, but
    // WM_NCDESTROY still does. A procedure that releases per-window data therefore has to cope
    // with WM_NCDESTROY for a window that did not reach WM_CREATE.
    log.On("doomed", WM_NCCREATE, [](HWND, WPARAM, LPARAM) -> LRESULT { return FALSE; });
    EXPECT_EQ(Make("doomed", WS_POPUP), nullptr);
    // CreateWindowExA, abandoned by WM_NCCREATE
    ExpectLog({{"doomed", WM_NCCREATE}, {"doomed", WM_NCDESTROY}});
}

TEST_F(WindowCreation, RefusedCreationsSendNothing) {
    // Gives the last row a handle that once named a real window, a different case from the null
    // parent in the row before it. Its own messages are cleared from the log before the rows run.
    HWND dead = Make("dead", WS_POPUP);
    DestroyWindow(dead);
    log.Take();
    struct Case {
        const char* what;
        const char* className;
        DWORD style;
        HWND parent;
    } cases[] = {
        {"unregistered class", "NoSuchWin", WS_POPUP, nullptr},
        {"child without parent", kClass, WS_CHILD | WS_VISIBLE, nullptr},
        {"child of a destroyed window", kClass, WS_CHILD | WS_VISIBLE, dead},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Make("refused", c.style, c.parent, {0, 0, 10, 10}, c.className), nullptr) << c.what;
        // Checked per row: the refusal has to come before WM_NCCREATE, so the procedure hears
        // nothing of the attempt.
        ExpectLog({});
    }
}

TEST_F(WindowCreation, ClassNamesAreUniqueWithoutRegardToCase) {
    EXPECT_EQ(RegisterLogClass("logwin", nullptr), 0);  // kClass is "LogWin"
    EXPECT_EQ(RegisterLogClass("LOGWIN", nullptr), 0);
    EXPECT_NE(Make("w", WS_POPUP, nullptr, {0, 0, 10, 10}, "LOGWIN"), nullptr);

    WNDCLASSEXA wrongSize{};
    // A cbSize that does not match the structure must be refused. The successful registration of
    // the same name below shows that the refused call did not claim it.
    wrongSize.cbSize = sizeof wrongSize - 4;
    wrongSize.lpfnWndProc = msglog::RecordingWndProc;
    wrongSize.lpszClassName = "OtherWin";
    EXPECT_EQ(RegisterClassExA(&wrongSize), 0);

    EXPECT_NE(RegisterLogClass("OtherWin", nullptr), 0);
    EXPECT_TRUE(UnregisterClassA("otherwin", GetModuleHandleA(nullptr)));
    // The class has already gone under its lower-case spelling, so there is nothing left to
    // remove; the registration that follows shows the name is free again.
    EXPECT_FALSE(UnregisterClassA("OtherWin", GetModuleHandleA(nullptr)));
    EXPECT_NE(RegisterLogClass("OtherWin", nullptr), 0);
}

TEST_F(WindowCreation, ClassInfoGivesBackWhatWasRegistered) {
    HICON icon = LoadIconA(nullptr, IDI_APPLICATION);
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = msglog::RecordingWndProc;
    wc.cbClsExtra = 4;
    wc.cbWndExtra = 8;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.hIcon = icon;
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    // A menu given by number is an integer packed into the pointer. The check below compares it as
    // a pointer value, since reading it as a string would touch address 7.
    wc.lpszMenuName = MAKEINTRESOURCEA(7);
    wc.lpszClassName = "InfoWin";
    const ATOM atom = RegisterClassExA(&wc);
    ASSERT_NE(atom, 0);

    WNDCLASSEXA info{};
    // cbSize has to be filled in before the call, as it tells GetClassInfoExA which structure it
    // is given.
    info.cbSize = sizeof info;
    // Looks the class up in another letter case; the answer on success is the same atom that
    // registration gave.
    EXPECT_EQ(GetClassInfoExA(GetModuleHandleA(nullptr), "infowin", &info), atom);
    EXPECT_EQ(info.style, wc.style);
    EXPECT_EQ(info.lpfnWndProc, wc.lpfnWndProc);
    EXPECT_EQ(info.cbClsExtra, 4);
    EXPECT_EQ(info.cbWndExtra, 8);
    EXPECT_EQ(info.hInstance, wc.hInstance);
    EXPECT_EQ(info.hIcon, icon);
    EXPECT_EQ(info.hCursor, wc.hCursor);
    EXPECT_EQ(info.hbrBackground, wc.hbrBackground);
    EXPECT_EQ(info.lpszMenuName, MAKEINTRESOURCEA(7));

    wc.lpszMenuName = "InfoMenu";
    wc.lpszClassName = "NamedMenuWin";
    ASSERT_NE(RegisterClassExA(&wc), 0);
    ASSERT_NE(GetClassInfoExA(GetModuleHandleA(nullptr), "NamedMenuWin", &info), 0);
    // A menu given by name is compared by its text, so the class may hold its own copy of the
    // string.
    EXPECT_STREQ(info.lpszMenuName, "InfoMenu");

    EXPECT_EQ(GetClassInfoExA(GetModuleHandleA(nullptr), "NoSuchWin", &info), 0);
    // No window was made from either class, so both can be unregistered; the lookup afterwards
    // must then fail.
    UnregisterClassA("InfoWin", GetModuleHandleA(nullptr));
    UnregisterClassA("NamedMenuWin", GetModuleHandleA(nullptr));
    EXPECT_EQ(GetClassInfoExA(GetModuleHandleA(nullptr), "InfoWin", &info), 0);
}

TEST_F(WindowCreation, ClassWithLiveWindowsCannotBeUnregistered) {
    HWND w = Make("w", WS_POPUP);
    // The refusal must leave the class intact, which the creation of another window from it below
    // confirms.
    EXPECT_FALSE(UnregisterClassA(kClass, GetModuleHandleA(nullptr)));
    DestroyWindow(w);
    EXPECT_NE(Make("again", WS_POPUP), nullptr);
}

TEST_F(WindowCreation, DefaultPositionPutsAPopUpAtTheScreensTopLeft) {
    // Calls CreateWindowExA directly because CW_USEDEFAULT must arrive as the position itself,
    // next to an explicit size. For a pop-up it stands for 0, so the window covers 0,0 to 640,480.
    HWND frame = CreateWindowExA(0, kClass, "frame", WS_POPUP | WS_SYSMENU, CW_USEDEFAULT, CW_USEDEFAULT, 640, 480,
                                 nullptr, nullptr, GetModuleHandleA(nullptr), const_cast<char*>("frame"));
    RECT rect{};
    ASSERT_TRUE(GetWindowRect(frame, &rect));
    EXPECT_EQ(rect.left, 0);
    EXPECT_EQ(rect.top, 0);
    EXPECT_EQ(rect.right, 640);
    EXPECT_EQ(rect.bottom, 480);
}

TEST_F(WindowCreation, ClientAreaIsWhatAdjustWindowRectExAskedFor) {
    struct Case {
        DWORD style;
        bool unchanged;  // no border, no caption: the window is its client area
    } cases[] = {
        {WS_POPUP | WS_SYSMENU, true}, {WS_POPUP, true},
        {WS_POPUP | WS_BORDER, false}, {WS_POPUP | WS_CAPTION | WS_SYSMENU, false},
        {WS_OVERLAPPEDWINDOW, false},  {WS_POPUP | WS_DLGFRAME, false},
    };
    for (const Case& c : cases) {
        // Starts from the wanted client area at 0,0. The adjustment moves the edges outward, so
        // left and top become zero or negative and the differences between edges give the outer
        // size to create.
        RECT outer{0, 0, 320, 200};
        ASSERT_TRUE(AdjustWindowRectEx(&outer, c.style, FALSE, 0));
        EXPECT_EQ(outer.left == 0 && outer.top == 0 && outer.right == 320 && outer.bottom == 200, c.unchanged)
            << std::hex << c.style;
        HWND w = CreateWindowExA(0, kClass, "w", c.style, 30, 40, outer.right - outer.left, outer.bottom - outer.top,
                                 nullptr, nullptr, GetModuleHandleA(nullptr), const_cast<char*>("w"));
        RECT client{};
        ASSERT_TRUE(GetClientRect(w, &client));
        EXPECT_EQ(client.right, 320) << std::hex << c.style;
        EXPECT_EQ(client.bottom, 200) << std::hex << c.style;
        // The client area starts inside the frame by what the adjustment added.
        POINT origin{0, 0};
        ClientToScreen(w, &origin);
        // Subtracting the negative edge adds the frame's thickness: if the adjustment gave a left
        // of -1, a window at x = 30 would have its client area start at 31. For a style without a
        // frame the two positions are equal.
        EXPECT_EQ(origin.x, 30 - outer.left) << std::hex << c.style;
        EXPECT_EQ(origin.y, 40 - outer.top) << std::hex << c.style;
        DestroyWindow(w);
    }
    // A child style without border or caption must likewise come back with its size unchanged.
    RECT child{0, 0, 640, 480};
    AdjustWindowRectEx(&child, WS_CHILD | WS_VISIBLE, FALSE, 0);
    EXPECT_EQ(child.right - child.left, 640);
    EXPECT_EQ(child.bottom - child.top, 480);
}

TEST_F(WindowCreation, ChildCoordinatesGoThroughTheParentChain) {
    HWND frame = Make("frame", WS_POPUP | WS_VISIBLE, nullptr, {100, 50, 740, 530});
    HWND child = Make("child", WS_CHILD | WS_VISIBLE, frame, {10, 20, 110, 80});
    HWND grandchild = Make("grandchild", WS_CHILD | WS_VISIBLE, child, {5, 6, 25, 26});
    POINT point{1, 2};
    // The offsets add up along the chain: x is 100 + 10 + 5 + 1 = 116 and y is 50 + 20 + 6 + 2 =
    // 78. ScreenToClient below takes the same sums off again.
    ASSERT_TRUE(ClientToScreen(grandchild, &point));
    EXPECT_EQ(point.x, 116);
    EXPECT_EQ(point.y, 78);
    ASSERT_TRUE(ScreenToClient(grandchild, &point));
    EXPECT_EQ(point.x, 1);
    EXPECT_EQ(point.y, 2);
    RECT rect{};
    // The window rectangle is in screen coordinates even for a child: 100 + 10 = 110 on the left
    // and 100 + 110 = 210 on the right.
    GetWindowRect(child, &rect);
    EXPECT_EQ(rect.left, 110);
    EXPECT_EQ(rect.top, 70);
    EXPECT_EQ(rect.right, 210);
    EXPECT_EQ(rect.bottom, 130);
    // The client rectangle starts at 0,0 whatever the window's position, so right and bottom are
    // its width, 110 - 10 = 100, and its height, 80 - 20 = 60.
    GetClientRect(child, &rect);
    EXPECT_EQ(rect.left, 0);
    EXPECT_EQ(rect.right, 100);
    EXPECT_EQ(rect.bottom, 60);
    EXPECT_EQ(GetParent(grandchild), child);
    EXPECT_EQ(GetParent(frame), nullptr);
}

TEST_F(WindowCreation, UserDataSlotHoldsAPointer) {
    HWND w = Make("w", WS_POPUP);
    EXPECT_EQ(GetWindowLongPtrA(w, GWLP_USERDATA), 0);
    static int object;
    const LONG_PTR address = reinterpret_cast<LONG_PTR>(&object);
    // SetWindowLongPtrA answers with the previous value, here the slot's initial 0. As 0 is also
    // its failure answer, the slot is read back to be sure.
    EXPECT_EQ(SetWindowLongPtrA(w, GWLP_USERDATA, address), 0);
    EXPECT_EQ(GetWindowLongPtrA(w, GWLP_USERDATA), address);
    EXPECT_EQ(SetWindowLongPtrA(w, GWLP_USERDATA, 7), address);
    EXPECT_EQ(GetWindowLongPtrA(w, GWLP_USERDATA), 7);
}

TEST_F(WindowCreation, StylesAndVisibility) {
    HWND frame = Make("frame", WS_POPUP | WS_SYSMENU);
    HWND child = Make("child", WS_CHILD | WS_VISIBLE, frame);
    // Masked to the two requested bits, so that other style bits the system may add do not matter.
    EXPECT_EQ(GetWindowLongPtrA(frame, GWL_STYLE) & (WS_POPUP | WS_SYSMENU), WS_POPUP | WS_SYSMENU);
    EXPECT_EQ(GetWindowLongPtrA(frame, GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
    // A visible child of a hidden window is not visible.
    EXPECT_TRUE(GetWindowLongPtrA(child, GWL_STYLE) & WS_VISIBLE);
    // The child's own WS_VISIBLE bit is set, but IsWindowVisible also looks at the parents.
    // Showing the frame is enough to change the answer, with no call on the child.
    EXPECT_FALSE(IsWindowVisible(child));
    // ShowWindow reports whether the window was visible before, not whether the call worked: false
    // on this first call, true when it is repeated.
    EXPECT_FALSE(ShowWindow(frame, SW_SHOW));
    EXPECT_TRUE(IsWindowVisible(child));
    EXPECT_TRUE(ShowWindow(frame, SW_SHOW));
}

}  // namespace
