// The card table's construction, class resources, the building of a game and its
// removal.
#include "game/logic/HovBoard.h"

#include <cassert>
#include <memory>

#include "framework/graphics/Image.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/graphics/fonts/ImageFont.h"
#include "framework/util/Color.h"
#include "framework/util/RandomGenerator.h"
#include "framework/util/StringHelpers.h"
#include "framework/widgets/ButtonWidget.h"
#include "game/logic/BonusKinds.h"
#include "game/logic/GameModes.h"
#include "game/logic/HovBackdrop.h"
#include "game/logic/HovBonusCard.h"
#include "game/logic/HovBonusCardList.h"
#include "game/logic/HovCard.h"
#include "game/logic/HovCardArray.h"
#include "game/logic/HovCardList.h"
#include "game/logic/HovCardProject.h"
#include "game/logic/HovGlobals.h"
#include "game/logic/HovLevel.h"
#include "game/logic/HovLookups.h"
#include "game/logic/HovPlayer.h"
#include "game/logic/HovProfile.h"
#include "game/logic/TextFormat.h"
#include "game/logic/TextNumbers.h"
#include "game/logic/TextTable.h"
#include "game/logic/TipNumbers.h"
#include "game/widgets/PlaceKeeping.h"

namespace {

// Fonts of the game's font table the board draws with.
// Texts.
// The game's four shared button pictures: normal, over, down, disabled.
constexpr int kMenuButtonTop = 552;

// Top edges by seat. Entry 0 is a filler: SetUpSeats gives seat 0 its own, larger bounds and reads
// this table from seat 1 on.
constexpr int kComputerSeatTop[HovBoard::kSeatCount] = {0, 34, 205, 377};
// Default computer portraits by opponent group and seat.
constexpr int kDefaultPortrait[2][HovBoard::kSeatCount] = {{-1, 1, 2, 0}, {-1, 19, 12, 8}};
// The alternatives of a clashing portrait: [parity][first or later][group].
constexpr int kAlternativePortrait[2][2][2] = {{{4, 10}, {6, 18}}, {{3, 17}, {5, 11}}};

// Both the folder and the file name come from the text table, so that table must be filled before
// any picture is loaded.
std::string PicturePath(int fileText) {
    return FormatText(HovTexts::kPathFormat, GetString(HovTexts::kTableFolder),
                      GetString(fileText));
}

}  // namespace

HovBoard::HovBoard(HovGameHost* host) : HovToolTipScreen(host), App(host) {
    // The table asks for a repaint at every update, while most of it stands still: a
    // pulse, a moving card or a new status line repaints only where it shows.
    repaintsChangedParts = true;
}

// If the board was torn down before, this second call returns at once, because the first one
// cleared the set flag.
HovBoard::~HovBoard() {
    TeardownBoard();
}

void HovBoard::AddChild(Tamo::Widget* child) {
    HovPlaceKeeping::AddChild(*this, child);
}

void HovBoard::RemoveChild(Tamo::Widget* child) {
    HovPlaceKeeping::RemoveChild(*this, child);
}

HovLevel* HovBoard::Level() const {
    return gActiveLevel;
}

// The application is asked at every call, so a profile chosen later replaces the fallback from the
// next call on. The fallback is made at the first need and stays owned by the board.
HovProfile* HovBoard::Profile() const {
    HovProfile* current = App != nullptr ? App->GetCurrentProfile() : nullptr;
    if (current != nullptr)
        return current;
    // A game started before any profile was chosen (tests of the application) plays
    // for a nameless default profile whose records are never saved.
    if (!fallbackProfile)
        fallbackProfile = std::make_unique<HovProfile>(App, -1);
    return fallbackProfile.get();
}

// Children are placed relative to the board, while positions on the drawing target include the
// board's own offset. With the board at x 112, a target x of 383 becomes 271.
Tamo::Point HovBoard::BoardRelative(Tamo::Point inTarget) const {
    const Tamo::Point board = GetScreenPosition();
    return Tamo::Point(inTarget.x - board.x, inTarget.y - board.y);
}

// ---- Class resources ----

bool HovBoard::LoadResources(HovPictureHost* app) {
    // Loading goes on after a failure, so each missing picture gets its own error box and the
    // progress advances by the same five steps (two fonts, three pictures) whether or not all goes
    // well.
    bool good = true;
    GoalFont = app->GetFont(HovTexts::kGroupFont);
    // Keeping the old value in the condition lets a later success not hide an earlier failure.
    good = GoalFont != nullptr && good;
    app->AdvanceLoadProgress();
    StatusFont = app->GetFont(HovTexts::kStatusFont);
    good = StatusFont != nullptr && good;
    app->AdvanceLoadProgress();

    auto load = [app, &good](int fileText, bool lookForAlpha) -> Tamo::MemoryImage* {
        const std::string path = PicturePath(fileText);
        Tamo::MemoryImage* picture = app->LoadGameImage(path, true, lookForAlpha);
        if (picture == nullptr) {
            app->ShowGameErrorBox(FormatText(HovTexts::kFileLoadFailed, path));
            good = false;
        }
        app->AdvanceLoadProgress();
        return picture;
    };
    TablePicture = load(HovTexts::kTablePicture, true);
    // The first copy ignores an alpha companion; the sparkle picture carries its own
    // alpha, so both copies come out the same.
    for (int k = 0; k < 2; ++k) {
        Tamo::MemoryImage* sparkles = load(HovTexts::kSparklesPicture, k == 1);
        if (sparkles != nullptr) {
            // The sparkle picture is a grid of cels; rows and columns must be set on both copies,
            // or a copy would not be divided into its cels.
            sparkles->celRows = kSparkleRows;
            sparkles->celColumns = kSparkleColumns;
        }
        SparklePictures[k] = sparkles;
    }
    return good;
}

// The fonts belong to the application and are merely forgotten; the table picture and both sparkle
// copies are deleted here. Setting the pointers to null lets a second call find nothing to delete.
void HovBoard::FreeResources() {
    GoalFont = nullptr;
    StatusFont = nullptr;
    delete TablePicture;
    TablePicture = nullptr;
    for (Tamo::Image*& sparkles : SparklePictures) {
        delete sparkles;
        sparkles = nullptr;
    }
}

// ---- Set-up ----

void HovBoard::CenterOnScreen() {
    // Without a table picture the board falls back to 800 by 600, so the layout still works. It is
    // centred across the drawing area but kept at the top: an 800 wide table in a 1024 wide area
    // starts at x 112.
    const int w = TablePicture != nullptr ? TablePicture->width : 800;
    const int h = TablePicture != nullptr ? TablePicture->height : 600;
    const int areaWidth = App != nullptr ? App->GetDrawingAreaSize().x : w;
    SetBounds((areaWidth - w) / 2, 0, w, h);
}

// Builds a whole game from the active level. The order matters: the mode is read before the seats
// and stacks that depend on it, each pile exists before it is filled, and the event stack is
// placed before the token is sent to it. TeardownBoard undoes all of this and must run before
// another set-up, since the pointers here are overwritten without a check.
void HovBoard::SetupBoard() {
    HovLevel* level = Level();
    assert(level != nullptr);
    if (level == nullptr)
        return;
    // Set before anything is created, because TeardownBoard does nothing while this is false.
    set = true;

    // 1. Music, mode, place.
    App->PlayNextMusic(-1);
    GameMode = level->GetGameMode();
    CenterOnScreen();
    // CenterOnScreen has to come first, as it sets the width used here.
    SetToolTipBounds(width, 0);

    // 2. The menu button.
    MenuButton = new Tamo::ButtonWidget(0, this);
    // The four button states are consecutive entries of the text table, starting at
    // kButtonPicture, so their order there must be kept.
    MenuButton->normalImage = App->GetTablePicture(HovTexts::kButtonPicture);
    MenuButton->overImage = App->GetTablePicture(HovTexts::kButtonPicture + 1);
    MenuButton->downImage = App->GetTablePicture(HovTexts::kButtonPicture + 2);
    MenuButton->disabledImage = App->GetTablePicture(HovTexts::kButtonPicture + 3);
    // A missing picture gives a button of zero size instead of a null access.
    const int buttonWidth = MenuButton->normalImage != nullptr ? MenuButton->normalImage->width : 0;
    const int buttonHeight =
        MenuButton->normalImage != nullptr ? MenuButton->normalImage->height : 0;
    MenuButton->wantsHandCursor = true;
    if (Tamo::ImageFont* font = App->GetButtonLabelFont())
        MenuButton->SetFont(*font);
    MenuButton->label = GetString(HovTexts::kMenuLabel);
    MenuButton->SetColorEntry(0, Tamo::Color(255, 255, 255));
    MenuButton->SetColorEntry(1, Tamo::Color(235, 240, 31));
    AddChild(MenuButton);
    // Half the button's width is taken off 400, the middle of an 800 wide table, so the button is
    // centred whatever its picture's size.
    MenuButton->SetBounds(400 - buttonWidth / 2, kMenuButtonTop, buttonWidth, buttonHeight);

    // 3. Seats.
    SetUpSeats();

    // 4. Discard and draw pile.
    DiscardPile = new HovCardList(false, false, true, App);
    AddChild(DiscardPile);
    DiscardPile->MoveTo(13, 156);
    DrawPile = new HovCardList(false, true, true, App);
    AddChild(DrawPile);
    DrawPile->MoveTo(91, 156);

    // 5. The deck.
    BuildDeck();

    // 6. Rows.
    LowerRow = new HovCardArray(74, App);
    AddChild(LowerRow);
    LowerRow->MoveTo(168, 156);
    UpperRow = new HovCardArray(74, App);
    AddChild(UpperRow);
    UpperRow->MoveTo(168, 63);

    // 7. Projects.
    const int projectCount = level->GetProjectCount();
    // Up to three projects stand 99 apart from x 168, the third at 366. With four or more they
    // start at 145 and stand 88 apart, the fourth at 409, and the bonus and used stacks move left
    // from 76 to 59.
    const bool wideStacks = projectCount <= 3;
    for (int i = 0; i < projectCount; ++i) {
        auto* project = new HovCardProject(App);
        AddChild(project);
        project->MoveTo(wideStacks ? 168 + 99 * i : 145 + 88 * i, 63);
        Projects.push_back(project);
    }
    const int stackX = wideStacks ? 76 : 59;

    // 8. Bonus stack.
    BonusStack = new HovBonusCardList(true, true, false, false, App);
    AddChild(BonusStack);
    BonusStack->MoveTo(stackX, 96);
    BuildBonusStack();

    // 9. Used stack.
    UsedStack = new HovBonusCardList(false, false, false, false, App);
    AddChild(UsedStack);
    UsedStack->MoveTo(stackX, 39);

    // 10. Event backdrop.
    if (GameMode == HovGameModes::kShowBeds) {
        // Made in this mode alone; elsewhere the pointer stays null, which the tear-down allows
        // for.
        EventBackdrop = new HovBackdrop();
        AddChild(EventBackdrop);
        EventBackdrop->SetBounds(236, 152, HovBonusCard::BonusCardWidth + 70,
                                 HovBonusCard::BonusCardHeight + 40);
        EventBackdrop->SetVisible(false);
    }

    // 11. Event stack.
    EventStack = new HovBonusCardList(false, false, false, false, App);
    AddChild(EventStack);
    // In mode 2 the stack sits in the middle of its backdrop: the backdrop is 70 wider and 40
    // higher than a card, so the card starts 35 and 20 further in, at 236 + 35 = 271 and 152 + 20
    // = 172.
    EventStack->MoveTo(271, GameMode == HovGameModes::kShowBeds ? 172 : 72);

    // 12. Extra stack.
    if (GameMode == HovGameModes::kShowBeds) {
        ExtraStack = new HovBonusCardList(false, false, false, false, App);
        AddChild(ExtraStack);
        ExtraStack->MoveTo(0, -28);
    }

    // 13. The token of game mode 1 flies onto the event stack.
    if (GameMode == HovGameModes::kMarketStall) {
        auto* token = new HovBonusCard(HovBonusKinds::kMarketBasket, 0, App);
        token->SetOwnerSeat(-1);
        AddChild(token);
        token->MoveTo(EventStack->x, EventStack->y);
        // GetCardPosition answers in target coordinates, but the token is a child of the board, so
        // the goal of its flight has to be converted.
        const Tamo::Point at = BoardRelative(EventStack->GetCardPosition(true));
        token->MoveToList(EventStack, at.x, at.y);
    }

    // 14. Payout backdrop.
    if (GameMode == HovGameModes::kShowBeds) {
        PayoutBackdrop = new HovBackdrop();
        AddChild(PayoutBackdrop);
        PayoutBackdrop->SetBounds(162, 50, 285, 176);
        PayoutBackdrop->SetVisible(false);
    }

    // 15. The starting seat.
    ChooseStartingSeat();

    // 16. Records.
    TakeRecordsFromProfile();

    // 17. Tips.
    App->ShowTip(HovTips::kLevelStartTrigger);
    App->ShowTip(HovTips::kLevelRulesTrigger);

    // 18.
    RenderSnapshot();
}

// Gives each computer seat its default portrait of the group unless that is the human's portrait
// or bears the human's name; then a substitute of the same parity is taken. With p0 2 and group 0
// the defaults 1, 2, 0 clash at seat 2, which gets 4, or 6 if portrait 4 has the player's name.
void HovBoard::ChooseSeatPortraits(int p0, int group, const std::string& playerName,
                                   int portraits[kSeatCount]) {
    const int g = group == 1 ? 1 : 0;
    bool firstAlternativeUsed[2] = {false, false};
    auto alternative = [&](int portrait, bool avoidHuman) {
        // Substitutes keep the parity of the portrait they replace, because SetUpSeats derives the
        // seat's name flag from the lowest bit.
        const int parity = portrait & 1;
        int choice = kAlternativePortrait[parity][firstAlternativeUsed[parity] ? 1 : 0][g];
        if (!firstAlternativeUsed[parity]) {
            firstAlternativeUsed[parity] = true;
            // Needed for a name clash, where p0 may itself be a substitute. In a portrait clash p0
            // is a default, and no default appears among the substitutes, so that call can skip
            // the test.
            if (avoidHuman && choice == p0)
                choice = kAlternativePortrait[parity][1][g];
        }
        return choice;
    };
    portraits[0] = p0;
    for (int s = 1; s < kSeatCount; ++s) {
        int portrait = kDefaultPortrait[g][s];
        if (portrait == p0)
            portrait = alternative(portrait, false);
        // Runs on the portrait as already replaced above, so a substitute's name is checked too.
        // Both sides are lowered, which makes names differing only in case count as equal.
        if (Tamo::ToLower(GetString(HovTexts::kFirstExhibitorName + portrait)) ==
            Tamo::ToLower(playerName))
            portrait = alternative(portrait, true);
        portraits[s] = portrait;
    }
}

void HovBoard::SetUpSeats() {
    HovLevel* level = Level();
    HovProfile* profile = Profile();
    // One of the computer seats 1 to 3, drawn anew for each game, gets the linear flag.
    const int linearSeat = Tamo::RandomBelow(3) + 1;
    const int p0 = profile->GetPortrait();
    const int group = profile->GetOpponentGroup();
    // The profile reader keeps both in range.
    assert(p0 >= 0 && p0 < HovPlayer::kPortraitCount);
    assert(group == 0 || group == 1);
    const int g = group == 1 ? 1 : 0;
    int portraits[kSeatCount];
    ChooseSeatPortraits(p0, g, profile->GetName(), portraits);
    // Progress compares unsigned: a locked level (-1) counts as far along.
    const auto progress = static_cast<unsigned>(level->GetProgress());

    for (int s = 0; s < kSeatCount; ++s) {
        std::string name;
        int portrait = 0;
        // The opponent group doubles as the kind of the computer seats; the human seat and novices
        // replace it below.
        int kind = g;
        Tamo::Image* badges[2] = {nullptr, nullptr};
        if (s == 0) {
            name = profile->GetName();
            portrait = p0;
            kind = HovPlayer::kHumanKind;
            const int completion = profile->GetCompletion();
            // The first badge comes with completion 1, the second with 2, and the group picks the
            // variant: group 1 at completion 2 shows trophies 1 and 3.
            if (completion >= 1)
                badges[0] = HovLookups::Trophy(g);
            if (completion >= 2)
                badges[1] = HovLookups::Trophy(2 + g);
        } else {
            portrait = portraits[s];
            name = GetString(HovTexts::kFirstExhibitorName + portrait);
        }
        const bool linear = s == linearSeat;
        // Both flags depend on how far the level has come. The novice test comes second and clears
        // sloppy, so a seat is never both, and it also overrides the kind taken from the group.
        // The human seat is kept out by its index.
        bool sloppy = kind == HovPlayer::kKeenKind &&
                      progress < static_cast<unsigned>(level->GetOpponentProgressThreshold2());
        bool novice = false;
        if (s != 0 && progress < static_cast<unsigned>(level->GetOpponentProgressThreshold())) {
            novice = true;
            sloppy = false;
            kind = HovPlayer::kFriendlyKind;
        }
        const bool setMode = GameMode == HovGameModes::kShowBeds;
        const bool nameFlag = (portrait & 1) != 0;

        auto* seat = new HovPlayer();
        AddChild(seat);
        Tamo::Image* ownerMark = portrait >= 0 && portrait < HovPlayer::kPortraitCount
                                     ? HovPlayer::OwnerMarkPictures[portrait]
                                     : nullptr;
        seat->SetupPlayer(name, this, s, HovLookups::Portrait(portrait), ownerMark, badges[0],
                          badges[1], kind, linear, sloppy, novice, setMode, nameFlag);
        if (s == 0)
            seat->SetBounds(0, 291, 477, 244);
        else
            seat->SetBounds(496, kComputerSeatTop[s], 304, 159);
        Seats[s] = seat;
    }
}

// Numbers the cards in blocks, one per deck and category. The copies of a category repeat its
// block's numbers, and the base moves on even when there are no copies, so numbers do not depend
// on the copy counts. With two categories of 4 and 3 cards, deck 0 has blocks at 0 and 4, deck 1
// at 7 and 11.
void HovBoard::BuildDeck() {
    const HovCategoryTables& tables = CategoryTables;
    const int n = tables.CategoryCount;
    int base = 0;
    for (int deck = 0; deck < 2; ++deck) {
        for (int c = 0; c < n; ++c) {
            // The copy counts are one flat table, a row of n categories for each deck.
            const int copies = tables.CopiesPerDeck[deck * n + c];
            for (int copy = 0; copy < copies; ++copy) {
                for (int k = 0; k < tables.CardsPerCategory[c]; ++k) {
                    auto* card = new HovCard(base + k, App);
                    DrawPile->AddCard(card, true);
                    card->SetSelectionNumber(-1);
                }
            }
            base += tables.CardsPerCategory[c];
        }
    }
    // Taken while the pile still holds the whole deck, before anything is dealt.
    InitialDrawCount = DrawPile->GetCount();
    // The cards were just added with moves, which are ended here before the order is mixed.
    DrawPile->FinishMoves();
    DrawPile->Shuffle();
}

// Below the level's bonus threshold the stack stays empty but still exists, so code using it finds
// an empty pile and not a null pointer.
void HovBoard::BuildBonusStack() {
    HovLevel* level = Level();
    if (level->GetProgress() < level->GetBonusProgressThreshold())
        return;
    auto add = [this](int kind, int value, int count) {
        for (int i = 0; i < count; ++i) {
            auto* card = new HovBonusCard(kind, value, App);
            BonusStack->AddCard(card, false);
            card->SetOwnerSeat(-1);
        }
    };
    // A category's index is used directly as its card kind, so a level must stay within
    // kCategoryLimit (6) categories; a seventh would produce kind 6, the seed catalogue.
    for (int c = 0; c < level->GetCategoryCount(); ++c)
        add(c, 0, level->GetBonusCardsPerCategory());
    add(HovBonusKinds::kSeedCatalogue, 0, level->GetKind6BonusCount());
    // The one action kind given a value from the level; the others pass 0. Kind 8 is left out on
    // purpose of its definition, as it is not dealt.
    add(HovBonusKinds::kBorrow, level->GetKind7BonusValue(), level->GetKind7BonusCount());
    add(HovBonusKinds::kExtraPick, 0, level->GetKind9BonusCount());
    add(HovBonusKinds::kRainDelay, 0, level->GetKind10BonusCount());
    add(HovBonusKinds::kAphids, 0, level->GetKind11BonusCount());
    add(HovBonusKinds::kExtraPlanting, 0, level->GetKind12BonusCount());
    add(HovBonusKinds::kCutting, 0, level->GetKind13BonusCount());
    add(HovBonusKinds::kFrost, 0, level->GetKind14BonusCount());
    BonusStack->FinishMoves();
    BonusStack->Shuffle();
}

// A computer seat starts the first game of a level, and also the second game of levels 0 and 1 as
// long as the speed tip is unseen. In those cases the draw covers seats 1 to 3, otherwise all four
// seats including the human's.
void HovBoard::ChooseStartingSeat() {
    HovLevel* level = Level();
    HovProfile* profile = Profile();
    const int index = level->GetIndex();
    const int played = profile->GetGamesPlayed(index);
    const bool computerStarts =
        played == 0 || (index <= 1 && played == 1 && !profile->IsTipSeen(HovTips::kSpeedTip));
    const int seat =
        computerStarts ? Tamo::RandomBelow(kSeatCount - 1) + 1 : Tamo::RandomBelow(kSeatCount);
    // Current and next seat begin equal, and no seat is selected (-1).
    CurrentSeat = seat;
    NextSeat = seat;
    SelectedSeat = -1;
    Phase = kPhaseDeal;
    Delay = 50;
}

// Copies the level's and profile's figures once at set-up, so the board keeps the values from
// before this game even if the profile changes later. A record of -1 means there is none.
void HovBoard::TakeRecordsFromProfile() {
    HovLevel* level = Level();
    HovProfile* profile = Profile();
    const int index = level->GetIndex();
    StartProgress = level->GetProgress();
    LevelCapacity = level->GetCapacity();
    // Longer streaks are cut to 2, so WinStreak does not tell a third win from a tenth.
    WinStreak = std::min(profile->GetWinStreak(index), 2);
    RecordFlags = profile->GetLevelFlags(index);
    RecordScore = -1;
    // Bit 1 says a best score exists and bit 4 picks the wording for a win: flags 5 give
    // kBestWinGoal, flags 1 give kBestGoal.
    if ((RecordFlags & 1) != 0) {
        RecordScore = profile->GetBestScore(index);
        GoalText1 = FormatText(
            (RecordFlags & 4) != 0 ? HovTexts::kBestWinGoal : HovTexts::kBestGoal, RecordScore);
    } else {
        GoalText1 = GetString(HovTexts::kNoBestScore);
    }
    RecordMargin = -1;
    GoalText2.clear();
    // Bit 2 says a widest margin exists; without it the second goal line stays empty, while the
    // first has a text for the missing record.
    if ((RecordFlags & 2) != 0) {
        RecordMargin = profile->GetBestMargin(index);
        GoalText2 = FormatText(HovTexts::kWidestWinGoal, RecordMargin);
    }
    Completion = profile->GetCompletion();
}

// ---- Tear-down ----

void HovBoard::TeardownBoard() {
    if (!set)
        return;
    set = false;
    Effects.clear();
    // Cards still in flight are handed over one by one here. Those at rest are skipped and left to
    // the piles released below.
    for (HovCard* card : MovingCards) {
        if (!card->IsAtRest())
            App->DeleteLater(card);
    }
    MovingCards.clear();
    for (HovBonusCard* card : MovingBonusCards) {
        if (!card->IsAtRest())
            App->DeleteLater(card);
    }
    MovingBonusCards.clear();
    // Detaches the children without deleting them: release still needs every widget alive to hand
    // it over.
    RemoveAllChildren(false, false);
    // Takes the pointer by reference, so the member itself becomes null. Null members are passed
    // over, which covers the widgets that exist in mode 2 alone.
    auto release = [this](auto*& widget) {
        if (widget != nullptr)
            App->DeleteLater(widget);
        widget = nullptr;
    };
    release(MenuButton);
    for (HovPlayer*& seat : Seats)
        release(seat);
    release(DiscardPile);
    release(DrawPile);
    release(LowerRow);
    release(UpperRow);
    for (HovCardProject*& project : Projects)
        release(project);
    // By now the list holds just nulls; they must go, because SetupBoard appends to it.
    Projects.clear();
    release(BonusStack);
    release(UsedStack);
    release(EventStack);
    release(ExtraStack);
    release(PayoutBackdrop);
    release(EventBackdrop);
    for (int i = 0; i < kSeatCount; ++i) {
        PlaceSeats[i] = -1;
        PlaceScores[i] = 0;
    }
    // Not among the widgets handed over above, so the snapshot is deleted directly; deleting null
    // does nothing.
    delete Snapshot;
    Snapshot = nullptr;
    // These pointed at objects that may be gone after the releases above, so they are forgotten,
    // not deleted.
    RevealCard = nullptr;
    RevealPile = nullptr;
}
