#include "tools/assetgen/Pictures.h"

#include <cairo-ft.h>
#include <cairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>

#include "tools/assetgen/PngWriter.h"

namespace AssetGen {

namespace {

// ---- The palette: every colour a picture uses comes from here ----
struct Rgb {
    double r, g, b;
};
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
constexpr Rgb Skin[] = {Hex(0xF1C9A5), Hex(0xD9A47A), Hex(0xA8754E), Hex(0x7A5236)};
constexpr Rgb Hair[] = {Hex(0x3B2A1E), Hex(0x8A5A2B), Hex(0xC9A15A), Hex(0x6E6E6E), Hex(0x2A2A2A)};
// The main colours of the kinds of bed, far apart from each other.
constexpr Rgb Bed[] = {Hex(0xD8394A), Hex(0xF2C230), Hex(0x8E5BC4),
                       Hex(0xE9802A), Hex(0x3C8FD6), Hex(0x3FA34D)};
constexpr Rgb Sparkle[] = {Hex(0xFFF4A0), Hex(0xFFD24A), Hex(0xFF8A8A), Hex(0xB0E0FF),
                           Hex(0xC8FFB0), Hex(0xFFFFFF), Hex(0xFFB0F0), Hex(0xFFC080),
                           Hex(0xD0B0FF), Hex(0xFFE070)};
}  // namespace Pal

// ---- A picture being drawn ----
class Canvas {
public:
    Canvas(int w, int h) : w_(w), h_(h) {
        surface_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
        cr = cairo_create(surface_);
    }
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
        cairo_surface_flush(surface_);
        uint8_t* data = cairo_image_surface_get_data(surface_);
        int stride = cairo_image_surface_get_stride(surface_);
        for (int y = 0; y < h_; ++y)
            for (int x = 0; x < w_; ++x) {
                auto* p = reinterpret_cast<uint32_t*>(data + y * stride + x * 4);
                unsigned a = *p >> 24;
                if (a < 128) {
                    *p = 0;
                    continue;
                }
                auto full = [a](unsigned c) { return std::min(255u, (c * 255 + a / 2) / a); };
                *p = 0xFF000000u | full((*p >> 16) & 255) << 16 | full((*p >> 8) & 255) << 8 |
                     full(*p & 255);
            }
        cairo_surface_mark_dirty(surface_);
    }
    // Un-premultiplied with rounding; fully transparent pixels all 0.
    bool Save(const std::string& path, bool opaque, std::string& error) {
        cairo_surface_flush(surface_);
        const uint8_t* data = cairo_image_surface_get_data(surface_);
        int stride = cairo_image_surface_get_stride(surface_);
        std::vector<uint8_t> rgba(std::size_t(w_) * h_ * 4, 0);
        for (int y = 0; y < h_; ++y)
            for (int x = 0; x < w_; ++x) {
                uint32_t p = *reinterpret_cast<const uint32_t*>(data + y * stride + x * 4);
                unsigned a = p >> 24;
                uint8_t* out = &rgba[(std::size_t(y) * w_ + x) * 4];
                if (opaque) {
                    out[0] = (p >> 16) & 255;
                    out[1] = (p >> 8) & 255;
                    out[2] = p & 255;
                    out[3] = 255;
                    continue;
                }
                if (a == 0)
                    continue;
                out[0] = uint8_t(std::min(255u, (((p >> 16) & 255) * 255 + a / 2) / a));
                out[1] = uint8_t(std::min(255u, (((p >> 8) & 255) * 255 + a / 2) / a));
                out[2] = uint8_t(std::min(255u, ((p & 255) * 255 + a / 2) / a));
                out[3] = uint8_t(a);
            }
        std::error_code code;
        std::filesystem::create_directories(std::filesystem::path(path).parent_path(), code);
        return WritePngRgba(path, w_, h_, rgba, error);
    }
    cairo_t* cr;

private:
    int w_, h_;
    cairo_surface_t* surface_;
};

void Set(cairo_t* cr, Rgb c, double alpha = 1.0) {
    cairo_set_source_rgba(cr, c.r, c.g, c.b, alpha);
}
Rgb Mix(Rgb a, Rgb b, double t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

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
    RoundedPath(cr, x + 0.5, y + 0.5, w - 1, h - 1, r);
    cairo_pattern_t* light = cairo_pattern_create_linear(x, y, x + w * lightRun, y + h);
    Rgb top = Mix(fill, Pal::White, 0.18), bottom = Mix(fill, Pal::Shadow, 0.10);
    cairo_pattern_add_color_stop_rgba(light, 0, top.r, top.g, top.b, alpha);
    cairo_pattern_add_color_stop_rgba(light, 1, bottom.r, bottom.g, bottom.b, alpha);
    cairo_set_source(cr, light);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(light);
    Set(cr, outline, alpha);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
}

// Fills the current path and outlines it in bark brown, 1 pixel.
void FillOutlined(cairo_t* cr, Rgb c) {
    Set(cr, c);
    cairo_fill_preserve(cr);
    Set(cr, Pal::Bark);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
}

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
    explicit Faces(const PictureInputs& in) {
        FT_Init_FreeType(&library_);
        sansBold = Load(in.sansBold);
        sans = Load(in.sans);
        serifBold = Load(in.serifBold);
    }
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

void Words(cairo_t* cr, cairo_font_face_t* face, double size, const std::string& text, double x,
           double y, Rgb colour, Align align = Align::Left, Rgb* outline = nullptr) {
    if (!face)
        return;
    cairo_set_font_face(cr, face);
    cairo_set_font_size(cr, size);
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_set_font_options(cr, options);
    cairo_font_options_destroy(options);
    cairo_text_extents_t e;
    cairo_text_extents(cr, text.c_str(), &e);
    if (align == Align::Centre)
        x -= e.x_advance / 2;
    cairo_move_to(cr, x, y);
    cairo_text_path(cr, text.c_str());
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
    for (int pass = 0; pass < 2; ++pass)
        for (int i = 0; i < n; ++i) {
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

// A stem with one leaf, in proportion to an icon of size s (the faces' icons are 11 to 13):
// a small icon keeps a small leaf instead of one that outgrows its flower.
void Stem(cairo_t* cr, double x, double y0, double y1, double s) {
    double k = s / 11;
    cairo_move_to(cr, x, y0);
    cairo_line_to(cr, x, y1);
    Set(cr, Pal::Moss);
    cairo_set_line_width(cr, std::max(2.0, 2.5 * k));
    cairo_stroke(cr);
    cairo_move_to(cr, x, y1 - 6 * k);
    cairo_curve_to(cr, x - 9 * k, y1 - 10 * k, x - 10 * k, y1 - 16 * k, x - 6 * k, y1 - 18 * k);
    cairo_curve_to(cr, x - 3 * k, y1 - 13 * k, x - 1 * k, y1 - 9 * k, x, y1 - 6 * k);
    Set(cr, Pal::Leaf);
    cairo_fill(cr);
}

// Six silhouettes, one per place in a level's list of beds, so no two beds of a level
// share one; `variant` turns a collection's plants a little apart.
void BedIcon(cairo_t* cr, int shape, double cx, double cy, double s, Rgb c, int variant) {
    switch (shape % 6) {
        case 0: {  // a cup flower
            Stem(cr, cx, cy, cy + s * 1.1, s);
            cairo_move_to(cr, cx - s * 0.55, cy - s * 0.45);
            cairo_line_to(cr, cx - s * 0.3, cy - s * 0.15);
            cairo_line_to(cr, cx, cy - s * 0.55);
            cairo_line_to(cr, cx + s * 0.3, cy - s * 0.15);
            cairo_line_to(cr, cx + s * 0.55, cy - s * 0.45);
            cairo_curve_to(cr, cx + s * 0.6, cy + s * 0.35, cx - s * 0.6, cy + s * 0.35,
                           cx - s * 0.55, cy - s * 0.45);
            FillOutlined(cr, c);
            break;
        }
        case 1:  // a star flower
            Stem(cr, cx, cy, cy + s * 1.1, s);
            Petals(cr, cx, cy - s * 0.1, s * 0.38, 6 + variant, s * 0.24, c);
            OutlinedCircle(cr, cx, cy - s * 0.1, s * 0.2, Pal::Terracotta);
            break;
        case 2:  // a round fruit
            cairo_move_to(cr, cx, cy - s * 0.55);
            cairo_line_to(cr, cx + s * 0.15, cy - s * 0.85);
            Set(cr, Pal::Bark);
            cairo_set_line_width(cr, 2);
            cairo_stroke(cr);
            OutlinedCircle(cr, cx, cy, s * (0.55 + 0.05 * variant), c);
            Circle(cr, cx - s * 0.2, cy - s * 0.2, s * 0.14, Pal::White, 0.55);
            break;
        case 3: {  // a long leaf or root
            cairo_save(cr);
            cairo_translate(cr, cx, cy);
            cairo_rotate(cr, 0.5 - 0.25 * variant);
            cairo_move_to(cr, 0, -s * 0.95);
            cairo_curve_to(cr, s * 0.55, -s * 0.4, s * 0.45, s * 0.6, 0, s * 0.95);
            cairo_curve_to(cr, -s * 0.45, s * 0.6, -s * 0.55, -s * 0.4, 0, -s * 0.95);
            FillOutlined(cr, c);
            cairo_move_to(cr, 0, -s * 0.8);
            cairo_line_to(cr, 0, s * 0.8);
            Set(cr, Pal::Deep, 0.7);
            cairo_stroke(cr);
            cairo_restore(cr);
            break;
        }
        case 4: {  // bells on an arch
            cairo_move_to(cr, cx - s * 0.7, cy + s * 0.9);
            cairo_curve_to(cr, cx - s * 0.6, cy - s * 0.9, cx + s * 0.6, cy - s * 0.9, cx + s * 0.7,
                           cy - s * 0.2);
            Set(cr, Pal::Moss);
            cairo_set_line_width(cr, 2);
            cairo_stroke(cr);
            for (int i = 0; i < 3; ++i) {
                double bx = cx - s * 0.35 + i * s * 0.42,
                       by = cy - s * 0.2 + (i == 1 ? -s * 0.2 : 0);
                cairo_move_to(cr, bx - s * 0.22, by + s * 0.35);
                cairo_curve_to(cr, bx - s * 0.22, by - s * 0.1, bx + s * 0.22, by - s * 0.1,
                               bx + s * 0.22, by + s * 0.35);
                cairo_close_path(cr);
                FillOutlined(cr, c);
            }
            break;
        }
        default:  // a spray of small flowers
            Stem(cr, cx, cy - s * 0.2, cy + s * 1.1, s);
            for (int i = 0; i < 5 + variant; ++i) {
                double a = -M_PI / 2 + (i - 2.0) * 0.55;
                OutlinedCircle(cr, cx + std::cos(a) * s * 0.6, cy + std::sin(a) * s * 0.6 + s * 0.1,
                               s * 0.2, c);
            }
            break;
    }
}

// ---- Reading the inputs ----
const std::string& T(const PictureInputs& in, int n) {
    return in.texts[n];
}
std::string PathOf(const PictureInputs& in, int folder, const std::string& file) {
    return T(in, folder) + "/" + file + ".png";
}
std::string Num(const std::string& format, const std::string& folder, int n) {
    // The game's "%s\name%d" formats, as a disk path.
    std::string out;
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

struct Context {
    const PictureInputs& in;
    Faces& faces;
    const std::string& outputDir;
    std::vector<std::string>& written;
    std::string& error;
    bool Save(Canvas& canvas, const std::string& relative, bool opaque = false) {
        written.push_back(relative);
        return canvas.Save(outputDir + "/" + relative, opaque, error);
    }
};

// ---- Cards ----
void CardFrame(cairo_t* cr, int w, int h, bool prize) {
    Panel(cr, 0, 0, w, h, 4, Pal::Cream);
    if (prize) {
        RoundedPath(cr, 2.5, 2.5, w - 5, h - 5, 3);
        Set(cr, Pal::Gold);
        cairo_set_line_width(cr, 3);
        cairo_stroke(cr);
    }
}

void Numeral(Context& c, cairo_t* cr, int n, double x, double y, Rgb colour) {
    Words(cr, c.faces.sansBold, 11, std::to_string(n), x, y, colour);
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
        BedIcon(back.cr, 3, 25, 35, 14, Pal::Leaf, 0);
        if (!c.Save(back, PathOf(c.in, 93, T(c.in, 94))))
            return false;
    }
    for (std::size_t L = 0; L < c.in.levels.size(); ++L) {
        const PictureLevel& level = c.in.levels[L];
        int n = int(level.imageNames.size());
        for (int deck = 0; deck < 2; ++deck)
            for (int cat = 0; cat < n; ++cat) {
                if (level.copiesPerDeck[deck * n + cat] == 0)
                    continue;
                int k = level.cardsPerCategory[cat];
                for (int i = 1; i <= k; ++i) {
                    Canvas face(50, 70);
                    CardFrame(face.cr, 50, 70, deck == 1);
                    RoundedPath(face.cr, 5.5, 14.5, 39, 42, 3);
                    Set(face.cr, Mix(Pal::Bed[cat], Pal::Cream, 0.78));
                    cairo_fill(face.cr);
                    BedIcon(face.cr, cat, 25, 32, 13, Pal::Bed[cat], k > 1 ? i - 1 : 0);
                    Rgb ink = deck == 1 ? Pal::Clay : Pal::Bark;
                    Numeral(c, face.cr, k > 1 ? i : 1, 6, 13, ink);
                    // A collection shows which of its plants this is, a set its size in pips.
                    for (int p = 0; p < k; ++p)
                        Circle(face.cr, 25 - (k - 1) * 4 + p * 8, 63, 2.5,
                               p == i - 1 ? Pal::Bed[cat] : Pal::Wheat);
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
        BedIcon(back.cr, 3, 22, 26, 6, Pal::Leaf, 0);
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
            Panel(face.cr, 0, 0, 44, 52, 4, Mix(Pal::Bed[cat], Pal::Cream, 0.55));
            BedIcon(face.cr, int(cat), 22, 22, 8, Pal::Bed[cat], 0);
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
        for (int full = 0; full < 2; ++full) {
            Canvas card(100, 136);
            cairo_t* cr = card.cr;
            Panel(cr, 0, 0, 100, 136, 8, full ? Pal::Leaf : Pal::Linen);
            RoundedPath(cr, 3.5, 102.5, 93, 31, 4);
            Set(cr, Pal::Cream);
            cairo_fill(cr);
            for (std::size_t cat = 0; cat < level.imageNames.size(); ++cat) {
                const int* r = &level.tileRects[cat * 4];
                RoundedPath(cr, r[0] + 0.5, r[1] + 0.5, r[2] - 1, r[3] - 1, 3);
                Set(cr, Mix(Pal::Bed[cat], Pal::Cream, 0.72));
                cairo_fill_preserve(cr);
                Set(cr, Pal::Bark, 0.6);
                cairo_set_line_width(cr, 1);
                cairo_stroke(cr);
                // The bed's icon as a faint watermark: the counters are written in black
                // over the tile.
                cairo_push_group(cr);
                BedIcon(cr, int(cat), r[0] + r[2] / 2.0, r[1] + r[3] / 2.0 - 3, 7, Pal::Bed[cat],
                        0);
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
    cairo_pattern_t* sky = cairo_pattern_create_linear(0, 0, 0, h * 0.55);
    cairo_pattern_add_color_stop_rgb(sky, 0, Pal::SkyDeep.r, Pal::SkyDeep.g, Pal::SkyDeep.b);
    cairo_pattern_add_color_stop_rgb(sky, 1, Pal::Sky.r, Pal::Sky.g, Pal::Sky.b);
    cairo_rectangle(cr, 0, 0, w, h);
    cairo_set_source(cr, sky);
    cairo_fill(cr);
    cairo_pattern_destroy(sky);
    uint32_t s = seed;
    auto next = [&]() { return (s = s * 1103515245u + 12345u) >> 8; };
    // Hedge and lawn.
    cairo_move_to(cr, 0, h * 0.5);
    for (int x = 0; x <= w; x += 20)
        cairo_line_to(cr, x, h * 0.46 + (next() % 14));
    cairo_line_to(cr, w, h);
    cairo_line_to(cr, 0, h);
    Set(cr, Pal::Hedge);
    cairo_fill(cr);
    cairo_rectangle(cr, 0, h * 0.58, w, h * 0.42);
    Set(cr, Pal::Moss);
    cairo_fill(cr);
    for (int i = 0; i < 60; ++i) {
        double x = next() % w, y = h * 0.6 + next() % int(h * 0.4);
        Circle(cr, x, y, 2 + next() % 3, Pal::Bed[next() % 6], 0.8);
    }
}

bool Backdrop(Context& c, const std::string& relative, uint32_t seed, double calm = 0.0) {
    Canvas canvas(800, 600);
    Garden(canvas.cr, 800, 600, seed);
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
    Panel(cr, 2, 544, 796, 53, 8, Pal::Wheat);
    if (!c.Save(table, PathOf(c.in, 230, T(c.in, 231)), true))
        return false;
    // Sparkles: ten colour rows of nineteen frames, a star that grows and fades; row 5
    // soft (a round glow).
    Canvas sparks(304, 160);
    for (int row = 0; row < 10; ++row)
        for (int f = 0; f < 19; ++f) {
            double cx = f * 16 + 8, cy = row * 16 + 8;
            // At its largest a spark leaves its cel's outer ring clear, so that no cel
            // bleeds into its neighbour when the board cuts them.
            double t = f / 18.0, r = 2 + 4.5 * std::sin(M_PI * std::min(1.0, t * 1.4)),
                   alpha = 1 - t * 0.8;
            if (row == 5) {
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
    const Rgb kStates[] = {Pal::Deep, Mix(Pal::Deep, Pal::Moss, 0.6), Pal::Hedge,
                           Mix(Pal::Deep, Pal::Grey, 0.35)};
    for (int big = 0; big < 2; ++big)
        for (int s = 0; s < 4; ++s) {
            int w = big ? 128 : 96;
            Canvas b(w, 34);
            Panel(b.cr, s == 2 ? 1 : 0, s == 2 ? 1 : 0, w - 1, 33, big ? 8 : 4, kStates[s]);
            if (!c.Save(b, PathOf(c.in, 41, T(c.in, (big ? 47 : 43) + s))))
                return false;
        }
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
    bool seriesA = p % 2 == 1;  // odd portraits: sun hats; even ones: flat caps
    Rgb skin = Pal::Skin[(p / 2) % 4], hair = Pal::Hair[(p * 3) % 5];
    Rgb shirt = Pal::Bed[(p / 2 + (seriesA ? 0 : 3)) % 6];
    // Shoulders.
    cairo_arc(cr, cx, cy + s * 2.1, s * 1.4, M_PI, 2 * M_PI);
    FillOutlined(cr, shirt);
    OutlinedCircle(cr, cx, cy, s, skin);
    // Eyes and a smile.
    // Eyes and smile keep 2 pixels on the small owner marks.
    double eye = std::max(1.0, s * 0.11);
    Circle(cr, cx - s * 0.35, cy - s * 0.05, eye, Pal::Bark);
    Circle(cr, cx + s * 0.35, cy - s * 0.05, eye, Pal::Bark);
    cairo_arc(cr, cx, cy + s * 0.2, s * 0.35, 0.2 * M_PI, 0.8 * M_PI);
    Set(cr, Pal::Bark);
    cairo_set_line_width(cr, std::max(1.6, s * 0.09));
    cairo_stroke(cr);
    if (seriesA) {
        // A wide straw sun hat with a coloured band.
        cairo_save(cr);
        cairo_translate(cr, cx, cy - s * 0.55);
        cairo_scale(cr, 1.0, 0.28);
        cairo_arc(cr, 0, 0, s * 1.55, 0, 2 * M_PI);
        cairo_restore(cr);
        Set(cr, Pal::Wheat);
        cairo_fill_preserve(cr);
        Set(cr, Pal::Bark);
        cairo_stroke(cr);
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
bool Levels(Context& c) {
    for (int L = 1; L <= 10; ++L) {
        Canvas tab(164, 110);
        cairo_t* cr = tab.cr;
        Garden(cr, 164, 110, 77u * L);
        cairo_rectangle(cr, 0, 0, 164, 110);
        Set(cr, Pal::Shadow, 0.15);
        cairo_fill(cr);
        int n = int(c.in.levels[L - 1].imageNames.size());
        for (int cat = 0; cat < n; ++cat)
            BedIcon(cr, cat, 164.0 / (n + 1) * (cat + 1), 62, 9, Pal::Bed[cat], 0);
        if (!c.Save(tab, Num(T(c.in, 120), T(c.in, 116), L)))
            return false;
    }
    Canvas locked(164, 110);
    Panel(locked.cr, 0, 0, 164, 110, 8, Pal::Grey);
    cairo_arc(locked.cr, 82, 48, 12, M_PI, 2 * M_PI);
    Set(locked.cr, Pal::Bark);
    cairo_set_line_width(locked.cr, 4);
    cairo_stroke(locked.cr);
    Panel(locked.cr, 66, 48, 32, 26, 4, Pal::Wheat);
    if (!c.Save(locked, Num(T(c.in, 119), T(c.in, 116), 0)))
        return false;
    for (int page = 1; page <= 2; ++page)
        if (!Backdrop(c, Num(T(c.in, 118), T(c.in, 116), page), 1000u + page, 0.35))
            return false;
    return true;
}

// ---- Menus and pop-ups ----
// The pop-ups repaint over themselves while what lies beneath stays (the profiles
// list under its own veil): hard edges and no soft shadow, or those would darken.
bool Popup(Context& c, const std::string& relative, int w, int h, Rgb fill) {
    Canvas canvas(w, h);
    Panel(canvas.cr, 0, 0, w - 3, h - 3, 12, fill);
    RoundedPath(canvas.cr, 9, 9, w - 21, h - 21, 8);
    Set(canvas.cr, Pal::Cream, 0.5);
    cairo_set_line_width(canvas.cr, 2);
    cairo_stroke(canvas.cr);
    canvas.HardenAlpha();
    return c.Save(canvas, relative);
}

bool Menus(Context& c) {
    std::string menus = T(c.in, 110);
    if (!Backdrop(c, Num(T(c.in, 109), menus, 0), 4242u, 0.4))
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
    struct PopupSpec {
        int folder, file, w, h;
    };
    const PopupSpec kPopups[] = {{183, 184, 466, 560}, {185, 186, 500, 560}, {233, 234, 360, 230},
                                 {235, 236, 308, 330}, {237, 238, 310, 280}, {191, 192, 760, 340}};
    for (const PopupSpec& p : kPopups)
        if (!Popup(c, PathOf(c.in, p.folder, T(c.in, p.file)), p.w, p.h, Pal::Deep))
            return false;
    // Tips: the frame is cut at its halves, the fill is a one-pixel column of full
    // height H in column 0 and the half, quarter and eighth strips in column 1.
    Canvas frame(24, 24);
    RoundedPath(frame.cr, 0.5, 0.5, 23, 23, 8);
    RoundedPath(frame.cr, 3.5, 3.5, 17, 17, 5);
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
    auto strip = [&](int x, int y0, int h) { paint(x, y0, h, y0, y0 + h); };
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
    Petals(cr, cx, cy, r * 0.7, 12, r * 0.38, ribbon);
    OutlinedCircle(cr, cx, cy, r * 0.55, Pal::Gold);
}

bool Awards(Context& c) {
    std::string folder = T(c.in, 167);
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
        if (i <= 3) {
            Petals(missing.cr, 24, 24, 11, 10, 5, Pal::Wheat);
        } else {
            for (int w = 0; w < 3; ++w)
                Star(missing.cr, 12 + w * 12, 24, 5.5, w < i - 4 ? Pal::Gold : Pal::Wheat);
        }
        if (!save(missing, 174, i))
            return false;
    }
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
    if (!Backdrop(c, folder + "/" + T(c.in, 188) + ".png", 3131u, 0.45))
        return false;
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
    BedIcon(maker.cr, 3, 400, 230, 40, Pal::Leaf, 0);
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

bool ContactSheet(const std::string& title, const std::string& root,
                  const std::vector<std::string>& files, const std::string& sansFace,
                  const std::string& output, std::string& error) {
    PictureInputs inputs;
    inputs.sans = inputs.sansBold = inputs.serifBold = sansFace;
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
        if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
            cairo_surface_destroy(surface);
            error = "cannot read " + file;
            return false;
        }
        int w = cairo_image_surface_get_width(surface), h = cairo_image_surface_get_height(surface);
        int shown = w <= 400 ? 3 * w + kGap : w;
        if (x + shown > kWidth && x > kGap) {
            x = kGap;
            y += rowHeight + kLabel + kGap;
            rowHeight = 0;
        }
        items.push_back(
            {surface, file + "  " + std::to_string(w) + "x" + std::to_string(h), w, h, x, y});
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
            cairo_pattern_set_filter(cairo_get_source(sheet.cr), CAIRO_FILTER_NEAREST);
            cairo_paint(sheet.cr);
            cairo_restore(sheet.cr);
        }
        int h = item.w <= 400 ? 2 * item.h : item.h;
        Words(sheet.cr, faces.sans, 11, item.label, item.x, item.y + std::max(h, item.h) + 12,
              Pal::White);
        cairo_surface_destroy(item.surface);
    }
    return sheet.Save(output, true, error);
}

const std::vector<std::string>& PictureGroups() {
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
    auto it = Steps().find(group);
    if (it == Steps().end()) {
        error = "no picture group " + group;
        return false;
    }
    if (inputs.texts.size() < 240) {
        error = "the built-in texts are incomplete";
        return false;
    }
    Faces faces(inputs);
    if (!faces.sansBold || !faces.sans || !faces.serifBold) {
        error = "a face file did not load";
        return false;
    }
    Context context{inputs, faces, outputDir, written, error};
    return it->second(context);
}

}  // namespace AssetGen
