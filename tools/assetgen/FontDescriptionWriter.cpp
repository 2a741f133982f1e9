#include "tools/assetgen/FontDescriptionWriter.h"

#include <functional>

namespace AssetGen {

std::optional<std::string> QuoteItem(const std::string& text) {
    bool hasSingle = text.find('\'') != std::string::npos;
    bool hasDouble = text.find('"') != std::string::npos;
    if (text.empty() || (hasSingle && hasDouble))
        return std::nullopt;
    // The reader drops a quote that does not follow another one, so a quote of the
    // delimiting kind could not stand inside; the other kind is plain text there.
    char quote = hasSingle ? '"' : '\'';
    std::string item(1, quote);
    for (char c : text) {
        // Inside quotes a backslash makes the next character literal; doubled, it
        // stands for itself.
        if (c == '\\')
            item += '\\';
        item += c;
    }
    item += quote;
    return item;
}

namespace {

constexpr int kItemsPerLine = 12;

std::string CharItem(uint8_t code) {
    // One character never holds both quote kinds.
    return *QuoteItem(std::string(1, static_cast<char>(code)));
}

// "(a b c\n    d e)": a list broken into lines of a few items, so the file stays
// readable; line feeds inside a command are blanks to the reader.
std::string List(std::size_t count, const std::function<std::string(std::size_t)>& item) {
    std::string out = "(";
    for (std::size_t i = 0; i < count; ++i) {
        if (i > 0)
            out += (i % kItemsPerLine == 0) ? "\n    " : " ";
        out += item(i);
    }
    out += ")";
    return out;
}

}  // namespace

std::string WriteFontDescription(const FontSheetData& data) {
    std::string out;
    if (!data.comment.empty()) {
        std::size_t begin = 0;
        for (;;) {
            std::size_t end = data.comment.find('\n', begin);
            out += "# " + data.comment.substr(begin, end - begin) + "\n";
            if (end == std::string::npos)
                break;
            begin = end + 1;
        }
    }

    const std::string layer = kLayerName;
    const auto& glyphs = data.glyphs;
    auto chars = [&](std::size_t i) { return CharItem(glyphs[i].code); };

    out += "SetDefaultPointSize " + std::to_string(data.defaultPointSize) + ";\n";
    out += "CreateLayer " + layer + ";\n";
    out += "LayerSetImage " + layer + " " + QuoteItem(data.imageName).value_or("''") + ";\n";
    out += "LayerSetAscent " + layer + " " + std::to_string(data.ascent) + ";\n";

    // Offsets come before the rectangles: the reader takes the line height from
    // the lowest glyph bottom (rectangle height + offset) when the map is set.
    out += "LayerSetCharOffsets " + layer + "\n    " + List(glyphs.size(), chars) + "\n    " +
           List(glyphs.size(),
                [&](std::size_t i) {
                    return "(" + std::to_string(glyphs[i].offsetX) + " " +
                           std::to_string(glyphs[i].offsetY) + ")";
                }) +
           ";\n";

    out += "LayerSetImageMap " + layer + "\n    " + List(glyphs.size(), chars) + "\n    " +
           List(glyphs.size(),
                [&](std::size_t i) {
                    const GlyphRecord& g = glyphs[i];
                    return "(" + std::to_string(g.x) + " " + std::to_string(g.y) + " " +
                           std::to_string(g.width) + " " + std::to_string(g.height) + ")";
                }) +
           ";\n";
    out += "LayerSetCharWidths " + layer + "\n    " + List(glyphs.size(), chars) + "\n    " +
           List(glyphs.size(), [&](std::size_t i) { return std::to_string(glyphs[i].advance); }) +
           ";\n";
    // Pairs the reader could not be given (both quote marks) are left out; kerning
    // between two quote marks does not show.
    std::vector<std::pair<std::string, int>> pairs;
    for (const KerningPair& pair : data.kerning) {
        std::string text{static_cast<char>(pair.first), static_cast<char>(pair.second)};
        if (auto item = QuoteItem(text))
            pairs.emplace_back(*item, pair.amount);
    }
    if (!pairs.empty()) {
        out += "LayerSetKerningPairs " + layer + "\n    " +
               List(pairs.size(), [&](std::size_t i) { return pairs[i].first; }) + "\n    " +
               List(pairs.size(), [&](std::size_t i) { return std::to_string(pairs[i].second); }) +
               ";\n";
    }
    return out;
}

}  // namespace AssetGen
