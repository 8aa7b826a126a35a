// Finding a behaviour on a scene object: GetComponent on one object (found last of four,
// not found, by a base class) and GetComponentInChildren over a card-sized subtree. Label,
// Sprite and InputField are final types; Marker and Widget are not.
#include <benchmark/benchmark.h>

#include "platform/engine.h"
#include "platform/tween.h"
#include "platform/widgets.h"

namespace hd {
namespace {

class Marker : public Behaviour {};

// An object carrying a sprite, a tween, a panel and a label, in that order.
Node& Crowded(Node& parent) {
    Node& n = parent.AddChild("crowded");
    n.AddComponent<Sprite>();
    n.AddComponent<TweenAlpha>();
    n.AddComponent<Panel>();
    n.AddComponent<Label>();
    return n;
}

void BM_GetComponentFoundLast(benchmark::State& state) {
    Engine engine;
    Node& n = Crowded(engine.sceneRoot());
    for (auto _ : state) benchmark::DoNotOptimize(n.GetComponent<Label>());
}
BENCHMARK(BM_GetComponentFoundLast);

void BM_GetComponentMissing(benchmark::State& state) {
    Engine engine;
    Node& n = Crowded(engine.sceneRoot());
    for (auto _ : state) benchmark::DoNotOptimize(n.GetComponent<Marker>());
}
BENCHMARK(BM_GetComponentMissing);

void BM_GetComponentMissingFinalType(benchmark::State& state) {
    Engine engine;
    Node& n = Crowded(engine.sceneRoot());
    for (auto _ : state) benchmark::DoNotOptimize(n.GetComponent<InputField>());
}
BENCHMARK(BM_GetComponentMissingFinalType);

void BM_GetComponentByBaseClass(benchmark::State& state) {
    Engine engine;
    Node& n = engine.sceneRoot().AddChild("panel");
    n.AddComponent<Panel>();
    n.AddComponent<Label>();
    for (auto _ : state) benchmark::DoNotOptimize(n.GetComponent<Widget>());
}
BENCHMARK(BM_GetComponentByBaseClass);

// A card-like subtree: twelve objects with a sprite each, the label on the last one.
void BM_GetComponentInChildren(benchmark::State& state) {
    Engine engine;
    Node& card = engine.sceneRoot().AddChild("card");
    card.AddComponent<Marker>();
    for (int i = 0; i < 11; ++i) card.AddChild("part").AddComponent<Sprite>();
    Node& last = card.AddChild("price");
    last.AddComponent<Sprite>();
    last.AddComponent<Label>();
    for (auto _ : state) benchmark::DoNotOptimize(card.GetComponentInChildren<Label>());
}
BENCHMARK(BM_GetComponentInChildren);

}  // namespace
}  // namespace hd
