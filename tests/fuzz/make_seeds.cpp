// Writes the fuzzer's seed corpus: every valid file of support/bmp_variants.h
// in a file of its own, in the folder given.
#include "support/bmp_variants.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    for (const auto& [name, fields] : bmp_variants::ValidFiles()) {
        const std::string path = std::string(argv[1]) + "/" + name + ".bmp";
        if (!bmp_test::WriteFile(path, bmp_test::WriteBmp(fields))) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
