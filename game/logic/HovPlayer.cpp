/*
 * Runs one seat at the card table: its portrait, name plate and turn highlight, and the card
 * containers it holds as child widgets. LoadResources fills the pictures and the font that the
 * seats share; SetupPlayer then binds a seat to a board and creates its containers, and
 * ReleasePiles undoes that, also from the destructor. A computer seat keeps its bonus cards in one
 * mixed pile, a human seat in separate piles added per kind, and LocateBonusCard runs one
 * numbering through them. Update moves the highlight level that Draw paints.
 */
#include "game/logic/HovPlayer.h"

#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/graphics/fonts/ImageFont.h"
#include "framework/util/Color.h"
#include "framework/util/Rect.h"
#include "game/logic/GameModes.h"
#include "game/logic/HovBoard.h"
#include "game/logic/HovBonusCard.h"
#include "game/logic/HovBonusCardList.h"
#include "game/logic/HovCard.h"
#include "game/logic/HovCardArray.h"
#include "game/logic/HovCardList.h"
#include "game/logic/HovCheck.h"
#include "game/logic/HovGameHost.h"
#include "game/logic/HovGlobals.h"
#include "game/logic/HovLevel.h"
#include "game/logic/HovLookups.h"
#include "game/logic/HovPiece.h"
#include "game/logic/HovPileOrder.h"
#include "game/logic/HovScoreCard.h"
#include "game/logic/TextFormat.h"
#include "game/logic/TextNumbers.h"
#include "game/logic/TextTable.h"
#include "game/widgets/PlaceKeeping.h"

namespace {

// The frame, the name plate's light and the turn highlight share one yellow.
constexpr int kGlowRed = 235;
constexpr int kGlowGreen = 240;
constexpr int kGlowBlue = 31;
// The top is 41 steps of 6, so a full fade in or out takes 41 updates.
constexpr int kHighlightTop = 246;
constexpr int kHighlightStep = 6;

// Places in the seat's coordinates, in the order PlaceNewPile tries them. Both tables list the
// same nine places, but kind piles start in the row at y 115 and category piles in the row at y
// 181, so the two sorts mix only once a row is full.
constexpr int kKindPilePlaces[HovPlayer::kPilePlaces][2] = {{105, 115}, {193, 115}, {281, 115},
                                                            {17, 115},  {105, 181}, {193, 181},
                                                            {281, 181}, {17, 181},  {377, 37}};
constexpr int kCategoryPilePlaces[HovPlayer::kPilePlaces][2] = {{105, 181}, {193, 181}, {281, 181},
                                                                {17, 181},  {17, 115},  {281, 115},
                                                                {193, 115}, {105, 115}, {377, 37}};

// Null is let through because a seat does not have every container: a human seat, for one, gets no
// BonusPile from SetupPlayer.
void Release(HovTableHost* host, Tamo::Widget* widget) {
    if (widget != nullptr)
        HovPileOrder::Discard(host, widget);
}

}  // namespace

// Borrowed from the application's font table, unlike the pictures below, which the class deletes
// itself.
Tamo::Font* HovPlayer::NameFont = nullptr;
Tamo::Image* HovPlayer::OwnerMarkPictures[kPortraitCount] = {};
Tamo::MemoryImage* HovPlayer::NamePlatePicture = nullptr;
int HovPlayer::PortraitWidth = 0;
int HovPlayer::PortraitHeight = 0;

// A new seat starts inactive, so it is disabled and lets the mouse through until SetActive(true).
HovPlayer::HovPlayer() {
    SetActive(false);
}

HovPlayer::HovPlayer(int seatIndex, int kind, const std::string& name) : HovPlayer() {
    Name = name;
    SeatIndex = seatIndex;
    Kind = kind;
}

HovPlayer::~HovPlayer() {
    ReleasePiles();
}

// ---- Class resources ----

bool HovPlayer::LoadResources(HovPictureHost* app) {
    // A failure only clears this flag. The remaining files are still tried, and the progress still
    // advances once for the font and once per picture, so the count of load steps does not depend
    // on what fails.
    bool result = true;
    Tamo::ImageFont* font = app->GetFont(HovTexts::kNameFont);
    NameFont = font;
    // The profile reader trims names in it too.
    HovLookups::seatNameFont = font;
    if (NameFont == nullptr)
        result = false;
    app->AdvanceLoadProgress();
    const std::string folder = GetString(HovTexts::kSeatFolder);
    auto load = [&](const std::string& name) -> Tamo::MemoryImage* {
        Tamo::MemoryImage* image = app->LoadGameImage(name, true, true);
        if (image == nullptr) {
            app->ShowGameErrorBox(FormatText(HovTexts::kFileLoadFailed, name));
            result = false;
        }
        app->AdvanceLoadProgress();
        return image;
    };
    for (int i = 0; i < kPortraitCount; ++i) {
        Tamo::Image* portrait = load(FormatText(HovTexts::kPortraitFormat, folder, i + 1));
        HovLookups::portraits[i] = portrait;
        if (portrait != nullptr) {
            // The portrait loaded last sets the size with which Draw frames every seat, so the
            // portraits need one common size.
            PortraitWidth = portrait->Width();
            PortraitHeight = portrait->Height();
        }
    }
    for (int i = 0; i < kPortraitCount; ++i)
        OwnerMarkPictures[i] = load(FormatText(HovTexts::kOwnerMarkFormat, folder, i + 1));
    NamePlatePicture = load(FormatText(HovTexts::kNamePlatePicture, folder));
    if (NamePlatePicture != nullptr)
        NamePlatePicture->ConvertToPalette();
    // The levels screen draws its player's name on the plate too.
    HovLookups::namePlate = NamePlatePicture;
    return result;
}

// Seats keep plain pointers to these pictures, so this may run only when no seat will draw them
// again. Each pointer is cleared after its deletion, which makes a second call harmless. The font
// is only forgotten, not deleted.
void HovPlayer::FreeResources() {
    for (int i = 0; i < kPortraitCount; ++i) {
        delete HovLookups::portraits[i];
        HovLookups::portraits[i] = nullptr;
        delete OwnerMarkPictures[i];
        OwnerMarkPictures[i] = nullptr;
    }
    delete NamePlatePicture;
    NamePlatePicture = nullptr;
    HovLookups::namePlate = nullptr;
    NameFont = nullptr;
    HovLookups::seatNameFont = nullptr;
}

// ---- Life ----

HovGameHost* HovPlayer::TableHost() const {
    return BoundHost;
}

// Binds the seat to a board and builds its containers. The container pointers are overwritten
// without a look at their old values, so a seat that was set up before has to go through
// ReleasePiles first. The portrait, owner mark and badges are only pointed to, so they must
// outlive the seat's use of them.
void HovPlayer::SetupPlayer(const std::string& name, HovBoard* board, int seatIndex,
                            Tamo::Image* portrait, Tamo::Image* ownerMark, Tamo::Image* badge1,
                            Tamo::Image* badge2, int kind, bool linearMultipliers, bool sloppy,
                            bool novice, bool setMode, bool nameFlag) {
    Board = board;
    BoundHost = board != nullptr ? board->App : nullptr;
    Name = name;
    if (NameFont != nullptr) {
        // Characters are dropped from the end until the name fits the plate. The test for an empty
        // name ends the loop even if nothing fits, and without a font the name stays whole.
        while (!Name.empty() && NameFont->StringWidth(Name) > kNameWidth)
            Name.pop_back();
    }
    NameFlagText = GetString(nameFlag ? HovTexts::kHer : HovTexts::kHis);
    SeatIndex = seatIndex;
    Portrait = portrait;
    OwnerMark = ownerMark;
    Badge1 = badge1;
    Badge2 = badge2;
    // Copied once, so the active level has to be chosen before the seats are set up; without one
    // the seat plays the plain table.
    GameMode = gActiveLevel != nullptr ? gActiveLevel->GetGameMode() : HovGameModes::kPlainTable;
    Kind = kind;
    LinearMultipliers = linearMultipliers;
    SetMode = setMode;
    Novice = novice;
    if (sloppy)
        Sloppiness = 60;

    const bool human = IsHuman();
    HovGameHost* host = TableHost();
    // From here on ReleasePiles discards the containers; while this is false it merely drops the
    // pointers.
    ownsPiles = true;
    if (human) {
        Hand = new HovCardList(true, false, false, host);
        AddChild(Hand);
    } else {
        Hand = new HovCardList(true, true, true, host);
        AddChild(Hand);
        // The single pile for all of a computer seat's bonus cards. A human seat gets its piles
        // later, through AddBonusPileForKind and AddCategoryBonusPile.
        BonusPile = new HovBonusCardList(true, true, false, true, host);
        AddChild(BonusPile);
    }
    PendingPile = new HovBonusCardList(false, true, human, false, host);
    SecondPile = new HovBonusCardList(false, false, human, false, host);
    ScoreCard = new HovScoreCard(host, this, SetMode);
    Row = new HovCardArray(70, host);
    AddChild(PendingPile);
    AddChild(SecondPile);
    AddChild(ScoreCard);
    AddChild(Row);

    // The places are given only after AddChild, because adding keeps a child where it was on the
    // screen and would shift coordinates set earlier. PendingPile and SecondPile share one place
    // on purpose; the follower link below settles which is on top.
    if (human) {
        Hand->MoveTo(105, 12);
        PendingPile->MoveTo(15, 24);
        SecondPile->MoveTo(15, 24);
        ScoreCard->MoveTo(367, 100);
        Row->MoveTo(57, 123);
    } else {
        Hand->MoveTo(103, 65);
        BonusPile->MoveTo(103, 5);
        PendingPile->MoveTo(11, 50);
        SecondPile->MoveTo(11, 50);
        ScoreCard->MoveTo(193, 14);
        Row->MoveTo(5, 35);
    }
    // Drawn on top of the pending pile.
    PendingPile->SetFollower(SecondPile);
}

// Takes the seat back to its unbound state. Afterwards the pointers are null and the lists empty,
// so the destructor may safely call it again after an earlier release.
void HovPlayer::ReleasePiles() {
    // The containers are unhooked before they are discarded, so the seat keeps no child that is
    // about to go.
    RemoveAllChildren(false, false);
    CardInFlight = nullptr;
    if (!ownsPiles) {
        // A bare seat borrows what its test gave it.
        Hand = nullptr;
        BonusPile = PendingPile = SecondPile = nullptr;
        ScoreCard = nullptr;
        Row = nullptr;
        KindPiles.clear();
        CategoryPiles.clear();
    }
    ownsPiles = false;
    // Read while BoundHost is still set; it is cleared at the very end. Without a host, Discard
    // would delete each container at once and could not make the board forget it.
    HovGameHost* host = TableHost();
    Release(host, Hand);
    Release(host, BonusPile);
    // The link is cut before either pile goes, so the pending pile is not left pointing at a
    // discarded follower.
    if (PendingPile != nullptr)
        PendingPile->SetFollower(nullptr);
    Release(host, PendingPile);
    Release(host, SecondPile);
    for (HovBonusCardList* pile : KindPiles)
        Release(host, pile);
    for (HovBonusCardList* pile : CategoryPiles)
        Release(host, pile);
    Release(host, ScoreCard);
    Release(host, Row);
    Hand = nullptr;
    BonusPile = nullptr;
    PendingPile = nullptr;
    SecondPile = nullptr;
    ScoreCard = nullptr;
    Row = nullptr;
    KindPiles.clear();
    CategoryPiles.clear();
    Portrait = nullptr;
    OwnerMark = nullptr;
    Badge1 = nullptr;
    Badge2 = nullptr;
    Board = nullptr;
    BoundHost = nullptr;
}

// ---- Accessors ----

std::string HovPlayer::GetDisplayName(bool capital) const {
    // The human is addressed with the text table's word for "you", in the capitalised form at the
    // start of a sentence; the seat's own name is not used here.
    if (IsHuman())
        return GetString(capital ? HovTexts::kYouCapital : HovTexts::kYou);
    return Name;
}

int HovPlayer::GetHandCount() const {
    return Hand != nullptr ? Hand->GetCount() : 0;
}

// Null for a position outside the hand. A seat without a hand counts 0 cards, so the range check
// also protects the Hand pointer.
HovCard* HovPlayer::GetHandCard(int n) const {
    return n >= 0 && n < GetHandCount() ? Hand->GetCard(n) : nullptr;
}

HovCard* HovPlayer::TakeHandCard(int n) {
    return n >= 0 && n < GetHandCount() ? Hand->TakeCard(n) : nullptr;
}

void HovPlayer::ClearHandNumbers() {
    if (Hand != nullptr)
        Hand->NumberCards(false);
}

HovCard* HovPlayer::TakeRowSlotCard(int n) {
    return Row != nullptr ? Row->TakeCard(n) : nullptr;
}

// The score card, once there is one, is the source of the score; the stored Score answers only for
// a seat without a card.
int HovPlayer::GetScore() const {
    return ScoreCard != nullptr ? ScoreCard->GetFinalScore() : Score;
}

// The three settings change together: an inactive seat is disabled and also transparent to the
// mouse, so a click on it does not count as a click on the seat.
void HovPlayer::SetActive(bool active) {
    Active = active;
    mouseVisible = active;
    SetDisabled(!active);
}

int HovPlayer::FindSetInHand(int& count) const {
    // Cleared first, so a caller that gets -1 for a missing hand or score card also reads a count
    // of 0.
    count = 0;
    if (Hand == nullptr || ScoreCard == nullptr)
        return -1;
    return Hand->FindSet(ScoreCard, count);
}

bool HovPlayer::MeetsEndCondition() const {
    // Below the level's threshold the condition is not met, whatever the seat has scored: progress
    // 2 with threshold 3 gives false. The comparison is unsigned, so a progress of -1 becomes the
    // largest value and is not held back.
    if (gActiveLevel != nullptr &&
        static_cast<unsigned>(gActiveLevel->GetProgress()) <
            static_cast<unsigned>(gActiveLevel->GetScoringProgressThreshold()))
        return false;
    if (ScoreCard == nullptr)
        return false;
    // Every category has to pass, and the first that does not settles the answer.
    for (int c = 0; c < CategoryTables.CategoryCount; ++c) {
        const unsigned deck0 = ScoreCard->GetCounter(0, c);
        const unsigned deck1 = ScoreCard->GetCounter(1, c);
        if (SetMode) {
            // A category without a set size of its own needs all its cards. The need must be met
            // within one deck: with a size of 3, counters of 2 and 2 fail although they add up to
            // 4, while 3 and 0 pass.
            const int size = CategoryTables.SetSizes[c] > 0 ? CategoryTables.SetSizes[c]
                                                            : CategoryTables.CardsPerCategory[c];
            const unsigned need = static_cast<unsigned>(size);
            if (deck0 < need && deck1 < need)
                return false;
        } else if (deck0 + deck1 == 0) {
            return false;
        }
    }
    return true;
}

// ---- Bonus piles ----

HovBonusCardList* HovPlayer::GetBonusPile(int kind) const {
    // A computer seat's one pile is returned whatever kind is asked for, so the caller cannot take
    // its cards to be of that kind.
    if (!IsHuman())
        return BonusPile;
    // Kind piles are searched before category piles, so a kind found in both lists gives the kind
    // pile. Null means that no pile was added for it.
    for (HovBonusCardList* pile : KindPiles) {
        if (pile != nullptr && pile->GetKind() == kind)
            return pile;
    }
    for (HovBonusCardList* pile : CategoryPiles) {
        if (pile != nullptr && pile->GetKind() == kind)
            return pile;
    }
    return nullptr;
}

int HovPlayer::CountBonusCards() const {
    int count = BonusPile != nullptr ? BonusPile->GetCount() : 0;
    if (IsHuman()) {
        for (const auto* piles : {&KindPiles, &CategoryPiles}) {
            for (HovBonusCardList* pile : *piles)
                count += pile != nullptr ? pile->GetCount() : 0;
        }
    }
    return count;
}

int HovPlayer::CountBonusCardsOfKind(int kind) const {
    // A human pile stands for one kind, so its size is the answer; the mixed pile of a computer
    // seat has to be checked card by card.
    if (IsHuman()) {
        HovBonusCardList* pile = GetBonusPile(kind);
        return pile != nullptr ? pile->GetCount() : 0;
    }
    int count = 0;
    if (BonusPile != nullptr) {
        for (int i = 0; i < BonusPile->GetCount(); ++i)
            count += BonusPile->GetCard(i)->GetKind() == kind;
    }
    return count;
}

// Turns a running number into a pile and a position in it. The order is BonusPile, then KindPiles,
// then CategoryPiles, and GetBonusCardIndex has to count in the same order. On failure the two
// outputs are left untouched.
bool HovPlayer::LocateBonusCard(int n, HovBonusCardList*& pile, int& position) const {
    if (n < 0)
        return false;
    auto within = [&](HovBonusCardList* candidate) {
        if (candidate == nullptr)
            return false;
        if (n < candidate->GetCount()) {
            pile = candidate;
            position = n;
            return true;
        }
        // The captured n shrinks by each pile passed. With piles of 2 and 3 cards, n = 3 becomes 1
        // after the first pile and means position 1 in the second.
        n -= candidate->GetCount();
        return false;
    };
    if (within(BonusPile))
        return true;
    for (HovBonusCardList* candidate : KindPiles) {
        if (within(candidate))
            return true;
    }
    for (HovBonusCardList* candidate : CategoryPiles) {
        if (within(candidate))
            return true;
    }
    return false;
}

HovBonusCard* HovPlayer::GetBonusCard(int n) const {
    HovBonusCardList* pile = nullptr;
    int position = 0;
    return LocateBonusCard(n, pile, position) ? pile->GetCard(position) : nullptr;
}

// The cards behind the taken one move down by one number, so an index found earlier is no longer
// good for them.
HovBonusCard* HovPlayer::TakeBonusCard(int n) {
    HovBonusCardList* pile = nullptr;
    int position = 0;
    return LocateBonusCard(n, pile, position) ? pile->TakeCard(position) : nullptr;
}

// The reverse of LocateBonusCard for the last card of a kind, or -1 when the seat has none. With
// kind piles of 2 and 3 cards, the last card of the second pile is at position 2 there and gets
// number 4.
int HovPlayer::GetBonusCardIndex(int kind) const {
    HovBonusCardList* pile = GetBonusPile(kind);
    if (pile == nullptr)
        return -1;
    const int last = pile->FindLastOfKind(kind);
    if (last < 0)
        return -1;
    // The cards of the piles before it in the numbering come first.
    int number = 0;
    auto before = [&](HovBonusCardList* candidate) {
        // Reaching the wanted pile ends the count, so its own cards are not added to number.
        if (candidate == pile)
            return true;
        number += candidate != nullptr ? candidate->GetCount() : 0;
        return false;
    };
    if (!before(BonusPile)) {
        bool found = false;
        for (HovBonusCardList* candidate : KindPiles) {
            if ((found = before(candidate)))
                break;
        }
        // When a kind pile matched, found is already true and this loop does not start; otherwise
        // the category piles would be counted in as well.
        for (size_t i = 0; !found && i < CategoryPiles.size(); ++i)
            found = before(CategoryPiles[i]);
    }
    return number + last;
}

// Takes the first free place of the table. With kind piles at (105, 115) and (193, 115) and
// nothing else laid out, the next one goes to (281, 115).
void HovPlayer::PlaceNewPile(HovBonusCardList* pile, const int (*places)[2]) {
    for (int i = 0; i < kPilePlaces; ++i) {
        if (IsBonusPilePlaceFree(places[i][0], places[i][1])) {
            pile->MoveTo(places[i][0], places[i][1]);
            return;
        }
    }
    // None of the nine is free: the pile stays where it was made.
}

// No search for an existing pile of this kind is made here. GetBonusPile returns the first match,
// so a second pile of the same kind in the same list would not be found through it.
HovBonusCardList* HovPlayer::AddHumanPile(int kind, bool kindPile) {
    auto* pile = new HovBonusCardList(false, kindPile, true, true, TableHost());
    pile->SetKind(kind);
    // Made at the seat's corner: the seat keeps a child's place on the screen, so the
    // place is given once the pile is a child. Placed before it joins its list, so it
    // does not find its own place taken.
    AddChild(pile);
    pile->MoveTo(0, 0);
    PlaceNewPile(pile, kindPile ? kKindPilePlaces : kCategoryPilePlaces);
    (kindPile ? KindPiles : CategoryPiles).push_back(pile);
    return pile;
}

HovBonusCardList* HovPlayer::AddBonusPileForKind(int kind) {
    return AddHumanPile(kind, true);
}

HovBonusCardList* HovPlayer::AddCategoryBonusPile(int kind) {
    return AddHumanPile(kind, false);
}

// Only the exact corner counts as taken; a pile standing even one pixel off a place does not block
// it.
bool HovPlayer::IsBonusPilePlaceFree(int x, int y) const {
    for (const auto* piles : {&KindPiles, &CategoryPiles}) {
        for (HovBonusCardList* pile : *piles) {
            if (pile != nullptr && pile->x == x && pile->y == y)
                return false;
        }
    }
    return true;
}

// Searches KindPiles only, so a category pile passed here stays with the seat.
void HovPlayer::RemoveBonusPile(HovBonusCardList* pile) {
    for (auto it = KindPiles.begin(); it != KindPiles.end(); ++it) {
        if (*it == pile) {
            // Off the list before it is discarded, so GetBonusPile can no longer hand it out. The
            // erase invalidates the iterator, which is why the loop has to be left right
            // afterwards.
            KindPiles.erase(it);
            RemoveChild(pile);
            Release(TableHost(), pile);
            return;
        }
    }
}

void HovPlayer::MarkLastBonusCard(int kind) {
    HovBonusCardList* pile = GetBonusPile(kind);
    if (pile == nullptr || pile->GetCount() == 0)
        return;
    const int last = pile->GetCount() - 1;
    pile->GetCard(last)->SetOwnerSeat(last);
}

void HovPlayer::ResetBonusSelection() {
    if (!IsHuman())
        return;
    // Only the kind piles are cleared; owners marked in the category piles stay.
    for (HovBonusCardList* pile : KindPiles)
        pile->ClearOwners();
}

// ---- Widget ----

void HovPlayer::AddChild(Tamo::Widget* child) {
    HovPlaceKeeping::AddChild(*this, child);
}

void HovPlayer::RemoveChild(Tamo::Widget* child) {
    HovPlaceKeeping::RemoveChild(*this, child);
}

void HovPlayer::Update() {
    if (PauseCounter > 0)
        return;
    Tamo::Widget::Update();
    Invalidate();
    const bool onTurn =
        Board != nullptr && Board->GetCurrentSeat() == SeatIndex && !Board->IsGameOver();
    // The value is compared before the step, which keeps it within 0 and 246: from 240 it goes to
    // 246 and stays there, and from 6 it goes to 0. A finished game fades the highlight out like
    // the end of a turn.
    if (onTurn)
        Highlight = Highlight >= kHighlightTop - kHighlightStep ? kHighlightTop
                                                                : Highlight + kHighlightStep;
    else
        Highlight = Highlight <= kHighlightStep ? 0 : Highlight - kHighlightStep;
}

int HovPlayer::BoardPulse() const {
    return Board != nullptr ? Board->GetPulse() : 0;
}

// Steady and opaque under the mouse, otherwise breathing with the board's pulse: 255 gives alpha
// 240, and 0, as for a seat without a board, hides the frame.
Tamo::Color HovPlayer::FrameColor() const {
    if (MouseOver)
        return Tamo::Color(kGlowRed, kGlowGreen, kGlowBlue);
    return Tamo::Color(kGlowRed, kGlowGreen, kGlowBlue, BoardPulse() * 240 / 255);
}

// Paints from back to front: the highlight's wash, the frame, badges, portrait, name plate, its
// light, the name and last the border. (x0, y0) is the portrait's corner, which differs between
// human and computer seats, and the plate and badges are placed from it.
void HovPlayer::Draw(Tamo::Graphics& g) {
    const bool human = IsHuman();
    const int x0 = human ? 15 : 11;
    const int y0 = human ? 10 : 36;
    const int pw = PortraitWidth;
    const int ph = PortraitHeight;
    const int w = width;
    const int hgt = height;

    if (SetCount > 0)
        QueueOverlay(1);

    if (Highlight > 0) {
        // The wash stays faint: alpha 80 at the full highlight of 246 and 40 at 123.
        g.SetColor(Tamo::Color(kGlowRed, kGlowGreen, kGlowBlue, Highlight * 80 / kHighlightTop));
        g.FillRect(0, 0, w - 1, hgt - 1);
    }

    const bool lit = MouseOver || Active;
    if (lit) {
        g.SetColor(FrameColor());
        // The rectangle and the lines form a band two pixels wide with rounded corners. They do
        // not overlap, since a translucent colour painted twice would show as a darker seam. The
        // portrait drawn later covers the middle.
        g.FillRect(x0 - 1, y0, pw + 2, ph);
        g.DrawLine(x0 + 1, y0 - 2, x0 + pw - 2, y0 - 2);
        g.DrawLine(x0, y0 - 1, x0 + pw - 1, y0 - 1);
        g.DrawLine(x0 + 1, y0 + ph + 1, x0 + pw - 2, y0 + ph + 1);
        g.DrawLine(x0, y0 + ph, x0 + pw - 1, y0 + ph);
        g.DrawLine(x0 - 2, y0 + 1, x0 - 2, y0 + ph - 2);
        g.DrawLine(x0 + pw + 1, y0 + 1, x0 + pw + 1, y0 + ph - 2);
    }

    if (Badge1 != nullptr)
        g.DrawImage(Badge1, x0 - 14, y0 - 6);
    if (Badge2 != nullptr)
        g.DrawImage(Badge2, x0 + 65, y0 - 6);
    if (Portrait != nullptr) {
        g.DrawImage(Portrait, x0, y0);
        if (MouseOver) {
            // The state is saved around the brightening pass, so the additive mode and the tint do
            // not leak into the plate and the name.
            g.PushState();
            g.SetDrawMode(Tamo::DRAWMODE_ADDITIVE);
            g.SetTintImages(true);
            g.SetColor(Tamo::Color(30, 30, 30));
            g.DrawImage(Portrait, x0, y0);
            g.PopState();
        }
    }

    const int nameWidth = NameFont != nullptr ? NameFont->StringWidth(Name) : 0;
    // The name's width is rounded down to an even number so that the plate has two equal halves
    // around its centre: a width of 41 gives t = 40 and half = 20.
    const int t = nameWidth / 2 * 2;
    const int half = t / 2;
    const int xs = x0 - half;
    if (NamePlatePicture != nullptr) {
        // The plate is put together from a left cap, a middle as wide as the name and a right cap.
        // With half = 20 the middle copies picture columns 17 to 56. At half = 31 it copies 6 to
        // 67, all there is between the caps, so a wider name would run into them.
        g.DrawImageRegion(NamePlatePicture, xs + 31, y0 + 71, Tamo::Rect(0, 0, 6, 18));
        g.DrawImageRegion(NamePlatePicture, xs + 37, y0 + 71, Tamo::Rect(37 - half, 0, t, 18));
        g.DrawImageRegion(NamePlatePicture, x0 + half + 37, y0 + 71, Tamo::Rect(68, 0, 8, 18));
    }
    // Laid over the plate but under the name, so the black letters keep their contrast.
    if (lit) {
        g.SetColor(FrameColor());
        g.FillRect(xs + 32, y0 + 72, t + 10, 14);
    }
    if (NameFont != nullptr) {
        g.SetFont(NameFont);
        g.SetColor(Tamo::Color(0, 0, 0));
        // The text is placed by its baseline, so the font's ascent is added to the top edge.
        g.DrawString(Name, xs + 37, y0 + 72 + NameFont->Ascent());
    }

    if (Highlight >= 1) {
        // The border reaches full alpha 255 at a highlight of 246; 123 gives 127.
        g.SetColor(Tamo::Color(kGlowRed, kGlowGreen, kGlowBlue, Highlight * 255 / kHighlightTop));
        g.DrawLine(2, 0, w - 3, 0);
        g.DrawLine(0, 2, 0, hgt - 3);
        g.DrawLine(2, hgt - 1, w - 3, hgt - 1);
        g.DrawLine(w - 1, 2, w - 1, hgt - 3);
        // Single pixels just inside the border's corners, which round its inner edge to match the
        // shortened outer lines.
        g.FillRect(4, 4, 1, 1);
        g.FillRect(4, hgt - 5, 1, 1);
        g.FillRect(w - 5, 4, 1, 1);
        g.FillRect(w - 5, hgt - 5, 1, 1);
        g.DrawRect(1, 1, w - 3, hgt - 3);
        g.DrawRect(2, 2, w - 5, hgt - 5);
        g.DrawRect(3, 3, w - 7, hgt - 7);
    }
}

// Darkens the seat with half-transparent black while SetCount is above 0, which is when Draw
// queues it. The area starts 4 pixels in, so the highlight border stays bright.
void HovPlayer::PaintOverlay(Tamo::Graphics& g) {
    const Tamo::Point screen = GetScreenPosition();
    // The overlay's origin is the seat's place in its parent, so this difference moves the drawing
    // to the seat's place on the screen.
    const int ox = screen.x - x;
    const int oy = screen.y - y;
    const int w = width;
    const int hgt = height;
    g.SetColor(Tamo::Color(0, 0, 0, 128));
    g.DrawLine(ox + 5, oy + 4, ox + w - 6, oy + 4);
    g.DrawLine(ox + 4, oy + 5, ox + 4, oy + hgt - 6);
    g.DrawLine(ox + 5, oy + hgt - 5, ox + w - 6, oy + hgt - 5);
    g.DrawLine(ox + w - 5, oy + 5, ox + w - 5, oy + hgt - 6);
    g.FillRect(ox + 5, oy + 5, w - 10, hgt - 10);
}

void HovPlayer::MouseEntered() {
    wantsHandCursor = true;
    // Nothing needs to be invalidated here, as Update repaints the seat on each unpaused update.
    MouseOver = true;
}

void HovPlayer::MouseLeft() {
    wantsHandCursor = false;
    ApplyCursor(false);
    MouseOver = false;
}

void HovPlayer::MousePressedButton(int, int, int, int) {
    // OnClicked receives the player whose turn it is, who may sit at another seat than the one
    // clicked. Without a board the click is ignored.
    if (Board != nullptr)
        OnClicked(Board->GetPlayer(Board->GetCurrentSeat()));
}
