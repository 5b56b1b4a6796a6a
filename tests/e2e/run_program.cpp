// The subprocess, PNG and bitmap plumbing of the end-to-end tests.
#include "e2e/run_program.h"

#include <fcntl.h>
#include <png.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>
#include <thread>

namespace e2e {
namespace {

std::string ReadWholeFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Capture names in the script become paths inside the run's own folder.
std::string WithCapturePaths(const std::string& script, const std::filesystem::path& folder) {
    static const std::regex capture(R"(^(\s*\d+\s+capture\s+)(\S+)\s*$)");
    std::istringstream lines(script);
    std::string out, line;
    std::smatch match;
    while (std::getline(lines, line)) {
        if (std::regex_match(line, match, capture) && match[2].str().find('/') == std::string::npos) {
            line = match[1].str() + (folder / match[2].str()).string();
        }
        out += line + "\n";
    }
    return out;
}

uint32_t Le32(const std::string& data, size_t at) {
    return static_cast<uint32_t>(static_cast<uint8_t>(data[at])) |
           static_cast<uint32_t>(static_cast<uint8_t>(data[at + 1])) << 8 |
           static_cast<uint32_t>(static_cast<uint8_t>(data[at + 2])) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(data[at + 3])) << 24;
}

}  // namespace

Image ReadPng(const std::filesystem::path& path) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    Image image;
    if (!png_image_begin_read_from_file(&png, path.c_str())) return image;
    png.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(png));
    if (!png_image_finish_read(&png, nullptr, rgb.data(), 0, nullptr)) return image;
    image.width = static_cast<int>(png.width);
    image.height = static_cast<int>(png.height);
    image.pixels.resize(rgb.size() / 3);
    for (size_t i = 0; i < image.pixels.size(); ++i) {
        image.pixels[i] = static_cast<uint32_t>(rgb[3 * i]) << 16 | static_cast<uint32_t>(rgb[3 * i + 1]) << 8 |
                          rgb[3 * i + 2];
    }
    return image;
}

Image ReadBmp(const std::filesystem::path& path) {
    const std::string data = ReadWholeFile(path);
    Image image;
    if (data.size() < 54 || data[0] != 'B' || data[1] != 'M') return image;
    const uint32_t offset = Le32(data, 10);
    const int width = static_cast<int>(Le32(data, 18));
    const int rawHeight = static_cast<int32_t>(Le32(data, 22));
    const int bits = static_cast<uint8_t>(data[28]) | static_cast<uint8_t>(data[29]) << 8;
    const uint32_t compression = Le32(data, 30);
    if ((bits != 24 && bits != 32) || compression != 0 || width <= 0 || rawHeight == 0) return image;
    const int height = rawHeight < 0 ? -rawHeight : rawHeight;
    const size_t bytesPerPixel = static_cast<size_t>(bits / 8);
    const size_t rowBytes = (static_cast<size_t>(width) * bytesPerPixel + 3) & ~size_t{3};
    if (data.size() < offset + rowBytes * static_cast<size_t>(height)) return image;
    image.width = width;
    image.height = height;
    image.pixels.resize(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y) {
        const int fileRow = rawHeight > 0 ? height - 1 - y : y;
        const size_t row = offset + rowBytes * static_cast<size_t>(fileRow);
        for (int x = 0; x < width; ++x) {
            const size_t p = row + static_cast<size_t>(x) * bytesPerPixel;
            image.pixels[static_cast<size_t>(y) * width + x] = static_cast<uint32_t>(static_cast<uint8_t>(data[p + 2])) << 16 |
                                                               static_cast<uint32_t>(static_cast<uint8_t>(data[p + 1])) << 8 |
                                                               static_cast<uint8_t>(data[p]);
        }
    }
    return image;
}

ScriptedRun::ScriptedRun() {
    std::string pattern = (std::filesystem::temp_directory_path() / "corvanel-e2e-XXXXXX").string();
    folder_ = ::mkdtemp(pattern.data());
}

ScriptedRun::~ScriptedRun() {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
}

RunResult ScriptedRun::Run(const std::string& script,
                           const std::vector<std::pair<std::string, std::string>>& environment) {
    std::ofstream(ScriptPath()) << WithCapturePaths(script, folder_);
    const std::filesystem::path errorPath = folder_ / "stderr.txt";
    RunResult result;
    const pid_t child = ::fork();
    if (child == 0) {
        if (::chdir(CORVANEL_RUN_DIR) != 0) ::_exit(127);
        ::unsetenv("CORVANEL_FAIL");
        ::unsetenv("CORVANEL_SCREEN");
        ::unsetenv("CORVANEL_TRACE");
        ::setenv("CORVANEL_VIDEO", "headless", 1);
        ::setenv("CORVANEL_INPUT", ScriptPath().c_str(), 1);
        for (const auto& [name, value] : environment) ::setenv(name.c_str(), value.c_str(), 1);
        const int err = ::open(errorPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int null = ::open("/dev/null", O_RDWR);
        ::dup2(err, 2);
        ::dup2(null, 1);
        ::dup2(null, 0);
        ::execl(CORVANEL_EXE, CORVANEL_EXE, static_cast<char*>(nullptr));
        ::_exit(127);
    }
    if (child < 0) return result;
    // The virtual clock makes every run short; a minute means a hang.
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (::waitpid(child, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    result.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.errorOutput = ReadWholeFile(errorPath);
    return result;
}

}  // namespace e2e
