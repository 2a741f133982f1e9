#pragma once
// Row routines behind the memory image fills and plain draws. Each routine has one
// scalar form, which is the rule itself written pixel by pixel, and vector forms
// (SSE2, and AVX2 or AVX-512 where the processor has them) that give the very
// same words: they run the same unsigned integer steps on several pixels at once,
// and every division is one of the exact identities below (x / 255, and a tint
// alpha's product with a over 255) or a float division whose truncation is exact
// for the operand ranges involved (see MemoryImageRowKernels.h).
#include <cstdint>

namespace Tamo::PixelRows {

// The widest vector form the routines may use. The active path is the best one
// the processor has, capped by LimitPixelPath; tests and benchmarks cap it to
// compare the forms on the same pixels. A path passed explicitly must be at most
// BestPixelPath().
enum class PixelPath { Scalar = 0, Sse2 = 1, Avx2 = 2, Avx512 = 3 };

PixelPath BestPixelPath();
PixelPath ActivePixelPath();
void LimitPixelPath(PixelPath most);

// x / 255 for 0 <= x <= 65535 without a division, as the vector forms compute the
// coverage n = (255 - dA) * a / 255 and m = cAlpha * sAlpha / 255: 0x8081 / 2^23
// is 1/255 plus less than 1/(255 * 65536), too little to reach the next integer.
inline uint32_t Div255(uint32_t x) {
    return (x * 0x8081u) >> 23;
}

// The factor whose product with a (0..255), shifted right by 16, is
// cAlpha * a / 255, for cAlpha 0..254: ceil(cAlpha * 65536 / 255). The product
// overshoots cAlpha * a / 255 by less than 255 / 65536, and a quotient by 255
// that is not whole lies at least 1/255 below the next integer. (At 255 the
// factor would be 65536, one more than 16 bits hold; there m = a.) Not inline: the
// wider forms, compiled for their instruction sets, call it too.
uint32_t TintAlphaFactor(uint32_t cAlpha);

// The pixels a source row is read from: straight words, or index bytes into a
// 256-word palette. Both point at the first pixel; stride is the distance from
// one row to the next, in pixels.
//
// runs, where given (indexed sources only), holds for each pixel how many pixels
// from it on, within its row, share its alpha class (transparent, opaque or
// partial), at most 255: the image's run table. The vector draw onto an opaque
// destination then takes whole runs without looking at their words' alphas.
struct RowSource {
    const uint32_t* words = nullptr;
    const uint8_t* indices = nullptr;
    const uint32_t* palette = nullptr;
    int stride = 0;
    const uint8_t* runs = nullptr;

    uint32_t Word(int i) const { return words ? words[i] : palette[indices[i]]; }
};

// The destination of a fill or draw: height rows of width pixels from d, stride
// pixels apart.
struct Block {
    uint32_t* d;
    int stride;
    int width;
    int height;
};

// A draw colour, each channel 0..255.
struct Tint {
    uint32_t a, r, g, b;
};

// What an additive draw adds per channel: white or the colour's alpha-scaled
// channels k, with or without the source's own alpha.
struct AddTerms {
    bool white;
    bool sourceAlpha;
    uint32_t kr, kg, kb;
};

// True when sat[i] is min(i, 255) for all 512 entries, so that the vector forms
// may saturate with byte arithmetic instead of the table.
bool IsPlainSaturation(const uint8_t* sat);

// Copies n words from s to d, which must not overlap: a row of opaque words drawn
// onto a surface of the same layout. The plain form is memcpy; the vector forms
// store whole aligned groups, which on blocks up to 512 KiB costs less than the
// library's copy and its choice of method; larger ones take memcpy.
void CopyWords(uint32_t* d, const uint32_t* s, int n, PixelPath path = ActivePixelPath());

// Fill with an opaque word.
void FillOpaque(const Block& b, uint32_t word, PixelPath path = ActivePixelPath());
// Fill with a colour of alpha a (1..255); rb and g are the colour's channels in place.
void FillOver(const Block& b, uint32_t rb, uint32_t g, uint32_t a,
              PixelPath path = ActivePixelPath());
// Untinted draw onto a destination known to be opaque: opaque source words are
// copied, transparent ones skipped, the rest blended with their own alpha.
void DrawWhiteOntoOpaque(const Block& b, const RowSource& s, PixelPath path = ActivePixelPath());
// Untinted draw onto any destination.
void DrawWhite(const Block& b, const RowSource& s, PixelPath path = ActivePixelPath());
// Tinted draw; grey tints (r == g == b) round as the grey rule does.
void DrawTinted(const Block& b, const RowSource& s, const Tint& c,
                PixelPath path = ActivePixelPath());
// Additive draw through the saturation table; the destination alpha is kept. The
// vector forms saturate with byte arithmetic: a caller whose table is not plain
// (IsPlainSaturation, checked once per draw) passes PixelPath::Scalar.
void DrawAdditive(const Block& b, const RowSource& s, const AddTerms& t, const uint8_t* sat,
                  PixelPath path = ActivePixelPath());

// Adds the words of t (whose rows are t.stride words apart) byte by byte with
// saturation, alpha bytes included: terms made beforehand whose alpha byte is 0,
// such as a white additive draw's onto zero, added to each destination word.
void AddSaturated(const Block& b, const RowSource& t, PixelPath path = ActivePixelPath());

// The scalar forms of one row of n pixels: the rules, pixel by pixel. The vector
// forms use them for the last few pixels of a row.
void FillOverScalar(uint32_t* d, int n, uint32_t rb, uint32_t g, uint32_t a);
void DrawWhiteOntoOpaqueScalar(uint32_t* d, const RowSource& s, int n);
void DrawWhiteScalar(uint32_t* d, const RowSource& s, int n);
void DrawTintedScalar(uint32_t* d, const RowSource& s, int n, const Tint& c);
void DrawAdditiveScalar(uint32_t* d, const RowSource& s, int n, const AddTerms& t,
                        const uint8_t* sat);
void AddSaturatedScalar(uint32_t* d, const uint32_t* t, int n);

}  // namespace Tamo::PixelRows
