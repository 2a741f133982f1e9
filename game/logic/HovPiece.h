#pragma once
// What a playing card and a bonus card share: the hover lift, the animated move that
// hands the piece to its target on arrival, the picture passes of a selectable piece
// and the overlay drawing while it flies.
#include "framework/widgets/Widget.h"

namespace Tamo {
class Color;
class Graphics;
class Image;
}  // namespace Tamo

class HovPlayer;
class HovTableHost;

class HovPiece : public Tamo::Widget {
public:
    void Update() override;
    // Places the piece and ends its move: a move interrupted this way keeps its
    // target but is never handed over.
    void MoveTo(int x, int y) override;
    void MouseEntered() override;
    void MouseLeft() override;

    bool IsAtRest() const { return AtRest; }
    int GetLift() const { return Lift; }
    bool IsHighlighted() const { return Highlighted; }
    // Starts a move to (x, y) in the parent's coordinates; a move of no length places
    // the piece at once.
    void AnimateTo(int x, int y);
    // One step; with finish the piece jumps to its end point and arrives in the same
    // call.
    void StepMove(bool finish);
    virtual bool HasMoveTarget() const = 0;

    float GetStepX() const { return StepX; }
    float GetStepY() const { return StepY; }

    // The board's shared pulse, 0 between games (or without a host).
    static int BoardPulse(const HovTableHost* host);
    // The selection frame's colour: opaque, or following the pulse of the host's board.
    static Tamo::Color SelectionFrameColor(const HovTableHost* host, bool opaque);

protected:
    explicit HovPiece(HovTableHost* host) : Host(host) {}

    // Starts a move to the target's screen position plus (x, y); true when the piece
    // is there already, so the target takes it at once.
    bool BeginMoveTo(const Tamo::WidgetContainer& target, int x, int y);
    // Takes the face picture's size and shows the piece; a piece without its picture
    // has nothing to show and hides.
    void ShowFace(const Tamo::Image* face);
    // The seat whose turn it is while a board is running; none otherwise.
    HovPlayer* SeatOnTurn() const;

    // StepX and StepY for a move of (dx, dy), which is not of zero length.
    virtual void ChooseSteps(float dx, float dy) = 0;
    // The first target that is set is cleared and takes the piece; false when none is.
    virtual bool HandOver() = 0;

    // The picture at (0, Lift): plain, or brightened when selectable or highlighted,
    // plus the additive pass under the mouse.
    void DrawPicture(Tamo::Graphics& g, Tamo::Image* picture, bool selectable);
    // The overlay pass's origin is the piece's place in its parent; this is the offset
    // that takes it to the piece's place on the screen.
    Tamo::Point OverlayOffset() const;

    // The running game's host the piece was made with; it reaches the board through
    // it. None in tests that need no table.
    HovTableHost* Host;
    bool Highlighted = false;
    bool AtRest = true;
    float TargetX = 0, TargetY = 0;
    float PosX = 0, PosY = 0;
    float StepX = 0, StepY = 0;
    int Lift = 0;
};
