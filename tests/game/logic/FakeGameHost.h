#pragma once
// A game host for the logic tests: error boxes collected, files on the real disk of
// the test's temporary home, deletions done at once. The screens' fake host builds
// on the same operations (FakeHostOf<HovScreenHost>).
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "framework/graphics/MemoryImage.h"
#include "framework/graphics/fonts/ImageFont.h"
#include "framework/util/Buffer.h"
#include "framework/util/DeletableObject.h"
#include "framework/util/Rect.h"
#include "game/logic/HovGameHost.h"

namespace TamoTest {

template <class Host>
class FakeHostOf : public Host {
public:
    explicit FakeHostOf(std::string folder = "") : folder(std::move(folder)) {}

    void ShowGameErrorBox(const std::string& text) override { boxes.push_back(text); }
    void DeleteLater(Tamo::DeletableObject* object) override {
        ++deletions;
        delete object;
    }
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
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(static_cast<const char*>(data), byteCount);
        return static_cast<bool>(out);
    }
    bool DeleteGameFile(const std::string& path) override { return std::filesystem::remove(path); }
    bool FileExists(const std::string& path) override { return std::filesystem::exists(path); }
    void AdvanceLoadProgress() override { ++steps; }
    Tamo::ImageFont* GetFont(int textNumber) const override {
        auto found = fonts.find(textNumber);
        return found == fonts.end() ? nullptr : found->second;
    }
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
    bool ShowResultsScreen(bool show) override {
        screenCalls.push_back(std::string("results ") + (show ? "on" : "off"));
        return show && resultsComesUp;
    }
    void LeaveResults() override { screenCalls.push_back("leave results"); }

    std::string folder;
    // Fonts by text number, owned by the test; none by default.
    std::map<int, Tamo::ImageFont*> fonts;
    std::vector<std::string> boxes;
    std::vector<std::string> writes;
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
    // The screen operations in call order.
    std::vector<std::string> screenCalls;
    bool resultsComesUp = true;
};

using FakeGameHost = FakeHostOf<HovGameHost>;

}  // namespace TamoTest
