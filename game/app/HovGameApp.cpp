#include "game/app/HovGameApp.h"

#include <filesystem>

#include "framework/graphics/Graphics.h"
#include "framework/graphics/fonts/ImageFont.h"
#include "framework/resources/PakInterface.h"
#include "framework/util/Color.h"
#include "framework/widgets/Widget.h"
#include "framework/widgets/WidgetManager.h"
#include "game/app/BuiltInTexts.h"
#include "game/app/TextFormat.h"

using HovTexts::BuiltInText;

// A stand-in for the game's screens: the loading line in the default font and,
// once loading has finished, the same line in every other font, in loading order.
class HovFontPreview : public Tamo::Widget {
public:
    explicit HovFontPreview(HovGameApp* application) : app(application) {}

    void Update() override {
        Tamo::Widget::Update();
        if (!shownAllFonts && app->loadingFinished) {
            shownAllFonts = true;
            Invalidate();
        }
    }

    void Draw(Tamo::Graphics& g) override {
        g.SetColor(Tamo::Color(24, 56, 40));
        g.FillRect(0, 0, width, height);
        const std::string text = BuiltInText(HovTexts::kLoadingStatus);
        int y = 40;
        for (int number : HovGameApp::kFontOrder) {
            // The other fonts belong to the loading thread until it has finished.
            if (number != HovTexts::kDefaultFont && !shownAllFonts)
                break;
            Tamo::ImageFont* font = app->GetFont(number);
            if (font == nullptr)
                continue;
            g.SetFont(font);
            g.SetColor(Tamo::Color(255, 255, 255));
            g.DrawString(text, 40, y + font->Ascent());
            y += font->LineSpacing() + 8;
        }
    }

private:
    HovGameApp* app;
    bool shownAllFonts = false;
};

HovGameApp::HovGameApp() {
    productName = "Hov";
    windowTitle = "Hov";
    companyName = "Tamo Games";
    registryKeyName = "Tamo Games\\Hov";
    width = 800;
    height = 600;
    windowed = true;
}

HovGameApp::~HovGameApp() {
    // The preview must leave the manager before the base deletes the manager.
    if (preview && widgetManager != nullptr)
        widgetManager->RemoveChild(preview.get());
    preview.reset();
    defaultFont = buttonLabelFont = toolTipFont = nullptr;
    for (auto& font : fonts)
        font.reset();
}

std::string HovGameApp::FontFileName(int textNumber) {
    return HovFormatText(
        BuiltInText(HovTexts::kPathFormat),
        {std::string(BuiltInText(HovTexts::kFontFolder)), std::string(BuiltInText(textNumber))});
}

Tamo::ImageFont* HovGameApp::GetFont(int textNumber) const {
    if (textNumber < HovTexts::kFirstFont || textNumber > HovTexts::kLastFont)
        return nullptr;
    return fonts[textNumber - HovTexts::kFirstFont].get();
}

bool HovGameApp::AddGameArchive(int archive) {
    const char* name =
        BuiltInText(archive == 0 ? HovTexts::kFirstArchive : HovTexts::kSecondArchive);
    archiveAdded[archive] = Tamo::gPakInterface->AddArchive(name);
    return archiveAdded[archive];
}

bool HovGameApp::LoadFont(int textNumber) {
    std::string file = FontFileName(textNumber);
    auto font = std::make_unique<Tamo::ImageFont>(this, file);
    if (!font->IsLoaded()) {
        font.reset();
        std::string message = HovFormatText(BuiltInText(HovTexts::kFontLoadFailed), {file});
        // The font is only the first casualty of an archive that is not there: the
        // archive is what the player has to put back.
        int archive = textNumber == HovTexts::kDefaultFont ? 0 : 1;
        if (!archiveAdded[archive]) {
            const char* name =
                BuiltInText(archive == 0 ? HovTexts::kFirstArchive : HovTexts::kSecondArchive);
            std::error_code error;
            std::filesystem::path path = std::filesystem::absolute(name, error);
            message += "\n\nThe archive " + (error ? std::string(name) : path.string()) +
                       " is missing or damaged.";
        }
        ShowErrorBox(message);
        // A start that cannot go on is a failure, for whoever started the program.
        RequestExitCode(1);
        shutdownRequested = true;
        return false;
    }
    fonts[textNumber - HovTexts::kFirstFont] = std::move(font);
    return true;
}

void HovGameApp::Initialize() {
    Tamo::TamoAppBase::Initialize();
    if (shutdownRequested || shuttingDown)
        return;

    // Whether the archive is there shows when the default font loads from it.
    AddGameArchive(0);

    if (!LoadFont(HovTexts::kDefaultFont))
        return;
    defaultFont = buttonLabelFont = toolTipFont = GetFont(HovTexts::kDefaultFont);

    preview = std::make_unique<HovFontPreview>(this);
    preview->SetBounds(0, 0, width, height);
    widgetManager->AddChild(preview.get());
}

void HovGameApp::LoadResources() {
    if (shutdownRequested)
        return;
    // The second archive and the nine fonts.
    loadingStepsDone = 0;
    loadingStepsTotal = 1 + kFontCount - 1;

    AddGameArchive(1);
    ++loadingStepsDone;

    for (int number : kFontOrder) {
        if (number == HovTexts::kDefaultFont)
            continue;
        if (!LoadFont(number))
            return;
        ++loadingStepsDone;
    }
}
