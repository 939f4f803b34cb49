/*
 * Chooses the fonts for shaped text and cuts a line into pieces that one font can draw. Pieces
 * takes each run of a line, asks For for the run's font and for fallbacks, and assigns each
 * character to a font. For opens fonts through SDL_ttf from the files that Locate finds with
 * fontconfig. Both keep their results, failures included, so a missing font is searched for and
 * logged once and not on each line.
 */
#include "platform/ui/sdl/font_set.h"

#include <SDL_ttf.h>
#include <fontconfig/fontconfig.h>

#include <cstdio>

#include "platform/log/log.h"
#include "platform/ui/text_format.h"

namespace chess::ui {

std::string FamilyFor(Script script, CjkFlavour cjk) {
    switch (script) {
        case Script::Latin:
            return "Noto Sans";
        case Script::Arabic:
            return "Noto Sans Arabic";
        case Script::Devanagari:
            return "Noto Sans Devanagari";
        case Script::Cjk:
            // Chinese, Japanese and Korean share code points whose shapes differ by language, so
            // the script alone cannot pick the family.
            return cjk == CjkFlavour::Japanese ? "Noto Sans CJK JP"
                   : cjk == CjkFlavour::Korean ? "Noto Sans CJK KR"
                                               : "Noto Sans CJK SC";
    }
    return "Noto Sans";
}

FontSet::FontSet() {
    FcInit();
}

FontSet::~FontSet() {
    // Failed opens are kept as null entries, hence the check. SDL_ttf must still be initialised
    // when the set is destroyed.
    for (auto& [key, font] : fonts_)
        if (font != nullptr)
            TTF_CloseFont(font);
    FcFini();  // the window's fonts are the app's only use of fontconfig
}

const FontSet::File* FontSet::Locate(const std::string& family, bool bold) {
    const auto key = std::make_pair(family, bold);
    // An empty path records an earlier search that found no file.
    if (auto it = files_.find(key); it != files_.end())
        return it->second.path.empty() ? nullptr : &it->second;
    File file;
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    // Fontconfig requires both substitutions on the pattern before a match is asked for.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    if (match != nullptr) {
        FcChar8* path = nullptr;
        FcChar8* found = nullptr;
        int index = 0;
        int weight = FC_WEIGHT_REGULAR;
        // The string belongs to the match, so it is copied before the match is destroyed.
        if (FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch)
            file.path = reinterpret_cast<char*>(path);
        if (FcPatternGetInteger(match, FC_INDEX, 0, &index) == FcResultMatch)
            file.index = index;
        if (FcPatternGetInteger(match, FC_WEIGHT, 0, &weight) == FcResultMatch)
            file.bold = weight >= FC_WEIGHT_BOLD;
        // Fontconfig answers with the nearest font it has, so only comparing family names shows
        // that another one was substituted.
        if (FcPatternGetString(match, FC_FAMILY, 0, &found) != FcResultMatch ||
            family != reinterpret_cast<char*>(found))
            log::Debug("Font not found: " + family);  // the closest match still serves
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
    if (file.path.empty())
        log::Debug("Font not found: " + family);
    auto [it, inserted] = files_.emplace(key, std::move(file));
    return it->second.path.empty() ? nullptr : &it->second;
}

TTF_Font* FontSet::For(const TextRun& run, CjkFlavour cjk, int pixelSize, bool bold) {
    const std::string family = FamilyFor(run.script, cjk);
    const std::string tag = ScriptTag(run, cjk);
    // Direction and script tag are settings of the opened font itself, so runs that differ in them
    // need separate fonts even at the same size.
    const auto key = std::make_tuple(family, pixelSize, bold, tag, run.rightToLeft);
    if (auto it = fonts_.find(key); it != fonts_.end())
        return it->second;
    TTF_Font* font = nullptr;
    if (const File* file = Locate(family, bold)) {
        font = TTF_OpenFontIndex(file->path.c_str(), pixelSize, file->index);
        if (font == nullptr) {
            log::Debug("Font not opened: " + file->path + ": " + TTF_GetError());
        } else {
            // Bold is synthesised only when the file found is not bold already, or the strokes
            // would be thickened twice.
            if (bold && !file->bold)
                TTF_SetFontStyle(font, TTF_STYLE_BOLD);
            TTF_SetFontDirection(font, run.rightToLeft ? TTF_DIRECTION_RTL : TTF_DIRECTION_LTR);
            TTF_SetFontScriptName(font, tag.c_str());
        }
    }
    fonts_[key] = font;
    return font;
}

}  // namespace chess::ui

namespace chess::ui {

bool FontSet::DrawsNothing(char32_t c) {
    // Spaces, controls and the marks that only steer the layout (direction, joining,
    // variation).
    return c <= 0x20 || (c >= 0x200B && c <= 0x200F) || (c >= 0x202A && c <= 0x202E) ||
           (c >= 0x2066 && c <= 0x2069) || (c >= 0xFE00 && c <= 0xFE0F) || c == 0xFEFF ||
           c == 0x2060;
}

void FontSet::ReportMissing(char32_t c) {
    if (DrawsNothing(c) || !missingReported_.insert(c).second)
        return;
    // At least four digits are printed: 0x41 becomes U+0041 and 0x1F600 becomes U+1F600.
    char code[16];
    std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(c));
    log::Debug(std::string("Missing glyph: ") + code);
}

std::vector<FontSet::Piece> FontSet::Pieces(const ShapedLine& line, int pixelSize, bool bold) {
    std::vector<Piece> pieces;
    for (const TextRun& run : line.runs) {
        // May be null when the font could not be opened. The run then stays one piece with a null
        // font, which the caller has to expect.
        TTF_Font* own = For(run, line.cjk, pixelSize, bold);
        // The fonts asked, in order, for a character the run's own font lacks; they shape in
        // the run's direction.
        std::vector<TTF_Font*> others;
        for (Script s : {Script::Latin, Script::Cjk, Script::Devanagari, Script::Arabic}) {
            if (s == run.script)
                continue;
            TextRun probe{std::string(), s, run.rightToLeft};
            others.push_back(For(probe, line.cjk, pixelSize, bold));
        }
        // Pieces are gathered in reading order: if only the middle letter of "abc" is missing from
        // the run's font, the cut is a, b, c. A right-to-left run appends them as c, b, a, while
        // the text inside each piece keeps its reading order.
        std::vector<Piece> cut;
        for (char32_t c : DecodeUtf8(run.text)) {
            TTF_Font* font = own;
            // Characters that draw nothing stay with the run's own font, so a joiner between two
            // of its letters does not split the word and break its shaping.
            if (own != nullptr && !DrawsNothing(c) && TTF_GlyphIsProvided32(own, c) == 0) {
                font = nullptr;
                for (TTF_Font* other : others)
                    if (other != nullptr && TTF_GlyphIsProvided32(other, c) != 0) {
                        font = other;
                        break;
                    }
                if (font == nullptr) {
                    // With no font to draw it, the character stays in the run's font, which shows
                    // its missing-glyph mark.
                    font = own;
                    ReportMissing(c);
                }
            }
            if (cut.empty() || cut.back().font != font)
                cut.push_back({std::string(), font});
            cut.back().text += EncodeUtf8(c);
        }
        // A right-to-left run shows its pieces from the right.
        if (run.rightToLeft)
            pieces.insert(pieces.end(), cut.rbegin(), cut.rend());
        else
            pieces.insert(pieces.end(), cut.begin(), cut.end());
    }
    return pieces;
}

}  // namespace chess::ui
