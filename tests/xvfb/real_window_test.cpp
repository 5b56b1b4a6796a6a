// The real-window build under a private X server, with a real window manager
// (openbox) and with none: typed at with the X test extension and looked at
// pixel by pixel. Each picture at rest must be exactly the one the headless
// build captures at the same point of the same tour, and what the player
// typed, recorded, must replay headless; a script replayed in the window must
// show what it shows headless.
#include "support/build_paths.h"
#include "support/child_process.h"
#include "support/png_image.h"
#include "support/stalled_reader.h"
#include "xvfb/headless_pictures.h"
#include "xvfb/x_picture_wait.h"
#include "xvfb/x_session.h"

#include <X11/keysym.h>
#include <signal.h>
#include <gtest/gtest.h>

#include <chrono>
#include <algorithm>
#include <filesystem>
#include <functional>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <thread>

namespace {

using test_support::ChildProcess;
using test_support::RgbImage;

using xvfb::CaptureReferences;
using xvfb::Enlarged;
using xvfb::FullScreen;
using xvfb::Load;
using xvfb::RunHeadless;
using xvfb::WindowManager;

const std::string kShots = xvfb::ShotsFolder();

// The test's name and its window manager, as a file name.
std::string TestName() {
    std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::replace(name.begin(), name.end(), '/', '-');
    return name;
}

std::string ManagerName(const ::testing::TestParamInfo<WindowManager>& info) {
    return info.param == WindowManager::Openbox ? "Openbox" : "NoWindowManager";
}

std::string ReadFile(const std::string& path) {
    std::ostringstream text;
    text << std::ifstream(path).rdbuf();
    return text.str();
}

// The game in a window of a private X server, the server's screens and
// window manager as the test's parameter `Param` gives them.
template <typename Param>
class GameInX : public ::testing::TestWithParam<Param> {
protected:
    static constexpr int kScreenWidth = 1920, kScreenHeight = 1080;

    void SetUp() override {
        ASSERT_TRUE(std::filesystem::exists("/usr/bin/Xvfb")) << "Xvfb is missing: install xvfb";
        std::filesystem::create_directories(kShots);
        std::string error;
        ASSERT_TRUE(x_.Start(Screens(), Screen(), &error, Manager())) << error;
        // Neither the developer's settings nor the switches made here reach
        // the home folder, nor those of an earlier run this one.
        const std::string config = kShots + "/" + TestName() + "-config";
        std::filesystem::remove_all(config);
        std::map<std::string, std::string> environment{{"DISPLAY", x_.DisplayName()},
                                                       {"CORVANEL_VIDEO", "sdl"},
                                                       {"CORVANEL_RECORD", Recording()},
                                                       {"XDG_CONFIG_HOME", config}};
        if (Scaled()) environment["CORVANEL_SCALE"] = "1";
        for (const auto& [name, value] : Environment()) environment[name] = value;
        // The shell keeps what the game says on stderr for the test to read.
        ASSERT_TRUE(game_.Start({"/bin/sh", "-c", "exec \"$0\" 2>\"$1\"", build_paths::kExe, Stderr()},
                                build_paths::kRunDir, environment, &error))
            << error;
        // With no window manager the keyboard follows the pointer.
        x_.MovePointer(320, 240);
    }

    virtual WindowManager Manager() const = 0;
    // The server's screens, and the one the game is started on.
    virtual std::vector<xvfb::ScreenSize> Screens() const { return {{kScreenWidth, kScreenHeight}}; }
    virtual int Screen() const { return 0; }
    // True: the game runs with CORVANEL_SCALE=1, as most tests do.
    virtual bool Scaled() const { return true; }
    // More for the game's environment.
    virtual std::map<std::string, std::string> Environment() const { return {}; }
    // Where the game records this test's session.
    static std::string Recording() { return kShots + "/" + TestName() + "-recording.txt"; }
    static std::string Stderr() { return kShots + "/" + TestName() + "-stderr.txt"; }

    // Waits until the game's window shows `expected`; returns the pixels that still differ.
    long WaitForPicture(const RgbImage& expected, const std::string& shot, int timeoutMs = 10000) {
        return xvfb::WaitForPicture(x_, expected, kShots + "/" + shot, timeoutMs);
    }

    // Waits until the game's window differs from `from` in more than
    // `pixels` pixels; returns how many differ then (or at the deadline).
    long WaitForChange(const RgbImage& from, long pixels, const std::string& shot, int timeoutMs = 10000) {
        return xvfb::WaitForChange(x_, from, pixels, kShots + "/" + shot, timeoutMs);
    }

    void Hold(xvfb::KeySym key, int ms) {
        x_.Press(key);
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        x_.Release(key);
    }

    static void Pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

    xvfb::XSession x_;
    ChildProcess game_;
};

class RealWindow : public GameInX<WindowManager> {
protected:
    WindowManager Manager() const override { return GetParam(); }
};

TEST_P(RealWindow, TourOfTheScreensMatchesTheHeadlessPictures) {
    CaptureReferences();
    const RgbImage title0 = Load("ref-title-0.png"), title1 = Load("ref-title-1.png"), play = Load("ref-play.png");

    EXPECT_EQ(WaitForPicture(title0, "xvfb-title-0.png"), 0) << "title with item 0 highlighted";
    x_.Tap(XK_Down);
    EXPECT_EQ(WaitForPicture(title1, "xvfb-title-1.png"), 0) << "Down moves the highlight";
    x_.Tap(XK_Up);
    EXPECT_EQ(WaitForPicture(title0, "xvfb-title-0-again.png"), 0);
    x_.Tap(XK_Return);
    EXPECT_EQ(WaitForPicture(play, "xvfb-play.png"), 0) << "the play area with the characters at rest";

    Hold(XK_Up, 150);
    EXPECT_GT(WaitForChange(play, 1000, "xvfb-jump.png"), 1000) << "holding Up makes them rise";

    x_.Tap(XK_Escape);
    EXPECT_EQ(WaitForPicture(title0, "xvfb-title-after-escape.png"), 0) << "Escape returns to the title";
    x_.Tap(XK_Down);
    EXPECT_EQ(WaitForPicture(title1, "xvfb-title-1-again.png"), 0);
    x_.Tap(XK_Down);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    x_.Tap(XK_Return);
    EXPECT_EQ(game_.Wait(10000), 0) << "the exit item ends the program with status 0";

    // The session as recorded: the keys in the order they were typed, and
    // replayed headless it takes the same way to the exit item.
    std::ifstream file(Recording());
    std::string keys, line;
    while (std::getline(file, line)) {
        std::istringstream words(line);
        std::string time, action, key;
        if (words >> time >> action >> key && action == "down") keys += key + " ";
    }
    EXPECT_EQ(keys, "Down Up Return Up Escape Down Down Return ");
    EXPECT_EQ(RunHeadless(Recording()), 0);
}

// Without CORVANEL_SCALE the window is shown at the largest whole scale at
// which it fits the 1920 x 1080 screen: twice its size.
class RealWindowUnscaled : public RealWindow {
protected:
    bool Scaled() const override { return false; }
};

TEST_P(RealWindowUnscaled, WindowIsShownAtTheLargestScaleThatFits) {
    CaptureReferences();
    EXPECT_EQ(WaitForPicture(Enlarged(Load("ref-title-0.png"), 2), "xvfb-title-0-twice.png"), 0);
}

TEST_P(RealWindow, WindowManagerCloseEndsWithZero) {
    xvfb::Window window = 0;
    for (int tries = 0; tries < 200 && !window; ++tries) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        window = x_.FindWindow("Corvanel");
    }
    ASSERT_NE(window, 0u) << "no window titled Corvanel appeared";
    ASSERT_TRUE(x_.RequestClose(window));
    EXPECT_EQ(game_.Wait(10000), 0);
    std::ostringstream recording;
    recording << std::ifstream(Recording()).rdbuf();
    EXPECT_NE(recording.str().find(" close\n"), std::string::npos) << recording.str();
}

// Both keys of the program switch to full screen and back at once, on the
// title and in play; the game sees neither (Alt+Enter's Enter would start
// play), and a jump under way goes on across the switch and lands as it does
// headless.
TEST_P(RealWindow, AltEnterAndF11SwitchFullScreenAndBack) {
    CaptureReferences();
    const std::string script = kShots + "/reference-jump.txt";
    std::ofstream(script) << "100 tap Return\n300 down Up\n420 up Up\n2000 capture " << kShots << "/ref-landed.png\n";
    ASSERT_EQ(RunHeadless(script), 0);
    const RgbImage title = Load("ref-title-0.png"), play = Load("ref-play.png"), landed = Load("ref-landed.png");
    const RgbImage fullTitle = FullScreen(title, kScreenWidth, kScreenHeight);
    const RgbImage fullPlay = FullScreen(play, kScreenWidth, kScreenHeight);
    const RgbImage fullLanded = FullScreen(landed, kScreenWidth, kScreenHeight);
    ASSERT_EQ(WaitForPicture(title, "fs-title.png"), 0);

    const struct {
        const char* name;
        std::function<void(xvfb::XSession&)> press;
    } kToggles[] = {
        {"Alt+Enter", [](xvfb::XSession& x) { x.AltTap(XK_Return); }},
        {"F11", [](xvfb::XSession& x) { x.Tap(XK_F11); }},
    };
    for (const auto& toggle : kToggles) {
        SCOPED_TRACE(toggle.name);
        toggle.press(x_);
        EXPECT_EQ(WaitForPicture(fullTitle, "fs-title-full.png"), 0) << "the title, scaled by 2 and centred";
        toggle.press(x_);
        EXPECT_EQ(WaitForPicture(title, "fs-title-back.png"), 0) << "back in the window, at its scale";
    }

    x_.Tap(XK_Return);
    ASSERT_EQ(WaitForPicture(play, "fs-play.png"), 0);
    // F11 while Up is held: the switch comes as the jump begins, and a jump
    // lasts about a second. A window manager takes its time to answer, and a
    // loaded machine its time to tick: look until full screen shows the
    // characters risen.
    x_.Press(XK_Up);
    Pause(60);
    x_.Tap(XK_F11);
    Pause(40);
    x_.Release(XK_Up);
    RgbImage midJump;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    do {
        ASSERT_TRUE(x_.Capture(0, 0, kScreenWidth, kScreenHeight, &midJump));
        if (midJump.At(1590, 1010) == fullPlay.At(1590, 1010) &&
            test_support::CountDifferingPixels(midJump, fullPlay) > 1000)
            break;
        Pause(10);
    } while (std::chrono::steady_clock::now() < deadline);
    test_support::WritePng(kShots + "/fs-mid-jump.png", midJump);
    EXPECT_EQ(midJump.At(1590, 1010), fullPlay.At(1590, 1010)) << "the picture's bottom right: in full screen";
    EXPECT_GT(test_support::CountDifferingPixels(midJump, fullPlay), 1000) << "in full screen, in the air";
    EXPECT_GT(test_support::CountDifferingPixels(midJump, fullLanded), 1000) << "in full screen, in the air";
    EXPECT_EQ(WaitForPicture(fullLanded, "fs-landed.png"), 0) << "the jump lands as it does headless";
    x_.AltTap(XK_Return);
    EXPECT_EQ(WaitForPicture(landed, "fs-landed-back.png"), 0);
}

// F12 saves the frame window's picture as the game drew it, unscaled, under a
// new name each time; the game goes on. A folder that cannot take it costs a
// line on stderr.
class RealWindowScreenshots : public RealWindow {
protected:
    static std::string Pictures() { return kShots + "/" + TestName() + "-pictures"; }
    bool Scaled() const override { return false; }  // the picture is saved unscaled all the same
    std::map<std::string, std::string> Environment() const override {
        std::filesystem::remove_all(Pictures());
        std::filesystem::create_directories(Pictures());
        // A pictures folder that does not exist falls back to the start folder.
        const bool writable = TestName().find("Unwritable") == std::string::npos;
        return {{"XDG_PICTURES_DIR", writable ? Pictures() : Pictures() + "/missing"},
                {"XDG_CONFIG_HOME", Pictures()},
                {"CORVANEL_START_DIR", Pictures() + "/missing"}};
    }
    std::vector<std::filesystem::path> Saved() const {
        std::vector<std::filesystem::path> files;
        for (const auto& entry : std::filesystem::directory_iterator(Pictures())) {
            if (entry.path().extension() == ".png") files.push_back(entry.path());
        }
        std::sort(files.begin(), files.end());
        return files;
    }
};

TEST_P(RealWindowScreenshots, F12SavesTheGamesPicture) {
    CaptureReferences();
    const RgbImage play = Enlarged(Load("ref-play.png"), 2);
    // The window shown (and, with a window manager, given the focus) first:
    // a key typed before then goes nowhere.
    ASSERT_EQ(WaitForPicture(Enlarged(Load("ref-title-0.png"), 2), "shot-title.png"), 0);
    x_.Tap(XK_Return);
    ASSERT_EQ(WaitForPicture(play, "shot-play.png"), 0);
    x_.Tap(XK_F12);
    Pause(100);  // closer, X would make the two one auto-repeated press
    x_.Tap(XK_F12);
    // Each is announced once written.
    const auto announced = [&] {
        const std::string said = ReadFile(Stderr());
        return std::count(said.begin(), said.end(), '\n');
    };
    // A deadline that only catches a picture never written: a busy machine takes its time.
    for (int tries = 0; tries < 600 && announced() < 2; ++tries) Pause(50);
    ASSERT_EQ(Saved().size(), 2u) << ReadFile(Stderr());
    // In the order they were taken, as announced.
    std::vector<std::string> names;
    std::istringstream said(ReadFile(Stderr()));
    for (std::string line; std::getline(said, line);) {
        ASSERT_EQ(line.rfind("screenshot: " + Pictures() + "/", 0), 0u) << line;
        const std::string path = line.substr(std::string("screenshot: ").size());
        RgbImage saved;
        std::string error;
        ASSERT_TRUE(test_support::ReadPng(path, &saved, &error)) << error;
        EXPECT_EQ(test_support::CountDifferingPixels(saved, Load("ref-play.png")), 0) << path;
        names.push_back(std::filesystem::path(path).filename().string());
    }
    ASSERT_EQ(names.size(), 2u);
    const std::regex name(R"(corvanel-(\d{8}-\d{6})(-2)?\.png)");
    std::smatch first, second;
    ASSERT_TRUE(std::regex_match(names[0], first, name)) << names[0];
    ASSERT_TRUE(std::regex_match(names[1], second, name)) << names[1];
    EXPECT_FALSE(first[2].matched) << names[0];
    EXPECT_EQ(second[2].matched, first[1] == second[1]) << "the same second: -2 added; " << names[1];
    EXPECT_EQ(WaitForPicture(play, "shot-play-after.png"), 0) << "the game saw no F12";
    x_.Tap(XK_Escape);
    EXPECT_EQ(WaitForPicture(Enlarged(Load("ref-title-0.png"), 2), "shot-title.png"), 0);
}

TEST_P(RealWindowScreenshots, UnwritableFolderCostsOneLine) {
    CaptureReferences();
    const RgbImage title = Enlarged(Load("ref-title-0.png"), 2);
    ASSERT_EQ(WaitForPicture(title, "shot-none-title.png"), 0);
    x_.Tap(XK_F12);
    x_.Tap(XK_Down);
    EXPECT_EQ(WaitForPicture(Enlarged(Load("ref-title-1.png"), 2), "shot-none-title-1.png"), 0) << "play goes on";
    const std::string refused = "screenshot not saved: cannot write " + Pictures() + "/missing/corvanel-";
    for (int tries = 0; tries < 600 && ReadFile(Stderr()).find(refused) == std::string::npos; ++tries) Pause(50);
    const std::string said = ReadFile(Stderr());
    EXPECT_NE(said.find(refused), std::string::npos) << said;
    EXPECT_TRUE(Saved().empty());
}

// A script replayed in the window: real time, the script's input alone (the
// keys typed meanwhile go nowhere), the same pictures as headless at its
// captures, and the end of the run with the script's end. The script ticks
// the game's timer itself, as a recording does, so however busy the machine
// the game meets the same keys between the same ticks as headless.
class RealWindowReplay : public RealWindow {
protected:
    static std::string Script(const std::string& prefix) {
        std::map<int, std::string> lines{
            {150, "capture " + kShots + "/" + prefix + "-title.png"},
            {300, "tap Down"},
            {400, "capture " + kShots + "/" + prefix + "-title-1.png"},
            {500, "tap Up"},
            {600, "tap Return"},
            {900, "capture " + kShots + "/" + prefix + "-play.png"},
            {1000, "down Right"},
            {1300, "up Right"},
            {1700, "capture " + kShots + "/" + prefix + "-walked.png"},
        };
        // The play timer's 32 ms, from the start of play.
        for (int ms = 632; ms < 1700; ms += 32) lines.emplace(ms, "tick");
        const std::string path = kShots + "/replay-" + prefix + ".txt";
        std::ofstream script(path);
        for (const auto& [ms, line] : lines) script << ms << " " << line << "\n";
        return path;
    }
    std::map<std::string, std::string> Environment() const override { return {{"CORVANEL_INPUT", Script("window")}}; }
};

TEST_P(RealWindowReplay, ShowsWhatTheHeadlessRunShows) {
    const auto start = std::chrono::steady_clock::now();
    Pause(250);
    x_.Tap(XK_Down);
    Pause(550);
    x_.Tap(XK_Escape);
    Hold(XK_Left, 300);
    // A loaded machine starts the game slowly and the replay then runs late.
    EXPECT_EQ(game_.Wait(45000), 0) << "the replay ends with the script";
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_GT(seconds, 1.6) << "at real speed";
    ASSERT_EQ(RunHeadless(Script("headless")), 0);
    for (const char* point : {"title", "title-1", "play", "walked"}) {
        EXPECT_EQ(test_support::CountDifferingPixels(Load(std::string("window-") + point + ".png"),
                                                     Load(std::string("headless-") + point + ".png")),
                  0)
            << point;
    }
}

// The display going away under the game (its server ending, or its
// connection cut as xkill cuts it) ends the game at once, in any state, with
// one line and status 1; the recording keeps the lines up to the loss, whole,
// and no close the game never got.
struct DisplayLoss {
    const char* name;
    WindowManager manager;
    enum class At { Play, FullScreen, Replay } at;
    enum class Cut { ServerEnds, ClientKilled } cut;
};

std::string LossName(const ::testing::TestParamInfo<DisplayLoss>& info) { return info.param.name; }
void PrintTo(const DisplayLoss& loss, std::ostream* out) { *out << loss.name; }

class RealWindowDisplayLoss : public GameInX<DisplayLoss> {
protected:
    WindowManager Manager() const override { return GetParam().manager; }
    std::map<std::string, std::string> Environment() const override {
        if (GetParam().at != DisplayLoss::At::Replay) return {};
        // Play that lasts well past the loss, its timer ticked by the script.
        const std::string path = kShots + "/" + TestName() + "-script.txt";
        std::ofstream script(path);
        script << "100 tap Return\n";
        for (int ms = 400; ms < 120000; ms += 32) script << ms << (ms % 640 == 0 ? " tap Right\n" : " tick\n");
        return {{"CORVANEL_INPUT", path}};
    }
};

TEST_P(RealWindowDisplayLoss, EndsTheGameAtOnceWithOneLine) {
    CaptureReferences();
    const DisplayLoss& loss = GetParam();
    const RgbImage play = Load("ref-play.png");
    if (loss.at == DisplayLoss::At::Replay) {
        const auto ticking = [&] { return ReadFile(Recording()).find(" tick\n") != std::string::npos; };
        ASSERT_TRUE(game_.WaitUntil(ticking, 30000, 50)) << "the replay went on to play";
    } else {
        ASSERT_EQ(WaitForPicture(Load("ref-title-0.png"), "loss-title.png"), 0);
        x_.Tap(XK_Return);
        ASSERT_EQ(WaitForPicture(play, "loss-play.png"), 0);
        Hold(XK_Right, 200);
    }
    if (loss.at == DisplayLoss::At::FullScreen) {
        x_.Tap(XK_F11);
        const RgbImage fullPlay = FullScreen(play, kScreenWidth, kScreenHeight);
        RgbImage seen;
        const auto full = [&] {
            return x_.Capture(0, 0, kScreenWidth, kScreenHeight, &seen) &&
                   seen.At(1590, 1010) == fullPlay.At(1590, 1010);
        };
        ASSERT_TRUE(game_.WaitUntil(full, 10000, 50)) << "the picture's bottom right: in full screen";
    }
    Pause(300);  // ticks to record
    const size_t saidBefore = ReadFile(Stderr()).size();
    if (loss.cut == DisplayLoss::Cut::ServerEnds) {
        x_.EndServer();
    } else {
        const xvfb::Window window = x_.FindWindow("Corvanel");
        ASSERT_NE(window, 0u);
        ASSERT_TRUE(x_.KillClient(window));
    }
    // However loaded the machine, far sooner than this.
    EXPECT_EQ(game_.Wait(30000), 1) << "-1: still running";
    const std::string said = ReadFile(Stderr()).substr(saidBefore);
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_EQ(said.rfind("display lost: ", 0), 0u) << said;
    EXPECT_NE(said.find("\"" + x_.DisplayName() + "\""), std::string::npos) << said;
    const std::string recording = ReadFile(Recording());
    ASSERT_FALSE(recording.empty());
    EXPECT_EQ(recording.back(), '\n') << "whole lines";
    EXPECT_NE(recording.find(" tick\n"), std::string::npos) << recording;
    EXPECT_NE(recording.find(" down Return\n"), std::string::npos);
    EXPECT_EQ(recording.find(" close"), std::string::npos) << "no close the game never got";
    EXPECT_EQ(RunHeadless(Recording()), 0) << "the recording replays";
}

using At = DisplayLoss::At;
using Cut = DisplayLoss::Cut;
INSTANTIATE_TEST_SUITE_P(
    , RealWindowDisplayLoss,
    ::testing::Values(
        DisplayLoss{"ServerEndsInPlay", WindowManager::Absent, At::Play, Cut::ServerEnds},
        DisplayLoss{"ServerEndsInPlayOpenbox", WindowManager::Openbox, At::Play, Cut::ServerEnds},
        DisplayLoss{"ServerEndsInFullScreen", WindowManager::Absent, At::FullScreen, Cut::ServerEnds},
        DisplayLoss{"ServerEndsInFullScreenOpenbox", WindowManager::Openbox, At::FullScreen, Cut::ServerEnds},
        DisplayLoss{"ServerEndsInAReplay", WindowManager::Absent, At::Replay, Cut::ServerEnds},
        DisplayLoss{"ClientKilledInPlay", WindowManager::Absent, At::Play, Cut::ClientKilled},
        DisplayLoss{"ClientKilledInFullScreenOpenbox", WindowManager::Openbox, At::FullScreen, Cut::ClientKilled}),
    LossName);

// On a server of two screens the game opens on the one DISPLAY names: its
// desktop decides the window's scale (twice the window on screen 1, where
// screen 0 holds it once only), the window is on it, unscaled the server
// reads the picture onto it from the shared screen, and full screen covers it.
struct SecondScreen {
    const char* name;
    WindowManager manager;
    bool scaled;      // CORVANEL_SCALE=1: unscaled, through the shared screen
    bool fullScreen;  // F11 first
};

std::string SecondScreenName(const ::testing::TestParamInfo<SecondScreen>& info) { return info.param.name; }
void PrintTo(const SecondScreen& screen, std::ostream* out) { *out << screen.name; }

class RealWindowSecondScreen : public GameInX<SecondScreen> {
protected:
    WindowManager Manager() const override { return GetParam().manager; }
    std::vector<xvfb::ScreenSize> Screens() const override { return {{800, 600}, {kScreenWidth, kScreenHeight}}; }
    int Screen() const override { return 1; }
    bool Scaled() const override { return GetParam().scaled; }
};

TEST_P(RealWindowSecondScreen, OpensOnTheScreenDisplayNames) {
    CaptureReferences();
    const RgbImage title = Load("ref-title-0.png");
    const RgbImage window = GetParam().scaled ? title : Enlarged(title, 2);
    ASSERT_EQ(WaitForPicture(window, "screen1-title.png"), 0) << "the window, on screen 1";
    if (!GetParam().fullScreen) return;
    x_.Tap(XK_F11);
    EXPECT_EQ(WaitForPicture(FullScreen(title, kScreenWidth, kScreenHeight), "screen1-full.png"), 0)
        << "full screen: screen 1, whole";
}

INSTANTIATE_TEST_SUITE_P(, RealWindowSecondScreen,
                         ::testing::Values(SecondScreen{"Window", WindowManager::Absent, false, false},
                                           SecondScreen{"WindowOpenbox", WindowManager::Openbox, false, false},
                                           SecondScreen{"UnscaledWindow", WindowManager::Absent, true, false},
                                           SecondScreen{"FullScreen", WindowManager::Absent, true, true},
                                           SecondScreen{"FullScreenOpenbox", WindowManager::Openbox, true, true}),
                         SecondScreenName);

// A real window whose recording goes to a reader that reads nothing: the
// game never waits on it. A burst of keys fills the pipe and more; the game
// plays on and ends with its script (status 1, for the recording it could
// not finish), and SIGTERM, SIGINT and SIGHUP end it at once, by the signal.
class RealWindowStalledRecording : public ::testing::TestWithParam<WindowManager> {
protected:
    void SetUp() override {
        ASSERT_TRUE(std::filesystem::exists("/usr/bin/Xvfb")) << "Xvfb is missing: install xvfb";
        std::filesystem::create_directories(kShots);
        std::string error;
        ASSERT_TRUE(x_.Start(1920, 1080, &error, GetParam())) << error;
    }

    xvfb::XSession x_;
};

TEST_P(RealWindowStalledRecording, TheGamePlaysOnAndStopSignalsEndIt) {
    const std::string base = kShots + "/" + TestName();
    // Keys at one time, as fast as the game takes them: far more than a pipe
    // and the recorder's buffer hold. Then the script ends, or, with a close
    // ten minutes on, waits for the signal.
    std::string burst = "200 down A\n";
    for (int i = 0; i < 60000; ++i) burst += "200 repeat A\n";
    burst += "200 up A\n";
    const struct {
        int signal;  // 0: none, the script ends the run
        std::string script;
        int status;
    } cases[] = {
        {0, burst, 1},
        {SIGTERM, burst + "600000 close\n", 128 + SIGTERM},
        {SIGINT, burst + "600000 close\n", 128 + SIGINT},
        {SIGHUP, burst + "600000 close\n", 128 + SIGHUP},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.signal ? strsignal(c.signal) : "the script's end");
        const std::string fifo = base + "-fifo", script = base + "-script.txt", err = base + "-stderr.txt";
        std::filesystem::remove(fifo);
        std::ofstream(script) << c.script;
        test_support::StalledReader reader(fifo);
        ASSERT_TRUE(reader.Valid());
        ChildProcess game;
        std::string error;
        ASSERT_TRUE(game.Start({"/bin/sh", "-c", "exec \"$0\" 2>\"$1\"", build_paths::kExe, err}, build_paths::kRunDir,
                               {{"DISPLAY", x_.DisplayName()},
                                {"CORVANEL_VIDEO", "sdl"},
                                {"CORVANEL_SCALE", "1"},
                                {"CORVANEL_INPUT", script},
                                {"CORVANEL_RECORD", fifo},
                                {"XDG_CONFIG_HOME", base + "-config"}},
                               &error))
            << error;
        if (c.signal) {
            // Generous: only a game that never fills the pipe runs this long.
            ASSERT_TRUE(game.WaitUntil([&] { return reader.Unread() >= 65000; }, 60000, 10)) << ReadFile(err);
            // The game has gone on past the full pipe and is waiting for its close.
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            ASSERT_TRUE(game.Running());
            ::kill(game.Pid(), c.signal);
        }
        EXPECT_EQ(game.Wait(60000), c.status) << ReadFile(err);
        if (!c.signal) {
            EXPECT_EQ(ReadFile(err), "recording to " + fifo + " stopped: its reader is not keeping up\n");
        }
    }
}

// A window manager in the first moments of a desktop session (as a game
// started with the session meets it) drops the first map requests it gets:
// the game asks again until its window is shown, then plays there, and the
// window manager's close ends it with status 0. One that never maps it: one
// line once the game has asked for 20 s, and status 1.
struct LateManager {
    const char* name;
    int dropped;  // map requests the window manager drops before it grants one
    bool shown;
};

std::string LateManagerName(const ::testing::TestParamInfo<LateManager>& info) { return info.param.name; }
void PrintTo(const LateManager& manager, std::ostream* out) { *out << manager.name; }

class RealWindowManagerStarting : public ::testing::TestWithParam<LateManager> {};

TEST_P(RealWindowManagerStarting, TheWindowIsAskedForAgainUntilItIsShown) {
    ASSERT_TRUE(std::filesystem::exists("/usr/bin/Xvfb")) << "Xvfb is missing: install xvfb";
    std::filesystem::create_directories(kShots);
    CaptureReferences();
    xvfb::XSession x;
    std::string error;
    ASSERT_TRUE(x.Start(1920, 1080, &error)) << error;
    const std::string base = kShots + "/" + TestName(), ready = base + "-manager-ready", err = base + "-stderr.txt";
    std::filesystem::remove(ready);
    ChildProcess manager;
    ASSERT_TRUE(manager.Start(
        {CORVANEL_DROPPING_WINDOW_MANAGER, x.DisplayName(), std::to_string(GetParam().dropped), ready}, "", {}, &error))
        << error;
    ASSERT_TRUE(manager.WaitUntil([&] { return std::filesystem::exists(ready); }, 30000, 10))
        << "the window manager did not take the screen";
    ChildProcess game;
    std::filesystem::remove_all(base + "-config");
    ASSERT_TRUE(game.Start({"/bin/sh", "-c", "exec \"$0\" 2>\"$1\"", build_paths::kExe, err}, build_paths::kRunDir,
                           {{"DISPLAY", x.DisplayName()},
                            {"CORVANEL_VIDEO", "sdl"},
                            {"CORVANEL_SCALE", "1"},
                            {"XDG_CONFIG_HOME", base + "-config"}},
                           &error))
        << error;
    if (!GetParam().shown) {
        EXPECT_EQ(game.Wait(60000), 1);
        EXPECT_EQ(ReadFile(err), "sdl: the window manager did not show the window in 20 s\n");
        return;
    }
    x.MovePointer(320, 240);
    ASSERT_EQ(xvfb::WaitForPicture(x, Load("ref-title-0.png"), base + "-title.png", 30000), 0)
        << "the title, once the window manager maps the window; " << ReadFile(err);
    x.Tap(XK_Down);
    EXPECT_EQ(xvfb::WaitForPicture(x, Load("ref-title-1.png"), base + "-title-1.png"), 0) << "it takes keys";
    ASSERT_TRUE(x.RequestClose(x.FindWindow("Corvanel")));
    EXPECT_EQ(game.Wait(30000), 0) << ReadFile(err);
}

INSTANTIATE_TEST_SUITE_P(, RealWindowManagerStarting,
                         ::testing::Values(LateManager{"DropsThreeRequests", 3, true},
                                           LateManager{"NeverMapsIt", 1000000, false}),
                         LateManagerName);

#define ON_EACH_DESKTOP(fixture) \
    INSTANTIATE_TEST_SUITE_P(, fixture, ::testing::Values(WindowManager::Absent, WindowManager::Openbox), ManagerName)
ON_EACH_DESKTOP(RealWindow);
ON_EACH_DESKTOP(RealWindowUnscaled);
ON_EACH_DESKTOP(RealWindowScreenshots);
ON_EACH_DESKTOP(RealWindowReplay);
ON_EACH_DESKTOP(RealWindowStalledRecording);

}  // namespace
