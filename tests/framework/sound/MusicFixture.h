#pragma once
// Music tests: the music modules loaded as the program loads them (from the build's
// program folder or a test variant's folder), their call log and counts, and the
// pull output to measure what they play.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "framework/sound/MusicLibraries.h"
#include "framework/util/StringHelpers.h"
#include "platform/audio/AudioTesting.h"
#include "platform/audio/DirectSound.h"
#include "platform/audio/StreamVoice.h"
#include "platform/modules/decoders/ModuleTestHook.h"
#include "platform/system/Module.h"
#include "tests/support/TempHome.h"

namespace Tamo {

inline std::string Fixture(const std::string& name) {
    return std::string(TAMO_SOUND_FIXTURES) + "/" + name;
}

// The test hook of whichever module is loaded now.
struct ModuleHook {
    const Platform::Module* module = nullptr;
    std::string Log() const {
        auto log = reinterpret_cast<TamoMusicTest_CallLog_t>(module->Find("TamoMusicTest_CallLog"));
        return log ? log() : "";
    }
    void Clear() const {
        if (auto clear =
                reinterpret_cast<TamoMusicTest_ClearLog_t>(module->Find("TamoMusicTest_ClearLog")))
            clear();
    }
    TamoMusicModuleCounts Counts() const {
        auto counts =
            reinterpret_cast<TamoMusicTest_Counts_t>(module->Find("TamoMusicTest_Counts"));
        return counts ? counts() : TamoMusicModuleCounts{-1, -1, -1};
    }
};

// Level and pitch of the left channel of pulled stereo frames.
struct Measure {
    double amplitude = 0;  // of a sine: RMS x sqrt(2)
    double hz = 0;         // by rising zero crossings
};
inline Measure MeasureLeft(const std::vector<int16_t>& stereo) {
    Measure m;
    size_t frames = stereo.size() / 2;
    if (frames < 2)
        return m;
    double sum = 0;
    int crossings = 0;
    size_t first = 0, last = 0;
    for (size_t i = 0; i < frames; ++i) {
        double v = stereo[2 * i];
        sum += v * v;
        if (i > 0 && stereo[2 * (i - 1)] < 0 && stereo[2 * i] >= 0) {
            if (crossings == 0)
                first = i;
            last = i;
            ++crossings;
        }
    }
    m.amplitude = std::sqrt(sum / frames) * std::sqrt(2.0);
    if (crossings > 1)
        m.hz = (crossings - 1) * 44100.0 / static_cast<double>(last - first);
    return m;
}

class MusicTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetDataFolder(home.Path("data") + "/");
        Platform::Audio::Testing::SetFaults({});
        Platform::Audio::Testing::SelectOutput(Platform::Audio::Testing::OutputKind::Pull);
        Platform::Audio::SetMixerVolume(65535);
    }
    void TearDown() override { Platform::SetProgramFolderForTesting(TAMO_GAME_DIR); }

    // Module loading from a test variant's folder.
    static void UseVariant(const std::string& variant) {
        Platform::SetProgramFolderForTesting(std::string(TAMO_MUSIC_TEST_MODULES) + "/" + variant);
    }
    static ModuleHook BassHook() { return ModuleHook{BassInstance()->module.get()}; }
    static ModuleHook FModHook() { return ModuleHook{FModInstance()->module.get()}; }
    // A fixture copied into the working folder under name.
    std::string Copy(const std::string& fixture, const std::string& name) {
        std::filesystem::path to = home.Path("work/" + name);
        std::filesystem::create_directories(to.parent_path());
        std::filesystem::copy_file(Fixture(fixture), to,
                                   std::filesystem::copy_options::overwrite_existing);
        return name;
    }
    static std::vector<int16_t> Pull(uint32_t frames) {
        return Platform::Audio::Testing::Pull(frames);
    }

    TamoTest::TempHome home;
};

}  // namespace Tamo
