#pragma once
// The game application as loading would leave it for the menus, from the build's
// generated assets and the repository's texts: every font of the font table, the
// button pictures, and pictures loaded from the asset folder (assetFolder). Error
// boxes are kept, not shown. For the screen review and the screens' benchmark.
#include <memory>
#include <string>
#include <vector>

#include "framework/graphics/MemoryImage.h"
#include "framework/graphics/fonts/ImageFont.h"
#include "game/app/HovGameApp.h"
#include "game/logic/TextFormat.h"
#include "game/logic/TextNumbers.h"
#include "game/logic/TextTable.h"
#include "tests/game/logic/RepositoryData.h"

namespace TamoTest {

class AssetGameApp : public HovGameApp {
public:
    explicit AssetGameApp(std::string assets) : assetFolder(std::move(assets)) {
        if (!LoadRepositoryTexts(*this))
            boxes.push_back("no texts in " + RepositoryDataFolder());
        for (int n = HovTexts::kFirstFont; n <= HovTexts::kLastFont; ++n)
            fonts[n - HovTexts::kFirstFont] = std::make_unique<Tamo::ImageFont>(
                this, assetFolder + "/" + GetString(HovTexts::kFontFolder) + "/" + GetString(n));
        defaultFont = toolTipFont = GetFont(HovTexts::kDefaultFont);
        buttonLabelFont = GetFont(HovTexts::kButtonFont);
        for (int i = 0; i < 8; ++i)
            tablePictures[i] =
                LoadGameImage(FormatText(HovTexts::kPathFormat, GetString(HovTexts::kPictureFolder),
                                         GetString(HovTexts::kFirstTablePicture + i)),
                              true, true);
    }
    void ShowErrorBox(const std::string& text) override { boxes.push_back(text); }
    Tamo::MemoryImage* LoadGameImage(const std::string& fileName, bool scanAlpha,
                                     bool lookForAlpha) override {
        return HovGameApp::LoadGameImage(assetFolder + "/" + fileName, scanAlpha, lookForAlpha);
    }

    std::string assetFolder;
    std::vector<std::string> boxes;
};

}  // namespace TamoTest
