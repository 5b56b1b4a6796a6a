/*
 * Supplies the steps that compositor tests share around one run of the game: preparing its
 * leak-check options, waiting for its picture and judging what it leaves behind. The game writes
 * its messages to a file, so the checks read that file back through ReadFile instead of a pipe.
 * Checks that depend on finished output first wait for a line end or for the process to exit.
 */
#include "xvfb/compositor_game.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

namespace xvfb {

std::string LeakOptionsFor(const std::function<std::string(const std::string&)>& stage) {
    const char* given = std::getenv("LSAN_OPTIONS");
    const std::string options = given ? given : "";
    const std::string key = "suppressions=";
    const size_t at = options.find(key);
    if (at == std::string::npos) return "";
    // The value runs to the next ':', or is quoted as the sanitizers' parser allows.
    size_t begin = at + key.size(), end;
    if (begin < options.size() && (options[begin] == '\'' || options[begin] == '"')) {
        end = options.find(options[begin], begin + 1);
        if (end == std::string::npos) return "";
        ++begin;
    } else {
        // With no ':' after the value, find gives npos and min brings it down to the string's
        // length.
        end = std::min(options.find(':', begin), options.size());
    }
    const std::string copy = stage(options.substr(begin, end - begin));
    // A closing quote is skipped because the result brings its own, while a ':' is kept:
    // "suppressions=/a/s:x=1" becomes "suppressions='COPY':x=1", COPY being the path that stage
    // returned.
    const size_t rest = end < options.size() && (options[end] == '\'' || options[end] == '"') ? end + 1 : end;
    return options.substr(0, at) + key + "'" + copy + "'" + options.substr(rest);
}

std::string ReadFile(const std::string& path) {
    std::ostringstream text;
    text << std::ifstream(path).rdbuf();
    return text.str();
}

long WaitUntilShown(const std::function<bool(test_support::RgbImage*)>& capture,
                    const std::function<long(const test_support::RgbImage&)>& differing, const std::string& shot,
                    int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    test_support::RgbImage seen;
    long count = -1;
    do {
        // A failed capture leaves count at the last successful look, and the loop body runs once
        // even with a timeout of 0.
        if (capture(&seen)) count = differing(seen);
        if (count == 0) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    } while (std::chrono::steady_clock::now() < deadline);
    if (seen.width > 0) test_support::WritePng(shot, seen);
    return count;
}

void ExpectPictureSaved(const std::string& stderrPath, const std::string& pictures,
                        const test_support::RgbImage& shown) {
    std::string said;
    // Up to 200 waits of 50 ms make the 10 s; waiting for the line end keeps a half-written path
    // from being used.
    for (int tries = 0; tries < 200 && said.find('\n') == std::string::npos; ++tries) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        said = ReadFile(stderrPath);
    }
    const std::string announced = "screenshot: ";
    ASSERT_EQ(said.rfind(announced + pictures + "/", 0), 0u) << said;
    const std::string path = said.substr(announced.size(), said.find('\n') - announced.size());
    test_support::RgbImage saved;
    std::string error;
    ASSERT_TRUE(test_support::ReadPng(path, &saved, &error)) << error;
    EXPECT_EQ(test_support::CountDifferingPixels(saved, shown), 0) << path;
}

void ExpectDisplayLost(test_support::ChildProcess& game, const std::string& stderrPath) {
    // Waiting for the exit comes first, so the file read next holds all the game wrote.
    EXPECT_EQ(game.Wait(30000), 1);
    const std::string said = ReadFile(stderrPath);
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_EQ(said.rfind("display lost: the connection to the Wayland compositor \"", 0), 0u) << said;
}

void ExpectRecordingOfPlay(const std::string& recording) {
    const std::string recorded = ReadFile(recording);
    // This has to stop the function, since back() on an empty string is undefined.
    ASSERT_FALSE(recorded.empty());
    EXPECT_EQ(recorded.back(), '\n') << "whole lines only";
    EXPECT_NE(recorded.find("down Return"), std::string::npos) << recorded;
    EXPECT_EQ(recorded.find("close"), std::string::npos) << recorded;
}

}  // namespace xvfb
