/*
 * Stands in for the host that a resource manager calls, and keeps what those calls did for a test
 * to inspect. Pictures come out of one helper with fresh pixels, but they and their shares all
 * count themselves in a counter owned by the host, so a test can tell when the last hold is gone.
 * Requests for files are logged before their outcome is decided, so failed ones appear too. The
 * public settings are read at the time of each call and have to be set before it.
 */
#pragma once
// A resource host with fixed answers, for the manager's own logic: every picture
// path serves one small picture (a path holding "missing" serves none), every font
// loads (a path holding "missing" reads no description), and 256 sound slots
// remember what was set on them. It logs what it was asked, in order. Nothing of it
// reads a file.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "framework/resources/ImageLib.h"
#include "framework/resources/ResourceHost.h"

namespace TamoTest {

class FakeResourceImage : public Tamo::ResourceImage {
public:
    // The parameters hide the members of the same names. After the move the parameter holds is
    // empty, so the count must go through this->holds; the plain name would dereference null.
    FakeResourceImage(int width, int height, std::shared_ptr<std::vector<uint32_t>> words,
                      std::shared_ptr<int> holds)
        : width(width), height(height), words(std::move(words)), holds(std::move(holds)) {
        ++*this->holds;
    }
    ~FakeResourceImage() override { --*holds; }
    // The new hold uses the same pixel words, so a write through one is seen through the other.
    // Its constructor raises the count, and its changes start again at 0.
    std::unique_ptr<Tamo::ResourceImage> Share() const override {
        return std::make_unique<FakeResourceImage>(width, height, words, holds);
    }
    int Width() const override { return width; }
    int Height() const override { return height; }
    uint32_t* Pixels() override { return words->data(); }
    void MarkPixelsChanged() override { ++changes; }

    int width;
    int height;
    std::shared_ptr<std::vector<uint32_t>> words;
    // How many holds on this picture are alive.
    std::shared_ptr<int> holds;
    int changes = 0;
};

class FakeResourceFont : public Tamo::ResourceFont {
public:
    FakeResourceFont(std::string name, bool image, bool loaded)
        : name(std::move(name)), image(image), loaded(loaded) {}
    bool IsImageFont() const override { return image; }
    bool IsLoaded() const override { return loaded; }
    // Only image fonts can be duplicated; others give null. The copy takes the tags along and gets
    // "+copy" on its name, which tells it from the original, while layersEnsured starts as false.
    std::unique_ptr<Tamo::ResourceFont> Duplicate() const override {
        if (!image)
            return nullptr;
        auto copy = std::make_unique<FakeResourceFont>(name + "+copy", image, loaded);
        copy->tags = tags;
        return copy;
    }
    void AddTag(const std::string& tag) override { tags.push_back(tag); }
    void EnsureActiveLayers() override { layersEnsured = true; }

    std::string name;
    bool image;
    bool loaded;
    std::vector<std::string> tags;
    bool layersEnsured = false;
};

class FakeResourceHost : public Tamo::ResourceHost {
public:
    struct Slot {
        bool loaded = false;
        std::string path;
        double volume = 1.0;
        int pan = 0;
    };

    std::unique_ptr<Tamo::ResourceImage> AcquireResourceImage(const std::string& path,
                                                              const std::string& variant,
                                                              bool& created) override {
        // The variant is added after a space only when there is one, so a request without it logs
        // just "Acquire " and the path.
        log.push_back("Acquire " + path + (variant.empty() ? "" : " " + variant));
        // Taken during the call, because the global may have another value by the time a test
        // looks.
        composeColorSeen = Tamo::gAlphaComposeColor.load();
        // Set before the path is examined, so the caller gets it even when the result is null.
        created = reportCreated;
        if (path.find("missing") != std::string::npos)
            return nullptr;
        return NewImage();
    }
    std::unique_ptr<Tamo::ResourceImage> LoadResourceImage(const std::string& path) override {
        log.push_back("LoadImage " + path);
        if (path.find("missing") != std::string::npos)
            return nullptr;
        return NewImage();
    }
    void SetUpResourceImage(Tamo::ResourceImage&, const Tamo::ResourceImageSetup& s) override {
        setups.push_back(s);
        // The setup holds a pointer to the animation, so the animation is copied by value to be
        // readable after the call. Setups without one add nothing here, so the two lists need not
        // line up by index.
        if (s.animation != nullptr)
            animations.push_back(*s.animation);
    }
    bool Uses3D() const override { return uses3D; }

    // Gives the lowest free slot, or -1 when all 256 are loaded.
    int FindVacantSoundId() override {
        for (int id = 0; id < 256; ++id)
            if (!slots[id].loaded)
                return id;
        return -1;
    }
    bool LoadSoundFile(int id, const std::string& path) override {
        log.push_back("LoadSound " + path);
        if (path.find("missing") != std::string::npos)
            return false;
        // A successful load puts volume and pan back to their defaults; a failed one has returned
        // earlier and leaves the slot as it was. The id indexes the array directly, so it must be
        // 0 to 255.
        slots[id] = Slot{true, path, 1.0, 0};
        return true;
    }
    void SetSoundVolumeFactor(int id, double volume) override { slots[id].volume = volume; }
    void SetSoundPanOffset(int id, int pan) override { slots[id].pan = pan; }
    void UnloadSound(int id) override {
        log.push_back("UnloadSound " + std::to_string(id));
        slots[id] = Slot{};
    }

    std::unique_ptr<Tamo::ResourceFont> MakeSystemFont(const std::string& face, int size, bool bold,
                                                       bool italic, bool underline, bool doubleDraw,
                                                       bool shadow) override {
        // The five flags are logged as digits in parameter order: bold and shadow at size 12 end
        // the line with "12 10001".
        log.push_back("SysFont " + face + " " + std::to_string(size) + " " + std::to_string(bold) +
                      std::to_string(italic) + std::to_string(underline) +
                      std::to_string(doubleDraw) + std::to_string(shadow));
        return std::make_unique<FakeResourceFont>(face, false, true);
    }
    std::unique_ptr<Tamo::ResourceFont> MakeStripFont(Tamo::ResourceImage&,
                                                      const std::string& path) override {
        log.push_back("StripFont " + path);
        return std::make_unique<FakeResourceFont>(path, true, true);
    }
    // A failed read still gives a font object, one whose IsLoaded is false, so callers must ask it
    // and not just test for null.
    std::unique_ptr<Tamo::ResourceFont> ReadDescribedFont(const std::string& path) override {
        log.push_back("DescribedFont " + path);
        return std::make_unique<FakeResourceFont>(path, true,
                                                  path.find("missing") == std::string::npos);
    }

    // Each call makes its own pixel buffer, at the default size 4 * 2 = 8 words of opaque grey.
    std::unique_ptr<FakeResourceImage> NewImage() {
        return std::make_unique<FakeResourceImage>(
            imageWidth, imageHeight,
            std::make_shared<std::vector<uint32_t>>(
                static_cast<std::size_t>(imageWidth) * imageHeight, 0xFF808080u),
            holds);
    }

    int imageWidth = 4;
    int imageHeight = 2;
    bool uses3D = false;
    // Whether pictures count as newly loaded, which makes the manager merge their
    // alpha images and grids from files.
    bool reportCreated = true;
    // Shared with the pictures, so one that outlives the host can still lower the count.
    std::shared_ptr<int> holds = std::make_shared<int>(0);
    uint32_t composeColorSeen = 0;
    std::vector<std::string> log;
    std::vector<Tamo::ResourceImageSetup> setups;
    std::vector<Tamo::ResourceAnimation> animations;
    Slot slots[256];
};

}  // namespace TamoTest
