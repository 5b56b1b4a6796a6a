// The settings reader and writer on a file of arbitrary bytes, in a folder of
// this process's own.
#include "checks.h"

#include "shell/settings_file.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

namespace fuzz_checks {
namespace {

namespace fs = std::filesystem;

// Writes the bytes to a settings file in a temporary folder, loads them and checks the complaints
// and values, then saves the values with full screen flipped and loads the result to compare.
// Folder owns the directory and removes it when destroyed. One static Folder serves the whole
// process, so each call overwrites the file the last one left.
class Folder {
public:
    Folder() {
        std::string pattern = (fs::temp_directory_path() / "corvanel-fuzz-settings-XXXXXX").string();
        // mkdtemp replaces the X's in place, so pattern then holds the real name. On failure path_
        // stays empty, which CheckSettings tests for.
        if (::mkdtemp(pattern.data())) path_ = pattern;
    }
    ~Folder() {
        std::error_code ignored;
        // With the error_code overload a failed removal is not thrown out of the destructor.
        if (!path_.empty()) fs::remove_all(path_, ignored);
    }
    // A copy would remove the same folder a second time.
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;
    const fs::path& Path() const { return path_; }

private:
    fs::path path_;
};

std::string CheckComplaints(const std::vector<std::string>& complaints, const std::string& path, size_t lines) {
    // The extra one is for a last line without a newline.
    if (complaints.size() > lines + 1) return "more complaints than lines";
    for (const std::string& complaint : complaints) {
        if (complaint.rfind("settings " + path, 0) != 0) return "a complaint that does not name the file: " + complaint;
        if (complaint.find('\n') != std::string::npos) return "a complaint of more than one line: " + complaint;
    }
    return {};
}

}  // namespace

std::string CheckSettings(std::string_view text) {
    static const Folder folder;
    if (folder.Path().empty()) return "cannot make a folder to fuzz in";
    const std::string path = (folder.Path() / "corvanel" / "settings").string();
    fs::create_directories(folder.Path() / "corvanel");
    {
        // The enclosing block closes the stream, so the bytes are in the file before it is loaded.
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
        if (!out) return "cannot write " + path;
    }
    size_t lines = 0;
    for (char c : text) lines += c == '\n';

    plat::shell::SettingsFile file(path);
    std::vector<std::string> complaints;
    file.Load(&complaints);
    if (std::string wrong = CheckComplaints(complaints, path, lines); !wrong.empty()) return wrong;
    const plat::shell::Settings& loaded = file.Values();
    if (loaded.scale && (*loaded.scale < 1 || *loaded.scale > 16)) return "a scale outside 1 to 16";
    if (loaded.screenshotDir && loaded.screenshotDir->empty()) return "an empty screenshot folder";

    // What the full-screen switch does in play.
    plat::shell::Settings changed = loaded;
    // A missing value counts as off and so becomes true.
    changed.fullscreen = !loaded.fullscreen.value_or(false);
    std::string error;
    if (!file.Save(changed, &error)) return "cannot save: " + error;
    plat::shell::SettingsFile saved(path);
    // Leaves only the second load's complaints to be counted.
    complaints.clear();
    saved.Load(&complaints);
    if (saved.Values() != changed) return "the saved file does not read back as saved";
    // The saved file may be two lines longer than the input: with 3 newlines, lines is passed as 5
    // and up to 6 complaints pass.
    return CheckComplaints(complaints, path, lines + 2);
}

}  // namespace fuzz_checks
