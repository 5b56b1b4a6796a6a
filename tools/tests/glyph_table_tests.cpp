// corvanel_glyph_table as the build runs it: a font it cannot use stops the
// build with one line naming the file, and the table it writes is whole or
// absent, so a failed or interrupted run never leaves a table that looks up
// to date.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

class GlyphTableTool : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("glyph_table_tests_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Runs the tool with `arguments`, each one word however it is spelt (the
    // checkout may lie under a folder with spaces); its exit status, and its
    // stderr in `said`.
    int Run(const std::vector<std::string>& arguments, std::string* said) {
        const fs::path err = dir_ / "stderr";
        std::string command = Quoted(CORVANEL_GLYPH_TABLE);
        for (const std::string& word : arguments) command += " " + Quoted(word);
        command += " 2>" + Quoted(err.string());
        const int status = std::system(command.c_str());
        std::ifstream in(err);
        said->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    static std::string Quoted(const std::string& word) {
        std::string quoted = "'";
        for (char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
        return quoted + "'";
    }

    static std::string Read(const fs::path& path) {
        std::ifstream in(path);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    fs::path dir_;
};

TEST_F(GlyphTableTool, AFontItCannotUseIsNamedAndLeavesTheOldTableAsItWas) {
    const fs::path notAFont = dir_ / "not-a-font.ttf";
    std::ofstream(notAFont) << "plain text, no glyphs";
    const struct {
        std::string font;
        std::string reason;
    } cases[] = {
        {(dir_ / "missing.ttf").string(), "cannot load the font file \"" + (dir_ / "missing.ttf").string() + "\""},
        {notAFont.string(), "cannot load the font file \"" + notAFont.string() + "\""},
    };
    for (const auto& c : cases) {
        const fs::path out = dir_ / "glyphs.cpp";
        std::ofstream(out) << "// the table of the last good run\n";
        std::string said;
        EXPECT_EQ(Run({c.font, out.string()}, &said), 1) << c.font;
        EXPECT_EQ(said, "corvanel_glyph_table: " + c.reason + "\n");
        EXPECT_EQ(Read(out), "// the table of the last good run\n") << c.font;
        EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 3) << "a file left behind";
    }
}

TEST_F(GlyphTableTool, WritesEveryLatin1GlyphOrNothingWhereItCannotWrite) {
    const fs::path out = dir_ / "glyphs.cpp";
    std::string said;
    ASSERT_EQ(Run({CORVANEL_FONT_FILE, out.string()}, &said), 0) << said;
    const std::string table = Read(out);
    size_t entries = 0;
    for (size_t at = table.find("\n    {"); at != std::string::npos; at = table.find("\n    {", at + 1)) ++entries;
    EXPECT_EQ(entries, 256u);
    EXPECT_NE(table.find("}, kInk};"), std::string::npos) << "the table is cut short";

    const fs::path nowhere = dir_ / "no-such-folder" / "glyphs.cpp";
    EXPECT_EQ(Run({CORVANEL_FONT_FILE, nowhere.string()}, &said), 1);
    EXPECT_EQ(said, "corvanel_glyph_table: cannot write " + nowhere.string() + "\n");
    EXPECT_FALSE(fs::exists(nowhere.parent_path()));
}

TEST_F(GlyphTableTool, ATableNeedsAFontAndAFileToWrite) {
    std::string said;
    EXPECT_EQ(Run({}, &said), 2);
    EXPECT_EQ(Run({CORVANEL_FONT_FILE}, &said), 2);
    EXPECT_EQ(said, "usage: corvanel_glyph_table FONT.ttf OUT.cpp\n");
}

}  // namespace
