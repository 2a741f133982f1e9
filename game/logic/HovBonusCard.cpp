/*
 * Loads the shared bonus card pictures and runs a single card from creation through drawing and
 * clicks to its hand-over to a stack or score card. The pictures sit in static tables that own
 * them; a card only copies the pointers when built, so LoadResources has to run before cards are
 * created. A move either ends at once or stores a target, which HandOver later uses to deliver the
 * card.
 */
#include "game/logic/HovBonusCard.h"

#include <algorithm>
#include <cmath>

#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "game/logic/BonusKinds.h"
#include "game/logic/HovBoard.h"
#include "game/logic/HovBonusCardList.h"
#include "game/logic/HovCard.h"
#include "game/logic/HovCheck.h"
#include "game/logic/HovGameHost.h"
#include "game/logic/HovGlobals.h"
#include "game/logic/HovLevel.h"
#include "game/logic/HovPlayer.h"
#include "game/logic/HovScoreCard.h"
#include "game/logic/TextFormat.h"
#include "game/logic/TextNumbers.h"
#include "game/logic/TextTable.h"

namespace {

constexpr int kFirstFixedKind = HovBonusKinds::kCategoryLimit;

// The kinds a part of the pictures covers: the level part 0..5, the fixed part 6..15.
int FirstKind(bool level) {
    return level ? 0 : kFirstFixedKind;
}
int EndKind(bool fixed) {
    return fixed ? HovBonusCard::kFaceCount : kFirstFixedKind;
}

}  // namespace

Tamo::MemoryImage* HovBonusCard::BonusFacePictures[kFaceCount] = {};
Tamo::MemoryImage* HovBonusCard::BonusBackPicture = nullptr;
int HovBonusCard::BonusCardWidth = 0;
int HovBonusCard::BonusCardHeight = 0;

int HovBonusCard::CountResources(bool fixed, bool level) {
    // With faces 0 to 15, both parts give 1 + 16 = 17, the fixed part alone 1 + 10 = 11, the level
    // part alone 6, and neither 0.
    return (fixed ? 1 : 0) + std::max(0, EndKind(fixed) - FirstKind(level));
}

bool HovBonusCard::LoadResources(HovPictureHost* app, bool fixed, bool level) {
    bool result = true;
    // A failed load shows its error box and yields null, but loading goes on, so one call can
    // report several missing files and still return false.
    auto load = [app, &result](const std::string& name) {
        Tamo::MemoryImage* picture = app->LoadGameImage(name, true, true);
        if (picture == nullptr) {
            app->ShowGameErrorBox(FormatText(HovTexts::kFileLoadFailed, name));
            result = false;
        }
        return picture;
    };
    if (fixed) {
        delete BonusBackPicture;
        BonusBackPicture = load(FormatText(HovTexts::kPathFormat, GetString(HovTexts::kBonusFolder),
                                           GetString(HovTexts::kBonusBackPicture)));
        // The card size comes from the first back picture that loads; FreeResources leaves it set,
        // so later loads keep it.
        if (BonusBackPicture != nullptr && (BonusCardWidth == 0 || BonusCardHeight == 0)) {
            BonusCardWidth = BonusBackPicture->Width();
            BonusCardHeight = BonusBackPicture->Height();
        }
        app->AdvanceLoadProgress();
    }
    // A level without category bonus cards loads none of their pictures.
    const bool levelPart =
        level && gActiveLevel != nullptr && gActiveLevel->GetBonusCardsPerCategory() != 0;
    const int categories = gActiveLevel != nullptr ? gActiveLevel->GetCategoryCount() : 0;
    for (int i = FirstKind(levelPart); i < EndKind(fixed); ++i) {
        std::string name;
        // With 4 categories, kinds 0 to 3 load from the level's pictures, 4 and 5 are skipped, and
        // 6 onwards use the number 0 in place of a level number. Without an active level
        // categories is 0, so this branch never touches the null pointer.
        if (i < categories)
            name = FormatText(HovTexts::kBonusFaceFormat, GetString(HovTexts::kBonusFolder),
                              gActiveLevel->GetNumber() + 1, gActiveLevel->GetCardImageName(i));
        else if (i < kFirstFixedKind)
            continue;
        else
            name = FormatText(HovTexts::kBonusFaceFormat, GetString(HovTexts::kBonusFolder), 0,
                              GetString(HovTexts::kCardFolder + i));
        // Frees the picture of an earlier load. Cards built before this still hold the old pointer
        // and must not be drawn again.
        delete BonusFacePictures[i];
        BonusFacePictures[i] = load(name);
        app->AdvanceLoadProgress();
    }
    return result;
}

// The flags come in the opposite order to LoadResources, and as both are bool the compiler won't
// notice a swap. Entries are nulled so that a later load or free can delete them again harmlessly.
void HovBonusCard::FreeResources(bool level, bool fixed) {
    for (int i = FirstKind(level); i < EndKind(fixed); ++i) {
        delete BonusFacePictures[i];
        BonusFacePictures[i] = nullptr;
    }
    if (fixed) {
        delete BonusBackPicture;
        BonusBackPicture = nullptr;
    }
}

HovBonusCard::HovBonusCard(int kind, int value, HovTableHost* host)
    : HovPiece(host), Kind(kind), Value(value) {
    HOV_EXPECT(kind >= 0 && kind + value >= 0 && kind + value < kFaceCount,
               "a bonus card whose kind and value name no face");
    // The sum picks the face: kind 6 with value 3 shows face 9.
    const int face = kind + value;
    if (face >= 0 && face < kFaceCount)
        FacePicture = BonusFacePictures[face];
    BackPicture = BonusBackPicture;
    ShowFace(FacePicture);
}

HovBonusCard::~HovBonusCard() {
    TargetList = nullptr;
    TargetScoreCard = nullptr;
    FacePicture = nullptr;
    BackPicture = nullptr;
}

// Seat -1 means no owner: the card is disabled, ignores the mouse and is drawn without a selection
// frame.
void HovBonusCard::SetOwnerSeat(int seat) {
    OwnerSeat = seat;
    SetDisabled(seat == -1);
    mouseVisible = seat != -1;
}

bool HovBonusCard::HasMoveTarget() const {
    return TargetList != nullptr || TargetScoreCard != nullptr;
}

void HovBonusCard::ChooseSteps(float dx, float dy) {
    const float d = std::sqrt(dx * dx + dy * dy);
    // Short moves go at 5 pixels a step whatever the game speed.
    if (d < 30.0f) {
        StepX = 5.0f * dx / d;
        StepY = 5.0f * dy / d;
        return;
    }
    // Longer moves take the same number of steps whatever the distance: at a factor of 1, 200
    // pixels become 50 steps of 4. The minimum of 1 prevents a division by zero for tiny factors.
    const int steps = std::max(1, static_cast<int>(gMoveFactor * 50.0f));
    StepX = dx / static_cast<float>(steps);
    StepY = dy / static_cast<float>(steps);
}

bool HovBonusCard::HandOver() {
    if (HovBonusCardList* stack = TargetList) {
        // The target is cleared first, so the card no longer counts as moving to it while the
        // stack takes it in.
        TargetList = nullptr;
        stack->AddCard(this, true);
        return true;
    }
    if (HovScoreCard* scoreCard = TargetScoreCard) {
        TargetScoreCard = nullptr;
        scoreCard->AddBonusCard(this);
        return true;
    }
    return false;
}

void HovBonusCard::MoveToList(HovBonusCardList* stack, int toX, int toY) {
    // True means there is nothing to wait for, so the card is added immediately and no target is
    // stored.
    if (BeginMoveTo(*stack, toX, toY)) {
        stack->AddCard(this, true);
        return;
    }
    TargetList = stack;
}

void HovBonusCard::MoveToScoreCard(HovScoreCard* scoreCard, int toX, int toY) {
    if (BeginMoveTo(*scoreCard, toX, toY)) {
        scoreCard->AddBonusCard(this);
        return;
    }
    TargetScoreCard = scoreCard;
}

void HovBonusCard::Draw(Tamo::Graphics& g) {
    // A card on its way to a target is left to PaintOverlay instead of being painted here.
    if (!AtRest && HasMoveTarget()) {
        QueueOverlay(2);
        return;
    }
    DrawPicture(g, FaceDown ? BackPicture : FacePicture, OwnerSeat != -1);
    if (OwnerSeat != -1) {
        g.SetColor(SelectionFrameColor(Host, Highlighted));
        HovCard::DrawSmallSelectionFrame(g, width - 2, height - 2, Lift);
    }
}

void HovBonusCard::PaintOverlay(Tamo::Graphics& g) {
    Tamo::Image* picture = FaceDown ? BackPicture : FacePicture;
    if (picture == nullptr)
        return;
    const Tamo::Point offset = OverlayOffset();
    g.DrawImage(picture, offset.x, offset.y + Lift);
}

void HovBonusCard::MousePressedButton(int, int, int, int) {
    // The click goes to the seat on turn, not to the card's owner, and is dropped when there is
    // none.
    if (HovPlayer* seat = SeatOnTurn())
        seat->OnBonusCardClicked(this);
}
