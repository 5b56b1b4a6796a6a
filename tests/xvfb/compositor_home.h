// What a compositor a test starts runs in: a private folder of its own under
// /tmp, with the runtime folder its clients find its socket in, handed to
// the ordinary user it runs as (compositors refuse to run as root), and the
// environment and command lines that reach it as that user. Each session
// class (sway, weston...) owns one; what differs between compositors (how
// they start, when they take clients, how they are looked at) stays there.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace xvfb {

class CompositorHome {
public:
    CompositorHome() = default;
    CompositorHome(const CompositorHome&) = delete;
    CompositorHome& operator=(const CompositorHome&) = delete;
    // The folder goes with all it holds.
    ~CompositorHome();

    // Makes /tmp/corvanel-`name`-XXXXXX (its real path, no link in it)
    // holding the private runtime folder "run" and each of `folders`, in
    // order (open to all to read); when the test runs as root, the home and
    // all these are the session's user's. False, with the reason, when a
    // folder cannot be made.
    bool Make(const std::string& name, const std::vector<std::string>& folders, std::string* error);

    const std::string& Path() const { return path_; }
    const std::string& Runtime() const { return runtime_; }

    // `argv` run as the session's user: behind setpriv when the test runs as
    // root, as it is otherwise.
    std::vector<std::string> AsUser(std::vector<std::string> argv) const;
    // A client's environment on the compositor's `socket` (a name in the
    // runtime folder), with no X display: an empty DISPLAY is an unset one to
    // the game, so there is no X server to fall back on.
    std::map<std::string, std::string> Environment(const std::string& socket) const;
    // A copy of `path` (a file or a folder) in the home: the session's user
    // reads it there, whoever may reach the folders above `path` (a tree
    // checked out in a private temporary folder). Its path.
    std::string Staged(const std::string& path) const;
    // A shell command line that runs `argv` as the session's user with
    // `environment`: setpriv first, so that env sets the environment for the
    // user's command. Every word is quoted for the shell.
    std::string ShellCommand(const std::map<std::string, std::string>& environment,
                             const std::vector<std::string>& argv) const;

private:
    std::string path_, runtime_;
};

// `word` as one word to the shell, whatever it holds.
std::string ShellQuoted(const std::string& word);

}  // namespace xvfb
