/*
 * Picks a node to reuse from a caller-held list, calling the template to build one only when none
 * can be reused.
 */
#include "platform/object_pool.h"

#include <algorithm>

namespace hd {

Node* ObjectPool::UI_Pool(std::vector<WeakRef<Node>>& list, const Template& obj, Node& parent, std::size_t limit) {
    list.erase(std::remove_if(list.begin(), list.end(),
                              [](const WeakRef<Node>& r) { return !r || r->pendingDestroy(); }),
               list.end());
    for (auto& ref : list)
        if (!ref->activeSelf()) return ref.get();
    // The emptiness test keeps front() valid when limit is 0; a first node is then built anyway.
    if (!list.empty() && list.size() >= limit) {
        Node* first = list.front().get();
        first->SetActive(false);
        return first;
    }
    Node& made = obj(parent);
    made.localScale = {1.f, 1.f};
    list.emplace_back(&made);
    return &made;
}

}  // namespace hd
