// A sample scene showing every sprite name of the painter's vocabulary with its name
// under it, and a strip of assembled cards and widgets: for looking at the art
// (headless screenshot) and for smoke tests of the renderer.
#pragma once

#include <string>
#include <vector>

namespace hd {
class Engine;
class Node;
}  // namespace hd

namespace hd::frontend {

// Every sprite name the painter knows (one of each family member), plus one unknown name.
const std::vector<std::string>& SpriteVocabulary();

void BuildSpriteSheetScene(Engine& engine, Node& root);

}  // namespace hd::frontend
