/*
 * Translates SDL events into calls on the engine's Input, and steers SDL's own text input from
 * what that Input reports back. Handle takes one event at a time and converts window or touch
 * positions to canvas coordinates before passing them on. Update closes the loop: it reads whether
 * a field wants typing and switches SDL's text events on or off, and Handle then forwards those as
 * typed text or composition. The same wanted flag decides whether a key press acts as a shortcut
 * or arrow, or as an edit key.
 */
#include "frontend/event_mapper.h"

#include "platform/engine.h"

namespace hd::frontend {

// Returns false for SDL_QUIT alone; every other event, including unhandled types, returns true so
// the caller keeps running.
bool EventMapper::Handle(const SDL_Event& e, Engine& engine, const Viewport& vp, int windowWidth, int windowHeight) {
    Input& input = engine.input();
    auto mouse = [&](int x, int y) {
        return WindowToCanvas(vp, {static_cast<float>(x), static_cast<float>(y)}, windowWidth, windowHeight);
    };
    // SDL reports finger positions as fractions of the window, so they are scaled to window points
    // first: 0.5 across a 540-point window is 270.
    auto touch = [&](float nx, float ny) {
        return WindowToCanvas(vp, {nx * windowWidth, ny * windowHeight}, windowWidth, windowHeight);
    };
    switch (e.type) {
        // Closing the window is the game's to answer (it may ask first); a quit from
        // the system (a signal) ends the run at once.
        case SDL_QUIT: return false;
        // Mouse events that SDL makes up from touches are skipped: the finger events carry them.
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (e.button.which == SDL_TOUCH_MOUSEID) break;
            input.MouseAt(mouse(e.button.x, e.button.y));
            // The hover position was already updated above for whichever button it was; beyond
            // this point only the left button acts as the pointer.
            if (e.button.button != SDL_BUTTON_LEFT) break;
            if (e.type == SDL_MOUSEBUTTONDOWN)
                input.PointerDown(mouse(e.button.x, e.button.y));
            else
                input.PointerUp(mouse(e.button.x, e.button.y));
            break;
        case SDL_MOUSEMOTION:
            if (e.motion.which != SDL_TOUCH_MOUSEID) {
                input.MouseAt(mouse(e.motion.x, e.motion.y));
                input.PointerMove(mouse(e.motion.x, e.motion.y));
            }
            break;
        case SDL_MOUSEWHEEL: {
            if (e.wheel.which == SDL_TOUCH_MOUSEID) break;
            // Down and right go toward a list's end.
            const int flip = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1 : 1;
            // SDL counts y positive away from the user, hence the minus: one notch down is y = -1,
            // giving 0 - (-1) = +1. A flipped direction reverses both axes.
            const int steps = flip * (e.wheel.x - e.wheel.y);
            if (steps != 0) input.TurnWheel(static_cast<float>(steps));
            break;
        }
        case SDL_FINGERDOWN:
            input.MouseGone();  // a touch screen: nothing hovers
            // While one finger is the pointer, further fingers are ignored, so a second touch
            // cannot make the pointer jump.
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
                // Fingers still resting on the screen do not take over; the next finger to go down
                // becomes the pointer.
                finger_.reset();
                input.PointerUp(touch(e.tfinger.x, e.tfinger.y));
            }
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            if (e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_AC_BACK)
                input.SetBackKey(e.type == SDL_KEYDOWN);
            // Shortcut keys only while no field takes typing: a name is never a shortcut.
            if (e.type == SDL_KEYDOWN && !e.key.repeat && !input.TextInputWanted() && !(e.key.keysym.mod & (KMOD_CTRL | KMOD_ALT | KMOD_GUI))) {
                const SDL_Keycode key = e.key.keysym.sym;
                if (key == SDLK_SPACE) input.PressShortcutKey(' ');
                // SDL's letter key codes are consecutive, so the offset from SDLK_a gives the
                // character.
                if (key >= SDLK_a && key <= SDLK_z) input.PressShortcutKey(static_cast<char>('a' + (key - SDLK_a)));
                if (key >= SDLK_0 && key <= SDLK_9) input.PressShortcutKey(static_cast<char>('0' + (key - SDLK_0)));
                if (key >= SDLK_KP_1 && key <= SDLK_KP_9) input.PressShortcutKey(static_cast<char>('1' + (key - SDLK_KP_1)));
            }
            // Arrow keys repeat while held, moving on through a list.
            if (e.type == SDL_KEYDOWN && !input.TextInputWanted()) {
                switch (e.key.keysym.sym) {
                    case SDLK_LEFT: input.PressArrowKey(ArrowKey::Left); break;
                    case SDLK_RIGHT: input.PressArrowKey(ArrowKey::Right); break;
                    case SDLK_UP: input.PressArrowKey(ArrowKey::Up); break;
                    case SDLK_DOWN: input.PressArrowKey(ArrowKey::Down); break;
                    default: break;
                }
            }
            // Key repeats are let through here, so holding Backspace keeps deleting.
            if (e.type == SDL_KEYDOWN && input.TextInputWanted()) {
                const SDL_Keycode key = e.key.keysym.sym;
                if (key == SDLK_BACKSPACE) input.PressEditKey(EditKey::Backspace);
                if (key == SDLK_RETURN || key == SDLK_KP_ENTER) input.PressEditKey(EditKey::Enter);
                if (key == SDLK_v && (e.key.keysym.mod & KMOD_CTRL) && SDL_HasClipboardText()) {
                    // SDL allocates the clipboard text for the caller, so it must be freed with
                    // SDL_free once typed.
                    if (char* pasted = SDL_GetClipboardText()) {
                        input.TypeText(pasted);
                        SDL_free(pasted);
                    }
                }
            }
            break;
        case SDL_TEXTINPUT: input.TypeText(e.text.text); break;
        case SDL_TEXTEDITING: input.SetComposition(e.edit.text); break;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) engine.SetFocus(true);
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) engine.SetFocus(false);
            if (e.window.event == SDL_WINDOWEVENT_LEAVE) input.MouseGone();
            if (e.window.event == SDL_WINDOWEVENT_CLOSE) engine.RequestClose();
            break;
        case SDL_APP_WILLENTERBACKGROUND: engine.SetFocus(false); break;
        case SDL_APP_DIDENTERFOREGROUND: engine.SetFocus(true); break;
        default: break;
    }
    return true;
}

// Starts or stops SDL text input when the wanted state changes, then keeps the input rectangle on
// the focused field as it moves or the window is resized.
void TextInput::Update(const Engine& engine, const Viewport& vp, int windowWidth, int windowHeight) {
    const Input& input = engine.input();
    const bool wanted = input.TextInputWanted();
    if (wanted != on_) {
        on_ = wanted;
        if (on_)
            SDL_StartTextInput();
        else
            SDL_StopTextInput();
    }
    if (!on_) return;
    const std::optional<Rect> box = input.TextInputArea();
    // The output size check also protects the divisions below from zero.
    if (!box || vp.outputWidth <= 0 || vp.outputHeight <= 0) return;
    // Canvas to output pixels, then to window points (fewer than pixels with HiDPI).
    const Vec2 topLeft = CanvasToOutput(vp, {box->center.x - box->size.x * 0.5f, box->center.y + box->size.y * 0.5f});
    // Canvas y grows upward while SDL's grows downward, so the bottom edge is the centre minus
    // half the height.
    const Vec2 bottomRight = CanvasToOutput(vp, {box->center.x + box->size.x * 0.5f, box->center.y - box->size.y * 0.5f});
    // For example, a 540-point window with a 1080-pixel output gives 0.5, so output x 200 becomes
    // window x 100.
    const float sx = static_cast<float>(windowWidth) / static_cast<float>(vp.outputWidth);
    const float sy = static_cast<float>(windowHeight) / static_cast<float>(vp.outputHeight);
    SDL_Rect area{static_cast<int>(topLeft.x * sx), static_cast<int>(topLeft.y * sy),
                  static_cast<int>((bottomRight.x - topLeft.x) * sx), static_cast<int>((bottomRight.y - topLeft.y) * sy)};
    // SDL is told only when the rectangle differs from the last one sent, not on each frame.
    if (area.x != area_.x || area.y != area_.y || area.w != area_.w || area.h != area_.h) {
        area_ = area;
        SDL_SetTextInputRect(&area_);
    }
}

}  // namespace hd::frontend
