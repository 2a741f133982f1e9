#pragma once
// The running game: what the levels, the table and its pieces ask of the
// application to start a game, reach its table, delete its widgets and open the
// screens over it.

namespace Tamo {
class DeletableObject;
}  // namespace Tamo

class HovBoard;
class HovLevel;

class HovTableHost {
public:
    // Hands an object to the main loop for deletion at its depth.
    virtual void DeleteLater(Tamo::DeletableObject* object) = 0;
    // Starts a game on the level (its pictures load first); false when they did not.
    virtual bool StartGame(HovLevel* level) = 0;
    // The running game's table; null between games.
    virtual HovBoard* GetBoard() const = 0;
    // The window has the focus and is not minimised.
    virtual bool IsAppActive() const = 0;
    // Shows (or closes) the results over the ended game; true when it came up.
    virtual bool ShowResultsScreen(bool show) = 0;
    // The way on from the results: the first announcement when awards are pending
    // and it opens, else the game ends and the title and levels screens come up.
    virtual void LeaveResults() = 0;
    // The in-game menu over the table.
    virtual void ShowMenuScreen(bool show) = 0;

protected:
    ~HovTableHost() = default;
};
