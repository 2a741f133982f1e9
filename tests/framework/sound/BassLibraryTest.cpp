// The streaming library's entry points that the music interface does not call, on
// the real module and the pull output: syncs, effects, samples and the mixed data.
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <mutex>
#include <vector>

#include "tests/framework/sound/MusicFixture.h"
#include "tools/assetgen/SoundWriter.h"

namespace Tamo {

namespace {

// The syncs' calls as the library's sync thread makes them.
struct SyncRecord {
    BASS_DWORD sync, channel, data;
};
class SyncRecorder {
public:
    static void Proc(BASS_DWORD sync, BASS_DWORD channel, BASS_DWORD data, void* user) {
        auto* self = static_cast<SyncRecorder*>(user);
        if (self->during)
            self->during(channel);
        std::lock_guard<std::mutex> guard(self->lock_);
        self->calls_.push_back({sync, channel, data});
        self->arrived_.notify_all();
    }
    std::vector<SyncRecord> Calls() {
        std::lock_guard<std::mutex> guard(lock_);
        return calls_;
    }
    // Waits (a few seconds at most) until n calls have come.
    bool WaitFor(size_t n) {
        std::unique_lock<std::mutex> guard(lock_);
        return arrived_.wait_for(guard, std::chrono::seconds(5),
                                 [&] { return calls_.size() >= n; });
    }
    // Runs in the proc, on the sync thread, before the call is recorded.
    std::function<void(BASS_DWORD channel)> during;

private:
    std::mutex lock_;
    std::condition_variable arrived_;
    std::vector<SyncRecord> calls_;
};

class BassLibrary : public MusicTest {
protected:
    void SetUp() override {
        MusicTest::SetUp();
        bass = AcquireBassInstance();
        ASSERT_TRUE(bass->BASS_Init(1, 44100, 0, 5, nullptr));
        // The library keeps its global volumes from one use to the next (and the
        // music interface's tests leave theirs): full, for the levels measured here.
        ASSERT_TRUE(bass->BASS_SetGlobalVolumes(100, 100, 100));
    }
    void TearDown() override {
        bass->BASS_Free();
        ReleaseBassInstance();
        MusicTest::TearDown();
    }
    static std::vector<uint8_t> Bytes(const std::string& fixture) {
        std::ifstream in(Fixture(fixture), std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
    }
    // A stream over the fixture's bytes, which the fixture keeps.
    BASS_DWORD Stream(const std::string& fixture, BASS_DWORD flags) {
        kept.push_back(Bytes(fixture));
        return bass->BASS_StreamCreateFile(true, kept.back().data(), 0,
                                           static_cast<BASS_DWORD>(kept.back().size()), flags);
    }
    // Frees everything; the syncs still waiting are called before it returns.
    void FreeLibrary() { ASSERT_TRUE(bass->BASS_Free()); }
    int Error() { return bass->BASS_ErrorGetCode(); }

    BASS_INSTANCE* bass = nullptr;
    std::vector<std::vector<uint8_t>> kept;
};

constexpr BASS_QWORD kOrderPosition = 0xFFFFFFFF00000000ull | BASS_MUSIC_ORDER_FLAG;

TEST_F(BassLibrary, PositionAndEndSyncsFireEachTimeALoopingStreamPassesThem) {
    BASS_DWORD stream = Stream("music440.wav", BASS_SAMPLE_LOOP);
    ASSERT_NE(stream, 0u);
    SyncRecorder recorder;
    // Half a second in: bytes of 16-bit stereo.
    BASS_DWORD pos =
        bass->BASS_ChannelSetSync(stream, BASS_SYNC_POS, 22050 * 4, &SyncRecorder::Proc, &recorder);
    BASS_DWORD end =
        bass->BASS_ChannelSetSync(stream, BASS_SYNC_END, 0, &SyncRecorder::Proc, &recorder);
    ASSERT_NE(pos, 0u);
    ASSERT_NE(end, 0u);
    ASSERT_TRUE(bass->BASS_ChannelPlay(stream, false));
    Pull(110250);  // two and a half times round the one-second loop
    EXPECT_TRUE(recorder.WaitFor(4));
    FreeLibrary();
    std::vector<SyncRecord> calls = recorder.Calls();
    ASSERT_EQ(calls.size(), 4u);
    const BASS_DWORD expected[] = {pos, end, pos, end};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(calls[i].sync, expected[i]) << i;
        EXPECT_EQ(calls[i].channel, stream);
        EXPECT_EQ(calls[i].data, 0u);
    }
}

TEST_F(BassLibrary, OneTimeRemovedAndFreeSyncs) {
    BASS_DWORD looping = Stream("music440.wav", BASS_SAMPLE_LOOP);
    BASS_DWORD once = Stream("music440.ogg", 0);
    BASS_DWORD freed = Stream("music440.wav", 0);
    BASS_DWORD left = Stream("music440.wav", 0);
    SyncRecorder recorder;
    auto set = [&](BASS_DWORD channel, BASS_DWORD type, BASS_QWORD param) {
        return bass->BASS_ChannelSetSync(channel, type, param, &SyncRecorder::Proc, &recorder);
    };
    BASS_DWORD onetime = set(looping, BASS_SYNC_POS | BASS_SYNC_ONETIME, 11025 * 4);
    BASS_DWORD removed = set(looping, BASS_SYNC_POS, 22050 * 4);
    BASS_DWORD ended = set(once, BASS_SYNC_END, 0);
    BASS_DWORD onFree = set(freed, BASS_SYNC_FREE, 0);
    BASS_DWORD onLibraryFree = set(left, BASS_SYNC_FREE, 0);
    EXPECT_TRUE(bass->BASS_ChannelRemoveSync(looping, removed));
    EXPECT_FALSE(bass->BASS_ChannelRemoveSync(looping, removed));
    EXPECT_EQ(Error(), BASS_ERROR_HANDLE);
    // A sync belongs to its channel.
    EXPECT_FALSE(bass->BASS_ChannelRemoveSync(once, onetime));
    bass->BASS_ChannelPlay(looping, false);
    bass->BASS_ChannelPlay(once, false);
    Pull(44100 * 3);
    ASSERT_TRUE(recorder.WaitFor(2));
    // Fired and called: gone.
    EXPECT_FALSE(bass->BASS_ChannelRemoveSync(looping, onetime));
    EXPECT_TRUE(bass->BASS_StreamFree(freed));
    ASSERT_TRUE(recorder.WaitFor(3));
    // The library frees the last stream, and calls its free sync before it returns.
    FreeLibrary();
    std::vector<SyncRecord> calls = recorder.Calls();
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[0].sync, onetime);
    EXPECT_EQ(calls[1].sync, ended);
    EXPECT_EQ(calls[1].channel, once);
    EXPECT_EQ(calls[2].sync, onFree);
    EXPECT_EQ(calls[2].channel, freed);
    EXPECT_EQ(calls[3].sync, onLibraryFree);
}

TEST_F(BassLibrary, SyncsThatCannotBeSetFailWithTheirCode) {
    BASS_DWORD stream = Stream("music440.wav", 0);
    SyncRecorder recorder;
    struct Case {
        BASS_DWORD channel;
        BASS_DWORD type;
        BASS_SYNCPROC proc;
        int error;
    } cases[] = {
        {stream + 1000, BASS_SYNC_END, &SyncRecorder::Proc, BASS_ERROR_HANDLE},
        {stream, 99, &SyncRecorder::Proc, BASS_ERROR_ILLTYPE},
        {stream, BASS_SYNC_MUSICPOS, &SyncRecorder::Proc, BASS_ERROR_ILLTYPE},
        {stream, BASS_SYNC_END, nullptr, BASS_ERROR_ILLPARAM},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        EXPECT_EQ(bass->BASS_ChannelSetSync(c.channel, c.type, 0, c.proc, &recorder), 0u);
        EXPECT_EQ(Error(), c.error);
    }
}

// The proc runs on the sync thread with no lock of the library held: it may ask
// the library, though it may not free it.
TEST_F(BassLibrary, AModuleSyncFiresAtItsOrderAndItsProcMayCallTheLibrary) {
    std::vector<uint8_t> tune = Bytes("tune.xm");
    BASS_DWORD module =
        bass->BASS_MusicLoad(true, tune.data(), 0, static_cast<BASS_DWORD>(tune.size()), 0, 44100);
    ASSERT_NE(module, 0u);
    SyncRecorder recorder;
    int orderSeen = -1;
    BASS_BOOL freedInProc = true;
    int freeError = 0;
    recorder.during = [&](BASS_DWORD channel) {
        orderSeen = static_cast<int>(bass->BASS_MusicGetOrderPosition(channel));
        freedInProc = bass->BASS_Free();
        freeError = bass->BASS_ErrorGetCode();
    };
    // Order 2, row 0; the module starts at order 1, a pattern (1.92 s) before it.
    BASS_DWORD sync =
        bass->BASS_ChannelSetSync(module, BASS_SYNC_MUSICPOS, 2, &SyncRecorder::Proc, &recorder);
    ASSERT_NE(sync, 0u);
    ASSERT_TRUE(bass->BASS_ChannelSetPosition(module, kOrderPosition | 1));
    ASSERT_TRUE(bass->BASS_ChannelPlay(module, false));
    Pull(44100);
    EXPECT_TRUE(recorder.Calls().empty());
    Pull(44100 * 2);
    ASSERT_TRUE(recorder.WaitFor(1));
    FreeLibrary();
    std::vector<SyncRecord> calls = recorder.Calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].data, 2u);  // order 2 in the low word, row 0 in the high
    EXPECT_EQ(orderSeen, 2);
    EXPECT_FALSE(freedInProc);
    EXPECT_EQ(freeError, BASS_ERROR_NOTAVAIL);
}

TEST_F(BassLibrary, ASlideMovesAttributesAsTheChannelPlaysAndEndsWithItsSync) {
    BASS_DWORD stream = Stream("music440.wav", BASS_SAMPLE_LOOP);
    SyncRecorder recorder;
    BASS_DWORD slid =
        bass->BASS_ChannelSetSync(stream, BASS_SYNC_SLIDE, 0, &SyncRecorder::Proc, &recorder);
    ASSERT_NE(slid, 0u);
    bass->BASS_ChannelPlay(stream, false);
    auto volume = [&] {
        BASS_DWORD v = 999;
        bass->BASS_ChannelGetAttributes(stream, nullptr, &v, nullptr);
        return v;
    };
    // To silence over 100 ms: halfway after 50 ms of output, silent after 100 ms.
    ASSERT_TRUE(bass->BASS_ChannelSlideAttributes(stream, -1, 0, -101, 100));
    EXPECT_EQ(bass->BASS_ChannelIsSliding(stream), static_cast<BASS_DWORD>(BASS_SLIDE_VOL));
    EXPECT_EQ(volume(), 100u);
    std::vector<int16_t> first = Pull(2205);
    EXPECT_EQ(volume(), 50u);
    Pull(2205);
    EXPECT_EQ(volume(), 0u);
    EXPECT_EQ(bass->BASS_ChannelIsSliding(stream), 0u);
    EXPECT_EQ(MeasureLeft(Pull(1024)).amplitude, 0.0);
    EXPECT_GT(MeasureLeft(std::vector<int16_t>(first.begin(), first.begin() + 2048)).amplitude,
              MeasureLeft(std::vector<int16_t>(first.end() - 2048, first.end())).amplitude);
    ASSERT_TRUE(recorder.WaitFor(1));

    // A paused channel's slide waits; setting the attribute ends it.
    ASSERT_TRUE(bass->BASS_ChannelSlideAttributes(stream, -1, -1, -100, 100));
    bass->BASS_ChannelPause(stream);
    Pull(8820);
    EXPECT_EQ(bass->BASS_ChannelIsSliding(stream), static_cast<BASS_DWORD>(BASS_SLIDE_PAN));
    ASSERT_TRUE(bass->BASS_ChannelSetAttributes(stream, -1, -1, 50));
    EXPECT_EQ(bass->BASS_ChannelIsSliding(stream), 0u);
    int pan = 0;
    bass->BASS_ChannelGetAttributes(stream, nullptr, nullptr, &pan);
    EXPECT_EQ(pan, 50);
    EXPECT_FALSE(bass->BASS_ChannelSlideAttributes(stream, -1, 101, -101, 100));
    FreeLibrary();
    EXPECT_EQ(recorder.Calls().size(), 1u);
}

TEST_F(BassLibrary, AnEndSyncFiresEachTimeALoopingModuleGoesRound) {
    std::vector<uint8_t> tune = Bytes("tune.xm");
    BASS_DWORD module = bass->BASS_MusicLoad(
        true, tune.data(), 0, static_cast<BASS_DWORD>(tune.size()), BASS_SAMPLE_LOOP, 44100);
    SyncRecorder recorder;
    BASS_DWORD end =
        bass->BASS_ChannelSetSync(module, BASS_SYNC_END, 0, &SyncRecorder::Proc, &recorder);
    bass->BASS_ChannelPlay(module, false);
    // Four patterns of 1.92 s: once round in 7.68 s, and it plays on.
    Pull(44100 * 7);
    Pull(44100 * 2);
    ASSERT_TRUE(recorder.WaitFor(1));
    EXPECT_EQ(bass->BASS_ChannelIsActive(module), static_cast<BASS_DWORD>(BASS_ACTIVE_PLAYING));
    FreeLibrary();
    std::vector<SyncRecord> calls = recorder.Calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].sync, end);
}

// Mean magnitude of the left side of pulled frames [from, to).
double LeftLevel(const std::vector<int16_t>& stereo, size_t from, size_t to) {
    double sum = 0;
    for (size_t i = from; i < to; ++i)
        sum += std::abs(stereo[2 * i]);
    return sum / static_cast<double>(to - from);
}

TEST_F(BassLibrary, EffectsShapeTheChannelsSoundInPriorityOrder) {
    // The tone's mean magnitude is 20000 x 2 / pi.
    const double full = 20000 * 2 / 3.14159265;
    const BASS_FXECHO echo{100, 0, 50, 50, false};  // only the sound of 50 ms ago
    const BASS_FXGARGLE gargle{10, 1};              // 50 ms on, 50 ms off
    const BASS_FXPARAMEQ cut{440, 12, -15};         // the tone's own band, 15 dB down
    struct Case {
        const char* name;
        std::vector<std::pair<BASS_DWORD, int>> effects;  // type, priority
        // Expected levels of 0-50 ms, 50-100 ms, 100-150 ms, and 0.5-1 s, of full.
        double level[4];
    } cases[] = {
        {"none", {}, {1, 1, 1, 1}},
        {"echo", {{BASS_FX_ECHO, 0}}, {0, 1, 1, 1}},
        {"gargle", {{BASS_FX_GARGLE, 0}}, {1, 0, 1, 0.5}},
        {"echo then gargle", {{BASS_FX_ECHO, 2}, {BASS_FX_GARGLE, 1}}, {0, 0, 1, 0.5}},
        {"gargle then echo", {{BASS_FX_ECHO, 1}, {BASS_FX_GARGLE, 2}}, {0, 1, 0, 0.5}},
        {"equaliser", {{BASS_FX_PARAMEQ, 0}}, {-1, -1, -1, 0.178}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BASS_DWORD stream = Stream("music440.wav", BASS_SAMPLE_LOOP);
        for (auto [type, priority] : c.effects) {
            BASS_DWORD fx = bass->BASS_ChannelSetFX(stream, type, priority);
            ASSERT_NE(fx, 0u);
            const void* parameters = type == BASS_FX_ECHO     ? static_cast<const void*>(&echo)
                                     : type == BASS_FX_GARGLE ? static_cast<const void*>(&gargle)
                                                              : static_cast<const void*>(&cut);
            ASSERT_TRUE(bass->BASS_FXSetParameters(fx, parameters));
        }
        bass->BASS_ChannelPlay(stream, false);
        std::vector<int16_t> out = Pull(44100);
        const size_t edges[][2] = {{100, 2105}, {2305, 4310}, {4510, 6515}, {22050, 44100}};
        for (int part = 0; part < 4; ++part) {
            if (c.level[part] < 0)
                continue;
            EXPECT_NEAR(LeftLevel(out, edges[part][0], edges[part][1]) / full, c.level[part], 0.02)
                << "part " << part;
        }
        bass->BASS_StreamFree(stream);
    }
}

TEST_F(BassLibrary, EffectParametersKeepTheirRangesAndAnEffectGoesWithItsChannel) {
    BASS_DWORD stream = Stream("music440.wav", 0);
    BASS_DWORD echo = bass->BASS_ChannelSetFX(stream, BASS_FX_ECHO, 0);
    BASS_DWORD gargle = bass->BASS_ChannelSetFX(stream, BASS_FX_GARGLE, 0);
    BASS_DWORD eq = bass->BASS_ChannelSetFX(stream, BASS_FX_PARAMEQ, 0);
    BASS_FXECHO e{};
    ASSERT_TRUE(bass->BASS_FXGetParameters(echo, &e));
    EXPECT_EQ(e.wetDryMix, 50);
    EXPECT_EQ(e.leftDelay, 500);
    BASS_FXGARGLE g{};
    ASSERT_TRUE(bass->BASS_FXGetParameters(gargle, &g));
    EXPECT_EQ(g.rateHz, 20u);
    BASS_FXPARAMEQ q{};
    ASSERT_TRUE(bass->BASS_FXGetParameters(eq, &q));
    EXPECT_EQ(q.center, 8000);
    EXPECT_EQ(q.gain, 0);
    // Out of range: refused, and the effect keeps what it had.
    const BASS_FXECHO longEcho{50, 50, 2001, 10, false};
    const BASS_FXGARGLE badShape{20, 2};
    const BASS_FXPARAMEQ loud{1000, 12, 16};
    EXPECT_FALSE(bass->BASS_FXSetParameters(echo, &longEcho));
    EXPECT_EQ(Error(), BASS_ERROR_ILLPARAM);
    EXPECT_FALSE(bass->BASS_FXSetParameters(gargle, &badShape));
    EXPECT_FALSE(bass->BASS_FXSetParameters(eq, &loud));
    ASSERT_TRUE(bass->BASS_FXGetParameters(echo, &e));
    EXPECT_EQ(e.leftDelay, 500);
    // Types not played here.
    EXPECT_EQ(bass->BASS_ChannelSetFX(stream, 0, 0), 0u);
    EXPECT_EQ(Error(), BASS_ERROR_ILLTYPE);
    // Removed once; an effect belongs to its channel.
    BASS_DWORD other = Stream("music440.wav", 0);
    EXPECT_FALSE(bass->BASS_ChannelRemoveFX(other, echo));
    EXPECT_TRUE(bass->BASS_ChannelRemoveFX(stream, echo));
    EXPECT_FALSE(bass->BASS_ChannelRemoveFX(stream, echo));
    EXPECT_FALSE(bass->BASS_FXGetParameters(echo, &e));
    EXPECT_EQ(Error(), BASS_ERROR_HANDLE);
    // Freeing the channel frees its effects.
    bass->BASS_StreamFree(stream);
    EXPECT_FALSE(bass->BASS_FXGetParameters(gargle, &g));
    EXPECT_FALSE(bass->BASS_FXSetParameters(eq, &q));
}

TEST_F(BassLibrary, ChannelDataIsTheLastBlockMixedBeforeTheVolume) {
    BASS_DWORD stream = Stream("music440.wav", 0);
    int16_t data[2048];
    EXPECT_EQ(bass->BASS_ChannelGetData(stream, data, sizeof data), static_cast<BASS_DWORD>(-1));
    EXPECT_EQ(Error(), BASS_ERROR_NOPLAY);
    bass->BASS_ChannelPlay(stream, false);
    std::vector<int16_t> out = Pull(1024);  // one block of the mixer
    ASSERT_EQ(bass->BASS_ChannelGetData(stream, data, sizeof data), 4096u);
    EXPECT_EQ(std::vector<int16_t>(data, data + 2048), out);
    // Whole frames only.
    EXPECT_EQ(bass->BASS_ChannelGetData(stream, data, 6), 4u);
    // The channel's volume comes after: the data stays at full.
    bass->BASS_ChannelSetAttributes(stream, -1, 25, -101);
    std::vector<int16_t> quiet = Pull(1024);
    ASSERT_EQ(bass->BASS_ChannelGetData(stream, data, sizeof data), 4096u);
    EXPECT_NEAR(data[200], quiet[200] * 4, 4);
    bass->BASS_ChannelStop(stream);
    EXPECT_EQ(bass->BASS_ChannelGetData(stream, data, sizeof data), static_cast<BASS_DWORD>(-1));
}

TEST_F(BassLibrary, QueriesAnswerFromThePlayersState) {
    EXPECT_EQ(bass->BASS_GetVersion(), BASS_VERSION_NUMBER);
    EXPECT_EQ(bass->BASS_SetConfig(BASS_CONFIG_BUFFER, 300), 300u);
    EXPECT_EQ(bass->BASS_GetConfig(BASS_CONFIG_BUFFER), 300u);
    BASS_INFO info{};
    ASSERT_TRUE(bass->BASS_GetInfo(&info));
    EXPECT_EQ(info.freq, 44100u);
    EXPECT_EQ(info.latency, 300u);
    EXPECT_EQ(info.speakers, 2u);
    bass->BASS_SetConfig(BASS_CONFIG_GVOL_MUSIC, 40);
    EXPECT_EQ(bass->BASS_GetConfig(BASS_CONFIG_GVOL_MUSIC), 40u);
    bass->BASS_SetConfig(BASS_CONFIG_GVOL_MUSIC, 100);
    EXPECT_EQ(bass->BASS_GetConfig(99), static_cast<BASS_DWORD>(-1));
    EXPECT_EQ(Error(), BASS_ERROR_ILLPARAM);
    // The master gain of the one output.
    ASSERT_TRUE(bass->BASS_SetVolume(40));
    EXPECT_EQ(bass->BASS_GetVolume(), 40);
    bass->BASS_SetVolume(100);

    // Lengths and seconds of the decoded 16-bit stereo stream; a module has no length.
    BASS_DWORD stream = Stream("music440.wav", 0);
    EXPECT_EQ(bass->BASS_ChannelGetLength(stream), 44100u * 4);
    EXPECT_FLOAT_EQ(bass->BASS_ChannelBytes2Seconds(stream, 44100 * 2), 0.5f);
    std::vector<uint8_t> tune = Bytes("tune.xm");
    BASS_DWORD module =
        bass->BASS_MusicLoad(true, tune.data(), 0, static_cast<BASS_DWORD>(tune.size()), 0, 44100);
    EXPECT_EQ(bass->BASS_ChannelGetLength(module), static_cast<BASS_QWORD>(-1));
    EXPECT_EQ(Error(), BASS_ERROR_NOTAVAIL);
    EXPECT_EQ(bass->BASS_MusicGetOrders(module), 4u);
    EXPECT_EQ(bass->BASS_MusicGetAttribute(module, BASS_MUSIC_ATTRIB_AMPLIFY), 50u);
    ASSERT_TRUE(bass->BASS_MusicSetAttribute(module, BASS_MUSIC_ATTRIB_AMPLIFY, 100));
    EXPECT_EQ(bass->BASS_MusicGetAttribute(module, BASS_MUSIC_ATTRIB_AMPLIFY), 100u);
    // The module calls take modules only.
    EXPECT_EQ(bass->BASS_MusicGetOrders(stream), static_cast<BASS_DWORD>(-1));
    EXPECT_EQ(Error(), BASS_ERROR_HANDLE);
    EXPECT_FALSE(bass->BASS_MusicFree(stream));

    // Stop pauses the library's whole output, Start goes on where it was.
    bass->BASS_ChannelPlay(stream, false);
    Pull(4410);
    ASSERT_TRUE(bass->BASS_Stop());
    EXPECT_EQ(MeasureLeft(Pull(4410)).amplitude, 0.0);
    ASSERT_TRUE(bass->BASS_Start());
    EXPECT_GT(MeasureLeft(Pull(4410)).amplitude, 10000.0);
    EXPECT_NEAR(static_cast<double>(bass->BASS_ChannelGetPosition(stream)), 8820.0 * 4, 4096.0);
}

// A ramp of 1000 frames, mono 16-bit at 44100 Hz, as a WAV file in memory.
std::vector<int16_t> Ramp() {
    std::vector<int16_t> ramp(1000);
    for (int i = 0; i < 1000; ++i)
        ramp[i] = static_cast<int16_t>(i * 20 + 100);
    return ramp;
}
std::vector<uint8_t> RampWav() {
    AssetGen::SoundSpec spec;
    spec.channels = 1;
    spec.rate = 44100;
    return AssetGen::WavFile(spec, AssetGen::PcmBytes(Ramp(), 16));
}

TEST_F(BassLibrary, ASamplesChannelsPlayItsDecodedSoundWithItsSettings) {
    BASS_DWORD sample;
    {
        // Decoded at once: the caller's memory may go.
        std::vector<uint8_t> wav = RampWav();
        sample =
            bass->BASS_SampleLoad(true, wav.data(), 0, static_cast<BASS_DWORD>(wav.size()), 2, 0);
    }
    ASSERT_NE(sample, 0u);
    EXPECT_EQ(BassHook().Counts().samples, 1);
    BASS_SAMPLE info{};
    ASSERT_TRUE(bass->BASS_SampleGetInfo(sample, &info));
    EXPECT_EQ(info.freq, 44100u);
    EXPECT_EQ(info.volume, 100u);
    EXPECT_EQ(info.pan, 0);
    EXPECT_EQ(info.length, 2000u);
    EXPECT_EQ(info.max, 2u);
    const std::vector<int16_t> ramp = Ramp();

    // At the sample's own rate: exactly its frames on both sides, then the end.
    BASS_DWORD first = bass->BASS_SampleGetChannel(sample, false);
    ASSERT_NE(first, 0u);
    ASSERT_TRUE(bass->BASS_ChannelPlay(first, false));
    std::vector<int16_t> out = Pull(1100);
    for (int i = 0; i < 1000; ++i) {
        ASSERT_EQ(out[2 * i], ramp[i]) << i;
        ASSERT_EQ(out[2 * i + 1], ramp[i]) << i;
    }
    EXPECT_EQ(out[2 * 1050], 0);
    EXPECT_EQ(bass->BASS_ChannelIsActive(first), static_cast<BASS_DWORD>(BASS_ACTIVE_STOPPED));

    // The sample's settings are what its next channels start with: half the rate,
    // half the volume, looping.
    info.freq = 22050;
    info.volume = 50;
    info.flags = BASS_SAMPLE_LOOP;
    ASSERT_TRUE(bass->BASS_SampleSetInfo(sample, &info));
    BASS_DWORD second = bass->BASS_SampleGetChannel(sample, false);
    bass->BASS_ChannelPlay(second, false);
    out = Pull(2000);
    EXPECT_NEAR(out[2 * 1000], ramp[500] / 2, 2);
    Pull(4000);
    EXPECT_EQ(bass->BASS_ChannelIsActive(second), static_cast<BASS_DWORD>(BASS_ACTIVE_PLAYING));
    // A frequency set on the channel plays at once.
    ASSERT_TRUE(bass->BASS_ChannelSetAttributes(second, 88200, -1, -101));
    BASS_DWORD freq = 0;
    bass->BASS_ChannelGetAttributes(second, &freq, nullptr, nullptr);
    EXPECT_EQ(freq, 88200u);

    // Two channels at most: a new one only is refused, otherwise the stopped one
    // gives way.
    EXPECT_EQ(bass->BASS_SampleGetChannel(sample, true), 0u);
    EXPECT_EQ(Error(), BASS_ERROR_NOCHAN);
    BASS_DWORD third = bass->BASS_SampleGetChannel(sample, false);
    ASSERT_NE(third, 0u);
    EXPECT_EQ(bass->BASS_ChannelIsActive(first), 0u);
    EXPECT_EQ(Error(), BASS_ERROR_HANDLE);
    EXPECT_EQ(bass->BASS_ChannelIsActive(second), static_cast<BASS_DWORD>(BASS_ACTIVE_PLAYING));
    // A sample channel is no stream.
    EXPECT_FALSE(bass->BASS_StreamFree(third));

    // Stopping the sample stops its channels; freeing it frees them.
    bass->BASS_ChannelPlay(third, false);
    ASSERT_TRUE(bass->BASS_SampleStop(sample));
    EXPECT_EQ(bass->BASS_ChannelIsActive(second), static_cast<BASS_DWORD>(BASS_ACTIVE_STOPPED));
    EXPECT_EQ(bass->BASS_ChannelIsActive(third), static_cast<BASS_DWORD>(BASS_ACTIVE_STOPPED));
    ASSERT_TRUE(bass->BASS_SampleFree(sample));
    EXPECT_EQ(bass->BASS_ChannelIsActive(third), 0u);
    EXPECT_EQ(Error(), BASS_ERROR_HANDLE);
    EXPECT_EQ(BassHook().Counts().samples, 0);
    EXPECT_FALSE(bass->BASS_SampleGetInfo(sample, &info));
}

TEST_F(BassLibrary, SampleChannelsFollowTheGlobalSampleVolume) {
    std::vector<uint8_t> wav = RampWav();
    BASS_DWORD sample =
        bass->BASS_SampleLoad(true, wav.data(), 0, static_cast<BASS_DWORD>(wav.size()), 1, 0);
    ASSERT_TRUE(bass->BASS_SetGlobalVolumes(-1, 25, -1));
    BASS_DWORD channel = bass->BASS_SampleGetChannel(sample, false);
    bass->BASS_ChannelPlay(channel, false);
    std::vector<int16_t> out = Pull(1000);
    EXPECT_NEAR(out[2 * 800], Ramp()[800] / 4, 2);
    bass->BASS_SetGlobalVolumes(-1, 100, -1);
}

TEST_F(BassLibrary, SamplesThatCannotBeLoadedOrSetFailWithTheirCode) {
    std::vector<uint8_t> wav = RampWav();
    const uint8_t junk[] = "not a sound at all";
    const BASS_DWORD size = static_cast<BASS_DWORD>(wav.size());
    struct Case {
        const void* data;
        BASS_DWORD length, max, flags;
        int error;
    } loads[] = {
        {junk, sizeof junk, 1, 0, BASS_ERROR_FILEFORM},
        {wav.data(), size, 0, 0, BASS_ERROR_ILLPARAM},
        {wav.data(), size, 1, 0x100, BASS_ERROR_ILLPARAM},
        {nullptr, size, 1, 0, BASS_ERROR_ILLPARAM},
    };
    for (const Case& c : loads) {
        SCOPED_TRACE(c.error);
        EXPECT_EQ(bass->BASS_SampleLoad(true, c.data, 0, c.length, c.max, c.flags), 0u);
        EXPECT_EQ(Error(), c.error);
    }
    BASS_DWORD sample = bass->BASS_SampleLoad(true, wav.data(), 0, size, 1, 0);
    BASS_SAMPLE info{};
    ASSERT_TRUE(bass->BASS_SampleGetInfo(sample, &info));
    for (auto change :
         {+[](BASS_SAMPLE& i) { i.freq = 99; }, +[](BASS_SAMPLE& i) { i.volume = 101; },
          +[](BASS_SAMPLE& i) { i.pan = -101; }, +[](BASS_SAMPLE& i) { i.max = 0; }}) {
        BASS_SAMPLE wrong = info;
        change(wrong);
        EXPECT_FALSE(bass->BASS_SampleSetInfo(sample, &wrong));
        EXPECT_EQ(Error(), BASS_ERROR_ILLPARAM);
    }
    EXPECT_EQ(bass->BASS_SampleGetChannel(sample + 1000, false), 0u);
    EXPECT_EQ(Error(), BASS_ERROR_HANDLE);
}

}  // namespace

}  // namespace Tamo
