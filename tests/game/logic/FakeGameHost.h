#pragma once
// Fake hosts for the logic tests, one part per role of the game's host: error boxes
// collected, files on the real disk of the test's temporary home, deletions done at
// once. A test that needs one role takes that part over its interface
// (FakePictureHost, FakeFileHost); the whole game host is every part together
// (FakeGameHost), and the screens' fake host builds on the same parts
// (BasicFakeGameHost<HovScreenHost>).
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "framework/graphics/MemoryImage.h"
#include "framework/util/Buffer.h"
#include "framework/util/DeletableObject.h"
#include "framework/util/Rect.h"
#include "game/logic/HovGameHost.h"

namespace TamoTest {

// Sound and music: the sounds and tracks asked for, in order.
template <class Host>
class FakeSoundPart : public Host {
public:
    void PlayGameSound(int id) override { sounds.push_back(id); }
    void PlayNextMusic(int index) override { music.push_back(index); }
    bool IsTitleMusicPlaying() const override { return titleMusicPlaying; }
    int GetTrackLength() const override { return trackLength; }
    float GetTrackPosition() const override { return trackPosition; }

    std::vector<int> sounds;
    std::vector<int> music;
    bool titleMusicPlaying = false;
    int trackLength = 0;
    float trackPosition = 0.0f;
};

// The tips: the triggers fired and the rectangles pointed at.
template <class Host>
class FakeTipPart : public Host {
public:
    void ShowTip(int trigger) override { tips.push_back(trigger); }
    void SetTipHighlight(const Tamo::Rect& rect, bool centred) override {
        highlights.push_back(rect);
        highlightCentred = centred;
    }
    void SuspendGameTutorial(bool suspended) override { tutorialSuspended = suspended; }
    void InvalidateGameTutorial() override { ++tutorialRepaints; }

    std::vector<int> tips;
    std::vector<Tamo::Rect> highlights;
    bool highlightCentred = false;
    bool tutorialSuspended = false;
    int tutorialRepaints = 0;
};

// Files and profiles: the real disk under `folder`, the writes and notices noted.
template <class Host>
class FakeFilePart : public Host {
public:
    std::string DataFolder() const override { return folder; }
    bool ReadFileToBuffer(const std::string& path, Tamo::Buffer& buffer) override {
        std::ifstream in(path, std::ios::binary);
        if (!in || std::filesystem::is_directory(path))
            return false;
        std::ostringstream bytes;
        bytes << in.rdbuf();
        if (!in && !in.eof())
            return false;
        std::string data = bytes.str();
        buffer.SetBytes(data.data(), static_cast<int>(data.size()));
        return true;
    }
    bool WriteFile(const std::string& path, const void* data, int byteCount) override {
        writes.push_back(path);
        if (writesFail)
            return false;  // a full disk or a read-only folder: nothing written
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(static_cast<const char*>(data), byteCount);
        return static_cast<bool>(out);
    }
    bool DeleteGameFile(const std::string& path) override { return std::filesystem::remove(path); }
    bool FileExists(const std::string& path) override { return std::filesystem::exists(path); }
    void ShowGameNotice(const std::string& text) override { notices.push_back(text); }
    HovProfile* GetCurrentProfile() const override { return profile; }
    bool SaveProfile(HovProfile* saved) override {
        savedProfiles.push_back(saved);
        return true;
    }

    std::string folder;
    std::vector<std::string> writes;
    bool writesFail = false;
    std::vector<std::string> notices;
    HovProfile* profile = nullptr;
    std::vector<HovProfile*> savedProfiles;
};

// Pictures and fonts: pictures of the sizes in `images` by file name (a name not
// there fails), no fonts, error boxes and load steps counted.
template <class Host>
class FakePicturePart : public Host {
public:
    void ShowGameErrorBox(const std::string& text) override { boxes.push_back(text); }
    void AdvanceLoadProgress() override { ++steps; }
    Tamo::ImageFont* GetFont(int) const override { return nullptr; }
    Tamo::MemoryImage* LoadGameImage(const std::string& fileName, bool, bool) override {
        loadedImages.push_back(fileName);
        auto found = images.find(fileName);
        if (found == images.end())
            return nullptr;
        auto* image = new Tamo::MemoryImage();
        image->SetSize(found->second.first, found->second.second);
        return image;
    }
    Tamo::MemoryImage* DuplicateGameImage(Tamo::Image* source) override {
        ++duplicates;
        auto* copy = new Tamo::MemoryImage();
        copy->SetSize(source->Width(), source->Height());
        return copy;
    }
    Tamo::Image* GetTablePicture(int textNumber) const override {
        auto found = tablePictures.find(textNumber);
        return found == tablePictures.end() ? nullptr : found->second;
    }
    Tamo::ImageFont* GetButtonLabelFont() const override { return buttonLabelFont; }

    std::vector<std::string> boxes;
    int steps = 0;
    std::map<std::string, std::pair<int, int>> images;
    std::vector<std::string> loadedImages;
    int duplicates = 0;
    std::map<int, Tamo::Image*> tablePictures;
    Tamo::ImageFont* buttonLabelFont = nullptr;
};

// The running game: deletions (at once, or deferred to DeletePending), the levels
// started, the board handed out, the screens opened over it.
template <class Host>
class FakeTablePart : public Host {
public:
    void DeleteLater(Tamo::DeletableObject* object) override {
        ++deletions;
        if (deferDeletion)
            pendingDeletions.push_back(object);
        else
            delete object;
    }
    // What the main loop does once it is back at its depth: deletes what was handed
    // over while deletion was deferred.
    void DeletePending() {
        while (!pendingDeletions.empty()) {
            std::vector<Tamo::DeletableObject*> objects;
            objects.swap(pendingDeletions);
            for (Tamo::DeletableObject* object : objects)
                delete object;
        }
    }
    bool StartGame(HovLevel* level) override {
        startedLevels.push_back(level);
        return startGameResult;
    }
    HovBoard* GetBoard() const override { return board; }
    bool IsAppActive() const override { return active; }
    bool ShowResultsScreen(bool show) override {
        resultsLog.push_back(std::string("results ") + (show ? "on" : "off"));
        return show && resultsComesUp;
    }
    void LeaveResults() override { resultsLog.push_back("leave results"); }
    void ShowMenuScreen(bool show) override {
        resultsLog.push_back(std::string("menu ") + (show ? "on" : "off"));
    }

    int deletions = 0;
    // Widgets handed over during an update are deleted after it, as the main loop does.
    bool deferDeletion = false;
    std::vector<Tamo::DeletableObject*> pendingDeletions;
    std::vector<HovLevel*> startedLevels;
    bool startGameResult = true;
    HovBoard* board = nullptr;
    bool active = true;
    std::vector<std::string> resultsLog;
    bool resultsComesUp = true;
};

// The tool tips: a font, the heading texts by number (a number not there is empty)
// and the drawing area.
template <class Host>
class FakeToolTipPart : public Host {
public:
    Tamo::Font* GetToolTipFont() const override { return toolTipFont; }
    std::string GetToolTipHeading(int number) const override {
        auto found = headings.find(number);
        return found == headings.end() ? std::string() : found->second;
    }
    Tamo::Point GetDrawingAreaSize() const override { return drawingArea; }

    Tamo::Font* toolTipFont = nullptr;
    std::map<int, std::string> headings;
    Tamo::Point drawingArea{800, 600};
};

// Every part over a host that has every role of the game's host.
template <class Host>
class BasicFakeGameHost
    : public FakeToolTipPart<
          FakeSoundPart<FakeTipPart<FakeFilePart<FakePicturePart<FakeTablePart<Host>>>>>> {
public:
    explicit BasicFakeGameHost(std::string folder = "") { this->folder = std::move(folder); }
    // What is still deferred goes while every part is there to answer it.
    ~BasicFakeGameHost() { this->DeletePending(); }
};

using FakeGameHost = BasicFakeGameHost<HovGameHost>;
using FakePictureHost = FakePicturePart<HovPictureHost>;

// Files and profiles alone, with the data folder given.
class FakeFileHost : public FakeFilePart<HovFileHost> {
public:
    explicit FakeFileHost(std::string dataFolder = "") { folder = std::move(dataFolder); }
};

}  // namespace TamoTest
