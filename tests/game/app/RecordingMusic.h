#pragma once
// A music interface that loads every song it is asked for (unless told to refuse)
// and records each call, for the game's music steps while the real music layer
// cannot load songs.
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "framework/sound/MusicInterface.h"

namespace TamoTest {

class RecordingMusic : public Tamo::MusicInterface {
public:
    bool LoadSong(int id, const std::string& fileName) override {
        calls.push_back("load " + std::to_string(id) + " " + fileName);
        if (refuseAll || refused.count(fileName) != 0)
            return false;
        loaded.insert(id);
        loadedOn[id] = std::this_thread::get_id();
        return true;
    }
    void FadeInSong(int id, int offset, double speed, bool noLoop) override {
        calls.push_back("fade-in " + std::to_string(id) + " " + std::to_string(offset) + " " +
                        Number(speed) + (noLoop ? " once" : " loop"));
    }
    void FadeOutSong(int id, bool stopWhenSilent, double speed) override {
        calls.push_back("fade-out " + std::to_string(id) + (stopWhenSilent ? " stop " : " keep ") +
                        Number(speed));
    }
    bool RewindSong(int id) override {
        calls.push_back("rewind " + std::to_string(id));
        return loaded.count(id) != 0;
    }
    void SetSongPeakVolume(int id, double volume) override {
        calls.push_back("peak " + std::to_string(id) + " " + Number(volume));
    }
    double GetSongPosition(int id) override { return id == 0 ? 12.5 : 0.0; }

    static std::string Number(double value) {
        char text[32];
        std::snprintf(text, sizeof text, "%.4f", value);
        return text;
    }

    std::vector<std::string> calls;
    std::set<int> loaded;
    // The thread each song was loaded on.
    std::map<int, std::thread::id> loadedOn;
    std::set<std::string> refused;
    bool refuseAll = false;
};

}  // namespace TamoTest
