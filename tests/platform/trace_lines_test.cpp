// The trace: how each kind of value is written, the one way a failable call
// runs and is traced, and which lines the failure sweep takes for calls it
// can fail.
#include "core/api_call.h"
#include "core/trace_format.h"

#include <corvanel/platform_test.h>
#include <ddraw.h>
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <regex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace {

using plat::trace::Format;

// Gathers the trace in lines while a test runs. The sink is a lambda holding this, so it must not
// outlive the fixture.
class TraceTest : public ::testing::Test {
protected:
    // The reset comes before the sink is set, so whatever it may trace stays out of lines.
    void SetUp() override {
        plat::testing::ResetPlatform();
        plat::SetTraceSink([this](const std::string& line) { lines.push_back(line); });
    }
    // The sink goes first: it writes into this fixture, and the reset then runs with nothing
    // listening.
    void TearDown() override {
        plat::SetTraceSink(nullptr);
        plat::testing::ResetPlatform();
    }
    std::vector<std::string> lines;
};

// The argument's type picks the form. A string_view is cut by its own length ("ab" with length 1
// gives "a"), control and high bytes become two-digit hex escapes, a null pointer of each type
// tried is NULL, and a resource number passed as a pointer is written as #101. HResult asks for
// eight hex digits where a bare integer is written in decimal. Args gives a callable, and calling
// it makes the text.
TEST(TraceFormat, WritesEachKindOfArgument) {
    const RECT rect{-1, 2, 300, 4};
    const struct {
        std::string written;
        std::string expected;
    } cases[] = {
        {Format("plain"), R"("plain")"},
        {Format(R"(say "hi" \)"), R"("say \"hi\" \\")"},
        {Format("a\nb\tc\r"), R"("a\nb\tc\r")"},
        {Format("\x01\x7f\xe9!"), R"("\x01\x7f\xe9!")"},
        {Format(std::string_view("ab", 1)), R"("a")"},
        {Format(std::string("WM_USER+2")), R"("WM_USER+2")"},
        {Format(static_cast<const char*>(nullptr)), "NULL"},
        {Format(MAKEINTRESOURCEA(101)), "#101"},
        {Format(reinterpret_cast<HWND>(uintptr_t{0x5757000000000001})), "0x5757000000000001"},
        {Format(HDC{}), "NULL"},
        {Format(&rect), "{-1, 2, 300, 4}"},
        {Format(static_cast<const RECT*>(nullptr)), "NULL"},
        {Format(plat::trace::HResult(DDERR_INVALIDRECT)), "0x88760096"},
        {Format(plat::trace::HResult(DD_OK)), "0x00000000"},
        {Format(-5), "-5"},
        {Format(DWORD{0xFFFFFFFF}), "4294967295"},
        {Format(true), "1"},
        {plat::trace::List(), ""},
        {plat::Args(HWND{}, "w", 7)(), R"(NULL, "w", 7)"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.written, c.expected);
}

TEST_F(TraceTest, ACallRunsItsBodyUnlessAskedToFail) {
    // Counts how often the body really ran, which tells a failed call from one that ran and
    // returned something else. FailNthCall counts from when it is armed: the probe has run once by
    // then, the next run still returns 2, and the one after it is "call 2" and gives -1 with runs
    // left at 2.
    int runs = 0;
    auto probe = [&] { return plat::Call("GetPixel", -1, plat::Args("x", 2), [&] { return ++runs; }); };
    EXPECT_EQ(probe(), 1);
    plat::testing::FailNthCall("GetPixel", 2);
    EXPECT_EQ(probe(), 2);
    EXPECT_EQ(probe(), -1);  // the failure value stands in for the body
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(lines, (std::vector<std::string>{R"(GetPixel("x", 2) = 1)", R"(GetPixel("x", 2) = 2)",
                                               "fail GetPixel call 2", R"(GetPixel("x", 2) = -1)"}));
}

// The "call " prefix keeps such a line from the sweep, whose pattern wants the bracket straight
// after the first word.
TEST_F(TraceTest, ACallThatCannotFailIsMarked) {
    plat::TraceInfallibleCall("Sure", 0, plat::Args(HWND{}));
    EXPECT_EQ(lines, std::vector<std::string>{"call Sure(NULL) = 0"});
}

// Windows, painting, a device context, text, DirectDraw objects and the
// quit request: calls that can fail and calls that cannot, and messages.
void Scenario() {
    // This also runs with each failable call failed in turn, so it must go on with a null window
    // or device context. Only the DirectDraw pointers are checked, because they are dereferenced.
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = DefWindowProcA;
    wc.lpszClassName = "TraceWin";
    RegisterClassExA(&wc);
    HWND window = CreateWindowExA(0, "TraceWin", "t", WS_POPUP, 0, 0, 32, 32, nullptr, nullptr, nullptr, nullptr);
    ShowWindow(window, SW_SHOW);
    PAINTSTRUCT paint;
    BeginPaint(window, &paint);
    EndPaint(window, &paint);
    HDC dc = GetDC(window);
    TextOutA(dc, 0, 0, "a", 1);
    ReleaseDC(window, dc);
    IDirectDraw* dd = nullptr;
    if (DirectDrawCreate(nullptr, &dd, nullptr) == DD_OK) {
        IDirectDrawClipper* clipper = nullptr;
        if (dd->CreateClipper(0, &clipper, nullptr) == DD_OK) {
            // Takes the count to 2, so the clipper needs both releases below.
            clipper->AddRef();
            clipper->Release();
            clipper->Release();
        }
        dd->Release();
    }
    DestroyWindow(window);
    UnregisterClassA("TraceWin", nullptr);
    PostQuitMessage(0);
}

// The failure sweep's pattern (tests/reliability/failure_sweep.sh).
std::set<std::string> NamesTheSweepTakes(const std::vector<std::string>& lines) {
    // A name must start the line and touch its bracket, so lines led by "call ", "ref ", "msg " or
    // "fail " do not match. Colons are allowed for methods such as IDirectDraw::CreateClipper.
    static const std::regex call(R"(^([A-Za-z0-9:]+)\()");
    std::set<std::string> names;
    std::smatch match;
    for (const std::string& line : lines) {
        if (std::regex_search(line, match, call)) names.insert(match[1]);
    }
    return names;
}

TEST_F(TraceTest, TheSweepTakesExactlyTheCallsThatCanFail) {
    Scenario();
    const std::set<std::string> names = NamesTheSweepTakes(lines);
    // SetFocus is DefWindowProcA's, on activation.
    EXPECT_EQ(names, (std::set<std::string>{"RegisterClassExA", "CreateWindowExA", "SetFocus", "BeginPaint", "GetDC",
                                            "TextOutA", "DirectDrawCreate", "IDirectDraw::CreateClipper",
                                            "DestroyWindow", "UnregisterClassA"}));
    // These are compared as prefixes, since handles and arguments after them vary. The sweep must
    // pass them over, yet they still have to be in the trace.
    for (const char* other : {"call ShowWindow(", "call EndPaint(", "call ReleaseDC(", "call PostQuitMessage(",
                              "ref IDirectDrawClipper::AddRef = 2", "ref IDirectDraw::Release = 0", "msg hwnd="}) {
        EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
            return line.rfind(other, 0) == 0;
        })) << other;
    }
    // Each name it takes is one a test can fail.
    for (const std::string& name : names) {
        // Each pass starts clean, as a failed DestroyWindow, say, leaves its window behind. The
        // sink from SetUp has to survive this reset, or lines would stay empty.
        plat::testing::ResetPlatform();
        lines.clear();
        plat::testing::FailNthCall(name.c_str(), 1);
        Scenario();
        const std::string failed = "fail " + name + " call 1";
        EXPECT_TRUE(std::find(lines.begin(), lines.end(), failed) != lines.end()) << name;
    }
}

}  // namespace
