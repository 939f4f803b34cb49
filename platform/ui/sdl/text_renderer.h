#pragma once
// Turns label texts into textures: each line is split into script runs, each run shaped and
// drawn in white with its font (so a label's colour tints it), the runs joined on a common
// baseline, and wrapped lines stacked with the label's alignment. Textures are cached by their
// text and look, and dropped when unused for a while.

#include <map>
#include <string>
#include <tuple>

#include "platform/ui/components.h"
#include "platform/ui/sdl/font_set.h"

struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Surface;

namespace chess::ui {

class TextRenderer {
  public:
    struct Rendered {
        SDL_Texture* texture = nullptr;
        int width = 0;
        int height = 0;
    };

    explicit TextRenderer(SDL_Renderer* renderer) : renderer_(renderer) {}
    ~TextRenderer();
    TextRenderer(const TextRenderer&) = delete;
    TextRenderer& operator=(const TextRenderer&) = delete;

    // wrapWidth 0: one line per paragraph, however long. Answers nullptr for empty text.
    const Rendered* Get(const std::string& text, int pixelSize, bool bold, int wrapWidth,
                        HAlign align);
    // Width in pixels of one line as it would be drawn.
    int MeasureLine(const std::string& line, int pixelSize, bool bold);
    // Drops textures not used in the last frames.
    void EndFrame();

  private:
    SDL_Surface* RenderLine(const std::string& line, int pixelSize, bool bold);

    struct Entry {
        Rendered rendered;
        long lastUsed = 0;
    };
    SDL_Renderer* renderer_;
    FontSet fonts_;
    std::map<std::tuple<std::string, int, bool, int, int>, Entry> cache_;
    long frame_ = 0;
};

}  // namespace chess::ui
