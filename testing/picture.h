#pragma once
// A saved screenshot read back as 24-bit RGB, for the window tests that check colours.
// Header-only; the test program links SDL2 and SDL2_image (the window's libraries).

#include <SDL.h>
#include <SDL_image.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <vector>

namespace chess::testing {

struct Picture {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;
    SDL_Color At(int x, int y) const {
        const size_t i =
            (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 3;
        return {rgb[i], rgb[i + 1], rgb[i + 2], 255};
    }
};

// An empty picture when the file is missing or unreadable.
inline Picture LoadPicture(const std::filesystem::path& file) {
    Picture p;
    SDL_Surface* loaded = IMG_Load(file.c_str());
    if (loaded == nullptr)
        return p;
    SDL_Surface* s = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGB24, 0);
    SDL_FreeSurface(loaded);
    if (s == nullptr)
        return p;
    p.width = s->w;
    p.height = s->h;
    for (int y = 0; y < s->h; ++y) {
        const auto* row =
            static_cast<const unsigned char*>(s->pixels) + static_cast<ptrdiff_t>(y) * s->pitch;
        p.rgb.insert(p.rgb.end(), row, row + s->w * 3);
    }
    SDL_FreeSurface(s);
    return p;
}

inline bool Near(SDL_Color c, unsigned rgb, int tolerance = 24) {
    return std::abs(c.r - static_cast<int>((rgb >> 16) & 0xff)) <= tolerance &&
           std::abs(c.g - static_cast<int>((rgb >> 8) & 0xff)) <= tolerance &&
           std::abs(c.b - static_cast<int>(rgb & 0xff)) <= tolerance;
}

// The contrast ratio of two colours (1 to 21), as accessibility guides define it.
inline double ContrastRatio(SDL_Color a, SDL_Color b) {
    const auto luminance = [](SDL_Color c) {
        const auto channel = [](int v) {
            const double s = v / 255.0;
            return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(c.r) + 0.7152 * channel(c.g) + 0.0722 * channel(c.b);
    };
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

}  // namespace chess::testing
