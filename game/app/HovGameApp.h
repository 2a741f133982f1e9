#pragma once
// The game's application object. So far it holds the game's font table: the
// default font is made during start-up, the other nine on the loading thread.
// Until the game's screens exist it shows one line in each loaded font.
#include <memory>
#include <string>

#include "framework/app/TamoAppBase.h"

namespace Tamo {
class ImageFont;
}

class HovFontPreview;

class HovGameApp : public Tamo::TamoAppBase {
public:
    HovGameApp();
    ~HovGameApp() override;

    // Base start-up, the first archive, then the default font (font 26); a font
    // that does not load ends start-up with the font message.
    void Initialize() override;
    // The loading thread: the second archive, then fonts 23, 24, 25, 27 .. 32.
    void LoadResources() override;

    // Font N of the table (N = 23 .. 32, the number of the text naming its file);
    // null while not loaded.
    Tamo::ImageFont* GetFont(int textNumber) const;
    // The file of font N: the path format with the font folder and text N.
    static std::string FontFileName(int textNumber);

    // Roles in the font table: always font 26 for the tool tips; the button labels
    // take font 26 as well until the startup texts can choose font 23.
    Tamo::ImageFont* defaultFont = nullptr;
    Tamo::ImageFont* buttonLabelFont = nullptr;
    Tamo::ImageFont* toolTipFont = nullptr;

    static constexpr int kFontCount = 10;
    // The default font during start-up, then the loading thread's nine in order.
    static constexpr int kFontOrder[kFontCount] = {26, 23, 24, 25, 27, 28, 29, 30, 31, 32};

private:
    // Makes font N and files it in the table; false (the font message shown, naming
    // the font's archive when that did not load, the abort flag raised and exit code
    // 1 asked for) when its description did not load.
    bool LoadFont(int textNumber);
    // AddArchive of the first (0) or second (1) archive; the result is kept for the
    // font message only.
    bool AddGameArchive(int archive);

    bool archiveAdded[2] = {false, false};

    std::unique_ptr<Tamo::ImageFont> fonts[kFontCount];
    std::unique_ptr<HovFontPreview> preview;
};
