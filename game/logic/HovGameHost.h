#pragma once
// What the card game and the profiles ask of the game's application. The
// application implements it; nothing below game/app sees the application itself.
#include <string>

#include "game/widgets/HovToolTipHost.h"

namespace Tamo {
class Buffer;
class DeletableObject;
class Image;
class ImageFont;
class MemoryImage;
class Rect;
}  // namespace Tamo

class HovBoard;
class HovLevel;
class HovProfile;

// The tool tips' part (font, headings, drawing-area size) comes first: the card
// table and the screens hand this host to their tool-tip base.
class HovGameHost : public HovToolTipHost {
public:
    // The application's error box (captioned by the framework's fatal-error text);
    // returns once it is closed. Any thread.
    virtual void ShowGameErrorBox(const std::string& text) = 0;
    // The game's box for something the player should know while the game goes on
    // (captioned with the game's title, a warning); returns once it is closed.
    virtual void ShowGameNotice(const std::string& text) = 0;
    // Hands an object to the main loop for deletion at its depth.
    virtual void DeleteLater(Tamo::DeletableObject* object) = 0;
    // The per-user data folder, ending in '/'.
    virtual std::string DataFolder() const = 0;
    // Whole-file access through the application's outside-input wrappers.
    virtual bool ReadFileToBuffer(const std::string& path, Tamo::Buffer& buffer) = 0;
    virtual bool WriteFile(const std::string& path, const void* data, int byteCount) = 0;
    virtual bool DeleteGameFile(const std::string& path) = 0;
    virtual bool FileExists(const std::string& path) = 0;
    // One load step done.
    virtual void AdvanceLoadProgress() = 0;
    // Font N of the game's font table (N = 23..32); null while not loaded.
    virtual Tamo::ImageFont* GetFont(int textNumber) const = 0;
    virtual void PlayGameSound(int id) = 0;
    // Index 0 or 1 a fixed track, -1 the next listed one.
    virtual void PlayNextMusic(int index) = 0;
    // A picture through the application's image loader (the caller owns it); null
    // when it does not load. Works on the loading thread.
    virtual Tamo::MemoryImage* LoadGameImage(const std::string& fileName, bool scanAlpha,
                                             bool lookForAlpha) = 0;
    // A new picture the caller owns with the pixels of source.
    virtual Tamo::MemoryImage* DuplicateGameImage(Tamo::Image* source) = 0;
    // Starts a game on the level (its pictures load first); false when they did not.
    virtual bool StartGame(HovLevel* level) = 0;
    // The running game's table; null between games.
    virtual HovBoard* GetBoard() const = 0;
    // The window has the focus and is not minimised.
    virtual bool IsAppActive() const = 0;
    // Fires a tip trigger on the running game's tips (the menus' outside a game).
    virtual void ShowTip(int trigger) = 0;
    // Points the shown tip at a rectangle of the drawing area; centred: the pointer
    // aims at its middle.
    virtual void SetTipHighlight(const Tamo::Rect& rect, bool centred) = 0;
    // Shows (or closes) the results over the ended game; true when it came up.
    virtual bool ShowResultsScreen(bool show) = 0;
    // The way on from the results: the first announcement when awards are pending
    // and it opens, else the game ends and the title and levels screens come up.
    virtual void LeaveResults() = 0;

    // ---- What the card table asks ----
    // The profile that plays; null before one is chosen.
    virtual HovProfile* GetCurrentProfile() const = 0;
    // Writes the profile's file; false when it could not be written.
    virtual bool SaveProfile(HovProfile* profile) = 0;
    virtual void ShowMenuScreen(bool show) = 0;
    virtual bool IsTitleMusicPlaying() const = 0;
    // The playing track's length and position, in the music interface's units.
    virtual int GetTrackLength() const = 0;
    virtual float GetTrackPosition() const = 0;
    // Holds the running game's tips back (the results are about to come up).
    virtual void SuspendGameTutorial(bool suspended) = 0;
    // Asks the running game's tips for a repaint (the paused table keeps its tip
    // overlay drawn); nothing without them.
    virtual void InvalidateGameTutorial() = 0;
    // Picture `textNumber` of the game's picture table (the button sets are 43..46).
    virtual Tamo::Image* GetTablePicture(int textNumber) const = 0;
    // The font of every game button's label.
    virtual Tamo::ImageFont* GetButtonLabelFont() const = 0;

protected:
    ~HovGameHost() = default;
};
