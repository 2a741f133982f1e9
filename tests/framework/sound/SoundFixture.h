/*
 * Gives each sound test its own data folder and a sound manager whose output produces samples only
 * when the test pulls them, so timing is exact. SetUp selects that output before the manager is
 * made and takes the counters afterwards, so the baseline contains what the manager itself
 * created. Tests write sounds under the working folder, load them into slots and read back PCM,
 * format or volume from the slot's or instance's buffer.
 */
#pragma once
// A sound manager on the pull output in a fresh home, with sound files written by
// the asset generator's writers.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/sound/DSoundInstance.h"
#include "framework/sound/DSoundManager.h"
#include "framework/util/StringHelpers.h"
#include "platform/audio/AudioTesting.h"
#include "tests/support/TempHome.h"
#include "tools/assetgen/SoundWriter.h"

namespace Tamo {

class SoundTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetDataFolder(home.Path("data") + "/");
        // Faults belong to the process, and a test that set them may have run before; they have to
        // go before the manager is made.
        Platform::Audio::Testing::SetFaults({});
        Platform::Audio::Testing::SelectOutput(Platform::Audio::Testing::OutputKind::Pull);
        manager = std::make_unique<DSoundManager>(1, false);
        ASSERT_TRUE(manager->IsReady());
        baseline = Platform::Audio::Testing::GetCounters();
    }
    void TearDown() override { manager.reset(); }

    // Writes a file under the working folder.
    void Write(const std::string& relative, const std::vector<uint8_t>& bytes) {
        std::string path = home.Path("work/" + relative);
        MakeFolders(GetFolderOf(path));
        ASSERT_TRUE(AssetGen::WriteBytes(path, bytes)) << path;
    }
    void WriteWav(const std::string& relative, const AssetGen::SoundSpec& spec,
                  const std::vector<int16_t>& samples, const AssetGen::WavOptions& options = {}) {
        Write(relative, AssetGen::WavFile(spec, AssetGen::PcmBytes(samples, spec.bits), options));
    }
    // The PCM bytes an id's buffer holds.
    std::vector<uint8_t> Pcm(uint32_t id) {
        Platform::Audio::SoundBuffer* buffer = manager->Buffer(id);
        if (buffer == nullptr)
            return {};
        void* data = nullptr;
        uint32_t bytes = 0;
        // Zero is success. A lock from 0 over the whole length cannot wrap, so no second region is
        // asked for.
        if (buffer->Lock(0, manager->DataLength(id), &data, &bytes, nullptr, nullptr, 0) != 0)
            return {};
        std::vector<uint8_t> out(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + bytes);
        buffer->Unlock(data, bytes, nullptr, 0);
        return out;
    }
    Platform::Audio::WaveFormat Format(uint32_t id) {
        Platform::Audio::WaveFormat format;
        if (manager->Buffer(id) != nullptr)
            manager->Buffer(id)->GetFormat(&format);
        return format;
    }
    int32_t Volume(SoundInstance* instance) {
        // DirectSound volumes are never above 0, so a 1 that comes back means the call failed.
        int32_t v = 1;
        static_cast<DSoundInstance*>(instance)->Buffer()->GetVolume(&v);
        return v;
    }

    TamoTest::TempHome home;
    std::unique_ptr<DSoundManager> manager;
    Platform::Audio::Testing::Counters baseline;
};

}  // namespace Tamo
