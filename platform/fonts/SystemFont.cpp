/*
 * Turns a font description into a table of rendered glyphs, then measures and draws text from that
 * table alone. Open passes the description to LoadFace, which answers from a cache or tries, in
 * order, a face of the asked family, the fall-back file, whatever sans-serif fontconfig offers and
 * an empty face. Build reads the metrics and renders bytes 0x20 to 0xFF, after which the FreeType
 * face is closed. LoadFace holds the library lock for the whole of this and takes the fall-back
 * lock inside it, so the two must not be taken the other way round.
 */
#include "platform/fonts/SystemFont.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <map>
#include <mutex>
#include <optional>
#include <tuple>
#include <vector>

#include "platform/system/Encoding.h"
#include "platform/system/Module.h"

namespace Platform {

// One rendered glyph: coverage rows and where they sit relative to the pen on the
// baseline (left: columns right of the pen; top: rows above the baseline).
struct GlyphImage {
    // Whole pixels the pen moves. It is set before rendering, so a glyph that fails to render
    // still takes its room.
    int advance = 0;
    int left = 0;
    int top = 0;
    int width = 0;
    int rows = 0;
    // width * rows bytes, row after row without padding, 0 to 255. Empty for a blank glyph such as
    // the space.
    std::vector<uint8_t> coverage;
};

// Everything a face at one size needs once it is open. It is built under the
// FreeType lock and never changes afterwards, so measuring and drawing need no lock
// and fonts with the same description share one.
struct FaceData {
    // Empty when no font file could be opened.
    std::string path;
    FontMetrics metrics;
    // Indexed by Windows-1252 byte. Entries below 0x20 stay blank, since Build starts at 0x20.
    std::array<GlyphImage, 256> glyphs;
};

namespace {

// FreeType's library object and fontconfig are not safe to call from several
// threads at once; every call into either goes through this lock.
std::mutex& LibraryLock() {
    static std::mutex lock;
    return lock;
}

// Made on the first call, which comes from Build under the library lock. A failed start is
// remembered as null and not tried again; Build then returns no face.
FT_Library Library() {
    static FT_Library library = [] {
        FT_Library lib = nullptr;
        if (FT_Init_FreeType(&lib) != 0) {
            lib = nullptr;
        }
        return lib;
    }();
    return library;
}

// The string has no protection of its own, so take FallbackLock before touching it. Empty means
// that no override is set.
std::string& FallbackOverride() {
    static std::string path;
    return path;
}

// Apart from the library lock, which is held while a face is chosen.
std::mutex& FallbackLock() {
    // LoadFace calls FallbackFontPath while it holds LibraryLock. A std::mutex cannot be locked
    // twice by one thread, so sharing that one would deadlock.
    static std::mutex lock;
    return lock;
}

// Changes ASCII letters only, whatever the locale; bytes from 0x80 up pass unchanged. Cache keys
// and family comparisons both rely on it.
std::string Lower(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return out;
}

// Windows faces the game names, mapped to metric-compatible families so layouts
// measured against the originals still fit.
std::string FamilyFor(const std::string& faceName) {
    // Keys must be written in lower case, because the lookup lowers the asked name first.
    static const std::map<std::string, std::string> table = {
        {"arial unicode ms", "Liberation Sans"},
        {"arial", "Liberation Sans"},
        {"tahoma", "Liberation Sans"},
        {"courier new", "Liberation Mono"},
    };
    auto it = table.find(Lower(faceName));
    return it != table.end() ? it->second : faceName;
}

// The file to open and the styles it lacks, which RenderGlyph then has to imitate.
struct FaceChoice {
    std::string path;
    // Which face inside the file; a font collection holds several, a plain font file just face 0.
    int index = 0;
    bool synthBold = false;
    bool synthItalic = false;
};

// Fontconfig always answers with something; a substitute of its own choosing would
// make widths depend on the machine, so only a face of the asked family counts.
std::optional<FaceChoice> FindByFamily(const std::string& family, bool bold, bool italic,
                                       bool anyFamily) {
    if (family.empty() || !FcInit()) {
        return std::nullopt;
    }
    // Fontconfig keeps its configuration until told to let go; without this every
    // leak check of a program that opened a font reports it.
    static const bool finishAtExit = [] {
        // The static's initialiser runs once, so FcFini is registered a single time however many
        // fonts are opened.
        std::atexit([] { FcFini(); });
        return true;
    }();
    (void)finishAtExit;
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    // The pattern states preferences and does not filter, so the match is tested for scalability
    // again below.
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    // Both substitutions have to run before FcFontMatch: the first applies the user's
    // configuration rules, the second fills in what is still unset.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (match == nullptr) {
        return std::nullopt;
    }
    std::optional<FaceChoice> choice;
    // With anyFamily the loop below is skipped and the match is taken whatever it is called.
    bool familyMatches = anyFamily;
    FcChar8* found = nullptr;
    // A font can carry several family names, for instance in different languages. Any one of them
    // is enough, and the walk stops when index i has no name.
    for (int i = 0;
         !familyMatches && FcPatternGetString(match, FC_FAMILY, i, &found) == FcResultMatch; ++i) {
        familyMatches = Lower(reinterpret_cast<const char*>(found)) == Lower(family);
    }
    FcChar8* file = nullptr;
    FcBool scalable = FcFalse;
    FcPatternGetBool(match, FC_SCALABLE, 0, &scalable);
    if (familyMatches && scalable &&
        FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
        FaceChoice c;
        // The string belongs to match, so it is copied here, before match is destroyed.
        c.path = reinterpret_cast<const char*>(file);
        FcPatternGetInteger(match, FC_INDEX, 0, &c.index);
        // These defaults stand when the match does not state a weight or slant.
        int weight = FC_WEIGHT_REGULAR;
        int slant = FC_SLANT_ROMAN;
        FcPatternGetInteger(match, FC_WEIGHT, 0, &weight);
        FcPatternGetInteger(match, FC_SLANT, 0, &slant);
        // A demibold face already counts as bold, and below an oblique one counts as italic, so
        // neither is thickened or slanted a second time.
        c.synthBold = bold && weight < FC_WEIGHT_DEMIBOLD;
        c.synthItalic = italic && slant == FC_SLANT_ROMAN;
        choice = c;
    }
    FcPatternDestroy(match);
    return choice;
}

// Font units to pixels: 1854 units at em 16 with 2048 units per em is 14.48, so 14. The product is
// formed in double and cannot overflow an integer.
int Scale(long value, int em, int unitsPerEm) {
    // Rounded half away from zero, as the metrics of a GDI font are.
    double v = static_cast<double>(value) * em / unitsPerEm;
    return static_cast<int>(std::lround(v));
}

void ReadMetrics(FT_Face face, int em, FontMetrics& m) {
    // A face that gives no em size gets 2048, which also keeps Scale from dividing by zero.
    int upem = face->units_per_EM > 0 ? face->units_per_EM : 2048;
    auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    // FreeType marks a missing OS/2 table with version 0xFFFF. A table whose two values add up to
    // 0 would give a cell of no height, so it is passed over too.
    if (os2 != nullptr && os2->version != 0xFFFF && (os2->usWinAscent + os2->usWinDescent) > 0) {
        m.ascent = Scale(os2->usWinAscent, em, upem);
        m.descent = Scale(os2->usWinDescent, em, upem);
    } else {
        m.ascent = Scale(face->ascender, em, upem);
        // FreeType's descender is negative below the baseline; descent here is a positive count of
        // rows.
        m.descent = Scale(-face->descender, em, upem);
    }
    // The sum of the rounded parts, not a rounded sum, so that the baseline splits the cell
    // exactly.
    m.height = m.ascent + m.descent;
    if (face->underline_thickness > 0) {
        m.underlineThickness = std::max(1, Scale(face->underline_thickness, em, upem));
        // FreeType gives the middle of the line, negative below the baseline; half the thickness
        // less is its top. Position -217 and thickness 150 at em 16 of 2048 give 142 units, or 1
        // pixel. The minimum of 1 keeps it off the baseline.
        m.underlineOffset =
            std::max(1, Scale(-face->underline_position - face->underline_thickness / 2, em, upem));
    } else {
        // Proportions for a face without underline data: em 28 gives 2 rows of line, starting 3
        // below the baseline.
        m.underlineThickness = std::max(1, em / 14);
        m.underlineOffset = std::max(1, em / 9);
    }
}

// Fills out as far as it gets: a failed load leaves the glyph blank with no advance, while a later
// failure leaves the advance alone.
void RenderGlyph(FT_Face face, unsigned byte, bool synthBold, bool synthItalic, GlyphImage& out) {
    FT_ULong codePoint = Cp1252ToCodePoint(static_cast<unsigned char>(byte));
    // A character the face lacks gives index 0, the face's missing-glyph shape, which is then
    // drawn like any other.
    FT_UInt index = FT_Get_Char_Index(face, codePoint);
    // Embedded bitmaps are refused so that an outline arrives, which the slant and bold steps
    // below need.
    if (FT_Load_Glyph(face, index, FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_NORMAL) !=
        0) {
        return;
    }
    FT_GlyphSlot slot = face->glyph;
    // Advances come in 64ths of a pixel and are rounded to the nearest: 610 is 9.53 pixels, and
    // (610 + 32) >> 6 is 10.
    out.advance = static_cast<int>((slot->advance.x + 32) >> 6);
    if (slot->format == FT_GLYPH_FORMAT_OUTLINE) {
        if (synthItalic) {
            // A shear of about 12 degrees around the baseline.
            FT_Matrix shear = {0x10000, 0x0366A, 0, 0x10000};
            // Adds about 0.21 of a point's height to its x, so a point 10 pixels up moves 2 to the
            // right and the baseline stays put. The advance is not changed.
            FT_Outline_Transform(&slot->outline, &shear);
        }
        if (synthBold) {
            // One pixel wider, its left edge kept; the advance grows by the same pixel.
            FT_Outline_EmboldenXY(&slot->outline, 64, 0);
            FT_Outline_Translate(&slot->outline, 32, 0);
            out.advance += 1;
        }
    }
    if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) {
        return;
    }
    const FT_Bitmap& bm = slot->bitmap;
    // A space ends here: its bitmap has no size, but its advance is already set.
    if (bm.pixel_mode != FT_PIXEL_MODE_GRAY || bm.width == 0 || bm.rows == 0) {
        return;
    }
    // Stretches the bitmap's own grey range to 0..255; with the usual 256 greys the values stay as
    // they are.
    int maxValue = bm.num_grays > 1 ? bm.num_grays - 1 : 255;
    out.left = slot->bitmap_left;
    out.top = slot->bitmap_top;
    out.width = static_cast<int>(bm.width);
    out.rows = static_cast<int>(bm.rows);
    out.coverage.resize(static_cast<size_t>(out.width) * out.rows);
    for (int row = 0; row < out.rows; ++row) {
        // Source rows lie pitch bytes apart, while the stored rows are exactly width bytes long.
        const unsigned char* src = bm.buffer + static_cast<ptrdiff_t>(row) * bm.pitch;
        for (int col = 0; col < out.width; ++col) {
            out.coverage[static_cast<size_t>(row) * out.width + col] =
                static_cast<uint8_t>(src[col] * 255 / maxValue);
        }
    }
}

// The caller holds the library lock. Returns null when the file cannot be opened, is not scalable
// or refuses the size, so that LoadFace can go on to its next choice.
std::shared_ptr<FaceData> Build(const FaceChoice& choice, int em) {
    FT_Library lib = Library();
    FT_Face face = nullptr;
    if (lib == nullptr || FT_New_Face(lib, choice.path.c_str(), choice.index, &face) != 0) {
        return nullptr;
    }
    if (!FT_IS_SCALABLE(face) || FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(em)) != 0) {
        FT_Done_Face(face);
        return nullptr;
    }
    auto data = std::make_shared<FaceData>();
    data->path = choice.path;
    ReadMetrics(face, em, data->metrics);
    for (unsigned byte = 0x20; byte < 256; ++byte) {
        RenderGlyph(face, byte, choice.synthBold, choice.synthItalic, data->glyphs[byte]);
    }
    FT_Done_Face(face);
    return data;
}

// No usable file at all: the font still measures and lays out, drawing nothing.
std::shared_ptr<FaceData> EmptyFace(int em) {
    // The two roundings always add up to em: em 16 gives 13 and 3, em 14 gives 11 and 3.
    auto data = std::make_shared<FaceData>();
    data->metrics.ascent = (em * 4 + 2) / 5;
    data->metrics.descent = (em + 2) / 5;
    data->metrics.height = data->metrics.ascent + data->metrics.descent;
    return data;
}

// The lock is held from the lookup to the insert, so two threads asking for one face do not both
// build it.
std::shared_ptr<const FaceData> LoadFace(const FontDescription& d) {
    std::lock_guard<std::mutex> guard(LibraryLock());
    // Faces are kept once built: the program opens a handful of descriptions, and
    // every control's copy of its font re-opens one of them.
    using Key = std::tuple<std::string, int, bool, bool>;
    static std::map<Key, std::shared_ptr<const FaceData>> cache;
    // Clamped before the key is made, so a size of 0 shares the entry of size 1.
    int em = std::clamp(d.emPixels, 1, 1000);
    // The key uses the asked name, not the mapped one. Underline and charSet are left out because
    // the glyphs do not depend on them.
    Key key{Lower(d.faceName), em, d.bold, d.italic};
    if (auto it = cache.find(key); it != cache.end()) {
        return it->second;
    }
    std::shared_ptr<FaceData> data;
    if (auto choice = FindByFamily(FamilyFor(d.faceName), d.bold, d.italic, false)) {
        data = Build(*choice, em);
    }
    if (!data) {
        FaceChoice fallback;
        // This file is opened without asking fontconfig for its style, so bold and italic are
        // imitated whenever they were asked for.
        fallback.path = FallbackFontPath();
        fallback.synthBold = d.bold;
        fallback.synthItalic = d.italic;
        data = Build(fallback, em);
    }
    if (!data) {
        if (auto choice = FindByFamily("sans-serif", d.bold, d.italic, true)) {
            data = Build(*choice, em);
        }
    }
    if (!data) {
        data = EmptyFace(em);
    }
    // The outcome is kept even when it is the fall-back or the empty face, so a later change of
    // the fall-back path does not reach descriptions already opened.
    cache[key] = data;
    return data;
}

// Bytes per pixel, then for each channel its lowest bit and its width in bits.
struct ChannelLayout {
    int bytes;
    int redShift, redBits, greenShift, greenBits, blueShift, blueBits;
};

ChannelLayout LayoutOf(PixelLayout layout) {
    switch (layout) {
        case PixelLayout::RGB565:
            return {2, 11, 5, 5, 6, 0, 5};
        case PixelLayout::RGB555:
            return {2, 10, 5, 5, 5, 0, 5};
        case PixelLayout::XRGB8888:
        default:
            return {4, 16, 8, 8, 8, 0, 8};
    }
}

// Mixes one channel and leaves the pixel's other bits alone. Widening repeats bits: the 5-bit
// value 19 becomes 152 | 4 = 156, and 156 >> 3 is 19 again. The shift by 2 * bits - 8 needs at
// least 4 bits.
uint32_t BlendChannel(uint32_t pixel, int shift, int bits, uint32_t color8, uint32_t cov) {
    uint32_t max = (1u << bits) - 1;
    uint32_t v = (pixel >> shift) & max;
    // Widen to 8 bits by repeating the top bits, so an untouched value narrows back
    // to itself.
    uint32_t d8 = bits == 8 ? v : ((v << (8 - bits)) | (v >> (2 * bits - 8)));
    // Rounded to nearest: colour 255 over 100 at coverage 128 is 45467 / 255 = 178. Full coverage
    // gives the colour itself, zero coverage the old value.
    uint32_t r8 = (color8 * cov + d8 * (255 - cov) + 127) / 255;
    uint32_t r = bits == 8 ? r8 : (r8 >> (8 - bits));
    return (pixel & ~(max << shift)) | (r << shift);
}

// Word must be as wide as the layout's bytes. The pixel is read once and written once, with the
// three channels mixed in between.
template <typename Word>
void BlendWord(Word* p, const ChannelLayout& l, uint32_t rgb, uint32_t cov) {
    uint32_t pixel = *p;
    pixel = BlendChannel(pixel, l.redShift, l.redBits, (rgb >> 16) & 0xFF, cov);
    pixel = BlendChannel(pixel, l.greenShift, l.greenBits, (rgb >> 8) & 0xFF, cov);
    pixel = BlendChannel(pixel, l.blueShift, l.blueBits, rgb & 0xFF, cov);
    *p = static_cast<Word>(pixel);
}

// Makes no bounds check; Draw clips first. The pitch counts bytes, x counts pixels.
void BlendPixel(TextTarget& t, const ChannelLayout& l, int x, int y, uint32_t rgb, uint32_t cov) {
    auto* row = static_cast<uint8_t*>(t.bits) + static_cast<ptrdiff_t>(y) * t.pitch;
    if (l.bytes == 4) {
        BlendWord(reinterpret_cast<uint32_t*>(row) + x, l, rgb, cov);
    } else {
        BlendWord(reinterpret_cast<uint16_t*>(row) + x, l, rgb, cov);
    }
}

}  // namespace

// 36 is half the divisor, and negative products are rounded as positive ones: 10 points at 96 dpi
// is 960 / 72 = 13.33, so 13, and -10 gives -13. The 64-bit product cannot overflow.
int PointsToPixels(int points, int dpi) {
    long long product = static_cast<long long>(points) * dpi;
    long long half = 36;
    long long rounded = product >= 0 ? (product + half) / 72 : -((-product + half) / 72);
    return static_cast<int>(rounded);
}

int ScreenPixelsPerInch() {
    return 96;
}

// Returns a copy taken under the lock, so a later change of the override cannot disturb the
// caller.
std::string FallbackFontPath() {
    {
        std::lock_guard<std::mutex> guard(FallbackLock());
        if (!FallbackOverride().empty()) {
            return FallbackOverride();
        }
    }
    return ProgramFolder() + "/DejaVuSans.ttf";
}

void SetFallbackFontPathForTesting(const std::string& path) {
    std::lock_guard<std::mutex> guard(FallbackLock());
    FallbackOverride() = path;
}

std::unique_ptr<SystemFont> SystemFont::Open(const FontDescription& description) {
    // The constructor is private, which std::make_unique could not reach.
    std::unique_ptr<SystemFont> font(new SystemFont());
    // Kept as asked, with the size not clamped; Draw also reads the underline flag from it.
    font->description_ = description;
    font->face_ = LoadFace(description);
    return font;
}

SystemFont::~SystemFont() = default;

const FontMetrics& SystemFont::Metrics() const {
    return face_->metrics;
}

const std::string& SystemFont::FilePath() const {
    return face_->path;
}

// With advances of 7, 7 and 6, "ab\nc" measures 14: the first line is stored at the LF and the
// last one compared on return.
int SystemFont::MeasureWidth(std::string_view text) const {
    int widest = 0;
    int line = 0;
    for (char ch : text) {
        // char may be signed; without the cast, bytes from 0x80 up would index before the table.
        auto byte = static_cast<unsigned char>(ch);
        if (byte == '\n') {
            widest = std::max(widest, line);
            line = 0;
        } else if (byte >= 0x20) {
            line += face_->glyphs[byte].advance;
        }
    }
    return std::max(widest, line);
}

void SystemFont::Draw(TextTarget& target, int x, int y, std::string_view text, uint32_t rgb) const {
    if (target.bits == nullptr || target.width <= 0 || target.height <= 0) {
        return;
    }
    // The clip is cut to the buffer here, and this alone keeps BlendPixel inside the caller's
    // memory.
    int clipLeft = std::max(0, target.clipLeft);
    int clipTop = std::max(0, target.clipTop);
    int clipRight = std::min(target.width, target.clipRight);
    int clipBottom = std::min(target.height, target.clipBottom);
    if (clipLeft >= clipRight || clipTop >= clipBottom) {
        return;
    }
    const ChannelLayout layout = LayoutOf(target.layout);
    const int baseline = y + face_->metrics.ascent;
    // 64 bits, so that a long text or a far-off x cannot overflow before the clip test.
    long long pen = x;
    for (char ch : text) {
        auto byte = static_cast<unsigned char>(ch);
        if (byte < 0x20) {
            continue;
        }
        const GlyphImage& g = face_->glyphs[byte];
        for (int row = 0; row < g.rows; ++row) {
            // A glyph with top 12 on baseline 30 starts at row 18, and its row 12 lies on the
            // baseline.
            long long py = static_cast<long long>(baseline) - g.top + row;
            if (py < clipTop || py >= clipBottom) {
                continue;
            }
            for (int col = 0; col < g.width; ++col) {
                long long px = pen + g.left + col;
                if (px < clipLeft || px >= clipRight) {
                    continue;
                }
                uint32_t cov = g.coverage[static_cast<size_t>(row) * g.width + col];
                if (cov != 0) {
                    BlendPixel(target, layout, static_cast<int>(px), static_cast<int>(py), rgb,
                               cov);
                }
            }
        }
        // The pen moves on even when the whole glyph was clipped, so the visible ones keep their
        // places.
        pen += g.advance;
    }
    // Runs from x to where the pen ended, spaces included, and is drawn over the glyphs in the
    // full colour.
    if (description_.underline) {
        const FontMetrics& m = face_->metrics;
        for (int row = 0; row < m.underlineThickness; ++row) {
            long long py = static_cast<long long>(baseline) + m.underlineOffset + row;
            if (py < clipTop || py >= clipBottom) {
                continue;
            }
            long long from = std::max<long long>(x, clipLeft);
            long long to = std::min<long long>(pen, clipRight);
            for (long long px = from; px < to; ++px) {
                BlendPixel(target, layout, static_cast<int>(px), static_cast<int>(py), rgb, 255);
            }
        }
    }
}

}  // namespace Platform
