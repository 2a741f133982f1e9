#include "framework/app/TamoAppBase.h"

#include "framework/util/StringHelpers.h"

namespace Tamo {

TamoAppBase* gTamoApp = nullptr;

TamoAppBase::TamoAppBase() {
    gTamoApp = this;

    // Texts a product may replace; nothing in the framework looks these up.
    StoreText(L"OK", "DIALOG_BUTTON_OK");
    StoreText(L"CANCEL", "DIALOG_BUTTON_CANCEL");
    StoreText(L"Update Check", "UPDATE_CHECK_TITLE");
    StoreText(L"Checking if there are any updates available for this product ...",
              "UPDATE_CHECK_BODY");
    StoreText(L"Up to Date", "UP_TO_DATE_TITLE");
    StoreText(L"There are no updates available for this product at this time.", "UP_TO_DATE_BODY");
    StoreText(L"New Version", "NEW_VERSION_TITLE");
    StoreText(
        L"There is an update available for this product.  Would you like to visit "
        L"the web site to download it?",
        "NEW_VERSION_BODY");
}

TamoAppBase::~TamoAppBase() {
    if (gTamoApp == this)
        gTamoApp = nullptr;
}

void TamoAppBase::RefreshCursor() {}

void TamoAppBase::SettingsLoaded() {}

void TamoAppBase::StoreText(const std::wstring& text, const std::string& key) {
    keyedTexts[key] = text;
}

std::string TamoAppBase::LookupText(const std::string& key, const std::string& defaultText) const {
    auto it = keyedTexts.find(key);
    if (it == keyedTexts.end())
        return defaultText;
    return ToNarrow(it->second);
}

void TamoAppBase::SetCustomCursorsEnabled(bool enabled) {
    customCursorsEnabled = enabled;
    RefreshCursor();
}

}  // namespace Tamo
