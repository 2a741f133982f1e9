/*
 * Checks installing and removing the crash handler, the application pointer kept for reports, and
 * the initial texts. All of this is process-wide state, so the cases that change it put it back
 * before they end.
 */
#include "framework/diagnostics/CrashHandler.h"

#include "framework/diagnostics/HTTPTransfer.h"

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
    // Installs are not counted: one removal undoes both.
    RemoveCrashHandler();
    EXPECT_FALSE(IsCrashHandlerInstalled());

    InstallCrashHandler();
    EXPECT_TRUE(IsCrashHandlerInstalled());
    RemoveCrashHandler();
}

TEST(CrashHandler, KeepsTheApplicationForReports) {
    EXPECT_EQ(GetCrashReportApplication(), nullptr);
    int stand = 0;
    // The address of an int is enough because the pointer is only stored and compared. It must
    // never be used as an application.
    auto* app = reinterpret_cast<TamoAppBase*>(&stand);
    SetCrashReportApplication(app);
    EXPECT_EQ(GetCrashReportApplication(), app);
    // The stored address belongs to a local variable, so it has to be withdrawn before this case
    // returns.
    SetCrashReportApplication(nullptr);
    EXPECT_EQ(GetCrashReportApplication(), nullptr);
}

}  // namespace
}  // namespace Tamo

namespace Tamo {
namespace {

TEST(CrashHandler, TheReportTextsStartEmptyAndTheWindowTextsAreSet) {
    EXPECT_EQ(gCrashReportTitle, "");
    EXPECT_EQ(gCrashReportText, "");
    EXPECT_EQ(gCrashReportUserText, "");
    EXPECT_EQ(gCrashReportAttachment, "");
    EXPECT_EQ(gReportServerText, "");
    EXPECT_EQ(gCrashWindowHeading, L"An unexpected error has occured!");
    EXPECT_EQ(gCrashWindowRequest,
              L"Please help out by providing as much information as you can about this crash.");
    EXPECT_EQ(gUploadFailureText, L"Failed to connect to server.");
    EXPECT_EQ(gHTTPTransfer.GetResultCode(), HTTP_RESULT_NONE);
}

}  // namespace
}  // namespace Tamo
