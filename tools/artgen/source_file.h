// Reading the art's text sources: lines of words, '#' comments, quoted
// strings, and errors that name the file and line.
#pragma once

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace artgen {

// Any fault in the sources or the outputs; main prints it and fails the build.
class ArtError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class SourceLine {
public:
    SourceLine() = default;
    SourceLine(std::string file, int number, std::vector<std::string> words);

    size_t Size() const { return words_.size(); }
    const std::string& Word(size_t index) const;
    int Int(size_t index) const;
    double Number(size_t index) const;
    uint8_t Byte(size_t index) const;

    void ExpectCount(size_t count) const;
    void ExpectAtLeast(size_t count) const;
    std::string Location() const;
    [[noreturn]] void Fail(const std::string& why) const;

private:
    std::string file_;
    int number_ = 0;
    std::vector<std::string> words_;
};

class SourceFile {
public:
    explicit SourceFile(const std::filesystem::path& path);

    // The next line that holds any words; false at the end of the file.
    bool Next(SourceLine& line);
    // The next line exactly as written (pixel rows, where '#' may be a colour).
    bool NextRaw(std::string& text, SourceLine& where);

private:
    std::string name_;
    std::vector<std::string> lines_;
    size_t next_ = 0;
};

}  // namespace artgen
