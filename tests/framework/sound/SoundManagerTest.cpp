// The sound manager's slots and channels and the instances it makes, on the pull
// output, as a player would hear them.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <thread>

#include "framework/sound/DSoundInstance.h"
#include "framework/sound/DSoundManager.h"
#include "platform/audio/AudioTesting.h"
#include "tests/framework/sound/SoundFixture.h"

namespace Tamo {
namespace {

namespace Testing = Platform::Audio::Testing;
using AssetGen::SoundSpec;

// Peak of the left side over interleaved samples.
int PeakLeft(const std::vector<int16_t>& s) {
    int peak = 0;
    for (size_t i = 0; i < s.size(); i += 2)
        peak = std::max(peak, std::abs(int(s[i])));
    return peak;
}

// Counts the rises of the left side through zero and divides by the time the samples span at 44100
// Hz. Over 22000 frames, the length used below, one rise more or less moves the result by about 2
// Hz.
double LeftFrequency(const std::vector<int16_t>& s) {
    int crossings = 0;
    for (size_t i = 2; i < s.size(); i += 2)
        crossings += s[i - 2] < 0 && s[i] >= 0;
    return crossings * 44100.0 / (s.size() / 2);
}

// Frames until the left side falls silent for good.
size_t SoundingFrames(const std::vector<int16_t>& s) {
    // Keeps the last nonzero frame plus one, so zero crossings inside the sound do not end the
    // count and pure silence gives 0.
    size_t last = 0;
    for (size_t i = 0; i < s.size(); i += 2)
        if (s[i] != 0)
            last = i / 2 + 1;
    return last;
}

class Manager : public SoundTest {
protected:
    // Sound id 1: a 500 Hz tone, 22050 frames at 22050 Hz (one second).
    void LoadTone(uint32_t id = 1) {
        SoundSpec spec;
        WriteWav("sounds/tone.wav", spec, AssetGen::Tone(500, spec, 22050, 10000));
        ASSERT_TRUE(manager->LoadSoundFile(id, "sounds\\tone"));
    }
};

// The curve is not the plain 2000 x log10(volume), which would give -602 for 0.5 and -2000 for
// 0.1. It also jumps: 0.05 is still -1956, while 0.04 is already -10000, the floor.
TEST(VolumeToDirectSound, IsHundredthsOfADecibelWithSilenceBelowAbout0043) {
    const struct {
        double volume;
        int expected;
    } cases[] = {{0, -10000},  {1, 0},      {0.05, -1956}, {0.85, -146},
                 {0.1, -1682}, {0.5, -605}, {0.04, -10000}};
    for (const auto& c : cases)
        EXPECT_EQ(VolumeToDirectSound(c.volume), c.expected) << c.volume;
}

TEST_F(Manager, IdsStopAt255AndAnEmptySlotMakesNoInstance) {
    LoadTone();
    EXPECT_FALSE(manager->LoadSoundFile(256, "sounds\\tone"));
    EXPECT_EQ(manager->FileName(0), "");
    EXPECT_EQ(manager->CreateInstance(256), nullptr);
    EXPECT_EQ(manager->CreateInstance(2), nullptr);
    EXPECT_EQ(manager->CountLoadedSounds(), 1);
    EXPECT_EQ(manager->FindVacantSoundId(), 0);
    EXPECT_EQ(Testing::GetCounters().cooperativeLevel, Platform::Audio::DSSCL_PRIORITY);
    EXPECT_EQ(Testing::GetCounters().primaryFormat.samplesPerSec, 44100u);
    manager->SetOwnerWindow(1, true);
    EXPECT_EQ(Testing::GetCounters().cooperativeLevel, Platform::Audio::DSSCL_NORMAL);
}

TEST_F(Manager, The33rdInstanceWaitsForAChannelFreedByADiscardWhenDoneEnd) {
    SoundSpec spec;
    WriteWav("short.wav", spec, std::vector<int16_t>(2205, 1000));  // 0.1 s
    WriteWav("long.wav", spec, std::vector<int16_t>(22050, 1000));  // 1 s
    ASSERT_TRUE(manager->LoadSoundFile(1, "short"));
    ASSERT_TRUE(manager->LoadSoundFile(2, "long"));
    // The first two short sounds take channels 0 and 1 and differ only in the second argument,
    // which decides whether the end of the sound frees the channel.
    SoundInstance* first = manager->CreateInstance(1);
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->StartPlayback(false, true));
    SoundInstance* kept = manager->CreateInstance(1);
    EXPECT_TRUE(kept->StartPlayback(false, false));  // stays in its channel when done
    for (int i = 2; i < 32; ++i) {
        SoundInstance* instance = manager->CreateInstance(2);
        ASSERT_NE(instance, nullptr) << i;
        instance->StartPlayback(false, true);
    }
    EXPECT_EQ(manager->CreateInstance(1), nullptr);
    EXPECT_FALSE(first->IsDiscarded());
    // 2205 frames at 22050 Hz last 4410 output frames at 44100 Hz; one more carries the output
    // past their end, while the long ones have 39689 left.
    Testing::Pull(4410 + 1);  // the short ones end
    EXPECT_FALSE(kept->IsDiscarded());
    SoundInstance* next = manager->CreateInstance(1);
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next, manager->Channel(0));  // the first one's channel, reused
    // The new sound took the only free channel. The second one, although finished, still holds its
    // own until it is discarded.
    EXPECT_EQ(manager->CreateInstance(1), nullptr);
    kept->Discard();
    SoundInstance* reused = manager->CreateInstance(1);
    EXPECT_EQ(reused, manager->Channel(1));
}

TEST_F(Manager, ShiftPitchCountsSemitonesFromTheSoundsOwnRate) {
    SoundSpec slow, fast;
    fast.rate = 44100;
    WriteWav("slow.wav", slow, std::vector<int16_t>(100));
    WriteWav("fast.wav", fast, std::vector<int16_t>(100));
    ASSERT_TRUE(manager->LoadSoundFile(1, "slow"));
    ASSERT_TRUE(manager->LoadSoundFile(2, "fast"));
    const struct {
        uint32_t id;
        double steps;
        uint32_t hz;
    } cases[] = {{1, 12, 44100}, {2, -12, 22049}, {1, -200, 100}, {2, 30, 100000},
                 {2, 0, 44100},  {1, 0, 22050},   {1, 7, 33037}};
    // The frequency is the sound's rate x 2^(steps / 12), truncated and held between 100 and
    // 100000 Hz. 7 steps from 22050 give 33037.67 and so 33037; 30 steps from 44100 would give
    // about 249500 and stop at 100000.
    for (const auto& c : cases) {
        auto* instance = static_cast<DSoundInstance*>(manager->CreateInstance(c.id));
        // Replaced by the next call: if shifts added up, the case of 0 steps would not return to
        // the sound's own rate.
        instance->ShiftPitch(5);
        instance->ShiftPitch(c.steps);
        uint32_t hz = 0;
        instance->Buffer()->GetFrequency(&hz);
        EXPECT_EQ(hz, c.hz) << c.id << " " << c.steps;
        instance->Discard();
    }
}

TEST_F(Manager, ShiftPitch12DoublesTheFrequencyAndHalvesTheDuration) {
    LoadTone();
    SoundInstance* instance = manager->CreateInstance(1);
    // Twelve semitones double the rate to 44100 Hz, so the 22050 frames last just as many output
    // frames: 50 are left after the first pull of 22000, and the second one ends the sound.
    instance->ShiftPitch(12);
    instance->StartPlayback(false, true);
    // A second of 500 Hz at 22050 Hz: normally 44100 frames of output.
    std::vector<int16_t> out = Testing::Pull(22000);
    EXPECT_NEAR(LeftFrequency(out), 1000, 10);
    EXPECT_TRUE(instance->IsSounding());
    Testing::Pull(50);
    EXPECT_FALSE(instance->IsSounding());
}

TEST_F(Manager, VolumesMultiplyBeforeTheyTurnIntoDecibels) {
    LoadTone();
    SoundInstance* instance = manager->CreateInstance(1);
    EXPECT_EQ(Volume(instance), 0);
    instance->SetInstanceVolume(0.5);
    EXPECT_EQ(Volume(instance), -605);
    EXPECT_DOUBLE_EQ(instance->GetInstanceVolume(), 0.5);
    manager->SetEffectsVolume(0.0);  // muted: every channel at once
    EXPECT_EQ(Volume(instance), -10000);
    manager->SetEffectsVolume(1.0);
    manager->SetSoundVolumeFactor(1, 0.5);
    SoundInstance* second = manager->CreateInstance(1);  // takes the id's factor
    EXPECT_EQ(Volume(second), -605);
    second->SetInstanceVolume(0.5);
    // 0.5 from the sound and 0.5 from the instance make 0.25, and that product is converted once,
    // not each factor alone.
    EXPECT_EQ(Volume(second), VolumeToDirectSound(0.25));
}

TEST_F(Manager, PanSumsArePassedAsTheyAreAndRefusedOutOfRange) {
    LoadTone();
    manager->SetSoundPanOffset(1, 6000);
    auto* instance = static_cast<DSoundInstance*>(manager->CreateInstance(1));
    int32_t pan = 0;
    instance->Buffer()->GetPan(&pan);
    EXPECT_EQ(pan, 6000);
    // The sound's offset of 6000 and the instance's -2000 add up to 4000. DirectSound takes pans
    // from -10000 to 10000, and the sum is not clamped to that, so a sum outside it changes
    // nothing.
    instance->SetInstancePan(-2000);
    instance->Buffer()->GetPan(&pan);
    EXPECT_EQ(pan, 4000);
    instance->SetInstancePan(6000);  // 12000: refused, the pan stays
    instance->Buffer()->GetPan(&pan);
    EXPECT_EQ(pan, 4000);
}

TEST_F(Manager, StartPlaybackAlwaysStartsFromTheBeginning) {
    SoundSpec spec;
    spec.rate = 44100;
    // Each sample holds its own position and the rate equals the output's, so the next value heard
    // tells where playback stands: 1000 if it had gone on, 0 after a restart.
    std::vector<int16_t> ramp(4410);
    for (size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = static_cast<int16_t>(i);
    WriteWav("ramp.wav", spec, ramp);
    ASSERT_TRUE(manager->LoadSoundFile(1, "ramp"));
    SoundInstance* instance = manager->CreateInstance(1);
    EXPECT_TRUE(instance->StartPlayback(false, false));
    Testing::Pull(1000);
    EXPECT_TRUE(instance->IsSounding());
    EXPECT_TRUE(instance->StartPlayback(false, false));
    EXPECT_EQ(Testing::Pull(1)[0], 0);
}

TEST_F(Manager, DiscardWhenDoneAndStopping) {
    SoundSpec spec;
    WriteWav("blip.wav", spec, std::vector<int16_t>(220, 500));
    ASSERT_TRUE(manager->LoadSoundFile(1, "blip"));
    SoundInstance* done = manager->CreateInstance(1);
    SoundInstance* stay = manager->CreateInstance(1);
    SoundInstance* stopped = manager->CreateInstance(1);
    SoundInstance* stoppedByAll = manager->CreateInstance(1);
    done->StartPlayback(false, true);
    stay->StartPlayback(false, false);
    stopped->StartPlayback(false, true);
    EXPECT_FALSE(done->IsDiscarded());  // still sounding
    stopped->StopPlayback();
    stoppedByAll->StartPlayback(true, true);
    manager->StopAllInstances();
    // 220 frames at 22050 Hz last 440 output frames, so by now nothing is left sounding, and
    // IsDiscarded depends only on the flag each instance still has.
    Testing::Pull(1000);
    EXPECT_TRUE(done->IsDiscarded());
    EXPECT_FALSE(stay->IsDiscarded());
    EXPECT_FALSE(stopped->IsDiscarded());      // StopPlayback cleared the flag
    EXPECT_TRUE(stoppedByAll->IsDiscarded());  // StopAllInstances kept it
}

TEST_F(Manager, TwoInstancesSum) {
    SoundSpec spec;
    WriteWav("level.wav", spec, std::vector<int16_t>(2205, 7000));
    ASSERT_TRUE(manager->LoadSoundFile(1, "level"));
    manager->CreateInstance(1)->StartPlayback(false, true);
    manager->CreateInstance(1)->StartPlayback(false, true);
    EXPECT_EQ(PeakLeft(Testing::Pull(100)), 14000);
    // 32768 of 65535 is just over half the gain, which brings 14000 to 7000 give or take the
    // rounding.
    manager->SetMixerVolume(32768 / 65535.0);
    EXPECT_NEAR(PeakLeft(Testing::Pull(100)), 7000, 1);
}

TEST_F(Manager, UnloadingASoundLetsItsInstancesFinish) {
    LoadTone();
    SoundInstance* instance = manager->CreateInstance(1);
    instance->StartPlayback(false, true);
    Testing::Pull(1000);
    manager->UnloadSound(1);
    EXPECT_EQ(manager->Buffer(1), nullptr);
    EXPECT_EQ(manager->FileName(1), "");
    // The count is back at the baseline while the instance still plays: its duplicate is not
    // counted, and it can play on without the slot.
    EXPECT_EQ(Testing::GetCounters().liveBuffers, baseline.liveBuffers);
    std::vector<int16_t> out = Testing::Pull(44100);
    // A second of sound is 44100 output frames and 1000 were already heard. The tolerance is there
    // because the count ends at the last nonzero sample, which need not be the last frame.
    EXPECT_NEAR(SoundingFrames(out), 44100 - 1000, 30);
    EXPECT_TRUE(instance->IsDiscarded());
}

TEST_F(Manager, FindOrLoadSoundReusesANameAndFillsFromTheTop) {
    LoadTone(3);
    EXPECT_EQ(manager->FindOrLoadSound("sounds\\tone"), 3);
    SoundSpec spec;
    WriteWav("other.wav", spec, std::vector<int16_t>(10));
    EXPECT_EQ(manager->FindOrLoadSound("other"), 255);
    EXPECT_EQ(manager->FindOrLoadSound("missing"), -1);
    // A stored name is enough for a match, so an id returned here does not prove that the slot
    // holds a sound.
    EXPECT_EQ(manager->FindOrLoadSound("missing"), 254);  // the name stayed stored
}

TEST(SilentSoundManager, LoadsNothingButMakesInstancesThatPlayNothing) {
    TamoTest::TempHome home;
    for (bool hidden : {false, true}) {
        Testing::Faults faults;
        faults.hideDirectSoundCreate = hidden;
        Testing::SetFaults(faults);
        // A null window, or no DirectSoundCreate, makes the manager silent.
        DSoundManager manager(hidden ? 1 : 0, false);
        EXPECT_FALSE(manager.IsReady());
        // A silent manager reports success without looking for the file, which does not exist
        // here, and stores neither sound nor name.
        EXPECT_TRUE(manager.LoadSoundFile(3, "sounds\\click"));
        EXPECT_EQ(manager.CountLoadedSounds(), 0);
        EXPECT_EQ(manager.FileName(3), "");
        SoundInstance* instance = manager.CreateInstance(3);
        ASSERT_NE(instance, nullptr);
        instance->SetInstanceVolume(0.5);
        instance->ShiftPitch(3);
        EXPECT_DOUBLE_EQ(instance->GetInstanceVolume(), 0.5);
        EXPECT_FALSE(instance->StartPlayback(false, true));
        EXPECT_FALSE(instance->IsSounding());
        // It is discarded although StartPlayback failed, so code that waits for the instance to be
        // done does not wait forever.
        EXPECT_TRUE(instance->IsDiscarded());
        EXPECT_EQ(manager.CreateInstance(256), nullptr);
        manager.SetOwnerWindow(7, false);
        EXPECT_EQ(manager.OwnerWindow(), 7u);
    }
}

TEST(SilentSoundManager, ARefusedPriorityLevelLeavesNoPrimaryButPlays) {
    TamoTest::TempHome home;
    Testing::Faults faults;
    faults.refusePriority = true;
    Testing::SetFaults(faults);
    Testing::SelectOutput(Testing::OutputKind::Pull);
    DSoundManager manager(1, false);
    EXPECT_TRUE(manager.IsReady());
    EXPECT_EQ(Testing::GetCounters().cooperativeLevel, Platform::Audio::DSSCL_NORMAL);
    EXPECT_EQ(Testing::GetCounters().primaryFormat.samplesPerSec, 0u);
}

TEST(SilentSoundManager, PerSoundSettingsStopAtId255) {
    // Window 0 makes the manager silent, yet the per-sound values are kept, and for slots with
    // nothing loaded.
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

TEST(MixerVolume, IsTheLayersMasterGainAsThe16BitMixerValue) {
    // The gain belongs to the process, and tests before this one may have moved it:
    // its starting value is read in a fresh process, and the test gives back the
    // gain it found.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            DSoundManager fresh(0, false);
            std::exit(fresh.GetMixerVolume() == 1.0 ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
    // Kept as the raw mixer value and put back at the end, since a trip through the 0 to 1 scale
    // could lose a step by truncation.
    const uint32_t found = Platform::Audio::GetMixerVolume();
    DSoundManager manager(0, false);
    const struct {
        double in;
        uint32_t raw;
    } cases[] = {{0.5, 32767}, {1.0, 65535}, {0.0, 0}, {0.999, 65469}, {2.0, 65535}, {-1, 0}};
    // The input is held to 0 to 1 and multiplied by 65535, the fraction dropped: 0.5 gives 32767.5
    // and so 32767, 0.999 gives 65469. Reading divides again, so 0.5 comes back as about 0.49999.
    for (const auto& c : cases) {
        manager.SetMixerVolume(c.in);
        EXPECT_EQ(Platform::Audio::GetMixerVolume(), c.raw) << c.in;
        EXPECT_DOUBLE_EQ(manager.GetMixerVolume(), c.raw / 65535.0) << c.in;
    }
    // One gain for the process: another manager sees the same value.
    manager.SetMixerVolume(0.5);
    DSoundManager other(0, false);
    EXPECT_DOUBLE_EQ(other.GetMixerVolume(), 32767 / 65535.0);
    Platform::Audio::SetMixerVolume(found);
}

TEST(SoundThreads, TheOutputMixesWhileOneThreadLoadsAndAnotherPlays) {
    TamoTest::TempHome home;
    SetDataFolder(home.Path("data") + "/");
    // Has to be set before the SDL output starts, because SDL reads the driver's name then; the
    // dummy driver needs no sound device.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    Testing::SetFaults({});
    Testing::SelectOutput(Testing::OutputKind::Sdl);
    SoundSpec spec;
    for (int i = 1; i <= 8; ++i)
        AssetGen::WriteBytes(
            home.Path("work/s" + std::to_string(i) + ".wav"),
            AssetGen::WavFile(spec,
                              AssetGen::PcmBytes(AssetGen::Tone(300 + i, spec, 20000, 5000), 16)));
    DSoundManager manager(1, false);
    ASSERT_EQ(Testing::CurrentOutput(), Testing::OutputKind::Sdl);
    std::atomic<int> loaded{0};
    std::thread loader([&] {
        for (int i = 1; i <= 8; ++i) {
            EXPECT_TRUE(manager.LoadSoundFile(i, "s" + std::to_string(i)));
            // Stored only after the load has returned, so the main thread never plays an id still
            // being filled. It is stored even after a failed load, or the loop below would never
            // end.
            loaded = i;
            std::this_thread::sleep_for(std::chrono::milliseconds(3));
        }
    });
    const uint64_t before = Testing::GetCounters().mixedFrames;
    int played = 0;
    // Sounds play only once their load has finished, as the manager asks of callers.
    while (loaded.load() < 8) {
        for (int id = 1; id <= loaded.load(); ++id) {
            if (SoundInstance* instance = manager.CreateInstance(id)) {
                instance->SetInstancePan(id * 1000 - 4000);
                played += instance->StartPlayback(false, true);
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // The thread uses the manager by reference and must end before it is destroyed.
    loader.join();
    for (int i = 0; i < 500 && Testing::GetCounters().mixedFrames == before; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_GT(Testing::GetCounters().mixedFrames, before);
    EXPECT_GT(played, 0);
}

using ManagerDeathTest = Manager;

// Test suites whose names end in DeathTest run first in GoogleTest. The faults are set inside the
// child process, so none remain in this one. The last code has no text: the pattern demands empty
// output, and only the exit code tells of the failure.
TEST_F(ManagerDeathTest, AFailedDuplicateShowsItsNameUnderHeyAndExitsWith1) {
    LoadTone();
    const struct {
        Platform::Audio::Result code;
        const char* box;
    } cases[] = {{Platform::Display::DSERR_OUTOFMEMORY, "Hey: DSERR_OUTOFMEMORY"},
                 {Platform::Display::DSERR_INVALIDPARAM, "Hey: DSERR_INVALIDPARAM"},
                 {Platform::Display::DSERR_UNINITIALIZED, "Hey: DSERR_UNINITIALIZED"},
                 {Platform::Display::DSERR_BUFFERLOST, "^$"}};
    for (const auto& c : cases) {
        EXPECT_EXIT(
            {
                Testing::Faults faults;
                faults.failDuplicate = c.code;
                Testing::SetFaults(faults);
                manager->CreateInstance(1);
                std::exit(0);  // not reached
            },
            ::testing::ExitedWithCode(1), c.box);
    }
}

TEST_F(Manager, AFatalHookTakesTheBoxAndTheManagerAnswersNull) {
    LoadTone();
    static std::string shown;
    SetSoundFatalErrorHook([](const char* text, const char* caption, bool) {
        shown = std::string(caption) + ":" + (text ? text : "<none>");
    });
    Testing::Faults faults;
    faults.failDuplicate = Platform::Display::DSERR_ALLOCATED;
    Testing::SetFaults(faults);
    // The hook returns instead of ending the program, so creation goes on to answer null.
    EXPECT_EQ(manager->CreateInstance(1), nullptr);
    EXPECT_EQ(shown, "Hey:DSERR_ALLOCATED");
    faults.failDuplicate = Platform::Display::DSERR_NODRIVER;
    Testing::SetFaults(faults);
    EXPECT_EQ(manager->CreateInstance(1), nullptr);
    EXPECT_EQ(shown, "Hey:<none>");
    // The hook is taken out before the test ends, or later failures would go to it instead of to
    // the box.
    SetSoundFatalErrorHook(nullptr);
    Testing::SetFaults({});
    // Neither refused duplicate left a voice behind.
    EXPECT_EQ(Testing::GetCounters().voices, 0);
}

}  // namespace
}  // namespace Tamo
