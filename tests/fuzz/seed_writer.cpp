// Writes the generated starting inputs of the fuzz targets whose files are binary:
// `seed_writer FOLDER` fills FOLDER/<target>/ with small well-formed files made by the
// project's own writers (and the image tests' fixtures), so that each target starts
// from inputs that reach past its first checks. The text formats' inputs and the
// reproducers of past faults are kept in tests/fuzz/corpus/.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <string>
#include <vector>

#include "framework/app/DemoFile.h"
#include "framework/resources/ArchiveFormat.h"
#include "framework/util/Buffer.h"
#include "platform/window/ModalDialog.h"
#include "tests/framework/resources/ImageFixtures.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

std::string gFolder;

std::string PathOf(const std::string& target, const std::string& name) {
    fs::create_directories(gFolder + "/" + target);
    return gFolder + "/" + target + "/" + name;
}

void Write(const std::string& target, const std::string& name, const Bytes& bytes) {
    ImageTest::WriteBytes(PathOf(target, name), bytes);
}

void Append(Bytes& out, uint32_t value, int count) {
    for (int i = 0; i < count; ++i)
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

void AppendText(Bytes& out, const std::string& text) {
    out.insert(out.end(), text.begin(), text.end());
}

// A 16-bit PCM WAV of `frames` frames of a rising ramp.
Bytes Wav(int channels, int rate, int frames) {
    Bytes data;
    for (int i = 0; i < frames * channels; ++i)
        Append(data, static_cast<uint32_t>(i * 300), 2);
    Bytes out;
    AppendText(out, "RIFF");
    Append(out, 36 + static_cast<uint32_t>(data.size()), 4);
    AppendText(out, "WAVEfmt ");
    Append(out, 16, 4);
    Append(out, 1, 2);
    Append(out, static_cast<uint32_t>(channels), 2);
    Append(out, static_cast<uint32_t>(rate), 4);
    Append(out, static_cast<uint32_t>(rate * channels * 2), 4);
    Append(out, static_cast<uint32_t>(channels * 2), 2);
    Append(out, 16, 2);
    AppendText(out, "data");
    Append(out, static_cast<uint32_t>(data.size()), 4);
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

// An AU file (big-endian header) of 8-bit mu-law samples.
Bytes Au(int samples) {
    Bytes out;
    auto big = [&out](uint32_t v) {
        for (int i = 3; i >= 0; --i)
            out.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    big(0x2E736E64);
    big(24);
    big(static_cast<uint32_t>(samples));
    big(1);
    big(8000);
    big(1);
    for (int i = 0; i < samples; ++i)
        out.push_back(static_cast<uint8_t>(i * 7));
    return out;
}

Bytes Prefixed(uint8_t first, Bytes rest) {
    rest.insert(rest.begin(), first);
    return rest;
}

void Images() {
    using namespace ImageTest;
    ImageTest::WritePng(PathOf("fuzz_png", "pattern-alpha.png"), Pattern(5, 3, true));
    ImageTest::WritePng(PathOf("fuzz_png", "pattern.png"), Pattern(2, 7, false));
    ImageTest::WriteTga(PathOf("fuzz_tga", "pattern.tga"), Pattern(4, 3, true));
    WriteJpegWithRestarts(PathOf("fuzz_jpeg", "pattern.jpg"), Pattern(16, 8, false), 0);
    WriteJpegWithRestarts(PathOf("fuzz_jpeg", "restarts.jpg"), Pattern(16, 16, false), 1);
    GifFile gif;
    gif.globalTable = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF};
    gif.beforeImage = GraphicControl(2);
    gif.image.width = 3;
    gif.image.height = 2;
    gif.image.indices = {0, 1, 2, 3, 2, 1};
    gif.image.minimumCodeSize = 2;
    Write("fuzz_gif", "small.gif", BuildGif(gif));
    gif.image.interlaced = true;
    gif.image.localTable = {0x101010, 0x202020, 0x303030, 0x404040};
    Write("fuzz_gif", "interlaced-local.gif", BuildGif(gif));
    // JPEG 2000 by the OpenJPEG tool, when it is there.
    if (HaveTool("opj_compress")) {
        const std::string pgm = PathOf("fuzz_j2k", "source.pgm");
        WritePgm(pgm, Pattern(8, 8, false));
        // Two resolutions: the default five need a larger picture.
        if (!Run("opj_compress -n 2 -i " + pgm + " -o " + PathOf("fuzz_j2k", "pattern.j2k")))
            std::fprintf(stderr, "seed_writer: opj_compress failed\n");
        fs::remove(pgm);
    }
}

void Sounds() {
    Write("fuzz_sound", "mono.wav", Prefixed(0, Wav(1, 22050, 64)));
    Write("fuzz_sound", "stereo.wav", Prefixed(0, Wav(2, 44100, 32)));
    Write("fuzz_sound", "mulaw.au", Prefixed(2, Au(40)));
    // The music decoders: a stream and a whole sample.
    Write("fuzz_music", "stream.wav", Prefixed(0, Wav(2, 44100, 400)));
    Write("fuzz_music", "sample.wav", Prefixed(1, Wav(1, 22050, 100)));
}

void Archive() {
    namespace Format = Tamo::ArchiveFormat;
    Bytes archive;
    const std::string text = "Name=Seed\nCategoryCount=0\n";
    if (!Format::BuildArchive({{"levels\\level1.txt", Bytes(text.begin(), text.end()), 1},
                               {"music\\music.txt", Bytes{'F', '=', 'a'}, 2}},
                              archive))
        std::abort();
    // An even first byte: the target takes the file as it stands.
    if ((archive[0] & 1) == 0)
        Write("fuzz_archive", "two-entries.wad", archive);
    // An odd first byte: the rest is a plain body the target seals.
    Bytes body = {1};
    const std::string plain = "plain body";
    body.insert(body.end(), plain.begin(), plain.end());
    Write("fuzz_archive", "plain-body", body);
}

void Dialog() {
    using namespace Platform::Window;
    DialogTemplateWriter plain("Question", "MS Sans Serif", 8, {0, 0, 200, 80});
    plain.AlignItem();
    plain.AddItem(DialogItemKind::Static, 10, 0, {10, 10, 180, 20}, "Go on?");
    plain.AlignItem();
    plain.AddItem(DialogItemKind::DefaultButton, 1, 0, {40, 50, 50, 14}, "Yes");
    plain.AlignItem();
    plain.AddItem(DialogItemKind::Button, 2, 0, {110, 50, 50, 14}, "No");
    Write("fuzz_dialog_template", "plain", plain.Bytes());
    DialogTemplateWriter extended("Name", "Tahoma", 9, {5, 5, 150, 60}, 0);
    extended.AlignItem();
    extended.AddItem(DialogItemKind::Edit, 3, 0, {5, 5, 140, 12}, "", "Courier", 10, true);
    extended.AlignItem();
    extended.AddItem(DialogItemKind::ListBox, 4, 0, {5, 20, 140, 30}, "");
    Write("fuzz_dialog_template", "extended", extended.Bytes());
}

void Demo() {
    Tamo::Buffer stream;
    // A few events' worth of bits: heads and payloads as the recorder packs them.
    for (int i = 0; i < 12; ++i) {
        stream.PutBits(static_cast<uint32_t>(i & 15), 4);
        stream.PutBits(i & 1, 1);
        stream.PutBits(static_cast<uint32_t>(i % 3), (i & 1) != 0 ? 1 : 5);
        stream.PutBits(static_cast<uint32_t>(i * 37), 16);
    }
    stream.PutBits(0, 4);
    stream.PutBits(0, 1);
    stream.PutBits(31, 5);
    Write("fuzz_demo_file", "markers",
          Tamo::BuildDemoFile(1234, "1.0.0.0", {{"start", 0}, {"middle", 5}}, 12, stream));
    Write("fuzz_demo_file", "empty-stream", Tamo::BuildDemoFile(1, "1.0.0.0", {}, 0, {}));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: seed_writer FOLDER\n");
        return 2;
    }
    gFolder = argv[1];
    try {
        Images();
        Sounds();
        Archive();
        Dialog();
        Demo();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "seed_writer: %s\n", error.what());
        return 1;
    }
    return 0;
}
