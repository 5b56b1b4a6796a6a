// The platform layer's include arrows run one way (docs/platform.md, "Which
// module may include which"): every quoted include of every file is checked
// against what its module may see.
#include <gtest/gtest.h>

#include "support/build_paths.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <string>
#include <vector>

namespace {

// Per module, the starts of the paths it may include besides its own folder.
const std::map<std::string, std::vector<std::string>> kMaySee = {
    {"core", {}},
    {"host", {"core/"}},
    {"session", {"core/", "host/backend.h"}},
    {"user", {"core/", "host/backend.h", "session/", "gdi/gdi_services.h"}},
    {"gdi", {"core/", "host/backend.h", "session/", "user/window_services.h"}},
    {"ddraw", {"core/", "host/backend.h", "session/", "user/window_services.h", "gdi/gdi_services.h"}},
    {"kernel", {"core/", "host/backend.h", "session/", "user/", "gdi/"}},
    {"start",
     {"core/", "host/backend.h", "host/backend_choice.h", "host/installed_backend.h", "host/headless/", "session/",
      "user/", "gdi/", "ddraw/", "kernel/"}},
    {"shell", {"core/", "start/host_start.h"}},
    {"entry", {"shell/", "start/", "core/environment.h"}},
};

bool MaySee(const std::string& module, const std::string& included) {
    if (included.rfind(module + "/", 0) == 0) return true;
    for (const std::string& allowed : kMaySee.at(module)) {
        if (included.rfind(allowed, 0) == 0) return true;
    }
    return false;
}

TEST(ModuleIncludes, EveryArrowRunsDownTheList) {
    const std::filesystem::path root = build_paths::kPlatformSources;
    const std::regex quoted(R"(^\s*#\s*include\s+"([^"]+)\")");
    int checked = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        const std::string ext = entry.path().extension().string();
        if (ext != ".cpp" && ext != ".h") continue;
        const std::string relative = std::filesystem::relative(entry.path(), root).generic_string();
        const std::string module = relative.substr(0, relative.find('/'));
        if (module == "include" || module == relative) continue;  // the public headers include only their own
        ASSERT_TRUE(kMaySee.count(module)) << relative << ": a module the rule does not name";
        std::ifstream in(entry.path());
        std::string line;
        std::smatch match;
        while (std::getline(in, line)) {
            if (!std::regex_search(line, match, quoted)) continue;
            const std::string included = match[1];
            // A file's neighbour in its own folder ("sdl_keys.h" in host/sdl/).
            if (included.find('/') == std::string::npos) continue;
            EXPECT_TRUE(MaySee(module, included)) << relative << " includes " << included;
            ++checked;
        }
    }
    EXPECT_GT(checked, 100);
}

// The rule itself catches a wrong arrow.
TEST(ModuleIncludes, AnArrowBackUpIsRefused) {
    EXPECT_FALSE(MaySee("host", "user/host_input.h"));
    EXPECT_FALSE(MaySee("session", "user/focus.h"));
    EXPECT_FALSE(MaySee("user", "start/host_start.h"));
    EXPECT_FALSE(MaySee("user", "host/sdl/sdl_backend.h"));
    EXPECT_TRUE(MaySee("start", "user/host_input.h"));
}

}  // namespace
