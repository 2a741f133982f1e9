#pragma once
// What the resource manager needs from the application that loads its resources:
// shared pictures and pictures of its own, what to do to a picture once it is
// loaded, whether the display draws in 3-D, the sound slots and the fonts.
//
// Pictures and fonts stay the host's own objects. The manager keeps, hands out and
// drops them through the two small interfaces below without knowing their types, so
// it stands below graphics and sound. The application implements the host; tests
// and the fuzz target implement it with fixed answers.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Tamo {

// A hold on a picture the host loaded. Dropping it lets go of the picture: for a
// shared picture, of this one use of it.
class ResourceImage {
public:
    virtual ~ResourceImage() = default;
    // Another hold on the same picture.
    virtual std::unique_ptr<ResourceImage> Share() const = 0;
    virtual int Width() const = 0;
    virtual int Height() const = 0;
    // width x height words 0xAARRGGBB, row by row from the top; null when the
    // picture keeps no pixels in memory.
    virtual uint32_t* Pixels() = 0;
    // After the manager changed the words Pixels gave it.
    virtual void MarkPixelsChanged() = 0;
};

// A font the host made. The manager owns it.
class ResourceFont {
public:
    virtual ~ResourceFont() = default;
    // Bitmap fonts can be tagged and duplicated; system fonts cannot.
    virtual bool IsImageFont() const = 0;
    // Whether a bitmap font's description was read; true for other fonts.
    virtual bool IsLoaded() const = 0;
    // A bitmap font sharing this one's description; null for other fonts.
    virtual std::unique_ptr<ResourceFont> Duplicate() const = 0;
    virtual void AddTag(const std::string& tag) = 0;
    virtual void EnsureActiveLayers() = 0;
};

// The cel animation an Image element asks for. The host computes its frames over
// cels cels with the begin and end delays when it sets the picture up.
struct ResourceAnimation {
    // 0 none, 1 once, 2 ping-pong, 3 loop.
    int kind = 0;
    // Absent: the animation's own default.
    std::optional<int> frameDelay;
    int beginDelay = 0;
    int endDelay = 0;
    std::vector<int> perFrameDelays;
    std::vector<int> frameMap;
    int cels = 1;
};

// What an Image element asks of its picture once it is loaded and its alpha merged.
struct ResourceImageSetup {
    bool releasePixels = false;
    // Made into a display surface from its pixels when it has no partial alpha.
    bool ddSurface = false;
    bool palettize = false;
    // 4 a4r4g4b4, 8 a8r8g8b8, 1 minsubdivide.
    int flags = 0;
    int rows = 1;
    int cols = 1;
    // Null when the picture is not animated.
    const ResourceAnimation* animation = nullptr;
};

class ResourceHost {
public:
    virtual ~ResourceHost() = default;

    // The application's shared picture of (path, variant), read with the current
    // gAlphaComposeColor; created tells whether this call loaded it. Null when it
    // holds no picture.
    virtual std::unique_ptr<ResourceImage> AcquireResourceImage(const std::string& path,
                                                                const std::string& variant,
                                                                bool& created) = 0;
    // A picture of the caller's own, loaded as the application loads pictures; null
    // when nothing decodes.
    virtual std::unique_ptr<ResourceImage> LoadResourceImage(const std::string& path) = 0;
    // Scans the alpha, applies the surface, palette, flag, cel and animation wishes
    // and lets go of the pixels when asked to.
    virtual void SetUpResourceImage(ResourceImage& image, const ResourceImageSetup& setup) = 0;
    virtual bool Uses3D() const = 0;

    // The sound manager's slots; without a sound manager there are none.
    virtual int FindVacantSoundId() = 0;
    virtual bool LoadSoundFile(int id, const std::string& path) = 0;
    virtual void SetSoundVolumeFactor(int id, double volume) = 0;
    virtual void SetSoundPanOffset(int id, int pan) = 0;
    virtual void UnloadSound(int id) = 0;

    // A system font; doubleDraw stands in for bold where bold cannot be drawn.
    virtual std::unique_ptr<ResourceFont> MakeSystemFont(const std::string& face, int pointSize,
                                                         bool bold, bool italic, bool underline,
                                                         bool doubleDraw, bool shadow) = 0;
    // A bitmap font from a strip picture (which the font borrows: it must outlive
    // it) and its metrics file.
    virtual std::unique_ptr<ResourceFont> MakeStripFont(ResourceImage& image,
                                                        const std::string& metricsPath) = 0;
    // A bitmap font read from its description file.
    virtual std::unique_ptr<ResourceFont> ReadDescribedFont(const std::string& path) = 0;
};

}  // namespace Tamo
