// Where this build keeps the game's resources and executable, for tests and benchmarks.
// Included ahead of every test and benchmark source (CMake's -include), so that the build
// folder's path is compiled into build_paths.cpp alone and the other objects are the same
// in every clone, which lets the compiler cache share them.
#pragma once

namespace hd::test {

const char* BuildAssetDir();    // <build>/assets
const char* BuildGameBinary();  // <build>/handduel

}  // namespace hd::test

#define HANDDUEL_ASSET_DIR (::hd::test::BuildAssetDir())
#define HANDDUEL_BINARY (::hd::test::BuildGameBinary())
