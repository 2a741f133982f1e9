#pragma once
// The framework's single-line text field: a byte string with a caret and an
// optional selection, horizontal scrolling, a blinking caret, the clipboard, one
// level of undo, limits by characters and by pixels, and an optional password
// character. The listener filters keys, characters and whole texts.
#include <memory>
#include <string>
#include <vector>

#include "framework/widgets/Widget.h"

namespace Tamo {

class EditListener;
class Font;

class EditWidget : public Widget {
public:
    EditWidget(int id, EditListener* listener);
    ~EditWidget() override;

    void Invalidate() override;
    void Update() override;
    void Draw(Graphics& g) override;
    void SetBounds(int x, int y, int width, int height) override;
    using Widget::SetBounds;
    bool AcceptsFocus() const override;
    void FocusGained() override;
    void FocusLost() override;
    void CharTyped(char character) override;
    void KeyPressed(int key) override;
    void MouseEntered() override;
    void MouseLeft() override;
    void MousePressedButton(int x, int y, int button, int clicks) override;
    void MouseReleasedButton(int x, int y, int button, int clicks) override;
    void MouseDragged(int x, int y) override;

    // KeyPressed passes (key, 0), CharTyped (0, character as 0..255).
    virtual void ApplyEditKey(int key, int character);
    // Widens the caret to the word around it, on the shown text.
    virtual void SelectWordAtCaret();
    // Keeps copies; the limit font (may be null) measures for the pixel limit.
    virtual void SetFont(const Font& newFont, const Font* limitFont);
    // Selects all of the new text; the limits are not applied.
    virtual void ReplaceText(const std::string& newText, bool scrollToStart);
    // Letters, digits, '_' and every byte from 192.
    virtual bool IsWordChar(char c) const;
    // x in the field's coordinates; y is ignored.
    virtual int GetCharIndexAt(int x, int y);
    // Steps of 10 characters when fast, else 1.
    virtual void ScrollToCaret(bool fast);

    // The text as drawn: the text, or as many password characters.
    const std::string& GetShownText() const;
    const std::string& GetText() const { return text; }
    // Cuts the text until every limit font (or the field's font) fits it.
    void EnforceLimits();
    void RegisterLimitFont(const Font& limitFont, int pixelLimit);
    void ClearLimitFonts();
    // Puts the system caret at the field's corner (tablet PCs).
    void PlaceSystemCaret();
    Font* GetFont() const { return font.get(); }
    bool HasSelection() const { return anchor != -1 && anchor != caret; }

    struct LimitFont {
        std::unique_ptr<Font> font;
        // Above 0 the limit itself; otherwise the field's max pixels.
        int pixelLimit = -1;
    };

    int id;
    std::string text;
    mutable std::string maskedText;
    std::unique_ptr<Font> font;
    std::vector<LimitFont> limitFonts;
    EditListener* listener;
    bool caretVisible = false;
    bool showSelectionUnfocused = false;
    bool wordSelectPending = false;
    int caret = 0;
    int anchor = -1;
    int blinkCounter = 0;
    int blinkPeriod = 40;
    int firstShown = 0;
    int maxChars = -1;
    int maxPixels = -1;
    char passwordChar = 0;
    std::string undoText;
    int undoCaret = 0;
    int undoAnchor = 0;
    int lastEditPosition = 0;

private:
    void EnsureFont();
    int Width(const std::string& s) const;
    // Width of shown[0, n), n clamped to the shown length.
    int ShownPrefixWidth(int n) const;
    // Cuts text to its longest prefix that font measures no wider than limit.
    void CutToWidth(const Font& measure, int limit);
    bool SystemCaretWanted() const;
    void TypeCharacter(int character, bool& changed, bool& clearAfterwards);
    void Paste(bool& changed);
};

}  // namespace Tamo
