/*
 * Returns two paths that the build supplies as preprocessor macros.
 */
#include "support/build_paths.h"

namespace hd::test {

const char* BuildAssetDir() { return HANDDUEL_BUILD_ASSET_DIR; }
const char* BuildGameBinary() { return HANDDUEL_BUILD_GAME_BINARY; }

}  // namespace hd::test
