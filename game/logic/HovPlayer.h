#pragma once
// One seat at the card table: the seat's hand, its bonus piles, its score card and
// its four-slot card row (all its children), its portrait and name plate, and every
// field of its turn and of the computer's search. The board creates four, seat 0 the
// human, and drives them one turn at a time.
#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "framework/widgets/Widget.h"
#include "game/logic/BonusKinds.h"
#include "game/logic/GameModes.h"

namespace Tamo {
class Color;
class Graphics;
class Image;
class Font;
class MemoryImage;
}  // namespace Tamo

class HovBoard;
class HovBonusCard;
class HovBonusCardList;
class HovCard;
class HovCardArray;
class HovCardList;
class HovCardProject;
class HovGameHost;
class HovPictureHost;
class HovScoreCard;

// One record of the computer's search: a card by index within its category, its
// category and its deck. An index of -1 marks an empty record.
struct MoveChoice {
    int8_t index = -1;
    int8_t category = 0;
    int8_t deck = 0;

    bool IsEmpty() const { return index == -1; }
    int Key() const { return deck * 65536 + category * 256 + index; }
    bool operator<(const MoveChoice& other) const { return Key() < other.Key(); }
    bool operator==(const MoveChoice& other) const { return Key() == other.Key(); }
};

class HovPlayer : public Tamo::Widget {
public:
    // The human seat is kind 2; computer seats are friendly (they spare the human most
    // of the time) or keen.
    static constexpr int kFriendlyKind = 0;
    static constexpr int kKeenKind = 1;
    static constexpr int kHumanKind = 2;
    static constexpr int kCandidateCapacity = 459;
    // The widest name the name plate holds, in the seat-name font.
    static constexpr int kNameWidth = 62;
    static constexpr int kPortraitCount = 20;
    // The human's bonus piles of both lists share these places.
    static constexpr int kPilePlaces = 9;
    // Action kinds run from 6 to 14: the per-kind arrays are indexed by the kind itself.
    static constexpr int kActionKindLimit = HovBonusKinds::kActionLimit;

    // The turn machines' states. TurnState is 0 between turns; each game mode runs its
    // own range (mode 0 from 1, mode 1 from 10, mode 2 from 20), and the board's drawing
    // reads 11 and above as the marked seat's special turn. Every range ends in a state
    // of its own that closes the turn (IsTurnOverState).
    enum TurnStates : int {
        kBetweenTurns = 0,
        // Mode 0.
        kTakeFromOffer = 1,
        kLayOutSets = 2,
        kDiscard = 3,
        kTurnOver = 4,
        // Mode 1, the marked seat's special turn and its next turn.
        kRefillLowerRow = 10,
        kOfferHandToUpperRow = 11,
        kSpecialTurnOver = 12,
        kTakeRowCards = 13,
        kMarkedLayOutSets = 14,
        kMarkedTurnOver = 15,
        // Mode 1, every other seat.
        kUnmarkedTakeFromOffer = 16,
        kUnmarkedLayOutSets = 17,
        kUnmarkedTurnOver = 18,
        // Mode 2.
        kTakeAndPlace = 20,
        kPlaceOnProjects = 21,  // the computer's machine only
        kPayOutProjects = 22,
        kProjectTurnOver = 23,
    };
    // The states whose step ends the turn: TurnState goes back to 0.
    static bool IsTurnOverState(int state) {
        return state == kTurnOver || state == kMarkedTurnOver || state == kUnmarkedTurnOver ||
               state == kProjectTurnOver;
    }

    HovPlayer();
    // A bare seat for the piles' and score card's tests: no piles, not set up.
    HovPlayer(int seatIndex, int kind, const std::string& name);
    ~HovPlayer() override;

    // Binds the seat to the board: its piles, score card and row are made with the
    // board's host.
    void SetupPlayer(const std::string& name, HovBoard* board, int seatIndex, Tamo::Image* portrait,
                     Tamo::Image* ownerMark, Tamo::Image* badge1, Tamo::Image* badge2, int kind,
                     bool linearMultipliers, bool sloppy, bool novice, bool setMode, bool nameFlag);
    // Hands the piles, the score card and the row to the application's deletion and
    // forgets the board and the pictures.
    void ReleasePiles();

    // ---- Class resources ----
    static int CountResources() { return 2 + 2 * kPortraitCount; }
    // The seat-name font, the 20 portraits, the 20 owner marks and the name plate;
    // false when any is missing (the rest still load).
    static bool LoadResources(HovPictureHost* app);
    static void FreeResources();
    // The results screen draws the names with the font and the plate too.
    static Tamo::Font* NameFont;
    // The portraits are HovLookups::portraits; the owner marks share their numbers.
    static Tamo::Image* OwnerMarkPictures[kPortraitCount];
    static Tamo::MemoryImage* NamePlatePicture;
    static int PortraitWidth;
    static int PortraitHeight;

    // ---- Accessors ----
    const std::string& GetName() const { return Name; }
    const std::string& GetNameFlagText() const { return NameFlagText; }
    // How messages address the seat: the human by texts 397 (capital) or 396.
    std::string GetDisplayName(bool capital) const;
    int GetTurnState() const { return TurnState; }
    bool IsHuman() const { return Kind == kHumanKind; }
    // Whether the seat's choices come from clicks: the human seat, unless the test hook
    // ComputerDecides hands them to the computer.
    bool ChoosesByClick() const { return IsHuman() && !ComputerDecides; }
    bool UsesLinearMultipliers() const { return LinearMultipliers; }
    Tamo::Image* GetPortrait() const { return Portrait; }
    // Drawn above the cards the seat played into projects.
    Tamo::Image* GetOwnerMark() const { return OwnerMark; }
    int GetSeatIndex() const { return SeatIndex; }
    int GetTransferSeat() const { return TransferSeat; }
    unsigned GetTransferCount() const { return TransferCount; }
    int GetTransferWeight() const { return TransferWeight; }
    void SetTransferWeight(int weight) { TransferWeight = weight; }
    unsigned GetCardsToOffer() const { return CardsToOffer; }
    int GetMissTurnWeight() const { return MissTurnWeight; }
    int GetMissTurnThreshold() const { return MissTurnThreshold; }
    void SetMissTurnRating(int weight, int threshold) {
        MissTurnWeight = weight;
        MissTurnThreshold = threshold;
    }
    int GetAttackWeight() const { return AttackWeight; }
    int GetAttackThreshold() const { return AttackThreshold; }
    void SetAttackRating(int weight, int threshold) {
        AttackWeight = weight;
        AttackThreshold = threshold;
    }
    HovCardList* GetHand() const { return Hand; }
    int GetHandCount() const;
    // Null past the end.
    HovCard* GetHandCard(int n) const;
    HovCard* TakeHandCard(int n);
    void ClearHandNumbers();
    HovCardArray* GetRow() const { return Row; }
    HovCard* TakeRowSlotCard(int n);
    HovScoreCard* GetScoreCard() const { return ScoreCard; }
    // The score card's final score; a bare seat (no score card) answers Score.
    int GetScore() const;
    HovBonusCardList* GetPendingBonusPile() const { return PendingPile; }
    HovBonusCardList* GetSecondBonusPile() const { return SecondPile; }
    bool WasAllCategoriesAnnounced() const { return AllCategoriesAnnounced; }
    void MarkAllCategoriesAnnounced() { AllCategoriesAnnounced = true; }
    int GetHighlight() const { return Highlight; }
    int GetKind() const { return Kind; }
    bool IsNovice() const { return Novice; }
    int GetSloppiness() const { return Sloppiness; }
    // Badge 0 or 1; null when absent.
    Tamo::Image* GetBadge(int n) const { return n == 0 ? Badge1 : Badge2; }
    bool IsActive() const { return Active; }

    // Mouse-visible and enabled exactly when active.
    void SetActive(bool active);
    // The hand's set that may go onto the score card: its position and length, or -1.
    int FindSetInHand(int& count) const;
    // Whether the seat has done what the level asks to end the game.
    bool MeetsEndCondition() const;

    // ---- Bonus piles ----
    // A computer seat keeps every bonus card on one pile, whatever its kind; the human
    // seat one pile per kind: the first kind pile, then category pile, of that kind.
    HovBonusCardList* GetBonusPile(int kind) const;
    // The cards of every bonus pile (the pending and second piles not counted).
    int CountBonusCards() const;
    int CountBonusCardsOfKind(int kind) const;
    // Held bonus cards are numbered over the computer's pile, then the kind piles,
    // then the category piles; null past the end.
    HovBonusCard* GetBonusCard(int n) const;
    HovBonusCard* TakeBonusCard(int n);
    // The number of the last card of the kind in GetBonusPile(kind); -1 none.
    int GetBonusCardIndex(int kind) const;
    HovBonusCardList* AddBonusPileForKind(int kind);
    HovBonusCardList* AddCategoryBonusPile(int kind);
    bool IsBonusPilePlaceFree(int x, int y) const;
    // Only kind piles go; category piles stay for the game.
    void RemoveBonusPile(HovBonusCardList* pile);
    void MarkLastBonusCard(int kind);
    void ResetBonusSelection();

    // ---- Turn (HovPlayerTurns.cpp) ----
    // One update of the seat's turn; true when the turn is over. Counts the seat's
    // delay down, loses the turn to a pending miss-a-turn card, else runs the machine
    // of the seat's kind.
    bool TakeTurn(bool newTurn);
    bool HumanTurnStep(bool newTurn);
    bool ComputerTurnStep(bool newTurn);
    // Lays the hand's sets onto the own score card, one step per call; true when none
    // is left.
    bool PlayChosenCards();
    // The human seat waits for a click.
    bool IsAwaitingInput() const;
    // A card the human pressed during this seat's turn.
    void OnCardClicked(HovCard* card);
    // The computer's random swap of a search's answer among n choices, with a draw
    // below `limit` against RandomChoicePercent: a uniformly drawn other choice.
    int SwapChoice(int best, int n, int limit) const;

    // ---- Action and event cards (HovPlayerCardsInPlay.cpp) ----
    // A marked bonus card the human pressed during this seat's turn.
    void OnBonusCardClicked(HovBonusCard* card);
    // Called on the seat the human pressed, with the seat whose turn it is.
    void OnClicked(HovPlayer* currentSeat);
    // Each true when nothing (more) is to do.
    bool ResolveMissTurnEvent();
    bool ResolveScoreCardEvent();
    bool ResolveProjectCardEvent();
    bool ResolveProjectEvent();
    bool ResolveKind7Event();
    // Each moves at most one card per call; true when done.
    bool RevealDrawCards();
    bool ReturnUpperRowCard();
    bool ReturnTransferCards();
    bool TakeCardsFromSeat();
    bool TakeRowCardsIntoHand();
    // On the giving seat: the card moved into upper-row slot count, or none (the human
    // chooses by click).
    HovCard* GiveCardToSeat(unsigned count);
    HovCard* PickCardFromSeat(unsigned count);

    // ---- Computer move search (HovPlayerSearch.cpp) ----
    // The candidates stay sorted by key; equal records keep their order. Insertion at
    // capacity is refused (and logged once): false.
    bool InsertCandidate(int category, int deck, int index);
    // Callers remove only records that are present.
    void RemoveCandidate(int category, int deck, int index);
    // The worth of the whole multiset of candidates.
    float ScoreCandidate() const;
    // One step per call: -1 while searching, then the position of the chosen card among
    // the offered cards (pick) or in the hand, or -1 when that card has gone.
    int SearchBestPick();
    int SearchBestDiscard();
    int SearchBestPlacement();
    float RateProjectPlacement(int category, int deck, int index) const;
    float RateHandRun(int category, int deck) const;
    bool HelpsOpponentFinish(int category, int deck, int index) const;
    // ScoreCandidate calls so far; the benchmark and the self-play read the worst step.
    mutable unsigned ScoringCount = 0;

    // ---- Action cards and the computer's decisions on them (HovPlayerActionChoices.cpp) ----
    // Sets the offer flags; the human's playable cards are marked and true answered; a
    // computer decides on one card per call: false when it played or declined one.
    bool PlanMove();
    // PlanMove's first half: which held action cards may be played now.
    void SetOfferFlags();
    int RateProject(const HovCardProject* project) const;
    int CountPlacementOptions() const;
    // The giver of a kind-7 card this computer seat played, into TransferSeat.
    void ChooseTransferSeat();

    // ---- Widget ----
    void AddChild(Tamo::Widget* child) override;
    void RemoveChild(Tamo::Widget* child) override;
    void Update() override;
    void Draw(Tamo::Graphics& g) override;
    void PaintOverlay(Tamo::Graphics& g) override;
    void MouseEntered() override;
    void MouseLeft() override;
    void MousePressedButton(int x, int y, int button, int clickCount) override;

    // The host of the board the seat is bound to; none without a board.
    HovGameHost* TableHost() const;

    // The turn machines and the computer's search work on these fields.
    HovBoard* Board = nullptr;
    // The board's host, kept from binding: a seat whose board is gone (its deletion
    // comes later) still hands its piles to the host, never through the board.
    HovGameHost* BoundHost = nullptr;
    std::string Name;
    std::string NameFlagText;
    int SeatIndex = 0;
    bool Active = false;
    Tamo::Image* Portrait = nullptr;
    Tamo::Image* OwnerMark = nullptr;
    Tamo::Image* Badge1 = nullptr;
    Tamo::Image* Badge2 = nullptr;
    int GameMode = HovGameModes::kPlainTable;
    int Kind = kHumanKind;
    // Test hook, off in the game: the human seat makes a keen computer's decisions (the
    // computer's turn machine, PlanMove and the resolvers) and stays the human seat for
    // its layout, its names, the opponents' regard and the records. The tuning self-play
    // sets it on seat 0 to measure how a capable player fares at each level.
    bool ComputerDecides = false;
    HovCardList* Hand = nullptr;
    HovBonusCardList* BonusPile = nullptr;
    HovBonusCardList* PendingPile = nullptr;
    HovBonusCardList* SecondPile = nullptr;
    std::vector<HovBonusCardList*> KindPiles;
    std::vector<HovBonusCardList*> CategoryPiles;
    HovScoreCard* ScoreCard = nullptr;
    HovCardArray* Row = nullptr;
    bool MouseOver = false;
    int Highlight = 0;
    int TurnState = kBetweenTurns;
    int Delay = 0;
    int NextDelay = 0;
    // By action kind (6, 7 and 9 to 14; the other entries stay unused): the offer flags
    // a state's prompt and the computer's choices read, and how often this turn the
    // seat let each kind go by.
    std::array<bool, kActionKindLimit> OfferKind{};
    std::array<int, kActionKindLimit> KindDeclined{};
    bool RevealReturnPending = false;
    int RevealCount = 0;
    bool PeekStealSettled = false;
    bool TransferReturnPending = false;
    unsigned TransferCount = 0;
    int TransferSeat = -1;
    int TransferWeight = 0;
    unsigned CardsToOffer = 0;
    int MissTurnWeight = 0;
    int MissTurnThreshold = 0;
    int MissTurnTarget = -1;
    int AttackWeight = 0;
    int AttackThreshold = 0;
    int AttackTarget = -1;
    int AttackCategory = 0;
    int StealProject = -1;
    int StealCard = -1;
    int DissolveProject = -1;
    unsigned PlaysLeft = 0;
    unsigned DiscardsLeft = 0;
    unsigned PlacementsLeft = 0;
    unsigned SetCount = 0;
    bool LastWasTake = false;
    bool SetEarnsReward = true;
    unsigned RewardOwed = 0;
    bool AllCategoriesAnnounced = false;
    HovCard* CardInFlight = nullptr;
    bool SearchReset = true;
    bool LinearMultipliers = false;
    bool SetMode = false;
    int Sloppiness = 0;
    int RandomChoicePercent = 0;
    bool Novice = false;
    unsigned CandidateCount = 0;
    MoveChoice Candidates[kCandidateCapacity] = {};
    unsigned SearchPosition = 0;
    float BestScore = 0.0f;
    MoveChoice BestChoices[3] = {};
    // What a seat without a score card answers as its score.
    int Score = 0;

private:
    // Set up seats own their piles; a bare seat's piles belong to its test.
    bool ownsPiles = false;
    // The board's pulse, 0 without a board.
    int BoardPulse() const;
    // The frame colour: opaque under the mouse, else following the pulse.
    Tamo::Color FrameColor() const;
    // Moves a new pile to the first free place of its list.
    void PlaceNewPile(HovBonusCardList* pile, const int (*places)[2]);
    HovBonusCardList* AddHumanPile(int kind, bool kindPile);
    // Where held bonus card n lies: its pile and its position there; false past the end.
    bool LocateBonusCard(int n, HovBonusCardList*& pile, int& position) const;
    // The search's helpers (HovPlayerSearch.cpp).
    enum class SearchKind { Pick, Discard, Placement };
    int RunSearch(SearchKind kind);
    int CountSearchChoices(SearchKind kind) const;
    bool DescribeSearchChoice(SearchKind kind, int n, MoveChoice& choice) const;
    void EvaluatePick(int p);
    void EvaluateDiscard(int p);
    void EvaluatePlacement(int p);
    bool AcceptsPick(float s);
    bool AcceptsHandChoice(float s);
    // The decisions' helpers (HovPlayerActionChoices.cpp).
    bool DecideMissTurnOrAttack();
    bool DecidePeekOrSteal();
    bool DecideExtraPlay();
    bool DecideDissolve();
    bool DecideProjectSteal();
    bool DecideExtraPlacement();
    // Takes the held card of the kind to the event or used stack, on the move.
    void PlayBonusCardOfKind(int kind);
    // The same for the card at `position` of `pile`; the human's emptied kind pile goes.
    void PlayBonusCardAt(HovBonusCardList* pile, int position);
    // A seat among the others, drawn by the weights (indexed by seat).
    int ChooseWeightedSeat(const int (&weights)[4]) const;
    int ChooseAttackCategory(const HovPlayer& target);
    bool candidateOverflowLogged = false;
    // The turn's helpers (HovPlayerTurns.cpp).
    enum class Flight { None, Moving, Arrived };
    Flight WaitForCardInFlight();
    // True while the card flies; on its arrival the counter goes down (not below 0).
    bool AwaitCardInFlight(unsigned& counter);
    void ClearTurnFields();
    // The mode-1 token from the previous seat's second pile, else the event stack.
    void TakeModeOneToken();
    // The name of the one action card the human may play now, or text 399 for several;
    // empty for none.
    std::string PromptPrefix(std::initializer_list<int> kinds) const;
    std::string TakePrompt(std::initializer_list<int> kinds) const;
    // Prompts a take, or ends the take part for the state that lays out sets.
    void HumanTakeOrLayOut(std::initializer_list<int> kinds, int layOutState);
    // A turn-over state's step, shared by both machines: back to 0 and true; false in
    // any state that does nothing.
    bool EndTurnIfOver();
    bool OfferFlag(int kind) const;
    // The human's and the computer's gates before a take.
    bool TakeGatesClear();
    bool ProjectGatesClear();
    // The computer's take of one offered card; false while its search runs.
    bool ComputerTake();
    void ComputeRandomChoicePercent();
    // Takes hand card n of the giver into upper-row slot `slot`, on the move.
    HovCard* MoveHandCardToUpperRow(HovPlayer& giver, int n, int slot);
};
