/*
 * Turns a card id into deck, category and index, and draws, moves and hit-tests that card.
 * LoadResources copies the active level's tables and fills the shared pictures; this has to come
 * before cards are built, because the constructor reads the tables and keeps plain pointers to the
 * pictures. A move either ends at once or stores its target, which HandOver later passes the card
 * to. While a card is in flight, Draw leaves it to PaintOverlay, which paints it in the overlay
 * pass.
 */
#include "game/logic/HovCard.h"

#include <algorithm>
#include <cmath>

#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "game/logic/HovBoard.h"
#include "game/logic/HovCardArray.h"
#include "game/logic/HovCardList.h"
#include "game/logic/HovCheck.h"
#include "game/logic/HovGameHost.h"
#include "game/logic/HovGlobals.h"
#include "game/logic/HovLevel.h"
#include "game/logic/HovPlayer.h"
#include "game/logic/HovScoreCard.h"
#include "game/logic/TextFormat.h"
#include "game/logic/TextNumbers.h"
#include "game/logic/TextTable.h"

HovCategoryTables CategoryTables;

int HovCard::CardWidth = 0;
int HovCard::CardHeight = 0;
// The class owns the back and face pictures, while cards only borrow them. Cards must therefore
// not be drawn after a reload or FreeResources has deleted the pictures they took.
Tamo::MemoryImage* HovCard::CardBackPicture = nullptr;
std::vector<std::unique_ptr<Tamo::MemoryImage>> HovCard::CardFacePictures;

// The loops run over the full array sizes, not CategoryCount, so the level's getters must accept
// every index up to 5, 11 and 35.
void HovCategoryTables::CopyFrom(const HovLevel& level) {
    CategoryCount = level.GetCategoryCount();
    for (int c = 0; c < 6; ++c) {
        CardsPerCategory[c] = level.GetCategoryCards(c);
        SetSizes[c] = level.GetSetSize(c);
    }
    for (int i = 0; i < 12; ++i)
        CopiesPerDeck[i] = level.GetCopiesPerDeck(i);
    for (int i = 0; i < 36; ++i)
        CategoryRelations[i] = level.GetCategoryRelation(i);
    DeckSize = level.GetDeckSize();
}

// Subtracts each category's size until the rest fits. With sizes 5, 4 and 3, position 7 leaves 2
// after the first category and gives category 1, index 2. On failure both outputs keep their old
// values.
bool HovCategoryTables::Locate(int j, int& category, int& index) const {
    int r = j;
    for (int c = 0; c < 6; ++c) {
        if (r < CardsPerCategory[c]) {
            category = c;
            index = r;
            return true;
        }
        r -= CardsPerCategory[c];
    }
    return false;
}

// ---- Class resources ----

int HovCard::CountResources(bool back, bool faces) {
    // The faces are those of the active level, whose tables the load copies.
    const int deckSize =
        gActiveLevel != nullptr ? gActiveLevel->GetDeckSize() : CategoryTables.DeckSize;
    // This must equal the number of AdvanceLoadProgress calls in LoadResources: one for the back
    // and one for each card of both decks, including those without a picture.
    return (back ? 1 : 0) + (faces ? 2 * deckSize : 0);
}

bool HovCard::LoadResources(HovPictureHost* app, bool back, bool faces) {
    bool result = true;
    if (faces && gActiveLevel != nullptr)
        CategoryTables.CopyFrom(*gActiveLevel);
    if (back) {
        const std::string name = FormatText(HovTexts::kPathFormat, GetString(HovTexts::kCardFolder),
                                            GetString(HovTexts::kCardBackPicture));
        // The old back goes first, so a repeated load does not leak it; if the load fails, the
        // pointer is left null. A failure is reported and remembered in result, but loading
        // carries on.
        delete CardBackPicture;
        CardBackPicture = app->LoadGameImage(name, true, true);
        if (CardBackPicture == nullptr) {
            app->ShowGameErrorBox(FormatText(HovTexts::kFileLoadFailed, name));
            result = false;
        }
        app->AdvanceLoadProgress();
    }
    if (faces) {
        const HovCategoryTables& t = CategoryTables;
        // Clearing before resizing matters: resize alone would keep the previous level's pictures
        // in slots that this level leaves empty.
        CardFacePictures.clear();
        CardFacePictures.resize(static_cast<size_t>(2 * t.DeckSize));
        for (int deck = 0; deck < 2; ++deck) {
            for (int j = 0; j < t.DeckSize; ++j) {
                int c = 0;
                int k = 0;
                const bool found = t.Locate(j, c, k);
                HOV_EXPECT(found && c < t.CategoryCount, "a card id past the level's categories");
                // A category without copies in this deck keeps null slots, but the progress still
                // advances to match CountResources. The table is packed by the level's own
                // category count: with 5 categories, deck 1 and category 2 read entry 7.
                if (!found || t.CopiesPerDeck[deck * t.CategoryCount + c] == 0) {
                    app->AdvanceLoadProgress();
                    continue;
                }
                // For deck 0 the last character is the zero character, which ends the
                // name: the image loader then tries every picture extension.
                const std::string name =
                    FormatText(HovTexts::kCardFaceFormat, GetString(HovTexts::kCardFolder),
                               gActiveLevel->GetNumber() + 1, gActiveLevel->GetCardImageName(c),
                               k + 1, deck == 1 ? 'h' : 0);
                Tamo::MemoryImage* picture = app->LoadGameImage(name, true, true);
                if (picture == nullptr) {
                    app->ShowGameErrorBox(FormatText(HovTexts::kFileLoadFailed, name));
                    result = false;
                } else {
                    // The slot number is the card id, which lets the constructor look up its face
                    // directly. With 40 cards in a deck, position 3 of deck 1 goes to slot 43.
                    CardFacePictures[static_cast<size_t>(deck * t.DeckSize + j)].reset(picture);
                    if (CardWidth == 0 || CardHeight == 0) {
                        CardWidth = picture->Width();
                        CardHeight = picture->Height();
                    }
                }
                app->AdvanceLoadProgress();
            }
        }
    }
    return result;
}

void HovCard::FreeResources(bool back, bool faces) {
    if (faces)
        CardFacePictures.clear();
    if (back) {
        delete CardBackPicture;
        CardBackPicture = nullptr;
    }
}

// ---- The card ----

HovCard::HovCard(int id, HovTableHost* host) : HovPiece(host), Id(id) {
    const HovCategoryTables& t = CategoryTables;
    HOV_EXPECT(id >= 0 && id < 2 * t.DeckSize, "a card id outside both decks");
    // With a deck size of 40, id 57 belongs to deck 1 and is looked up as position 17 there.
    Deck = id < t.DeckSize ? 0 : 1;
    // An id that no category covers falls back to the first card of category 0, so the fields stay
    // usable as indexes.
    if (!t.Locate(id - Deck * t.DeckSize, Category, Index)) {
        Category = 0;
        Index = 0;
    }
    // Without loaded faces, or for an empty slot, FacePicture stays null; PaintOverlay tests for
    // that before drawing.
    if (id >= 0 && static_cast<size_t>(id) < CardFacePictures.size())
        FacePicture = CardFacePictures[static_cast<size_t>(id)].get();
    BackPicture = CardBackPicture;
    ShowFace(FacePicture);
}

HovCard::~HovCard() {
    // None of these objects belongs to the card, so the pointers are only cleared.
    TargetList = nullptr;
    TargetRow = nullptr;
    TargetScoreCard = nullptr;
    Owner = nullptr;
    MarkOwner = nullptr;
    FacePicture = nullptr;
    BackPicture = nullptr;
}

void HovCard::SetSelectionNumber(int n) {
    SelectionNumber = n;
    SetDisabled(n == -1);
    mouseVisible = n != -1;
}

void HovCard::SetTab(bool on) {
    HasTabFlag = on;
    mouseInsets.top = on ? -33 : 0;
}

bool HovCard::HasMoveTarget() const {
    return TargetList != nullptr || TargetRow != nullptr || TargetScoreCard != nullptr;
}

void HovCard::ChooseSteps(float dx, float dy) {
    // Works in units of 9 pixels. From 60 units on, each unit is one step; shorter moves get 10
    // steps plus a share of 50, so the two rules meet at 60. A distance of 270 gives 30 units and
    // 35 steps, and 900 gives 100, before gMoveFactor scales them.
    const int r = static_cast<int>(std::sqrt(dx * dx + dy * dy) / 9.0f);
    const int n = r >= 60 ? r : 10 + static_cast<int>(static_cast<float>(r) / 60.0f * 50.0f);
    // At least one step is kept, because a small factor could round to 0 and the divisions below
    // would fail.
    const int steps = std::max(1, static_cast<int>(static_cast<float>(n) * gMoveFactor));
    StepX = dx / static_cast<float>(steps);
    StepY = dy / static_cast<float>(steps);
}

// Each target is cleared before the receiver is called, so the card no longer reports that target
// from HasMoveTarget while it is being taken over. One call serves one target; false means there
// was none.
bool HovCard::HandOver() {
    if (HovCardList* list = TargetList) {
        TargetList = nullptr;
        list->AddCard(this, TargetAtTop);
        return true;
    }
    if (HovCardArray* row = TargetRow) {
        TargetRow = nullptr;
        row->PutCard(this, TargetSlot);
        return true;
    }
    if (HovScoreCard* scoreCard = TargetScoreCard) {
        TargetScoreCard = nullptr;
        scoreCard->AddCard(this);
        return true;
    }
    return false;
}

// When BeginMoveTo returns true the list takes the card right away and no target is stored, which
// would otherwise hand it over a second time. If not, the list and the end to add at wait for
// HandOver. The other two moves follow the same pattern.
void HovCard::MoveToList(HovCardList* list, int toX, int toY, bool atTop) {
    if (BeginMoveTo(*list, toX, toY)) {
        list->AddCard(this, atTop);
        return;
    }
    TargetList = list;
    TargetAtTop = atTop;
}

void HovCard::MoveToArraySlot(HovCardArray* row, int slot, int toX, int toY) {
    if (BeginMoveTo(*row, toX, toY)) {
        row->PutCard(this, slot);
        return;
    }
    TargetRow = row;
    TargetSlot = slot;
}

void HovCard::MoveToScoreCard(HovScoreCard* scoreCard, int toX, int toY) {
    if (BeginMoveTo(*scoreCard, toX, toY)) {
        scoreCard->AddCard(this);
        return;
    }
    TargetScoreCard = scoreCard;
}

// ---- Drawing ----

void HovCard::DrawOwnerTab(Tamo::Graphics& g) {
    // Seats carry no mark until the seats are complete; nothing to draw then.
    Tamo::Image* mark = Owner != nullptr ? Owner->GetOwnerMark() : nullptr;
    if (mark == nullptr)
        return;
    const int mw = mark->Width();
    const int mh = mark->Height();
    HovBoard* board = Host != nullptr ? Host->GetBoard() : nullptr;
    if (!Revealing || board == nullptr) {
        // The mark lies above the card, at negative y when there is no lift, so the clip has to
        // move there before drawing. Its lower edge stays 3 pixels above the card's top.
        g.SetClipRect(TabX, Lift - mh - 3, mw, mh);
        g.DrawImage(mark, TabX, Lift - mh - 3);
    } else {
        const int w = static_cast<int>(static_cast<float>(mw) * board->CardRevealScale());
        const int h = static_cast<int>(static_cast<float>(mh) * board->CardRevealOffset());
        // Keeps the scaled mark centred on its normal place: a mark 30 wide scaled to 15 starts 7
        // pixels further right.
        const int tx = (mw - w) / 2 + TabX;
        const int ty = (mh - h) / 2 + Lift - mh - 3;
        g.SetClipRect(tx, ty, w, h);
        if (!board->IsCardRevealFlipping()) {
            g.DrawImageScaled(mark, tx, ty, w, h);
        } else {
            // Without a MarkOwner there is nothing to fade to, so the old mark is just drawn
            // mirrored. It also means that MarkOwner is not null in the branch that uses it below.
            const float a = MarkOwner != nullptr ? board->CardRevealAlpha() : 0.0f;
            if (a == 0.0f) {
                g.DrawImageScaledMirrored(mark, tx, ty, w, h);
            } else {
                g.SetTintImages(true);
                // Cross-fades the two marks with an overlap: the old one is gone at 0.75 and the
                // new one starts at 0.25. At 0.5 both have an alpha of 85.
                if (a < 0.75f) {
                    g.SetColor(
                        Tamo::Color(255, 255, 255, static_cast<int>((0.75f - a) * 255.0f / 0.75f)));
                    g.DrawImageScaledMirrored(mark, tx, ty, w, h);
                }
                Tamo::Image* next = MarkOwner->GetOwnerMark();
                if (a > 0.25f && next != nullptr) {
                    g.SetColor(
                        Tamo::Color(255, 255, 255, static_cast<int>((a - 0.25f) * 255.0f / 0.75f)));
                    g.DrawImageScaledMirrored(next, tx, ty, w, h);
                }
                // Tinting is switched off again so that the card picture drawn next does not take
                // on the fading colour.
                g.SetTintImages(false);
            }
        }
    }
    // Restores the clip to the card's own box for the drawing that follows in Draw.
    g.SetClipRect(0, 0, width, height);
}

void HovCard::Draw(Tamo::Graphics& g) {
    // A card on top or in flight is painted solely by the overlay pass; drawing it here as well
    // would show it twice.
    if (DrawOnTop || (!AtRest && HasMoveTarget())) {
        QueueOverlay(2);
        return;
    }
    if (HasTabFlag)
        DrawOwnerTab(g);
    Tamo::Image* picture = FaceDown ? BackPicture : FacePicture;
    DrawPicture(g, picture, SelectionNumber != -1);
    if (SelectionNumber != -1) {
        g.SetColor(SelectionFrameColor(Host, Highlighted));
        DrawLargeSelectionFrame(g, width - 2, height - 2, Lift);
    }
}

// Draws at OverlayOffset instead of the card's own origin. The selection frame and the reveal
// animation are left out, so a card drawn this way shows just its plain mark and picture.
void HovCard::PaintOverlay(Tamo::Graphics& g) {
    const Tamo::Point offset = OverlayOffset();
    if (HasTabFlag) {
        Tamo::Image* mark = Owner != nullptr ? Owner->GetOwnerMark() : nullptr;
        if (mark != nullptr)
            g.DrawImage(mark, offset.x + TabX, offset.y + Lift - mark->Height() - 3);
    }
    Tamo::Image* picture = FaceDown ? BackPicture : FacePicture;
    if (picture != nullptr)
        g.DrawImage(picture, offset.x, offset.y + Lift);
}

void HovCard::MousePressedButton(int, int, int, int) {
    // With no seat on turn the click is ignored.
    if (HovPlayer* seat = SeatOnTurn())
        seat->OnCardClicked(this);
}

bool HovCard::HitTestPoint(int px, int py) {
    // SetTab raises the hit area across the card's whole width; this narrows the raised strip to
    // the mark. With TabX at 10, columns 10 to 40 hit and the rest of the strip does not.
    if (HasTabFlag && py < 0)
        return TabX <= px && px <= TabX + 30;
    return true;
}

// ---- Selection frames ----

namespace {

struct FrameLine {
    int x1, y1, x2, y2;
};

// Fills the four bars, then draws each corner line of the top-left corner in all
// four corners: mirrored across the box's width, its height, and both.
template <size_t N>
void DrawFrame(Tamo::Graphics& g, int w, int h, int L, int inset, int sideInset,
               const FrameLine (&corner)[N]) {
    // The top and bottom bars are 3 pixels thick and the side bars 1, all just outside the box.
    // The insets leave the corners open for the corner lines.
    g.FillRect(inset, L - 3, w - 2 * inset, 3);
    g.FillRect(inset, L + h, w - 2 * inset, 3);
    g.FillRect(-1, L + sideInset, 1, h - 2 * sideInset);
    g.FillRect(w, L + sideInset, 1, h - 2 * sideInset);
    // Column -1 maps to w, where the right bar stands. mirrorY takes a y that already includes L:
    // with L 5 and h 100, row 4 above the box maps to row 105 below it.
    auto mirrorX = [w](int v) { return w - 1 - v; };
    auto mirrorY = [h, L](int v) { return 2 * L + h - 1 - v; };
    for (const FrameLine& l : corner)
        g.DrawLine(l.x1, L + l.y1, l.x2, L + l.y2);
    for (const FrameLine& l : corner)
        g.DrawLine(mirrorX(l.x1), L + l.y1, mirrorX(l.x2), L + l.y2);
    for (const FrameLine& l : corner)
        g.DrawLine(l.x1, mirrorY(L + l.y1), l.x2, mirrorY(L + l.y2));
    for (const FrameLine& l : corner)
        g.DrawLine(mirrorX(l.x1), mirrorY(L + l.y1), mirrorX(l.x2), mirrorY(L + l.y2));
}

}  // namespace

void HovCard::DrawLargeSelectionFrame(Tamo::Graphics& g, int w, int h, int L) {
    // Corner lines relative to the top edge L.
    static constexpr FrameLine kCorner[] = {
        {-1, 2, 3, -2}, {0, 2, 3, -1}, {1, 2, 2, 1}, {0, 3, 0, 4}, {3, 0, 4, 0}};
    // The bars start 4 columns and 3 rows in from the corner, and the slanted lines close that
    // gap; changing an inset means changing the corner lines too.
    DrawFrame(g, w, h, L, 4, 3, kCorner);
    g.DrawLine(w - 3, L + h, w, L + h - 3);
}

void HovCard::DrawSmallSelectionFrame(Tamo::Graphics& g, int w, int h, int L) {
    static constexpr FrameLine kCorner[] = {{-1, 0, 1, -2}, {0, 0, 1, -1}, {0, 1, 1, 0}};
    // The smaller insets of 2 and 1 go with the three shorter corner lines.
    DrawFrame(g, w, h, L, 2, 1, kCorner);
}
