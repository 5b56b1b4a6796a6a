// Line and word reading for the art sources.
#include "source_file.h"

#include <charconv>
#include <fstream>

namespace artgen {

namespace {

// A '#' starts a comment only where a word would begin, so c#d stays one word. Quoted words lose
// their quotes, may be empty, and keep spaces and '#': the line `say "a # b" c#d # note` gives
// three words. `where` serves only to report an unclosed quote.
std::vector<std::string> SplitWords(const std::string& text, const SourceLine& where) {
    std::vector<std::string> words;
    size_t at = 0;
    while (at < text.size()) {
        const char c = text[at];
        if (c == ' ' || c == '\t' || c == '\r') {
            ++at;
        } else if (c == '#') {
            break;
        } else if (c == '"') {
            const size_t close = text.find('"', at + 1);
            if (close == std::string::npos) where.Fail("unclosed quote");
            words.push_back(text.substr(at + 1, close - at - 1));
            at = close + 1;
        } else {
            const size_t end = text.find_first_of(" \t\r", at);
            words.push_back(text.substr(at, end == std::string::npos ? std::string::npos : end - at));
            at = end == std::string::npos ? text.size() : end;
        }
    }
    return words;
}

}  // namespace

SourceLine::SourceLine(std::string file, int number, std::vector<std::string> words)
    : file_(std::move(file)), number_(number), words_(std::move(words)) {}

const std::string& SourceLine::Word(size_t index) const {
    if (index >= words_.size()) Fail("expected more words on this line");
    return words_[index];
}

int SourceLine::Int(size_t index) const {
    const std::string& word = Word(index);
    int value = 0;
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
    // The whole word must be used up, so "12px" fails, as does a value too large for an int.
    if (error != std::errc() || end != word.data() + word.size()) Fail("'" + word + "' is not a whole number");
    return value;
}

double SourceLine::Number(size_t index) const {
    const std::string& word = Word(index);
    double value = 0;
    // from_chars ignores the locale, so the decimal mark is a point on every machine.
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
    if (error != std::errc() || end != word.data() + word.size()) Fail("'" + word + "' is not a number");
    return value;
}

uint8_t SourceLine::Byte(size_t index) const {
    const int value = Int(index);
    // Checked as an int before narrowing, since 300 would otherwise wrap to 44.
    if (value < 0 || value > 255) Fail("'" + Word(index) + "' is not within 0 to 255");
    return static_cast<uint8_t>(value);
}

// The count includes the leading keyword: "size W H" is 3 words.
void SourceLine::ExpectCount(size_t count) const {
    if (words_.size() != count)
        Fail("expected " + std::to_string(count) + " words, found " + std::to_string(words_.size()));
}

void SourceLine::ExpectAtLeast(size_t count) const {
    if (words_.size() < count)
        Fail("expected at least " + std::to_string(count) + " words, found " + std::to_string(words_.size()));
}

std::string SourceLine::Location() const { return file_ + ":" + std::to_string(number_); }

// Always throws, so callers need no return after it.
void SourceLine::Fail(const std::string& why) const { throw ArtError(Location() + ": " + why); }

// The whole file is read at once. Next and NextRaw then walk the same lines through `next_`, so a
// caller can switch between them without losing its place.
SourceFile::SourceFile(const std::filesystem::path& path) : name_(path.string()) {
    std::ifstream in(path);
    if (!in) throw ArtError(name_ + ": cannot be read");
    std::string text;
    while (std::getline(in, text)) lines_.push_back(text);
}

bool SourceFile::Next(SourceLine& line) {
    while (next_ < lines_.size()) {
        const int number = static_cast<int>(next_) + 1;
        const SourceLine where(name_, number, {});
        // The line is used up before it is split, and `where` already holds its number, counted
        // from 1, in case splitting fails.
        std::vector<std::string> words = SplitWords(lines_[next_++], where);
        if (!words.empty()) {
            line = SourceLine(name_, number, std::move(words));
            return true;
        }
    }
    // `line` keeps its previous contents here, so the caller can still report an error at the last
    // line read.
    return false;
}

bool SourceFile::NextRaw(std::string& text, SourceLine& where) {
    if (next_ >= lines_.size()) return false;
    where = SourceLine(name_, static_cast<int>(next_) + 1, {});
    text = lines_[next_++];
    // Files with CRLF endings may leave a carriage return, which would make a pixel row one
    // character too wide.
    if (!text.empty() && text.back() == '\r') text.pop_back();
    return true;
}

}  // namespace artgen
