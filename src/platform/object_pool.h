// Reuse of recurring screen objects (notices).
#pragma once

#include <string>
#include <vector>

#include "platform/node.h"
#include "platform/resources.h"

namespace hd {

class ObjectPool {
public:
    // The first inactive object of `list`; if all are active and the list holds `limit`
    // or more, the first one, switched off; otherwise a new copy of `obj` under `parent`
    // with scale 1, appended. Objects destroyed elsewhere are dropped from the list.
    static Node* UI_Pool(std::vector<WeakRef<Node>>& list, const Template& obj, Node& parent, std::size_t limit);
};

}  // namespace hd
