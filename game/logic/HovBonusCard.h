#pragma once
// One bonus card: an action, event or category bonus card with a kind (0..15) and a
// value, a face and a back, a hover lift, a selection frame while its seat may play
// it, and animated moves to a stack or onto a score card.
#include "game/logic/BonusKinds.h"
#include "game/logic/HovPiece.h"

namespace Tamo {
class Graphics;
class Image;
class MemoryImage;
}  // namespace Tamo

class HovBonusCardList;
class HovPictureHost;
class HovScoreCard;
class HovTableHost;

class HovBonusCard : public HovPiece {
public:
    static constexpr int kFaceCount = 16;
    // The kind of no card, for a stack.
    static constexpr int kNoKind = HovBonusKinds::kNone;

    // The host is the running game's (none in tests that need no table).
    HovBonusCard(int kind, int value, HovTableHost* host = nullptr);
    ~HovBonusCard() override;

    // ---- Class resources ----
    static int CountResources(bool fixed, bool level);
    static bool LoadResources(HovPictureHost* app, bool fixed, bool level);
    static void FreeResources(bool level, bool fixed);
    // By kind + value: entries 0..5 the level's categories, 6..15 fixed.
    static Tamo::MemoryImage* BonusFacePictures[kFaceCount];
    static Tamo::MemoryImage* BonusBackPicture;
    // Taken from the back picture.
    static int BonusCardWidth;
    static int BonusCardHeight;

    // ---- Widget ----
    void Draw(Tamo::Graphics& g) override;
    void PaintOverlay(Tamo::Graphics& g) override;
    void MousePressedButton(int x, int y, int button, int clickCount) override;

    int GetKind() const { return Kind; }
    int GetValue() const { return Value; }
    int GetOwnerSeat() const { return OwnerSeat; }
    int GetPictureIndex() const { return Kind + Value; }
    bool IsFaceDown() const { return FaceDown; }
    void SetFaceDown(bool on) { FaceDown = on; }
    // -1 none: the card is disabled and lets the mouse through.
    void SetOwnerSeat(int seat);

    bool HasMoveTarget() const override;
    // Moves whose target takes the card on arrival; (x, y) are already reduced by the
    // screen position of the card's current parent.
    void MoveToList(HovBonusCardList* stack, int x, int y);
    void MoveToScoreCard(HovScoreCard* scoreCard, int x, int y);

protected:
    void ChooseSteps(float dx, float dy) override;
    bool HandOver() override;

private:
    int Kind;
    int Value;
    int OwnerSeat = -1;
    Tamo::Image* FacePicture = nullptr;
    Tamo::Image* BackPicture = nullptr;
    bool FaceDown = false;
    HovBonusCardList* TargetList = nullptr;
    HovScoreCard* TargetScoreCard = nullptr;
};
