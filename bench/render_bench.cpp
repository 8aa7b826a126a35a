// One frame of a busy scene: engine frame, render list, software render into 720 x 1280.
#include <benchmark/benchmark.h>

#include <string>

#include "frontend/software_target.h"
#include "frontend/sprite_painter.h"
#include "frontend/sprite_sheet.h"
#include "match_ui/sprite_catalog.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/widgets.h"

namespace hd::frontend {
namespace {

// 300 sprites (card parts, marks, buttons, coins; a few turned) and 100 labels.
std::vector<Label*> BuildBusyScene(Engine& engine) {
    static const char* kSprites[] = {"card_bg", "card_border", "Heart", "0_12", "Spade", "btn_Blue",
                                     "Coin",    "panel",       "7",     "Gem",  "slot",  "bar_fill"};
    Node& root = engine.sceneRoot();
    auto& bg = root.AddChild("bg").AddComponent<Sprite>();
    bg.SetSprite("white");
    bg.size = {720.f, 1280.f};
    bg.color = Color::FromRgb24(0x0F3D2A);
    for (int i = 0; i < 299; ++i) {
        Node& n = root.AddChild("sprite");
        n.localPosition = {static_cast<float>((i * 37) % 640 - 320), static_cast<float>((i * 53) % 1200 - 600)};
        if (i % 10 == 0) n.localRotation = static_cast<float>(i % 30) - 15.f;
        auto& s = n.AddComponent<Sprite>();
        s.SetSprite(kSprites[i % 12]);
        s.size = NaturalSpriteSize(s.spriteName());
        s.depth = i;
    }
    std::vector<Label*> labels;
    for (int i = 0; i < 100; ++i) {
        Node& n = root.AddChild("label");
        n.localPosition = {static_cast<float>((i * 71) % 600 - 300), static_cast<float>((i * 97) % 1200 - 600)};
        auto& l = n.AddComponent<Label>();
        l.SetText(i % 3 == 0 ? "[FFD24A]Gold[-] " + std::to_string(i * 120) : i % 3 == 1 ? "카드 " + std::to_string(i) : "Stage " + std::to_string(i));
        l.fontSize = 24 + i % 3 * 6;
        l.size = {240.f, 40.f};
        l.outline = i % 4 == 0;
        l.depth = 400 + i;
        labels.push_back(&l);
    }
    return labels;
}

void BM_FrameOfABusyScene(benchmark::State& state) {
    Engine engine;
    BuildBusyScene(engine);
    SoftwareTarget target(engine.log());
    engine.Frame(1.f / 60);
    target.Render(engine);  // caches warm: the steady state of a running game
    for (auto _ : state) {
        engine.Frame(1.f / 60);
        target.Render(engine);
    }
}
BENCHMARK(BM_FrameOfABusyScene)->Unit(benchmark::kMillisecond);

// The same with ten counters changing their text every frame.
void BM_FrameWithChangingLabels(benchmark::State& state) {
    Engine engine;
    std::vector<Label*> labels = BuildBusyScene(engine);
    SoftwareTarget target(engine.log());
    engine.Frame(1.f / 60);
    target.Render(engine);
    int tick = 0;
    for (auto _ : state) {
        ++tick;
        for (int i = 0; i < 10; ++i) labels[static_cast<std::size_t>(i)]->SetText(std::to_string(tick * 10 + i));
        engine.Frame(1.f / 60);
        target.Render(engine);
    }
}
BENCHMARK(BM_FrameWithChangingLabels)->Unit(benchmark::kMillisecond);

// Painting every picture of the vocabulary once, as a first frame of a new scene does
// (argument: texture pixels per canvas pixel).
void BM_PaintVocabulary(benchmark::State& state) {
    Log log;
    FontCache fonts(log);
    SpritePainter painter(fonts);
    PaintedSprite out;
    float detail = static_cast<float>(state.range(0));
    for (auto _ : state)
        for (const std::string& name : SpriteVocabulary()) painter.Paint(name, NaturalSpriteSize(name), detail, out);
}
BENCHMARK(BM_PaintVocabulary)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace hd::frontend
