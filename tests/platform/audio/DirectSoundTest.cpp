// The device and buffer calls: what they accept, what they refuse, the injected
// faults, the outputs and the counters.
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <thread>

#include "platform/system/Clock.h"
#include "platform/system/DebugOutput.h"
#include "platform/system/Module.h"
#include "tests/platform/audio/AudioFixture.h"

namespace Platform::Audio {
namespace {

using namespace Display;
using Buffers = PullDevice;

// The accepted rows sit on the limits (4 bytes, 100 Hz, 100000 Hz) and refused ones lie just past
// them (3 bytes, 99 Hz, 100001 Hz, one byte over 256 MiB), so a limit that shifts by one shows up
// here.
TEST_F(Buffers, StaticBuffersTakeOnlyPcmInTheOneCapabilitySet) {
    struct Case {
        const char* what;
        uint32_t flags, bytes;
        WaveFormat format;
        bool withFormat;
        Result expected;
    } cases[] = {
        {"mono 16", kStaticBufferCaps, 4, Pcm(1, 22050, 16), true, DS_OK},
        {"stereo 8", kStaticBufferCaps, 1000, Pcm(2, 100, 8), true, DS_OK},
        {"fast", kStaticBufferCaps, 1000, Pcm(2, 100000, 16), true, DS_OK},
        {"too small", kStaticBufferCaps, 3, Pcm(1, 22050, 16), true, DSERR_INVALIDPARAM},
        {"too large", kStaticBufferCaps, (256u << 20) + 1, Pcm(1, 22050, 16), true,
         DSERR_INVALIDPARAM},
        {"other flags", 0xE8, 100, Pcm(1, 22050, 16), true, DSERR_INVALIDPARAM},
        {"no format", kStaticBufferCaps, 100, {}, false, DSERR_INVALIDPARAM},
        {"three channels", kStaticBufferCaps, 100, Pcm(3, 22050, 16), true, DSERR_INVALIDPARAM},
        {"24 bits", kStaticBufferCaps, 100, Pcm(1, 22050, 24), true, DSERR_INVALIDPARAM},
        {"slow", kStaticBufferCaps, 100, Pcm(1, 99, 16), true, DSERR_INVALIDPARAM},
        {"too fast", kStaticBufferCaps, 100, Pcm(1, 100001, 16), true, DSERR_INVALIDPARAM},
    };
    for (const Case& c : cases) {
        BufferDesc desc;
        desc.flags = c.flags;
        desc.bufferBytes = c.bytes;
        desc.format = c.withFormat ? &c.format : nullptr;
        SoundBuffer* buffer = nullptr;
        EXPECT_EQ(device->CreateSoundBuffer(&desc, &buffer, nullptr), c.expected) << c.what;
        // The pointer must be set exactly when the call succeeds; a refused call may not hand out
        // a buffer.
        EXPECT_EQ(buffer != nullptr, c.expected == DS_OK) << c.what;
        if (buffer)
            buffer->Release();
    }
    WaveFormat f = Pcm(1, 22050, 16);
    // The derived fields must agree with the rest. Mono 16-bit at 22050 Hz has 2-byte frames and
    // 44100 bytes a second, so a frame of 4 bytes or a rate of 44101 is refused, and so is a tag
    // other than PCM's 1.
    WaveFormat badTag = f, badAlign = f, badRate = f;
    badTag.formatTag = 2;
    badAlign.blockAlign = 4;
    badRate.avgBytesPerSec += 1;
    for (const WaveFormat& bad : {badTag, badAlign, badRate}) {
        BufferDesc desc;
        desc.flags = kStaticBufferCaps;
        desc.bufferBytes = 100;
        desc.format = &bad;
        SoundBuffer* buffer = nullptr;
        EXPECT_EQ(device->CreateSoundBuffer(&desc, &buffer, nullptr), DSERR_INVALIDPARAM);
    }
    BufferDesc wrongSize;
    // This is the size of the descriptor itself, not of the sound data. Everything else in it is
    // valid, so the refusal comes from this field.
    wrongSize.size = 36;
    wrongSize.flags = kStaticBufferCaps;
    wrongSize.bufferBytes = 100;
    wrongSize.format = &f;
    SoundBuffer* buffer = nullptr;
    EXPECT_EQ(device->CreateSoundBuffer(&wrongSize, &buffer, nullptr), DSERR_INVALIDPARAM);
    // The accepted buffers were released in the loop, so a count above 0 would mean that a refused
    // call left one behind.
    EXPECT_EQ(Testing::GetCounters().liveBuffers, 0);
}

TEST_F(Buffers, ThePrimaryRecordsItsFormatAndTheOutputKeepsItsOwn) {
    BufferDesc desc;
    desc.flags = DSBCAPS_PRIMARYBUFFER;
    SoundBuffer* primary = nullptr;
    ASSERT_EQ(device->CreateSoundBuffer(&desc, &primary, nullptr), DS_OK);
    // The request is recorded in the counters, but GetFormat goes on answering 44100 Hz, stereo,
    // 16 bits: asking for a format does not change what the output mixes in.
    WaveFormat asked = Pcm(1, 8000, 8);
    EXPECT_EQ(primary->SetFormat(&asked), DS_OK);
    EXPECT_EQ(Testing::GetCounters().primaryFormat.samplesPerSec, 8000u);
    WaveFormat now;
    primary->GetFormat(&now);
    EXPECT_EQ(now.samplesPerSec, 44100u);
    EXPECT_EQ(now.channels, 2);
    EXPECT_EQ(now.bitsPerSample, 16);
    SoundBuffer* copy = nullptr;
    EXPECT_EQ(device->DuplicateSoundBuffer(primary, &copy), DSERR_INVALIDPARAM);
    primary->Release();

    // A primary buffer takes no size: the descriptor accepted above is refused once bufferBytes is
    // set.
    desc.bufferBytes = 4;
    EXPECT_EQ(device->CreateSoundBuffer(&desc, &primary, nullptr), DSERR_INVALIDPARAM);
}

TEST_F(Buffers, VoiceSettingsOutOfRangeAreRefusedAndTheOldValueStays) {
    // A new voice takes its rate from the source's data and starts at volume 0 and pan 0.
    SoundBuffer* voice = Voice(Mono16(std::vector<int16_t>(100), 22050));
    uint32_t hz = 0;
    voice->GetFrequency(&hz);
    EXPECT_EQ(hz, 22050u);
    // Starts at 1 so that the 0 expected next must have been written by GetVolume.
    int32_t value = 1;
    voice->GetVolume(&value);
    EXPECT_EQ(value, 0);
    voice->GetPan(&value);
    EXPECT_EQ(value, 0);

    // A value other than the default goes in first, so that a refused call which still changed the
    // setting, or reset it, would be noticed.
    EXPECT_EQ(voice->SetVolume(-700), DS_OK);
    EXPECT_EQ(voice->SetVolume(1), DSERR_INVALIDPARAM);
    EXPECT_EQ(voice->SetVolume(-10001), DSERR_INVALIDPARAM);
    voice->GetVolume(&value);
    EXPECT_EQ(value, -700);
    EXPECT_EQ(voice->SetPan(10000), DS_OK);
    EXPECT_EQ(voice->SetPan(10001), DSERR_INVALIDPARAM);
    EXPECT_EQ(voice->SetPan(-20000), DSERR_INVALIDPARAM);
    voice->GetPan(&value);
    EXPECT_EQ(value, 10000);
    EXPECT_EQ(voice->SetFrequency(100000), DS_OK);
    EXPECT_EQ(voice->SetFrequency(99), DSERR_INVALIDPARAM);
    EXPECT_EQ(voice->SetFrequency(100001), DSERR_INVALIDPARAM);
    voice->GetFrequency(&hz);
    EXPECT_EQ(hz, 100000u);
}

TEST_F(Buffers, StopKeepsThePositionAndPlayGoesOnFromIt) {
    // Each sample holds its own index, so a pulled value tells which position it came from. At
    // 44100 Hz one output frame uses up one sample.
    std::vector<int16_t> ramp(1000);
    for (int i = 0; i < 1000; ++i)
        ramp[i] = static_cast<int16_t>(i);
    SoundBuffer* voice = Voice(Mono16(ramp, 44100));
    voice->Play(0, 0, 0);
    Testing::Pull(300);
    voice->Stop();
    // These frames are pulled while the voice is stopped and must not move it: the position stays
    // at 300 samples of 2 bytes, which is 600.
    Testing::Pull(50);
    uint32_t play = 0;
    voice->GetCurrentPosition(&play, nullptr);
    EXPECT_EQ(play, 600u);
    voice->Play(0, 0, 0);
    // Pull returns interleaved stereo, so index 0 is the left sample of the first frame.
    EXPECT_EQ(Testing::Pull(1)[0], 300);
    EXPECT_EQ(voice->SetCurrentPosition(0), DS_OK);
    EXPECT_EQ(Testing::Pull(1)[0], 0);
    // 1000 samples take 2000 bytes, so 2000 is the first offset past the data.
    EXPECT_EQ(voice->SetCurrentPosition(2000), DSERR_INVALIDPARAM);
}

TEST_F(Buffers, LockGivesOnePartWithinTheBuffer) {
    WaveFormat f = Pcm(1, 22050, 16);
    BufferDesc desc;
    desc.flags = kStaticBufferCaps;
    desc.bufferBytes = 100;
    desc.format = &f;
    SoundBuffer* buffer = nullptr;
    ASSERT_EQ(device->CreateSoundBuffer(&desc, &buffer, nullptr), DS_OK);
    made.push_back(buffer);
    // The second part starts with junk values, so the null and the 0 checked below must have been
    // written by Lock.
    void *p1 = nullptr, *p2 = reinterpret_cast<void*>(1);
    uint32_t n1 = 0, n2 = 7;
    // 10 + 90 ends exactly at the buffer's 100 bytes. One byte more is refused rather than wrapped
    // round to the start as a second part.
    EXPECT_EQ(buffer->Lock(10, 90, &p1, &n1, &p2, &n2, 0), DS_OK);
    EXPECT_NE(p1, nullptr);
    EXPECT_EQ(n1, 90u);
    EXPECT_EQ(p2, nullptr);
    EXPECT_EQ(n2, 0u);
    EXPECT_EQ(buffer->Lock(10, 91, &p1, &n1, &p2, &n2, 0), DSERR_INVALIDPARAM);
    // In 32 bits this offset and length add up to 0x10, which would pass for a range inside the
    // buffer; the check must not be fooled by the overflow.
    EXPECT_EQ(buffer->Lock(0xFFFFFFF0u, 0x20, &p1, &n1, &p2, &n2, 0), DSERR_INVALIDPARAM);
    EXPECT_EQ(Testing::GetCounters().liveBuffers, 1);
}

TEST_F(Buffers, InjectedFaultsFailTheirCallsWithTheirCodes) {
    std::vector<int16_t> data(50, 7);
    // Made before the faults are set, so it neither fails nor counts towards failCreateBufferNth.
    SoundBuffer* source = Mono16(data, 22050);
    Testing::Faults faults;
    faults.failCreateBufferNth = 2;
    faults.failCreateBufferCode = DSERR_ALLOCATED;
    faults.failDuplicate = DSERR_OUTOFMEMORY;
    faults.refusePriority = true;
    faults.failSetFormat = true;
    Testing::SetFaults(faults);
    WaveFormat f = Pcm(1, 22050, 16);
    BufferDesc desc;
    desc.flags = kStaticBufferCaps;
    desc.bufferBytes = 100;
    desc.format = &f;
    SoundBuffer* b = nullptr;
    EXPECT_EQ(device->CreateSoundBuffer(&desc, &b, nullptr), DS_OK);
    made.push_back(b);
    // `b` still points to the first buffer here, so the null checked next shows that a failing
    // call clears the pointer. The third call succeeds again: the fault hits one call, not all
    // from the second on.
    EXPECT_EQ(device->CreateSoundBuffer(&desc, &b, nullptr), DSERR_ALLOCATED);
    EXPECT_EQ(b, nullptr);
    EXPECT_EQ(device->CreateSoundBuffer(&desc, &b, nullptr), DS_OK);
    made.push_back(b);
    SoundBuffer* voice = nullptr;
    EXPECT_EQ(device->DuplicateSoundBuffer(source, &voice), DSERR_OUTOFMEMORY);
    EXPECT_EQ(voice, nullptr);
    // The fault refuses the priority level alone; the normal level still goes through and is the
    // one recorded.
    EXPECT_EQ(device->SetCooperativeLevel(1, DSSCL_PRIORITY), DSERR_OTHERAPPHASPRIO);
    EXPECT_EQ(device->SetCooperativeLevel(1, DSSCL_NORMAL), DS_OK);
    EXPECT_EQ(Testing::GetCounters().cooperativeLevel, DSSCL_NORMAL);
    BufferDesc primaryDesc;
    primaryDesc.flags = DSBCAPS_PRIMARYBUFFER;
    SoundBuffer* primary = nullptr;
    ASSERT_EQ(device->CreateSoundBuffer(&primaryDesc, &primary, nullptr), DS_OK);
    made.push_back(primary);
    EXPECT_EQ(primary->SetFormat(&f), DSERR_BADFORMAT);

    // SetFaults takes a whole set, so clearing the struct first leaves the lock failure as the one
    // fault in force.
    faults = {};
    faults.failLock = true;
    Testing::SetFaults(faults);
    void* p = nullptr;
    uint32_t n = 0;
    EXPECT_EQ(source->Lock(0, 100, &p, &n, nullptr, nullptr, 0), DSERR_INVALIDCALL);
    faults = {};
    faults.failUnlock = true;
    Testing::SetFaults(faults);
    ASSERT_EQ(source->Lock(0, 100, &p, &n, nullptr, nullptr, 0), DS_OK);
    // These bytes would play as 0x1111, which is 4369, so the first sample pulled below tells the
    // new data from the old 7.
    std::memset(p, 0x11, n);
    EXPECT_EQ(source->Unlock(p, n, nullptr, 0), DSERR_INVALIDCALL);
    Testing::SetFaults({});
    // The failed Unlock published nothing: a new voice plays the old data.
    SoundBuffer* after = Voice(source);
    after->Play(0, 0, 0);
    EXPECT_EQ(Testing::Pull(1)[0], 7);
}

TEST_F(Buffers, CountersFollowBuffersAndVoices) {
    SoundBuffer* source = Mono16(std::vector<int16_t>(10), 22050);
    SoundBuffer* a = Voice(source);
    Voice(source);
    Testing::Counters c = Testing::GetCounters();
    // Voices are counted apart from buffers: two duplicates of one source make one live buffer and
    // two voices.
    EXPECT_EQ(c.liveBuffers, 1);
    EXPECT_EQ(c.voices, 2);
    // Taken out of the list before its release, because TearDown releases whatever is still in it.
    made.erase(std::find(made.begin(), made.end(), a));
    a->Release();
    EXPECT_EQ(Testing::GetCounters().voices, 1);
    // Neither voice was started, so this also shows that silent frames count as mixed.
    uint64_t before = Testing::GetCounters().mixedFrames;
    Testing::Pull(777);
    EXPECT_EQ(Testing::GetCounters().mixedFrames - before, 777u);
}

TEST(SoundModule, DsoundAnswersDirectSoundCreateUnlessHidden) {
    RegisterSoundModule();
    Testing::SetFaults({});
    // The upper-case name must find the module too.
    std::unique_ptr<Module> module = Module::Load("DSOUND.DLL");
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(module->Find("DirectSoundCreate"), reinterpret_cast<void*>(&DirectSoundCreate));
    Testing::Faults faults;
    faults.hideDirectSoundCreate = true;
    Testing::SetFaults(faults);
    // The module was loaded before the fault was set, so hiding takes effect at the lookup and not
    // at the load.
    EXPECT_EQ(module->Find("DirectSoundCreate"), nullptr);

    faults = {};
    faults.failCreateDevice = DSERR_NODRIVER;
    Testing::SetFaults(faults);
    // Starts as a junk pointer, so the null below must have been written by the failing call.
    SoundDevice* device = reinterpret_cast<SoundDevice*>(1);
    EXPECT_EQ(DirectSoundCreate(nullptr, &device, nullptr), DSERR_NODRIVER);
    EXPECT_EQ(device, nullptr);
    EXPECT_FALSE(Testing::OutputOpen());
}

TEST(Outputs, TheOutputOpensWithItsFirstUserAndClosesWithItsLast) {
    RegisterSoundModule();
    Testing::SelectOutput(Testing::OutputKind::Pull);
    SoundDevice* a = nullptr;
    SoundDevice* b = nullptr;
    ASSERT_EQ(DirectSoundCreate(nullptr, &a, nullptr), Display::DS_OK);
    // A direct AcquireOutput counts as a user just as a device does. Of the three users two leave
    // first, and the output has to stay open for `b`.
    AcquireOutput();
    ASSERT_EQ(DirectSoundCreate(nullptr, &b, nullptr), Display::DS_OK);
    a->Release();
    ReleaseOutput();
    EXPECT_TRUE(Testing::OutputOpen());
    b->Release();
    EXPECT_FALSE(Testing::OutputOpen());
    // With the output closed, Pull returns no samples at all, not ten frames of silence.
    EXPECT_TRUE(Testing::Pull(10).empty());
}

// The null output on the virtual clock, which only the test's sleeps move.
class NullOutput : public PullDevice {
protected:
    void SetUp() override {
        setenv("TAMO_CLOCK", "virtual", 1);
        Clock::SetMainThread();
        // Set before the base SetUp runs, since that selects the output by `kind`.
        kind = Testing::OutputKind::Null;
        PullDevice::SetUp();
    }
};

TEST_F(NullOutput, MixesOnTheVirtualClockIntoTheCapture) {
    // Capturing starts before the first sleep, so the silence is recorded too and the voice begins
    // at frame 4410 instead of 0.
    Testing::StartCapture();
    SoundBuffer* voice = Voice(Mono16(std::vector<int16_t>(441, 3000), 44100));
    Clock::Sleep(100);  // 4410 silent frames
    voice->Play(0, 0, 0);
    Clock::Sleep(100);
    uint32_t status = 1;
    voice->GetStatus(&status);
    EXPECT_EQ(status, 0u);  // 441 frames are 10 ms
    std::vector<int16_t> captured = Testing::CapturedSamples();
    // 200 ms at 44100 Hz are 8820 frames of two samples each.
    ASSERT_EQ(captured.size(), 2u * 8820);
    // The checks sit on both edges of the sound: frame 4409 is the last silent one, 4410 to 4850
    // hold the 441 voiced frames, and 4851 is silent again.
    EXPECT_EQ(captured[2 * 4409], 0);
    EXPECT_EQ(captured[2 * 4410], 3000);
    EXPECT_EQ(captured[2 * (4410 + 440)], 3000);
    EXPECT_EQ(captured[2 * (4410 + 441)], 0);
}

TEST_F(NullOutput, WithoutCaptureOnlyAdvancesTheVoices) {
    SoundBuffer* voice = Voice(Mono16(std::vector<int16_t>(22050), 22050));  // one second
    voice->Play(0, 0, 0);
    // The two sleeps end 10 ms before and 10 ms after the end of the one-second sound, so the
    // voice has to advance at the right speed even though nothing is captured.
    Clock::Sleep(990);
    uint32_t status = 0;
    voice->GetStatus(&status);
    EXPECT_EQ(status, DSBSTATUS_PLAYING);
    Clock::Sleep(20);
    voice->GetStatus(&status);
    EXPECT_EQ(status, 0u);
    EXPECT_TRUE(Testing::CapturedSamples().empty());
}

TEST_F(NullOutput, ReportsEachVoicesRateAtItsStartAndKeepsOnlyTheLastStarts) {
    SoundBuffer* source = Mono16(std::vector<int16_t>(2205), 22050);
    SoundBuffer* shifted = Voice(source);
    SoundBuffer* plain = Voice(source);
    ASSERT_EQ(shifted->SetFrequency(29433), Display::DS_OK);
    // The clock does not move in this part of the test, so a start must be reported by Play itself
    // and not by later mixing.
    shifted->Play(0, 0, 0);
    plain->Play(0, 0, DSBPLAY_LOOPING);
    // A later change of rate does not rewrite the start already reported.
    shifted->SetFrequency(11025);
    std::vector<Testing::VoiceStart> starts = Testing::VoiceStarts();
    ASSERT_EQ(starts.size(), 2u);
    EXPECT_EQ(starts[0].frequency, 29433u);
    // `frequency` is the rate the voice was set to, `dataFrequency` that of the samples it plays.
    EXPECT_EQ(starts[0].dataFrequency, 22050u);
    EXPECT_FALSE(starts[0].looping);
    EXPECT_EQ(starts[1].frequency, 22050u);
    EXPECT_TRUE(starts[1].looping);
    // A voice started again and again: the oldest starts make room.
    for (size_t i = 0; i < Testing::kKeptVoiceStarts + 10; ++i) {
        // The rate numbers the starts. Ten more are made than are kept, so the two from above and
        // the loop's first ten drop out, and the oldest one left has 1000 + 10.
        shifted->SetFrequency(static_cast<uint32_t>(1000 + i));
        shifted->Play(0, 0, 0);
    }
    starts = Testing::VoiceStarts();
    ASSERT_EQ(starts.size(), Testing::kKeptVoiceStarts);
    EXPECT_EQ(starts.back().frequency, 1000u + Testing::kKeptVoiceStarts + 9);
    EXPECT_EQ(starts.front().frequency, 1000u + 10);
    // SetFaults empties the list of starts as well. The fixture calls it in SetUp, which is why
    // the test could expect exactly two starts above.
    Testing::SetFaults({});
    EXPECT_TRUE(Testing::VoiceStarts().empty());
}

TEST(Outputs, ASdlDeviceThatDoesNotOpenFallsBackToTheClockLoggedOnce) {
    RegisterSoundModule();
    std::string log;
    SetDebugCapture([&](std::string_view text) { log += text; });
    Testing::Faults faults;
    faults.failOpenSdl = true;
    Testing::SetFaults(faults);
    Testing::SelectOutput(Testing::OutputKind::Sdl);
    // Releasing the device closes the output, so the second round tries SDL afresh. That gives two
    // counted failures but still one logged line.
    for (int i = 0; i < 2; ++i) {
        SoundDevice* device = nullptr;
        ASSERT_EQ(DirectSoundCreate(nullptr, &device, nullptr), Display::DS_OK);
        EXPECT_EQ(Testing::CurrentOutput(), Testing::OutputKind::Null);
        device->Release();
    }
    // The capture refers to the local `log`, so it must be taken off before that string goes away.
    SetDebugCapture(nullptr);
    EXPECT_EQ(Testing::GetCounters().sdlOpenFailures, 2);
    size_t first = log.find("sound: no sound device opened");
    ASSERT_NE(first, std::string::npos) << log;
    EXPECT_EQ(log.find("sound: no sound device opened", first + 1), std::string::npos);
}

// What reaches stderr (the descriptor itself: ALSA writes there with fprintf) while
// it lives.
class StderrCapture {
public:
    StderrCapture() : file_(std::tmpfile()) {
        // Text buffered so far belongs to the real stderr and has to leave before the descriptor
        // is switched.
        std::fflush(stderr);
        saved_ = dup(2);
        // Without a temporary file stderr stays as it was, and Stop returns an empty text.
        if (file_)
            dup2(fileno(file_), 2);
    }
    ~StderrCapture() { Stop(); }
    // Gives stderr back and returns what was caught. A second call, such as the destructor's after
    // an explicit Stop, finds nothing left to do and returns an empty text.
    std::string Stop() {
        if (saved_ >= 0) {
            // Flushed while descriptor 2 still leads to the file; after the switch back this text
            // would miss the capture.
            std::fflush(stderr);
            dup2(saved_, 2);
            close(saved_);
            saved_ = -1;
        }
        std::string text;
        if (file_) {
            // The duplicated descriptor shares its file offset with `file_`, so after the writes
            // it stands at the end.
            std::rewind(file_);
            char chunk[512];
            size_t n = 0;
            while ((n = std::fread(chunk, 1, sizeof chunk, file_)) > 0)
                text.append(chunk, n);
            std::fclose(file_);
            file_ = nullptr;
        }
        return text;
    }

private:
    std::FILE* file_ = nullptr;
    int saved_ = -1;
};

// A device ALSA cannot open (here a card no machine has; on a machine without a
// sound card, the default one) makes ALSA print each step of its failure: none of
// that may reach stderr. The program says it once, in its own line with the reason.
TEST(Outputs, ADeviceAlsaCannotOpenIsOneLineNotTheLibrarysDump) {
    setenv("SDL_AUDIODRIVER", "alsa", 1);
    setenv("AUDIODEV", "hw:97", 1);
    RegisterSoundModule();
    Testing::SetFaults({});
    std::string log;
    SetDebugCapture([&](std::string_view text) { log += text; });
    Testing::SelectOutput(Testing::OutputKind::Sdl);
    StderrCapture capture;
    SoundDevice* device = nullptr;
    auto created = DirectSoundCreate(nullptr, &device, nullptr);
    Testing::OutputKind output = Testing::CurrentOutput();
    if (device)
        device->Release();
    std::string written = capture.Stop();
    SetDebugCapture(nullptr);
    unsetenv("AUDIODEV");
    unsetenv("SDL_AUDIODRIVER");
    // The checks come after stderr, the debug capture and the environment are restored: a failing
    // ASSERT leaves the test at once and would skip all of that.
    ASSERT_EQ(created, Display::DS_OK);
    EXPECT_EQ(output, Testing::OutputKind::Null);
    // ALSA's default error handler starts its lines with "ALSA lib".
    EXPECT_EQ(written.find("ALSA lib"), std::string::npos) << written;
    size_t first = log.find("sound: no sound device opened");
    ASSERT_NE(first, std::string::npos) << log;
    EXPECT_EQ(log.find("sound: no sound device opened", first + 1), std::string::npos) << log;
    // The reason is in the line.
    std::string line = log.substr(first, log.find('\n', first) - first);
    EXPECT_NE(line.find("ALSA"), std::string::npos) << line;
    std::printf("%s\n", line.c_str());
}

TEST(Outputs, SdlMixesOnItsOwnThreadUnderTheDummyDriver) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    RegisterSoundModule();
    Testing::SelectOutput(Testing::OutputKind::Sdl);
    SoundDevice* device = nullptr;
    ASSERT_EQ(DirectSoundCreate(nullptr, &device, nullptr), Display::DS_OK);
    ASSERT_EQ(Testing::CurrentOutput(), Testing::OutputKind::Sdl);
    uint64_t before = Testing::GetCounters().mixedFrames;
    // Waits in real time for SDL's thread to mix something, at most 200 times 5 ms, or one second,
    // and stops as soon as the counter moves.
    for (int i = 0; i < 200 && Testing::GetCounters().mixedFrames == before; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_GT(Testing::GetCounters().mixedFrames, before);
    device->Release();
    EXPECT_FALSE(Testing::OutputOpen());
}

TEST(Outputs, TheCaptureFileIsWrittenAtExit) {
    std::string path = ::testing::TempDir() + "/capture.wav";
    // A file left by an earlier run must not pass for this one's.
    std::remove(path.c_str());
    // The block runs in a child process, so its environment, its clock and its exit leave the test
    // program untouched. The file is read after that child has ended.
    EXPECT_EXIT(
        {
            setenv("TAMO_CLOCK", "virtual", 1);
            setenv("TAMO_AUDIO", "null", 1);
            setenv("TAMO_AUDIO_CAPTURE", path.c_str(), 1);
            Clock::SetMainThread();
            RegisterSoundModule();
            SoundDevice* device = nullptr;
            DirectSoundCreate(nullptr, &device, nullptr);
            Clock::Sleep(50);
            std::exit(3);  // the device is never released
        },
        ::testing::ExitedWithCode(3), "");
    std::ifstream in(path, std::ios::binary);
    // The extra parentheses keep this from being parsed as a function declaration.
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A 44-byte header, then 50 ms at 44100 Hz: 2205 frames of 4 bytes.
    ASSERT_EQ(bytes.size(), 44u + 2205 * 4);
    EXPECT_EQ(bytes.substr(0, 4), "RIFF");
    // The RIFF header takes 12 bytes and a plain PCM format chunk 24, so the data chunk begins at
    // 36.
    EXPECT_EQ(bytes.substr(36, 4), "data");
}

}  // namespace
}  // namespace Platform::Audio
