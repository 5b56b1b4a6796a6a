/*
 * Reads the fixed window scale strictly from its variable and leaves 0 both when it is unset and
 * when it is wrong, so the return value alone tells these apart.
 */
#include "host/fixed_scale.h"

#include "core/environment.h"
#include "core/quoted_text.h"

#include <cstdlib>

namespace plat::host {

bool FixedScaleFromEnvironment(int* scale, std::string* error) {
    *scale = 0;
    const char* fixed = env::Get(env::Variable::Scale);
    if (!fixed) return true;
    const std::string text = fixed;
    // Two digits at most keep std::stoi from throwing; "08" passes as 8, while "+4" and a value
    // set to nothing are errors.
    if (!text.empty() && text.size() <= 2 && text.find_first_not_of("0123456789") == std::string::npos) {
        *scale = std::stoi(text);
        if (*scale >= 1 && *scale <= 16) return true;
    }
    *scale = 0;
    *error = "CORVANEL_SCALE: expected a whole number from 1 to 16, got " + Quoted(text);
    return false;
}

}  // namespace plat::host
