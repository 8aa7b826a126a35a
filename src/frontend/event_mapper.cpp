#include "frontend/event_mapper.h"

#include "platform/engine.h"

namespace hd::frontend {

bool EventMapper::Handle(const SDL_Event& e, Engine& engine, const Viewport& vp, int windowWidth, int windowHeight) {
    Input& input = engine.input();
    auto mouse = [&](int x, int y) {
        return WindowToCanvas(vp, {static_cast<float>(x), static_cast<float>(y)}, windowWidth, windowHeight);
    };
    auto touch = [&](float nx, float ny) {
        return WindowToCanvas(vp, {nx * windowWidth, ny * windowHeight}, windowWidth, windowHeight);
    };
    switch (e.type) {
        case SDL_QUIT: return false;
        // Mouse events that SDL makes up from touches are skipped: the finger events carry them.
        case SDL_MOUSEBUTTONDOWN:
            if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT)
                input.PointerDown(mouse(e.button.x, e.button.y));
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT)
                input.PointerUp(mouse(e.button.x, e.button.y));
            break;
        case SDL_MOUSEMOTION:
            if (e.motion.which != SDL_TOUCH_MOUSEID) input.PointerMove(mouse(e.motion.x, e.motion.y));
            break;
        case SDL_FINGERDOWN:
            if (!finger_) {
                finger_ = e.tfinger.fingerId;
                input.PointerDown(touch(e.tfinger.x, e.tfinger.y));
            }
            break;
        case SDL_FINGERMOTION:
            if (finger_ == e.tfinger.fingerId) input.PointerMove(touch(e.tfinger.x, e.tfinger.y));
            break;
        case SDL_FINGERUP:
            if (finger_ == e.tfinger.fingerId) {
                finger_.reset();
                input.PointerUp(touch(e.tfinger.x, e.tfinger.y));
            }
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            if (e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_AC_BACK)
                input.SetBackKey(e.type == SDL_KEYDOWN);
            break;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) engine.SetFocus(true);
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) engine.SetFocus(false);
            break;
        case SDL_APP_WILLENTERBACKGROUND: engine.SetFocus(false); break;
        case SDL_APP_DIDENTERFOREGROUND: engine.SetFocus(true); break;
        default: break;
    }
    return true;
}

}  // namespace hd::frontend
