// Drives a real scene headless the way a player would, for the tests that run the
// application (tests/app, the match tests, the screenshot tests): frames at 60 per
// second, taps by position or on an object, the back key, objects looked up by path or
// name (or the first active one of a name), the text of a label and the notices showing. Header only, so every test binary can use it.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "app/application.h"
#include "platform/engine.h"
#include "platform/node.h"
#include "platform/widgets.h"
#include "services/app_context.h"

namespace hd::test {

inline constexpr float kFrameSeconds = 1.f / 60.f;

// Runs `n` frames of 1/60 s.
inline void Frames(Engine& e, int n) {
    for (int i = 0; i < n; ++i) e.Frame(kFrameSeconds);
}

// A tap at a canvas position: press, a frame, release, a frame.
inline void Tap(Engine& e, Vec2 p) {
    e.input().PointerDown(p);
    Frames(e, 1);
    e.input().PointerUp(p);
    Frames(e, 1);
}
inline void Tap(Engine& e, const Node& n) { Tap(e, n.WorldPosition()); }

// The back key pressed for a frame and released.
inline void BackKey(Engine& e) {
    e.input().SetBackKey(true);
    Frames(e, 1);
    e.input().SetBackKey(false);
    Frames(e, 1);
}

// The object at `path` below the scene root; a missing one fails the test and gives the
// scene root, so the test goes on to report what else is wrong.
inline Node& Find(Engine& e, std::string_view path) {
    Node* n = e.sceneRoot().FindPath(path);
    if (!n) ADD_FAILURE() << "no " << path;
    return n ? *n : e.sceneRoot();
}

// The first active object named `name` below `root`, depth first, passing over inactive
// subtrees and objects being destroyed; null when there is none.
inline Node* FindActive(const Node& root, std::string_view name) {
    for (const auto& c : root.children()) {
        if (!c->activeSelf() || c->pendingDestroy()) continue;
        if (c->name == name) return c.get();
        if (Node* found = FindActive(*c, name)) return found;
    }
    return nullptr;
}
inline Node* FindActive(Engine& e, std::string_view name) { return FindActive(e.sceneRoot(), name); }

// Taps the object named `name` anywhere in the scene (`Engine::Find`); a missing one
// fails the test.
inline void Press(Engine& e, std::string_view name) {
    Node* n = e.Find(name);
    if (!n) {
        ADD_FAILURE() << "no " << name;
        return;
    }
    Tap(e, *n);
}

// The text of the object's label, empty without one.
inline std::string TextOf(const Node& n) {
    const auto* l = n.GetComponent<Label>();
    return l ? l->text() : "";
}

// The texts of the notices showing now, oldest first.
inline std::vector<std::string> Notices(const AppContext& context) {
    std::vector<std::string> out;
    for (const auto& ref : context.noticePool)
        if (const Node* n = ref.get(); n && n->activeSelf())
            if (const auto* label = n->GetComponentInChildren<Label>()) out.push_back(label->text());
    return out;
}
inline bool Noticed(const AppContext& context, const std::string& text) {
    for (const std::string& t : Notices(context))
        if (t == text) return true;
    return false;
}

// The configuration of a headless application on the data directory `dataDir`, reading
// the built assets.
inline AppConfig HeadlessConfig(const std::filesystem::path& dataDir, Language language = Language::English,
                                std::uint64_t seed = 1) {
    AppConfig c;
    c.dataDir = dataDir;
    c.language = language;
    c.resourceRoot = HANDDUEL_ASSET_DIR;
    c.seed = seed;
    return c;
}

}  // namespace hd::test
