/*
 * Checks that debug text reaches a capture callback even when silenced, and standard error unless
 * a call or TAMO_DEBUG_OUTPUT silences it. The callback captures locals by reference, so each test
 * that sets one removes it with nullptr before those locals go away.
 */
#include "platform/system/DebugOutput.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <mutex>
#include <string>
#include <thread>
#include <vector>

using Platform::OutputDebugText;
using Platform::SetDebugCapture;
using Platform::SetDebugOutputSilenced;

TEST(DebugOutput, CaptureGetsUnixLineEndsEvenWhenSilenced) {
    std::string captured;
    SetDebugCapture([&](std::string_view text) { captured += text; });
    SetDebugOutputSilenced(true);
    OutputDebugText("a\r\nb");
    OutputDebugText("\rc\r\n");
    // Only a CR directly before an LF is dropped; the lone CR ahead of the c stays.
    EXPECT_EQ(captured, "a\nb\rc\n");
    SetDebugCapture(nullptr);
}

TEST(DebugOutput, GoesToStderrUnlessSilenced) {
    unsetenv("TAMO_DEBUG_OUTPUT");
    testing::internal::CaptureStderr();
    OutputDebugText("x\r\ny\r\n");
    SetDebugOutputSilenced(true);
    OutputDebugText("hidden\n");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "x\ny\n");
}

TEST(DebugOutput, EnvironmentSilences) {
    setenv("TAMO_DEBUG_OUTPUT", "off", 1);
    testing::internal::CaptureStderr();
    OutputDebugText("hidden\n");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST(DebugOutput, MessagesFromManyThreadsArriveWhole) {
    std::mutex m;
    std::vector<std::string> got;
    SetDebugCapture([&](std::string_view text) {
        // Four threads produce messages, so the vector is guarded here and does not rely on the
        // callback being called one at a time.
        std::lock_guard<std::mutex> lock(m);
        got.emplace_back(text);
    });
    const std::string line(200, 'q');
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 200; ++i)
                OutputDebugText(line + "\r\n");
        });
    for (auto& t : threads)
        t.join();
    SetDebugCapture(nullptr);
    // Four threads of 200 messages each; a message split in two would raise the count above 800.
    ASSERT_EQ(got.size(), 800u);
    for (const auto& g : got)
        ASSERT_EQ(g, line + "\n");
}
