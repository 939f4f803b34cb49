#pragma once
// The images of the nodes as textures: SVG pictures are drawn at the pixel size they are shown
// at (sharp at any window size), other formats loaded as they are. A missing or unreadable
// file is logged once ("Image not found: <id>") and draws nothing.

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <tuple>

struct SDL_Renderer;
struct SDL_Texture;

namespace chess::ui {

class ImageCache {
  public:
    struct Loaded {
        SDL_Texture* texture = nullptr;
        int width = 0;
        int height = 0;
    };

    ImageCache(SDL_Renderer* renderer, std::filesystem::path assets)
        : renderer_(renderer), assets_(std::move(assets)) {}
    ~ImageCache();
    ImageCache(const ImageCache&) = delete;
    ImageCache& operator=(const ImageCache&) = delete;

    // The picture of an image id for a box of this many pixels, or nullptr.
    const Loaded* Get(const std::string& sprite, int boxWidth, int boxHeight);
    void EndFrame();

    // The file an image id names: under the assets folder, ".svg" when it has no extension.
    static std::filesystem::path Resolve(const std::filesystem::path& assets,
                                         const std::string& sprite);

  private:
    struct Entry {
        Loaded loaded;
        long lastUsed = 0;
    };
    SDL_Renderer* renderer_;
    std::filesystem::path assets_;
    std::map<std::tuple<std::string, int, int>, Entry> cache_;
    std::set<std::string> missing_;
    long frame_ = 0;
};

}  // namespace chess::ui
