#include "framework/diagnostics/CrashHandler.h"

#include <gtest/gtest.h>

namespace Tamo {
namespace {

TEST(CrashHandler, RemoveRestoresWhatWasBeforeTheFirstInstall) {
    EXPECT_FALSE(IsCrashHandlerInstalled());
    RemoveCrashHandler();  // nothing installed: nothing to restore
    EXPECT_FALSE(IsCrashHandlerInstalled());

    InstallCrashHandler();
    InstallCrashHandler();  // must not save our own handler as the previous one
    EXPECT_TRUE(IsCrashHandlerInstalled());
    RemoveCrashHandler();
    EXPECT_FALSE(IsCrashHandlerInstalled());

    InstallCrashHandler();
    EXPECT_TRUE(IsCrashHandlerInstalled());
    RemoveCrashHandler();
}

TEST(CrashHandler, KeepsTheApplicationForReports) {
    EXPECT_EQ(GetCrashReportApplication(), nullptr);
    int stand = 0;
    auto* app = reinterpret_cast<TamoAppBase*>(&stand);
    SetCrashReportApplication(app);
    EXPECT_EQ(GetCrashReportApplication(), app);
    SetCrashReportApplication(nullptr);
    EXPECT_EQ(GetCrashReportApplication(), nullptr);
}

}  // namespace
}  // namespace Tamo
