// A framework program that draws with every Graphics operation, an image font and
// a system font, moving a little every tenth of a second, so the frames of a run
// in 2-D and a run in 3-D can be compared (scene_compare.sh). It sets its own
// headless desktop (1280 x 1024 unless TAMO_SCENE_DESKTOP gives "WxH"; 32 bits
// unless TAMO_SCENE_DEPTH gives 16), runs full screen with TAMO_SCENE_FULLSCREEN=1,
// logs every press on the scene as "Pressed X Y" and writes the pictures its image
// font needs into the working folder.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "framework/app/TamoAppBase.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/graphics/fonts/ImageFont.h"
#include "framework/graphics/fonts/SysFont.h"
#include "framework/widgets/Widget.h"
#include "framework/widgets/WidgetManager.h"
#include "platform/display/DisplayTesting.h"
#include "platform/system/Module.h"
#include "platform/window/Headless.h"
#include "platform/window/Window.h"

namespace {

using Tamo::Color;
using Tamo::Graphics;
using Tamo::Rect;

// Fills a row-by-row picture of 32-bit words with alpha in the top byte, then red, green and blue.
// The result depends only on the arguments, so equal calls give equal pictures. The salt shifts
// red and green but not blue, and each channel wraps at 256.
std::vector<uint32_t> Pattern(int width, int height, bool alpha, uint32_t salt) {
    std::vector<uint32_t> words(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint32_t a = 0xFF;
            if (alpha) {
                const int dx = x - width / 2, dy = y - height / 2;
                // Squared distances avoid a square root. With a width of 48, edge is 576: pixels
                // beyond it are clear, those above 432 are half transparent, and the rest are
                // solid. The corner at 0, 0 has r2 = 1152 and so is clear.
                const int r2 = dx * dx + dy * dy, edge = (width / 2) * (width / 2);
                a = r2 > edge ? 0 : (r2 > edge * 3 / 4 ? 128 : 255);
            }
            const uint32_t r = static_cast<uint32_t>(x * 5 + salt) & 0xFF;
            const uint32_t g = static_cast<uint32_t>(y * 3 + salt * 2) & 0xFF;
            const uint32_t b = static_cast<uint32_t>((x ^ y) * 4) & 0xFF;
            words[static_cast<size_t>(y * width + x)] = (a << 24) | (r << 16) | (g << 8) | b;
        }
    return words;
}

// Draws the whole scene from one counter, phase, so a frame depends on the number of updates and
// not on a clock. Its pictures and fonts are borrowed from SceneApp.
class SceneWidget : public Tamo::Widget {
public:
    void Update() override {
        Tamo::Widget::Update();
        // The scene asks for a redraw only when phase changes, first on the tenth update.
        if (++ticks % 10 == 0) {
            ++phase;
            Invalidate();
        }
    }

    void MousePressed(int x, int y, Tamo::ClickCode code) override {
        Tamo::Widget::MousePressed(x, y, code);
        std::fprintf(stderr, "Pressed %d %d\n", x, y);
    }

    void Draw(Graphics& g) override {
        // p runs from 0 to 39 and then jumps back, so the motion repeats every 400 updates.
        const int p = phase % 40;
        g.SetColor(Color(30, 60, 90));
        g.FillRect(0, 0, 800, 600);
        g.DrawImage(background, 0, 0);
        g.SetColor(Color(200, 40, 40, 160));
        g.FillRect(40 + p, 40, 120, 60);
        g.SetColor(Color(255, 255, 0));
        g.DrawRect(30, 30, 140 + p, 80);
        g.DrawLine(10, 590, 790, 500 - p);
        g.DrawLine(400, 10, 400, 200);
        g.DimRect(500, 20, 200, 100);
        g.DrawImage(sprite, 200 + p * 3, 150);
        g.DrawImageRegion(sprite, 300, 150 + p, Rect(8, 8, 32, 32));
        // The draw mode stays set on the Graphics object, so it goes back to normal right after
        // this one sprite; otherwise the later operations would blend additively too.
        g.SetDrawMode(Tamo::DRAWMODE_ADDITIVE);
        g.DrawImage(sprite, 360, 160);
        g.SetDrawMode(Tamo::DRAWMODE_NORMAL);
        // Tinting applies the current colour to images, so it is switched on for one sprite only.
        // The colour itself stays set until the white below replaces it for the text.
        g.SetTintImages(true);
        g.SetColor(Color(255, 128, 64, 200));
        g.DrawImage(sprite, 430, 150);
        g.SetTintImages(false);
        // Whole-number division widens the sprite by one pixel every four phases, from 56 up to
        // 65.
        g.DrawImageScaled(sprite, 40, 260, 56 + p / 4, 56);
        g.DrawImageScaledMirrored(sprite, 160, 260, 52, 52);
        g.DrawImageStretched(sprite, Rect(260, 260, 40, 64), Rect(0, 0, 48, 48));
        g.DrawNinePatch(frame, Rect(340, 260, 72 + p, 48), Rect(0, 0, 24, 24));
        g.DrawCel(sprite, 540, 260, 1, 1);
        g.SetColor(Color(255, 255, 255));
        g.SetFont(imageFont);
        // The text uses only A, B and C, the characters that the metrics file written by SceneApp
        // describes.
        g.DrawString("ABCABC", 40 + p, 420);
        g.SetFont(systemFont);
        g.DrawString("System font, phase " + std::to_string(p), 40, 470);
        g.DrawColoredText("Coloured ^FF0000^red^FFFFFF^ text", 40, 500);
        g.DrawWrappedText("Wrapped text that runs over more than one line of the box.",
                          Rect(420, 420, 200, 100));
    }

    // These pointers must be set before the widget joins the manager, because Draw passes them on
    // without a null check.
    Tamo::Image* background = nullptr;
    Tamo::Image* sprite = nullptr;
    Tamo::Image* frame = nullptr;
    Tamo::Font* imageFont = nullptr;
    Tamo::Font* systemFont = nullptr;
    int ticks = 0;
    int phase = 0;
};

class SceneApp : public Tamo::TamoAppBase {
public:
    // The scene is a member, destroyed right after this body, so the manager has to let go of it
    // first.
    ~SceneApp() override {
        if (widgetManager != nullptr)
            widgetManager->RemoveChild(&scene);
    }

    void InitializeFinished() override {
        Tamo::TamoAppBase::InitializeFinished();
        // The local picture is only a source: the duplicate goes into images, which owns it, and
        // the caller gets a plain pointer. That pointer stays valid when the vector grows, since
        // only the unique_ptr moves.
        auto make = [this](int w, int h, bool alpha, uint32_t salt) {
            Tamo::MemoryImage picture(nullptr);
            std::vector<uint32_t> words = Pattern(w, h, alpha, salt);
            picture.CopyPixelsIn(words.data(), w, h, true);
            images.emplace_back(Tamo::TamoAppBase::DuplicateImage(&picture, this));
            return images.back().get();
        };
        scene.background = make(800, 600, false, 1);
        scene.sprite = make(48, 48, true, 2);
        // Draw asks for a single cel, so the sprite needs a grid: two by two cuts the 48-pixel
        // picture into cels of 24 by 24.
        scene.sprite->celColumns = 2;
        scene.sprite->celRows = 2;
        scene.frame = make(24, 24, false, 3);

        // A strip font on a picture made here, so that nothing is loaded from disk on
        // another thread and both runs draw the same glyphs from the first frame.
        Tamo::MemoryImage glyphs(nullptr);
        // The strip is 18 pixels wide because the glyph widths in the metrics below, 5, 7 and 6,
        // add up to that. Every third diagonal is clear and the others are white.
        std::vector<uint32_t> strip(18 * 12);
        for (int y = 0; y < 12; ++y)
            for (int x = 0; x < 18; ++x)
                strip[static_cast<size_t>(y * 18 + x)] = (x + y) % 3 != 0 ? 0xFFFFFFFFu : 0;
        glyphs.CopyPixelsIn(strip.data(), 18, 12, true);
        images.emplace_back(Tamo::TamoAppBase::DuplicateImage(&glyphs, this));
        // Written in this run's own home: the scene tests run side by side, and a
        // metrics file they shared could be read while another run rewrites it.
        const char* home = std::getenv("HOME");
        const std::string metricsPath = std::string(home != nullptr && *home ? home : "/tmp") +
                                        "/scene-font-" + std::to_string(::getpid()) + ".txt";
        std::FILE* metrics = std::fopen(metricsPath.c_str(), "w");
        if (metrics != nullptr) {
            // The file must be closed before ImageFont is given its path, so that the buffered
            // text has reached it.
            std::fputs("3 10\nA 5\nB 7\nC 6\n", metrics);
            std::fclose(metrics);
        }
        // images.back() is the glyph picture only as long as nothing else is added to images after
        // it.
        auto font = std::make_unique<Tamo::ImageFont>(images.back().get(), metricsPath);
        if (!font->IsLoaded())
            std::fprintf(stderr, "SceneImageFont not loaded\n");
        imageFont = std::move(font);
        systemFont = std::make_unique<Tamo::SysFont>("Arial", this, 14, 0);
        scene.imageFont = imageFont.get();
        scene.systemFont = systemFont.get();
        scene.SetBounds(0, 0, 800, 600);
        // Added last, once the pictures, fonts and bounds are all in place.
        widgetManager->AddChild(&scene);
    }

    SceneWidget scene;
    // Members are destroyed in reverse order, so the fonts go before these pictures, and the image
    // font never outlives the one it was built on.
    std::vector<std::unique_ptr<Tamo::MemoryImage>> images;
    std::unique_ptr<Tamo::Font> imageFont, systemFont;
};

}  // namespace

int main(int argc, char** argv) {
    // The music library lives in the build's program folder, not beside this program.
    Platform::SetProgramFolderForTesting(TAMO_GAME_DIR);
    Tamo::TamoAppBase::SetProcessCommandLine(Tamo::TamoAppBase::BuildCommandLine(argc, argv));
    int depth = 32;
    if (const char* asked = std::getenv("TAMO_SCENE_DEPTH"); asked != nullptr && *asked)
        depth = std::atoi(asked);
    int desktopWidth = 1280, desktopHeight = 1024;
    // Values that do not parse keep their defaults: "1600" alone changes the width and leaves the
    // height at 1024.
    if (const char* size = std::getenv("TAMO_SCENE_DESKTOP"); size != nullptr && *size)
        std::sscanf(size, "%dx%d", &desktopWidth, &desktopHeight);
    // The desktop is described twice: the window layer gets its size and refresh rate, the display
    // layer its colour depth. Both are set before the application is created.
    Platform::Window::Headless::Desktop desktop;
    desktop.width = desktopWidth;
    desktop.height = desktopHeight;
    desktop.workArea = {0, 0, desktopWidth, desktopHeight};
    desktop.refreshRate = 60;
    Platform::Window::Headless::SetDesktop(desktop);
    Platform::Display::Testing::Desktop layer;
    layer.bitsPerPixel = static_cast<uint32_t>(depth);
    // Sixteen bits are laid out as five red, six green and five blue.
    if (depth == 16) {
        layer.redMask = 0xF800;
        layer.greenMask = 0x07E0;
        layer.blueMask = 0x001F;
    }
    Platform::Display::Testing::SetDesktop(layer);

    auto* application = new SceneApp();
    application->productName = "SceneCheck";
    application->windowTitle = "Scene check";
    application->companyName = "Tamo Games";
    application->registryKeyName = "Tamo Games\\SceneCheck";
    application->width = 800;
    application->height = 600;
    const char* fullScreen = std::getenv("TAMO_SCENE_FULLSCREEN");
    // Only the first character counts, so any value starting with 1 runs full screen.
    application->windowed = fullScreen == nullptr || *fullScreen != '1';
    application->colorDepth = depth;
    application->Initialize();
    application->Run();
    // The application goes before the window layer is shut down. The exit code can still be read
    // afterwards because it comes from a static call; a negative one becomes 0.
    delete application;
    Platform::Window::Shutdown();
    int code = Tamo::TamoAppBase::RequestedExitCode();
    return code >= 0 ? code : 0;
}
