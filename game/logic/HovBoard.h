#pragma once
// The card table and the in-game screen: one 800 x 600 widget that owns the four
// seats, the piles, rows, projects and bonus-card stacks of one game, drives its
// phases from the deal to the saved records, answers the seats' rule queries, runs
// the animated moves, the payout of completed projects and the timed reveals, and
// draws the table with its texts and sparkles.
//
// The sources are split by concern: HovBoard.cpp (construction, class resources,
// set-up and tear-down), HovBoardPhases.cpp (Update, the deals, the turns and the
// game-over sequence with the records), HovBoardRules.cpp (queries, moves, payout
// and reveals) and HovBoardDraw.cpp (drawing, tool tips, effects and backdrops).
#include <memory>
#include <string>
#include <vector>

#include "framework/widgets/Listeners.h"
#include "game/logic/GameModes.h"
#include "game/logic/HovGameHost.h"
#include "game/logic/HovParticle.h"
#include "game/logic/HovProfile.h"
#include "game/widgets/HovToolTipScreen.h"

namespace Tamo {
class ButtonWidget;
class Font;
class Graphics;
class Image;
class MemoryImage;
}  // namespace Tamo

class HovBackdrop;
class HovBonusCard;
class HovBonusCardList;
class HovCard;
class HovCardArray;
class HovCardList;
class HovCardProject;
class HovLevel;
class HovPlayer;

class HovBoard : public HovToolTipScreen, public Tamo::ButtonListener {
public:
    static constexpr int kSeatCount = 4;
    static constexpr int kRowSlots = 4;
    // `BoardPhase`.
    static constexpr int kPhaseDeal = 1;
    static constexpr int kPhaseBonusDeal = 2;
    static constexpr int kPhaseTurns = 3;
    static constexpr int kPhaseGameOver = 4;
    // `CardSource` of an offered card.
    static constexpr int kSourceDiscard = 0;
    static constexpr int kSourceDraw = 1;
    static constexpr int kSourceLowerRow = 2;
    static constexpr int kSourceUpperRow = 3;
    // The game-over countdown: its length, when the results come up, when the table
    // is cleared, and the updates between two revealed places.
    static constexpr int kEndTimerStart = 780;
    static constexpr int kResultsAt = 360;
    static constexpr int kClearAt = 300;
    static constexpr int kPlaceStep = 75;
    // The portraits at the table (seat 0 the player's, `p0`), the exhibitor names being
    // texts 452 onwards by portrait: the group's three, where one would wear the
    // player's portrait or name an alternative of the same series in its place.
    static void ChooseSeatPortraits(int p0, int group, const std::string& playerName,
                                    int portraits[kSeatCount]);
    // The profile keeps a level's best score and best margin in 9 bits.
    static constexpr int kRecordLimit = 511;
    // Games played on a level stop counting here.
    static constexpr int kGamesPlayedLimit = 15;
    // `PayoutSeat` when no bonus hand-out runs.
    static constexpr int kNoPayoutSeat = 4;

    explicit HovBoard(HovGameHost* host);
    ~HovBoard() override;

    // ---- Class resources (loading thread; freed at exit) ----
    static int CountResources() { return 5; }
    static bool LoadResources(HovPictureHost* app);
    static void FreeResources();
    static inline Tamo::Font* GoalFont = nullptr;
    static inline Tamo::Font* StatusFont = nullptr;
    // The table picture; its size is the board's size.
    static inline Tamo::Image* TablePicture = nullptr;
    // The two sparkle pictures (cel grids of 10 rows by 19 columns): the first loaded
    // without looking for an alpha companion and drawn additively, the second drawn
    // tinted.
    static inline Tamo::Image* SparklePictures[2] = {nullptr, nullptr};
    static constexpr int kSparkleRows = 10;
    static constexpr int kSparkleColumns = 19;

    // ---- Set-up and tear-down (HovBoard.cpp) ----
    // Builds a game on the active level for the current profile.
    void SetupBoard();
    // Removes the game: every piece goes to the host's deletion.
    void TeardownBoard();
    bool IsSetUp() const { return set; }
    // Centred across the drawing area, the size of the table picture.
    void CenterOnScreen();

    // Cards and bonus cards flying over the table keep their place on the screen.
    void AddChild(Tamo::Widget* child) override;
    void RemoveChild(Tamo::Widget* child) override;

    // ---- Widget (Update in HovBoardPhases.cpp, the rest in HovBoardDraw.cpp) ----
    void Invalidate() override;
    void Update() override;
    void Draw(Tamo::Graphics& g) override;
    void PaintOverlay(Tamo::Graphics& g) override;
    bool GetToolTip(int x, int y, std::string& text, int& heading, bool& below) override;
    void ButtonClick(int id) override;

    // ---- Phases and game over (HovBoardPhases.cpp) ----
    void EnterGameOver();
    // One update of the game-over sequence (after the waits of Update).
    void GameOverStep();
    // Writes the human's records into the current profile and saves it; once.
    void WriteRecords();
    // The deal of one round of hand cards or bonus cards; false when the phase is over.
    bool DealCardRound();
    bool DealBonusRound();
    // The start of a turn in phase 3 (the refill and the tips); true when the turn
    // may be taken at this update.
    bool BeginTurn();

    // ---- Drawing and effects (HovBoardDraw.cpp) ----
    void RenderSnapshot();
    void PaintEmptyPileNotice(Tamo::Graphics& g);
    // The ground the empty-packet notice stands on while its text is in `grey`: the
    // notice takes the status line's flash, which sweeps its grey from white to black
    // each time the line changes. No one ground keeps that whole sweep readable, but
    // black does from grey 118 up and white below it, each at 4.5:1 or more (still so
    // when both land a step darker on the screen), so the ground turns over as the text
    // darkens past the middle.
    static Tamo::Color EmptyPileNoticeGround(int grey);
    // The status box under the rows.
    void DrawStatusBox(Tamo::Graphics& g);
    // Title, goal lines, progress and award marks: what the snapshot holds.
    void DrawStaticPart(Tamo::Graphics& g);
    void DrawParticles(Tamo::Graphics& g);
    // The particle step of every update.
    void StepParticles();
    // The burst over a row of cards (`RowEffectRequested`).
    void RunRowEffect();

    // ---- Seats ----
    int GetPlayerCount() const { return kSeatCount; }
    // Seat n, 0..3; none until the seats are set up.
    HovPlayer* GetPlayer(int n) const { return n >= 0 && n < kSeatCount ? Seats[n] : nullptr; }
    int GetCurrentSeat() const { return CurrentSeat; }
    int GetSelectedSeat() const { return SelectedSeat; }
    int GetGameMode() const { return GameMode; }
    int GetPhase() const { return Phase; }

    // ---- Phase and results ----
    bool IsBonusDealPhase() const { return Phase == kPhaseBonusDeal; }
    bool IsGameOver() const { return Phase == kPhaseGameOver; }
    int GetEndTimer() const { return EndTimer; }
    // The seat at final place n; none while the place is unrevealed.
    HovPlayer* GetPlayerAtPlace(int n) const {
        if (n < 0 || n >= kSeatCount || PlaceSeats[n] < 0)
            return nullptr;
        return GetPlayer(PlaceSeats[n]);
    }
    // The score at final place n; -1 while unrevealed.
    int GetScoreAtPlace(int n) const {
        if (n < 0 || n >= kSeatCount || PlaceSeats[n] < 0)
            return -1;
        return PlaceScores[n];
    }
    bool HumanWon() const { return humanWon; }
    int GetProgressGained() const { return ProgressGained; }
    int GetStartProgress() const { return StartProgress; }
    int GetLevelCapacity() const { return LevelCapacity; }
    int GetRecordScore() const { return RecordScore; }
    int GetRecordMargin() const { return RecordMargin; }
    int GetRecordFlags() const { return RecordFlags; }
    int GetCompletionState() const { return Completion; }
    int GetPendingAwardCount() const { return PendingAwards; }
    void TakePendingAward() {
        if (PendingAwards > 0)
            --PendingAwards;
    }
    int GetUpdateCount() const { return UpdateCount; }
    const std::string& GetGoalText1() const { return GoalText1; }
    const std::string& GetGoalText2() const { return GoalText2; }

    // ---- Widget state of the table (HovBoardRules.cpp) ----
    void SetComputerPilesEnabled(bool flag);
    // Whether the human may pick a category on the computer seats' score cards.
    void SetComputerScoreCardsEnabled(bool flag);
    void SetFilledProjectsEnabled(bool flag);
    void NumberProjectCards(int seat);
    void NumberOfferedCards(bool flag);

    // ---- Queries (HovBoardRules.cpp) ----
    int CountAvailableCards() const;
    int CountOfferedCards() const;
    // Source (`CardSource`), category, deck and index within the category of offered
    // card n; false when there is no such card.
    bool DescribeOfferedCard(int n, int& source, int& category, int& deck, int& index) const;
    int GetDrawPileCount() const;
    HovCard* GetLowerRowCard(int slot) const;
    HovCard* GetUpperRowCard(int slot) const;
    int CountUpperRowCards() const;
    int GetProjectCount() const { return static_cast<int>(Projects.size()); }
    HovCardProject* GetProject(int n) const;
    int CountEmptyProjects() const;
    int CountCompleteProjects() const;
    int CountProjectCards() const;
    int CountProjectCardsOwnedBy(int seat) const;
    HovCardProject* FindProject(int category, int deck, int index) const;
    bool CanJoinStartedProject(int category, int deck, int index) const;
    int GetLongestScoreCardShake() const;
    int CountBonusStack() const;
    // Kind of the card at position 0 of the event or extra stack; 16 when empty.
    int GetEventKind() const;
    int GetExtraKind() const;
    HovCardList* GetDiscardPile() const { return DiscardPile; }
    HovCardList* GetDrawPile() const { return DrawPile; }
    HovCardArray* GetLowerRow() const { return LowerRow; }
    HovCardArray* GetUpperRow() const { return UpperRow; }
    HovBonusCardList* GetBonusStack() const { return BonusStack; }
    HovBonusCardList* GetUsedStack() const { return UsedStack; }
    HovBonusCardList* GetEventStack() const { return EventStack; }
    HovBonusCardList* GetExtraStack() const { return ExtraStack; }
    HovBackdrop* GetPayoutBackdrop() const { return PayoutBackdrop; }
    HovBackdrop* GetEventBackdrop() const { return EventBackdrop; }
    Tamo::ButtonWidget* GetMenuButton() const { return MenuButton; }

    // ---- Taking cards (HovBoardRules.cpp); callers check the counts first ----
    HovCard* GetOfferedCard(int n);
    HovCard* TakeDrawPileCard(int i);
    HovCard* TakeLowerRowCard(int slot);
    HovCard* TakeUpperRowCard(int slot);
    HovBonusCard* TopBonusCard();
    // The event stack's card at position 0, taken from it; none when it is empty.
    HovBonusCard* TakeEventCard();
    void ClearUsedStack();
    void ClearExtraStack();

    // ---- Moves (HovBoardRules.cpp): the card becomes a child of the table and flies
    // to its target, which takes it on arrival ----
    void MoveCardToDiscard(HovCard* card);
    void MoveCardToDrawPile(HovCard* card);
    void MoveCardToLowerRow(HovCard* card, int slot);
    void MoveCardToUpperRow(HovCard* card, int slot);
    void MoveCardToProject(HovCard* card, int seat);
    void MoveCardToHand(HovCard* card, int seatIndex, bool playSound);
    void MoveCardToPlayerRow(HovCard* card, int seatIndex, int slot);
    void MoveCardToScoreCard(HovCard* card, int seatIndex);
    void MoveBonusCardToPlayer(HovBonusCard* card, int seatIndex, bool playSound);
    void MoveBonusCardToPendingPile(HovBonusCard* card, int seatIndex);
    void MoveBonusCardToSecondPile(HovBonusCard* card, int seatIndex);
    // The seat's score card, whose target category becomes `category`.
    void MoveBonusCardToScoreCard(HovBonusCard* card, int seatIndex, int category);
    void MoveBonusCardToUsedStack(HovBonusCard* card);
    void MoveBonusCardToEventStack(HovBonusCard* card);
    void MoveBonusCardToExtraStack(HovBonusCard* card, int x, int y);

    // ---- Cards in flight ----
    // A move the board waits for.
    void AddMovingCard(HovCard* card) { MovingCards.push_back(card); }
    void AddMovingBonusCard(HovBonusCard* card) { MovingBonusCards.push_back(card); }
    // Drops the cards that have arrived; the number still moving.
    int ProcessArrivedCards();
    // Takes a piece off the moving lists: it is handed to deletion (a card or bonus
    // card taken in by a score card).
    void ForgetMovingPiece(const Tamo::Widget* piece);

    // ---- Payout and refill (HovBoardRules.cpp) ----
    // One step of filling the lower row from the draw pile: the game ended (the pile
    // was empty), one card was placed, or every slot is filled.
    enum class RefillResult { GameOver, Placed, Full };
    RefillResult RefillStep();
    // The refill of the game-mode-1 special turn; true when it is done.
    bool RefillCardRow();
    bool ResolveCompletedProjects();

    // ---- Reveals (HovBoardRules.cpp) ----
    void StartCardReveal(HovCard* card);
    bool StepCardReveal();
    void StartPileReveal(HovCardList* pile);
    bool StepPileReveal();
    float CardRevealScale() const;
    float CardRevealOffset() const;
    float CardRevealAlpha() const;
    bool IsCardRevealFlipping() const;

    // ---- Small operations ----
    void SetDelay(int n) { Delay = n; }
    int GetDelay() const { return Delay; }
    void SetStatusText(const std::string& text) { StatusText = text; }
    const std::string& GetStatusText() const { return StatusText; }
    void StartRowEffect() { RowEffectRequested = true; }
    // The shared pulse 0..255 that selection frames follow.
    int GetPulse() const { return Pulse; }
    void ResetPulse() {
        Pulse = 255;
        PulseDirection = -1;
    }

    // ---- Fields, in the table's order (public for the seats' turn machines and the
    // tests; the seats read and write several directly) ----
    HovGameHost* App;
    HovPlayer* Seats[kSeatCount] = {};
    HovCardList* DiscardPile = nullptr;
    HovCardList* DrawPile = nullptr;
    HovCardArray* LowerRow = nullptr;
    HovCardArray* UpperRow = nullptr;
    std::vector<HovCardProject*> Projects;
    HovBonusCardList* BonusStack = nullptr;
    HovBonusCardList* UsedStack = nullptr;
    HovBonusCardList* EventStack = nullptr;
    // Game mode 2 only; otherwise none.
    HovBonusCardList* ExtraStack = nullptr;
    HovBackdrop* PayoutBackdrop = nullptr;
    HovBackdrop* EventBackdrop = nullptr;
    int GameMode = HovGameModes::kPlainTable;
    int CurrentSeat = 0;
    int NextSeat = 0;
    int SelectedSeat = -1;
    HovCard* RevealCard = nullptr;
    int RevealStage = 0;
    int RevealTimer = 0;
    int RevealStageLength = 0;
    HovCardList* RevealPile = nullptr;
    int RevealPileLeft = 0;
    int RevealPileTimer = 0;
    int RevealPileStep = 0;
    int Phase = 0;
    bool NewTurn = false;
    int UpdateCount = 0;
    int InitialDrawCount = 0;
    int StartProgress = 0;
    int LevelCapacity = 0;
    bool humanWon = false;
    int RecordScore = -1;
    int RecordMargin = -1;
    int WinStreak = 0;
    int RecordFlags = 0;
    int Completion = 0;
    int PendingAwards = 0;
    std::string GoalText1;
    std::string GoalText2;
    // Final places: seat index per place (-1 not yet revealed), scores best first.
    int PlaceSeats[kSeatCount] = {-1, -1, -1, -1};
    int PlaceScores[kSeatCount] = {};
    int ProgressGained = 0;
    int Delay = 0;
    int PendingDelay = 0;
    int EndTimer = 0;
    std::vector<HovCard*> MovingCards;
    std::vector<HovBonusCard*> MovingBonusCards;
    int CardsCredited[kSeatCount] = {};
    int BonusOwed[kSeatCount] = {};
    int PayoutCounter = 0;
    int PayoutSeat = kNoPayoutSeat;
    std::string StatusText;
    std::string ShownStatusText;
    int StatusFlash = 0;
    Tamo::ButtonWidget* MenuButton = nullptr;
    bool RowEffectRequested = false;
    std::vector<Particle> Effects;
    bool InvalidateGuard = false;
    // 0 none, 1 snapshot drawn, 2 rendering the snapshot.
    int SnapshotState = 0;
    Tamo::MemoryImage* Snapshot = nullptr;

    // The shared pulse and its direction (+1 or -1).
    int Pulse = 0;
    int PulseDirection = 1;
    // The places are built once the countdown first falls below 300; the records are
    // written once place 0 is known.
    bool ScoresBuilt = false;
    bool RecordsWritten = false;
    // The results came up at their step; when they did not, the table leaves them
    // itself once its records are written.
    bool ResultsShown = false;
    // Each seat's final score by seat index, taken with the places.
    int SeatScores[kSeatCount] = {};

private:
    // The level and profile a game is built on (the active level, the current one).
    HovLevel* Level() const;
    HovProfile* Profile() const;
    // A point inside a move's target less the board's screen position: what the
    // pieces' moves take while the piece is a child of the board.
    Tamo::Point BoardRelative(Tamo::Point inTarget) const;
    void SetUpSeats();
    void BuildDeck();
    void BuildBonusStack();
    void ChooseStartingSeat();
    void TakeRecordsFromProfile();
    void ClearTableAfterGame();
    void BuildPlaceScores();
    void RevealPlaces();
    void LayOutCompletedProject(HovCardProject* project);
    // The tool tip of a seat's score card or piles, the point in the seat's space.
    bool SeatToolTip(const HovPlayer& seat, int x, int y, std::string& text, bool& below);
    void ApplyGrowingText(std::string& line, int textNumber, int times) const;

    bool set = false;
    mutable std::unique_ptr<HovProfile> fallbackProfile;
};
