// One run of the real program, headless, from a script: the way the end-to-end
// and reliability tests meet the game, by its exit status, its error output
// and the files it leaves in a folder of the run's own.
#pragma once

#include <chrono>
#include <filesystem>
#include <map>
#include <string>

namespace test_support {

struct HeadlessOutcome {
    int exitStatus = -1;  // 0-255; -1 when it was killed, by a signal or for running too long
    std::string errorOutput;
};

class HeadlessRun {
public:
    // A fresh folder named after `purpose` under the temporary directory.
    explicit HeadlessRun(const std::string& purpose);
    ~HeadlessRun();
    HeadlessRun(const HeadlessRun&) = delete;
    HeadlessRun& operator=(const HeadlessRun&) = delete;

    const std::filesystem::path& Folder() const { return folder_; }
    std::filesystem::path File(const std::string& name) const { return folder_ / name; }
    std::filesystem::path ScriptPath() const { return folder_ / "input.txt"; }

    // Runs `program` in `workingDirectory` on `script` (the CORVANEL_INPUT
    // format; captures given bare file names land in Folder()). No CORVANEL_
    // setting of this process reaches the child except `environment`.
    // A run still going after `limit` counts as a hang and is killed.
    HeadlessOutcome Run(const std::string& program, const std::filesystem::path& workingDirectory,
                        const std::string& script, const std::map<std::string, std::string>& environment,
                        std::chrono::seconds limit);

private:
    std::filesystem::path folder_;
};

std::string ReadWholeFile(const std::filesystem::path& path);

}  // namespace test_support
