#pragma once
// System fonts by face name and point size with 96-dpi metrics, measured and drawn
// with 8-bit grey coverage. The game asks for Windows face names; a fixed table
// maps the ones it uses to metric-compatible fonts, fontconfig finds the rest by
// family, and anything else gets DejaVu Sans from the program folder, so opening
// never fails. Usable from any thread and with no window.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace Platform {

// What a font was asked for; enough to open it again (the copy of a font).
struct FontDescription {
    std::string faceName;
    // The em height in pixels (a positive number, unlike GDI's negative height).
    int emPixels = 0;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    int charSet = 0;
};

struct FontMetrics {
    int ascent = 0;
    int descent = 0;
    // ascent + descent: the height of one text cell.
    int height = 0;
    // Rows below the baseline of the underline's top row, and its thickness.
    int underlineOffset = 0;
    int underlineThickness = 1;
};

enum class PixelLayout { XRGB8888, RGB565, RGB555 };

// Any pixel buffer text may be drawn into. The clip is in buffer pixels, right
// and bottom exclusive; it is cut to the buffer before use.
struct TextTarget {
    void* bits = nullptr;
    int width = 0;
    int height = 0;
    int pitch = 0;  // bytes from one row to the next
    PixelLayout layout = PixelLayout::XRGB8888;
    int clipLeft = 0;
    int clipTop = 0;
    int clipRight = 0x7fffffff;
    int clipBottom = 0x7fffffff;
};

// MulDiv(points, dpi, 72), rounded half away from zero.
int PointsToPixels(int points, int dpi);
// The screen's pixels per inch; a fixed 96 here, as the game's layouts assume.
int ScreenPixelsPerInch();

struct FaceData;

class SystemFont {
public:
    // Never fails: see the file comment for the order of choices.
    static std::unique_ptr<SystemFont> Open(const FontDescription& description);
    ~SystemFont();
    SystemFont(const SystemFont&) = delete;
    SystemFont& operator=(const SystemFont&) = delete;

    const FontDescription& Description() const { return description_; }
    const FontMetrics& Metrics() const;
    // The font file chosen, for diagnostics and tests.
    const std::string& FilePath() const;

    // The widest line: lines split at LF, widths are the sum of hinted integer
    // advances with no kerning. Text is Windows-1252; bytes below 0x20 take no room.
    int MeasureWidth(std::string_view text) const;
    // One line with its cell's top-left at (x, y), on a transparent background:
    // each channel becomes (colour*cov + dst*(255-cov) + 127) / 255. rgb is
    // 0x00RRGGBB. LF and other bytes below 0x20 draw nothing.
    void Draw(TextTarget& target, int x, int y, std::string_view text, uint32_t rgb) const;

private:
    SystemFont() = default;
    FontDescription description_;
    std::shared_ptr<const FaceData> face_;
};

// The fall-back font file; by default DejaVuSans.ttf in the program folder.
std::string FallbackFontPath();
// Tests point the fall-back at the build's copy. An empty path restores the default.
void SetFallbackFontPathForTesting(const std::string& path);

}  // namespace Platform
