#pragma once
// A game host for the logic tests: error boxes collected, files on the real disk of
// the test's temporary home, deletions done at once. The screens' fake host builds
// on the same members (BasicFakeGameHost<HovScreenHost>).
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

template <class Host>
class BasicFakeGameHost : public Host {
public:
    explicit BasicFakeGameHost(std::string folder = "") : folder(std::move(folder)) {}

    void ShowGameErrorBox(const std::string& text) override { boxes.push_back(text); }
    void ShowGameNotice(const std::string& text) override { notices.push_back(text); }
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
    ~BasicFakeGameHost() { DeletePending(); }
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
    void AdvanceLoadProgress() override { ++steps; }
    Tamo::ImageFont* GetFont(int) const override { return nullptr; }
    void PlayGameSound(int id) override { sounds.push_back(id); }
    void PlayNextMusic(int index) override { music.push_back(index); }
    // Pictures of the sizes in `images` by file name; a name not there fails.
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
    bool StartGame(HovLevel* level) override {
        startedLevels.push_back(level);
        return startGameResult;
    }
    HovBoard* GetBoard() const override { return board; }
    bool IsAppActive() const override { return active; }
    void ShowTip(int trigger) override { tips.push_back(trigger); }
    void SetTipHighlight(const Tamo::Rect& rect, bool centred) override {
        highlights.push_back(rect);
        highlightCentred = centred;
    }
    Tamo::Font* GetToolTipFont() const override { return toolTipFont; }
    // The heading texts by number; a number not there is empty.
    std::string GetToolTipHeading(int number) const override {
        auto found = headings.find(number);
        return found == headings.end() ? std::string() : found->second;
    }
    Tamo::Point GetDrawingAreaSize() const override { return drawingArea; }
    bool ShowResultsScreen(bool show) override {
        resultsLog.push_back(std::string("results ") + (show ? "on" : "off"));
        return show && resultsComesUp;
    }
    void LeaveResults() override { resultsLog.push_back("leave results"); }
    HovProfile* GetCurrentProfile() const override { return profile; }
    bool SaveProfile(HovProfile* saved) override {
        savedProfiles.push_back(saved);
        return true;
    }
    void ShowMenuScreen(bool show) override {
        resultsLog.push_back(std::string("menu ") + (show ? "on" : "off"));
    }
    bool IsTitleMusicPlaying() const override { return titleMusicPlaying; }
    int GetTrackLength() const override { return trackLength; }
    float GetTrackPosition() const override { return trackPosition; }
    void SuspendGameTutorial(bool suspended) override { tutorialSuspended = suspended; }
    void InvalidateGameTutorial() override { ++tutorialRepaints; }
    Tamo::Image* GetTablePicture(int textNumber) const override {
        auto found = tablePictures.find(textNumber);
        return found == tablePictures.end() ? nullptr : found->second;
    }
    Tamo::ImageFont* GetButtonLabelFont() const override { return buttonLabelFont; }

    std::string folder;
    // Widgets handed over during an update are deleted after it, as the main loop does.
    bool deferDeletion = false;
    std::vector<Tamo::DeletableObject*> pendingDeletions;
    HovProfile* profile = nullptr;
    std::vector<HovProfile*> savedProfiles;
    bool titleMusicPlaying = false;
    int trackLength = 0;
    float trackPosition = 0.0f;
    bool tutorialSuspended = false;
    int tutorialRepaints = 0;
    std::map<int, Tamo::Image*> tablePictures;
    Tamo::ImageFont* buttonLabelFont = nullptr;
    std::vector<std::string> boxes;
    std::vector<std::string> notices;
    std::vector<std::string> writes;
    bool writesFail = false;
    std::vector<int> sounds;
    std::vector<int> music;
    std::map<std::string, std::pair<int, int>> images;
    std::vector<std::string> loadedImages;
    int duplicates = 0;
    std::vector<HovLevel*> startedLevels;
    bool startGameResult = true;
    HovBoard* board = nullptr;
    bool active = true;
    std::vector<int> tips;
    std::vector<Tamo::Rect> highlights;
    bool highlightCentred = false;
    int deletions = 0;
    int steps = 0;
    Tamo::Font* toolTipFont = nullptr;
    std::map<int, std::string> headings;
    Tamo::Point drawingArea{800, 600};
    std::vector<std::string> resultsLog;
    bool resultsComesUp = true;
};

using FakeGameHost = BasicFakeGameHost<HovGameHost>;

}  // namespace TamoTest
