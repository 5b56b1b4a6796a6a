// MessageBoxA: written to stderr, recorded, then shown by the host.
#include "user/message_box.h"

#include "core/api_call.h"
#include "core/diagnostics.h"
#include "host/backend.h"

#include <windows.h>

#include <cstdio>

namespace plat::user {
namespace {

// Built on first use and never deleted, so a box shown from a static destructor still has a list
// to go into. The same first use registers the reset, whose callback calls back into this function
// and so must not run until the initializer has finished.
std::vector<std::pair<std::string, std::string>>& Shown() {
    static std::vector<std::pair<std::string, std::string>>* shown = [] {
        RegisterReset(ResetOrder::MessageBoxes, [] { Shown().clear(); });
        return new std::vector<std::pair<std::string, std::string>>();
    }();
    return *shown;
}

}  // namespace

const std::vector<std::pair<std::string, std::string>>& MessageBoxesShown() { return Shown(); }

}  // namespace plat::user

int WINAPI MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
    return plat::Call("MessageBoxA", 0, plat::Args(owner, text, caption, type), [&] {
        // Windows captions a box without one "Error".
        const std::string title = caption ? caption : "Error";
        const std::string body = text ? text : "";
        plat::user::Shown().emplace_back(title, body);
        size_t start = 0;
        // The body is tested after printing, so an empty text still gives one line with its title.
        // "a\nb" prints two lines; "a\n" prints one, because start is then 2, the size of the
        // body.
        do {
            size_t end = body.find('\n', start);
            if (end == std::string::npos) end = body.size();
            std::fprintf(stderr, "%s: %s\n", title.c_str(), body.substr(start, end - start).c_str());
            start = end + 1;
        } while (start < body.size());
        plat::host::Host().ShowMessageBox(title.c_str(), body.c_str());
        return IDOK;
    });
}
