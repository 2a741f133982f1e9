#pragma once
// The framework's message box: a movable panel with a centred header, a wrapped
// body, an optional footer line and up to two buttons along its bottom edge. The
// buttons are top-level widgets of the manager, added and removed with the dialog
// and kept just in front of it; the dialog listens to them and passes their events
// on to its dialog listener, the host's.
#include <climits>
#include <memory>
#include <string>

#include "framework/util/Insets.h"
#include "framework/widgets/Listeners.h"
#include "framework/widgets/Widget.h"

namespace Tamo {

class DialogButton;
class Font;
class Image;

// Which buttons a dialog has: 1 YES and NO, 2 OK and CANCEL, 3 one button labelled
// with the footer; anything else none.
using DialogButtonMode = int;

enum DialogButtonModes : int {
    BUTTONS_NONE = 0,
    BUTTONS_YES_NO = 1,
    BUTTONS_OK_CANCEL = 2,
    BUTTONS_FOOTER = 3,
};

class Dialog : public Widget, public ButtonListener {
public:
    static constexpr int kFirstButtonId = 1000;
    static constexpr int kSecondButtonId = 1001;
    static constexpr int kUnanswered = INT_MAX;

    Dialog(int dialogId, bool modal, const std::string& header, const std::string& lines,
           const std::string& footer, DialogButtonMode buttonMode);
    ~Dialog() override;

    void AttachedToManager(WidgetManager* manager) override;
    void DetachedFromManager(WidgetManager* manager) override;
    void Update() override;
    void Draw(Graphics& g) override;
    void DepthOrderChanged() override;
    void SetColorEntry(int index, const Color& color) override;
    void SetBounds(int x, int y, int width, int height) override;
    using Widget::SetBounds;
    void MousePressedButton(int x, int y, int button, int clicks) override;
    void MouseReleasedButton(int x, int y, int button, int clicks) override;
    void MouseDragged(int x, int y) override;

    void ButtonPressed(int buttonId) override;
    void ButtonClick(int buttonId) override;

    virtual void UseButtonFont(const Font& font);
    virtual void UseHeaderFont(const Font& font);
    virtual void UseLinesFont(const Font& font);
    virtual int MeasureHeightForWidth(int width);
    virtual bool IsModal() const;
    // Runs main-loop steps until answered, closed or the loop ends; returns the
    // result (kUnanswered without an answer). The dialog may be deleted meanwhile.
    virtual int RunUntilAnswered(bool closeWhenDone);

    void CreateMissingFonts();
    DialogButton* FirstButton() const { return firstButton.get(); }
    DialogButton* SecondButton() const { return secondButton.get(); }

    // Not owned; the current host's answer listener when the dialog is made.
    DialogListener* dialogListener;
    // Not owned; drawn as a nine-part frame in place of the drawn panel.
    Image* backgroundImage = nullptr;
    std::unique_ptr<DialogButton> firstButton;
    std::unique_ptr<DialogButton> secondButton;
    std::string header;
    std::string footer;
    std::string lines;
    DialogButtonMode buttonMode;
    std::unique_ptr<Font> headerFont;
    std::unique_ptr<Font> linesFont;
    int linesJustification = 0;
    int extraLineSpacing = 0;
    int buttonHeight = 24;
    Insets backgroundInsets;
    Insets contentInsets{24, 24, 24, 24};
    int headerGap = 10;
    bool dragging = false;
    int grabX = 0;
    int grabY = 0;
    int dialogId;
    bool modal;
    int result = kUnanswered;
    int buttonGap = 8;
    int buttonMargin = 0;

private:
    // Shared with a running RunUntilAnswered: cleared when the dialog dies, with the
    // last result left behind.
    struct LifeToken {
        bool alive = true;
        int result = kUnanswered;
    };
    std::shared_ptr<LifeToken> life = std::make_shared<LifeToken>();
    void LayoutButtons();
};

}  // namespace Tamo
