// Interim drawing of the card table: the table picture with the title, the goal
// lines and the status line, no effects and no tool tips, and backdrops that show
// and hide at once. The table's drawing sources (HovBoardDraw.cpp) replace this file.
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/graphics/fonts/Font.h"
#include "framework/util/Color.h"
#include "game/logic/HovBackdrop.h"
#include "game/logic/HovBoard.h"
#include "game/logic/HovGlobals.h"
#include "game/logic/HovLevel.h"
#include "game/logic/TextFormat.h"

// A request made while InvalidateGuard is set is dropped and not kept for later, so whoever clears
// the guard must ask again if something changed meanwhile.
void HovBoard::Invalidate() {
    if (!InvalidateGuard)
        HovToolTipScreen::Invalidate();
}

// State 2 draws just the static part, without the picture beneath it or the status line. In state
// 1 the snapshot stands in for both picture and static part; otherwise both are drawn live. The
// status line comes last because its text changes during play.
void HovBoard::Draw(Tamo::Graphics& g) {
    // Once the end countdown has dropped below kResultsAt the table paints nothing; state 2 is
    // exempt.
    if (SnapshotState != 2 && Phase == kPhaseGameOver && EndTimer < kResultsAt)
        return;
    if (SnapshotState == 2) {
        DrawStaticPart(g);
        return;
    }
    if (SnapshotState == 1 && Snapshot != nullptr)
        g.DrawImage(Snapshot, 0, 0);
    else if (TablePicture != nullptr)
        g.DrawImage(TablePicture, 0, 0);
    if (SnapshotState != 1)
        DrawStaticPart(g);
    DrawStatusBox(g);
}

void HovBoard::DrawStatusBox(Tamo::Graphics& g) {
    if (StatusText.empty() || StatusFont == nullptr)
        return;
    // The comparison is made at drawing time, so several changes between two draws start one
    // flash. Update takes 5 off per step, which brings 255 to zero in 51 updates.
    if (StatusText != ShownStatusText)
        StatusFlash = 255;
    const int w = StatusFont->StringWidth(StatusText);
    g.SetFont(StatusFont);
    g.SetColor(Tamo::Color(0, 0, 0));
    // The line is centred on x = 243: a text 100 wide starts at 193.
    g.DrawString(StatusText, 243 - w / 2, StatusFont->Ascent() + 252);
    ShownStatusText = StatusText;
}

void HovBoard::DrawStaticPart(Tamo::Graphics& g) {
    HovLevel* level = gActiveLevel;
    if (level == nullptr)
        return;
    g.SetColor(Tamo::Color(0, 0, 0));
    if (GoalFont != nullptr) {
        const std::string title = FormatText(441, level->GetIndex() + 1, level->GetName());
        g.SetFont(GoalFont);
        g.DrawString(title, (width - GoalFont->StringWidth(title)) / 2, GoalFont->Ascent() + 4);
        // A lone goal line sits 9 lower, at ascent + 565 instead of 556, nearer the middle of the
        // space for two lines.
        const int y1 = GoalFont->Ascent() + 556 + (GoalText2.empty() ? 9 : 0);
        g.DrawString(GoalText1, 232 - GoalFont->StringWidth(GoalText1) / 2, y1);
        g.DrawString(GoalText2, 232 - GoalFont->StringWidth(GoalText2) / 2,
                     GoalFont->Ascent() + 571);
    }
}

void HovBoard::PaintOverlay(Tamo::Graphics& g) {
    HovToolTipScreen::PaintOverlay(g);
}

void HovBoard::PaintEmptyPileNotice(Tamo::Graphics&) {}

void HovBoard::DrawParticles(Tamo::Graphics&) {}

void HovBoard::RenderSnapshot() {
    // No picture is rendered here; state 0 makes Draw go on painting the table live.
    SnapshotState = 0;
}

bool HovBoard::GetToolTip(int, int, std::string&, int&, bool&) {
    return false;
}

void HovBoard::ButtonClick(int) {
    // The button number is ignored: a click opens the menu unless the game is over or paused.
    if (Phase == kPhaseGameOver || PauseCounter != 0)
        return;
    App->PlayGameSound(1);
    App->ShowMenuScreen(true);
}

void HovBoard::StepParticles() {
    // DrawParticles paints nothing here, so the list is emptied on each step to keep it from
    // growing.
    Effects.clear();
}

void HovBoard::RunRowEffect() {}

void HovBackdrop::Update() {
    Tamo::Widget::Update();
    // A hide finishes within one update. ResolveCompletedProjects waits for the payout backdrop to
    // become invisible before it lays out another bed, so the flag must lead to SetVisible(false).
    if (Hiding) {
        Hiding = false;
        Alpha = 0;
        SetVisible(false);
    } else if (visible) {
        Alpha = kFullAlpha;
    }
}

void HovBackdrop::Draw(Tamo::Graphics& g) {
    g.SetColor(Tamo::Color(0, 0, 0, Alpha));
    g.FillRect(1, 1, width - 2, height - 2);
}
