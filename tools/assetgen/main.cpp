// The build's asset generator. Each step makes one kind of generated content from
// the hand-written inputs in data/:
//   assetgen tone --output FILE.wav|FILE.ogg --hz HZ --frames N [--rate R]
//                 [--channels C] [--bits 8|16] [--amplitude A]
// writes a sine tone as a WAV or Ogg Vorbis file (the game's sound effects and the
// tests' sound fixtures).
//   assetgen pictures --group GROUP --texts BUILTIN.txt --levels DIR --output DIR
//                     --faces DIR [--faces DIR ...] [--depfile FILE --stamp FILE]
// draws one group of the game's pictures under the folder names of the built-in texts,
// with the kinds of bed of the level files; --stamp names a file written last, the
// group's output for the build.
//   assetgen xm --output FILE.xm [--orders N] [--rows R]
// writes a tracker module: one pattern per order, each a note of its own pitch.
//   assetgen sounds --texts BUILTIN.txt --output DIR [--depfile FILE --stamp FILE]
// synthesises the 19 sound effects; 18 and 19 as Ogg Vorbis, the others as WAV.
//   assetgen music --list MUSIC.txt --output DIR [--depfile FILE --stamp FILE]
// composes every piece the music list names: Ogg Vorbis, and one tracker module.
//   assetgen contact-sheet --root DIR --stamp FILE [--stamp FILE ...] --faces DIR --output DIR
// draws a review sheet per picture group from the files its stamp lists.
//   assetgen font --input RECIPE --output DESC.txt --faces DIR [--faces DIR ...]
//                 [--depfile FILE]
// renders the font RECIPE describes into DESC.png beside DESC.txt and writes the
// description DESC.txt that names it. With --depfile it also writes the face file
// it used as a dependency of DESC.txt, so a changed face rebuilds the font.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tools/assetgen/FontDescriptionWriter.h"
#include "tools/assetgen/FontRecipe.h"
#include "tools/assetgen/FontSheet.h"
#include "tools/assetgen/ModuleWriter.h"
#include "tools/assetgen/Pictures.h"
#include "tools/assetgen/PngWriter.h"
#include "tools/assetgen/SoundWriter.h"
#include "tools/assetgen/Sounds.h"

namespace {

int Usage() {
    std::fprintf(
        stderr,
        "usage: assetgen font --input RECIPE --output DESC.txt --faces DIR "
        "[--faces DIR ...] [--depfile FILE]\n"
        "       assetgen tone --output FILE.wav|FILE.ogg --hz HZ --frames N [--rate R] "
        "[--channels C] [--bits 8|16] [--amplitude A]\n"
        "       assetgen pictures --group GROUP --texts BUILTIN.txt --levels DIR "
        "--output DIR --faces DIR [--faces DIR ...] [--depfile FILE --stamp FILE]\n"
        "       assetgen sounds --texts BUILTIN.txt --output DIR [--depfile FILE --stamp FILE]\n"
        "       assetgen music --list MUSIC.txt --output DIR [--depfile FILE --stamp FILE]\n"
        "       assetgen xm --output FILE.xm [--orders N] [--rows R]\n");
    return 2;
}

int Fail(const std::string& what, const std::string& message) {
    std::fprintf(stderr, "assetgen: %s: %s\n", what.c_str(), message.c_str());
    return 1;
}

bool ReadFile(const std::string& path, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream bytes;
    bytes << in.rdbuf();
    text = bytes.str();
    return true;
}

bool WriteFile(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    return static_cast<bool>(out.flush());
}

// Make-style escaping of a path in a dependency file.
std::string DepPath(const std::string& path) {
    std::string out;
    for (char c : path) {
        if (c == ' ' || c == '#')
            out += '\\';
        if (c == '$')
            out += '$';
        out += c;
    }
    return out;
}

// "--name value" pairs after the step's name; false on an unknown name or a name
// without a value. Every option may repeat; single ones take the last value.
using Options = std::map<std::string, std::vector<std::string>>;
bool ParseOptions(int argc, char** argv, const std::vector<std::string>& names, Options& out) {
    for (int i = 2; i < argc; i += 2) {
        std::string arg = argv[i];
        if (i + 1 >= argc || std::find(names.begin(), names.end(), arg) == names.end())
            return false;
        out[arg].push_back(argv[i + 1]);
    }
    return true;
}
std::string Option(const Options& options, const std::string& name) {
    auto it = options.find(name);
    return it == options.end() ? "" : it->second.back();
}

int FontStep(int argc, char** argv) {
    Options options;
    if (!ParseOptions(argc, argv, {"--input", "--output", "--faces", "--depfile"}, options))
        return Usage();
    std::string input = Option(options, "--input"), output = Option(options, "--output"),
                depfile = Option(options, "--depfile");
    std::vector<std::string> faceFolders = options["--faces"];
    if (input.empty() || output.empty() || faceFolders.empty())
        return Usage();

    std::string text, error;
    if (!ReadFile(input, text))
        return Fail(input, "cannot read");
    AssetGen::FontRecipe recipe;
    if (!AssetGen::ParseFontRecipe(text, recipe, error))
        return Fail(input, error);
    std::string faceFile;
    if (!AssetGen::FindFaceFile(faceFolders, recipe.family, recipe.style, faceFile, error))
        return Fail(input, error);
    AssetGen::FontSheet sheet;
    if (!AssetGen::RenderFontSheet(faceFile, recipe, sheet, error))
        return Fail(input, error);

    std::filesystem::path outputPath(output);
    std::filesystem::path imagePath = outputPath;
    imagePath.replace_extension(".png");
    std::error_code code;
    if (outputPath.has_parent_path())
        std::filesystem::create_directories(outputPath.parent_path(), code);

    // White everywhere, the coverage as alpha: text is always drawn tinted, so the
    // colour comes from the drawing and the sheet fits a 256-entry palette.
    std::vector<uint8_t> rgba(sheet.coverage.size() * 4);
    for (std::size_t i = 0; i < sheet.coverage.size(); ++i) {
        rgba[i * 4 + 0] = 255;
        rgba[i * 4 + 1] = 255;
        rgba[i * 4 + 2] = 255;
        rgba[i * 4 + 3] = sheet.coverage[i];
    }
    if (!AssetGen::WritePngRgba(imagePath.string(), sheet.width, sheet.height, rgba, error))
        return Fail(input, error);

    sheet.data.imageName = imagePath.filename().string();
    std::string header = "Generated by assetgen from " +
                         std::filesystem::path(input).filename().string() + ": " + recipe.family +
                         " " + recipe.style + ", " + std::to_string(recipe.pixels) +
                         " px. Do not edit.";
    sheet.data.comment = recipe.comment.empty() ? header : header + "\n" + recipe.comment;
    if (!WriteFile(output, AssetGen::WriteFontDescription(sheet.data)))
        return Fail(output, "cannot write");
    if (!depfile.empty() && !WriteFile(depfile, DepPath(output) + ": " + DepPath(faceFile) + "\n"))
        return Fail(depfile, "cannot write");

    std::printf(
        "assetgen: %s: %s %s %d px, line height %d, ascent %d, %zu glyphs, %zu kerning "
        "pairs\n",
        outputPath.filename().c_str(), recipe.family.c_str(), recipe.style.c_str(), recipe.pixels,
        sheet.lineHeight, sheet.data.ascent, sheet.data.glyphs.size(), sheet.data.kerning.size());
    return 0;
}

bool ReadLines(const std::string& path, std::vector<std::string>& lines) {
    std::string bytes;
    if (!ReadFile(path, bytes))
        return false;
    std::istringstream in(bytes);
    std::string line;
    while (std::getline(in, line))
        lines.push_back(line);
    return true;
}

// builtin.txt: "NNN<TAB>text" lines with C escapes.
bool ReadBuiltInTexts(const std::string& path, std::vector<std::string>& texts) {
    std::vector<std::string> lines;
    if (!ReadLines(path, lines))
        return false;
    for (const std::string& line : lines) {
        if (line.size() < 4 || line[3] != '\t')
            return false;
        std::string text;
        for (std::size_t i = 4; i < line.size(); ++i) {
            if (line[i] == '\\' && i + 1 < line.size()) {
                char c = line[++i];
                text += c == 'n' ? '\n' : c == 't' ? '\t' : c;
            } else {
                text += line[i];
            }
        }
        texts.push_back(text);
    }
    return texts.size() == 240;
}

std::vector<std::string> SplitList(const std::string& value) {
    std::vector<std::string> out;
    std::string item;
    std::istringstream in(value);
    while (std::getline(in, item, ','))
        out.push_back(item);
    return out;
}

// The few level keys the pictures need: the kinds of bed, their cards, set sizes and copies, and
// the score-card tiles.
bool ReadPictureLevel(const std::string& path, const std::vector<std::string>& texts,
                      AssetGen::PictureLevel& level) {
    std::vector<std::string> lines;
    if (!ReadLines(path, lines))
        return false;
    for (const std::string& line : lines) {
        std::size_t at = line.find('=');
        if (line.empty() || line[0] == '#' || at == std::string::npos)
            continue;
        std::string key = line.substr(0, at), value = line.substr(at + 1);
        auto ints = [&]() {
            std::vector<int> out;
            for (const std::string& s : SplitList(value))
                out.push_back(std::atoi(s.c_str()));
            return out;
        };
        if (key == texts[154])
            level.imageNames = SplitList(value);
        else if (key == texts[160])
            level.cardsPerCategory = ints();
        else if (key == texts[161])
            level.setSizes = ints();
        else if (key == texts[163])
            level.copiesPerDeck = ints();
        else if (key == texts[166])
            level.tileRects = ints();
    }
    std::size_t n = level.imageNames.size();
    return n > 0 && level.cardsPerCategory.size() == n && level.setSizes.size() == n &&
           level.copiesPerDeck.size() == 2 * n && level.tileRects.size() == 4 * n;
}

std::string FindFace(const std::vector<std::string>& folders, const std::string& file) {
    for (const std::string& folder : folders) {
        std::filesystem::path path = std::filesystem::path(folder) / file;
        if (std::filesystem::exists(path))
            return path.string();
    }
    return "";
}

// Writes the depfile (target: stamp, prerequisites: depends) and the stamp (the list of
// files written), as every generator group does.
int FinishGroup(const std::string& depfile, const std::string& stamp,
                const std::vector<std::string>& depends, const std::vector<std::string>& written) {
    if (!depfile.empty() && !stamp.empty()) {
        std::string rule = DepPath(stamp) + ":";
        for (const std::string& path : depends)
            rule += " " + DepPath(path);
        if (!WriteFile(depfile, rule + "\n"))
            return Fail(depfile, "cannot write");
    }
    if (!stamp.empty()) {
        std::string list;
        for (const std::string& file : written)
            list += file + "\n";
        if (!WriteFile(stamp, list))
            return Fail(stamp, "cannot write");
    }
    return 0;
}

bool WriteSound(const std::string& path, const AssetGen::SoundSpec& spec,
                const std::vector<int16_t>& samples, float quality = 0.4f) {
    std::vector<uint8_t> bytes;
    if (std::filesystem::path(path).extension() == ".ogg") {
        if (!AssetGen::OggFile(spec, samples, bytes, quality))
            return false;
    } else {
        bytes = AssetGen::WavFile(spec, AssetGen::PcmBytes(samples, spec.bits));
    }
    std::error_code code;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), code);
    return AssetGen::WriteBytes(path, bytes);
}

int PicturesStep(int argc, char** argv) {
    Options options;
    if (!ParseOptions(
            argc, argv,
            {"--group", "--texts", "--levels", "--output", "--faces", "--depfile", "--stamp"},
            options))
        return Usage();
    std::string group = Option(options, "--group"), textsPath = Option(options, "--texts"),
                levelsDir = Option(options, "--levels"), output = Option(options, "--output"),
                depfile = Option(options, "--depfile"), stamp = Option(options, "--stamp");
    std::vector<std::string> faceFolders = options["--faces"];
    if (group.empty() || textsPath.empty() || levelsDir.empty() || output.empty())
        return Usage();
    AssetGen::PictureInputs inputs;
    if (!ReadBuiltInTexts(textsPath, inputs.texts))
        return Fail(textsPath, "not 240 \"NNN<TAB>text\" lines");
    std::vector<std::string> depends = {textsPath};
    for (int n = 1; n <= 10; ++n) {
        std::string path = levelsDir + "/level" + std::to_string(n) + ".txt";
        inputs.levels.emplace_back();
        if (!ReadPictureLevel(path, inputs.texts, inputs.levels.back()))
            return Fail(path, "the kinds of bed cannot be read");
        depends.push_back(path);
    }
    inputs.sansBold = FindFace(faceFolders, "DejaVuSans-Bold.ttf");
    inputs.sans = FindFace(faceFolders, "DejaVuSans.ttf");
    inputs.serifBold = FindFace(faceFolders, "DejaVuSerif-Bold.ttf");
    for (const std::string* face : {&inputs.sansBold, &inputs.sans, &inputs.serifBold})
        depends.push_back(*face);
    auto start = std::chrono::steady_clock::now();
    std::vector<std::string> written;
    std::string error;
    if (!AssetGen::MakePictures(group, inputs, output, written, error))
        return Fail(group, error);
    double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("assetgen: pictures %s: %zu pictures in %.2f s\n", group.c_str(), written.size(),
                seconds);
    return FinishGroup(depfile, stamp, depends, written);
}

// The review sheets: one per picture group, from the group's stamp (its list of files).
int ContactSheetStep(int argc, char** argv) {
    Options options;
    if (!ParseOptions(argc, argv, {"--root", "--stamp", "--faces", "--output"}, options))
        return Usage();
    std::string root = Option(options, "--root"), output = Option(options, "--output");
    std::string face = FindFace(options["--faces"], "DejaVuSans.ttf");
    if (root.empty() || output.empty() || face.empty())
        return Usage();
    for (const std::string& stamp : options["--stamp"]) {
        std::vector<std::string> files;
        if (!ReadLines(stamp, files))
            return Fail(stamp, "cannot read");
        std::string group = std::filesystem::path(stamp).stem().string();
        std::string error;
        if (!AssetGen::ContactSheet(group, root, files, face, output + "/" + group + ".png", error))
            return Fail(group, error);
    }
    return 0;
}

int XmStep(int argc, char** argv) {
    std::string output;
    AssetGen::XmSpec spec;
    for (int i = 2; i < argc; ++i) {
        std::string arg = argv[i];
        if (i + 1 >= argc)
            return Usage();
        int value = std::atoi(argv[++i]);
        if (arg == "--output")
            output = argv[i];
        else if (arg == "--orders")
            spec.orders = value;
        else if (arg == "--rows")
            spec.rows = value;
        else
            return Usage();
    }
    if (output.empty() || spec.orders < 1 || spec.orders > 256 || spec.rows < 1 || spec.rows > 256)
        return Usage();
    std::filesystem::path path(output);
    std::error_code code;
    if (path.has_parent_path())
        std::filesystem::create_directories(path.parent_path(), code);
    if (!AssetGen::WriteBytes(output, AssetGen::XmFile(spec)))
        return Fail(output, "cannot write");
    return 0;
}

// The sound step: effects 1-19 under the names of texts 74-92 in the folder of text 73;
// 18 and 19 as Ogg Vorbis, the others as WAV.
int SoundsStep(int argc, char** argv) {
    Options options;
    if (!ParseOptions(argc, argv, {"--texts", "--output", "--depfile", "--stamp"}, options))
        return Usage();
    std::string textsPath = Option(options, "--texts"), output = Option(options, "--output");
    std::vector<std::string> texts;
    if (textsPath.empty() || output.empty())
        return Usage();
    if (!ReadBuiltInTexts(textsPath, texts))
        return Fail(textsPath, "not 240 \"NNN<TAB>text\" lines");
    auto start = std::chrono::steady_clock::now();
    AssetGen::SoundSpec spec;
    spec.rate = 44100;
    std::vector<std::string> written;
    for (int k = 1; k <= 19; ++k) {
        std::string file = texts[73] + "/" + texts[73 + k] + (k >= 18 ? ".ogg" : ".wav");
        if (!WriteSound(output + "/" + file, spec, AssetGen::SoundEffect(k)))
            return Fail(file, "cannot write");
        written.push_back(file);
    }
    std::printf("assetgen: sounds: %zu effects in %.2f s\n", written.size(),
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    return FinishGroup(Option(options, "--depfile"), Option(options, "--stamp"), {textsPath},
                       written);
}

// The music step: every file of the music list, composed from its own seed.
int MusicStep(int argc, char** argv) {
    Options options;
    if (!ParseOptions(argc, argv, {"--list", "--output", "--depfile", "--stamp"}, options))
        return Usage();
    std::string list = Option(options, "--list"), output = Option(options, "--output");
    std::vector<std::string> lines;
    if (list.empty() || output.empty())
        return Usage();
    if (!ReadLines(list, lines))
        return Fail(list, "cannot read");
    // Bars and tempo give each piece its length: the title loop 60-90 s, the jingle four
    // short bars, the listed tracks 90-150 s, each a little longer than its listed length.
    // Each piece is what its title says: a reel runs, a waltz turns in three, a jig in
    // six-eight, rain falls slowly in a minor key.
    struct Piece {
        const char* file;
        uint32_t seed;
        int bars;
        AssetGen::MusicStyle style;
    };
    // Style fields: beats, steps a beat, tempo, key, mode, lead, accompaniment, drums, busy.
    const Piece kPieces[] = {
        {"title.ogg", 11, 36, {4, 2, 112, 62, 0, 2, 2, 1, 0.45}},    // D major, whistle
        {"jingle.ogg", 23, 4, {2, 2, 104, 65, 0, 0, 2, 0, 0.7}},     // F major, plucked
        {"track1.ogg", 31, 60, {4, 2, 126, 57, 3, 1, 2, 2, 0.9}},    // reel: A mixolydian, fiddle
        {"track2.ogg", 47, 64, {3, 2, 88, 57, 1, 3, 1, 0, 0.3}},     // waltz: A minor, accordion
        {"track3.ogg", 53, 120, {2, 2, 144, 64, 2, 0, 2, 1, 0.85}},  // bees: E dorian, plucked
        {"track4.ogg", 67, 44, {4, 2, 72, 53, 1, 0, 0, 0, 0.25}},    // rain: F minor, slow harp
        {"track5.ogg", 71, 40, {4, 2, 92, 55, 0, 2, 0, 1, 0.4}},     // G major, whistle, held
        {"track6.xm", 89, 120, {2, 3, 116, 62, 0, 1, 1, 1, 0.7}},    // jig: 6/8, D major, fiddle
    };
    auto start = std::chrono::steady_clock::now();
    std::vector<std::string> written;
    for (const std::string& line : lines) {
        if (line.rfind("File=", 0) != 0)
            continue;
        std::string file = line.substr(5);
        const Piece* piece = nullptr;
        for (const Piece& p : kPieces)
            if (file == p.file)
                piece = &p;
        if (!piece)
            return Fail(file, "no piece is composed under this name");
        std::string path = output + "/" + file;
        if (std::filesystem::path(file).extension() == ".xm") {
            std::vector<uint8_t> bytes = AssetGen::ComposeXm(piece->seed, piece->bars, piece->style,
                                                             std::filesystem::path(file).stem());
            std::error_code code;
            std::filesystem::create_directories(output, code);
            if (!AssetGen::WriteBytes(path, bytes))
                return Fail(path, "cannot write");
        } else {
            AssetGen::SoundSpec spec;
            spec.rate = 44100;
            spec.channels = 2;
            if (!WriteSound(path, spec,
                            AssetGen::ComposeOgg(piece->seed, piece->bars, piece->style), 0.3f))
                return Fail(path, "cannot write");
        }
        written.push_back(file);
    }
    std::printf("assetgen: music: %zu pieces in %.2f s\n", written.size(),
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    return FinishGroup(Option(options, "--depfile"), Option(options, "--stamp"), {list}, written);
}

int ToneStep(int argc, char** argv) {
    std::string output;
    double hz = 0, amplitude = 8000;
    long frames = -1;
    AssetGen::SoundSpec spec;
    for (int i = 2; i < argc; ++i) {
        std::string arg = argv[i];
        if (i + 1 >= argc)
            return Usage();
        std::string value = argv[++i];
        if (arg == "--output")
            output = value;
        else if (arg == "--hz")
            hz = std::atof(value.c_str());
        else if (arg == "--frames")
            frames = std::atol(value.c_str());
        else if (arg == "--rate")
            spec.rate = static_cast<uint32_t>(std::atol(value.c_str()));
        else if (arg == "--channels")
            spec.channels = static_cast<uint16_t>(std::atoi(value.c_str()));
        else if (arg == "--bits")
            spec.bits = static_cast<uint16_t>(std::atoi(value.c_str()));
        else if (arg == "--amplitude")
            amplitude = std::atof(value.c_str());
        else
            return Usage();
    }
    if (output.empty() || frames < 0 || hz <= 0 || spec.rate == 0 || spec.channels < 1 ||
        spec.channels > 2 || (spec.bits != 8 && spec.bits != 16))
        return Usage();
    std::vector<int16_t> samples =
        AssetGen::Tone(hz, spec, static_cast<uint32_t>(frames), amplitude);
    std::vector<uint8_t> bytes;
    std::filesystem::path path(output);
    if (path.extension() == ".ogg") {
        if (!AssetGen::OggFile(spec, samples, bytes))
            return Fail(output, "the encoder refused the format");
    } else {
        bytes = AssetGen::WavFile(spec, AssetGen::PcmBytes(samples, spec.bits));
    }
    std::error_code code;
    if (path.has_parent_path())
        std::filesystem::create_directories(path.parent_path(), code);
    if (!AssetGen::WriteBytes(output, bytes))
        return Fail(output, "cannot write");
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2)
        return Usage();
    std::string step = argv[1];
    if (step == "font")
        return FontStep(argc, argv);
    if (step == "pictures")
        return PicturesStep(argc, argv);
    if (step == "sounds")
        return SoundsStep(argc, argv);
    if (step == "contact-sheet")
        return ContactSheetStep(argc, argv);
    if (step == "music")
        return MusicStep(argc, argv);
    if (step == "tone")
        return ToneStep(argc, argv);
    if (step == "xm")
        return XmStep(argc, argv);
    return Usage();
}
