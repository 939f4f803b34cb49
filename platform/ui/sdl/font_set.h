#pragma once
// The fonts of the labels: one Noto family per writing system (Latin with Cyrillic, Arabic,
// Devanagari, and the CJK family in its Chinese, Japanese and Korean cuts), found through
// fontconfig and opened with SDL_ttf at each pixel size a label asks for. Each font is set to
// its script and direction so HarfBuzz shapes Arabic joining and Devanagari clusters.

#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "platform/ui/text_runs.h"

typedef struct _TTF_Font TTF_Font;

namespace chess::ui {

class FontSet {
  public:
    FontSet();
    ~FontSet();
    FontSet(const FontSet&) = delete;
    FontSet& operator=(const FontSet&) = delete;

    // The font for a run at a pixel size, or nullptr (logged once) when none can be opened.
    TTF_Font* For(const TextRun& run, CjkFlavour cjk, int pixelSize, bool bold);

    // A line as it is drawn, left to right: its runs, cut further where the run's font lacks a
    // character (a "…" in Arabic text), each piece with a font that has it. A character no font
    // has stays with its run's font and is logged once: "Missing glyph: U+XXXX".
    struct Piece {
        std::string text;
        TTF_Font* font = nullptr;
    };
    std::vector<Piece> Pieces(const ShapedLine& line, int pixelSize, bool bold);
    // The characters logged as missing so far.
    const std::set<char32_t>& MissingGlyphs() const { return missingReported_; }

    // A character that has no picture of its own (a space, a control, a direction mark).
    static bool DrawsNothing(char32_t c);

  private:
    struct File {
        std::string path;
        int index = 0;
        bool bold = false;  // the file itself is a bold cut
    };
    const File* Locate(const std::string& family, bool bold);
    void ReportMissing(char32_t c);

    std::map<std::pair<std::string, bool>, File> files_;  // by family and boldness
    std::map<std::tuple<std::string, int, bool, std::string, bool>, TTF_Font*> fonts_;
    std::set<char32_t> missingReported_;
};

// The family that has a run's letters.
std::string FamilyFor(Script script, CjkFlavour cjk);

}  // namespace chess::ui
