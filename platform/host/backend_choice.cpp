// The choice of backend by name, from the build's table.
#include "host/backend_choice.h"

#include "core/environment.h"
#include "core/quoted_text.h"

#include <cstdlib>

namespace plat::host {

const BackendEntry* ChooseBackend(const std::string& wanted, std::string* error) {
    std::string name = wanted;
    if (name.empty()) {
        const char* variable = env::Get(env::Variable::Video);
        // A variable set to nothing counts as unset, and the table must hold at least one entry
        // for its first to be read.
        name = variable && *variable ? variable : Backends()[0].name;
    }
    for (const BackendEntry& entry : Backends()) {
        // The match is exact, capitals included, and the caller gets a pointer into the table
        // itself, not a copy.
        if (name == entry.name) return &entry;
    }
    std::string known;
    for (const BackendEntry& entry : Backends()) known += std::string(known.empty() ? "" : ", ") + entry.name;
    *error = "CORVANEL_VIDEO: unknown backend " + Quoted(name) + " (known: " + known + ")";
    return nullptr;
}

}  // namespace plat::host
