#pragma once
// One of the game's ten levels: the rules of a table variant read from its level
// file, the player's progress in it, and the clickable tab that stands for it on the
// levels screen. The class keeps the level table and the tab pictures.
#include <optional>
#include <string>
#include <utility>

#include "framework/widgets/Widget.h"
#include "game/logic/GameModes.h"
#include "game/logic/TextNumbers.h"

namespace Tamo {
class ArchiveFileHandle;
class Graphics;
class Image;
class MemoryImage;
}  // namespace Tamo

class HovGameHost;
class HovPictureHost;

class HovLevel : public Tamo::Widget {
public:
    static constexpr int kLevelCount = 10;
    // Every per-category table holds this many categories.
    static constexpr int kMaxCategories = 6;
    // The keys of a level file are texts 121..166.
    static constexpr int kFirstKey = HovTexts::kFirstLevelKey;
    static constexpr int kLastKey = HovTexts::kLastLevelKey;
    static constexpr int kKeyCount = kLastKey - kFirstKey + 1;

    // The host is the one the level's tab asks to start a game (none in tests that
    // only read levels).
    explicit HovLevel(int index, HovGameHost* host = nullptr);

    // ---- The class's resources ----

    // Creates the ten levels with the host and reads their files (text 117 with text
    // 116 and i + 1). Every file is tried; false when any did not open or read. One
    // load step per level.
    static bool LoadLevels(HovGameHost* host);
    // Hands the ten levels to their host's deletion (deletes them without one) and
    // clears the table.
    static void FreeLevels();
    // The steps of LoadLevels (10) and LoadImages (11).
    static int CountResources() { return 21; }
    // The ten tab pictures (text 120) and the locked picture (text 119), whose size
    // becomes the tab size. One load step per picture.
    static bool LoadImages(HovPictureHost& host);
    static void FreeImages();
    // Reads an open level file into the level, then checks the limits the game relies
    // on. Every bad line and every broken limit shows text 6 (line, file name); the
    // reading goes on, and the result is false.
    static bool ParseLevelFile(HovPictureHost* host, Tamo::ArchiveFileHandle* file, HovLevel* level,
                               const std::string& fileName);

    // Level i (0..9) of the table; null outside it or before LoadLevels.
    static HovLevel* GetLevel(int index);
    static Tamo::Image* GetTabImage(int index);
    // The tab picture with the open tab's tint applied (drawn plainly in its stead);
    // null when the picture is not loaded.
    static Tamo::Image* GetTintedTabImage(int index);
    static Tamo::Image* GetLockedImage();
    static int GetTabWidth();
    static int GetTabHeight();

    // ---- One level ----

    int GetIndex() const { return Index; }
    // The level's number as the tutorial and the screens know it: its index.
    int GetNumber() const { return Index; }
    const std::string& GetName() const { return Name; }
    const std::string& GetDescription() const { return Description; }
    int GetProgressBonus() const { return ProgressBonus; }
    int GetProgress() const { return Progress; }
    void SetProgress(int n) { Progress = n; }
    bool IsLocked() const { return Progress == -1; }
    int GetCapacity() const { return Capacity; }
    int GetCategoryCount() const { return CategoryCount; }
    int GetCategoryCards(int c) const;
    int GetSetSize(int c) const;
    // Entry c of the set rewards, plus Deck1SetRewardExtra for deck 1.
    int GetSetReward(int c, int deck) const;
    // Deck 0: i = c, deck 1: i = N + c.
    int GetCopiesPerDeck(int i) const;
    // Row r, column k: i = r * N + k.
    int GetCategoryRelation(int i) const;
    const std::string& GetCardImageName(int c) const;
    const std::string& GetScoreCardImageName(int c) const;
    const std::string& GetCategoryName(int c) const;
    const std::string& GetCategoryName2(int c) const;
    const std::string& GetCategoryName3(int c) const;
    int GetCategoryEffect(int c) const;
    // The 6N layout ints: per category three points (x, y).
    const int* GetScoreCardLayout() const { return ScoreCardLayout; }
    // The group of four ints (x, y, width, height) of category c.
    const int* GetScoreCardPlaces(int c) const;
    int GetDeckSize() const { return DeckSize; }

    int GetBonusCardsPerCategory() const { return BonusCardsPerCategory; }
    int GetKind6BonusCount() const { return Kind6BonusCount; }
    int GetKind7BonusCount() const { return Kind7BonusCount; }
    int GetKind7BonusValue() const { return Kind7BonusValue; }
    int GetKind9BonusCount() const { return Kind9BonusCount; }
    int GetKind10BonusCount() const { return Kind10BonusCount; }
    int GetKind11BonusCount() const { return Kind11BonusCount; }
    int GetKind12BonusCount() const { return Kind12BonusCount; }
    int GetKind13BonusCount() const { return Kind13BonusCount; }
    int GetKind14BonusCount() const { return Kind14BonusCount; }
    int GetBonusCardsPerPlayer() const { return BonusCardsPerPlayer; }
    int GetHandSize() const { return HandSize; }
    int GetPlaysPerTurn() const { return PlaysPerTurn; }
    int GetSecondPhaseCount() const { return SecondPhaseCount; }
    int GetTurnParameter() const { return TurnParameter; }
    int GetAllCategoriesBonus() const { return AllCategoriesBonus; }
    // A level without an all beds bonus has nothing to announce or show for it.
    bool HasAllCategoriesBonus() const { return AllCategoriesBonus > 0; }
    int GetSetBonus() const { return SetBonus; }
    int GetGameMode() const { return GameMode; }
    int GetProjectCount() const { return ProjectCount; }
    int GetScoreTarget() const { return ScoreTarget; }
    int GetSetTarget() const { return SetTarget; }
    int GetBonusProgressThreshold() const { return BonusProgressThreshold; }
    int GetScoringProgressThreshold() const { return ScoringProgressThreshold; }
    int GetOpponentProgressThreshold() const { return OpponentProgressThreshold; }
    int GetOpponentProgressThreshold2() const { return OpponentProgressThreshold2; }
    int GetComputerRiskScale() const { return ComputerRiskScale; }
    bool EndsOnCondition() const { return EndsOnConditionFlag; }
    int GetDeck1SetRewardExtra() const { return Deck1SetRewardExtra; }

    // ---- The tab ----

    // Where the frame shows through a tab picture (drawn at 1, 1): its edges up to
    // `inset` in (-1: not known, the whole tab counts) and, further in, `inside`
    // (empty: nowhere), in the picture's pixels.
    struct SeeThrough {
        int inset = -1;
        Tamo::Rect inside;
    };

    // The tab's place on the levels screen; -1: none (disabled, lets the mouse through).
    void SetTabIndex(int n);
    int GetTabIndex() const { return TabIndex; }
    bool IsHovered() const { return Hovered; }
    int GetLift() const { return Lift; }

    void MouseEntered() override;
    void MouseLeft() override;
    void MousePressedButton(int x, int y, int button, int clickCount) override;
    void Update() override;
    void Draw(Tamo::Graphics& g) override;

private:
    friend struct HovLevelReader;

    HovGameHost* Host;
    int Index;
    int TabIndex = -1;
    bool Hovered = false;
    int Lift = 0;
    // How far the frame reaches past the tab, and how high a hovered tab rises.
    static constexpr int kFrame = 3;
    static constexpr int kMaxLift = 6;
    // The picture the tab shows now, and where the frame shows through it.
    std::pair<const Tamo::Image*, SeeThrough> ShownPicture() const;
    // Of the edges' widths up to kMostOpaqueInset, the one that leaves the fewest
    // pixels to repaint for a change of the frame's colour: its four strips and the
    // box around the picture's other see-through pixels. None when the whole tab
    // would be as few, or the picture's pixels cannot be read.
    static SeeThrough FindSeeThrough(const Tamo::MemoryImage* picture);
    // Past it the strips would be most of the tab.
    static constexpr int kMostOpaqueInset = 12;
    // The frame's colour as Draw gives it: the pulse's glow (LevelTabPulse) shows in
    // its alpha, and only through it.
    Tamo::Color FrameColor() const;
    // All the tab's drawing depends on but the frame's colour: where a step leaves it
    // as it was, only the frame can have changed.
    struct Look {
        int lift = 0;
        bool hovered = false;
        const Tamo::Image* picture = nullptr;
        bool operator==(const Look&) const = default;
    };
    Look CurrentLook() const;
    // As the last update left the tab (none: not known, the next repaints all).
    std::optional<Look> LastLook;
    std::string Name;
    std::string Description;
    int Capacity = 0;
    int ProgressBonus = 0;
    int Progress = -1;
    int CategoryCount = 0;
    int CardsPerCategory[kMaxCategories] = {};
    int SetSizes[kMaxCategories] = {};
    int SetRewards[kMaxCategories] = {};
    int CopiesPerDeck[2 * kMaxCategories] = {};
    int CategoryRelations[kMaxCategories * kMaxCategories] = {};
    std::string CardImageNames[kMaxCategories];
    std::string ScoreCardImageNames[kMaxCategories];
    std::string CategoryNames[kMaxCategories];
    std::string CategoryNames2[kMaxCategories];
    std::string CategoryNames3[kMaxCategories];
    int CategoryEffects[kMaxCategories] = {};
    int ScoreCardLayout[6 * kMaxCategories] = {};
    int ScoreCardPlaces[4 * kMaxCategories] = {-1, -1, 0, 0, -1, -1, 0, 0, -1, -1, 0, 0,
                                               -1, -1, 0, 0, -1, -1, 0, 0, -1, -1, 0, 0};
    int DeckSize = 0;
    int BonusCardsPerCategory = 0;
    int Kind6BonusCount = 0;
    int Kind7BonusCount = 0;
    int Kind7BonusValue = 0;
    int Kind9BonusCount = 0;
    int Kind10BonusCount = 0;
    int Kind11BonusCount = 0;
    int Kind12BonusCount = 0;
    int Kind13BonusCount = 0;
    int Kind14BonusCount = 0;
    int BonusCardsPerPlayer = 0;
    int HandSize = 0;
    int PlaysPerTurn = 0;
    int SecondPhaseCount = 0;
    int TurnParameter = 0;
    int AllCategoriesBonus = 0;
    int SetBonus = 0;
    int GameMode = HovGameModes::kPlainTable;
    int ProjectCount = 0;
    int ScoreTarget = 0;
    int SetTarget = 0;
    int BonusProgressThreshold = 0;
    int ScoringProgressThreshold = 0;
    int OpponentProgressThreshold = 0;
    int OpponentProgressThreshold2 = 0;
    int ComputerRiskScale = 30;
    bool EndsOnConditionFlag = false;
    int Deck1SetRewardExtra = 0;
};
