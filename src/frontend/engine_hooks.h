// Optional engine fields the front-end honours when the engine has them.
#pragma once

namespace hd::frontend {

// True once game code asked the application to end (`Engine::quitRequested`, if the
// engine has such a flag; otherwise never).
template <class E>
bool QuitRequested(const E& engine) {
    if constexpr (requires { engine.quitRequested; })
        return static_cast<bool>(engine.quitRequested);
    else
        return false;
}

}  // namespace hd::frontend
