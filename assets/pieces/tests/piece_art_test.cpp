// The shipped piece artwork: every kind names a background and a frame that exist, parse and
// render; the pictures are greyscale (the game tints them by multiplying); each frame sits on
// its background; no two frames look alike. Also leaves a contact sheet of all 35 kinds in
// both side tints at two sizes (artifacts/piece_sheet.png in the build folder) for people.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// CHESS_SOURCE_DIR is a macro the build supplies, so the tests find the artwork whatever directory
// they are started in.
const fs::path kPieces = fs::path(CHESS_SOURCE_DIR) / "assets/pieces";

// The manifest is compared with this list index by index, so a new kind goes at the same position
// in both. The name is also the stem of the frame's file: "Pawn" demands Pawn_frame.svg.
const char* kKinds[] = {
    "Pawn",      "Knight",    "Bishop",       "Rook",     "Queen",    "King",    "Briber",
    "Miner",     "MadKnight", "Princess",     "Spy",      "Assassin", "Bomber",  "Prince",
    "ExtraKing", "Diplomat",  "Paratroopers", "General",  "Sergeant", "Officer", "Bow",
    "Crossbow",  "Cannon",    "Missionary",   "Courtier", "Jester",   "Spartan", "Bull",
    "Camel",     "Warship",   "MerchantShip", "Pegasus",  "Griffin",  "Phoenix", "Dragon"};

// SDL allocates surfaces itself, so they go back through SDL_FreeSurface, not delete. unique_ptr
// skips the deleter for null, which lets an empty Surface stand for a failed load.
struct SurfaceDeleter {
    void operator()(SDL_Surface* surface) const { SDL_FreeSurface(surface); }
};
using Surface = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

struct Piece {
    std::string kind, background, frame;
};

// Parsing runs with exceptions off: a missing or malformed file gives a discarded value, recorded
// as a failure here because gtest's ASSERT macros cannot be used in a function that returns a
// value. The caller then goes on with an empty list. A missing key becomes an empty string.
std::vector<Piece> Manifest() {
    std::ifstream in(kPieces / "pieces.json");
    const nlohmann::json document = nlohmann::json::parse(in, nullptr, false);
    std::vector<Piece> pieces;
    if (document.is_discarded() || !document.contains("pieces")) {
        ADD_FAILURE() << "pieces.json is not readable";
        return pieces;
    }
    for (const auto& entry : document["pieces"])
        pieces.push_back({entry.value("kind", ""), entry.value("pieceBackground", ""),
                          entry.value("pieceFrame", "")});
    return pieces;
}

// An SVG rendered at `size` pixels square, as 32-bit RGBA.
Surface Render(const std::string& file, int size) {
    SDL_RWops* rw = SDL_RWFromFile((kPieces / file).c_str(), "rb");
    if (rw == nullptr)
        return nullptr;
    // The sized SVG loader leaves the stream open, so it is closed here whether or not loading
    // worked.
    SDL_Surface* loaded = IMG_LoadSizedSVG_RW(rw, size, size);
    SDL_RWclose(rw);
    if (loaded == nullptr)
        return nullptr;
    // Pixel relies on this conversion: RGBA32 puts the bytes in memory as R, G, B, A on either
    // endianness. The conversion makes a new surface, so the loaded one is freed, and a failed
    // conversion comes out as an empty Surface.
    SDL_Surface* converted = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    return Surface(converted);
}

// Expects four bytes per pixel and coordinates inside the picture. Rows are stepped by pitch
// because SDL may pad them beyond width * 4.
const uint8_t* Pixel(const SDL_Surface* s, int x, int y) {
    return static_cast<const uint8_t*>(s->pixels) + y * s->pitch + x * 4;
}

// A pixel counts from alpha 129 upwards. At 128 pixels square there are 16384 of them, so a share
// of 0.5 means 8192.
double OpaqueShare(const SDL_Surface* s) {
    int opaque = 0;
    for (int y = 0; y < s->h; ++y)
        for (int x = 0; x < s->w; ++x)
            opaque += Pixel(s, x, y)[3] > 128;
    return static_cast<double>(opaque) / (s->w * s->h);
}

TEST(PieceArtTest, EveryKindHasItsTwoPicturesInKindOrder) {
    const std::vector<Piece> pieces = Manifest();
    // Stops on a mismatch, because the loop indexes kKinds with the manifest's positions.
    ASSERT_EQ(pieces.size(), std::size(kKinds));
    for (size_t i = 0; i < pieces.size(); ++i) {
        EXPECT_EQ(pieces[i].kind, kKinds[i]);
        EXPECT_EQ(pieces[i].frame, std::string(kKinds[i]) + "_frame.svg");
        EXPECT_TRUE(pieces[i].background.starts_with("background_")) << pieces[i].background;
        EXPECT_TRUE(fs::exists(kPieces / pieces[i].background)) << pieces[i].background;
        EXPECT_TRUE(fs::exists(kPieces / pieces[i].frame)) << pieces[i].frame;
    }
}

TEST(PieceArtTest, PicturesParseAreGreyAndFramesSitOnTheirBackgrounds) {
    const std::vector<Piece> pieces = Manifest();
    std::set<std::string> files;
    for (const Piece& piece : pieces) {
        SCOPED_TRACE(piece.kind);
        // Loading by file through the general loader proves the type is recognised too.
        SDL_Surface* plain = IMG_Load((kPieces / piece.frame).c_str());
        // IMG_Load takes no size, so the 256 by 256 expected below is the size the SVG itself
        // declares.
        ASSERT_NE(plain, nullptr) << IMG_GetError();
        EXPECT_EQ(plain->w, 256);
        EXPECT_EQ(plain->h, 256);
        SDL_FreeSurface(plain);

        const Surface background = Render(piece.background, 128);
        const Surface frame = Render(piece.frame, 128);
        ASSERT_TRUE(background && frame) << IMG_GetError();
        EXPECT_GT(OpaqueShare(background.get()), 0.5);
        // The bounds catch a figure that is nearly empty or fills the tile: of 16384 pixels,
        // between 1639 and 9830 may be opaque.
        const double share = OpaqueShare(frame.get());
        EXPECT_GT(share, 0.10);
        EXPECT_LT(share, 0.60);
        int outside = 0;
        int coloured = 0;
        for (int y = 0; y < 128; ++y)
            for (int x = 0; x < 128; ++x) {
                const uint8_t* f = Pixel(frame.get(), x, y);
                const uint8_t* b = Pixel(background.get(), x, y);
                // The gap between the two thresholds forgives soft edges. A frame alpha of 65 over
                // a background alpha of 191 counts as outside, while a frame alpha of 64 passes
                // over anything.
                outside += f[3] > 64 && b[3] < 192;
                // Fully transparent pixels are skipped, since their colour is not seen.
                // Neighbouring channels may differ by 2: (100, 102, 100) passes as grey, (100,
                // 103, 100) counts as coloured.
                for (const uint8_t* p : {f, b})
                    coloured +=
                        p[3] > 0 && (std::abs(p[0] - p[1]) > 2 || std::abs(p[1] - p[2]) > 2);
            }
        EXPECT_EQ(outside, 0);
        EXPECT_EQ(coloured, 0);
        files.insert(piece.frame);
    }
    // The set drops repeats, so equal sizes mean that no two kinds share a frame file. Backgrounds
    // may be shared.
    EXPECT_EQ(files.size(), pieces.size());
    // Every picture in the folder is used by some kind.
    std::set<std::string> used = files;
    for (const Piece& piece : pieces)
        used.insert(piece.background);
    // The iterator does not descend into subfolders, and entries without the .svg extension, such
    // as the manifest, are passed over.
    for (const auto& entry : fs::directory_iterator(kPieces)) {
        if (entry.path().extension() != ".svg")
            continue;
        EXPECT_TRUE(used.contains(entry.path().filename().string())) << entry.path();
    }
}

TEST(PieceArtTest, NoTwoFiguresLookAlikeAtPhoneSize) {
    const std::vector<Piece> pieces = Manifest();
    std::vector<Surface> small;
    for (const Piece& piece : pieces)
        small.push_back(Render(piece.frame, 32));
    // Checked before the comparison, which reads the surfaces without a null check.
    for (const Surface& s : small)
        ASSERT_TRUE(s);
    // What a person sees of a figure on a tile: how light each pixel is where it is drawn
    // (0 where the figure is absent or dark). Two figures differ in the mean distance.
    auto seen = [](const SDL_Surface* s, int x, int y) {
        // Red alone gives the lightness because the pictures are grey. Multiplying by alpha makes
        // a white pixel at alpha 128 count as 128.
        const uint8_t* p = Pixel(s, x, y);
        return p[0] * p[3] / 255.0;
    };
    // Starting k after i compares each pair once and no figure with itself: 35 kinds give 595
    // pairs.
    for (size_t i = 0; i < small.size(); ++i)
        for (size_t k = i + 1; k < small.size(); ++k) {
            double distance = 0;
            for (int y = 0; y < 32; ++y)
                for (int x = 0; x < 32; ++x)
                    distance += std::abs(seen(small[i].get(), x, y) - seen(small[k].get(), x, y));
            // Dividing by the largest possible sum, 1024 pixels times 255, brings the distance to
            // 0 to 1. The limit of 0.03 equals about 31 pixels changing from black to white.
            distance /= 32 * 32 * 255.0;
            EXPECT_GT(distance, 0.03) << pieces[i].kind << " and " << pieces[k].kind;
        }
}

// The tint multiplies each channel, so a grey of 128 under a tint of 240 becomes about 120. Tint
// and blend mode stay set on the image, so the picture passed in is changed.
void Blit(SDL_Surface* image, SDL_Surface* sheet, int x, int y, SDL_Color tint) {
    SDL_SetSurfaceColorMod(image, tint.r, tint.g, tint.b);
    SDL_SetSurfaceBlendMode(image, SDL_BLENDMODE_BLEND);
    SDL_Rect to{x, y, image->w, image->h};
    SDL_BlitSurface(image, nullptr, sheet, &to);
}

TEST(PieceArtTest, ContactSheetForPeople) {
    const std::vector<Piece> pieces = Manifest();
    // First index the side, second the layer: 0 tints the background, 1 the frame.
    const SDL_Color sides[2][2] = {{{240, 228, 204, 255}, {255, 255, 255, 255}},
                                   {{58, 62, 74, 255}, {200, 200, 208, 255}}};
    const int big = 96, small = 40, cell = 104, columns = 7;
    // Rounds up so that a part-filled last row gets its space: 35 kinds give 41 / 7 = 5 rows, 36
    // would give 6.
    const int rows = (static_cast<int>(pieces.size()) + columns - 1) / columns;
    Surface sheet(SDL_CreateRGBSurfaceWithFormat(
        0, columns * cell * 2 + 16, rows * (cell + small + 8), 32, SDL_PIXELFORMAT_RGBA32));
    ASSERT_TRUE(sheet);
    SDL_FillRect(sheet.get(), nullptr, SDL_MapRGBA(sheet->format, 120, 140, 110, 255));
    for (size_t i = 0; i < pieces.size(); ++i)
        for (int side = 0; side < 2; ++side) {
            // The second side repeats the grid 744 pixels to the right. Kind 8 is in column 1, row
            // 1: x is 104 for the first side and 848 for the second, y is 152 for both.
            const int x = (static_cast<int>(i) % columns) * cell + side * (columns * cell + 16);
            const int y = (static_cast<int>(i) / columns) * (cell + small + 8);
            // The small picture goes below the big one: the big covers y 4 to 100, the small 104
            // to 144, within a row 152 high.
            for (const auto& [size, dx, dy] :
                 {std::tuple{big, 4, 4}, std::tuple{small, 4, big + 8}}) {
                Surface b = Render(pieces[i].background, size);
                Surface f = Render(pieces[i].frame, size);
                ASSERT_TRUE(b && f);
                // The background goes down first, since the frame is blended over it.
                Blit(b.get(), sheet.get(), x + dx, y + dy, sides[side][0]);
                Blit(f.get(), sheet.get(), x + dx, y + dy, sides[side][1]);
            }
        }
    const fs::path out = fs::path(CHESS_BINARY_DIR) / "artifacts";
    fs::create_directories(out);
    EXPECT_EQ(IMG_SavePNG(sheet.get(), (out / "piece_sheet.png").c_str()), 0) << IMG_GetError();
}

}  // namespace
