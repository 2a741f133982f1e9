#include <gtest/gtest.h>

#include <memory>

#include "framework/sound/DSoundManager.h"

namespace Tamo {
namespace {

TEST(SilentSoundManager, KeepsVolumesAndWindowButMakesNoInstances) {
    std::unique_ptr<SoundManager> sound = std::make_unique<DSoundManager>(0, false);
    auto& manager = static_cast<DSoundManager&>(*sound);
    EXPECT_FALSE(sound->IsReady());
    EXPECT_DOUBLE_EQ(manager.EffectsVolume(), 1.0);
    sound->SetEffectsVolume(0.25);
    EXPECT_DOUBLE_EQ(manager.EffectsVolume(), 0.25);
    sound->SetEffectsVolume(0.0);  // muted
    EXPECT_DOUBLE_EQ(manager.EffectsVolume(), 0.0);

    for (uint32_t id : {0u, 1u, 255u, 256u})
        EXPECT_EQ(sound->CreateInstance(id), nullptr) << id;
    EXPECT_FALSE(sound->LoadSoundFile(3, "sounds\\click"));
    EXPECT_EQ(sound->CountLoadedSounds(), 0);
    EXPECT_EQ(sound->FindVacantSoundId(), 0);
    sound->StopAllInstances();
    sound->DiscardAllInstances();

    sound->SetOwnerWindow(7, false);
    EXPECT_EQ(manager.OwnerWindow(), 7u);
    EXPECT_FALSE(manager.OwnerWindowed());
}

TEST(SilentSoundManager, PerSoundSettingsStopAtId255) {
    DSoundManager manager(0, true);
    EXPECT_TRUE(manager.UsesSampleLibrary());
    EXPECT_TRUE(manager.SetSoundVolumeFactor(255, 0.5));
    EXPECT_TRUE(manager.SetSoundPanOffset(0, -300));
    EXPECT_FALSE(manager.SetSoundVolumeFactor(256, 0.5));
    EXPECT_FALSE(manager.SetSoundPanOffset(1000, 10));
    EXPECT_DOUBLE_EQ(manager.VolumeFactor(255), 0.5);
    EXPECT_DOUBLE_EQ(manager.VolumeFactor(1), 1.0);
    EXPECT_EQ(manager.PanOffset(0), -300);
}

TEST(MixerVolume, IsKeptAsThe16BitMixerValue) {
    DSoundManager manager(0, false);
    EXPECT_DOUBLE_EQ(manager.GetMixerVolume(), 1.0);
    const struct {
        double in;
        uint32_t raw;
    } cases[] = {{0.5, 32767}, {1.0, 65535}, {0.0, 0}, {0.999, 65469}, {2.0, 65535}, {-1, 0}};
    for (const auto& c : cases) {
        manager.SetMixerVolume(c.in);
        EXPECT_EQ(GetWaveOutVolumeValue(), c.raw) << c.in;
        EXPECT_DOUBLE_EQ(manager.GetMixerVolume(), c.raw / 65535.0) << c.in;
    }
    // The mixer is the system's: another manager sees the same value.
    manager.SetMixerVolume(0.5);
    DSoundManager other(0, false);
    EXPECT_DOUBLE_EQ(other.GetMixerVolume(), 32767 / 65535.0);
}

}  // namespace
}  // namespace Tamo
