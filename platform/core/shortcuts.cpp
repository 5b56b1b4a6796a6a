/*
 * Caches the first answer, so changing the variable mid-run has no effect.
 */
#include "core/shortcuts.h"

#include "core/environment.h"

namespace plat {

bool TakeShortcuts() {
    static const bool take = !env::Enabled(env::Variable::Plain);
    return take;
}

}  // namespace plat
