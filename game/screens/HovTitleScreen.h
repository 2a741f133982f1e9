#pragma once
// First form of the title screen: one line of text in each loaded font of the
// game's font table, the default font first, in loading order.
#include "framework/graphics/Graphics.h"
#include "framework/graphics/fonts/ImageFont.h"
#include "framework/util/Color.h"
#include "framework/widgets/Widget.h"
#include "game/logic/TextNumbers.h"
#include "game/logic/TextTable.h"
#include "game/screens/HovScreenHost.h"

class HovTitleScreen : public Tamo::Widget {
public:
    explicit HovTitleScreen(HovScreenHost* host) : host(host) {}

    static inline bool initSucceeds = true;

    bool Init() {
        SetBounds(0, 0, 800, 600);
        return initSucceeds;
    }
    void Shutdown() {}

    static constexpr int kFontOrder[] = {26, 23, 24, 25, 27, 28, 29, 30, 31, 32};

    void Draw(Tamo::Graphics& g) override {
        g.SetColor(Tamo::Color(24, 56, 40));
        g.FillRect(0, 0, width, height);
        const std::string text = GetString(HovTexts::kLoadingStatus);
        int y = 40;
        for (int number : kFontOrder) {
            Tamo::ImageFont* font = host->GetFont(number);
            if (font == nullptr)
                continue;
            g.SetFont(font);
            g.SetColor(Tamo::Color(255, 255, 255));
            g.DrawString(text, 40, y + font->Ascent());
            y += font->LineSpacing() + 8;
        }
    }

private:
    HovScreenHost* host;
};
