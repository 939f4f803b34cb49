#include "platform/ui/sdl/sdl_window.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>

#include "platform/device/focus.h"
#include "platform/log/log.h"
#include "platform/ui/sdl/image_cache.h"
#include "platform/ui/sdl/text_renderer.h"
#include "platform/ui/text_runs.h"

namespace chess::ui {

namespace {

Uint8 Channel(float v) {
    return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255));
}

SDL_Rect ToPixels(const Rect& r) {
    const int x0 = static_cast<int>(std::floor(r.x)), y0 = static_cast<int>(std::floor(r.y));
    const int x1 = static_cast<int>(std::ceil(r.x + r.width)),
              y1 = static_cast<int>(std::ceil(r.y + r.height));
    return {x0, y0, x1 - x0, y1 - y0};
}

}  // namespace

Window::Window(Ui& ui, FocusNotifier& focus) : ui_(ui), focus_(focus) {}

std::unique_ptr<Window> Window::Open(const Options& options, Ui& ui, FocusNotifier& focus) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        log::Debug(std::string("Window not opened: ") + SDL_GetError());
        return nullptr;
    }
    if (TTF_Init() != 0) {  // counted: the destructor's TTF_Quit undoes this one
        log::Debug(std::string("Window not opened: ") + TTF_GetError());
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return nullptr;
    }
    IMG_Init(IMG_INIT_PNG);
    std::unique_ptr<Window> w(new Window(ui, focus));
    w->window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED,
                                  SDL_WINDOWPOS_CENTERED, options.width, options.height,
                                  SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (w->window_ == nullptr) {
        log::Debug(std::string("Window not opened: ") + SDL_GetError());
        return nullptr;
    }
    // The first driver that works, the GPU's before the software one (SDL_RENDER_DRIVER may
    // name one).
    w->renderer_ = SDL_CreateRenderer(w->window_, -1, 0);
    if (w->renderer_ == nullptr) {
        log::Debug(std::string("Window not opened: ") + SDL_GetError());
        return nullptr;
    }
    SDL_SetRenderDrawBlendMode(w->renderer_, SDL_BLENDMODE_BLEND);
    // Pictures are drawn a little larger than shown (see ImageCache) and smoothed down.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    SDL_StopTextInput();  // on until a text field asks for it
    w->wakeUpEvent_ = SDL_RegisterEvents(1);
    if (w->wakeUpEvent_ == static_cast<uint32_t>(-1))
        w->wakeUpEvent_ = 0;
    w->images_ = std::make_unique<ImageCache>(w->renderer_, options.assets);
    w->texts_ = std::make_unique<TextRenderer>(w->renderer_);
    w->UpdateScreenSize();
    // Layouts that follow text measure it as it will be drawn.
    ui.SetTextMeasure([&ui, texts = w->texts_.get()](const std::string& text, const Text& style,
                                                     float wrapWidth) {
        const float ppu = ui.PixelsPerUnit();
        const int size = static_cast<int>(std::lround(style.fontSize * ppu));
        const int wrap = wrapWidth > 0 ? std::max(1, static_cast<int>(wrapWidth * ppu)) : 0;
        const TextRenderer::Rendered* r = texts->Get(text, size, style.bold, wrap, style.align);
        if (r == nullptr)
            return Vec2{0, 0};
        return Vec2{static_cast<float>(r->width) / ppu, static_cast<float>(r->height) / ppu};
    });
    // Without a screen keyboard, text input stays on: keys typed right after the tap on a
    // field, which can arrive in the same batch of events, would otherwise be dropped before
    // the tap has focused the field. The ui hands text only to a focused field.
    const bool screenKeyboard = SDL_HasScreenKeyboardSupport() == SDL_TRUE;
    if (!screenKeyboard)
        SDL_StartTextInput();
    ui.SetTextInputHook([&ui, screenKeyboard](bool editing, Rect world) {
        if (editing) {
            const Vec2 a = ui.WorldToScreen(world.Min()), b = ui.WorldToScreen(world.Max());
            SDL_Rect r{static_cast<int>(a.x), static_cast<int>(a.y), static_cast<int>(b.x - a.x),
                       static_cast<int>(b.y - a.y)};
            SDL_SetTextInputRect(&r);
            SDL_StartTextInput();
        } else if (screenKeyboard) {
            SDL_StopTextInput();
        }
    });
    return w;
}

Window::~Window() {
    ui_.SetTextInputHook(nullptr);
    ui_.SetTextMeasure(nullptr);
    texts_.reset();
    images_.reset();
    if (renderer_ != nullptr)
        SDL_DestroyRenderer(renderer_);
    if (window_ != nullptr)
        SDL_DestroyWindow(window_);
    TTF_Quit();
    IMG_Quit();
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

void Window::UpdateScreenSize() {
    int pw = 0, ph = 0, ww = 0, wh = 0;
    SDL_GetRendererOutputSize(renderer_, &pw, &ph);
    SDL_GetWindowSize(window_, &ww, &wh);
    pixelsPerPoint_ = ww > 0 ? static_cast<float>(pw) / static_cast<float>(ww) : 1;
    ui_.SetScreenSize({static_cast<float>(pw), static_cast<float>(ph)});
}

Vec2 Window::WindowToWorld(float x, float y) const {
    return ui_.ScreenToWorld({x * pixelsPerPoint_, y * pixelsPerPoint_});
}

bool Window::PumpEvents() {
    bool any = false;
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0) {
        if (wakeUpEvent_ != 0 && event.type == wakeUpEvent_)
            continue;
        Handle(event);
        any = true;
    }
    return any;
}

void Window::PushWakeUp(uint32_t eventType) {
    SDL_Event event{};
    event.type = eventType;
    SDL_PushEvent(&event);
}

void Window::WaitForEvent(double seconds) {
    const int ms = static_cast<int>(std::ceil(std::max(0.0, seconds) * 1000));
    if (ms > 0)
        SDL_WaitEventTimeout(nullptr, ms);
}

void Window::Handle(const SDL_Event& e) {
    switch (e.type) {
        case SDL_QUIT:
            closeRequested_ = true;
            break;
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                    UpdateScreenSize();
                    break;
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                    focus_.SetWindowFocused(true);
                    break;
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    focus_.SetWindowFocused(false);
                    break;
                case SDL_WINDOWEVENT_MINIMIZED:
                    focus_.SetWindowMinimized(true);
                    break;
                case SDL_WINDOWEVENT_RESTORED:
                    focus_.SetWindowMinimized(false);
                    break;
                default:
                    break;
            }
            break;
        case SDL_MOUSEBUTTONDOWN:
            if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT)
                ui_.PointerDown(
                    WindowToWorld(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT)
                ui_.PointerUp(
                    WindowToWorld(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
            break;
        case SDL_MOUSEMOTION:
            if (e.motion.which != SDL_TOUCH_MOUSEID)
                ui_.PointerMove(
                    WindowToWorld(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)));
            break;
        case SDL_MOUSEWHEEL: {
            int x = 0, y = 0;
            SDL_GetMouseState(&x, &y);
            ui_.Wheel(WindowToWorld(static_cast<float>(x), static_cast<float>(y)),
                      e.wheel.preciseY);
            break;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERUP:
        case SDL_FINGERMOTION: {
            // One finger is the pointer; others are ignored until it lifts. (The mouse events
            // SDL makes from touches carry SDL_TOUCH_MOUSEID and are dropped above.)
            if (e.type == SDL_FINGERDOWN && finger_ >= 0)
                break;
            if (e.type != SDL_FINGERDOWN && e.tfinger.fingerId != finger_)
                break;
            // Finger positions are 0..1 of the window.
            const Vec2 screen = ui_.ScreenSize();
            const Vec2 world = ui_.ScreenToWorld({e.tfinger.x * screen.x, e.tfinger.y * screen.y});
            if (e.type == SDL_FINGERDOWN) {
                finger_ = e.tfinger.fingerId;
                ui_.PointerDown(world);
            } else if (e.type == SDL_FINGERUP) {
                finger_ = -1;
                ui_.PointerUp(world);
            } else {
                ui_.PointerMove(world);
            }
            break;
        }
        case SDL_TEXTINPUT:
            ui_.TextEntered(e.text.text);
            break;
        case SDL_KEYDOWN:
            switch (e.key.keysym.sym) {
                case SDLK_BACKSPACE:
                    ui_.KeyPressed(Key::Backspace);
                    break;
                case SDLK_RETURN:
                case SDLK_KP_ENTER:
                    ui_.KeyPressed(Key::Return);
                    break;
                case SDLK_ESCAPE:
                    ui_.KeyPressed(Key::Escape);
                    break;
                case SDLK_TAB:
                    ui_.KeyPressed(Key::Tab);
                    break;
                default:
                    break;
            }
            break;
        default:
            break;
    }
}

void Window::DrawNode(Node& node, float parentAlpha) {
    if (!node.active)
        return;
    const float alpha = parentAlpha * node.opacity;
    if (alpha <= 0)
        return;
    const float ppu = ui_.PixelsPerUnit();
    const Rect world = node.LastWorldRect();
    const Rect px{world.x * ppu, world.y * ppu, world.width * ppu, world.height * ppu};
    const Color c = node.color;
    if (node.image && c.a > 0 && px.width >= 0.5f && px.height >= 0.5f) {
        if (node.image->sprite.empty()) {
            SDL_SetRenderDrawColor(renderer_, Channel(c.r), Channel(c.g), Channel(c.b),
                                   Channel(c.a * alpha));
            const SDL_FRect r{px.x, px.y, px.width, px.height};
            SDL_RenderFillRectF(renderer_, &r);
        } else {
            const SDL_Rect box = ToPixels(px);
            if (const ImageCache::Loaded* img = images_->Get(node.image->sprite, box.w, box.h)) {
                SDL_FRect r{px.x, px.y, px.width, px.height};
                if (node.image->preserveAspect && img->width > 0 && img->height > 0) {
                    const float s = std::min(px.width / static_cast<float>(img->width),
                                             px.height / static_cast<float>(img->height));
                    r.w = static_cast<float>(img->width) * s;
                    r.h = static_cast<float>(img->height) * s;
                    r.x = px.x + (px.width - r.w) / 2;
                    r.y = px.y + (px.height - r.h) / 2;
                }
                SDL_SetTextureColorMod(img->texture, Channel(c.r), Channel(c.g), Channel(c.b));
                SDL_SetTextureAlphaMod(img->texture, Channel(c.a * alpha));
                SDL_RenderCopyF(renderer_, img->texture, nullptr, &r);
            }
        }
    }
    if (node.text && c.a > 0) {
        const Text& t = *node.text;
        const std::string shown = node.LastDisplayedText();
        const int size = static_cast<int>(std::lround(t.fontSize * ppu * node.LastWorldScale().y));
        const int wrap = t.wrap ? std::max(1, static_cast<int>(px.width)) : 0;
        // Alignment names the side text starts from: right-to-left text aligned left starts at
        // the right.
        HAlign align = t.align;
        if (align != HAlign::Center && SplitRuns(shown).rightToLeft)
            align = align == HAlign::Left ? HAlign::Right : HAlign::Left;
        if (const TextRenderer::Rendered* r = texts_->Get(shown, size, t.bold, wrap, align)) {
            SDL_FRect at{0, 0, static_cast<float>(r->width), static_cast<float>(r->height)};
            at.x = align == HAlign::Left     ? px.x
                   : align == HAlign::Center ? px.x + (px.width - at.w) / 2
                                             : px.x + px.width - at.w;
            at.y = t.valign == VAlign::Top      ? px.y
                   : t.valign == VAlign::Middle ? px.y + (px.height - at.h) / 2
                                                : px.y + px.height - at.h;
            at.x = std::round(at.x);
            at.y = std::round(at.y);
            SDL_SetTextureColorMod(r->texture, Channel(c.r), Channel(c.g), Channel(c.b));
            SDL_SetTextureAlphaMod(r->texture, Channel(c.a * alpha));
            SDL_RenderCopyF(renderer_, r->texture, nullptr, &at);
        }
    }
    SDL_Rect previousClip{};
    const bool hadClip = SDL_RenderIsClipEnabled(renderer_) == SDL_TRUE;
    if (node.clipChildren) {
        if (hadClip)
            SDL_RenderGetClipRect(renderer_, &previousClip);
        SDL_Rect clip = ToPixels(px);
        if (hadClip)
            SDL_IntersectRect(&clip, &previousClip, &clip);
        SDL_RenderSetClipRect(renderer_, &clip);
    }
    for (size_t i = 0; i < node.ChildCount(); ++i)
        DrawNode(node.Child(i), alpha);
    if (node.clipChildren)
        SDL_RenderSetClipRect(renderer_, hadClip ? &previousClip : nullptr);
}

bool Window::Render(const std::filesystem::path* capture) {
    ui_.UpdateLayout();
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderSetClipRect(renderer_, nullptr);
    SDL_RenderClear(renderer_);
    DrawNode(ui_.Root(), 1);
    bool saved = true;
    if (capture != nullptr)
        saved = SaveFrame(*capture);
    SDL_RenderPresent(renderer_);
    images_->EndFrame();
    texts_->EndFrame();
    return saved;
}

bool Window::SaveFrame(const std::filesystem::path& file) {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    SDL_Surface* shot = SDL_CreateRGBSurfaceWithFormat(0, w, h, 24, SDL_PIXELFORMAT_RGB24);
    bool ok = shot != nullptr;
    if (ok)
        ok = SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGB24, shot->pixels,
                                  shot->pitch) == 0;
    if (ok && file.has_parent_path()) {
        std::error_code ec;
        std::filesystem::create_directories(file.parent_path(), ec);
    }
    if (ok)
        ok = IMG_SavePNG(shot, file.c_str()) == 0;
    if (shot != nullptr)
        SDL_FreeSurface(shot);
    log::Debug(ok ? "Screenshot saved: " + file.string() : "Screenshot failed: " + file.string());
    return ok;
}

}  // namespace chess::ui
