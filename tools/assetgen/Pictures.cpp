/*
 * Draws the game's pictures, group by group, with cairo and writes them as PNG files, from shapes
 * in code, one table of colours and the texts and levels in PictureInputs. MakePictures finds the
 * group's function in Steps, loads the fonts into Faces and hands both on in a Context; the
 * function fills a Canvas per picture, ends it with Context::Save and stops at the first failure.
 * Plants go through DrawPlant and DrawMark, which set the shared gUnit while one plant is drawn,
 * so two drawings must not run at once. ContactSheet stands apart: it reads finished PNG files
 * back onto one sheet.
 */
#include "tools/assetgen/Pictures.h"

#include <cairo-ft.h>
#include <cairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <tuple>

#include "tools/assetgen/PngWriter.h"

namespace AssetGen {

namespace {

// ---- The palette: every colour a picture uses comes from here ----
struct Rgb {
    // Parts from 0 to 1, as cairo takes them, not multiplied by any alpha; alpha travels
    // separately through Set.
    double r, g, b;
};
// Splits 0xRRGGBB into its three bytes and divides by 255; bits above the low 24 are ignored.
// 0xD8A72A gives 216, 167 and 42, so about 0.85, 0.65 and 0.16. As it is constexpr, the palette is
// ready before any code runs.
constexpr Rgb Hex(uint32_t v) {
    return {((v >> 16) & 255) / 255.0, ((v >> 8) & 255) / 255.0, (v & 255) / 255.0};
}
namespace Pal {
constexpr Rgb Leaf = Hex(0x6FA34A);
constexpr Rgb Moss = Hex(0x4E7A34);
constexpr Rgb Deep = Hex(0x2C4A22);
constexpr Rgb Hedge = Hex(0x1F3A1A);
constexpr Rgb Cream = Hex(0xF6EFD9);
constexpr Rgb Linen = Hex(0xE8DCC0);
constexpr Rgb Wheat = Hex(0xD9C79C);
constexpr Rgb Terracotta = Hex(0xC0623A);
constexpr Rgb Clay = Hex(0x9A4A2C);
constexpr Rgb Bark = Hex(0x4A3222);
constexpr Rgb Soil = Hex(0x6B4A32);
constexpr Rgb Sky = Hex(0xA9D3E8);
constexpr Rgb SkyDeep = Hex(0x6FAFD2);
constexpr Rgb Gold = Hex(0xD8A72A);
constexpr Rgb GoldLight = Hex(0xF3D57A);
constexpr Rgb Silver = Hex(0xC9CED3);
constexpr Rgb White = Hex(0xFFFFFF);
constexpr Rgb Grey = Hex(0x8E9489);
constexpr Rgb Shadow = Hex(0x000000);
// Person picks from these by (p / 2) % 4 and from the hair colours by (p * 3) % 5. The lengths are
// written out in those expressions, so a colour added here is not used, and one removed is read
// past the end, until they are changed too.
constexpr Rgb Skin[] = {Hex(0xF1C9A5), Hex(0xD9A47A), Hex(0xA8754E), Hex(0x7A5236)};
constexpr Rgb Hair[] = {Hex(0x3B2A1E), Hex(0x8A5A2B), Hex(0xC9A15A), Hex(0x6E6E6E), Hex(0x2A2A2A)};
// The main colours of the kinds of bed, far apart from each other.
constexpr Rgb Bed[] = {Hex(0xD8394A), Hex(0xF2C230), Hex(0x8E5BC4),
                       Hex(0xE9802A), Hex(0x3C8FD6), Hex(0x3FA34D)};
// One colour for each row of the sparkle sheet in Table, in row order. The sixth, white, belongs
// to row 5, the row drawn there as a soft glow, so the order matters.
constexpr Rgb Sparkle[] = {Hex(0xFFF4A0), Hex(0xFFD24A), Hex(0xFF8A8A), Hex(0xB0E0FF),
                           Hex(0xC8FFB0), Hex(0xFFFFFF), Hex(0xFFB0F0), Hex(0xFFC080),
                           Hex(0xD0B0FF), Hex(0xFFE070)};
// The plants (each bed's own colour first, then its details) and the level scenes.
constexpr Rgb DarkLeaf = Hex(0x2F5A2A);
// From here on many colours share a name with a drawing function further down (Tulip, Bean,
// Bunting, Scene). The namespace keeps them apart: Pal::Tulip is the colour, Tulip the function,
// so the prefix cannot be dropped.
constexpr Rgb Tulip = Hex(0xD8394A);
constexpr Rgb Daffodil = Hex(0xF2C230);
constexpr Rgb Daffodil2 = Hex(0xE9802A);
constexpr Rgb Daffodil3 = Hex(0xF2A030);
constexpr Rgb Carrot = Hex(0xEE8A2A);
constexpr Rgb Bean = Hex(0xE03A2A);
constexpr Rgb Bean2 = Hex(0x3E7F2E);
constexpr Rgb Bean3 = Hex(0x8CC060);
constexpr Rgb Potato = Hex(0xE6CF8C);
constexpr Rgb Herb = Hex(0x86C25A);
constexpr Rgb Herb2 = Hex(0xA8BC96);
constexpr Rgb Herb3 = Hex(0x6F9A4A);
constexpr Rgb Herb4 = Hex(0xE0A0D0);
constexpr Rgb Lavender = Hex(0x8A6CC8);
constexpr Rgb Lavender2 = Hex(0x9AB08A);
constexpr Rgb Chive = Hex(0xE8A2DA);
constexpr Rgb Apple = Hex(0xC8302C);
constexpr Rgb Pear = Hex(0xC8D24A);
constexpr Rgb Berry = Hex(0xD83040);
constexpr Rgb Berry2 = Hex(0xC83A6A);
constexpr Rgb Berry3 = Hex(0x4A5AB0);
constexpr Rgb BerryMark = Hex(0x5A3A9A);
constexpr Rgb Crocus = Hex(0xB48CE8);
constexpr Rgb Crocus2 = Hex(0x7A50B0);
constexpr Rgb Hyacinth = Hex(0x2A4AB8);
constexpr Rgb Woodland = Hex(0x5A6AD8);
constexpr Rgb Woodland2 = Hex(0xF3E27A);
constexpr Rgb Woodland3 = Hex(0xE9A02A);
constexpr Rgb Marrow = Hex(0x2F6A2A);
constexpr Rgb Pumpkin = Hex(0xE8731E);
constexpr Rgb Onion = Hex(0xE9C98A);
constexpr Rgb Onion2 = Hex(0xC0924A);
constexpr Rgb Root = Hex(0x8E2A5A);
constexpr Rgb Root2 = Hex(0xF2ECE8);
constexpr Rgb Root3 = Hex(0xA0509A);
constexpr Rgb Root4 = Hex(0xEEDCA8);
constexpr Rgb Cabbage = Hex(0x4F8A7A);
constexpr Rgb Cabbage2 = Hex(0x6FB0A0);
constexpr Rgb CabbageMark = Hex(0x3F7A6A);
constexpr Rgb Leek = Hex(0x4A8A6A);
constexpr Rgb Leek2 = Hex(0xF4F1E0);
constexpr Rgb Leek3 = Hex(0xD8E8B0);
constexpr Rgb Salad = Hex(0x9ACD5A);
constexpr Rgb Salad2 = Hex(0xB8DC7A);
constexpr Rgb Salad3 = Hex(0xC8303A);
constexpr Rgb Salad4 = Hex(0xD83A2A);
constexpr Rgb Rose = Hex(0xC02040);
constexpr Rgb Rose2 = Hex(0x80102A);
constexpr Rgb RoseMark = Hex(0x70102A);
constexpr Rgb Fuchsia = Hex(0xE04A7A);
constexpr Rgb Fuchsia2 = Hex(0xB04AC0);
constexpr Rgb Geranium = Hex(0x4E7A34);
constexpr Rgb Geranium2 = Hex(0xF07050);
constexpr Rgb Succulent = Hex(0x6FA0A0);
constexpr Rgb Succulent2 = Hex(0x8FC0B8);
constexpr Rgb Succulent3 = Hex(0xB8DCD0);
constexpr Rgb Succulent4 = Hex(0x5F9A5A);
constexpr Rgb Succulent5 = Hex(0xF07090);
constexpr Rgb Succulent6 = Hex(0x7AAA8A);
constexpr Rgb SucculentMark = Hex(0x4F9AA8);
constexpr Rgb Hellebore = Hex(0x9A3A6A);
constexpr Rgb Hellebore2 = Hex(0xD8E080);
constexpr Rgb Snowdrop = Hex(0x8AAA9A);
constexpr Rgb Snowdrop2 = Hex(0xF4F7FA);
constexpr Rgb SnowdropMark = Hex(0xE8EEF4);
constexpr Rgb Jasmine = Hex(0xF2D23A);
constexpr Rgb WinterVeg = Hex(0xA8C07A);
constexpr Rgb WinterVeg2 = Hex(0x7AAA4A);
constexpr Rgb WinterVeg3 = Hex(0x3A6A4A);
constexpr Rgb WinterVeg4 = Hex(0x5A8A3A);
constexpr Rgb WinterVeg5 = Hex(0xF4EEDC);
constexpr Rgb Evergreen = Hex(0x1F5A3A);
constexpr Rgb Evergreen2 = Hex(0xD02A2A);
constexpr Rgb Evergreen3 = Hex(0x3A7A4A);
constexpr Rgb SweetPea = Hex(0xE8A0D0);
constexpr Rgb SweetPea2 = Hex(0xC870B0);
constexpr Rgb Dahlia = Hex(0xB4187A);
constexpr Rgb Dahlia2 = Hex(0xD0508E);
constexpr Rgb Cottage = Hex(0xC070C0);
constexpr Rgb Cottage2 = Hex(0x4A6AE0);
constexpr Rgb Cottage3 = Hex(0x2A3A90);
constexpr Rgb Cottage4 = Hex(0xE0302A);
constexpr Rgb Lily = Hex(0xFFFFFF);
constexpr Rgb Bunting = Hex(0x3C8FD6);
constexpr Rgb Bunting2 = Hex(0xF6EFD9);
constexpr Rgb Scene = Hex(0xCFE6F0);
constexpr Rgb Scene2 = Hex(0x8CC4E4);
constexpr Rgb Scene3 = Hex(0xDCEFF6);
constexpr Rgb Scene4 = Hex(0xF4B8C8);
constexpr Rgb Scene5 = Hex(0xF6CF7A);
constexpr Rgb Scene6 = Hex(0xFFE8A0);
constexpr Rgb Scene7 = Hex(0xD9A84A);
constexpr Rgb Scene8 = Hex(0xA8772A);
constexpr Rgb Scene9 = Hex(0xE9C25A);
constexpr Rgb Scene10 = Hex(0xC0462A);
constexpr Rgb Scene11 = Hex(0xE08A2A);
constexpr Rgb Scene12 = Hex(0x8A6A4A);
constexpr Rgb Scene13 = Hex(0xCDEAEA);
constexpr Rgb Scene14 = Hex(0x8FA8C0);
constexpr Rgb Scene15 = Hex(0xDCE6EE);
constexpr Rgb Scene16 = Hex(0x3F7A44);
}  // namespace Pal

// ---- A picture being drawn ----
class Canvas {
public:
    // A new cairo image surface starts fully transparent, so whatever a picture leaves unpainted
    // stays see-through unless it is saved as opaque. Sizes are in pixels.
    Canvas(int w, int h) : w_(w), h_(h) {
        surface_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
        cr = cairo_create(surface_);
    }
    // Gives back the context first and then this object's hold on the surface. Both are plain
    // pointers, so a Canvas is passed by reference: a copy would give them back twice.
    ~Canvas() {
        cairo_destroy(cr);
        cairo_surface_destroy(surface_);
    }
    int W() const { return w_; }
    int H() const { return h_; }
    // Every pixel either opaque or fully transparent: a picture that is drawn again
    // over itself (a pop-up repainting without what lies beneath) must not darken
    // where it is partly see-through.
    void HardenAlpha() {
        // Cairo may still hold drawing back. The flush brings the pixels up to date before they
        // are read and changed directly, and the mark_dirty at the end tells cairo that they
        // changed behind its back.
        cairo_surface_flush(surface_);
        uint8_t* data = cairo_image_surface_get_data(surface_);
        int stride = cairo_image_surface_get_stride(surface_);
        for (int y = 0; y < h_; ++y)
            for (int x = 0; x < w_; ++x) {
                // The stride is in bytes and may be larger than 4 * w_, so rows are found by it
                // and not by the width. A pixel is one 32-bit number with alpha in the top 8 bits,
                // so the shifts below hold whatever the machine's byte order.
                auto* p = reinterpret_cast<uint32_t*>(data + y * stride + x * 4);
                unsigned a = *p >> 24;
                // The cut lies at half cover: alpha 127 becomes a clear pixel, alpha 128 a solid
                // one. It also keeps a zero alpha away from the division below.
                if (a < 128) {
                    *p = 0;
                    continue;
                }
                // Cairo stores colours multiplied by alpha; this divides it out again with
                // rounding, so that a pixel made solid does not turn dark. With alpha 200 and a
                // stored 100 it gives (25500 + 100) / 200 = 128. The minimum holds a channel
                // stored slightly above its alpha to 255.
                auto full = [a](unsigned c) { return std::min(255u, (c * 255 + a / 2) / a); };
                *p = 0xFF000000u | full((*p >> 16) & 255) << 16 | full((*p >> 8) & 255) << 8 |
                     full(*p & 255);
            }
        cairo_surface_mark_dirty(surface_);
    }
    // Un-premultiplied with rounding; fully transparent pixels all 0.
    bool Save(const std::string& path, bool opaque, std::string& error) {
        // As in HardenAlpha, pending drawing has to land in the pixels before they are read;
        // nothing is changed here, so no mark_dirty follows.
        cairo_surface_flush(surface_);
        const uint8_t* data = cairo_image_surface_get_data(surface_);
        int stride = cairo_image_surface_get_stride(surface_);
        // Starts as all zeros, which is why the loop can simply skip a fully transparent pixel.
        // The product is taken in size_t so that it does not overflow int for a large picture.
        std::vector<uint8_t> rgba(std::size_t(w_) * h_ * 4, 0);
        for (int y = 0; y < h_; ++y)
            for (int x = 0; x < w_; ++x) {
                uint32_t p = *reinterpret_cast<const uint32_t*>(data + y * stride + x * 4);
                unsigned a = p >> 24;
                uint8_t* out = &rgba[(std::size_t(y) * w_ + x) * 4];
                // An opaque picture takes the stored colours as they are and drops the alpha.
                // Where a pixel was partly clear its colour has already been scaled down by alpha,
                // so it would come out as if laid on black: this is meant for pictures whose whole
                // area was painted first, as by Garden.
                if (opaque) {
                    out[0] = (p >> 16) & 255;
                    out[1] = (p >> 8) & 255;
                    out[2] = p & 255;
                    out[3] = 255;
                    continue;
                }
                // Skipping here leaves the zeros in place and avoids dividing by an alpha of 0.
                if (a == 0)
                    continue;
                // The same rounding division as in HardenAlpha, but the alpha is kept. Alpha 128
                // with a stored red of 64 gives (16320 + 64) / 128 = 128: half-clear,
                // half-strength red.
                out[0] = uint8_t(std::min(255u, (((p >> 16) & 255) * 255 + a / 2) / a));
                out[1] = uint8_t(std::min(255u, (((p >> 8) & 255) * 255 + a / 2) / a));
                out[2] = uint8_t(std::min(255u, ((p & 255) * 255 + a / 2) / a));
                out[3] = uint8_t(a);
            }
        std::error_code code;
        // Makes the missing folders above the file; one that is already there is no error. Passing
        // `code` keeps this call from throwing, and the result of the save is that of writing the
        // PNG.
        std::filesystem::create_directories(std::filesystem::path(path).parent_path(), code);
        return WritePngRgba(path, w_, h_, rgba, error);
    }
    // Open to the drawing functions, which take the bare context. It belongs to the Canvas and is
    // gone with it.
    cairo_t* cr;

private:
    int w_, h_;
    cairo_surface_t* surface_;
};

// Makes one flat colour the source for the next fill or stroke, replacing any pattern set before.
// It stays the source until something else is set, and some drawings below count on that.
void Set(cairo_t* cr, Rgb c, double alpha = 1.0) {
    cairo_set_source_rgba(cr, c.r, c.g, c.b, alpha);
}
// Walks from a (t = 0) to b (t = 1), channel by channel. Panel's light edge uses t = 0.18 towards
// white, so a channel of 0.5 becomes 0.59. t is not limited, so values outside 0..1 overshoot.
Rgb Mix(Rgb a, Rgb b, double t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

// Adds a closed rounded rectangle to the current path, clockwise from the top right corner. Just
// the four quarter circles are given: cairo_arc draws a straight line from the point before to its
// start, which makes the sides. The new sub-path stops a line from an earlier shape, so two of
// these can share a path, as in the tip frame. r may be at most half the shorter side.
void RoundedPath(cairo_t* cr, double x, double y, double w, double h, double r) {
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
    cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
    cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

// The one panel of every group: lit from the top left, a 1-pixel dark outline. A panel
// that is cut and stretched sideways takes its light from straight above (lightRun 0),
// so that every middle column matches.
void Panel(cairo_t* cr, double x, double y, double w, double h, double r, Rgb fill,
           Rgb outline = Pal::Bark, double alpha = 1.0, double lightRun = 0.4) {
    // A 1-pixel line is centred on its path, so the path runs through the middles of the edge
    // pixels. For a card of 50 the sides lie at 0.5 and 49.5 and the line fills columns 0 and 49
    // exactly; on whole numbers it would smear over two columns and half of it would fall outside.
    RoundedPath(cr, x + 0.5, y + 0.5, w - 1, h - 1, r);
    // The gradient runs from the top left corner to a point lightRun of the width across at the
    // bottom: for 50 x 70 and 0.4, from (0, 0) to (20, 70). With lightRun 0 it is upright and a
    // row has one colour from side to side.
    cairo_pattern_t* light = cairo_pattern_create_linear(x, y, x + w * lightRun, y + h);
    Rgb top = Mix(fill, Pal::White, 0.18), bottom = Mix(fill, Pal::Shadow, 0.10);
    cairo_pattern_add_color_stop_rgba(light, 0, top.r, top.g, top.b, alpha);
    cairo_pattern_add_color_stop_rgba(light, 1, bottom.r, bottom.g, bottom.b, alpha);
    cairo_set_source(cr, light);
    // Keeps the path for the outline that follows; a plain fill would clear it. The context has
    // its own hold on the gradient, so ours can be released right after.
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(light);
    Set(cr, outline, alpha);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
}

// Fills the current path and outlines it in bark brown, 1 pixel.
void FillOutlined(cairo_t* cr, Rgb c) {
    // Uses up the path and leaves bark as the source and 1 as the line width. The width is in the
    // units of the current scaling, so scaled plants use Outline instead.
    Set(cr, c);
    cairo_fill_preserve(cr);
    Set(cr, Pal::Bark);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
}

// Expects an empty path: cairo_arc would join the circle to a current point with a straight line.
// The fill empties the path again, so calls can follow one another.
void Circle(cairo_t* cr, double x, double y, double r, Rgb c, double alpha = 1.0) {
    cairo_arc(cr, x, y, r, 0, 2 * M_PI);
    Set(cr, c, alpha);
    cairo_fill(cr);
}

void OutlinedCircle(cairo_t* cr, double x, double y, double r, Rgb c) {
    cairo_arc(cr, x, y, r, 0, 2 * M_PI);
    FillOutlined(cr, c);
}

// ---- Text through cairo's FreeType backend ----
class Faces {
public:
    // The library must be open before Load can use it. A face that does not load leaves its
    // pointer null; Words then draws nothing, and MakePictures turns that into an error before any
    // picture is made.
    explicit Faces(const PictureInputs& in) {
        FT_Init_FreeType(&library_);
        sansBold = Load(in.sansBold);
        sans = Load(in.sans);
        serifBold = Load(in.serifBold);
    }
    // Undone in the reverse order of use: first the cairo faces, which read from the FreeType
    // faces, then those, and last the library they belong to. Text must not be drawn with these
    // pointers after this, so a Faces has to outlive the drawing done with it.
    ~Faces() {
        for (auto& [face, cairoFace] : loaded_)
            cairo_font_face_destroy(cairoFace);
        for (auto& [face, cairoFace] : loaded_)
            FT_Done_Face(face);
        FT_Done_FreeType(library_);
    }
    cairo_font_face_t* sansBold = nullptr;
    cairo_font_face_t* sans = nullptr;
    cairo_font_face_t* serifBold = nullptr;

private:
    // Returns null for an empty path or a file FreeType cannot open, and keeps nothing in that
    // case. A face that does open goes into loaded_ with its cairo partner, since both have to be
    // released by hand; the pointer returned is borrowed from there.
    cairo_font_face_t* Load(const std::string& path) {
        FT_Face face;
        if (path.empty() || FT_New_Face(library_, path.c_str(), 0, &face) != 0)
            return nullptr;
        cairo_font_face_t* cairoFace = cairo_ft_font_face_create_for_ft_face(face, 0);
        loaded_.emplace_back(face, cairoFace);
        return cairoFace;
    }
    FT_Library library_;
    std::vector<std::pair<FT_Face, cairo_font_face_t*>> loaded_;
};

enum class Align { Left, Centre };

// x is the left end or the middle of the line, by `align`, and y is the baseline, not the top. The
// letters are taken as a path, not painted as glyphs, so that they can be stroked as well as
// filled.
void Words(cairo_t* cr, cairo_font_face_t* face, double size, const std::string& text, double x,
           double y, Rgb colour, Align align = Align::Left, Rgb* outline = nullptr) {
    if (!face)
        return;
    cairo_set_font_face(cr, face);
    cairo_set_font_size(cr, size);
    cairo_font_options_t* options = cairo_font_options_create();
    // Without hinting the letters keep their drawn shape and their widths are not rounded to whole
    // pixels, so centring works on the true width and large and small sizes look alike.
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_set_font_options(cr, options);
    cairo_font_options_destroy(options);
    cairo_text_extents_t e;
    cairo_text_extents(cr, text.c_str(), &e);
    // Uses the advance, the room the text takes in a line, not the inked box. An advance of 60
    // centred on 400 starts at 370.
    if (align == Align::Centre)
        x -= e.x_advance / 2;
    cairo_move_to(cr, x, y);
    cairo_text_path(cr, text.c_str());
    // The outline goes down first and the fill covers its inner half. At size 120 the line is 10
    // wide and about 5 shows round the letters; in the other order it would eat into them. Small
    // text gets at least 1.5.
    if (outline) {
        Set(cr, *outline);
        cairo_set_line_width(cr, std::max(1.5, size / 12));
        cairo_stroke_preserve(cr);
    }
    Set(cr, colour);
    cairo_fill(cr);
}

// ---- Icons: the silhouettes of the kinds of bed and the bonus cards ----
// A ring of petals with one outline round them all: lines between petals of one colour
// would be single pixels at the small sizes.
void Petals(cairo_t* cr, double cx, double cy, double r, int n, double pr, Rgb c) {
    // First pass: the outlines of the whole ring. Second pass: the fills, which cover the outlines
    // that lie inside neighbouring petals. What stays is the outer half of the 2-pixel line, so 1
    // pixel round the whole flower. One pass would leave lines between the petals.
    for (int pass = 0; pass < 2; ++pass)
        for (int i = 0; i < n; ++i) {
            // Petals are spread evenly over the circle; taking off a quarter turn puts petal 0
            // straight up, as y grows downwards.
            double a = 2 * M_PI * i / n - M_PI / 2;
            cairo_new_sub_path(cr);
            cairo_arc(cr, cx + std::cos(a) * r, cy + std::sin(a) * r, pr, 0, 2 * M_PI);
            if (pass == 0) {
                Set(cr, Pal::Bark);
                cairo_set_line_width(cr, 2);
                cairo_stroke(cr);
            } else {
                Set(cr, c);
                cairo_fill(cr);
            }
        }
}

// The leaf of the card and bonus backs and the maker's splash.
void LeafIcon(cairo_t* cr, double cx, double cy, double s) {
    // The leaf is drawn about the origin and then moved and turned by 0.5 radians, about 29
    // degrees clockwise. s is roughly half its length: the tips lie 0.95 s from the centre. The
    // restore keeps the turn from reaching what the caller draws next.
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_rotate(cr, 0.5);
    cairo_move_to(cr, 0, -s * 0.95);
    cairo_curve_to(cr, s * 0.55, -s * 0.4, s * 0.45, s * 0.6, 0, s * 0.95);
    cairo_curve_to(cr, -s * 0.45, s * 0.6, -s * 0.55, -s * 0.4, 0, -s * 0.95);
    FillOutlined(cr, Pal::Leaf);
    cairo_move_to(cr, 0, -s * 0.8);
    cairo_line_to(cr, 0, s * 0.8);
    // The vein has no width of its own: it takes the 1 pixel FillOutlined has just set.
    Set(cr, Pal::Deep, 0.7);
    cairo_stroke(cr);
    cairo_restore(cr);
}

// ---- Plants: every kind of bed drawn as itself ----
// A plant is drawn in a box of 32 x 44 units (its ground at the bottom), scaled to
// its place; `gUnit` is the pixels per unit, so outlines stay one pixel and stems two
// at any size.
double gUnit = 1;
// Turns a width in pixels into plant units, which the scaling then turns back. At 0.56 pixels per
// unit Px(1) is about 1.79 units, and 1.79 x 0.56 is 1 pixel again.
double Px(double pixels) {
    return pixels / gUnit;
}
// FillOutlined for the scaled plant boxes: the width goes through Px, or the outline of a small
// plant would shrink with it. Outside a plant gUnit is 1 and the two do the same.
void Outline(cairo_t* cr, Rgb c) {
    Set(cr, c);
    cairo_fill_preserve(cr);
    Set(cr, Pal::Bark);
    cairo_set_line_width(cr, Px(1));
    cairo_stroke(cr);
}
// A closed path from a point and the curves on from it (three points each).
void CurvedShape(cairo_t* cr, std::initializer_list<double> xy) {
    const double* p = xy.begin();
    cairo_move_to(cr, p[0], p[1]);
    // Takes six numbers a curve after the two of the start: 14 numbers are a start and two curves.
    // Numbers left over at the end that do not make a full curve are ignored, so a missing one
    // drops a whole curve without a message.
    for (std::size_t i = 2; i + 5 < xy.size(); i += 6)
        cairo_curve_to(cr, p[i], p[i + 1], p[i + 2], p[i + 3], p[i + 4], p[i + 5]);
    cairo_close_path(cr);
}
// Bends a unit circle into the ellipse by scaling. The restore comes before the caller fills or
// strokes: the path keeps its shape, but the line is drawn unscaled and so equally wide all round.
// rx and ry must not be 0, as cairo cannot undo such a scaling. `turn` is in radians, clockwise.
void EllipsePath(cairo_t* cr, double cx, double cy, double rx, double ry, double turn = 0) {
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_rotate(cr, turn);
    cairo_scale(cr, rx, ry);
    cairo_new_sub_path(cr);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_restore(cr);
}
void Oval(cairo_t* cr, double cx, double cy, double rx, double ry, Rgb c, double turn = 0) {
    EllipsePath(cr, cx, cy, rx, ry, turn);
    Outline(cr, c);
}
void Dot(cairo_t* cr, double cx, double cy, double r, Rgb c) {
    Oval(cr, cx, cy, r, r, c);
}
// A stem or twig, two pixels wide unless asked otherwise: a line (two points), a
// curve bent towards one control point (three) or a curve with two (four).
void Twig(cairo_t* cr, std::initializer_list<double> xy, double pixels = 2, Rgb c = Pal::Moss) {
    const double* p = xy.begin();
    // The count alone decides the kind of line, so a wrong one is a slip in a drawing below.
    // Stopping the tool shows it at once instead of reading past the end of the list or drawing a
    // wrong picture.
    if (xy.size() != 4 && xy.size() != 6 && xy.size() != 8) {
        std::fprintf(stderr, "assetgen: a twig of %zu numbers\n", xy.size());
        std::abort();
    }
    cairo_move_to(cr, p[0], p[1]);
    if (xy.size() == 4) {
        cairo_line_to(cr, p[2], p[3]);
    } else if (xy.size() == 6) {
        // The one control point as the two of a cubic curve that draws the same bend.
        cairo_curve_to(cr, p[0] + (p[2] - p[0]) * 2 / 3, p[1] + (p[3] - p[1]) * 2 / 3,
                       p[4] + (p[2] - p[4]) * 2 / 3, p[5] + (p[3] - p[5]) * 2 / 3, p[4], p[5]);
    } else {
        cairo_curve_to(cr, p[2], p[3], p[4], p[5], p[6], p[7]);
    }
    Set(cr, c);
    cairo_set_line_width(cr, Px(pixels));
    // Round ends let twigs that meet at a point join without a notch. The setting stays on the
    // context after this call; DrawPlant's and DrawMark's restore takes it off again.
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_stroke(cr);
}
// A pointed leaf from (x0, y0) to (x1, y1), `w` wide, bent by `bend`.
void LeafShape(cairo_t* cr, double x0, double y0, double x1, double y1, double w, Rgb c = Pal::Leaf,
               double bend = 0) {
    // The two ends must differ, since the length is divided by next.
    double dx = x1 - x0, dy = y1 - y0, len = std::hypot(dx, dy);
    // The unit vector at right angles to the leaf. For a leaf going straight up, from (16, 44) to
    // (16, 18), it is (1, 0), so a positive bend leans the leaf to the right.
    double nx = -dy / len, ny = dx / len;
    double mx = (x0 + x1) / 2 + nx * bend, my = (y0 + y1) / 2 + ny * bend;
    // Out along one side and back along the other. Both control points of a side sit at one spot,
    // and such a curve comes three quarters of the way to it: with w = 4 the leaf reaches 3 units
    // to either side of its middle line, and a bend of 2 shifts its middle by 1.5.
    CurvedShape(cr, {x0, y0, mx + nx * w, my + ny * w, mx + nx * w, my + ny * w, x1, y1,
                     mx - nx * w, my - ny * w, mx - nx * w, my - ny * w, x0, y0});
    Outline(cr, c);
}
// A closed polygon of points (x, y, ...).
void Shape(cairo_t* cr, const std::vector<double>& xy, Rgb c) {
    // Needs at least one point, as the first pair is read unchecked. The closing line back to it
    // is added by cairo, so the list need not repeat it.
    cairo_move_to(cr, xy[0], xy[1]);
    for (std::size_t i = 2; i + 1 < xy.size(); i += 2)
        cairo_line_to(cr, xy[i], xy[i + 1]);
    cairo_close_path(cr);
    Outline(cr, c);
}
// A star of n points between radii r and inner, its first point at angle a0.
void StarShape(cairo_t* cr, double cx, double cy, int n, double r, double inner, Rgb c,
               double a0 = -M_PI / 2) {
    // Walks 2 n corners at equal angles, outer ones at even steps and inner ones at odd. Five
    // points make ten corners 36 degrees apart. With `inner` close to r the star turns into a
    // ragged ball, which is how the chive heads are made.
    std::vector<double> xy;
    for (int i = 0; i < 2 * n; ++i) {
        double a = a0 + i * M_PI / n, rr = i % 2 ? inner : r;
        xy.push_back(cx + std::cos(a) * rr);
        xy.push_back(cy + std::sin(a) * rr);
    }
    Shape(cr, xy, c);
}
// A flower of n round petals with one outline round them all, and a centre.
void RoundFlower(cairo_t* cr, double cx, double cy, int n, double r, double pr, Rgb c, Rgb centre,
                 double cr0) {
    // The two passes of Petals, with widths through Px so that they hold at a plant's scale. They
    // are separate functions because Petals draws in plain pixels.
    for (int pass = 0; pass < 2; ++pass)
        for (int i = 0; i < n; ++i) {
            double a = 2 * M_PI * i / n - M_PI / 2;
            cairo_new_sub_path(cr);
            cairo_arc(cr, cx + std::cos(a) * r, cy + std::sin(a) * r, pr, 0, 2 * M_PI);
            if (pass == 0) {
                Set(cr, Pal::Bark);
                cairo_set_line_width(cr, Px(2));
                cairo_stroke(cr);
            } else {
                Set(cr, c);
                cairo_fill(cr);
            }
        }
    // cr0 is the radius of the centre, not a context; 0 leaves the centre out, as the small marks
    // do where it would be a speck.
    if (cr0 > 0)
        Dot(cr, cx, cy, cr0, centre);
}
// A pot for the potted plants.
void Pot(cairo_t* cr) {
    // The rim is painted after the body and overlaps its top edge. Plants in a pot call this
    // first, so that their leaves and stems start in front of the rim.
    Shape(cr, {7, 33, 25, 33, 23, 44, 9, 44}, Pal::Terracotta);
    cairo_rectangle(cr, 6, 31, 20, 4);
    Outline(cr, Pal::Clay);
}
// A low mound across the full width of the box. Its control points are at 38, but the curve rises
// to about 39.5. What is drawn before it looks buried, what comes after stands in front.
void Soil(cairo_t* cr) {
    cairo_move_to(cr, 1, 44);
    cairo_curve_to(cr, 4, 38, 28, 38, 31, 44);
    cairo_close_path(cr);
    Outline(cr, Pal::Soil);
}

// One row of the table in Plants. `draw` works in a box of 32 x 44 units and `mark` in one of 10 x
// 10; both expect DrawPlant or DrawMark to have set the scaling and gUnit, and should not be
// called directly.
struct PlantKind {
    const char* name;
    Rgb colour;  // the bed's colour: its corner mark and its tint
    // Its picture: member is the plant of a collection (0 for a set).
    void (*draw)(cairo_t* cr, int member);
    // Its small mark, in a box of 10 x 10 units.
    void (*mark)(cairo_t* cr);
};

constexpr Rgb kDark = Pal::DarkLeaf;  // dark foliage

// Painted from back to front, as the plants after it are: the cup comes last and hides the top of
// the stem. Kinds with a nameless second parameter are sets and look the same whatever the member.
void Tulip(cairo_t* cr, int) {
    Twig(cr, {16, 44, 16, 18});
    LeafShape(cr, 16, 43, 5, 22, 4, Pal::Leaf, -2);
    LeafShape(cr, 16, 41, 27, 25, 3.5, Pal::Leaf, 2);
    cairo_move_to(cr, 8, 6);
    cairo_line_to(cr, 12, 12);
    cairo_line_to(cr, 16, 4);
    cairo_line_to(cr, 20, 12);
    cairo_line_to(cr, 24, 6);
    cairo_curve_to(cr, 26, 18, 22, 22, 16, 22);
    cairo_curve_to(cr, 10, 22, 6, 18, 8, 6);
    Outline(cr, Pal::Tulip);
}
void TulipMark(cairo_t* cr) {
    cairo_move_to(cr, 1, 1);
    cairo_line_to(cr, 3.5, 4);
    cairo_line_to(cr, 5, 0.5);
    cairo_line_to(cr, 6.5, 4);
    cairo_line_to(cr, 9, 1);
    cairo_curve_to(cr, 10, 8, 8, 9.5, 5, 9.5);
    cairo_curve_to(cr, 2, 9.5, 0, 8, 1, 1);
    Outline(cr, Pal::Tulip);
}
void Daffodil(cairo_t* cr, int) {
    LeafShape(cr, 13, 44, 7, 18, 2);
    LeafShape(cr, 19, 44, 26, 20, 2);
    Twig(cr, {16, 44, 16, 20});
    StarShape(cr, 16, 14, 6, 12, 6.5, Pal::Daffodil);
    Dot(cr, 16, 14, 5, Pal::Daffodil2);
    Dot(cr, 16, 14, 2.5, Pal::Daffodil3);
}
void DaffodilMark(cairo_t* cr) {
    StarShape(cr, 5, 5, 6, 5.2, 3.6, Pal::Daffodil);
    Dot(cr, 5, 5, 1.2, Pal::Daffodil2);
}
void Carrot(cairo_t* cr, int) {
    LeafShape(cr, 14, 15, 5, 1, 3);
    LeafShape(cr, 16, 15, 16, 0, 3);
    LeafShape(cr, 18, 15, 27, 2, 3);
    CurvedShape(cr, {8, 14, 8, 24, 14, 36, 16, 44, 18, 36, 24, 24, 24, 14});
    Outline(cr, Pal::Carrot);
    // The marks start further in as the root narrows: at y = 20 from x = 11.2, at 27 from 12.6 and
    // at 34 from 14, where the last is little more than a dot.
    for (double y : {20.0, 27.0, 34.0})
        Twig(cr, {10 + (y - 14) * 0.2, y, 14, y + 1}, 1.5, Pal::Clay);
}
void CarrotMark(cairo_t* cr) {
    Shape(cr, {3.5, 2.5, 5, 0, 6.5, 2.5}, Pal::Leaf);
    Shape(cr, {0.3, 2.5, 9.7, 2.5, 5, 10}, Pal::Carrot);
}
void Bean(cairo_t* cr, int member) {
    // Runner beans climb a cane with scarlet flowers and hang long flat pods; broad
    // beans stand upright with fat pods full of bumps; French beans are a low bush
    // of thin round pods in pairs.
    if (member == 0) {
        cairo_rectangle(cr, 4, 0, 3, 44);
        Outline(cr, Pal::Wheat);
        Twig(cr, {6, 44, 20, 34, -4, 20, 12, 2});
        LeafShape(cr, 8, 12, 18, 8, 3.5);
        LeafShape(cr, 8, 26, 20, 24, 3.5);
        for (double y : {5.0, 18.0})
            StarShape(cr, 25, y, 5, 3.5, 2, Pal::Bean);
        LeafShape(cr, 12, 14, 14, 43, 2.5, Pal::Bean2, 3);
        LeafShape(cr, 19, 28, 22, 44, 2.2, Pal::Bean2, -2);
    } else if (member == 1) {
        Twig(cr, {16, 44, 16, 2}, 3);
        LeafShape(cr, 16, 10, 6, 4, 3);
        LeafShape(cr, 16, 10, 26, 4, 3);
        // side is -1 and then 1, so that one body of code draws the left and the right pod as
        // mirror images.
        for (int side = -1; side <= 1; side += 2) {
            double x = 16 + side * 8;
            EllipsePath(cr, x, 28, 5.5, 13, side * 0.15);
            Outline(cr, Pal::Bean2);
            for (double y : {21.0, 28.0, 35.0})
                Dot(cr, x + side * (y - 28) * 0.15, y, 2.5, Pal::Bean3);
        }
    } else {
        Soil(cr);
        for (int i = 0; i < 5; ++i) {
            // Five angles from 0.15 to 0.85 of a half turn, even about the middle: the third is
            // 0.5, a leaf straight up to y = 18. The leaves are longer upwards (20) than sideways
            // (15), which makes the bush tall in the middle.
            double a = M_PI * (0.15 + 0.175 * i);
            LeafShape(cr, 16, 38, 16 - std::cos(a) * 15, 38 - std::sin(a) * 20, 4, Pal::Leaf);
        }
        for (int i = 0; i < 4; ++i)
            LeafShape(cr, 9 + i * 5, 22, 7 + i * 5.5, 41, 1.4, Pal::Bean2, i % 2 ? 2 : -2);
    }
}
void BeanMark(cairo_t* cr) {
    LeafShape(cr, 0.3, 1.5, 9.7, 8.5, 4, Pal::Bean2, -1.5);
}
void Potato(cairo_t* cr, int) {
    LeafShape(cr, 16, 20, 6, 4, 4);
    LeafShape(cr, 16, 20, 26, 4, 4);
    LeafShape(cr, 16, 20, 16, 2, 3.5);
    Soil(cr);
    Oval(cr, 13, 29, 11, 8.5, Pal::Potato, -0.2);
    Oval(cr, 24, 37, 6.5, 5, Pal::Potato, 0.3);
    for (auto [x, y] : {std::pair{9.0, 27.0}, {15.0, 31.0}, {18.0, 25.0}, {24.0, 37.0}})
        Dot(cr, x, y, 1, Pal::Soil);
}
void PotatoMark(cairo_t* cr) {
    Oval(cr, 5, 5.5, 4.5, 3.5, Pal::Potato, -0.3);
    Dot(cr, 3.5, 5, 0.8, Pal::Soil);
}
void Herb(cairo_t* cr, int member) {
    Rgb green = Pal::Herb;
    // As with the other collections, the last kind is under `default`, so a member number past the
    // end repeats it instead of drawing nothing.
    switch (member) {
        case 0:  // parsley: curly tufts on three stalks
            for (int i = 0; i < 3; ++i) {
                // The tufts stand at x = 7, 16 and 25, the middle one at y = 6 and the others at
                // 14, so that the bunch is rounded on top.
                double x = 7 + i * 9, y = 10 + (i == 1 ? -4 : 4);
                Twig(cr, {16, 44, x, y + 4});
                for (int j = 0; j < 5; ++j) {
                    double a = j * 2 * M_PI / 5;
                    Dot(cr, x + std::cos(a) * 3.5, y + std::sin(a) * 3, 3, green);
                }
            }
            break;
        case 1:  // mint: pairs of broad leaves up a square stem
            Twig(cr, {16, 44, 16, 3}, 2.5);
            for (int i = 0; i < 3; ++i) {
                // Going up, the pairs sit at y = 36, 25 and 14 and reach 9, 7 and 5 units out, so
                // the plant tapers to the single leaf at its tip.
                double y = 36 - i * 11, w = 9 - i * 2;
                LeafShape(cr, 16, y, 16 - w, y - 6, 3.5 - i * 0.5, green);
                LeafShape(cr, 16, y, 16 + w, y - 6, 3.5 - i * 0.5, green);
            }
            LeafShape(cr, 16, 6, 16, 0, 2, green);
            break;
        case 2:  // sage: soft grey leaves in a fan
            for (int i = 0; i < 5; ++i) {
                double a = M_PI * (0.1 + 0.2 * i);
                Oval(cr, 16 - std::cos(a) * 10, 40 - std::sin(a) * 18, 3.5, 7.5, Pal::Herb2,
                     -(a - M_PI / 2));
            }
            break;
        default:  // thyme: a low mound of tiny leaves with pink flowers
            cairo_move_to(cr, 2, 44);
            cairo_curve_to(cr, 2, 24, 30, 24, 30, 44);
            cairo_close_path(cr);
            Outline(cr, Pal::Herb3);
            for (int i = 0; i < 7; ++i)
                Dot(cr, 5 + i * 3.7, 30 + (i % 2) * 3 - (i == 3 ? 4 : 0), 1.8, Pal::Herb4);
            break;
    }
}
void HerbMark(cairo_t* cr) {
    LeafShape(cr, 0.5, 9.5, 9.5, 0.5, 5, Pal::Herb);
}
void Lavender(cairo_t* cr, int) {
    for (int i = 0; i < 3; ++i) {
        // The middle spike is the highest, with its top at 1 against 7 for the two at the sides.
        // Its five florets end at y = 17, just where its stem stops, so the stem does not show
        // through them.
        double x = 8 + i * 8, top = 3 + (i == 1 ? -2 : 4);
        Twig(cr, {16, 44, x, top + 16});
        for (int j = 0; j < 5; ++j)
            Oval(cr, x, top + j * 3.5, 2.2, 2, Pal::Lavender);
    }
    LeafShape(cr, 16, 44, 4, 32, 1.8, Pal::Lavender2);
    LeafShape(cr, 16, 44, 28, 32, 1.8, Pal::Lavender2);
}
void LavenderMark(cairo_t* cr) {
    for (int j = 0; j < 3; ++j)
        Oval(cr, 5, 2 + j * 3, 2.6, 1.9, Pal::Lavender);
}
void Chive(cairo_t* cr, int) {
    for (double x : {6.0, 12.0, 20.0, 26.0})
        Twig(cr, {16, 44, x, 22 + std::abs(x - 16) * 0.5}, 2, Pal::Leaf);
    Twig(cr, {16, 44, 10, 16});
    Twig(cr, {16, 44, 23, 20});
    StarShape(cr, 10, 11, 12, 7, 5.5, Pal::Chive);
    StarShape(cr, 23, 16, 12, 6, 4.5, Pal::Chive);
}
void ChiveMark(cairo_t* cr) {
    StarShape(cr, 5, 5, 10, 5.2, 4.2, Pal::Chive);
}
// A fruit on its stalk with a leaf, its body outlined and a shine on its left.
struct FruitShape {
    // stalk is two points; leaf two points and a width; shine a centre, two radii and a turn. The
    // body is in CurvedShape's order. An initializer_list does not own its numbers, so a
    // FruitShape is built right in the call to Fruit and not kept.
    double stalk[4], leaf[5];
    std::initializer_list<double> body;
    double shine[5];
};
// The stalk and leaf go first so that the body hides where they start. The shine is the fruit's
// own colour mixed halfway to white, so a new fruit needs just one colour.
void Fruit(cairo_t* cr, const FruitShape& f, Rgb colour) {
    Twig(cr, {f.stalk[0], f.stalk[1], f.stalk[2], f.stalk[3]}, 2, Pal::Bark);
    LeafShape(cr, f.leaf[0], f.leaf[1], f.leaf[2], f.leaf[3], f.leaf[4]);
    CurvedShape(cr, f.body);
    Outline(cr, colour);
    Oval(cr, f.shine[0], f.shine[1], f.shine[2], f.shine[3], Mix(colour, Pal::White, 0.5),
         f.shine[4]);
}
void Apple(cairo_t* cr, int) {
    Fruit(cr,
          {{16, 17, 17, 8},
           {17, 10, 26, 6, 3},
           {16, 17, 10, 11, 2,  16, 3,  28, 4,  39, 12, 43, 16,
            40, 20, 43, 28, 39, 29, 28, 30, 16, 22, 11, 16, 17},
           {9, 23, 2.5, 3.5, 0.4}},
          Pal::Apple);
}
void AppleMark(cairo_t* cr) {
    Twig(cr, {5, 3, 6, 0.5}, 1.5, Pal::Bark);
    Oval(cr, 5, 6, 4.5, 3.8, Pal::Apple);
}
void Pear(cairo_t* cr, int) {
    Fruit(cr,
          {{16, 11, 18, 4},
           {18, 6, 26, 3, 2.5},
           {16, 10, 12, 10, 12, 18, 11, 22, 3,  28, 5,  43, 16,
            43, 27, 43, 29, 28, 21, 22, 20, 18, 20, 10, 16, 10},
           {10, 32, 2, 3.5, 0.3}},
          Pal::Pear);
}
void PearMark(cairo_t* cr) {
    CurvedShape(cr, {5,   0.5, 3,   0.5, 4, 4, 2,   5.5, 0, 8, 2,   9.8, 5,
                     9.8, 8,   9.8, 10,  8, 8, 5.5, 6,   4, 7, 0.5, 5,   0.5});
    Outline(cr, Pal::Pear);
}
void Berry(cairo_t* cr, int member) {
    switch (member) {
        case 0:  // strawberries under a leaf
            LeafShape(cr, 16, 16, 4, 4, 4.5);
            LeafShape(cr, 16, 16, 28, 5, 4.5);
            Twig(cr, {16, 16, 10, 26});
            Twig(cr, {16, 16, 23, 24});
            for (auto [x, y, s] : {std::tuple{10.0, 26.0, 1.0}, {23.0, 24.0, 0.85}}) {
                // s scales the berry about its top at (x, y), so the second one is the same shape
                // at 0.85. The leafy star comes last and covers the point where the two sides
                // meet.
                CurvedShape(cr, {x, y, x - 9 * s, y - 1, x - 6 * s, y + 12 * s, x, y + 16 * s,
                                 x + 6 * s, y + 12 * s, x + 9 * s, y - 1, x, y});
                Outline(cr, Pal::Berry);
                for (int i = 0; i < 3; ++i)
                    Dot(cr, x - 3 * s + i * 3 * s, y + 5 * s + (i % 2) * 4 * s, 0.9,
                        Pal::GoldLight);
                StarShape(cr, x, y + 1, 5, 4 * s, 1.5, Pal::Leaf);
            }
            break;
        case 1:  // raspberries on a cane
            Twig(cr, {4, 44, 8, 20, 16, 8, 28, 4}, 2.5, Pal::Soil);
            LeafShape(cr, 12, 16, 4, 6, 3.5);
            LeafShape(cr, 20, 8, 26, 16, 3.5);
            for (auto [x, y] : {std::pair{10.0, 26.0}, {22.0, 22.0}}) {
                // Rows of 3, 3 and 2 drupelets: row / 2 is 0, 0 and 1. The middle row is shifted
                // by half a step, so its dots fall into the gaps of the row above and the berry
                // narrows at the foot.
                for (int row = 0; row < 3; ++row)
                    for (int i = 0; i <= 2 - row / 2; ++i)
                        Dot(cr, x - 3 + i * 3 + (row % 2) * 1.5, y + row * 3, 2, Pal::Berry2);
            }
            break;
        default:  // a bunch of blueberries
            Twig(cr, {16, 2, 16, 14});
            LeafShape(cr, 16, 6, 6, 2, 2.5);
            LeafShape(cr, 16, 6, 26, 2, 2.5);
            for (auto [x, y] : {std::pair{10.0, 22.0},
                                {22.0, 22.0},
                                {16.0, 18.0},
                                {7.0, 32.0},
                                {16.0, 29.0},
                                {25.0, 32.0},
                                {16.0, 39.0}}) {
                Dot(cr, x, y, 4.5, Pal::Berry3);
                Dot(cr, x, y - 1.5, 1.2, Pal::Hedge);
            }
            break;
    }
}
void BerryMark(cairo_t* cr) {
    Dot(cr, 3, 3.5, 2.6, Pal::BerryMark);
    Dot(cr, 7.5, 4, 2.6, Pal::BerryMark);
    Dot(cr, 5, 7.5, 2.6, Pal::BerryMark);
}
void Crocus(cairo_t* cr, int) {
    // One crocus drawn twice, the second smaller and further right. The cup reaches one unit
    // (times s) below the stem's top end, so it covers the join.
    for (auto [x, top, s] : {std::tuple{12.0, 8.0, 1.0}, {24.0, 20.0, 0.7}}) {
        Twig(cr, {x, 44, x, top + 16 * s}, 2, Pal::Cream);
        LeafShape(cr, x, 44, x - 6, top + 12, 1.5);
        LeafShape(cr, x, 44, x + 5, top + 14, 1.5);
        CurvedShape(cr, {x, top, x + 8 * s, top + 3 * s, x + 7 * s, top + 15 * s, x, top + 17 * s,
                         x - 7 * s, top + 15 * s, x - 8 * s, top + 3 * s, x, top});
        Outline(cr, Pal::Crocus);
        Twig(cr, {x, top + 4 * s, x, top + 14 * s}, 1.5, Pal::Crocus2);
    }
}
void CrocusMark(cairo_t* cr) {
    CurvedShape(cr, {5, 0.3, 9.5, 2, 9, 8, 5, 9.7, 1, 8, 0.5, 2, 5, 0.3});
    Outline(cr, Pal::Crocus);
}
void Hyacinth(cairo_t* cr, int) {
    LeafShape(cr, 16, 44, 4, 26, 4);
    LeafShape(cr, 16, 44, 28, 26, 4);
    Twig(cr, {16, 44, 16, 30}, 3);
    for (int row = 0; row < 6; ++row) {
        // Rows of 1, 2, 2, 3, 3 and 3 florets from the top down, which gives the spike its point.
        // A row is centred on x = 16: three florets stand at 11.4, 16 and 20.6.
        int n = row < 1 ? 1 : row < 3 ? 2 : 3;
        double w = 4.6, y = 4 + row * 4.6;
        for (int i = 0; i < n; ++i)
            StarShape(cr, 16 - (n - 1) * w / 2 + i * w, y, 6, 3.2, 2.2, Pal::Hyacinth);
    }
}
void HyacinthMark(cairo_t* cr) {
    cairo_move_to(cr, 5, 0.3);
    cairo_curve_to(cr, 8, 3, 9.5, 7, 9, 9.7);
    cairo_line_to(cr, 1, 9.7);
    cairo_curve_to(cr, 0.5, 7, 2, 3, 5, 0.3);
    Outline(cr, Pal::Hyacinth);
}
void Woodland(cairo_t* cr, int member) {
    switch (member) {
        case 0:  // bluebells nodding on one side of an arching stem
            LeafShape(cr, 14, 44, 4, 24, 2.5);
            LeafShape(cr, 16, 44, 26, 30, 2.5);
            Twig(cr, {14, 44, 12, 14, 20, 2, 28, 8});
            for (int i = 0; i < 4; ++i) {
                // The bells follow the arch of the stem: the inner two hang at 11.25 and the outer
                // two at 13.75. Their order from left to right is also the painting order, so a
                // bell overlaps the one before it.
                double x = 14 + i * 4.5, y = 10 + std::abs(i - 1.5) * 2.5;
                cairo_move_to(cr, x - 3, y + 7);
                cairo_curve_to(cr, x - 3, y, x + 3, y, x + 3, y + 7);
                cairo_line_to(cr, x, y + 5.5);
                cairo_close_path(cr);
                Outline(cr, Pal::Woodland);
            }
            break;
        case 1:  // primroses over a rosette of leaves
            for (int i = 0; i < 5; ++i) {
                double a = M_PI * (0.1 + 0.2 * i);
                LeafShape(cr, 16, 42, 16 - std::cos(a) * 15, 42 - std::sin(a) * 12, 3.5);
            }
            for (auto [x, y] : {std::pair{9.0, 22.0}, {22.0, 18.0}, {16.0, 30.0}})
                RoundFlower(cr, x, y, 5, 3.5, 2.8, Pal::Woodland2, Pal::Woodland3, 1.5);
            break;
        default:  // a wood anemone: one white star over a ruff of cut leaves
            Twig(cr, {16, 44, 16, 14});
            StarShape(cr, 16, 26, 7, 11, 4, Pal::Leaf);
            for (int i = 0; i < 6; ++i) {
                // Each petal is turned by the angle it sits at, so its long radius of 4 points
                // away from the centre. The gold dot then hides where the six meet.
                double a = i * M_PI / 3 - M_PI / 2;
                Oval(cr, 16 + std::cos(a) * 5.5, 10 + std::sin(a) * 5.5, 4, 2.5, Pal::White, a);
            }
            Dot(cr, 16, 10, 2.5, Pal::Gold);
            break;
    }
}
void WoodlandMark(cairo_t* cr) {
    RoundFlower(cr, 5, 5, 5, 2.6, 2.3, Pal::Woodland2, Pal::Woodland3, 0);
}
void Marrow(cairo_t* cr, int) {
    LeafShape(cr, 10, 14, 2, 2, 6, Pal::Leaf);
    Twig(cr, {26, 14, 30, 4}, 2, Pal::Moss);
    Oval(cr, 16, 26, 15, 7, Pal::Marrow, -0.75);
    // The two stripes run up to the right like the marrow itself, which is tilted by 0.75 radians,
    // about 43 degrees. Moving both ends by the same 2.5 in x and y shifts a stripe straight
    // across that line.
    for (int d = -1; d <= 1; d += 2)
        Twig(cr, {8 + d * 2.5, 34 + d * 2.5, 24 + d * 2.5, 18 + d * 2.5}, 2, Pal::Bean3);
    // Its flower is a round bloom, not a star: a gold star on a card is the prize mark.
    RoundFlower(cr, 25, 38, 5, 2.6, 2.4, Pal::Daffodil3, Pal::Daffodil2, 1.4);
}
void MarrowMark(cairo_t* cr) {
    Oval(cr, 5, 5, 5, 2.8, Pal::Marrow, -0.7);
}
void Pumpkin(cairo_t* cr, int) {
    Twig(cr, {17, 20, 18, 12}, 3.5, Pal::Soil);
    Twig(cr, {18, 14, 26, 6, 30, 14, 24, 14}, 1.5);
    LeafShape(cr, 16, 16, 3, 10, 5);
    Rgb orange = Pal::Pumpkin;
    // The lighter middle rib is painted last, over the inner edges of the other two, so their
    // outlines read as the grooves between ribs.
    Oval(cr, 9, 31, 8, 10, orange);
    Oval(cr, 23, 31, 8, 10, orange);
    Oval(cr, 16, 31, 7, 11.5, Mix(orange, Pal::GoldLight, 0.2));
}
void PumpkinMark(cairo_t* cr) {
    Oval(cr, 3, 5.5, 3, 4, Pal::Pumpkin);
    Oval(cr, 7, 5.5, 3, 4, Pal::Pumpkin);
    Oval(cr, 5, 5.5, 2.5, 4.3, Pal::Pumpkin);
}
void Onion(cairo_t* cr, int) {
    LeafShape(cr, 15, 12, 10, 0, 1.5);
    LeafShape(cr, 17, 12, 23, 0, 1.5);
    for (double x : {12.0, 16.0, 20.0})
        Twig(cr, {16, 41, x, 44}, 1.5, Pal::Soil);
    CurvedShape(cr, {16, 9,  17, 17, 29, 21, 28, 31, 27, 40, 19, 42, 16,
                     42, 13, 42, 5,  40, 4,  31, 3,  21, 15, 17, 16, 9});
    Outline(cr, Pal::Onion);
    Twig(cr, {16, 14, 10, 22, 10, 34, 14, 41}, 1.5, Pal::Onion2);
    Twig(cr, {16, 14, 22, 22, 22, 34, 18, 41}, 1.5, Pal::Onion2);
}
void OnionMark(cairo_t* cr) {
    CurvedShape(cr, {5,   0.3, 5.5, 3,   9.7, 4,   9.5, 7,   9.3, 9.5, 6, 9.7, 5,
                     9.7, 4,   9.7, 0.7, 9.5, 0.5, 7,   0.3, 4,   4.5, 3, 5,   0.3});
    Outline(cr, Pal::Onion);
}
void Root(cairo_t* cr, int member) {
    switch (member) {
        case 0:  // beetroot: a round root and red-veined leaves
            LeafShape(cr, 16, 20, 6, 2, 4, Pal::Leaf);
            LeafShape(cr, 16, 20, 26, 3, 4, Pal::Leaf);
            Twig(cr, {16, 20, 7, 4}, 1.5, Pal::Root);
            Twig(cr, {16, 20, 25, 5}, 1.5, Pal::Root);
            Twig(cr, {16, 36, 17, 44}, 2, Pal::Root);
            Dot(cr, 16, 29, 9, Pal::Root);
            break;
        case 1:  // turnip: white below, purple on the shoulders
            LeafShape(cr, 15, 16, 8, 1, 3.5);
            LeafShape(cr, 17, 16, 24, 1, 3.5);
            Twig(cr, {16, 38, 16, 44}, 2, Pal::Wheat);
            EllipsePath(cr, 16, 28, 12, 10);
            Outline(cr, Pal::Root2);
            // The clip lets the purple reach no further than the root. A clip can be made smaller
            // but not larger, so it sits between a save and a restore, or the rest of the picture
            // would be cut to the turnip.
            cairo_save(cr);
            EllipsePath(cr, 16, 28, 12, 10);
            cairo_clip(cr);
            cairo_rectangle(cr, 0, 0, 32, 25);
            Set(cr, Pal::Root3);
            cairo_fill(cr);
            cairo_restore(cr);
            // The purple has covered the inner half of the outline along the top, so the outline
            // is drawn again without a fill.
            EllipsePath(cr, 16, 28, 12, 10);
            Set(cr, Pal::Bark);
            cairo_set_line_width(cr, Px(1));
            cairo_stroke(cr);
            break;
        default:  // parsnip: a long pale root, leaning
            cairo_save(cr);
            cairo_translate(cr, 16, 22);
            cairo_rotate(cr, 0.35);
            LeafShape(cr, -1, -8, -8, -22, 3.5);
            LeafShape(cr, 1, -8, 6, -22, 3.5);
            CurvedShape(
                cr, {-8, -8, -8, 2, -2, 14, 0, 23, 2, 14, 8, 2, 8, -8, 4, -11, -4, -11, -8, -8});
            Outline(cr, Pal::Root4);
            cairo_restore(cr);
            break;
    }
}
void RootMark(cairo_t* cr) {
    Twig(cr, {5, 7, 5.5, 10}, 1.5, Pal::Root);
    Dot(cr, 5, 5, 4, Pal::Root);
}
void Cabbage(cairo_t* cr, int) {
    LeafShape(cr, 16, 42, 1, 22, 7, Pal::Cabbage, -3);
    LeafShape(cr, 16, 42, 31, 22, 7, Pal::Cabbage, 3);
    Dot(cr, 16, 27, 11, Pal::Cabbage2);
    Twig(cr, {16, 38, 10, 30, 11, 22, 16, 17}, 1.5, Pal::Cabbage);
    Twig(cr, {16, 38, 23, 31, 23, 24, 20, 19}, 1.5, Pal::Cabbage);
}
void CabbageMark(cairo_t* cr) {
    Dot(cr, 5, 5, 4.5, Pal::Cabbage2);
    Twig(cr, {5, 9, 3, 6, 3.5, 3, 5, 2}, 1.2, Pal::CabbageMark);
}
void Leek(cairo_t* cr, int) {
    Rgb blue = Pal::Leek;
    LeafShape(cr, 15, 22, 2, 2, 3, blue, -2);
    LeafShape(cr, 16, 22, 14, 0, 2.5, blue);
    LeafShape(cr, 17, 22, 30, 4, 3, blue, 2);
    for (double x : {13.0, 16.0, 19.0})
        Twig(cr, {16, 42, x, 44}, 1.5, Pal::Wheat);
    cairo_rectangle(cr, 12.5, 20, 7, 22);
    Outline(cr, Pal::Leek2);
    cairo_rectangle(cr, 12.5, 20, 7, 7);
    Outline(cr, Pal::Leek3);
}
void LeekMark(cairo_t* cr) {
    Shape(cr, {0.5, 0.3, 5, 3, 9.5, 0.3, 7.5, 4.5, 7.5, 9.7, 2.5, 9.7, 2.5, 4.5}, Pal::Leek3);
}
void Salad(cairo_t* cr, int member) {
    switch (member) {
        case 0:  // a lettuce: a low, wide head of frilly leaves
            Soil(cr);
            // Two rows of round leaves: five at the bottom and four above, moved in by half a step
            // so that they fill the gaps. The upper row is mixed a quarter towards moss, which
            // sets it off from the lower.
            for (int row = 0; row < 2; ++row)
                for (int i = 0; i < 5 - row; ++i)
                    Dot(cr, 4 + row * 3 + i * 6, 38 - row * 6, 5,
                        Mix(Pal::Salad, Pal::Moss, row * 0.25));
            LeafShape(cr, 16, 34, 16, 18, 4, Pal::Salad2);
            break;
        case 1:  // radishes: red bulbs with white tips
            for (auto [x, y] : {std::pair{10.0, 28.0}, {22.0, 32.0}}) {
                LeafShape(cr, x, y - 5, x - 6, y - 22, 3);
                LeafShape(cr, x, y - 5, x + 5, y - 21, 3);
                Twig(cr, {x, y + 5, x + 1, y + 12}, 1.5, Pal::Cream);
                Dot(cr, x, y, 6, Pal::Salad3);
                Oval(cr, x, y + 4.5, 2.5, 1.8, Pal::Cream);
            }
            break;
        default:  // tomatoes on a truss
            Twig(cr, {4, 4, 14, 6, 22, 10, 28, 22}, 2);
            LeafShape(cr, 8, 5, 2, 16, 3);
            for (auto [x, y] : {std::pair{12.0, 18.0}, {23.0, 27.0}, {10.0, 34.0}}) {
                Dot(cr, x, y, 6.5, Pal::Salad4);
                StarShape(cr, x, y - 5, 5, 3.5, 1.3, Pal::Leaf);
            }
            break;
    }
}
void SaladMark(cairo_t* cr) {
    Shape(cr, {3.5, 0.5, 5, 3, 6.5, 0.5, 7, 3.5, 3, 3.5}, Pal::Leaf);
    Dot(cr, 5, 6.5, 3.3, Pal::Salad3);
}
void Rose(cairo_t* cr, int) {
    Twig(cr, {16, 44, 16, 18});
    for (double y : {26.0, 35.0})
        Shape(cr, {16, y, 18.5, y - 1, 16, y - 2}, Pal::Moss);
    LeafShape(cr, 16, 30, 5, 26, 3.5);
    LeafShape(cr, 16, 38, 27, 34, 3.5);
    LeafShape(cr, 16, 20, 8, 16, 3, Pal::Leaf);
    Rgb red = Pal::Rose;
    Oval(cr, 16, 12, 10, 9, red);
    Oval(cr, 16, 11, 6.5, 6, Mix(red, Pal::White, 0.15));
    Twig(cr, {12, 12, 13, 6, 20, 6, 20, 11}, 1.5, Pal::Rose2);
    Twig(cr, {20, 11, 20, 15, 13, 15, 14, 11}, 1.5, Pal::Rose2);
}
void RoseMark(cairo_t* cr) {
    Dot(cr, 5, 5, 4.6, Pal::Rose);
    Twig(cr, {3, 5, 3.5, 2.5, 7, 2.5, 6.5, 5.5}, 1.2, Pal::RoseMark);
}
void Fuchsia(cairo_t* cr, int) {
    Twig(cr, {2, 4, 14, 0, 26, 2, 30, 10});
    LeafShape(cr, 8, 3, 2, 12, 2.5, kDark);
    for (auto [x, y] : {std::pair{12.0, 2.0}, {25.0, 5.0}}) {
        Twig(cr, {x, y, x, y + 9}, 1.5, Pal::Fuchsia);
        Shape(cr, {x, y + 9, x - 8, y + 13, x - 2, y + 15, x + 2, y + 15, x + 8, y + 13},
              Pal::Fuchsia);
        cairo_move_to(cr, x - 4.5, y + 15);
        cairo_curve_to(cr, x - 5.5, y + 24, x + 5.5, y + 24, x + 4.5, y + 15);
        cairo_close_path(cr);
        Outline(cr, Pal::Fuchsia2);
        Twig(cr, {x - 1, y + 22, x - 2, y + 30}, 1.5, Pal::Fuchsia);
        Twig(cr, {x + 1, y + 22, x + 2, y + 31}, 1.5, Pal::Fuchsia);
    }
}
void FuchsiaMark(cairo_t* cr) {
    Shape(cr, {5, 0.3, 1, 3, 9, 3}, Pal::Fuchsia);
    cairo_move_to(cr, 1.5, 3);
    cairo_curve_to(cr, 0.5, 11, 9.5, 11, 8.5, 3);
    cairo_close_path(cr);
    Outline(cr, Pal::Fuchsia2);
}
void Geranium(cairo_t* cr, int) {
    Twig(cr, {16, 44, 16, 14});
    for (auto [x, y] : {std::pair{7.0, 36.0}, {25.0, 34.0}}) {
        Dot(cr, x, y, 6.5, Pal::Leaf);
        // Stroked but not filled, so it is a dark ring on the leaf and not a disc. Its width is 2
        // pixels at any scale.
        EllipsePath(cr, x, y, 3.5, 3.5);
        Set(cr, Pal::Geranium);
        cairo_set_line_width(cr, Px(2));
        cairo_stroke(cr);
    }
    for (int i = 0; i < 7; ++i) {
        // Six florets on a ring of radius 7 and the seventh, i = 6, at radius 0 to fill the hole
        // in the middle.
        double a = i * 2 * M_PI / 6, r = i == 6 ? 0 : 7;
        RoundFlower(cr, 16 + std::cos(a) * r, 12 + std::sin(a) * r, 5, 1.7, 2, Pal::Geranium2,
                    Pal::Gold, 0);
    }
}
void GeraniumMark(cairo_t* cr) {
    for (auto [x, y] : {std::pair{3.0, 3.5}, {7.0, 3.5}, {3.0, 7.0}, {7.0, 7.0}, {5.0, 5.2}})
        Dot(cr, x, y, 2.4, Pal::Geranium2);
}
void Succulent(cairo_t* cr, int member) {
    switch (member) {
        case 0:  // an echeveria rosette
            StarShape(cr, 16, 30, 8, 15, 8, Pal::Succulent);
            // The middle layer is turned by pi / 8, half the step between its eight points, so its
            // leaves lie in the gaps of the layer beneath. The dahlia does the same with pi / 10
            // for ten points.
            StarShape(cr, 16, 30, 8, 10, 5, Pal::Succulent2, -M_PI / 2 + M_PI / 8);
            StarShape(cr, 16, 30, 6, 5, 2.5, Pal::Succulent3);
            break;
        case 1:  // a cactus with two arms, in a pot
            Pot(cr);
            cairo_rectangle(cr, 4, 12, 5, 10);
            cairo_rectangle(cr, 4, 20, 8, 4);
            Outline(cr, Pal::Succulent4);
            cairo_rectangle(cr, 23, 8, 5, 12);
            cairo_rectangle(cr, 19, 17, 8, 4);
            Outline(cr, Pal::Succulent4);
            // The trunk is painted after both arms and so hides their inner ends. Its foot at y =
            // 32 ends on the pot's rim.
            RoundedPath(cr, 11, 2, 10, 30, 5);
            Outline(cr, Pal::Succulent4);
            Dot(cr, 16, 2.5, 2.5, Pal::Succulent5);
            break;
        default:  // an aloe: long spiky leaves from a pot
            Pot(cr);
            for (int i = 0; i < 5; ++i) {
                // From 0.12 to 0.88 of a half turn, with the third leaf at 0.5 standing upright.
                // All start at (16, 32), on the rim of the pot drawn before them.
                double a = M_PI * (0.12 + 0.19 * i);
                LeafShape(cr, 16, 32, 16 - std::cos(a) * 15, 32 - std::sin(a) * 30, 2.5,
                          Pal::Succulent6);
            }
            break;
    }
}
void SucculentMark(cairo_t* cr) {
    StarShape(cr, 5, 5, 7, 5.2, 3.4, Pal::SucculentMark);
}
void Hellebore(cairo_t* cr, int) {
    for (int i = 0; i < 3; ++i)
        LeafShape(cr, 16, 44, 4 + i * 12, 32 - (i == 1 ? 6 : 0), 3, kDark);
    Twig(cr, {16, 44, 16, 14});
    Twig(cr, {16, 30, 26, 26, 28, 34}, 2);
    RoundFlower(cr, 15, 14, 5, 6, 5.5, Pal::Hellebore, Pal::Hellebore2, 3.5);
    Oval(cr, 27, 36, 4, 5, Pal::Hellebore);
}
void HelleboreMark(cairo_t* cr) {
    RoundFlower(cr, 5, 5, 5, 2.6, 2.4, Pal::Hellebore, Pal::Hellebore2, 0);
}
void Snowdrop(cairo_t* cr, int) {
    for (auto [x, s] : {std::pair{10.0, 1.0}, {23.0, 0.8}}) {
        LeafShape(cr, x, 44, x - 4, 44 - 22 * s, 1.8, Pal::Snowdrop);
        Twig(cr, {x, 44, x, 8 * s + 4, x + 6 * s, 6 * s + 2, x + 7 * s, 12 * s + 6});
        // The same point as the end of the stem above: for the first flower, (17, 18). The cap and
        // the bell hang from it, so the stem's end and these two have to change together.
        double tx = x + 7 * s, ty = 12 * s + 6;
        Dot(cr, tx, ty, 1.8, Pal::Leaf);
        CurvedShape(cr, {tx, ty + 1, tx - 6 * s, ty + 5, tx - 3 * s, ty + 13 * s, tx, ty + 14 * s,
                         tx + 3 * s, ty + 13 * s, tx + 6 * s, ty + 5, tx, ty + 1});
        Outline(cr, Pal::Snowdrop2);
    }
}
void SnowdropMark(cairo_t* cr) {
    CurvedShape(cr, {5, 0.5, 0, 3.5, 2, 9, 5, 9.8, 8, 9, 10, 3.5, 5, 0.5});
    Outline(cr, Pal::SnowdropMark);
}
void Jasmine(cairo_t* cr, int) {
    Twig(cr, {4, 44, 2, 22, 10, 6, 28, 2});
    Twig(cr, {10, 30, 18, 22, 24, 22, 30, 28});
    for (auto [x, y] :
         {std::pair{5.0, 26.0}, {9.0, 13.0}, {19.0, 4.0}, {27.0, 3.0}, {18.0, 22.0}, {28.0, 27.0}})
        RoundFlower(cr, x, y, 6, 2.3, 1.7, Pal::Jasmine, Pal::Daffodil2, 0.9);
}
// Round petals, not points: a yellow star in the corner would read as the prize mark.
void JasmineMark(cairo_t* cr) {
    RoundFlower(cr, 5, 5, 6, 2.7, 2.2, Pal::Jasmine, Pal::Daffodil2, 1.1);
}
void WinterVeg(cairo_t* cr, int member) {
    switch (member) {
        case 0:  // sprouts round a tall stalk
            cairo_rectangle(cr, 14, 6, 4, 38);
            Outline(cr, Pal::WinterVeg);
            LeafShape(cr, 16, 6, 4, 0, 4);
            LeafShape(cr, 16, 6, 28, 0, 4);
            for (int i = 0; i < 8; ++i)
                Dot(cr, i % 2 ? 20.5 : 11.5, 12 + i * 3.8, 3.2, Pal::WinterVeg2);
            break;
        case 1: {  // kale: frilled dark leaves
            for (int leaf = 0; leaf < 3; ++leaf) {
                double cx = 8 + leaf * 8, top = leaf == 1 ? 2 : 8;
                // One closed outline per leaf: from the common foot up the left edge and back down
                // the right. The half width 6 sin(pi t) is 0 at the top and bottom, and every
                // other point is pushed out by 2 for the frill: at i = 4 it is 6, at i = 3 about
                // 7.5.
                std::vector<double> xy = {16, 44};
                for (int i = 0; i <= 8; ++i) {
                    double t = i / 8.0, y = 44 - (44 - top) * t, w = 6 * std::sin(M_PI * t);
                    xy.push_back(cx - w - (i % 2) * 2);
                    xy.push_back(y);
                }
                for (int i = 8; i >= 0; --i) {
                    double t = i / 8.0, y = 44 - (44 - top) * t, w = 6 * std::sin(M_PI * t);
                    xy.push_back(cx + w + (i % 2) * 2);
                    xy.push_back(y);
                }
                Shape(cr, xy, Pal::WinterVeg3);
            }
            break;
        }
        default:  // a winter cauliflower: white curds in wrapping leaves
            LeafShape(cr, 16, 42, 1, 18, 6, Pal::WinterVeg4, -3);
            LeafShape(cr, 16, 42, 31, 18, 6, Pal::WinterVeg4, 3);
            for (auto [x, y] : {std::pair{11.0, 26.0},
                                {21.0, 26.0},
                                {16.0, 22.0},
                                {16.0, 30.0},
                                {9.0, 31.0},
                                {23.0, 31.0}})
                Dot(cr, x, y, 5, Pal::WinterVeg5);
            LeafShape(cr, 16, 42, 6, 34, 4, Pal::WinterVeg4);
            LeafShape(cr, 16, 42, 26, 34, 4, Pal::WinterVeg4);
            break;
    }
}
void WinterVegMark(cairo_t* cr) {
    cairo_rectangle(cr, 4, 0.5, 2, 9.5);
    Outline(cr, Pal::WinterVeg);
    for (int i = 0; i < 3; ++i)
        Dot(cr, i % 2 ? 7.5 : 2.5, 2.5 + i * 3, 2.2, Pal::WinterVeg4);
}
void Evergreen(cairo_t* cr, int member) {
    Rgb green = Pal::Evergreen;
    switch (member) {
        case 0:  // holly: spiked leaves and red berries
            for (auto [x0, y0, x1, y1] : {std::tuple{16.0, 26.0, 3.0, 8.0},
                                          {16.0, 26.0, 29.0, 10.0},
                                          {16.0, 26.0, 14.0, 44.0}}) {
                std::vector<double> xy;
                double dx = x1 - x0, dy = y1 - y0, len = std::hypot(dx, dy);
                double nx = -dy / len, ny = dx / len;
                // Up one side from foot to tip, then back down the other with i = 3, 2, 1, so that
                // the foot and the tip are not listed twice. Points with an odd i stick out by 2
                // more: that makes the spikes.
                for (int i = 0; i <= 4; ++i) {
                    double t = i / 4.0, w = 6 * std::sin(M_PI * t) + (i % 2 ? 2 : 0);
                    xy.push_back(x0 + dx * t + nx * w);
                    xy.push_back(y0 + dy * t + ny * w);
                }
                for (int i = 3; i >= 1; --i) {
                    double t = i / 4.0, w = 6 * std::sin(M_PI * t) + (i % 2 ? 2 : 0);
                    xy.push_back(x0 + dx * t - nx * w);
                    xy.push_back(y0 + dy * t - ny * w);
                }
                Shape(cr, xy, green);
            }
            for (auto [x, y] : {std::pair{14.0, 22.0}, {19.0, 22.0}, {16.5, 26.5}})
                Dot(cr, x, y, 3, Pal::Evergreen2);
            break;
        case 1:  // ivy: lobed leaves on a trailing stem
            Twig(cr, {4, 2, 24, 10, 4, 30, 26, 42}, 2, Pal::Soil);
            for (auto [x, y, s] : {std::tuple{10.0, 6.0, 0.8},
                                   {20.0, 16.0, 1.0},
                                   {8.0, 27.0, 1.0},
                                   {22.0, 38.0, 0.9}})
                StarShape(cr, x, y, 5, 7 * s, 3.5 * s, Pal::Evergreen3);
            break;
        default:  // a little fir: three tiers and a trunk
            cairo_rectangle(cr, 14, 36, 4, 8);
            Outline(cr, Pal::Soil);
            // A tier is 15 high and starts 9 below the one before, so it covers the lower 6 units
            // of it. The widths grow from 7 to 11 to 15 to either side of the trunk.
            for (int tier = 0; tier < 3; ++tier) {
                double top = 2 + tier * 9, w = 7 + tier * 4;
                Shape(cr, {16, top, 16 + w, top + 15, 16 - w, top + 15}, green);
            }
            break;
    }
}
void EvergreenMark(cairo_t* cr) {
    Shape(cr, {5, 0.3, 9.5, 8.5, 0.5, 8.5}, Pal::Evergreen);
}
void SweetPea(cairo_t* cr, int) {
    Twig(cr, {16, 44, 14, 30, 18, 20, 16, 10});
    Twig(cr, {16, 30, 24, 28, 28, 36, 24, 38}, 1.5);
    Twig(cr, {16, 22, 8, 20, 4, 28, 8, 30}, 1.5);
    LeafShape(cr, 15, 36, 6, 38, 2.5);
    for (auto [x, y] : {std::pair{9.0, 10.0}, {23.0, 7.0}, {17.0, 18.0}}) {
        Oval(cr, x, y, 6, 5, Pal::SweetPea);
        Oval(cr, x, y + 4.5, 3.5, 2.5, Pal::SweetPea2);
    }
}
void SweetPeaMark(cairo_t* cr) {
    Oval(cr, 5, 4, 4.8, 3.8, Pal::SweetPea);
    Oval(cr, 5, 8, 2.6, 1.8, Pal::SweetPea2);
}
void Dahlia(cairo_t* cr, int) {
    Twig(cr, {16, 44, 16, 22});
    LeafShape(cr, 16, 36, 4, 30, 3.5, kDark);
    LeafShape(cr, 16, 32, 28, 28, 3.5, kDark);
    StarShape(cr, 16, 14, 14, 13, 7, Pal::Dahlia);
    StarShape(cr, 16, 14, 10, 7.5, 4, Pal::Dahlia2, -M_PI / 2 + M_PI / 10);
    Dot(cr, 16, 14, 2.5, Pal::Gold);
}
void DahliaMark(cairo_t* cr) {
    StarShape(cr, 5, 5, 8, 5.4, 3.2, Pal::Dahlia);
}
void Lily(cairo_t* cr, int) {
    Twig(cr, {16, 44, 16, 18});
    for (double y : {26.0, 32.0, 38.0}) {
        LeafShape(cr, 16, y, 9, y - 5, 1.8, kDark);
        LeafShape(cr, 16, y + 2, 23, y - 3, 1.8, kDark);
    }
    // Turned by half a step, so that two petals stand either side of the top and the stamens,
    // fanned about straight up, lie between them.
    StarShape(cr, 16, 12, 6, 14, 4.5, Pal::White, -M_PI / 2 + M_PI / 6);
    for (int i = 0; i < 3; ++i) {
        double a = -M_PI / 2 + (i - 1) * 0.6;
        Twig(cr, {16, 12, 16 + std::cos(a) * 6, 12 + std::sin(a) * 6}, 1.5, Pal::Moss);
        Dot(cr, 16 + std::cos(a) * 6.5, 12 + std::sin(a) * 6.5, 1.5, Pal::Clay);
    }
}
void LilyMark(cairo_t* cr) {
    StarShape(cr, 5, 5, 6, 5.5, 3.6, Pal::White, -M_PI / 2 + M_PI / 6);
}
void Cottage(cairo_t* cr, int member) {
    switch (member) {
        case 0:  // a foxglove spike
            Twig(cr, {14, 44, 14, 2});
            LeafShape(cr, 14, 44, 2, 34, 3.5);
            LeafShape(cr, 14, 44, 28, 36, 3.5);
            for (int i = 0; i < 5; ++i) {
                // The bells grow down the spike: from 2.5 at y = 5 to 4.1 at y = 29, the oldest
                // and largest at the foot.
                double y = 5 + i * 6, w = 2.5 + i * 0.4;
                cairo_move_to(cr, 15, y);
                cairo_curve_to(cr, 22, y - 1, 24, y + 1, 24 + i * 0.3, y + w * 1.5);
                cairo_line_to(cr, 16, y + w * 1.6);
                cairo_close_path(cr);
                Outline(cr, Pal::Cottage);
            }
            break;
        case 1:  // cornflowers: ragged blue heads
            Twig(cr, {16, 44, 9, 12});
            Twig(cr, {16, 44, 24, 20});
            LeafShape(cr, 16, 40, 6, 30, 1.5, Pal::Lavender2);
            StarShape(cr, 9, 11, 9, 8, 4.5, Pal::Cottage2);
            StarShape(cr, 24, 20, 9, 6, 3.5, Pal::Cottage2);
            Dot(cr, 9, 11, 2, Pal::Cottage3);
            break;
        case 2:  // a poppy: a red cup with a black eye, and a bud
            Twig(cr, {16, 44, 14, 30, 18, 20, 15, 16});
            Twig(cr, {16, 44, 22, 34, 26, 30, 25, 24});
            Oval(cr, 25, 22, 2.5, 3.5, Pal::Leaf);
            RoundFlower(cr, 15, 12, 4, 5, 6, Pal::Cottage4, Pal::Hedge, 3);
            break;
        default:  // ox-eye daisies
            for (auto [x, y, s] : {std::tuple{10.0, 12.0, 1.0}, {23.0, 22.0, 0.8}}) {
                Twig(cr, {x, y, 16, 44});
                RoundFlower(cr, x, y, 10, 6 * s, 2.5 * s, Pal::White, Pal::Gold, 3 * s);
            }
            break;
    }
}
void CottageMark(cairo_t* cr) {
    RoundFlower(cr, 5, 5, 6, 2.8, 2.2, Pal::Cottage2, Pal::Gold, 0);
}

// The list of known plants, built at the first call and kept to the end of the program, so
// references into it stay good. A level's image name has to match a name here exactly. The colour
// tints the card ground and the pips; it is the colour of the bed's mark, which need not be the
// plant's main one: a bean's is the green of its pods.
const std::vector<PlantKind>& Plants() {
    static const std::vector<PlantKind> plants = {
        {"tulip", Pal::Tulip, Tulip, TulipMark},
        {"daffodil", Pal::Daffodil, Daffodil, DaffodilMark},
        {"carrot", Pal::Carrot, Carrot, CarrotMark},
        {"bean", Pal::Bean2, Bean, BeanMark},
        {"potato", Pal::Potato, Potato, PotatoMark},
        {"herb", Pal::Herb, Herb, HerbMark},
        {"lavender", Pal::Lavender, Lavender, LavenderMark},
        {"chive", Pal::Chive, Chive, ChiveMark},
        {"apple", Pal::Apple, Apple, AppleMark},
        {"pear", Pal::Pear, Pear, PearMark},
        {"berry", Pal::BerryMark, Berry, BerryMark},
        {"crocus", Pal::Crocus, Crocus, CrocusMark},
        {"hyacinth", Pal::Hyacinth, Hyacinth, HyacinthMark},
        {"woodland", Pal::Woodland2, Woodland, WoodlandMark},
        {"marrow", Pal::Marrow, Marrow, MarrowMark},
        {"pumpkin", Pal::Pumpkin, Pumpkin, PumpkinMark},
        {"onion", Pal::Onion, Onion, OnionMark},
        {"root", Pal::Root, Root, RootMark},
        {"cabbage", Pal::Cabbage2, Cabbage, CabbageMark},
        {"leek", Pal::Leek3, Leek, LeekMark},
        {"salad", Pal::Salad3, Salad, SaladMark},
        {"rose", Pal::Rose, Rose, RoseMark},
        {"fuchsia", Pal::Fuchsia2, Fuchsia, FuchsiaMark},
        {"geranium", Pal::Geranium2, Geranium, GeraniumMark},
        {"succulent", Pal::SucculentMark, Succulent, SucculentMark},
        {"hellebore", Pal::Hellebore, Hellebore, HelleboreMark},
        {"snowdrop", Pal::SnowdropMark, Snowdrop, SnowdropMark},
        {"jasmine", Pal::Jasmine, Jasmine, JasmineMark},
        {"winterveg", Pal::WinterVeg4, WinterVeg, WinterVegMark},
        {"evergreen", Pal::Evergreen, Evergreen, EvergreenMark},
        {"sweetpea", Pal::SweetPea, SweetPea, SweetPeaMark},
        {"dahlia", Pal::Dahlia, Dahlia, DahliaMark},
        {"lily", Pal::Lily, Lily, LilyMark},
        {"cottage", Pal::Cottage2, Cottage, CottageMark},
    };
    return plants;
}

// The plant of a card-picture name; an unknown name (a level made outside this set)
// is drawn as a plain leaf in moss.
const PlantKind& PlantOf(const std::string& name) {
    // Gives the herb's drawing and mark, with moss as the bed's colour for tints and pips.
    // Returning a row and not an error lets a picture be made for any name.
    static const PlantKind unknown = {"", Pal::Moss, Herb, HerbMark};
    for (const PlantKind& plant : Plants())
        if (name == plant.name)
            return plant;
    return unknown;
}
Rgb PlantColour(const std::string& name) {
    return PlantOf(name).colour;
}

// The plant's picture with its box's top left corner at (x, y), `scale` pixels per unit.
void DrawPlant(cairo_t* cr, const std::string& name, int member, double x, double y, double scale) {
    // Scaling, line join and whatever the drawing sets stay inside this save and restore. At 0.56
    // the box of 32 x 44 units covers about 18 x 25 pixels.
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_scale(cr, scale, scale);
    // Must equal the scaling just set, or the outlines come out thicker or thinner than a pixel.
    // It goes back to 1 at the end because Shape, LeafShape and others are also used on unscaled
    // pictures. For the same reason a plant's drawing must not call DrawPlant itself.
    gUnit = scale;
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    PlantOf(name).draw(cr, member);
    cairo_restore(cr);
    gUnit = 1;
}
// The plant's corner mark in a square of `size` pixels at (x, y).
void DrawMark(cairo_t* cr, const std::string& name, double x, double y, double size) {
    // DrawPlant for the box of 10 units: the card index of 9 pixels is a scaling of 0.9, and gUnit
    // is set to the same.
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_scale(cr, size / 10, size / 10);
    gUnit = size / 10;
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    PlantOf(name).mark(cr);
    cairo_restore(cr);
    gUnit = 1;
}

// ---- Reading the inputs ----
const std::string& T(const PictureInputs& in, int n) {
    // The numbers passed here are places in the game's text list and are not checked. MakePictures
    // has made sure of 240 entries before any group runs; a higher number used below would need
    // that limit raised.
    return in.texts[n];
}
// `folder` is a text number but `file` is the name itself, so callers wrap a file's text number in
// T first.
std::string PathOf(const PictureInputs& in, int folder, const std::string& file) {
    return T(in, folder) + "/" + file + ".png";
}
std::string Num(const std::string& format, const std::string& folder, int n) {
    // The game's "%s\name%d" formats, as a disk path.
    std::string out;
    // With the folder "f" and n = 3, "%s\name%d" becomes "f/name3.png". A percent sign with any
    // other letter is dropped together with that letter, and one at the very end is copied.
    // Backslashes are turned in the format alone, not in the folder put in.
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] == '%' && i + 1 < format.size()) {
            char c = format[++i];
            if (c == 's')
                out += folder;
            else if (c == 'd')
                out += std::to_string(n);
            continue;
        }
        out += format[i] == '\\' ? '/' : format[i];
    }
    return out + ".png";
}

// What a group function needs, held as references: it lives just for one MakePictures call, whose
// arguments it points at.
struct Context {
    const PictureInputs& in;
    Faces& faces;
    const std::string& outputDir;
    std::vector<std::string>& written;
    std::string& error;
    bool Save(Canvas& canvas, const std::string& relative, bool opaque = false) {
        // Noted before the file is written, so after a failure the last name in the list is that
        // of the picture that did not get saved.
        written.push_back(relative);
        return canvas.Save(outputDir + "/" + relative, opaque, error);
    }
};

// ---- Cards ----
void CardFrame(cairo_t* cr, int w, int h, bool prize) {
    Panel(cr, 0, 0, w, h, 4, Pal::Cream);
    if (prize) {
        // A line of 2 pixels on a path 2 pixels in covers the second and third pixel from the
        // edge, right inside the 1-pixel outline, so no cream shows between them.
        RoundedPath(cr, 2, 2, w - 4, h - 4, 3);
        Set(cr, Pal::Gold);
        cairo_set_line_width(cr, 2);
        cairo_stroke(cr);
    }
}

// Defined further down with the awards; declared here because the prize cards carry one in their
// corner.
void Star(cairo_t* cr, double cx, double cy, double r, Rgb fill);

// Brightness as the eye weighs it: black is 0 and white 1. The channels are first turned from
// their stored form into amounts of light, which a plain average of the stored values would get
// wrong, and green then counts for most.
double LuminanceOf(Rgb c) {
    auto channel = [](double v) {
        return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(c.r) + 0.7152 * channel(c.g) + 0.0722 * channel(c.b);
}

// The pale ground a plant stands on: a tint of its bed's colour, or for the pale
// plants (snowdrops, lilies, leeks) a pale sage, so that they stand out from it.
Rgb PlantGround(const std::string& name, double tint = 0.78) {
    Rgb colour = PlantColour(name);
    // The pale sage ignores `tint`. The limit takes in more than the near-whites: the daffodil
    // yellow comes to about 0.58 and gets the sage as well.
    if (LuminanceOf(colour) > 0.55)
        return Mix(Pal::Moss, Pal::Cream, 0.72);
    // tint is the share of cream: 0.78 leaves a light wash of the bed's colour, while the bonus
    // cards ask for 0.55 and get a stronger one.
    return Mix(colour, Pal::Cream, tint);
}

bool Cards(Context& c) {
    {
        Canvas back(50, 70);
        Panel(back.cr, 0, 0, 50, 70, 4, Pal::Moss);
        // A woven back with a leaf: no numeral, no bed colour, so it never reads as a face.
        for (int i = -70; i < 70; i += 6) {
            cairo_move_to(back.cr, i, 0);
            cairo_line_to(back.cr, i + 70, 70);
            Set(back.cr, Pal::Deep, 0.35);
            cairo_set_line_width(back.cr, 2);
            cairo_stroke(back.cr);
        }
        RoundedPath(back.cr, 6, 6, 38, 58, 3);
        Set(back.cr, Pal::Linen);
        cairo_set_line_width(back.cr, 2);
        cairo_stroke(back.cr);
        LeafIcon(back.cr, 25, 35, 14);
        // The seed packet writes its count in white in the lower right corner: a dark
        // tab there keeps it readable on the weave.
        RoundedPath(back.cr, 26.5, 53.5, 20, 14, 3);
        Set(back.cr, Pal::Hedge);
        cairo_fill(back.cr);
        if (!c.Save(back, PathOf(c.in, 93, T(c.in, 94))))
            return false;
    }
    for (std::size_t L = 0; L < c.in.levels.size(); ++L) {
        const PictureLevel& level = c.in.levels[L];
        int n = int(level.imageNames.size());
        for (int deck = 0; deck < 2; ++deck)
            for (int cat = 0; cat < n; ++cat) {
                // The counts lie deck after deck: with five beds, bed 2 of deck 1 is entry 1 * 5 +
                // 2 = 7. A bed with no copies in a deck has no card to show, so no file is made.
                if (level.copiesPerDeck[deck * n + cat] == 0)
                    continue;
                int k = level.cardsPerCategory[cat];
                for (int i = 1; i <= k; ++i) {
                    Canvas face(50, 70);
                    cairo_t* cr = face.cr;
                    const std::string& plant = level.imageNames[cat];
                    CardFrame(cr, 50, 70, deck == 1);
                    // The picture keeps clear of the corner index: a fanned hand shows
                    // only the leftmost 11 pixels of a card.
                    RoundedPath(cr, 12, 4, 34, 52, 3);
                    Set(cr, PlantGround(plant));
                    // The same path serves three times: filled, kept, and then used as the clip.
                    // The plant's box runs from (13, 8) to (45, 52) in a window from (12, 4) to
                    // (46, 56); the clip holds back outlines or leaves that stray over it.
                    cairo_fill_preserve(cr);
                    cairo_save(cr);
                    cairo_clip(cr);
                    DrawPlant(cr, plant, i - 1, 13, 8, 1.0);
                    cairo_restore(cr);
                    // The corner index: the bed's mark in its colour, the plant's
                    // number where the bed is a collection of different plants, and
                    // a gold star on the prize plants.
                    DrawMark(cr, plant, 2, 3, 9);
                    // A number is written just where a bed has more than one picture. File numbers
                    // start at 1, members at 0, hence the i - 1 above.
                    if (k > 1)
                        Words(cr, c.faces.sansBold, 11, std::to_string(i), 3, 24,
                              deck == 1 ? Pal::Clay : Pal::Bark);
                    if (deck == 1)
                        Star(cr, 6.5, 32, 4.5, Pal::Gold);
                    // A set shows its size in pips; a collection its plants, this one
                    // in the bed's colour.
                    int pips = k > 1 ? k : std::max(1, level.setSizes[cat]);
                    // White pips would be only rings on the cream: a pale bed's are greyed.
                    Rgb pip = PlantColour(plant);
                    if (LuminanceOf(pip) > 0.7)
                        pip = Mix(pip, Pal::Grey, 0.8);
                    // Pips are 8 apart and centred on x = 29, the middle of the picture window:
                    // three stand at 21, 29 and 37. In a collection the one at place i - 1 has the
                    // bed's colour and the others are wheat; in a set they all have it.
                    for (int p = 0; p < pips; ++p)
                        OutlinedCircle(cr, 29 - (pips - 1) * 4 + p * 8, 63, 2.5,
                                       k > 1 && p != i - 1 ? Pal::Wheat : pip);
                    // For a bed called tulip: tulip1.png in deck 0 and tulip1h.png in deck 1, in a
                    // folder per level that counts from 1.
                    std::string name =
                        level.imageNames[cat] + std::to_string(i) + (deck ? "h" : "");
                    std::string relative =
                        T(c.in, 93) + "/level" + std::to_string(L + 1) + "/" + name + ".png";
                    if (!c.Save(face, relative))
                        return false;
                }
            }
    }
    return true;
}

// ---- Bonus cards ----
void FixedIcon(cairo_t* cr, int which, double cx, double cy) {
    cairo_set_line_width(cr, 1.5);
    // The number is the card's place in the loop of Bonus, which takes its file name from text 99
    // + i. The order of the cases and of those texts has to stay the same, or a card gets
    // another's picture.
    switch (which) {
        case 0:  // Seed Catalogue: a book
            Panel(cr, cx - 11, cy - 9, 22, 18, 2, Pal::Terracotta);
            cairo_move_to(cr, cx, cy - 8);
            cairo_line_to(cr, cx, cy + 8);
            Set(cr, Pal::Cream);
            cairo_stroke(cr);
            break;
        case 1:
        case 2:  // Borrow and Lend a Hand: arrows
            for (int d = -1; d <= 1; d += 2) {
                // d = -1 is the upper arrow, pointing left, and d = 1 the lower one, pointing
                // right. The first of these cards has the left arrow alone, the second both.
                if (which == 1 && d == 1)
                    continue;
                double y = cy + d * 4;
                cairo_move_to(cr, cx - 10 * d, y);
                cairo_line_to(cr, cx + 10 * d, y);
                cairo_line_to(cr, cx + 5 * d, y - 4);
                cairo_move_to(cr, cx + 10 * d, y);
                cairo_line_to(cr, cx + 5 * d, y + 4);
                Set(cr, Pal::Clay);
                cairo_set_line_width(cr, 2.5);
                cairo_stroke(cr);
            }
            break;
        case 3:  // Extra Pick: a plus
            // Two bars in one path. They run the same way round, so under cairo's usual winding
            // rule the crossing is filled and not left as a hole.
            cairo_rectangle(cr, cx - 2.5, cy - 10, 5, 20);
            cairo_rectangle(cr, cx - 10, cy - 2.5, 20, 5);
            Set(cr, Pal::Moss);
            cairo_fill(cr);
            break;
        case 4:  // Rain Delay: a cloud and drops
            OutlinedCircle(cr, cx - 5, cy - 3, 6, Pal::Silver);
            OutlinedCircle(cr, cx + 4, cy - 5, 7, Pal::Silver);
            for (int i = 0; i < 3; ++i)
                Circle(cr, cx - 6 + i * 6, cy + 8, 2, Pal::SkyDeep);
            break;
        case 5:  // Aphids: a small green bug
            OutlinedCircle(cr, cx, cy + 2, 8, Pal::Leaf);
            OutlinedCircle(cr, cx, cy - 7, 4, Pal::Moss);
            for (int i = -1; i <= 1; ++i) {
                cairo_move_to(cr, cx - 7, cy + 2 + i * 4);
                cairo_line_to(cr, cx - 12, cy + 1 + i * 5);
                cairo_move_to(cr, cx + 7, cy + 2 + i * 4);
                cairo_line_to(cr, cx + 12, cy + 1 + i * 5);
            }
            Set(cr, Pal::Bark);
            cairo_set_line_width(cr, 2);
            cairo_stroke(cr);
            break;
        case 6:  // Extra Planting: a trowel
            cairo_move_to(cr, cx, cy - 11);
            cairo_curve_to(cr, cx + 8, cy - 6, cx + 6, cy + 3, cx, cy + 4);
            cairo_curve_to(cr, cx - 6, cy + 3, cx - 8, cy - 6, cx, cy - 11);
            FillOutlined(cr, Pal::Silver);
            cairo_rectangle(cr, cx - 2, cy + 4, 4, 8);
            Set(cr, Pal::Clay);
            cairo_fill(cr);
            break;
        case 7:  // Cutting: scissors
            OutlinedCircle(cr, cx - 5, cy + 7, 4, Pal::Terracotta);
            OutlinedCircle(cr, cx + 5, cy + 7, 4, Pal::Terracotta);
            cairo_move_to(cr, cx - 3, cy + 4);
            cairo_line_to(cr, cx + 6, cy - 11);
            cairo_move_to(cr, cx + 3, cy + 4);
            cairo_line_to(cr, cx - 6, cy - 11);
            Set(cr, Pal::Bark);
            cairo_set_line_width(cr, 2);
            cairo_stroke(cr);
            break;
        case 8:  // Frost: a snowflake
            // Three lines through the centre, 60 degrees apart, make the six arms.
            for (int i = 0; i < 3; ++i) {
                double a = i * M_PI / 3;
                cairo_move_to(cr, cx - std::cos(a) * 11, cy - std::sin(a) * 11);
                cairo_line_to(cr, cx + std::cos(a) * 11, cy + std::sin(a) * 11);
            }
            Set(cr, Pal::SkyDeep);
            cairo_set_line_width(cr, 2.5);
            cairo_stroke(cr);
            break;
        default:  // Market Basket
            cairo_move_to(cr, cx - 11, cy - 2);
            cairo_line_to(cr, cx + 11, cy - 2);
            cairo_line_to(cr, cx + 8, cy + 10);
            cairo_line_to(cr, cx - 8, cy + 10);
            cairo_close_path(cr);
            FillOutlined(cr, Pal::Wheat);
            // The handle sets no colour: it uses the bark that FillOutlined left as the source.
            cairo_arc(cr, cx, cy - 2, 8, M_PI, 2 * M_PI);
            cairo_set_line_width(cr, 2);
            cairo_stroke(cr);
            break;
    }
}

bool Bonus(Context& c) {
    {
        Canvas back(44, 52);
        Panel(back.cr, 0, 0, 44, 52, 4, Pal::Terracotta);
        for (int y = 6; y < 52; y += 6) {
            cairo_move_to(back.cr, 4, y);
            cairo_line_to(back.cr, 40, y);
        }
        Set(back.cr, Pal::Clay, 0.5);
        cairo_set_line_width(back.cr, 2);
        cairo_stroke(back.cr);
        OutlinedCircle(back.cr, 22, 26, 9, Pal::Linen);
        LeafIcon(back.cr, 22, 26, 6);
        if (!c.Save(back, PathOf(c.in, 96, T(c.in, 97))))
            return false;
    }
    for (int i = 0; i < 10; ++i) {
        Canvas face(44, 52);
        Panel(face.cr, 0, 0, 44, 52, 4, Pal::Linen);
        RoundedPath(face.cr, 4.5, 4.5, 35, 43, 3);
        Set(face.cr, Pal::Cream);
        cairo_fill(face.cr);
        // The table writes the stack's count in white in the lower right corner: a
        // dark tab there keeps it readable on the cream face.
        RoundedPath(face.cr, 24.5, 34.5, 15, 13, 3);
        Set(face.cr, Pal::Bark);
        cairo_fill(face.cr);
        FixedIcon(face.cr, i, 22, 21);
        if (!c.Save(face, T(c.in, 96) + "/level0/" + T(c.in, 99 + i) + ".png"))
            return false;
    }
    for (std::size_t L = 0; L < c.in.levels.size(); ++L) {
        const PictureLevel& level = c.in.levels[L];
        for (std::size_t cat = 0; cat < level.imageNames.size(); ++cat) {
            Canvas face(44, 52);
            const std::string& plant = level.imageNames[cat];
            Panel(face.cr, 0, 0, 44, 52, 4, PlantGround(plant, 0.55));
            // The plus, the plant and the tint are the same for any count of the bonus; a bed has
            // one bonus picture and always shows member 0.
            DrawPlant(face.cr, plant, 0, 14, 7, 0.56);
            // The worth labels take the bottom row, left and right: the plus that
            // marks a bonus sits in the top corner, clear of them.
            Words(face.cr, c.faces.sansBold, 12, "+", 9, 15, Pal::Bark, Align::Centre);
            if (!c.Save(face, T(c.in, 96) + "/level" + std::to_string(L + 1) + "/" +
                                  level.imageNames[cat] + ".png"))
                return false;
        }
    }
    return true;
}

// ---- Score cards ----
bool ScoreCards(Context& c) {
    for (std::size_t L = 0; L < c.in.levels.size(); ++L) {
        const PictureLevel& level = c.in.levels[L];
        // Each level gets two cards of one layout, a linen one and a leaf-green one, which take
        // their file formats from texts 220 and 221.
        for (int full = 0; full < 2; ++full) {
            Canvas card(100, 136);
            cairo_t* cr = card.cr;
            Panel(cr, 0, 0, 100, 136, 8, full ? Pal::Leaf : Pal::Linen);
            RoundedPath(cr, 3.5, 102.5, 93, 31, 4);
            Set(cr, Pal::Cream);
            cairo_fill(cr);
            for (std::size_t cat = 0; cat < level.imageNames.size(); ++cat) {
                // Four numbers a bed: x, y, width and height in pixels on the card, in the order
                // of the image names. The list must hold four for every name.
                const int* r = &level.tileRects[cat * 4];
                RoundedPath(cr, r[0] + 0.5, r[1] + 0.5, r[2] - 1, r[3] - 1, 3);
                const std::string& plant = level.imageNames[cat];
                Set(cr, PlantGround(plant, 0.72));
                cairo_fill_preserve(cr);
                Set(cr, Pal::Bark, 0.6);
                cairo_set_line_width(cr, 1);
                cairo_stroke(cr);
                // The bed's icon as a faint watermark: the counters are written in black
                // over the tile.
                cairo_push_group(cr);
                // The largest size at which the plant's box fits the tile with 2 pixels to spare
                // on all sides. A tile of 40 x 30 allows 36 / 32 = 1.13 across and 26 / 44 = 0.59
                // down, so 0.59 is taken.
                double scale = std::min((r[2] - 4) / 32.0, (r[3] - 4) / 44.0);
                DrawPlant(cr, plant, 0, r[0] + r[2] / 2.0 - 16 * scale,
                          r[1] + r[3] / 2.0 - 22 * scale, scale);
                // The plant was drawn solid into a group of its own and is now laid on as one
                // picture. Drawing its shapes with alpha 0.3 one by one would let the hidden parts
                // show through where they overlap.
                cairo_pop_group_to_source(cr);
                cairo_paint_with_alpha(cr, 0.3);
            }
            std::string format = T(c.in, full ? 221 : 220);
            if (!c.Save(card, Num(format, T(c.in, 219), int(L + 1))))
                return false;
        }
    }
    return true;
}

// ---- Backdrops ----
void Garden(cairo_t* cr, int w, int h, uint32_t seed) {
    // The sky's gradient ends at 55 percent of the height, behind the hedge; below that it just
    // goes on in its last colour and is painted over.
    cairo_pattern_t* sky = cairo_pattern_create_linear(0, 0, 0, h * 0.55);
    cairo_pattern_add_color_stop_rgb(sky, 0, Pal::SkyDeep.r, Pal::SkyDeep.g, Pal::SkyDeep.b);
    cairo_pattern_add_color_stop_rgb(sky, 1, Pal::Sky.r, Pal::Sky.g, Pal::Sky.b);
    cairo_rectangle(cr, 0, 0, w, h);
    cairo_set_source(cr, sky);
    cairo_fill(cr);
    cairo_pattern_destroy(sky);
    uint32_t s = seed;
    // A small generator of its own, so that a seed gives the same garden on every run, which rand
    // would not promise. Unsigned arithmetic wraps round at 32 bits. The low 8 bits are thrown
    // away because they repeat after a short while. Adding a call shifts the values of those after
    // it.
    auto next = [&]() { return (s = s * 1103515245u + 12345u) >> 8; };
    // Hedge and lawn.
    cairo_move_to(cr, 0, h * 0.5);
    // For 600 rows the top of the hedge wavers between y = 276 and 289, with a corner every 20
    // pixels. The shape then runs down to the bottom edge and the lawn covers it from 348.
    for (int x = 0; x <= w; x += 20)
        cairo_line_to(cr, x, h * 0.46 + (next() % 14));
    cairo_line_to(cr, w, h);
    cairo_line_to(cr, 0, h);
    Set(cr, Pal::Hedge);
    cairo_fill(cr);
    cairo_rectangle(cr, 0, h * 0.58, w, h * 0.42);
    Set(cr, Pal::Moss);
    cairo_fill(cr);
    // The flowers stand on the lawn between y = 360 and 599 for a height of 600. The columns and
    // rows come from a remainder, so w and 0.4 h must be at least 1.
    for (int i = 0; i < 60; ++i) {
        double x = next() % w, y = h * 0.6 + next() % int(h * 0.4);
        Circle(cr, x, y, 2 + next() % 3, Pal::Bed[next() % 6], 0.8);
    }
}

bool Backdrop(Context& c, const std::string& relative, uint32_t seed, double calm = 0.0) {
    Canvas canvas(800, 600);
    Garden(canvas.cr, 800, 600, seed);
    // calm is how strongly a dark green veil covers the garden: 0 leaves it as it is, 0.68 leaves
    // about a third of its colour.
    if (calm > 0) {
        cairo_rectangle(canvas.cr, 0, 0, 800, 600);
        Set(canvas.cr, Pal::Deep, calm);
        cairo_fill(canvas.cr);
    }
    return c.Save(canvas, relative, true);
}

bool Table(Context& c) {
    Canvas table(800, 600);
    cairo_t* cr = table.cr;
    cairo_rectangle(cr, 0, 0, 800, 600);
    Set(cr, Pal::Moss);
    cairo_fill(cr);
    // Bands 4 pixels high with gaps of 4, faint enough to read as mown grass.
    for (int y = 0; y < 600; y += 8) {
        cairo_rectangle(cr, 0, y, 800, 4);
        Set(cr, Pal::Deep, 0.12);
        cairo_fill(cr);
    }
    // The title band, the piles and rows, the status box, the seats and the bottom strip
    // with the goal lines: the board writes on the band and the strip in black.
    Panel(cr, 120, 2, 560, 26, 8, Pal::Linen);
    Panel(cr, 6, 30, 480, 218, 10, Pal::Linen);
    // The discard and draw piles' places, so an empty pile still shows where it is.
    for (double x : {13.0, 91.0}) {
        // With its 2-pixel line the frame covers 50 x 70 pixels from (x, 156), the size of a card,
        // so a card laid there hides it exactly.
        RoundedPath(cr, x + 1, 157, 48, 68, 4);
        Set(cr, Pal::Wheat);
        cairo_set_line_width(cr, 2);
        cairo_stroke(cr);
    }
    // The board draws the status box over this strip as wide as its text and centred
    // on x = 242, so the strip is centred there too.
    Panel(cr, 82, 249, 320, 24, 4, Pal::Cream);
    Panel(cr, 2, 286, 480, 252, 10, Mix(Pal::Linen, Pal::Moss, 0.25));
    for (int s = 0; s < 3; ++s)
        Panel(cr, 492, 30 + 171 * s, 304, 165, 10, Mix(Pal::Linen, Pal::Moss, 0.25));
    // Text and piles are placed by the board, not here, so these panels have to stay where the
    // board expects them; nothing in this code checks that they match.
    Panel(cr, 2, 544, 796, 53, 8, Pal::Wheat);
    if (!c.Save(table, PathOf(c.in, 230, T(c.in, 231)), true))
        return false;
    // Sparkles: ten colour rows of nineteen frames, a star that grows and fades; row 5
    // soft (a round glow).
    Canvas sparks(304, 160);
    for (int row = 0; row < 10; ++row)
        for (int f = 0; f < 19; ++f) {
            // The sheet is cut into cels of 16 x 16, so 19 x 10 of them make 304 x 160. Within a
            // row a spark grows from 2 to 6.5 pixels about a third of the way, is back at 2 after
            // 5/7 and stays there, while its alpha falls from 1 to 0.2. The longest arm ends 1.5
            // pixels from the cel's edge.
            double cx = f * 16 + 8, cy = row * 16 + 8;
            // At its largest a spark leaves its cel's outer ring clear, so that no cel
            // bleeds into its neighbour when the board cuts them.
            double t = f / 18.0, r = 2 + 4.5 * std::sin(M_PI * std::min(1.0, t * 1.4)),
                   alpha = 1 - t * 0.8;
            if (row == 5) {
                // Full colour in the middle and clear at the rim, so that the disc has no visible
                // edge.
                cairo_pattern_t* glow = cairo_pattern_create_radial(cx, cy, 0, cx, cy, r + 0.5);
                Rgb k = Pal::Sparkle[row];
                cairo_pattern_add_color_stop_rgba(glow, 0, k.r, k.g, k.b, alpha);
                cairo_pattern_add_color_stop_rgba(glow, 1, k.r, k.g, k.b, 0);
                cairo_set_source(sparks.cr, glow);
                cairo_arc(sparks.cr, cx, cy, r + 0.5, 0, 2 * M_PI);
                cairo_fill(sparks.cr);
                cairo_pattern_destroy(glow);
                continue;
            }
            cairo_move_to(sparks.cr, cx - r, cy);
            cairo_line_to(sparks.cr, cx + r, cy);
            cairo_move_to(sparks.cr, cx, cy - r);
            cairo_line_to(sparks.cr, cx, cy + r);
            Set(sparks.cr, Pal::Sparkle[row], alpha);
            cairo_set_line_width(sparks.cr, 2);
            cairo_stroke(sparks.cr);
            Circle(sparks.cr, cx, cy, 1.5, Pal::White, alpha);
        }
    return c.Save(sparks, PathOf(c.in, 230, T(c.in, 232)));
}

// ---- Buttons and small controls ----
bool Buttons(Context& c) {
    // Four looks in the order of the file names: texts 43 to 46 for the small button and 47 to 50
    // for the big one.
    const Rgb kStates[] = {Pal::Deep, Mix(Pal::Deep, Pal::Moss, 0.6), Pal::Hedge,
                           Mix(Pal::Deep, Pal::Grey, 0.35)};
    for (int big = 0; big < 2; ++big)
        for (int s = 0; s < 4; ++s) {
            int w = big ? 128 : 96;
            Canvas b(w, 34);
            // The panel is a pixel smaller than the picture both ways. That leaves room for the
            // third look, which is the same panel moved a pixel right and down, to stay inside it.
            Panel(b.cr, s == 2 ? 1 : 0, s == 2 ? 1 : 0, w - 1, 33, big ? 8 : 4, kStates[s]);
            if (!c.Save(b, PathOf(c.in, 41, T(c.in, (big ? 47 : 43) + s))))
                return false;
        }
    // Two boxes of 24 side by side in one file: the left one empty, the right one ticked.
    Canvas box(48, 24);
    for (int half = 0; half < 2; ++half) {
        Panel(box.cr, half * 24 + 2, 2, 20, 20, 3, Pal::Cream);
        if (half) {
            cairo_move_to(box.cr, 29, 12);
            cairo_line_to(box.cr, 34, 18);
            cairo_line_to(box.cr, 42, 6);
            Set(box.cr, Pal::Moss);
            cairo_set_line_width(box.cr, 3);
            cairo_stroke(box.cr);
        }
    }
    if (!c.Save(box, PathOf(c.in, 41, T(c.in, 42))))
        return false;
    for (int i = 0; i < 6; ++i) {
        Canvas a(32, 32);
        // The first three files are the left arrow and the next three the right one, with three
        // looks of each. i = 4 is the right arrow in its second look.
        int dir = i < 3 ? -1 : 1, state = i % 3;
        OutlinedCircle(a.cr, 16 + (state == 2), 16 + (state == 2), 14,
                       state == 1 ? Pal::Moss : Pal::Deep);
        // The tip points the way the arrow steps: left for the left arrow.
        cairo_move_to(a.cr, 16 + 6 * dir, 16);
        cairo_line_to(a.cr, 16 - 5 * dir, 9);
        cairo_line_to(a.cr, 16 - 5 * dir, 23);
        cairo_close_path(a.cr);
        Set(a.cr, Pal::Cream);
        cairo_fill(a.cr);
        if (!c.Save(a, PathOf(c.in, 41, T(c.in, 51 + i))))
            return false;
    }
    Canvas track(30, 10);
    Panel(track.cr, 0, 2, 30, 6, 3, Pal::Wheat);
    if (!c.Save(track, PathOf(c.in, 110, T(c.in, 111))))
        return false;
    Canvas thumb(20, 26);
    Panel(thumb.cr, 1, 1, 18, 24, 4, Pal::Terracotta);
    return c.Save(thumb, PathOf(c.in, 110, T(c.in, 112)));
}

// ---- Seats: portraits, marks, the name plate ----
void Person(cairo_t* cr, int p, double cx, double cy, double s) {
    // Lengths are given in head radii s, so that one drawing serves the portrait (13) and the
    // small owner mark (7). p counts from 0, one less than the number in the file name.
    bool seriesA = p % 2 == 1;  // odd portraits: sun hats; even ones: flat caps
    // Two neighbours, such as 4 and 5, share a skin tone, but the 3 added below for even numbers
    // puts their shirts three colours apart: 4 gets colour 5 and 5 gets colour 2.
    Rgb skin = Pal::Skin[(p / 2) % 4], hair = Pal::Hair[(p * 3) % 5];
    Rgb shirt = Pal::Bed[(p / 2 + (seriesA ? 0 : 3)) % 6];
    // Shoulders.
    cairo_arc(cr, cx, cy + s * 2.1, s * 1.4, M_PI, 2 * M_PI);
    // The half disc's top is at cy + 0.7 s, inside the head, which is drawn over it next; that
    // leaves no gap at the neck.
    FillOutlined(cr, shirt);
    OutlinedCircle(cr, cx, cy, s, skin);
    // Eyes and a smile.
    // Eyes and smile keep 2 pixels on the small owner marks.
    double eye = std::max(1.0, s * 0.11);
    Circle(cr, cx - s * 0.35, cy - s * 0.05, eye, Pal::Bark);
    Circle(cr, cx + s * 0.35, cy - s * 0.05, eye, Pal::Bark);
    // Angles run clockwise from the right because y grows downwards, so this piece of the circle
    // is its lower part: a smile.
    cairo_arc(cr, cx, cy + s * 0.2, s * 0.35, 0.2 * M_PI, 0.8 * M_PI);
    Set(cr, Pal::Bark);
    cairo_set_line_width(cr, std::max(1.6, s * 0.09));
    cairo_stroke(cr);
    if (seriesA) {
        // A wide straw sun hat with a coloured band.
        cairo_save(cr);
        // The brim is a circle squashed to 0.28 of its height. The squashing is undone before the
        // stroke, or the line would be thin above and below. The stroke takes the width left by
        // the smile.
        cairo_translate(cr, cx, cy - s * 0.55);
        cairo_scale(cr, 1.0, 0.28);
        cairo_arc(cr, 0, 0, s * 1.55, 0, 2 * M_PI);
        cairo_restore(cr);
        Set(cr, Pal::Wheat);
        cairo_fill_preserve(cr);
        Set(cr, Pal::Bark);
        cairo_stroke(cr);
        // The upper half of a disc, laid over the brim so that it hides the brim's back edge; the
        // band then covers the seam between the two.
        cairo_arc(cr, cx, cy - s * 0.6, s * 0.8, M_PI, 2 * M_PI);
        Set(cr, Pal::Wheat);
        cairo_fill(cr);
        cairo_rectangle(cr, cx - s * 0.8, cy - s * 0.75, s * 1.6, std::max(2.0, s * 0.18));
        Set(cr, Pal::Bed[p % 6]);
        cairo_fill(cr);
    } else {
        // Hair at the sides and a flat cap with its peak.
        Circle(cr, cx - s * 0.85, cy - s * 0.1, s * 0.28, hair);
        Circle(cr, cx + s * 0.85, cy - s * 0.1, s * 0.28, hair);
        // The cap's cloth depends on p % 4, which is 0 or 2 for an even p, so there are two
        // shades: plain soil brown and one a quarter of the way to grey.
        cairo_arc(cr, cx, cy - s * 0.35, s * 0.95, M_PI, 2 * M_PI);
        // Dark cloth, so that a cap never reads as the other series' straw hat.
        Set(cr, Mix(Pal::Soil, Pal::Grey, (p % 4) / 8.0));
        cairo_fill_preserve(cr);
        Set(cr, Pal::Bark);
        cairo_stroke(cr);
        cairo_rectangle(cr, cx - s * 0.2, cy - s * 0.5, s * 1.3, std::max(2.0, s * 0.22));
        Set(cr, Pal::Bark);
        cairo_fill(cr);
    }
}

bool Seats(Context& c) {
    // The portraits and marks are numbered from 1. The even and odd p of Person also choose the
    // ground here, sky blue for the hats and linen for the caps, so the two series differ by more
    // than the headgear.
    for (int i = 1; i <= 20; ++i) {
        int p = i - 1;
        Canvas portrait(74, 68);
        Panel(portrait.cr, 0, 0, 74, 68, 8, p % 2 ? Pal::Sky : Pal::Linen);
        cairo_save(portrait.cr);
        RoundedPath(portrait.cr, 1, 1, 72, 66, 7);
        cairo_clip(portrait.cr);
        // The face stays in the top 30 rows, which read at a glance.
        Person(portrait.cr, p, 37, 22, 13);
        cairo_restore(portrait.cr);
        if (!c.Save(portrait, Num(T(c.in, 227), T(c.in, 226), i)))
            return false;
        Canvas mark(30, 30);
        OutlinedCircle(mark.cr, 15, 15, 14, p % 2 ? Pal::Sky : Pal::Linen);
        cairo_save(mark.cr);
        // The shoulders reach down to y = 28.7 and almost 10 pixels to each side, beyond the round
        // mark, so they are cut. The radius of 13.5 stops at the inner edge of the outline, which
        // stays whole.
        cairo_arc(mark.cr, 15, 15, 13.5, 0, 2 * M_PI);
        cairo_clip(mark.cr);
        Person(mark.cr, p, 15, 14, 7);
        cairo_restore(mark.cr);
        if (!c.Save(mark, Num(T(c.in, 228), T(c.in, 226), i)))
            return false;
    }
    // The name plate is cut into a left cap of 6, a middle stretched from column 37 and a
    // right cap of 8: only the ends are rounded.
    Canvas plate(76, 18);
    Panel(plate.cr, 0, 0, 76, 18, 4, Pal::Cream, Pal::Bark, 1.0, 0.0);
    return c.Save(plate, Num(T(c.in, 229), T(c.in, 226), 0));
}

// ---- Level tabs and pages ----
// Each level's tab is a scene of its own fair, with the level's plants in front.
void Sky(cairo_t* cr, double w, double h, Rgb top, Rgb bottom) {
    cairo_pattern_t* sky = cairo_pattern_create_linear(0, 0, 0, h);
    cairo_pattern_add_color_stop_rgb(sky, 0, top.r, top.g, top.b);
    cairo_pattern_add_color_stop_rgb(sky, 1, bottom.r, bottom.g, bottom.b);
    cairo_rectangle(cr, 0, 0, w, h);
    cairo_set_source(cr, sky);
    cairo_fill(cr);
    cairo_pattern_destroy(sky);
}
void Ground(cairo_t* cr, double y, Rgb c, double wave = 3) {
    // Made for the tab of 164 x 110. The shape goes one pixel past the left, right and bottom
    // edges, so its outline falls outside there and just the line of the horizon shows.
    cairo_move_to(cr, -1, y);
    cairo_curve_to(cr, 50, y - wave, 110, y + wave, 165, y - wave);
    cairo_line_to(cr, 165, 111);
    cairo_line_to(cr, -1, 111);
    cairo_close_path(cr);
    FillOutlined(cr, c);
}
void Cloud(cairo_t* cr, double x, double y, Rgb c = Pal::White) {
    // Three circles in one path, filled in a single step, so there is no seam where they overlap.
    // x is the middle of the left one.
    cairo_new_path(cr);
    for (auto [dx, dy, r] : {std::tuple{0.0, 0.0, 6.0}, {8.0, -3.0, 8.0}, {17.0, 0.0, 6.0}}) {
        cairo_new_sub_path(cr);
        cairo_arc(cr, x + dx, y + dy, r, 0, 2 * M_PI);
    }
    Set(cr, c);
    cairo_fill(cr);
}
void Box(cairo_t* cr, double x, double y, double w, double h, Rgb c) {
    cairo_rectangle(cr, x + 0.5, y + 0.5, w - 1, h - 1);
    FillOutlined(cr, c);
}
void Bunting(cairo_t* cr, double x0, double y0, double x1, double y1) {
    cairo_move_to(cr, x0, y0);
    // The control points lie 8 below the straight line, so the cord sags by 6 in the middle, three
    // quarters of that. The flags below use 6 sin(pi t) for the same sag; change one and the other
    // has to follow, or the flags leave the cord.
    cairo_curve_to(cr, x0 + (x1 - x0) / 3, y0 + 8, x0 + 2 * (x1 - x0) / 3, y1 + 8, x1, y1);
    Set(cr, Pal::Bark);
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
    const Rgb flags[] = {Pal::Tulip, Pal::Daffodil, Pal::Bunting, Pal::Bunting2};
    // Steps 1 to 8 of 9, so no flag hangs at either end of the cord.
    for (int i = 1; i < 9; ++i) {
        double t = i / 9.0, x = x0 + (x1 - x0) * t, y = y0 + (y1 - y0) * t + 6 * std::sin(M_PI * t);
        cairo_move_to(cr, x - 4, y);
        cairo_line_to(cr, x + 4, y);
        cairo_line_to(cr, x, y + 8);
        cairo_close_path(cr);
        FillOutlined(cr, flags[i % 4]);
    }
}
void Tent(cairo_t* cr, double x, double y, double w, double h, Rgb stripe) {
    cairo_move_to(cr, x, y + h);
    cairo_line_to(cr, x, y + h * 0.35);
    cairo_line_to(cr, x + w / 2, y);
    cairo_line_to(cr, x + w, y + h * 0.35);
    cairo_line_to(cr, x + w, y + h);
    cairo_close_path(cr);
    FillOutlined(cr, Pal::Cream);
    for (double sx = x + 5; sx < x + w - 2; sx += 10) {
        cairo_rectangle(cr, sx, y + h * 0.45, 5, h * 0.55 - 1);
        Set(cr, stripe);
        cairo_fill(cr);
    }
    cairo_move_to(cr, x + w / 2, y);
    cairo_line_to(cr, x + w / 2, y - 8);
    Set(cr, Pal::Bark);
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
    // A plant helper used at full size: gUnit is 1 outside DrawPlant, so its outline is one pixel
    // here too.
    Shape(cr, {x + w / 2, y - 8, x + w / 2 + 7, y - 6, x + w / 2, y - 4}, stripe);
}
void BareTree(cairo_t* cr, double x, double y, double s) {
    auto branch = [&](auto&& self, double bx, double by, double angle, double len,
                      int depth) -> void {
        // A line, then two shorter ones from its end at slightly different angles and lengths, so
        // that the tree is not even. The lambda gets itself as `self`, since it has no name to
        // call within its own body. Depth 3 gives 1 + 2 + 4 + 8 = 15 lines, 4.5, 3, 2 and 2 pixels
        // wide; depth 0 ends it.
        double ex = bx + std::cos(angle) * len, ey = by + std::sin(angle) * len;
        cairo_move_to(cr, bx, by);
        cairo_line_to(cr, ex, ey);
        Set(cr, Pal::Bark);
        cairo_set_line_width(cr, std::max(2.0, depth * 1.5));
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_stroke(cr);
        if (depth > 0) {
            self(self, ex, ey, angle - 0.5, len * 0.7, depth - 1);
            self(self, ex, ey, angle + 0.45, len * 0.65, depth - 1);
        }
    };
    branch(branch, x, y, -M_PI / 2, 18 * s, 3);
}
void Scene(cairo_t* cr, int L, uint32_t seed) {
    // The generator of Garden again, started anew for each tab. Scenes are built from the back:
    // sky, ground, then objects. Levels sets the plants in front from y = 82 down, so what matters
    // in a scene should lie above that.
    uint32_t s = seed;
    auto next = [&]() { return (s = s * 1103515245u + 12345u) >> 8; };
    switch (L) {
        case 1:  // Seed Swap: a trestle table of seed packets on a spring lawn
            Sky(cr, 164, 70, Pal::SkyDeep, Pal::Sky);
            Cloud(cr, 20, 18);
            Cloud(cr, 110, 12);
            Ground(cr, 56, Pal::Leaf);
            Box(cr, 30, 44, 104, 6, Pal::Wheat);
            Box(cr, 36, 50, 4, 16, Pal::Soil);
            Box(cr, 124, 50, 4, 16, Pal::Soil);
            for (int i = 0; i < 6; ++i)
                Box(cr, 36 + i * 16, 32 + (i % 2) * 2, 12, 13, Pal::Bed[i]);
            break;
        case 2:  // Veg Patch: furrows of dark soil behind a fence
            Sky(cr, 164, 60, Pal::SkyDeep, Pal::Sky);
            Cloud(cr, 120, 16);
            Ground(cr, 40, Pal::Soil, 1);
            for (int row = 0; row < 4; ++row) {
                cairo_rectangle(cr, 0, 46 + row * 15, 164, 5);
                Set(cr, Pal::Bark);
                cairo_fill(cr);
            }
            for (int x = 6; x < 164; x += 22)
                Box(cr, x, 28, 5, 16, Pal::Wheat);
            Box(cr, 0, 31, 164, 4, Pal::Wheat);
            break;
        case 3:  // Herb Border: a sunny stone wall and a gravel path
            Sky(cr, 164, 50, Pal::SkyDeep, Pal::Scene);
            // Courses of stones 20 x 9; the middle course is moved by half a stone. Counting from
            // -1 covers the gap this leaves at the left edge.
            for (int row = 0; row < 3; ++row)
                for (int i = -1; i < 9; ++i)
                    Box(cr, i * 20 + (row % 2) * 10, 22 + row * 9, 20, 9,
                        Mix(Pal::Wheat, Pal::Grey, 0.3 + 0.2 * ((i + row) % 2)));
            Ground(cr, 49, Mix(Pal::Moss, Pal::Leaf, 0.5), 1);
            cairo_move_to(cr, 60, 111);
            cairo_line_to(cr, 78, 49);
            cairo_line_to(cr, 88, 49);
            cairo_line_to(cr, 110, 111);
            FillOutlined(cr, Pal::Linen);
            break;
        case 4:  // Market Day: a striped stall with crates
            Sky(cr, 164, 60, Pal::SkyDeep, Pal::Sky);
            Ground(cr, 62, Mix(Pal::Wheat, Pal::Grey, 0.4), 0);
            Box(cr, 26, 26, 4, 40, Pal::Soil);
            Box(cr, 134, 26, 4, 40, Pal::Soil);
            for (int i = 0; i < 8; ++i) {
                // One strip of the awning, 15.5 wide, with a half circle of radius 7.75 as its
                // scalloped end. The eight strips meet edge to edge from x = 20 to 144.
                cairo_move_to(cr, 20 + i * 15.5, 12);
                cairo_line_to(cr, 35.5 + i * 15.5, 12);
                cairo_line_to(cr, 35.5 + i * 15.5, 26);
                cairo_arc(cr, 27.75 + i * 15.5, 26, 7.75, 0, M_PI);
                cairo_close_path(cr);
                FillOutlined(cr, i % 2 ? Pal::Cream : Pal::Tulip);
            }
            Box(cr, 30, 48, 104, 16, Pal::Wheat);
            for (int i = 0; i < 6; ++i)
                Circle(cr, 40 + i * 17, 47, 5, i % 2 ? Pal::Apple : Pal::Pear);
            break;
        case 5:  // Spring Show: blossom and bunting
            // A pale spring sky and young grass, dotted with daisies.
            Sky(cr, 164, 60, Mix(Pal::Scene2, Pal::White, 0.3), Mix(Pal::Scene4, Pal::White, 0.6));
            Ground(cr, 50, Mix(Pal::Leaf, Pal::GoldLight, 0.35));
            for (int i = 0; i < 14; ++i)
                Circle(cr, next() % 164, 56 + next() % 50, 1.5, Pal::White);
            Box(cr, 120, 30, 7, 30, Pal::Soil);
            for (int i = 0; i < 9; ++i)
                OutlinedCircle(cr, 112 + next() % 24, 14 + next() % 18, 7, Pal::Scene4);
            Bunting(cr, 0, 8, 100, 14);
            break;
        case 6:  // Harvest Fair: an autumn evening over stubble and a haystack
            Sky(cr, 164, 60, Pal::Daffodil2, Pal::Scene5);
            Circle(cr, 128, 30, 14, Pal::Scene6);
            Ground(cr, 50, Pal::Scene7);
            for (int i = 0; i < 14; ++i) {
                cairo_move_to(cr, 4 + i * 12, 60 + (i % 3) * 14);
                cairo_line_to(cr, 8 + i * 12, 54 + (i % 3) * 14);
                Set(cr, Pal::Scene8);
                cairo_set_line_width(cr, 2);
                cairo_stroke(cr);
            }
            cairo_move_to(cr, 12, 60);
            cairo_curve_to(cr, 12, 26, 56, 26, 56, 60);
            cairo_close_path(cr);
            FillOutlined(cr, Pal::Scene9);
            // Falling leaves.
            for (int i = 0; i < 7; ++i) {
                double x = 70 + next() % 84, y = 6 + next() % 40, turn = (next() % 7) * 0.9;
                LeafShape(cr, x, y, x + 7 * std::cos(turn), y + 7 * std::sin(turn), 2.5,
                          i % 2 ? Pal::Scene10 : Pal::Scene11);
            }
            break;
        case 7:  // Allotments: a shed, bean canes and plots
            Sky(cr, 164, 60, Pal::SkyDeep, Pal::Sky);
            Ground(cr, 48, Pal::Moss);
            Box(cr, 110, 26, 40, 30, Pal::Scene12);
            Shape(cr, {106, 28, 130, 14, 154, 28}, Pal::Clay);
            Box(cr, 124, 38, 12, 18, Pal::Soil);
            for (int i = 0; i < 3; ++i) {
                double x = 20 + i * 26;
                cairo_move_to(cr, x - 8, 60);
                cairo_line_to(cr, x, 20);
                cairo_line_to(cr, x + 8, 60);
                Set(cr, Pal::Wheat);
                cairo_set_line_width(cr, 2);
                cairo_stroke(cr);
            }
            for (int row = 0; row < 2; ++row)
                Box(cr, 4 + row * 80, 64, 76, 10, Pal::Soil);
            break;
        case 8:  // Cuttings Club: a greenhouse of pots
            // An overcast day on the club's gravel.
            Sky(cr, 164, 60, Mix(Pal::SkyDeep, Pal::Grey, 0.45), Mix(Pal::Sky, Pal::Grey, 0.3));
            Ground(cr, 58, Mix(Pal::Wheat, Pal::Grey, 0.5), 0);
            cairo_move_to(cr, 22, 64);
            cairo_line_to(cr, 22, 30);
            cairo_line_to(cr, 82, 8);
            cairo_line_to(cr, 142, 30);
            cairo_line_to(cr, 142, 64);
            cairo_close_path(cr);
            FillOutlined(cr, Pal::Scene13);
            // The bars end on the slope of the roof, which rises 22 pixels over 60 to the ridge at
            // x = 82: at 42 the bar ends at y = 22.7, at 102 at 15.3. Nothing has been stroked
            // yet, so the bars and the cross line below are one path and one stroke.
            for (double x = 42; x < 142; x += 20) {
                cairo_move_to(cr, x, 64);
                cairo_line_to(cr, x, x < 82 ? 30 - (x - 22) * 22 / 60 : 8 + (x - 82) * 22 / 60);
            }
            cairo_move_to(cr, 22, 38);
            cairo_line_to(cr, 142, 38);
            Set(cr, Pal::Cream);
            cairo_set_line_width(cr, 2);
            cairo_stroke(cr);
            for (int i = 0; i < 5; ++i)
                Box(cr, 30 + i * 22, 54, 10, 9, Pal::Terracotta);
            break;
        case 9:  // Frost Fair: snow, a bare tree and falling flakes
            Sky(cr, 164, 70, Pal::Scene14, Pal::Scene15);
            Ground(cr, 56, Pal::Snowdrop2);
            BareTree(cr, 130, 60, 1.2);
            BareTree(cr, 26, 58, 0.8);
            Tent(cr, 58, 30, 40, 30, Pal::Bunting);
            for (int i = 0; i < 24; ++i)
                Circle(cr, next() % 164, next() % 100, 1.5 + (next() % 2), Pal::White);
            break;
        default:  // Flower Show: the great marquee with its flags
            Sky(cr, 164, 60, Pal::SkyDeep, Pal::Sky);
            Ground(cr, 58, Pal::Leaf);
            Tent(cr, 18, 26, 60, 36, Pal::Scene16);
            Tent(cr, 86, 20, 62, 42, Pal::Tulip);
            Bunting(cr, 0, 6, 164, 8);
            break;
    }
}

bool Levels(Context& c) {
    // Reads levels 1 to 10, so the inputs have to hold at least ten. The seed 77 x L gives a level
    // the same tab whenever it is built.
    for (int L = 1; L <= 10; ++L) {
        Canvas tab(164, 110);
        cairo_t* cr = tab.cr;
        Scene(cr, L, 77u * L);
        const PictureLevel& level = c.in.levels[L - 1];
        int n = int(level.imageNames.size());
        for (int cat = 0; cat < n; ++cat) {
            // Spreads n plants over n + 1 equal gaps: three stand with their middles at 41, 82 and
            // 123. Taking off 16 x 0.55 turns the middle into the left edge of the box, and 44 x
            // 0.55 puts the feet at y = 106.
            double scale = 0.55, x = 164.0 / (n + 1) * (cat + 1) - 16 * scale;
            DrawPlant(cr, level.imageNames[cat], 0, x, 106 - 44 * scale, scale);
        }
        RoundedPath(cr, 0.5, 0.5, 163, 109, 6);
        Set(cr, Pal::Bark);
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
        if (!c.Save(tab, Num(T(c.in, 120), T(c.in, 116), L)))
            return false;
    }
    Canvas locked(164, 110);
    Panel(locked.cr, 0, 0, 164, 110, 8, Pal::Grey);
    // The shackle is painted first, so that the lock's body covers its lower ends.
    cairo_arc(locked.cr, 82, 48, 12, M_PI, 2 * M_PI);
    Set(locked.cr, Pal::Bark);
    cairo_set_line_width(locked.cr, 4);
    cairo_stroke(locked.cr);
    Panel(locked.cr, 66, 48, 32, 26, 4, Pal::Wheat);
    if (!c.Save(locked, Num(T(c.in, 119), T(c.in, 116), 0)))
        return false;
    // The pages: the screen writes each tab's name and sets its stars in white below
    // the tab, and the player's group line under the portrait, so each lies on a dark
    // panel of its own.
    for (int page = 1; page <= 2; ++page) {
        Canvas canvas(800, 600);
        cairo_t* cr = canvas.cr;
        Garden(cr, 800, 600, 1000u + page);
        cairo_rectangle(cr, 0, 0, 800, 600);
        Set(cr, Pal::Deep, 0.35);
        cairo_fill(cr);
        // The corners of the five tabs of a page, which makes ten on the two pages. The upper row
        // has two, since the player's panel takes its left part. A name panel begins 3 pixels
        // under its tab of 110 and is 6 wider on both sides.
        const int kTabs[][2] = {{312, 106}, {524, 106}, {100, 300}, {312, 300}, {524, 300}};
        for (const auto& place : kTabs)
            Panel(cr, place[0] - 6, place[1] + 113, 176, 62, 8, Pal::Hedge, Pal::Bark, 0.9);
        Panel(cr, 84, 110, 210, 118, 10, Pal::Hedge, Pal::Bark, 0.9);
        if (!c.Save(canvas, Num(T(c.in, 118), T(c.in, 116), page), true))
            return false;
    }
    return true;
}

// ---- Menus and pop-ups ----
// The pop-ups repaint over themselves while what lies beneath stays (the profiles
// list under its own veil): hard edges and no soft shadow, or those would darken.
bool Popup(Context& c, const std::string& relative, int w, int h, Rgb fill, bool flat = false) {
    Canvas canvas(w, h);
    // The last three columns and rows of the picture stay clear, so the visible pop-up is 3 pixels
    // smaller each way than the size asked for.
    Panel(canvas.cr, 0, 0, w - 3, h - 3, 12, fill);
    if (flat) {
        // Unlit inside, for a list that marks its chosen row with a pale veil.
        RoundedPath(canvas.cr, 9, 9, w - 21, h - 21, 8);
        Set(canvas.cr, Mix(fill, Pal::Shadow, 0.3));
        cairo_fill(canvas.cr);
    }
    RoundedPath(canvas.cr, 9, 9, w - 21, h - 21, 8);
    Set(canvas.cr, Pal::Cream, 0.5);
    cairo_set_line_width(canvas.cr, 2);
    cairo_stroke(canvas.cr);
    // Comes after the drawing is done, so it sees the final alpha. The half-clear cream line lies
    // on a solid fill and is solid by now; what changes is the soft edge of the rounded corners.
    canvas.HardenAlpha();
    return c.Save(canvas, relative);
}

bool Menus(Context& c) {
    std::string menus = T(c.in, 110);
    // The options, menu and results screens write white labels anywhere on the
    // backdrop: a veil dark enough for them over the sky as over the lawn.
    if (!Backdrop(c, Num(T(c.in, 109), menus, 0), 4242u, 0.68))
        return false;
    Canvas title(800, 600);
    Garden(title.cr, 800, 600, 99u);
    // The player's board: the screen writes the name, the portrait and the opponents'
    // line in white over it and sets its six buttons on it; the version line has a strip
    // of its own. The logo stands clear of both.
    Panel(title.cr, 92, 128, 266, 302, 12, Pal::Deep, Pal::Bark, 0.88);
    Panel(title.cr, 604, 470, 180, 22, 4, Pal::Deep, Pal::Bark, 0.85);
    Rgb outline = Pal::Hedge;
    // The name stands right of the player's block (x 100..350, y 130..300) and clear
    // of the version line at (616, 486).
    Words(title.cr, c.faces.serifBold, 120, T(c.in, 8), 590, 200, Pal::Cream, Align::Centre,
          &outline);
    if (!c.Save(title, PathOf(c.in, 113, T(c.in, 114)), true))
        return false;
    // folder and file are text numbers, w and h the picture's size in pixels. Text 186 is picked
    // out below by its number for the flat, darker look.
    struct PopupSpec {
        int folder, file, w, h;
    };
    const PopupSpec kPopups[] = {{183, 184, 466, 560}, {185, 186, 500, 560}, {233, 234, 360, 230},
                                 {235, 236, 308, 330}, {237, 238, 310, 280}, {191, 192, 760, 340}};
    // The profiles list marks its chosen row with a pale yellow veil and yellow text:
    // its pop-up is the darkest green, so that row reads too.
    for (const PopupSpec& p : kPopups)
        if (!Popup(c, PathOf(c.in, p.folder, T(c.in, p.file)), p.w, p.h,
                   p.file == 186 ? Pal::Hedge : Pal::Deep, p.file == 186))
            return false;
    // Tips: the frame is cut at its halves, the fill is a one-pixel column of full
    // height H in column 0 and the half, quarter and eighth strips in column 1.
    Canvas frame(24, 24);
    RoundedPath(frame.cr, 0.5, 0.5, 23, 23, 8);
    RoundedPath(frame.cr, 3.5, 3.5, 17, 17, 5);
    // With the even-odd rule the inner shape cuts a hole in the outer one, which leaves a ring 3
    // pixels wide. The fill uses up the path, so the outer edge is built again for the cream line.
    cairo_set_fill_rule(frame.cr, CAIRO_FILL_RULE_EVEN_ODD);
    Set(frame.cr, Pal::Moss);
    cairo_fill(frame.cr);
    RoundedPath(frame.cr, 0.5, 0.5, 23, 23, 8);
    Set(frame.cr, Pal::Cream);
    cairo_set_line_width(frame.cr, 1);
    cairo_stroke(frame.cr);
    if (!c.Save(frame, PathOf(c.in, 193, T(c.in, 197))))
        return false;
    Canvas fill(2, 64);
    // Rows y0..y0 + h of column x from the gradient that runs over `from`..`to`.
    auto paint = [&](int x, int y0, int h, int from, int to) {
        cairo_pattern_t* g = cairo_pattern_create_linear(0, from, 0, to);
        // Opaque: a tip's text sits on a ground nothing behind it shows through.
        cairo_pattern_add_color_stop_rgba(g, 0, Pal::Deep.r, Pal::Deep.g, Pal::Deep.b, 1);
        cairo_pattern_add_color_stop_rgba(g, 1, Pal::Hedge.r, Pal::Hedge.g, Pal::Hedge.b, 1);
        cairo_rectangle(fill.cr, x, y0, 1, h);
        cairo_set_source(fill.cr, g);
        cairo_fill(fill.cr);
        cairo_pattern_destroy(g);
    };
    // Gives a strip the whole gradient over its own height, so that the half, quarter and eighth
    // strips run from the first colour to the last just as the full one does.
    auto strip = [&](int x, int y0, int h) { paint(x, y0, h, y0, y0 + h); };
    // The strips in column 1 are stacked without a gap: 0 to 32, 32 to 48 and 48 to 56. The last 8
    // rows are filled below.
    strip(0, 0, 64);
    strip(1, 0, 32);
    strip(1, 32, 16);
    strip(1, 48, 8);
    // Below the eighth strip column 1 repeats column 0: the 3-D device's filtered
    // stretch of the full strip mixes in the column beside it, and a clear texel there
    // let the screen through the bottom of every tip box.
    paint(1, 56, 8, 0, 64);
    return c.Save(fill, PathOf(c.in, 193, T(c.in, 198)));
}

// ---- Awards ----
void Star(cairo_t* cr, double cx, double cy, double r, Rgb fill) {
    // Ten corners, 36 degrees apart, from the top one on; the inner ones at 0.45 of r. The outline
    // is a plain pixel, so this is for unscaled pictures.
    for (int i = 0; i < 10; ++i) {
        double a = -M_PI / 2 + i * M_PI / 5, rr = i % 2 ? r * 0.45 : r;
        if (i == 0)
            cairo_move_to(cr, cx + std::cos(a) * rr, cy + std::sin(a) * rr);
        else
            cairo_line_to(cr, cx + std::cos(a) * rr, cy + std::sin(a) * rr);
    }
    cairo_close_path(cr);
    FillOutlined(cr, fill);
}

void Cup(cairo_t* cr, double cx, double top, double s, Rgb metal) {
    // `top` is the height of the rim and s the unit: the cup is 1.2 s wide at the rim and 1.5 s
    // tall. For s = 44 at 14 that is 53 x 66 pixels, ending at y = 80. The right side is drawn
    // downwards and the left one back up as its mirror image.
    cairo_move_to(cr, cx - s * 0.6, top);
    cairo_line_to(cr, cx + s * 0.6, top);
    cairo_curve_to(cr, cx + s * 0.6, top + s * 0.9, cx + s * 0.2, top + s * 1.0, cx + s * 0.12,
                   top + s * 1.1);
    cairo_line_to(cr, cx + s * 0.35, top + s * 1.5);
    cairo_line_to(cr, cx - s * 0.35, top + s * 1.5);
    cairo_line_to(cr, cx - s * 0.12, top + s * 1.1);
    cairo_curve_to(cr, cx - s * 0.2, top + s * 1.0, cx - s * 0.6, top + s * 0.9, cx - s * 0.6, top);
    cairo_close_path(cr);
    FillOutlined(cr, metal);
    for (int d = -1; d <= 1; d += 2) {
        // Half a circle turned outwards: the right handle runs from the top over the right to the
        // bottom, the left one from the bottom over the left to the top.
        double from = d > 0 ? -M_PI / 2 : M_PI / 2;
        cairo_new_sub_path(cr);
        cairo_arc(cr, cx + d * s * 0.62, top + s * 0.35, s * 0.22, from, from + M_PI);
        cairo_set_line_width(cr, std::max(2.0, s * 0.08));
        Set(cr, metal);
        cairo_stroke(cr);
    }
}

void Rosette(cairo_t* cr, double cx, double cy, double r, Rgb ribbon) {
    for (int d = -1; d <= 1; d += 2) {
        cairo_move_to(cr, cx, cy);
        cairo_line_to(cr, cx + d * r * 0.55, cy + r * 1.7);
        cairo_line_to(cr, cx + d * r * 0.1, cy + r * 1.5);
        cairo_close_path(cr);
        Set(cr, ribbon);
        cairo_fill(cr);
    }
    // Twelve petals, overlapping enough to close the ring, reach 1.08 r and hide the upper ends of
    // the ribbons. The gold disc then fills the hole in the middle. The ribbons hang to 1.7 r, so
    // a picture needs more room below the centre than above.
    Petals(cr, cx, cy, r * 0.7, 12, r * 0.38, ribbon);
    OutlinedCircle(cr, cx, cy, r * 0.55, Pal::Gold);
}

bool Awards(Context& c) {
    std::string folder = T(c.in, 167);
    // The format goes in as a text number and n is the number in the file name; pictures that
    // exist once use 0.
    auto save = [&](Canvas& canvas, int format, int n) {
        return c.Save(canvas, Num(T(c.in, format), folder, n));
    };
    // The pages: the calm garden with a darker panel under the profile line and the
    // five rows (x 102..694 from y 86), so their white text reads over the hedges.
    for (int page = 1; page <= 2; ++page) {
        Canvas canvas(800, 600);
        Garden(canvas.cr, 800, 600, 2000u + page);
        cairo_rectangle(canvas.cr, 0, 0, 800, 600);
        Set(canvas.cr, Pal::Deep, 0.45);
        cairo_fill(canvas.cr);
        RoundedPath(canvas.cr, 90.5, 76.5, 615, 407, 12);
        Set(canvas.cr, Pal::Deep, 0.55);
        cairo_fill_preserve(canvas.cr);
        Set(canvas.cr, Pal::Cream, 0.35);
        cairo_set_line_width(canvas.cr, 1);
        cairo_stroke(canvas.cr);
        if (!c.Save(canvas, Num(T(c.in, 168), folder, page), true))
            return false;
    }
    Canvas star(64, 64);
    Star(star.cr, 32, 33, 28, Pal::Gold);
    if (!save(star, 169, 0))
        return false;
    Canvas pip(24, 24);
    Star(pip.cr, 12, 12.5, 10, Pal::Gold);
    if (!save(pip, 170, 0))
        return false;
    Canvas open(28, 28);
    Star(open.cr, 14, 14.5, 11, Pal::Linen);
    if (!save(open, 171, 0))
        return false;
    const Rgb kRibbons[] = {Pal::SkyDeep, Pal::Terracotta, Pal::Moss, Pal::Bed[2]};
    // The numbered sets of four: medal, small icon, rosette, cup and the trophies in two sizes.
    // They share one loop because they share the number.
    for (int i = 1; i <= 4; ++i) {
        Canvas medal(96, 96);
        Rosette(medal.cr, 48, 40, 26, kRibbons[i - 1]);
        Words(medal.cr, c.faces.sansBold, 22, std::to_string(i), 48, 48, Pal::Bark, Align::Centre);
        if (!save(medal, 172, i))
            return false;
        Canvas icon(44, 44);
        Rosette(icon.cr, 22, 18, 12, kRibbons[i - 1]);
        if (!save(icon, 173, i))
            return false;
        Canvas rosette(96, 96);
        Rosette(rosette.cr, 48, 36, 28, i % 2 ? Pal::SkyDeep : Pal::Terracotta);
        if (!save(rosette, 175, i))
            return false;
        Canvas cup(96, 96);
        Cup(cup.cr, 48, 14, 44, i % 2 ? Pal::Silver : Pal::Gold);
        if (!save(cup, 176, i))
            return false;
        // Trophies 1 and 2 are the rosettes of the two exhibitor groups, 3 and 4 their cups.
        for (int format : {177, 178}) {
            bool large = format == 177;
            Canvas trophy(large ? 54 : 24, large ? 54 : 26);
            // The trophies are laid out for the large picture, and the small one multiplies the
            // same numbers by 0.46, so both change together.
            double s = large ? 1.0 : 0.46;
            if (i <= 2)
                Rosette(trophy.cr, 27 * s, 20 * s, 15 * s, i == 1 ? Pal::SkyDeep : Pal::Terracotta);
            else
                Cup(trophy.cr, 27 * s, 6 * s, 26 * s, i == 3 ? Pal::Silver : Pal::Gold);
            if (!save(trophy, format, i))
                return false;
        }
    }
    for (int i = 1; i <= 6; ++i) {
        Canvas missing(48, 48);
        OutlinedCircle(missing.cr, 24, 24, 20, Pal::Linen);
        // The first three show an empty rosette, the last three a row of three stars of which i -
        // 4 are gold: none for 4, one for 5 and two for 6.
        if (i <= 3) {
            Petals(missing.cr, 24, 24, 11, 10, 5, Pal::Wheat);
        } else {
            for (int w = 0; w < 3; ++w)
                Star(missing.cr, 12 + w * 12, 24, 5.5, w < i - 4 ? Pal::Gold : Pal::Wheat);
        }
        if (!save(missing, 174, i))
            return false;
    }
    // Starts at 2: the first level gets no gate picture.
    for (int L = 2; L <= 10; ++L) {
        Canvas gate(96, 96);
        Panel(gate.cr, 14, 20, 68, 66, 10, Pal::Wheat);
        for (int x = 24; x <= 72; x += 12) {
            cairo_move_to(gate.cr, x, 26);
            cairo_line_to(gate.cr, x, 80);
        }
        Set(gate.cr, Pal::Soil);
        cairo_set_line_width(gate.cr, 3);
        cairo_stroke(gate.cr);
        Words(gate.cr, c.faces.sansBold, 26, std::to_string(L), 48, 62, Pal::Deep, Align::Centre);
        Star(gate.cr, 48, 14, 12, Pal::Gold);
        if (!save(gate, 179, L))
            return false;
    }
    for (int i = 1; i <= 14; ++i) {
        Canvas balloon(48, 72);
        cairo_move_to(balloon.cr, 24, 50);
        cairo_curve_to(balloon.cr, 20, 58, 28, 64, 24, 71);
        Set(balloon.cr, Pal::Bark);
        cairo_set_line_width(balloon.cr, 2);
        cairo_stroke(balloon.cr);
        cairo_save(balloon.cr);
        // The balloon is a circle stretched to 1.2 of its height; the stretch is undone before the
        // stroke so that the outline is equally wide all round. The string was drawn before it and
        // ends behind it.
        cairo_translate(balloon.cr, 24, 26);
        cairo_scale(balloon.cr, 1.0, 1.2);
        cairo_arc(balloon.cr, 0, 0, 19, 0, 2 * M_PI);
        cairo_restore(balloon.cr);
        Set(balloon.cr, Pal::Bed[i % 6]);
        cairo_fill_preserve(balloon.cr);
        Set(balloon.cr, Pal::Bark);
        cairo_stroke(balloon.cr);
        Circle(balloon.cr, 17, 16, 5, Pal::White, 0.5);
        if (!save(balloon, 180, i))
            return false;
    }
    return true;
}

// ---- Results ----
bool Results(Context& c) {
    std::string folder = T(c.in, 187);
    {
        // The headline ("The judges are counting", the winner's line) is written in
        // gold across the top: a dark band behind it.
        Canvas overlay(800, 600);
        Garden(overlay.cr, 800, 600, 3131u);
        cairo_rectangle(overlay.cr, 0, 0, 800, 600);
        Set(overlay.cr, Pal::Deep, 0.45);
        cairo_fill(overlay.cr);
        Panel(overlay.cr, 100, 75, 600, 26, 8, Pal::Hedge, Pal::Bark, 0.92);
        if (!c.Save(overlay, folder + "/" + T(c.in, 188) + ".png", true))
            return false;
    }
    // Two frames of one layout: the winner's in gold from text 189, the other in linen from text
    // 190. Both get the same dark field from y = 80 down, leaving the top of the frame light.
    for (int winner = 1; winner >= 0; --winner) {
        Canvas frame(134, 360);
        Panel(frame.cr, 0, 0, 134, 360, 10, winner ? Pal::GoldLight : Pal::Linen,
              winner ? Pal::Gold : Pal::Bark);
        RoundedPath(frame.cr, 6.5, 80.5, 121, 270, 6);
        Set(frame.cr, Pal::Deep, 0.85);
        cairo_fill(frame.cr);
        if (!c.Save(frame, folder + "/" + T(c.in, winner ? 189 : 190) + ".png"))
            return false;
    }
    return true;
}

// ---- Splash and credits ----
bool Splash(Context& c) {
    Rgb outline = Pal::Hedge;
    Canvas maker(800, 600);
    cairo_rectangle(maker.cr, 0, 0, 800, 600);
    Set(maker.cr, Pal::Deep);
    cairo_fill(maker.cr);
    LeafIcon(maker.cr, 400, 230, 40);
    Words(maker.cr, c.faces.serifBold, 48, T(c.in, 7), 400, 360, Pal::Cream, Align::Centre);
    if (!c.Save(maker, PathOf(c.in, 58, T(c.in, 60)), true))
        return false;
    Canvas logo(800, 600);
    Garden(logo.cr, 800, 600, 61u);
    Words(logo.cr, c.faces.serifBold, 150, T(c.in, 8), 400, 330, Pal::Cream, Align::Centre,
          &outline);
    if (!c.Save(logo, PathOf(c.in, 58, T(c.in, 61)), true))
        return false;
    for (int file : {62, 59}) {
        Canvas loading(800, 600);
        // Both pictures use the same seed and the same logo, so the second is the first without
        // its band and nothing else moves when one replaces the other.
        Garden(loading.cr, 800, 600, 62u);
        Words(loading.cr, c.faces.serifBold, 110, T(c.in, 8), 400, 250, Pal::Cream, Align::Centre,
              &outline);
        if (file == 62) {
            // The bar and status line lie on a calm dark band.
            cairo_rectangle(loading.cr, 0, 436, 800, 70);
            Set(loading.cr, Pal::Hedge, 0.9);
            cairo_fill(loading.cr);
        }
        // The closing picture has no bar: the fair opens, with the logo alone (words in
        // a picture stay those of the logos and the credits).
        if (!c.Save(loading, PathOf(c.in, 57, T(c.in, file)), true))
            return false;
    }
    // The bar: a left cap of 8, column 9 stretched, a right cap of 7; leaf green, as gold
    // is kept for prizes and awards, and lit from above so the stretched column matches.
    Canvas bar(20, 18);
    Panel(bar.cr, 0, 0, 20, 18, 4, Pal::Leaf, Pal::Bark, 1.0, 0.0);
    return c.Save(bar, PathOf(c.in, 57, T(c.in, 63)));
}

bool Credits(Context& c) {
    // The first line of a page is its heading; an empty line leaves a gap. Cairo draws the lines
    // as they are, without wrapping, so a longer one would run off the sides.
    const std::vector<std::vector<std::string>> kPages = {
        {T(c.in, 8), "made by " + T(c.in, 7), "",
         "Every picture, sound and tune is generated from code.",
         "Built with SDL2, libpng, zlib, libjpeg, OpenJPEG, FreeType,",
         "fontconfig, cairo, pixman, libogg, libvorbis, Tremor, mpg123, libxmp."},
        {"Licences", "", "DejaVu fonts: Bitstream Vera licence, public domain changes.",
         "Liberation fonts: SIL Open Font License 1.1.",
         "SDL2, zlib, libpng: zlib-style licences. FreeType: FreeType licence.",
         "cairo, pixman, mpg123, libxmp: LGPL / MIT. OpenJPEG: BSD-2.",
         "libogg, libvorbis, Tremor: BSD-3. fontconfig, libjpeg: MIT-style / IJG."}};
    for (std::size_t page = 0; page < kPages.size(); ++page) {
        Canvas credits(800, 600);
        Garden(credits.cr, 800, 600, 500u + unsigned(page));
        cairo_rectangle(credits.cr, 0, 0, 800, 600);
        Set(credits.cr, Pal::Hedge, 0.6);
        cairo_fill(credits.cr);
        double y = 140;
        for (std::size_t i = 0; i < kPages[page].size(); ++i) {
            bool head = i == 0;
            Words(credits.cr, head ? c.faces.serifBold : c.faces.sans, head ? 44 : 17,
                  kPages[page][i], 400, y, Pal::Cream, Align::Centre);
            y += head ? 56 : 30;
        }
        if (!c.Save(credits, Num(T(c.in, 182), T(c.in, 181), int(page + 1)), true))
            return false;
    }
    return true;
}

// The link between a group's name and its function; a new group needs a row here and nothing else.
// A map is sorted by name, so PictureGroups lists them in alphabetical order and not in this one.
const std::map<std::string, std::function<bool(Context&)>>& Steps() {
    static const std::map<std::string, std::function<bool(Context&)>> steps = {
        {"cards", Cards},     {"bonus", Bonus},     {"scorecards", ScoreCards},
        {"table", Table},     {"buttons", Buttons}, {"seats", Seats},
        {"levels", Levels},   {"menus", Menus},     {"awards", Awards},
        {"results", Results}, {"splash", Splash},   {"credits", Credits},
    };
    return steps;
}

}  // namespace

// Works in two passes: the first reads the files and gives each a place, since the sheet's height
// is known only then; the second paints them. A file that cannot be read ends it with an error and
// no sheet.
bool ContactSheet(const std::string& title, const std::string& root,
                  const std::vector<std::string>& files, const std::string& sansFace,
                  const std::string& output, std::string& error) {
    PictureInputs inputs;
    inputs.sans = inputs.sansBold = inputs.serifBold = sansFace;
    // Made before the sheet and so destroyed after it, as the sheet's context uses its faces.
    Faces faces(inputs);
    struct Item {
        cairo_surface_t* surface;
        std::string label;
        int w, h, x, y;
    };
    std::vector<Item> items;
    const int kWidth = 1600, kGap = 12, kLabel = 16;
    int x = kGap, y = 40, rowHeight = 0;
    for (const std::string& file : files) {
        cairo_surface_t* surface = cairo_image_surface_create_from_png((root + "/" + file).c_str());
        // For a missing or broken file cairo returns a surface in an error state, not null, so the
        // status is what to ask. Such a surface is released like any other.
        if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
            cairo_surface_destroy(surface);
            error = "cannot read " + file;
            return false;
        }
        int w = cairo_image_surface_get_width(surface), h = cairo_image_surface_get_height(surface);
        // Pictures up to 400 wide are shown twice, at their own size and doubled, with a gap
        // between: 50 wide takes 3 x 50 + 12 = 162. Wider ones are shown once.
        int shown = w <= 400 ? 3 * w + kGap : w;
        // Goes to a new row when the picture does not fit, unless the row is still empty: a
        // picture wider than the sheet then starts at the left edge instead of leaving a blank
        // row. After one of 800, x is 824, so a second goes below.
        if (x + shown > kWidth && x > kGap) {
            x = kGap;
            y += rowHeight + kLabel + kGap;
            rowHeight = 0;
        }
        items.push_back(
            {surface, file + "  " + std::to_string(w) + "x" + std::to_string(h), w, h, x, y});
        // Even a tiny picture takes 160 pixels, which leaves its label some room before the next
        // one.
        x += std::max(shown, 160) + kGap;
        rowHeight = std::max(rowHeight, w <= 400 ? 2 * h : h);
    }
    Canvas sheet(kWidth, y + rowHeight + kLabel + kGap);
    cairo_rectangle(sheet.cr, 0, 0, sheet.W(), sheet.H());
    Set(sheet.cr, Pal::Grey);
    cairo_fill(sheet.cr);
    Words(sheet.cr, faces.sans, 20, title, kGap, 28, Pal::White);
    for (const Item& item : items) {
        cairo_set_source_surface(sheet.cr, item.surface, item.x, item.y);
        cairo_paint(sheet.cr);
        if (item.w <= 400) {
            cairo_save(sheet.cr);
            cairo_translate(sheet.cr, item.x + item.w + kGap, item.y);
            cairo_scale(sheet.cr, 2, 2);
            cairo_set_source_surface(sheet.cr, item.surface, 0, 0);
            // The filter belongs to the source and not to the context, so it is set after the
            // source. Nearest keeps the doubled pixels square, which is the point of the larger
            // copy.
            cairo_pattern_set_filter(cairo_get_source(sheet.cr), CAIRO_FILTER_NEAREST);
            cairo_paint(sheet.cr);
            cairo_restore(sheet.cr);
        }
        int h = item.w <= 400 ? 2 * item.h : item.h;
        // The label stands 12 below the taller of the two copies, within the 16 pixels the layout
        // kept for it.
        Words(sheet.cr, faces.sans, 11, item.label, item.x, item.y + std::max(h, item.h) + 12,
              Pal::White);
        // The context keeps its own hold on a surface it still has as its source, so ours can go
        // now.
        cairo_surface_destroy(item.surface);
    }
    return sheet.Save(output, true, error);
}

const std::vector<std::string>& PictureGroups() {
    // Built once, at the first call, from the keys of Steps, so the names given out are those
    // MakePictures accepts.
    static const std::vector<std::string> groups = [] {
        std::vector<std::string> names;
        for (const auto& [name, step] : Steps())
            names.push_back(name);
        return names;
    }();
    return groups;
}

bool MakePictures(const std::string& group, const PictureInputs& inputs,
                  const std::string& outputDir, std::vector<std::string>& written,
                  std::string& error) {
    // The name, the texts and the faces are checked in turn before anything is drawn, so these
    // errors leave no files behind.
    auto it = Steps().find(group);
    if (it == Steps().end()) {
        error = "no picture group " + group;
        return false;
    }
    // The groups read texts by fixed numbers up to 238 without a check of their own; this is the
    // one place that keeps them inside the list.
    if (inputs.texts.size() < 240) {
        error = "the built-in texts are incomplete";
        return false;
    }
    Faces faces(inputs);
    // Words passes over a missing face in silence, so without this the pictures would be written
    // without their lettering and no error.
    if (!faces.sansBold || !faces.sans || !faces.serifBold) {
        error = "a face file did not load";
        return false;
    }
    // The values go in by position, so their order has to match the members of Context.
    Context context{inputs, faces, outputDir, written, error};
    // False comes from the first picture that could not be saved; those written before it stay on
    // disk and in `written`.
    return it->second(context);
}

}  // namespace AssetGen
