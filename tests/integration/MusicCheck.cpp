// A minimal application that handles its music as the game does: the title song is
// loaded and played in Initialize, the tracks load on the loading thread while the
// main thread plays and fades the title, and a track may fade in once loading is done.
// Everything it does is logged. The songs lie in the working folder, where the
// script makes them: "title.ogg", "tune.xm", "track1.ogg" and "track2.ogg".
//   MUSIC_CHECK_FMOD=1        the application sets the use-sample-library flag in its
//                             constructor: music goes through the sample library,
//                             and the sound effect "beep" loads from "beep.mp3".
//   MUSIC_CHECK_LOADING_MS=n  each load waits n ms first, in real time, so that the
//                             loads overlap the main thread's fades.
//   MUSIC_CHECK_FADE_AT=n     the title fades out from update n on.
//   MUSIC_CHECK_PLAY_TRACK=1  a track fades in once the tracks are loaded.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "framework/app/TamoAppBase.h"
#include "framework/sound/FModMusicInterface.h"
#include "framework/sound/MusicInterface.h"
#include "framework/sound/SoundManager.h"
#include "tests/integration/CheckMain.h"

namespace {

constexpr int kTitle = 1;
constexpr int kTrack = 11;

void Log(const std::string& line) {
    std::fprintf(stderr, "%s\n", line.c_str());
    std::fflush(stderr);
}

int EnvInt(const char* name, int otherwise) {
    const char* value = std::getenv(name);
    return value && *value ? std::atoi(value) : otherwise;
}

class MusicCheckApp : public Tamo::TamoAppBase {
public:
    MusicCheckApp() {
        const char* fmod = std::getenv("MUSIC_CHECK_FMOD");
        useFmod = fmod && std::strcmp(fmod, "1") == 0;
    }

    bool ChangeToWorkingFolder(const std::string&) override { return true; }

    void InitializeFinished() override {
        TamoAppBase::InitializeFinished();
        bool ok = useFmod ? Samples().LoadSampleSong(kTitle, "title", true)
                          : musicInterface->LoadSong(kTitle, "title.ogg");
        Log(std::string("Title ") + (ok ? "loaded" : "failed"));
        musicInterface->PlaySong(kTitle, 0, false);
    }

    void LoadResources() override {
        const int ms = EnvInt("MUSIC_CHECK_LOADING_MS", 0);
        const char* tracks[] = {"tune.xm", "track1", "track2"};
        for (int i = 0; i < 3 && !shutdownRequested; ++i) {
            if (ms > 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(ms));
            std::string name = tracks[i];
            bool ok;
            if (i == 0)
                ok = musicInterface->LoadSong(10, name);
            else if (useFmod)
                ok = Samples().LoadSampleSong(10 + i, name, true);
            else
                ok = musicInterface->LoadSong(10 + i, name + ".ogg");
            Log("Load " + name + (ok ? " ok" : " failed"));
        }
        if (useFmod)
            Log(std::string("Effect beep ") +
                (soundManager->LoadSoundFile(1, "beep") ? "ok" : "failed"));
        tracksLoaded = true;
    }

    void StepUpdate() override {
        TamoAppBase::StepUpdate();
        if (updateCount == EnvInt("MUSIC_CHECK_FADE_AT", -1)) {
            musicInterface->FadeOutSong(kTitle, true, 0.004);
            Log("Fade title at update " + std::to_string(updateCount));
        }
        if (tracksLoaded && !trackStarted) {
            trackStarted = true;
            if (useFmod)
                PlaySoundById(1);
            if (EnvInt("MUSIC_CHECK_PLAY_TRACK", 0) == 1) {
                musicInterface->FadeInSong(kTrack, -1, 0.01, false);
                Log("Track at update " + std::to_string(updateCount));
            }
        }
    }

private:
    Tamo::FModMusicInterface& Samples() {
        return static_cast<Tamo::FModMusicInterface&>(*musicInterface);
    }
    std::atomic<bool> tracksLoaded{false};
    bool trackStarted = false;
};

}  // namespace

int main(int argc, char** argv) {
    return TamoTest::RunCheckApplication(new MusicCheckApp(), argc, argv, "MusicCheck",
                                         "Music check");
}
