// The object pool: reuse of inactive objects, the limit the caller gives, and objects
// destroyed elsewhere.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/object_pool.h"

namespace hd {
namespace {

struct PoolCase {
    const char* what;
    std::size_t limit;
    int taken;            // objects taken and left active, one after the other
    std::size_t made;     // objects the pool holds afterwards
    bool firstIsReused;   // the next take returns the first object (switched off)
};

class ObjectPoolTest : public ::testing::TestWithParam<PoolCase> {
protected:
    Engine engine;
    std::vector<WeakRef<Node>> list;
    int copies = 0;
    Template made = [this](Node& parent) -> Node& {
        ++copies;
        return parent.AddChild("pooled");
    };
    Node* Take(std::size_t limit) { return ObjectPool::UI_Pool(list, made, engine.sceneRoot(), limit); }
};

TEST_P(ObjectPoolTest, ActiveObjectsGrowThePoolUpToTheLimitThenTheFirstIsTakenAgain) {
    const PoolCase& k = GetParam();
    for (int i = 0; i < k.taken; ++i) ASSERT_NE(Take(k.limit), nullptr);
    EXPECT_EQ(list.size(), k.made);
    Node* first = list.front().get();
    Node* next = Take(k.limit);
    EXPECT_EQ(next == first, k.firstIsReused);
    if (k.firstIsReused) {
        EXPECT_FALSE(first->activeSelf());
    }
    EXPECT_EQ(copies, static_cast<int>(list.size()));
}

INSTANTIATE_TEST_SUITE_P(Pool, ObjectPoolTest,
                         ::testing::Values(PoolCase{"BelowTheLimit", 3, 2, 2, false},
                                           PoolCase{"AtTheLimit", 3, 3, 3, true},
                                           PoolCase{"AtALargerLimit", 30, 30, 30, true},
                                           PoolCase{"ALimitOfOne", 1, 1, 1, true}),
                         [](const auto& info) { return std::string(info.param.what); });

TEST(ObjectPoolReuseTest, AnInactiveObjectIsReusedAndADestroyedOneIsDropped) {
    Engine engine;
    std::vector<WeakRef<Node>> list;
    Template made = [](Node& parent) -> Node& { return parent.AddChild("pooled"); };
    Node* a = ObjectPool::UI_Pool(list, made, engine.sceneRoot(), 30);
    Node* b = ObjectPool::UI_Pool(list, made, engine.sceneRoot(), 30);
    ASSERT_NE(a, b);
    a->SetActive(false);
    EXPECT_EQ(ObjectPool::UI_Pool(list, made, engine.sceneRoot(), 30), a);
    a->SetActive(true);  // shown again, as a caller does
    b->Destroy();
    Node* c = ObjectPool::UI_Pool(list, made, engine.sceneRoot(), 30);
    EXPECT_NE(c, b);
    EXPECT_EQ(list.size(), 2u);  // a and the new c; b left the list
}

}  // namespace
}  // namespace hd
