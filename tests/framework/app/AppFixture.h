#pragma once
// A whole application on the headless window layer, in a temporary home, whose
// button events and modal-dialog hooks are logged: for the tests of what the
// application itself does with its dialogs.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/app/TamoAppBase.h"
#include "framework/widgets/WidgetManager.h"
#include "platform/system/Clock.h"
#include "platform/window/Window.h"
#include "tests/support/TempHome.h"

namespace TamoTest {

class LoggingApp : public Tamo::TamoAppBase {
public:
    void ButtonPressed(int id) override {
        log.push_back("ButtonPressed(" + std::to_string(id) + ")");
    }
    void ButtonClick(int id) override { log.push_back("ButtonClick(" + std::to_string(id) + ")"); }
    void ModalDialogOpened() override { log.push_back("ModalDialogOpened"); }
    void ModalDialogClosed() override {
        log.push_back("ModalDialogClosed stack=" +
                      std::to_string(widgetManager->modalStack.size()));
    }
    std::vector<std::string> log;
};

class AppFixture : public ::testing::Test {
protected:
    void SetUp() override {
        Platform::Clock::SetVirtual(true);
        ASSERT_TRUE(Platform::Window::Initialize(Platform::Window::Backend::Headless));
        app = std::make_unique<LoggingApp>();
        manager = app->widgetManager.get();
        manager->width = 800;
        manager->height = 600;
    }
    void TearDown() override {
        app.reset();
        Platform::Window::Shutdown();
    }

    TempHome home;
    std::unique_ptr<LoggingApp> app;
    Tamo::WidgetManager* manager = nullptr;
};

}  // namespace TamoTest
