// Where this build keeps the game and the files the tests read. The values
// live in one generated source, so that no other test source carries a path
// of its build: copies of the tree (the mutation check's) share their objects.
#pragma once

namespace build_paths {

extern const char* const kExe;              // the game, as built
extern const char* const kRunDir;           // its folder, with the bitmaps beside it
extern const char* const kTestsBuildDir;    // where the test programs are built
extern const char* const kFuzzDir;          // the fuzzers' sources and kept findings
extern const char* const kPlatformSources;  // the platform layer's sources

}  // namespace build_paths
