#include "platform/ui/sdl/image_cache.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cmath>

#include "platform/log/log.h"

namespace chess::ui {

namespace {
constexpr long kKeepFrames = 300;
// The ladder of drawn sizes: each step a quarter larger than the one before.
constexpr double kSizeStepFactor = 1.25;
constexpr int kSmallestStep = 8;

int SizeStep(int pixels) {
    double step = kSmallestStep;
    while (step < pixels)
        step *= kSizeStepFactor;
    return static_cast<int>(std::ceil(step));
}
}  // namespace

ImageCache::~ImageCache() {
    for (auto& [key, entry] : cache_)
        if (entry.loaded.texture != nullptr)
            SDL_DestroyTexture(entry.loaded.texture);
}

std::filesystem::path ImageCache::Resolve(const std::filesystem::path& assets,
                                          const std::string& sprite) {
    std::filesystem::path file = assets / sprite;
    if (!file.has_extension())
        file += ".svg";
    return file;
}

const ImageCache::Loaded* ImageCache::Get(const std::string& sprite, int boxWidth, int boxHeight) {
    if (missing_.count(sprite) > 0 || boxWidth <= 0 || boxHeight <= 0)
        return nullptr;
    const std::filesystem::path file = Resolve(assets_, sprite);
    const bool svg = file.extension() == ".svg";
    // Bitmaps do not depend on the box; SVG pictures are drawn for it, at the next size of a
    // coarse ladder, so a picture that grows or shrinks in a tween is drawn a few times only.
    boxWidth = SizeStep(boxWidth);
    boxHeight = SizeStep(boxHeight);
    const auto key =
        svg ? std::make_tuple(sprite, boxWidth, boxHeight) : std::make_tuple(sprite, 0, 0);
    if (auto it = cache_.find(key); it != cache_.end()) {
        it->second.lastUsed = frame_;
        return &it->second.loaded;
    }
    SDL_Surface* surface = nullptr;
    // An id is a path inside the assets folder; nothing may lead out of it.
    const bool inside =
        sprite.find("..") == std::string::npos && !std::filesystem::path(sprite).is_absolute();
    if (inside) {
        if (svg) {
            if (SDL_RWops* rw = SDL_RWFromFile(file.c_str(), "rb")) {
                surface = IMG_LoadSizedSVG_RW(rw, boxWidth, boxHeight);
                SDL_RWclose(rw);
            }
        } else {
            surface = IMG_Load(file.c_str());
        }
    }
    if (surface == nullptr) {
        log::Debug("Image not found: " + sprite);
        missing_.insert(sprite);
        return nullptr;
    }
    Entry entry;
    entry.lastUsed = frame_;
    entry.loaded.texture = SDL_CreateTextureFromSurface(renderer_, surface);
    entry.loaded.width = surface->w;
    entry.loaded.height = surface->h;
    SDL_FreeSurface(surface);
    if (entry.loaded.texture == nullptr)
        return nullptr;
    SDL_SetTextureBlendMode(entry.loaded.texture, SDL_BLENDMODE_BLEND);
    auto [it, inserted] = cache_.emplace(key, entry);
    return &it->second.loaded;
}

void ImageCache::EndFrame() {
    ++frame_;
    for (auto it = cache_.begin(); it != cache_.end();) {
        if (frame_ - it->second.lastUsed > kKeepFrames) {
            if (it->second.loaded.texture != nullptr)
                SDL_DestroyTexture(it->second.loaded.texture);
            it = cache_.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace chess::ui
