/*
 * Lifts, moves and paints a piece on the table. AnimateTo stores start and target as floats and
 * lets ChooseSteps set the step; while AtRest is false each unpaused Update runs StepMove. The
 * piece first lands exactly on its target, and the next StepMove finds no distance left and calls
 * HandOver.
 */
#include "game/logic/HovPiece.h"

#include "framework/graphics/Graphics.h"
#include "framework/graphics/Image.h"
#include "framework/widgets/WidgetManager.h"
#include "game/logic/HovBoard.h"
#include "game/logic/HovGlobals.h"
#include "game/logic/HovTableHost.h"

void HovPiece::Update() {
    if (PauseCounter > 0)
        return;
    // The lift changes only on odd updates, so a full rise from 0 to -4 takes eight updates.
    if (Manager() != nullptr && (Manager()->updateCount & 1) != 0) {
        if (Highlighted) {
            if (Lift > -4)
                --Lift;
        } else if (Lift < 0) {
            ++Lift;
        }
    }
    Tamo::Widget::Update();
    if (!AtRest)
        StepMove(false);
    Invalidate();
}

void HovPiece::MoveTo(int x, int y) {
    Tamo::Widget::MoveTo(x, y);
    AtRest = true;
}

void HovPiece::MouseEntered() {
    wantsHandCursor = true;
    Highlighted = true;
}

void HovPiece::MouseLeft() {
    wantsHandCursor = false;
    ApplyCursor(false);
    Highlighted = false;
}

void HovPiece::AnimateTo(int toX, int toY) {
    PosX = static_cast<float>(x);
    PosY = static_cast<float>(y);
    TargetX = static_cast<float>(toX);
    TargetY = static_cast<float>(toY);
    const float dx = TargetX - PosX;
    const float dy = TargetY - PosY;
    if (dx * dx + dy * dy <= 0.0f) {
        MoveTo(toX, toY);
        return;
    }
    // Cleared before ChooseSteps; from here Update drives the move.
    AtRest = false;
    ChooseSteps(dx, dy);
}

void HovPiece::StepMove(bool finish) {
    if (finish) {
        PosX = TargetX;
        PosY = TargetY;
        Tamo::Widget::MoveTo(static_cast<int>(PosX), static_cast<int>(PosY));
    }
    const float dx = TargetX - PosX;
    const float dy = TargetY - PosY;
    const float d2 = dx * dx + dy * dy;
    if (d2 != 0.0f) {
        // Closer than 5 pixels (25 squared) the piece snaps to the target, which makes the
        // distance exactly zero for the next call.
        if (d2 < 25.0f) {
            PosX = TargetX;
            PosY = TargetY;
        } else {
            PosX += StepX;
            PosY += StepY;
        }
        // This calls the base class's move, because the piece's own MoveTo would set AtRest and
        // end the flight after one step.
        Tamo::Widget::MoveTo(static_cast<int>(PosX), static_cast<int>(PosY));
        return;
    }
    // Set before HandOver, so a new move started during the hand-over is not cancelled afterwards.
    AtRest = true;
    if (!HandOver())
        MoveTo(static_cast<int>(TargetX), static_cast<int>(TargetY));
}

bool HovPiece::BeginMoveTo(const Tamo::WidgetContainer& target, int toX, int toY) {
    const Tamo::Point origin = target.GetScreenPosition();
    AnimateTo(origin.x + toX, origin.y + toY);
    return AtRest;
}

void HovPiece::ShowFace(const Tamo::Image* face) {
    if (face == nullptr) {
        visible = false;
        return;
    }
    SetBounds(0, 0, face->Width(), face->Height());
    SetVisible(true);
}

HovPlayer* HovPiece::SeatOnTurn() const {
    HovBoard* board = Host != nullptr ? Host->GetBoard() : nullptr;
    return board != nullptr ? board->GetPlayer(board->GetCurrentSeat()) : nullptr;
}

int HovPiece::BoardPulse(const HovTableHost* host) {
    HovBoard* board = host != nullptr ? host->GetBoard() : nullptr;
    return board != nullptr ? board->GetPulse() : 0;
}

void HovPiece::DrawPicture(Tamo::Graphics& g, Tamo::Image* picture, bool selectable) {
    // A piece without its picture hides itself; nothing to draw.
    if (picture == nullptr)
        return;
    if (!selectable && !Highlighted) {
        g.DrawImage(picture, 0, Lift);
    } else {
        // The clip reaches 3 pixels past the lifted picture on each side.
        g.SetClipRect(-3, Lift - 3, width + 6, height + 6);
        g.SetColor(Tamo::Color(245, 245, 245));
        g.SetTintImages(true);
        g.DrawImage(picture, 0, Lift);
        g.SetTintImages(false);
    }
    if (Highlighted) {
        g.SetDrawMode(Tamo::DRAWMODE_ADDITIVE);
        g.SetColor(Tamo::Color(30, 30, 30));
        g.SetTintImages(true);
        g.DrawImage(picture, 0, Lift);
        g.SetTintImages(false);
        g.SetDrawMode(Tamo::DRAWMODE_NORMAL);
    }
}

Tamo::Color HovPiece::SelectionFrameColor(const HovTableHost* host, bool opaque) {
    // A pulse of 255 gives alpha 240 and a pulse of 128 gives 120; at 0 the frame is invisible.
    return Tamo::Color(235, 240, 31, opaque ? 255 : 240 * BoardPulse(host) / 255);
}

Tamo::Point HovPiece::OverlayOffset() const {
    // A piece at (20, 10) in its parent and (300, 200) on the screen gives (280, 190).
    const Tamo::Point onScreen = GetScreenPosition();
    return Tamo::Point(onScreen.x - x, onScreen.y - y);
}
