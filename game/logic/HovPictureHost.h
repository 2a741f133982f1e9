#pragma once
// Pictures and fonts: what the loaders, the table and the screens ask of the
// application's image loader, font and picture tables, and of the loading's progress
// and failures.
#include <string>

namespace Tamo {
class Image;
class ImageFont;
class MemoryImage;
}  // namespace Tamo

class HovPictureHost {
public:
    // The application's error box (captioned by the framework's fatal-error text);
    // returns once it is closed. Any thread.
    virtual void ShowGameErrorBox(const std::string& text) = 0;
    // One load step done.
    virtual void AdvanceLoadProgress() = 0;
    // Font N of the game's font table (N = 23..32); null while not loaded.
    virtual Tamo::ImageFont* GetFont(int textNumber) const = 0;
    // A picture through the application's image loader (the caller owns it); null
    // when it does not load. Works on the loading thread.
    virtual Tamo::MemoryImage* LoadGameImage(const std::string& fileName, bool scanAlpha,
                                             bool lookForAlpha) = 0;
    // A new picture the caller owns with the pixels of source.
    virtual Tamo::MemoryImage* DuplicateGameImage(Tamo::Image* source) = 0;
    // The picture of text n (42 the check box, 43-46 the small buttons, 47-50 the
    // big ones); null while not loaded.
    virtual Tamo::Image* GetTablePicture(int textNumber) const = 0;
    // The font of every game button's label.
    virtual Tamo::ImageFont* GetButtonLabelFont() const = 0;

protected:
    ~HovPictureHost() = default;
};
