/*
 * Opens an SDL window with a renderer, passes its input events to the ui and paints the ui's node
 * tree. Events travel from PumpEvents through Handle, which turns positions into world coordinates
 * before calling the ui. Render has the ui lay itself out, flattens the tree into a flat list of
 * drawing steps, compares that list with the one last shown and repaints the region that differs.
 * The caches own the textures those steps point at, so the steps must be drawn before the caches
 * end their frame. The current clip is shared state that the recursive walk narrows for a node's
 * children and puts back afterwards.
 */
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

// Pixels a label may run past a side before it counts as cut off (glyph side bearings).
constexpr float kCutOffTolerance = 2;

// Clamping comes before the cast, because a value above 1 would wrap round: 1.2 gives 306, which a
// byte keeps as 50. In range, 0.5 gives 127.5 and rounds to 128.
Uint8 Channel(float v) {
    return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255));
}

// Rounds outwards, so every pixel the rectangle touches is inside. With x 10.4 and width 5.2 the
// edges 10.4 and 15.6 become 10 and 16, a width of 6.
SDL_Rect ToPixels(const Rect& r) {
    const int x0 = static_cast<int>(std::floor(r.x)), y0 = static_cast<int>(std::floor(r.y));
    const int x1 = static_cast<int>(std::ceil(r.x + r.width)),
              y1 = static_cast<int>(std::ceil(r.y + r.height));
    return {x0, y0, x1 - x0, y1 - y0};
}

}  // namespace

// Does nothing that can fail; Open makes the SDL objects afterwards and can therefore answer with
// nullptr.
Window::Window(Ui& ui, FocusNotifier& focus) : ui_(ui), focus_(focus) {}

// Returns nullptr, with the reason logged, when SDL, SDL_ttf, the window or the renderer fails to
// start. The ui and the focus notifier must outlive the window, which calls the ui again in its
// destructor.
std::unique_ptr<Window> Window::Open(const Options& options, Ui& ui, FocusNotifier& focus) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        log::Debug(std::string("Window not opened: ") + SDL_GetError());
        return nullptr;
    }
    if (TTF_Init() != 0) {  // counted: the destructor's TTF_Quit undoes this one
        log::Debug(std::string("Window not opened: ") + TTF_GetError());
        // No Window exists yet whose destructor would do this, so the first step is undone by
        // hand.
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return nullptr;
    }
    IMG_Init(IMG_INIT_PNG);
    // The object is made once both libraries have started, so its destructor can quit them without
    // asking. From here on an early return cleans up through it.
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
    // Lets fills with an alpha below 255 mix with what lies under them. Textures carry a blend
    // mode of their own.
    SDL_SetRenderDrawBlendMode(w->renderer_, SDL_BLENDMODE_BLEND);
    // The software renderer draws into the window's own surface, which keeps its picture
    // between frames; a GPU's back buffer does not, so there every frame is drawn whole.
    SDL_RendererInfo info{};
    // If the renderer cannot be queried the answer is false, which costs whole frames but never
    // relies on a picture that may be gone.
    w->keepsPicture_ =
        SDL_GetRendererInfo(w->renderer_, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    // Pictures are drawn a little larger than shown (see ImageCache) and smoothed down.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    SDL_StopTextInput();  // on until a text field asks for it
    w->wakeUpEvent_ = SDL_RegisterEvents(1);
    // SDL answers with the highest value when it has no event numbers left. Zero then stands for
    // "no wake-up event", which PumpEvents tests before comparing types.
    if (w->wakeUpEvent_ == static_cast<uint32_t>(-1))
        w->wakeUpEvent_ = 0;
    // Made after the scale hint is set, because SDL reads that hint when a texture is created.
    w->images_ = std::make_unique<ImageCache>(w->renderer_, options.assets);
    w->texts_ = std::make_unique<TextRenderer>(w->renderer_);
    // Gives the ui its size before the first event; it needs both the window and the renderer.
    w->UpdateScreenSize();
    // Layouts that follow text measure it as it will be drawn.
    ui.SetTextMeasure([&ui, texts = w->texts_.get()](const std::string& text, const Text& style,
                                                     float wrapWidth) {
        // Text is measured in whole pixels and handed back in units. At 1.5 pixels per unit a font
        // size of 20 is rendered at 30 pixels, and a result 90 pixels wide is reported as 60
        // units.
        const float ppu = ui.PixelsPerUnit();
        const int size = static_cast<int>(std::lround(style.fontSize * ppu));
        // Zero means no wrapping, so a very narrow width is raised to 1 rather than being cut down
        // to 0 and turning wrapping off.
        const int wrap = wrapWidth > 0 ? std::max(1, static_cast<int>(wrapWidth * ppu)) : 0;
        const TextRenderer::Rendered* r = texts->Get(text, size, style.bold, wrap, style.align);
        // Text that cannot be rendered takes up no room in the layout.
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
    // The hook runs when editing starts or ends. At the end only a screen keyboard is dismissed;
    // otherwise text input stays on, as set up above.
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
    // The hooks go first: the measuring one holds a plain pointer to the text renderer, which is
    // destroyed just below, and the ui lives on.
    ui_.SetTextInputHook(nullptr);
    ui_.SetTextMeasure(nullptr);
    // The caches go before the renderer, because destroying a renderer frees its textures and the
    // image cache would then destroy them a second time.
    texts_.reset();
    images_.reset();
    // Either pointer can still be null here when Open gave up halfway.
    if (renderer_ != nullptr)
        SDL_DestroyRenderer(renderer_);
    if (window_ != nullptr)
        SDL_DestroyWindow(window_);
    TTF_Quit();
    IMG_Quit();
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

// The output is counted in pixels and the window in points, which differ on high-density screens:
// 2560 pixels across a window of 1280 points give a factor of 2. A window without width falls back
// to 1 instead of dividing by zero.
void Window::UpdateScreenSize() {
    int pw = 0, ph = 0, ww = 0, wh = 0;
    SDL_GetRendererOutputSize(renderer_, &pw, &ph);
    SDL_GetWindowSize(window_, &ww, &wh);
    pixelsPerPoint_ = ww > 0 ? static_cast<float>(pw) / static_cast<float>(ww) : 1;
    ui_.SetScreenSize({static_cast<float>(pw), static_cast<float>(ph)});
}

// SDL reports the mouse in window points while the ui's screen is in pixels, so at a factor of 2
// point 100 becomes pixel 200 before the ui converts it.
Vec2 Window::WindowToWorld(float x, float y) const {
    return ui_.ScreenToWorld({x * pixelsPerPoint_, y * pixelsPerPoint_});
}

// Empties the queue without waiting. The result says whether anything other than a wake-up came
// in.
bool Window::PumpEvents() {
    bool any = false;
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0) {
        // A wake-up has done its work by ending the wait, so it is neither handled nor counted.
        if (wakeUpEvent_ != 0 && event.type == wakeUpEvent_)
            continue;
        Handle(event);
        any = true;
    }
    return any;
}

// SDL accepts pushed events from any thread, so this can end a WaitForEvent running on another
// one.
void Window::PushWakeUp(uint32_t eventType) {
    SDL_Event event{};
    event.type = eventType;
    SDL_PushEvent(&event);
}

// Waits until an event arrives or the time is up. The null pointer leaves the event in the queue,
// where PumpEvents finds it.
void Window::WaitForEvent(double seconds) {
    // Rounded up, so that half a millisecond left waits 1 ms instead of 0 and a caller's loop does
    // not spin. Zero or negative time returns at once.
    const int ms = static_cast<int>(std::ceil(std::max(0.0, seconds) * 1000));
    if (ms > 0)
        SDL_WaitEventTimeout(nullptr, ms);
}

void Window::Handle(const SDL_Event& e) {
    switch (e.type) {
        case SDL_QUIT:
            // Only noted here; the window stays open until its owner destroys it.
            closeRequested_ = true;
            break;
        case SDL_WINDOWEVENT:
            // A new size, an exposure or a restore may have lost the kept picture.
            wholeFrame_ = true;
            switch (e.window.event) {
                // SDL sends this for size changes made by the program as well as by the user.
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
            // A touch also arrives as a finger event, so taking its mouse copy too would press
            // twice.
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
            // The event is used for its amount alone, and the place comes from the current mouse
            // position. The precise amount keeps the fractions of a step that touchpads send.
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
            // A lift or move counts for the tracked finger alone. After its lift finger_ is -1, so
            // a second finger still resting on the screen is not taken over.
            if (e.type != SDL_FINGERDOWN && e.tfinger.fingerId != finger_)
                break;
            // Finger positions are 0..1 of the window.
            const Vec2 screen = ui_.ScreenSize();
            // The screen size is already in pixels, so no point factor is applied: 0.5 across 1200
            // pixels is pixel 600.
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
        // Only keys that act on a field or dialog are passed on here. Letters arrive as text
        // input, already put through the keyboard layout.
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

// Appends the steps of a node and then those of its children, so parents lie beneath children and
// a node's text lies above its image. It reads rectangles left by the last layout, so UpdateLayout
// must have run.
void Window::Collect(Node& node, float parentAlpha) {
    if (!node.active)
        return;
    const float alpha = parentAlpha * node.opacity;
    // Opacity multiplies down the tree, so nothing below an invisible node could show and the
    // whole branch is skipped.
    if (alpha <= 0)
        return;
    const float ppu = ui_.PixelsPerUnit();
    const Rect world = node.LastWorldRect();
    const Rect px{world.x * ppu, world.y * ppu, world.width * ppu, world.height * ppu};
    const Color c = node.color;
    // Opacity touches the alpha channel alone: a colour alpha of 0.8 under an opacity of 0.5 gives
    // 0.4, stored as 102.
    auto add = [this, &c, alpha](Step step) {
        step.r = Channel(c.r);
        step.g = Channel(c.g);
        step.b = Channel(c.b);
        step.a = Channel(c.a * alpha);
        steps_.push_back(step);
    };
    // A transparent colour or a box under half a pixel drops this node's picture, but its children
    // are still visited.
    if (node.image && c.a > 0 && px.width >= 0.5f && px.height >= 0.5f) {
        if (node.image->sprite.empty()) {
            add({.kind = Step::Kind::Fill, .x = px.x, .y = px.y, .w = px.width, .h = px.height});
        } else {
            // The whole-pixel box chooses the picture's size in the cache; the drawing itself
            // keeps the fractional rectangle, so slow movement stays smooth.
            const SDL_Rect box = ToPixels(px);
            if (const ImageCache::Loaded* img = images_->Get(node.image->sprite, box.w, box.h)) {
                SDL_FRect r{px.x, px.y, px.width, px.height};
                if (node.image->preserveAspect && img->width > 0 && img->height > 0) {
                    // The smaller ratio makes both sides fit. A 200 by 100 picture in a 100 by 100
                    // box gets 0.5, is drawn 100 by 50 and sits 25 pixels down.
                    const float s = std::min(px.width / static_cast<float>(img->width),
                                             px.height / static_cast<float>(img->height));
                    r.w = static_cast<float>(img->width) * s;
                    r.h = static_cast<float>(img->height) * s;
                    r.x = px.x + (px.width - r.w) / 2;
                    r.y = px.y + (px.height - r.h) / 2;
                }
                // A picture whose drawn size differs from its texture is marked as scaled, which
                // ChangedRegion needs to know.
                add({.kind = Step::Kind::Copy,
                     .scaled = r.w != static_cast<float>(img->width) ||
                               r.h != static_cast<float>(img->height),
                     .texture = img->texture,
                     .source = std::hash<std::string>()(node.image->sprite) ^
                               (static_cast<size_t>(box.w) << 20 ^ static_cast<size_t>(box.h)),
                     .x = r.x,
                     .y = r.y,
                     .w = r.w,
                     .h = r.h});
            }
        }
    }
    if (node.text && c.a > 0) {
        const Text& t = *node.text;
        const std::string shown = node.LastDisplayedText();
        // The node's scale goes into the font size, so a scaled label is rendered afresh at its
        // final size rather than stretched.
        const int size = static_cast<int>(std::lround(t.fontSize * ppu * node.LastWorldScale().y));
        const int wrap = t.wrap ? std::max(1, static_cast<int>(px.width)) : 0;
        // Alignment names the side text starts from: right-to-left text aligned left starts at
        // the right.
        HAlign align = t.align;
        if (align != HAlign::Center && SplitRuns(shown).rightToLeft)
            align = align == HAlign::Left ? HAlign::Right : HAlign::Left;
        if (const TextRenderer::Rendered* r = texts_->Get(shown, size, t.bold, wrap, align)) {
            SDL_FRect at{0, 0, static_cast<float>(r->width), static_cast<float>(r->height)};
            // Text wider than its box sticks out: 140 pixels centred in a box of 100 at x 50 start
            // at 30, 20 beyond each side.
            at.x = align == HAlign::Left     ? px.x
                   : align == HAlign::Center ? px.x + (px.width - at.w) / 2
                                             : px.x + px.width - at.w;
            // A label whose box lies within the screen, or within a clipping parent, but whose
            // text runs past its side loses letters. One merely wider than its own box clips
            // nothing, and one sliding in from the side has its box outside too.
            const float left =
                (clip_.width >= 0 ? static_cast<float>(clip_.x) : 0.0f) - kCutOffTolerance;
            const float right = (clip_.width >= 0 ? static_cast<float>(clip_.x + clip_.width)
                                                  : static_cast<float>(outputWidth_)) +
                                kCutOffTolerance;
            // A clip that leaves the label's row out (scrolled away) hides it whole.
            const bool rowShown =
                clip_.width < 0 || (px.y < clip_.y + clip_.height && px.y + px.height > clip_.y &&
                                    clip_.width > 0 && clip_.height > 0);
            const bool boxInside = rowShown && px.x >= left && px.x + px.width <= right;
            // The insert comes last in the condition, so a text is remembered only once it really
            // was cut off, and is then logged a single time.
            if (checkCutOff_ && boxInside && (at.x < left || at.x + at.w > right) &&
                cutOffReported_.insert(shown).second)
                log::Debug("Text cut off: " + node.name + ": " + shown);
            at.y = t.valign == VAlign::Top      ? px.y
                   : t.valign == VAlign::Middle ? px.y + (px.height - at.h) / 2
                                                : px.y + px.height - at.h;
            // Drawn at the texture's own size on whole pixels, so the letters are not smoothed;
            // this is why the step is not marked as scaled.
            add({.kind = Step::Kind::Copy,
                 .texture = r->texture,
                 .source = std::hash<std::string>()(shown) ^
                           (static_cast<size_t>(size) << 24 ^ static_cast<size_t>(wrap) << 4 ^
                            static_cast<size_t>(align) << 1 ^ (t.bold ? 1u : 0u)),
                 .x = std::round(at.x),
                 .y = std::round(at.y),
                 .w = at.w,
                 .h = at.h});
        }
    }
    const Box outer = clip_;
    if (node.clipChildren) {
        const SDL_Rect mine = ToPixels(px);
        SDL_Rect clip = mine;
        // A nested clip shows only what lies in both: columns 0 to 100 inside an outer clip of 50
        // to 200 leave 50 to 100.
        if (outer.width >= 0) {
            const SDL_Rect previous{outer.x, outer.y, outer.width, outer.height};
            SDL_IntersectRect(&mine, &previous, &clip);
        }
        clip_ = {clip.x, clip.y, clip.w, clip.h};
        steps_.push_back({.kind = Step::Kind::Clip,
                          .x = static_cast<float>(clip.x),
                          .y = static_cast<float>(clip.y),
                          .w = static_cast<float>(clip.w),
                          .h = static_cast<float>(clip.h)});
    }
    // Children go in index order, so a later sibling covers an earlier one.
    for (size_t i = 0; i < node.ChildCount(); ++i)
        Collect(node.Child(i), alpha);
    // The outer clip returns for the siblings that follow, both in clip_ and as a step. Its width
    // is -1 when there was none, which Draw takes as lifting the clip.
    if (node.clipChildren) {
        clip_ = outer;
        steps_.push_back({.kind = Step::Kind::Clip,
                          .x = static_cast<float>(outer.x),
                          .y = static_cast<float>(outer.y),
                          .w = static_cast<float>(outer.width),
                          .h = static_cast<float>(outer.height)});
    }
}

namespace {

// The extra 3 is one pixel per side plus one for a fractional start. At x 10.4 with width 5,
// pixels 10 to 15 are touched and the box covers 9 to 16.
SDL_Rect StepBox(float x, float y, float w, float h) {
    // One pixel more on every side: what a fractional edge or a smoothed picture touches.
    return {static_cast<int>(std::floor(x)) - 1, static_cast<int>(std::floor(y)) - 1,
            static_cast<int>(std::ceil(w)) + 3, static_cast<int>(std::ceil(h)) + 3};
}

// A region without width counts as empty and takes the box as it is, so its corner at 0,0 does not
// pull the result to the top left.
void Join(SDL_Rect& region, const SDL_Rect& box) {
    if (region.w <= 0)
        region = box;
    else
        SDL_UnionRect(&region, &box, &region);
}

}  // namespace

// Compares the new steps with the shown ones position by position and returns one rectangle around
// all differences. Lists of different length no longer pair up, so they give the whole frame.
Window::Box Window::ChangedRegion() const {
    int width = 0, height = 0;
    SDL_GetRendererOutputSize(renderer_, &width, &height);
    const Box whole{0, 0, width, height};
    if (wholeFrame_ || !keepsPicture_ || steps_.size() != shown_.size())
        return whole;
    SDL_Rect region{0, 0, 0, 0};
    for (size_t i = 0; i < steps_.size(); ++i) {
        if (steps_[i] == shown_[i])
            continue;
        // A moved clip changes what is visible of the steps after it, even those that are equal in
        // both lists.
        if (steps_[i].kind == Step::Kind::Clip)
            return whole;
        // Both places count: the old one to wipe the thing away, the new one to paint it.
        for (const Step* step : {&steps_[i], &shown_[i]})
            Join(region, StepBox(step->x, step->y, step->w, step->h));
    }
    if (region.w <= 0)
        return {};
    // A scaled picture is drawn again whole or not at all: clipped, its smoothing could sample
    // it a little differently along the clip's edge.
    for (bool grown = true; grown;) {
        // Growing for one picture can make the region touch another that was already passed over,
        // so the passes repeat until one adds nothing.
        grown = false;
        for (const Step& step : steps_) {
            if (!step.scaled)
                continue;
            const SDL_Rect box = StepBox(step.x, step.y, step.w, step.h);
            SDL_Rect both;
            if (SDL_IntersectRect(&region, &box, &both) != SDL_TRUE)
                continue;
            SDL_Rect joined;
            SDL_UnionRect(&region, &box, &joined);
            // Only real growth asks for another pass; a picture already inside the region would
            // otherwise keep the loop going forever.
            if (!SDL_RectEquals(&joined, &region)) {
                region = joined;
                grown = true;
            }
        }
    }
    // Trimmed to the output so that the half-window test below compares visible pixels. In a 1000
    // by 800 window a region of 700 by 600 has 420000, more than half of 800000, and the whole
    // frame is drawn.
    const SDL_Rect screen{0, 0, width, height};
    SDL_IntersectRect(&region, &screen, &region);
    // Past half the window the whole frame costs about the same.
    if (2LL * region.w * region.h > 1LL * width * height)
        return whole;
    return {region.x, region.y, region.w, region.h};
}

// Replays all steps, unchanged ones too, since they may lie above or below what changed. The clip
// keeps everything outside the region as it was.
void Window::Draw(const Box& region, bool whole) {
    const SDL_Rect area{region.x, region.y, region.width, region.height};
    // Opaque black replaces the old picture; without it, half-transparent steps would build up
    // from frame to frame.
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    if (whole) {
        SDL_RenderSetClipRect(renderer_, nullptr);
        SDL_RenderClear(renderer_);
    } else {
        // A clear ignores the clip: the region is filled instead.
        SDL_RenderSetClipRect(renderer_, &area);
        SDL_RenderFillRect(renderer_, &area);
    }
    for (const Step& step : steps_) {
        switch (step.kind) {
            case Step::Kind::Fill: {
                SDL_SetRenderDrawColor(renderer_, step.r, step.g, step.b, step.a);
                const SDL_FRect r{step.x, step.y, step.w, step.h};
                SDL_RenderFillRectF(renderer_, &r);
                break;
            }
            case Step::Kind::Copy: {
                // Nodes can share a cached texture, and its tint stays on it, so colour and alpha
                // are set before each copy.
                SDL_SetTextureColorMod(step.texture, step.r, step.g, step.b);
                SDL_SetTextureAlphaMod(step.texture, step.a);
                const SDL_FRect r{step.x, step.y, step.w, step.h};
                SDL_RenderCopyF(renderer_, step.texture, nullptr, &r);
                break;
            }
            case Step::Kind::Clip: {
                if (step.w < 0) {
                    SDL_RenderSetClipRect(renderer_, whole ? nullptr : &area);
                    break;
                }
                const SDL_Rect mine{static_cast<int>(step.x), static_cast<int>(step.y),
                                    static_cast<int>(step.w), static_cast<int>(step.h)};
                SDL_Rect clip = mine;
                // In a partial redraw a node's clip is narrowed to the region, or its children
                // would paint over kept pixels outside it.
                if (!whole)
                    SDL_IntersectRect(&mine, &area, &clip);
                SDL_RenderSetClipRect(renderer_, &clip);
                break;
            }
        }
    }
}

// Draws one frame and, when asked, saves it. The result is false only when a requested screenshot
// failed.
bool Window::Render(const std::filesystem::path* capture, bool settled) {
    ui_.UpdateLayout();
    steps_.clear();
    // A negative width means that no clip is set.
    clip_ = {0, 0, -1, -1};
    int width = 0, height = 0;
    SDL_GetRendererOutputSize(renderer_, &width, &height);
    outputWidth_ = width;
    // Only a screenshot of a settled picture checks for cut-off texts: a label caught in the
    // middle of a slide or a scale-in is no fault (a loaded machine takes shots mid-tween).
    checkCutOff_ = capture != nullptr && settled;
    Collect(ui_.Root(), 1);
    const Box region = ChangedRegion();
    // Worked out from the region itself, since ChangedRegion has several reasons to return the
    // full frame.
    const bool whole =
        region.x == 0 && region.y == 0 && region.width == width && region.height == height;
    const bool any = region.width > 0 && region.height > 0;
    lastDrawn_ = region;
    if (any)
        Draw(region, whole);
    bool saved = true;
    // Read before presenting, because SDL does not promise what the back buffer holds afterwards.
    // When nothing changed, the kept picture is what gets saved.
    if (capture != nullptr)
        saved = SaveFrame(*capture);
    if (any)
        SDL_RenderPresent(renderer_);
    // The steps just drawn become the ones to compare with next time; the older list is cleared at
    // the start of the next frame.
    std::swap(steps_, shown_);
    wholeFrame_ = false;
    // Last, because ending a frame can destroy textures that have gone unused for long, and the
    // steps hold plain pointers to them.
    images_->EndFrame();
    texts_->EndFrame();
    return saved;
}

// Copies the renderer's pixels into a surface without alpha and writes it as a PNG. Each stage
// runs only if the one before it worked.
bool Window::SaveFrame(const std::filesystem::path& file) {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    SDL_Surface* shot = SDL_CreateRGBSurfaceWithFormat(0, w, h, 24, SDL_PIXELFORMAT_RGB24);
    bool ok = shot != nullptr;
    if (ok)
        ok = SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGB24, shot->pixels,
                                  shot->pitch) == 0;
    if (ok && file.has_parent_path()) {
        // A folder that cannot be made is not reported here; writing the file then fails and gives
        // the result.
        std::error_code ec;
        std::filesystem::create_directories(file.parent_path(), ec);
    }
    if (ok)
        ok = IMG_SavePNG(shot, file.c_str()) == 0;
    // Freed on the failing paths as well, whenever it was created.
    if (shot != nullptr)
        SDL_FreeSurface(shot);
    log::Debug(ok ? "Screenshot saved: " + file.string() : "Screenshot failed: " + file.string());
    return ok;
}

}  // namespace chess::ui
