// The environment has one reader (core/environment.h), and the program's own
// variables there are the ones the developers' documentation lists.
#include "core/environment.h"

#include <gtest/gtest.h>

#include "support/build_paths.h"

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

namespace {

// A file that cannot be opened gives an empty string, not an error; the documentation test relies
// on this to notice a missing file.
std::string ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(Environment, OnlyItsReaderCallsGetenv) {
    const std::filesystem::path root = build_paths::kPlatformSources;
    // Matches the plain text, so a call inside a comment or string counts too. std::getenv( is
    // caught, while my_getenv( is not, because an underscore leaves no word boundary.
    const std::regex call(R"(\b(secure_)?getenv\s*\()");
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        const std::string ext = entry.path().extension().string();
        if (ext != ".cpp" && ext != ".h") continue;
        // The generic form has forward slashes on every platform, which the comparison with
        // core/environment.cpp needs.
        const std::string relative = std::filesystem::relative(entry.path(), root).generic_string();
        if (relative == "core/environment.cpp") continue;
        EXPECT_FALSE(std::regex_search(ReadAll(entry.path()), call))
            << relative << " reads the environment itself; core/environment.h is the one reader";
    }
}

TEST(Environment, TheProgramsOwnVariablesAreTheDocumentedOnes) {
    const std::filesystem::path doc =
        std::filesystem::path(build_paths::kPlatformSources).parent_path() / "docs" / "developing.md";
    const std::string text = ReadAll(doc);
    ASSERT_FALSE(text.empty()) << doc << " is missing";
    // The rows of its table of variables: | `CORVANEL_NAME=...` | meaning |
    const std::regex row(R"(\n\| `(CORVANEL_[A-Z_]+)[=`])");
    std::set<std::string> documented;
    // Group 1 is the bare name, without the value or backtick after it. As sets, the two lists
    // compare equal whatever their order.
    for (std::sregex_iterator it(text.begin(), text.end(), row), end; it != end; ++it) documented.insert((*it)[1]);
    std::set<std::string> read;
    for (const plat::env::VariableName& entry : plat::env::Variables()) {
        // Variables not flagged as the program's own are left out, so the table need not list
        // them.
        if (entry.programs) read.insert(entry.name);
    }
    EXPECT_EQ(read, documented) << "core/environment.h and the table of docs/developing.md must list the same";
}

TEST(Environment, EnabledMeansSetToSomethingButZero) {
    struct Case {
        const char* value;  // null: unset
        bool enabled;
    };
    const Case cases[] = {{nullptr, false}, {"", false}, {"0", false}, {"1", true}, {"yes", true}};
    for (const Case& c : cases) {
        if (c.value) {
            // The last argument overwrites the value left by the case before. Enabled has to look
            // at the environment on each call for these cases to differ.
            setenv("CORVANEL_PLAIN", c.value, 1);
        } else {
            unsetenv("CORVANEL_PLAIN");
        }
        EXPECT_EQ(plat::env::Enabled(plat::env::Variable::Plain), c.enabled) << (c.value ? c.value : "unset");
    }
    unsetenv("CORVANEL_PLAIN");
}

}  // namespace
