// One text reader under libFuzzer: the build names its check
// (CORVANEL_FUZZ_CHECK, one of checks/checks.h), and a wrong answer stops the
// run as a crash would, with the input kept in the findings.
#include "checks/checks.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string wrong =
        fuzz_checks::CORVANEL_FUZZ_CHECK(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!wrong.empty()) {
        std::fprintf(stderr, "%s\n", wrong.c_str());
        std::abort();
    }
    return 0;
}
