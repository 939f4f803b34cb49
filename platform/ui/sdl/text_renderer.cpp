/*
 * Draws texts into white textures and keeps them between frames. Get looks for the text and its
 * look in the cache; on a miss it breaks the text into lines, has RenderLine draw them as
 * surfaces, stacks these on one larger surface and turns that into a texture. MeasureLine supplies
 * the widths when lines are wrapped. Get stamps entries with the frame counter that EndFrame
 * advances, so textures age out only if EndFrame is called regularly, once per frame.
 */
#include "platform/ui/sdl/text_renderer.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <vector>

#include "platform/ui/text_runs.h"

namespace chess::ui {

namespace {
// Frames a texture may go unused before it is dropped.
constexpr long kKeepFrames = 120;
}  // namespace

// Must run while renderer_ still exists, because SDL frees a renderer's textures together with it.
TextRenderer::~TextRenderer() {
    for (auto& [key, entry] : cache_)
        if (entry.rendered.texture != nullptr)
            SDL_DestroyTexture(entry.rendered.texture);
}

// Cuts the line with SplitRuns and Pieces just as RenderLine does, so wrapping measures the same
// pieces that are drawn later. A piece without a font adds no width, as it is not drawn either.
int TextRenderer::MeasureLine(const std::string& line, int pixelSize, bool bold) {
    int total = 0;
    for (const FontSet::Piece& piece : fonts_.Pieces(SplitRuns(line), pixelSize, bold)) {
        int w = 0, h = 0;
        if (piece.font != nullptr && TTF_SizeUTF8(piece.font, piece.text.c_str(), &w, &h) == 0)
            total += w;
    }
    return total;
}

// The caller owns the surface and frees it; nullptr when it could not be created.
SDL_Surface* TextRenderer::RenderLine(const std::string& line, int pixelSize, bool bold) {
    const ShapedLine shaped = SplitRuns(line);
    struct Piece {
        SDL_Surface* surface;
        int ascent;
    };
    std::vector<Piece> pieces;
    int width = 0, ascent = 0, descent = 0;
    const SDL_Color white{255, 255, 255, 255};
    for (const FontSet::Piece& piece : fonts_.Pieces(shaped, pixelSize, bold)) {
        TTF_Font* font = piece.font;
        if (font == nullptr)
            continue;
        ascent = std::max(ascent, TTF_FontAscent(font));
        descent = std::min(descent, TTF_FontDescent(font));
        SDL_Surface* s = TTF_RenderUTF8_Blended(font, piece.text.c_str(), white);
        if (s == nullptr)
            continue;
        pieces.push_back({s, TTF_FontAscent(font)});
        width += s->w;
    }
    if (ascent == 0) {  // an empty line still takes a line's height
        TTF_Font* font = fonts_.For(TextRun{}, shaped.cjk, pixelSize, bold);
        if (font != nullptr) {
            ascent = TTF_FontAscent(font);
            descent = TTF_FontDescent(font);
        }
    }
    const int height = std::max(1, ascent - descent);
    SDL_Surface* out =
        SDL_CreateRGBSurfaceWithFormat(0, std::max(1, width), height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (out != nullptr) {
        SDL_FillRect(out, nullptr, 0);
        int x = 0;
        for (const Piece& p : pieces) {
            // Copies the pixels together with their alpha. Blending them onto the transparent
            // surface would darken the soft edges of the white glyphs.
            SDL_SetSurfaceBlendMode(p.surface, SDL_BLENDMODE_NONE);
            SDL_Rect at{x, ascent - p.ascent, p.surface->w, p.surface->h};
            SDL_BlitSurface(p.surface, nullptr, out, &at);
            x += p.surface->w;
        }
    }
    for (const Piece& p : pieces)
        SDL_FreeSurface(p.surface);
    return out;
}

const TextRenderer::Rendered* TextRenderer::Get(const std::string& text, int pixelSize, bool bold,
                                                int wrapWidth, HAlign align) {
    if (text.empty() || pixelSize <= 0)
        return nullptr;
    const auto key = std::make_tuple(text, pixelSize, bold, wrapWidth, static_cast<int>(align));
    // A failed drawing is cached too, without a texture: asking again answers nullptr and does not
    // retry until the entry has aged out.
    if (auto it = cache_.find(key); it != cache_.end()) {
        it->second.lastUsed = frame_;
        return it->second.rendered.texture ? &it->second.rendered : nullptr;
    }
    std::vector<std::string> lines;
    if (wrapWidth > 0) {
        lines = BreakLines(text, static_cast<float>(wrapWidth), [&](std::string_view candidate) {
            return static_cast<float>(MeasureLine(std::string(candidate), pixelSize, bold));
        });
    } else {
        lines = BreakLines(text, 1e30f, [](std::string_view) { return 0.0f; });
    }
    std::vector<SDL_Surface*> rendered;
    int width = 1, height = 0;
    for (const std::string& line : lines) {
        SDL_Surface* s = RenderLine(line, pixelSize, bold);
        if (s == nullptr)
            continue;
        rendered.push_back(s);
        width = std::max(width, s->w);
        height += s->h;
    }
    Entry entry;
    entry.lastUsed = frame_;
    SDL_Surface* whole =
        SDL_CreateRGBSurfaceWithFormat(0, width, std::max(1, height), 32, SDL_PIXELFORMAT_ARGB8888);
    if (whole != nullptr) {
        SDL_FillRect(whole, nullptr, 0);
        int y = 0;
        for (SDL_Surface* s : rendered) {
            // In a block 100 wide, a line of 60 starts at 20 when centred and at 40 when
            // right-aligned.
            const int x = align == HAlign::Left     ? 0
                          : align == HAlign::Center ? (width - s->w) / 2
                                                    : width - s->w;
            SDL_Rect at{x, y, s->w, s->h};
            SDL_SetSurfaceBlendMode(s, SDL_BLENDMODE_NONE);
            SDL_BlitSurface(s, nullptr, whole, &at);
            y += s->h;
        }
        entry.rendered.texture = SDL_CreateTextureFromSurface(renderer_, whole);
        if (entry.rendered.texture != nullptr) {
            SDL_SetTextureBlendMode(entry.rendered.texture, SDL_BLENDMODE_BLEND);
            entry.rendered.width = whole->w;
            entry.rendered.height = whole->h;
        }
        SDL_FreeSurface(whole);
    }
    for (SDL_Surface* s : rendered)
        SDL_FreeSurface(s);
    // Map entries do not move when others are added or erased, so the answered pointer holds until
    // this entry is dropped.
    auto [it, inserted] = cache_.emplace(key, entry);
    return it->second.rendered.texture ? &it->second.rendered : nullptr;
}

void TextRenderer::EndFrame() {
    ++frame_;
    for (auto it = cache_.begin(); it != cache_.end();) {
        // An entry last used at frame 10 is still kept at frame 130 and goes at 131.
        if (frame_ - it->second.lastUsed > kKeepFrames) {
            if (it->second.rendered.texture != nullptr)
                SDL_DestroyTexture(it->second.rendered.texture);
            it = cache_.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace chess::ui
