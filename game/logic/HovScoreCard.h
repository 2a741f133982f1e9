#pragma once
// A seat's score card: per category one counter for each deck, the cards and bonus
// cards that fly onto it, every scoring question of the game, the computer's
// per-category multipliers and the target rating of its action cards; drawn once into
// a cached picture, with tool tips, the human's category click and the shake and hit
// of an attack.
#include <string>

#include "framework/util/Point.h"
#include "framework/util/Rect.h"
#include "framework/widgets/Widget.h"

namespace Tamo {
class Font;
class Graphics;
class Image;
class MemoryImage;
}  // namespace Tamo

class HovBonusCard;
class HovBonusCardList;
class HovCard;
class HovGameHost;
class HovPictureHost;
class HovPlayer;

class HovScoreCard : public Tamo::Widget {
public:
    static constexpr int kNoCategory = 6;
    static constexpr int kNoDeck = 2;

    // The host is the running game's (none in tests that need no table).
    HovScoreCard(HovGameHost* host, HovPlayer* owner, bool setMode);
    ~HovScoreCard() override;

    // ---- Class resources ----
    static int CountResources(bool font, bool pictures);
    // One load step per picture and the font.
    static bool LoadResources(HovPictureHost* app, bool font, bool pictures);
    static void FreeResources(bool font, bool pictures);
    static Tamo::MemoryImage* ScoreCardPicture;
    static Tamo::MemoryImage* ScoreCardCompletePicture;
    // Font 24, which the piles count in too.
    static Tamo::Font* ScoreCardFont;

    // ---- Queries ----
    unsigned GetCounter(int deck, int category) const;
    int GetCategoryState(int c) const;
    int CountFilledCategories() const;
    int CountPoints() const;
    int GetCategoryWeight(int c, int deck) const;
    bool HasAllCategories() const;
    // The largest depth + 1 over the related categories not yet started; 0 when none.
    // Cut at the category count, so a cycle cannot recurse for ever.
    int GetChainDepth(int c) const;
    int ComputeScore(bool withSetBonus, bool withAllBonus, bool withBonusCards) const;
    int GetFinalScore() const { return FinalScore; }
    const std::string& GetSummaryText() const { return SummaryText; }
    float GetMultiplier(int c) const;
    bool HasPendingCards() const { return PendingCards > 0; }
    // The cards announced that have not arrived yet; never below 0.
    int GetPendingCards() const { return PendingCards; }
    bool IsEnabled() const { return Enabled; }
    int GetTargetCategory() const { return TargetCategory; }
    int GetShakeTimer() const { return ShakeTimer; }
    int GetRenderMode() const { return RenderMode; }
    Tamo::Image* GetPicture() const { return Picture; }
    Tamo::MemoryImage* GetCache() const { return Cache; }

    // The worth of t category bonus cards of kind c: e cards at the deck-1 worth, f at
    // the deck-0 worth, the rest at 0.
    struct Worth {
        int e = 0;
        int f = 0;
        int deck1 = 0;
        int deck0 = 0;
    };
    Worth ComputeWorth(int c, int t) const;

    // ---- Operations ----
    void ExpectCards(int category, int count, int deck);
    void AddCard(HovCard* card);
    void AddBonusCard(HovBonusCard* card);
    Tamo::Point GetDropPosition() const;
    void SetTargetCategory(int c) { TargetCategory = c; }
    void SetEnabled(bool on);
    void NoteCategoryBonus(HovBonusCardList* pile, int extra);
    void ComputeFinalScore();
    void UpdateMultipliers();
    // The weight (at least 1) of a seat as a target of the computer's action cards,
    // from its score card, hand and bonus cards, and the percentage a draw of 0..99
    // must pass to play a card against it.
    static int ThreatRating(const HovPlayer* seat, int& percentage);
    int ScoreCardLikeness(int n, const HovScoreCard& other) const;

    // ---- Display ----
    Tamo::Rect GetCategoryRect(int c, bool withCounters, bool withPlace) const;
    void RenderCached();
    // The tool tip for a point in the board's coordinates; false outside the card.
    bool BuildToolTip(int x, int y, std::string& text, bool& below) const;

    void Update() override;
    void Draw(Tamo::Graphics& g) override;
    void MouseLeft() override;
    void MouseMoved(int x, int y) override;
    void MousePressedButton(int x, int y, int button, int clickCount) override;

    HovPlayer* GetOwner() const { return Owner; }

    // Per category, deck 0 then deck 1.
    unsigned Counters[6][2] = {};

private:
    int FullSize(int c) const;
    bool SetSized(int c) const;
    // The owner's pile of category c when it exists and has a kind.
    HovBonusCardList* CategoryPile(int c) const;
    void ApplyHit();
    void TakePicture(Tamo::MemoryImage* picture);
    void DrawCategoryHighlights(Tamo::Graphics& g);
    void DrawCounters(Tamo::Graphics& g);
    void DrawScoreLines(Tamo::Graphics& g);
    std::string CategoryToolTip(int c) const;

    HovGameHost* Host;
    HovPlayer* Owner;
    Tamo::Image* Picture = nullptr;
    int RenderMode = 0;
    Tamo::MemoryImage* Cache = nullptr;
    // How many times the cached picture was drawn.
    unsigned CacheRenders = 0;
    int FinalScore = 0;
    std::string SummaryText;
    bool SetMode;
    int PendingCards = 0;
    int PendingAmount = 0;
    int PendingCategory = kNoCategory;
    int PendingDeck = kNoDeck;
    bool Enabled = false;
    int TargetCategory = 0;
    int ShakeTimer = 0;
    float HomeX = 0, HomeY = 0, ShakeX = 0, ShakeY = 0, ShakeStepX = 0, ShakeStepY = 0;
    float Multipliers[6] = {1, 1, 1, 1, 1, 1};
};
