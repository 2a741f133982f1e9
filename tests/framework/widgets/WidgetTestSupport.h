/*
 * Turns widget callbacks into text, so a test can compare a whole run with one list of strings.
 * The overrides pass their arguments to Say, which puts the widget's name in front and appends to
 * a log the test owns; when several widgets share it, the order of entries is the order of calls
 * across them. Tests inject behaviour through the onUpdate and onDraw hooks, which run after the
 * entry is written. Order reads the names back from a container's child list.
 */
#pragma once
// Widgets that write what happens to them into a shared log, for the tree and the
// manager tests.
#include <functional>
#include <string>
#include <vector>

#include "framework/graphics/Graphics.h"
#include "framework/widgets/Widget.h"
#include "framework/widgets/WidgetManager.h"

namespace TamoTest {

using Log = std::vector<std::string>;

class LoggingWidget : public Tamo::Widget {
public:
    LoggingWidget(Log* log, std::string name, int x = 0, int y = 0, int w = 0, int h = 0,
                  int order = 0)
        : log(log), name(std::move(name)) {
        this->x = x;
        this->y = y;
        width = w;
        height = h;
        depthOrder = order;
    }

    void Say(const std::string& what) {
        if (log != nullptr)
            log->push_back(name + ":" + what);
    }

    // The entry is written before the hook runs, so it is in the log even when the hook throws or
    // changes the tree.
    void Update() override {
        Widget::Update();
        Say("update");
        if (onUpdate)
            onUpdate();
    }
    void Draw(Tamo::Graphics& g) override {
        // The cast drops the fraction: a translation of 12.7 is logged as 12.
        Say("draw@" + std::to_string(static_cast<int>(g.translateX)) + "," +
            std::to_string(static_cast<int>(g.translateY)));
        if (onDraw)
            onDraw(g);
    }
    void PaintOverlayAtPriority(Tamo::Graphics& g, int priority) override {
        Say("overlay" + std::to_string(priority));
        Widget::PaintOverlayAtPriority(g, priority);
    }
    void FocusGained() override {
        Widget::FocusGained();
        Say("focus+");
    }
    void FocusLost() override {
        Widget::FocusLost();
        Say("focus-");
    }
    // Going through unsigned char keeps codes above 127 positive where char is signed: -28 is
    // logged as 228.
    void CharTyped(char c) override { Say("char" + std::to_string(static_cast<unsigned char>(c))); }
    void KeyPressed(int key) override {
        Say("keydown" + std::to_string(key));
        Widget::KeyPressed(key);
    }
    void KeyReleased(int key) override { Say("keyup" + std::to_string(key)); }
    void MouseEntered() override { Say("enter"); }
    void MouseLeft() override { Say("leave"); }
    void MouseMoved(int px, int py) override {
        Say("move" + std::to_string(px) + "," + std::to_string(py));
    }
    void MousePressedButton(int px, int py, int button, int clicks) override {
        Say("press" + std::to_string(px) + "," + std::to_string(py) + " b" +
            std::to_string(button) + " c" + std::to_string(clicks));
    }
    void MouseReleasedButton(int px, int py, int button, int clicks) override {
        Say("release" + std::to_string(px) + "," + std::to_string(py) + " b" +
            std::to_string(button) + " c" + std::to_string(clicks));
    }
    void MouseDragged(int px, int py) override {
        Say("drag" + std::to_string(px) + "," + std::to_string(py));
    }
    void WheelTurned(int steps) override { Say("wheel" + std::to_string(steps)); }

    // Not owned. It must outlive the widget's last callback; null turns logging off.
    Log* log;
    std::string name;
    std::function<void()> onUpdate;
    std::function<void(Tamo::Graphics&)> onDraw;
};

// The names of the children in list order, back to front.
inline std::string Order(const Tamo::WidgetContainer& c) {
    std::string out;
    for (const Tamo::Widget* w : c.children) {
        if (!out.empty())
            out += " ";
        // The cast is unchecked, so a container passed here may hold only LoggingWidgets.
        out += static_cast<const LoggingWidget*>(w)->name;
    }
    return out;
}

}  // namespace TamoTest
