/*
 * Looks up a font file by family and style name, and renders a face into one packed coverage sheet
 * with its metrics. Rendering goes in passes: every glyph is first drawn into its own buffer, then
 * given a place in rows, and only then, with the height known, is the sheet allocated and filled.
 * The glyph list and the records stay parallel by index, which the copying pass relies on. Kerning
 * comes last, from the glyph indices kept in the first pass.
 */
#include "tools/assetgen/FontSheet.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>

#include "tools/assetgen/Cp1252.h"

namespace AssetGen {

namespace {

// Wide enough for a row of a dozen large glyphs; the height follows the glyphs.
constexpr int kSheetWidth = 256;
// Empty pixels around each glyph, so a filtered draw never picks up a neighbour.
constexpr int kPadding = 1;

// Closing a FreeType library also destroys the faces still open in it, so a FacePtr has to go
// first. Declaring it after its LibraryPtr, as both functions below do, gives that order.
struct LibraryDeleter {
    void operator()(FT_Library library) const { FT_Done_FreeType(library); }
};
struct FaceDeleter {
    void operator()(FT_Face face) const { FT_Done_Face(face); }
};
using LibraryPtr = std::unique_ptr<std::remove_pointer_t<FT_Library>, LibraryDeleter>;
using FacePtr = std::unique_ptr<std::remove_pointer_t<FT_Face>, FaceDeleter>;

LibraryPtr OpenLibrary() {
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0)
        return nullptr;
    return LibraryPtr(library);
}

// Opens face 0, so of a collection file only the first face is seen. Null means the file could not
// be opened as a font, which FindFaceFile passes over and RenderFontSheet reports.
FacePtr OpenFace(FT_Library library, const std::string& path) {
    FT_Face face = nullptr;
    if (FT_New_Face(library, path.c_str(), 0, &face) != 0)
        return nullptr;
    return FacePtr(face);
}

// Every printable Windows-1252 byte: names are typed in it, and a byte without a glyph
// would be invisible. Of 0x80-0x9F that is the 27 defined characters ("€" and the rest).
bool Required(int code) {
    if (code >= 0x80 && code < 0xA0)
        return Cp1252ToUnicode(static_cast<uint8_t>(code)) != 0;
    return (code >= 32 && code <= 126) || (code >= 0xA0 && code <= 0xFF);
}

// A glyph's own copy of its bitmap, needed because FreeType reuses the face's glyph slot on the
// next load. The rows are stored without padding. `index` is kept because kerning is asked by
// glyph index, not by byte.
struct Rendered {
    uint8_t code = 0;
    FT_UInt index = 0;
    int width = 0;
    int height = 0;
    int left = 0;
    int top = 0;
    int advance = 0;
    std::vector<uint8_t> pixels;
};

}  // namespace

bool FindFaceFile(const std::vector<std::string>& folders, const std::string& family,
                  const std::string& style, std::string& path, std::string& error) {
    LibraryPtr library = OpenLibrary();
    if (!library) {
        error = "FreeType did not start";
        return false;
    }
    for (const std::string& folder : folders) {
        std::error_code code;
        std::vector<std::filesystem::path> files;
        // With the error code, a folder that cannot be opened gives an empty range instead of an
        // exception, and the search goes on to the next one.
        for (const auto& entry : std::filesystem::directory_iterator(folder, code))
            if (entry.is_regular_file())
                files.push_back(entry.path());
        // Directory order is unspecified; sorting makes the choice repeatable when two files hold
        // the same face.
        std::sort(files.begin(), files.end());
        for (const auto& file : files) {
            FacePtr face = OpenFace(library.get(), file.string());
            // FreeType may leave either name null, and comparing a std::string with a null pointer
            // is undefined.
            if (!face || !FT_IS_SCALABLE(face.get()) || face->family_name == nullptr ||
                face->style_name == nullptr)
                continue;
            if (family == face->family_name && style == face->style_name) {
                path = file.string();
                return true;
            }
        }
    }
    error = "no face \"" + family + "\" in style \"" + style + "\" in the face folders";
    return false;
}

// Fills everything but the comment and the image name. The sheet is emptied first and filled along
// the way, so it is complete only when the result is true.
bool RenderFontSheet(const std::string& faceFile, const FontRecipe& recipe, FontSheet& sheet,
                     std::string& error) {
    sheet = FontSheet{};
    LibraryPtr library = OpenLibrary();
    if (!library) {
        error = "FreeType did not start";
        return false;
    }
    FacePtr face = OpenFace(library.get(), faceFile);
    if (!face) {
        error = "cannot open " + faceFile;
        return false;
    }
    // A width of 0 tells FreeType to use the same value as the height.
    if (FT_Set_Pixel_Sizes(face.get(), 0, static_cast<FT_UInt>(recipe.pixels)) != 0) {
        error = "cannot set " + std::to_string(recipe.pixels) + " px on " + faceFile;
        return false;
    }
    // Hinted metrics are whole pixels already; rounding up keeps accents inside.
    int ascent = static_cast<int>((face->size->metrics.ascender + 63) >> 6);

    std::vector<Rendered> glyphs;
    for (int code = 32; code <= 255; ++code) {
        if (code == 127)
            continue;
        uint32_t codePoint = Cp1252ToUnicode(static_cast<uint8_t>(code));
        // Index 0 is the face's missing glyph. Bytes without a code point get it without a lookup,
        // and as they are not required they are skipped below.
        FT_UInt index = codePoint == 0 ? 0 : FT_Get_Char_Index(face.get(), codePoint);
        if (index == 0) {
            if (Required(code)) {
                error = "the face has no glyph for byte " + std::to_string(code);
                return false;
            }
            continue;
        }
        const FT_Int32 target = recipe.mono ? FT_LOAD_TARGET_MONO : FT_LOAD_TARGET_NORMAL;
        const FT_Render_Mode mode = recipe.mono ? FT_RENDER_MODE_MONO : FT_RENDER_MODE_NORMAL;
        if (FT_Load_Glyph(face.get(), index, FT_LOAD_DEFAULT | target) != 0 ||
            FT_Render_Glyph(face->glyph, mode) != 0) {
            error = "cannot render byte " + std::to_string(code);
            return false;
        }
        const FT_GlyphSlot slot = face->glyph;
        const FT_Bitmap& bitmap = slot->bitmap;
        Rendered r;
        r.code = static_cast<uint8_t>(code);
        r.index = index;
        r.width = static_cast<int>(bitmap.width);
        r.height = static_cast<int>(bitmap.rows);
        r.left = slot->bitmap_left;
        r.top = slot->bitmap_top;
        // Advances come in 1/64 pixel; adding 32 before the shift rounds to the nearest pixel, so
        // 630 gives 662 >> 6 = 10. Tracking is added after that, in whole pixels.
        r.advance = static_cast<int>((slot->advance.x + 32) >> 6) + recipe.tracking;
        // Negative tracking can use up a narrow glyph: 3 pixels with a tracking of -5 leaves -2,
        // and the pen would move backwards.
        if (r.advance <= 0) {
            error = "byte " + std::to_string(code) + " has no advance";
            return false;
        }
        r.pixels.resize(static_cast<std::size_t>(r.width) * r.height);
        for (int y = 0; y < r.height; ++y) {
            // Rows in the bitmap lie `pitch` bytes apart, which need not equal the width. In a
            // one-bit bitmap 10 pixels wide, x = 9 is in byte 1 and is shifted down by 6.
            const uint8_t* row = bitmap.buffer + static_cast<std::ptrdiff_t>(y) * bitmap.pitch;
            uint8_t* out = r.pixels.data() + static_cast<std::ptrdiff_t>(y) * r.width;
            if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO) {
                // One bit a pixel, the leftmost in the high bit.
                for (int x = 0; x < r.width; ++x)
                    out[x] = (row[x >> 3] >> (7 - (x & 7))) & 1 ? 255 : 0;
            } else {
                std::copy(row, row + r.width, out);
            }
        }
        glyphs.push_back(std::move(r));
    }

    // Rows of glyphs in code order, left to right.
    int x = kPadding;
    int y = kPadding;
    int rowHeight = 0;
    std::vector<GlyphRecord>& records = sheet.data.glyphs;
    for (const Rendered& r : glyphs) {
        GlyphRecord g;
        g.code = r.code;
        g.advance = r.advance;
        // A blank such as the space takes no room in the sheet. It still gets a record with its
        // advance and an empty rectangle, which keeps the two lists in step.
        if (r.width > 0 && r.height > 0) {
            g.offsetX = r.left;
            // `top` counts upwards from the baseline, the offset downwards from the ascent: with
            // an ascent of 15 and a top of 11 the glyph starts 4 pixels down. A glyph rising above
            // the ascent gets a negative offset.
            g.offsetY = ascent - r.top;
            // Has to be ruled out before wrapping, because a glyph wider than 254 pixels would not
            // fit a fresh row either.
            if (r.width + 2 * kPadding > kSheetWidth) {
                error = "byte " + std::to_string(r.code) + " is wider than the sheet";
                return false;
            }
            // At x = 240 a glyph 15 wide just fits, 240 + 15 + 1 = 256; one of 16 starts a new row
            // below the tallest glyph of this one.
            if (x + r.width + kPadding > kSheetWidth) {
                x = kPadding;
                y += rowHeight + kPadding;
                rowHeight = 0;
            }
            g.x = x;
            g.y = y;
            g.width = r.width;
            g.height = r.height;
            x += r.width + kPadding;
            rowHeight = std::max(rowHeight, r.height);
            sheet.lineHeight = std::max(sheet.lineHeight, g.height + g.offsetY);
        }
        records.push_back(g);
    }
    sheet.width = kSheetWidth;
    // The last row was never closed by a wrap, so its height is still to be added to y.
    sheet.height = y + rowHeight + kPadding;
    // Starting from zero leaves the padding between the glyphs empty, as the copying below touches
    // only their rectangles.
    sheet.coverage.assign(static_cast<std::size_t>(sheet.width) * sheet.height, 0);
    for (std::size_t i = 0; i < glyphs.size(); ++i) {
        const Rendered& r = glyphs[i];
        const GlyphRecord& g = records[i];
        for (int row = 0; row < g.height; ++row)
            std::copy_n(r.pixels.begin() + static_cast<std::ptrdiff_t>(row) * r.width, r.width,
                        sheet.coverage.begin() +
                            static_cast<std::ptrdiff_t>(g.y + row) * sheet.width + g.x);
    }

    // Kerning of every pair, rounded to whole pixels like the hinted advances.
    if (FT_HAS_KERNING(face.get())) {
        for (const Rendered& first : glyphs) {
            for (const Rendered& second : glyphs) {
                FT_Vector delta{0, 0};
                // Unfitted kerning arrives unrounded in 1/64 pixel, so the rounding is done here:
                // -70 becomes -1, while 20 becomes 0 and the pair is dropped. Order counts, so
                // each pair is asked both ways, some 47,500 calls for 218 glyphs.
                if (FT_Get_Kerning(face.get(), first.index, second.index, FT_KERNING_UNFITTED,
                                   &delta) != 0)
                    continue;
                int amount = static_cast<int>(std::lround(static_cast<double>(delta.x) / 64.0));
                if (amount == 0)
                    continue;
                sheet.data.kerning.push_back(
                    {first.code, second.code, std::clamp(amount, -128, 127)});
            }
        }
    }

    sheet.data.ascent = ascent;
    sheet.data.defaultPointSize = recipe.pointSize;
    return true;
}

}  // namespace AssetGen
