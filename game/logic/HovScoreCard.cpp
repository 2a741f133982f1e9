/*
 * Keeps one player's score card: how much of each category has been collected from each of two
 * decks, what that is worth, and how it is drawn and explained in tool tips. Cards arrive in
 * batches: ExpectCards announces one, AddCard takes its cards one at a time, and the counters move
 * only when the last has landed. Scores, multipliers, threat ratings and the cached picture all
 * derive from those counters, so each change to them is followed by UpdateMultipliers and
 * RenderCached. A hit runs the other way: AddBonusCard starts a shake, Update plays it out, and
 * ApplyHit lowers the counters at its end. The pictures and the font are shared by all cards and
 * must be loaded before a card is constructed.
 */
#include "game/logic/HovScoreCard.h"

#include <algorithm>
#include <cmath>

#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/graphics/fonts/Font.h"
#include "framework/graphics/fonts/ImageFont.h"
#include "framework/util/RandomGenerator.h"
#include "framework/widgets/WidgetManager.h"
#include "game/logic/BonusKinds.h"
#include "game/logic/HovBoard.h"
#include "game/logic/HovBonusCard.h"
#include "game/logic/HovBonusCardList.h"
#include "game/logic/HovCard.h"
#include "game/logic/HovCheck.h"
#include "game/logic/HovGameHost.h"
#include "game/logic/HovGlobals.h"
#include "game/logic/HovLevel.h"
#include "game/logic/HovPileOrder.h"
#include "game/logic/HovPlayer.h"
#include "game/logic/HovSounds.h"
#include "game/logic/TextFormat.h"
#include "game/logic/TextNumbers.h"
#include "game/logic/TextTable.h"
#include "game/logic/TipNumbers.h"

// The two pictures are owned here and deleted by FreeResources. The font is only borrowed from the
// host, so it is forgotten there and not deleted.
Tamo::MemoryImage* HovScoreCard::ScoreCardPicture = nullptr;
Tamo::MemoryImage* HovScoreCard::ScoreCardCompletePicture = nullptr;
Tamo::Font* HovScoreCard::ScoreCardFont = nullptr;

namespace {

constexpr int kBonusKindNone = HovBonusKinds::kNone;
constexpr float kPi = 3.1415927f;

// The counter and multiplier arrays are indexed with a category below 6, so clamping the table's
// count keeps the loops over categories inside them.
int CategoryCount() {
    return std::clamp(CategoryTables.CategoryCount, 0, 6);
}

// The left and top edges belong to the rectangle, the right and bottom ones do not: x = 10 with
// width 5 covers 10 to 14.
bool Inside(const Tamo::Rect& r, int x, int y) {
    return x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height;
}

// The plural ending: nothing for one, the plural word for any other count.
std::string Word(int n) {
    return GetString(n == 1 ? HovTexts::kEmptyWord : HovTexts::kPluralWord);
}

}  // namespace

// The card keeps a plain pointer to the shared picture, so LoadResources must have run first and
// the picture must outlive the card. The multipliers and the first cached picture are made here,
// so a new card can be drawn at once.
HovScoreCard::HovScoreCard(HovGameHost* host, HovPlayer* owner, bool setMode)
    : Host(host), Owner(owner), SetMode(setMode) {
    Picture = ScoreCardPicture;
    if (ScoreCardPicture != nullptr) {
        SetBounds(0, 0, ScoreCardPicture->Width(), ScoreCardPicture->Height());
        SetVisible(true);
    } else {
        // Nothing to show without the picture.
        visible = false;
    }
    // The card ignores the mouse until SetEnabled(true).
    mouseVisible = false;
    // Disabled and drawn from its cached picture, the card shows that picture alone.
    drawingKey = [this](std::string& key) {
        if (RenderMode != 1 || Enabled || Cache == nullptr)
            return false;
        // The render count stands for the content of the cache. RenderCached raises it each time,
        // so a key from before a change no longer matches.
        key = std::to_string(CacheRenders);
        return true;
    };
    UpdateMultipliers();
    RenderCached();
}

// Only the cache belongs to the card; Picture points at a shared resource and stays.
HovScoreCard::~HovScoreCard() {
    delete Cache;
}

// ---- Class resources ----

int HovScoreCard::CountResources(bool font, bool pictures) {
    // Must agree with the AdvanceLoadProgress calls in LoadResources: one for the font, two for
    // the pictures.
    return (font ? 1 : 0) + (pictures ? 2 : 0);
}

// Loads the requested shared resources and reports whether all of them came. It goes on after a
// failure, so the later ones are still tried and the progress steps still add up to
// CountResources. The pointers are simply overwritten, so loaded pictures have to be freed before
// they are loaded again.
bool HovScoreCard::LoadResources(HovPictureHost* app, bool font, bool pictures) {
    bool result = true;
    if (pictures) {
        // Picture files are numbered from 1 while level indexes start at 0: index 4 loads number
        // 5. With no active level the first level's pictures are used.
        const int number = gActiveLevel != nullptr ? gActiveLevel->GetIndex() + 1 : 1;
        auto load = [&](int fileText, Tamo::MemoryImage*& into) {
            const std::string name =
                FormatText(fileText, GetString(HovTexts::kScoreCardFolder), number);
            into = app->LoadGameImage(name, true, true);
            if (into == nullptr) {
                app->ShowGameErrorBox(FormatText(HovTexts::kFileLoadFailed, name));
                result = false;
            }
            // Counted even when the picture failed, since CountResources counted it too.
            app->AdvanceLoadProgress();
        };
        load(HovTexts::kScoreCardFormat, ScoreCardPicture);
        load(HovTexts::kFullScoreCardFormat, ScoreCardCompletePicture);
    }
    if (font) {
        ScoreCardFont = app->GetFont(HovTexts::kSmallFont);
        if (ScoreCardFont == nullptr)
            result = false;
        app->AdvanceLoadProgress();
    }
    return result;
}

// Cards hold raw pointers to these pictures, so none may draw or render its cache after the
// pictures are freed. Clearing the pointers makes a second call harmless, as deleting null does
// nothing.
void HovScoreCard::FreeResources(bool font, bool pictures) {
    if (pictures) {
        delete ScoreCardPicture;
        ScoreCardPicture = nullptr;
        delete ScoreCardCompletePicture;
        ScoreCardCompletePicture = nullptr;
    }
    if (font)
        ScoreCardFont = nullptr;
}

// ---- Queries ----

unsigned HovScoreCard::GetCounter(int deck, int category) const {
    // The deck comes first in the arguments but second in the array. An index outside the table
    // reads as 0 after the check has reported it.
    HOV_EXPECT(deck >= 0 && deck < 2 && category >= 0 && category < 6,
               "a score-card counter out of range");
    if (deck < 0 || deck >= 2 || category < 0 || category >= 6)
        return 0;
    return Counters[category][deck];
}

// The number of cards that makes category c complete: its set size when the table gives a positive
// one, otherwise its cards per category.
int HovScoreCard::FullSize(int c) const {
    const int s = CategoryTables.SetSizes[c];
    return s > 0 ? s : CategoryTables.CardsPerCategory[c];
}

// Tells what the counters of c count. When true they hold single cards; when false they hold
// complete collections, because ExpectCards then adds 1 for a whole batch.
bool HovScoreCard::SetSized(int c) const {
    return CategoryTables.SetSizes[c] > 0 || SetMode;
}

// 0 means there is nothing in the category to show or to hit. In set mode the result is the number
// of decks with a full collection, 0 to 2. For a category with a set size it is the number of
// decks holding any card, also 0 to 2. Otherwise it is the total of collections, which has no such
// limit.
int HovScoreCard::GetCategoryState(int c) const {
    if (c < 0 || c >= 6)
        return 0;
    const unsigned c0 = Counters[c][0];
    const unsigned c1 = Counters[c][1];
    if (SetMode) {
        const unsigned f = static_cast<unsigned>(FullSize(c));
        return (c0 >= f ? 1 : 0) + (c1 >= f ? 1 : 0);
    }
    if (CategoryTables.SetSizes[c] > 0)
        return (c0 > 0 ? 1 : 0) + (c1 > 0 ? 1 : 0);
    return static_cast<int>(c0 + c1);
}

// One deck has to fill the category alone in set mode: with a full size of 5, counters of 3 and 4
// do not count, while 5 and 0 do. Outside set mode any card or collection is enough.
int HovScoreCard::CountFilledCategories() const {
    int count = 0;
    for (int c = 0; c < CategoryCount(); ++c) {
        const unsigned f = static_cast<unsigned>(FullSize(c));
        if (SetMode ? (Counters[c][0] >= f || Counters[c][1] >= f)
                    : Counters[c][0] + Counters[c][1] > 0)
            ++count;
    }
    return count;
}

// Counts deck 1 alone. A full collection in set mode, or any card in a category with a set size,
// gives one point; elsewhere each collection gives one.
int HovScoreCard::CountPoints() const {
    int points = 0;
    for (int c = 0; c < CategoryCount(); ++c) {
        const unsigned c1 = Counters[c][1];
        if (SetMode)
            points += c1 >= static_cast<unsigned>(FullSize(c)) ? 1 : 0;
        else if (CategoryTables.SetSizes[c] > 0)
            points += c1 > 0 ? 1 : 0;
        else
            points += static_cast<int>(c1);
    }
    return points;
}

// The score of one counter unit. A unit is a single card in set mode, hence 1, and otherwise takes
// the category's number of cards. Deck 1 counts double: 4 cards per category gives 4 for deck 0
// and 8 for deck 1.
int HovScoreCard::GetCategoryWeight(int c, int deck) const {
    const int weight = SetMode ? 1 : CategoryTables.CardsPerCategory[c];
    return deck == 1 ? 2 * weight : weight;
}

bool HovScoreCard::HasAllCategories() const {
    if (gActiveLevel == nullptr)
        return false;
    // Compared unsigned, as the game always did: a locked level (-1) counts as far on.
    if (static_cast<unsigned>(gActiveLevel->GetProgress()) <
        static_cast<unsigned>(gActiveLevel->GetScoringProgressThreshold()))
        return false;
    // Uses the same test of a filled category as CountFilledCategories; the two have to change
    // together.
    for (int c = 0; c < CategoryCount(); ++c) {
        const unsigned f = static_cast<unsigned>(FullSize(c));
        if (SetMode ? !(Counters[c][0] >= f || Counters[c][1] >= f)
                    : Counters[c][0] + Counters[c][1] == 0)
            return false;
    }
    return true;
}

namespace {

// Cut at the category count: a cycle of empty categories cannot recurse for ever.
int ChainDepth(const HovScoreCard& card, int c, int depthLeft) {
    const int n = CategoryCount();
    if (depthLeft <= 0 || c < 0 || c >= n)
        return 0;
    int deepest = 0;
    for (int i = 0; i < n; ++i) {
        // The table is one flat array with rows as long as the category count, so n is also its
        // row stride.
        if (CategoryTables.CategoryRelations[c * n + i] == 0)
            continue;
        if (card.Counters[i][0] + card.Counters[i][1] != 0)
            continue;
        deepest = std::max(deepest, ChainDepth(card, i, depthLeft - 1) + 1);
    }
    return deepest;
}

}  // namespace

// 0 means that nothing c needs is missing. The category's own counters play no part.
int HovScoreCard::GetChainDepth(int c) const {
    return ChainDepth(*this, c, CategoryCount());
}

// Shares t bonus cards among what the category holds. On return e cards score deck1 each and f
// cards score deck0 each; the remaining t - e - f score nothing.
HovScoreCard::Worth HovScoreCard::ComputeWorth(int c, int t) const {
    Worth w;
    const int c0 = static_cast<int>(Counters[c][0]);
    const int c1 = static_cast<int>(Counters[c][1]);
    if (!SetSized(c)) {
        const int k = CategoryTables.CardsPerCategory[c];
        // One bonus card pairs with one collection, the dearer deck 1 first. With k = 4, one
        // deck-1 and two deck-0 collections and t = 2, e and f are both 1 and the cards bring 8 +
        // 4 = 12.
        w.e = std::min(c1, t);
        w.f = std::min(c0, t - w.e);
        w.deck1 = 2 * k;
        w.deck0 = k;
        return w;
    }
    // Here a deck takes at most one bonus card, and only once it holds g cards: a full collection
    // in set mode, a single card otherwise.
    const int g = SetMode ? FullSize(c) : 1;
    // A lone bonus card goes to the deck that pays more. With 5 cards in deck 0 and 2 in deck 1 (g
    // = 1), 2 * 2 is below 5, so e stays 0 and the card scores 5 through f. With two or more cards
    // deck 1 need not win that comparison.
    w.e = c1 >= g && (t > 1 || (t == 1 && 2 * c1 >= c0)) ? 1 : 0;
    w.f = t - w.e > 0 && c0 >= g ? 1 : 0;
    w.deck1 = 2 * c1;
    w.deck0 = c0;
    return w;
}

// The base is each counter times its weight; the flags add the reward per filled category, the
// reward for having all of them and the worth of the bonus cards. Callers switch parts off to show
// or compare partial scores, as the tool tip does.
int HovScoreCard::ComputeScore(bool withSetBonus, bool withAllBonus, bool withBonusCards) const {
    const int n = CategoryCount();
    int score = 0;
    for (int c = 0; c < n; ++c) {
        for (int deck = 0; deck < 2; ++deck)
            score += static_cast<int>(Counters[c][deck]) * GetCategoryWeight(c, deck);
    }
    if (withSetBonus && gActiveLevel != nullptr)
        score += CountFilledCategories() * gActiveLevel->GetSetBonus();
    if (withAllBonus && gActiveLevel != nullptr && HasAllCategories())
        score += gActiveLevel->GetAllCategoriesBonus();
    if (withBonusCards && Owner != nullptr) {
        for (int c = 0; c < n; ++c) {
            // A human's bonus worth is read from the values stored in the piles, so
            // NoteCategoryBonus must have run since the counters last changed. For other owners it
            // is worked out afresh from the number of bonus cards.
            if (Owner->IsHuman()) {
                if (HovBonusCardList* pile = Owner->GetBonusPile(c))
                    score += pile->GetValue(0) + pile->GetValue(1);
            } else {
                const Worth w = ComputeWorth(c, Owner->CountBonusCardsOfKind(c));
                score += w.e * w.deck1 + w.f * w.deck0;
            }
        }
    }
    return score;
}

// A category outside the array gets the neutral factor 1.
float HovScoreCard::GetMultiplier(int c) const {
    return c >= 0 && c < 6 ? Multipliers[c] : 1.0f;
}

// ---- Operations ----

void HovScoreCard::ExpectCards(int category, int count, int deck) {
    PendingCategory = category;
    PendingDeck = deck;
    PendingCards = count;
    // Outside set counting one batch of a collection is one complete collection.
    PendingAmount = category >= 0 && category < 6 && SetSized(category) ? count : 1;
}

// The owner's pile for the category, or null when there is no owner, no pile or a pile whose kind
// is still none. Callers can thus test a single pointer.
HovBonusCardList* HovScoreCard::CategoryPile(int c) const {
    if (Owner == nullptr)
        return nullptr;
    HovBonusCardList* pile = Owner->GetBonusPile(c);
    return pile != nullptr && pile->GetKind() != kBonusKindNone ? pile : nullptr;
}

// Keeps the card's position and takes over the new picture's size. The cache is not redrawn here;
// AddCard does that at its end.
void HovScoreCard::TakePicture(Tamo::MemoryImage* picture) {
    Picture = picture;
    SetBounds(x, y, picture->Width(), picture->Height());
    SetVisible(true);
}

// Takes one arriving card and disposes of it. All but the last card of a batch only lower the
// pending count; the last one books the whole amount.
void HovScoreCard::AddCard(HovCard* card) {
    // Callers announce every batch before its first card flies.
    HOV_EXPECT(PendingCards > 0, "a card reached a score card without an announced batch");
    --PendingCards;
    if (PendingCards == 0 && PendingCategory >= 0 && PendingCategory < 6 && PendingDeck >= 0 &&
        PendingDeck < 2) {
        const int c = PendingCategory;
        // The counters must change before anything below, because the pile's worth, the
        // multipliers, the completeness test and the tips all read them.
        Counters[c][PendingDeck] += static_cast<unsigned>(PendingAmount);
        PendingAmount = 0;
        if (HovBonusCardList* pile = CategoryPile(c))
            NoteCategoryBonus(pile, 0);
        UpdateMultipliers();
        // The complete picture is taken once, when the last missing category fills, and before
        // RenderCached so that the cache is drawn from it.
        if (HasAllCategories() && ScoreCardCompletePicture != nullptr &&
            Picture != ScoreCardCompletePicture)
            TakePicture(ScoreCardCompletePicture);
        if (Owner != nullptr && Owner->IsHuman() && Host != nullptr) {
            Host->ShowTip(HovTips::kScoreCardTrigger);
            if (GetCategoryState(c) > 0)
                Host->ShowTip(HovTips::kNewCategoryTrigger);
            // The rectangle is relative to the card while the tip highlight wants screen
            // coordinates, hence the added position. The constants draw it in a little from the
            // edges.
            const Tamo::Rect r = GetCategoryRect(c, true, false);
            const Tamo::Point at = GetScreenPosition();
            Host->SetTipHighlight(
                Tamo::Rect(at.x + r.x + 2, at.y + r.y + 3, r.width - 6, r.height - 5), true);
        }
    }
    // The card is taken out of its parent before it is handed on for disposal, so the parent no
    // longer lists it.
    if (card->Parent() != nullptr)
        card->Parent()->RemoveChild(card);
    HovPileOrder::Discard(Host, card);
    RenderCached();
}

// The top left corner, relative to this score card, that centres a flying card on the picture.
// Without a picture the flying card is centred on the origin.
Tamo::Point HovScoreCard::GetDropPosition() const {
    if (Picture == nullptr)
        return Tamo::Point(-HovCard::CardWidth / 2, -HovCard::CardHeight / 2);
    return Tamo::Point(Picture->Width() / 2 - HovCard::CardWidth / 2,
                       Picture->Height() / 2 - HovCard::CardHeight / 2);
}

// Enabled means that the player may pick a category here. The three settings have to move
// together: Enabled governs drawing and clicks, mouseVisible lets the mouse reach the card, and
// the widget's own disabled flag follows.
void HovScoreCard::SetEnabled(bool on) {
    Enabled = on;
    mouseVisible = on;
    SetDisabled(!on);
}

// Writes the current worth of a category's bonus cards into its pile, from which ComputeScore
// reads a human's bonus. The extra argument counts cards that are not in the pile yet. With two
// cards and e = f = 1, position 0 gets the deck-0 worth and position 1 the deck-1 worth.
void HovScoreCard::NoteCategoryBonus(HovBonusCardList* pile, int extra) {
    if (pile == nullptr)
        return;
    const int c = pile->GetKind();
    if (c < 0 || c >= 6)
        return;
    const int t = pile->GetCount() + extra;
    const Worth w = ComputeWorth(c, t);
    // The pile keeps the worth of its two lowest positions: the bottom cards are
    // worth nothing, then the deck-0 cards, the deck-1 cards on top.
    for (int i = 0; i < t && i < 2; ++i) {
        if (i < t - w.e - w.f)
            pile->SetValue(i, 0, false);
        else if (i < t - w.e)
            pile->SetValue(i, w.deck0, false);
        else
            pile->SetValue(i, w.deck1, true);
    }
}

// Stores the score with all rewards and builds the summary, one line for each bonus card that
// scores, deck 1 before deck 0 within a category. Cards that score nothing get no line.
void HovScoreCard::ComputeFinalScore() {
    FinalScore = ComputeScore(true, true, true);
    SummaryText.clear();
    for (int c = 0; c < CategoryCount() && Owner != nullptr; ++c) {
        if (Owner->GetBonusPile(c) == nullptr)
            continue;
        const Worth w = ComputeWorth(c, Owner->CountBonusCardsOfKind(c));
        const std::string& name = gActiveLevel != nullptr ? gActiveLevel->GetCategoryName3(c) : "";
        for (int i = 0; i < w.e; ++i)
            SummaryText +=
                FormatText(HovTexts::kSummaryLine, w.deck1, name) + GetString(HovTexts::kLineBreak);
        for (int i = 0; i < w.f; ++i)
            SummaryText +=
                FormatText(HovTexts::kSummaryLine, w.deck0, name) + GetString(HovTexts::kLineBreak);
    }
    SummaryText += GetString(HovTexts::kLineBreak);
}

// Works out how strongly each category attracts an owner who does not choose by click; for one who
// does, the values are left as they are. The first loop assigns and the second multiplies, so
// their order matters and repeated calls do not pile up.
void HovScoreCard::UpdateMultipliers() {
    if (Owner == nullptr || Owner->ChoosesByClick())
        return;
    const int filled = CountFilledCategories();
    float m = 1.0f;
    if (Owner->UsesLinearMultipliers()) {
        // Each filled category adds a sixteenth: three of them give 1.1875.
        m = 1.0f + 0.0625f * static_cast<float>(filled);
    } else {
        constexpr float kSteps[] = {1.0f, 1.5f, 2.0f, 3.0f, 4.0f};
        // The other scale rises faster, up to 4 for four filled categories. With none, or with
        // more than four, m stays at 1.
        if (filled >= 1 && filled <= 4)
            m = kSteps[filled];
    }
    const int n = CategoryCount();
    for (int c = 0; c < n; ++c) {
        const unsigned g = static_cast<unsigned>(SetMode ? FullSize(c) : 1);
        // A category that is already filled gains nothing from the general factor. One that still
        // waits for another category is held to 1.1 at most, however large m is.
        if (Counters[c][0] >= g || Counters[c][1] >= g)
            Multipliers[c] = 1.0f;
        else
            Multipliers[c] = GetChainDepth(c) > 0 ? std::min(m, 1.1f) : m;
    }
    for (int c = 0; c < n; ++c) {
        const int t = Owner->CountBonusCardsOfKind(c);
        const Worth w = ComputeWorth(c, t);
        // Bonus cards that score nothing yet make their category more attractive, since filling it
        // would put them to use.
        const int left = t - w.e - w.f;
        if (SetSized(c) && Counters[c][0] > 0 && Counters[c][1] > 0)
            continue;
        const float factor = GetChainDepth(c) == 0 ? 2.5f : 1.1f;
        // Applied once per idle card: m = 2 with two idle cards gives 2 * 2.5 * 2.5 = 12.5, or 1.1
        // * 1.1 * 1.1 = 1.331 when a needed category is missing.
        for (int i = 0; i < left; ++i)
            Multipliers[c] *= factor;
    }
}

// Rates how close a seat is to winning. The returned weight is at least 1 and grows with the
// threat, while percentage runs from 100 down to 0 as the threat grows. A null seat gives 1 and
// 100.
int HovScoreCard::ThreatRating(const HovPlayer* seat, int& percentage) {
    percentage = 100;
    if (seat == nullptr)
        return 1;
    const HovScoreCard* card = seat->GetScoreCard();
    const int f = card != nullptr ? card->CountFilledCategories() : 0;
    const int h = seat->GetHandCount();
    const int b = seat->CountBonusCards();
    const int n = CategoryCount();
    int weight = 0;
    if (gActiveLevel != nullptr && gActiveLevel->EndsOnCondition()) {
        // One category short is the most urgent case. With 3 bonus cards and 5 in hand the weight
        // is 108 and the percentage 0; two categories short the same seat gets 28 and 72.
        if (f == n - 1) {
            weight = b + h + 100;
            percentage = 0;
        } else if (f == n - 2) {
            weight = b + h + 20;
            percentage = weight < 100 ? 100 - weight : 0;
        } else if (f == n - 3) {
            weight = 8;
            percentage = 92;
        } else {
            weight = 2;
            percentage = 98;
        }
    } else {
        const int s = card != nullptr ? card->ComputeScore(true, true, false) : 0;
        const int target = gActiveLevel != nullptr ? gActiveLevel->GetScoreTarget() : 0;
        // Without a target every seat counts as far ahead: no division by it.
        if (target <= 0) {
            percentage = 0;
        } else {
            // The factor 200 brings the percentage to 0 at half the target: 30 points of 100 give
            // q = 60 and so 40, and 50 points give 0.
            const unsigned q = static_cast<unsigned>(s) * 200u / static_cast<unsigned>(target);
            percentage = q < 100 ? 100 - static_cast<int>(q) : 0;
        }
        weight = 5 * s + 3 * f + b + h;
    }
    if (const HovBonusCardList* pending = seat->GetPendingBonusPile()) {
        for (int i = 0; i < pending->GetCount(); ++i) {
            // Each pending bonus card cuts the weight to a third in whole numbers, so 108 becomes
            // 36 and then 12. Enough of them would reach 0, which the final maximum prevents.
            weight /= 3;
            percentage = 100;
        }
    }
    return std::max(weight, 1);
}

// Counts the categories in which both cards have something or both have nothing, then multiplies
// by n, capped at 3. Four matches give 8 for n = 2 and 12 for n = 7. A negative n turns into a
// large unsigned value and also counts as 3.
int HovScoreCard::ScoreCardLikeness(int n, const HovScoreCard& other) const {
    int k = 0;
    for (int c = 0; c < CategoryCount(); ++c) {
        const bool mine = Counters[c][0] + Counters[c][1] > 0;
        const bool theirs = other.Counters[c][0] + other.Counters[c][1] > 0;
        if (mine == theirs)
            ++k;
    }
    const unsigned u = static_cast<unsigned>(n);
    const int m = u == 0 ? 0 : u <= 3 ? n : 3;
    return k * m;
}

// ---- Display ----

Tamo::Rect HovScoreCard::GetCategoryRect(int c, bool withCounters, bool withPlace) const {
    if (gActiveLevel == nullptr || c < 0 || c >= 6)
        return Tamo::Rect(0, 0, 0, 0);
    const int* p = gActiveLevel->GetScoreCardPlaces(c);
    if (!withCounters && p[0] != -1)
        return Tamo::Rect(p[0], p[1], p[2], p[3]);
    const int* layout = gActiveLevel->GetScoreCardLayout();
    int left = 0, right = 0, top = 0, bottom = 0;
    for (int k = 0; k < 3; ++k) {
        // Each category has six layout numbers, three x and y pairs for the label, the deck-0
        // counter and the deck-1 counter. Every pair gives a box of 9 by 14, and the loop takes
        // the smallest rectangle around all three.
        int px = layout[6 * c + 2 * k] + 3;
        // Two-digit counters are drawn further to the left, so their boxes move too.
        if ((k == 1 && Counters[c][0] > 9) || (k == 2 && Counters[c][1] > 9))
            px -= 6;
        const int py = layout[6 * c + 2 * k + 1] + 7;
        left = k == 0 ? px : std::min(left, px);
        right = k == 0 ? px + 9 : std::max(right, px + 9);
        top = k == 0 ? py : std::min(top, py);
        bottom = k == 0 ? py + 14 : std::max(bottom, py + 14);
    }
    // Fits the area to the glyphs. Pairs at x = 10, 20 and 30 with y = 50 and one-digit counters
    // first give 13 to 42 by 57 to 71, and after this a rectangle at 11, 53 of size 30 by 15.
    left -= 2;
    right -= 1;
    top -= 4;
    bottom -= 3;
    if (withPlace && p[0] != -1) {
        left = std::min(left, p[0]);
        right = std::max(right, p[0] + p[2]);
        top = std::min(top, p[1]);
        bottom = std::max(bottom, p[1] + p[3]);
    }
    return Tamo::Rect(left, top, right - left, bottom - top);
}

// Redraws the cached picture after a change. RenderMode steers Draw: 0 draws without a cache, 1
// shows the cache, and 2 means that the cache itself is being drawn. Without a picture or a host
// nothing happens.
void HovScoreCard::RenderCached() {
    if (Picture == nullptr || Host == nullptr)
        return;
    RenderMode = 2;
    if (Cache == nullptr) {
        // The first cache is a copy of the picture and so needs no drawing of it. Later calls
        // reuse the image, and must clear it and draw the picture again to remove the old
        // counters.
        Cache = Host->DuplicateGameImage(Picture);
        if (Cache == nullptr) {
            // Without a cache Draw falls back to painting everything on each call. The next
            // RenderCached tries the copy again.
            RenderMode = 0;
            return;
        }
    } else {
        Cache->ClearRect(Tamo::Rect(0, 0, Cache->Width(), Cache->Height()));
        Tamo::Graphics into(Cache);
        into.DrawImage(Picture, 0, 0);
    }
    {
        Tamo::Graphics g(Cache);
        Draw(g);
    }
    ++CacheRenders;
    RenderMode = 1;
}

// Serves both the screen and the cache. In mode 2 neither image is drawn first, because
// RenderCached has already put the picture there.
void HovScoreCard::Draw(Tamo::Graphics& g) {
    if (RenderMode == 0 && Picture != nullptr)
        g.DrawImage(Picture, 0, 0);
    else if (RenderMode == 1 && Cache != nullptr)
        g.DrawImage(Cache, 0, 0);
    // The cache already holds the places, counters and score lines, so a disabled card is finished
    // here.
    if (RenderMode == 1 && !Enabled)
        return;
    if (gActiveLevel == nullptr)
        return;
    const int n = CategoryCount();
    for (int c = 0; c < n; ++c) {
        const int* p = gActiveLevel->GetScoreCardPlaces(c);
        if (p[0] == -1)
            continue;
        if (GetCategoryState(c) == 0) {
            // The picture shows every category, so the place of one without a state is covered in
            // white.
            g.SetColor(Tamo::Color(255, 255, 255));
            g.FillRect(p[0], p[1], p[2], p[3]);
        } else if (Enabled && Picture != nullptr) {
            g.DrawImageRegion(Picture, p[0], p[1], Tamo::Rect(p[0], p[1], p[2], p[3]));
        }
    }
    if (Enabled)
        DrawCategoryHighlights(g);
    // Drawn after the highlights, whose filling would otherwise lie over the numbers. The score
    // lines are not covered by this, so in mode 1 those in the cache are enough.
    DrawCounters(g);
    if (RenderMode != 1)
        DrawScoreLines(g);
}

// Marks the categories that can be picked. The one under the mouse is shown steadily, the others
// fade with the board's pulse.
void HovScoreCard::DrawCategoryHighlights(Tamo::Graphics& g) {
    Tamo::WidgetManager* widgets = Manager();
    const Tamo::Point at = GetScreenPosition();
    const int mx = (widgets != nullptr ? widgets->mouseX : 0) - at.x;
    const int my = (widgets != nullptr ? widgets->mouseY : 0) - at.y;
    HovBoard* board = Host != nullptr ? Host->GetBoard() : nullptr;
    const int pulse = board != nullptr ? board->GetPulse() : 0;
    for (int c = 0; c < CategoryCount(); ++c) {
        if (GetCategoryState(c) <= 0)
            continue;
        const Tamo::Rect r = GetCategoryRect(c, true, false);
        Tamo::Color outline(255, 255, 31);
        if (Inside(r, mx, my)) {
            g.SetColor(Tamo::Color(255, 255, 31, 128));
        } else {
            // The pulse scales both opacities: 128 gives 30 for the filling and 120 for the
            // outline, 255 gives 60 and 240. Without a board the pulse is 0 and only the category
            // under the mouse shows.
            g.SetColor(Tamo::Color(255, 255, 31, 60 * pulse / 255));
            outline = Tamo::Color(255, 255, 31, 240 * pulse / 255);
        }
        g.FillRect(r.x, r.y, r.width, r.height + 1);
        g.SetColor(outline);
        // Four lines outside two nested frames make an outline three pixels thick. The lines stop
        // short of the outermost corners, which makes it look rounded.
        g.DrawLine(r.x - 1, r.y - 2, r.x + r.width, r.y - 2);
        g.DrawLine(r.x - 1, r.y + r.height + 2, r.x + r.width, r.y + r.height + 2);
        g.DrawLine(r.x - 2, r.y - 1, r.x - 2, r.y + r.height + 1);
        g.DrawLine(r.x + r.width + 1, r.y - 1, r.x + r.width + 1, r.y + r.height + 1);
        g.DrawRect(r.x - 1, r.y - 1, r.width + 1, r.height + 2);
        g.DrawRect(r.x, r.y, r.width - 1, r.height);
    }
}

// Draws each category's label and its counters above 0. It reads the active level without a test,
// so Draw has to rule out null first.
void HovScoreCard::DrawCounters(Tamo::Graphics& g) {
    if (ScoreCardFont == nullptr)
        return;
    g.SetFont(ScoreCardFont);
    const int* layout = gActiveLevel->GetScoreCardLayout();
    const int ascent = ScoreCardFont->Ascent();
    const int height = ScoreCardFont->Height();
    for (int c = 0; c < CategoryCount(); ++c) {
        const int* l = layout + 6 * c;
        const std::string& name = gActiveLevel->GetScoreCardImageName(c);
        // The label is the first character of the image name. The cast keeps a character above 127
        // from turning negative.
        const int letter = name.empty() ? 0 : static_cast<unsigned char>(name[0]);
        // A red label tells the player that a category needed by this one is still missing.
        g.SetColor(GetChainDepth(c) == 0 ? Tamo::Color(0, 0, 0) : Tamo::Color(225, 12, 12));
        g.DrawString(FormatText(HovTexts::kLabelFormat, letter), l[0] + 2, l[1] + 16);
        if (const int v = static_cast<int>(Counters[c][0]); v != 0) {
            // Small shifts keep the number centred in its field. With l[2] = 10, a 1 is drawn at
            // 14, a 7 at 13 and a 12 at 7.
            int x = l[2] + 3;
            if (v == 1)
                x += 1;
            if (v > 9) {
                x -= 4;
                if (x > 5)
                    x -= 2;
            }
            g.SetColor(Tamo::Color(0, 0, 0));
            g.DrawString(FormatText(HovTexts::kCounterFormat, v), x, l[3] + 16);
        }
        if (const int v = static_cast<int>(Counters[c][1]); v != 0) {
            const std::string text = FormatText(HovTexts::kCounterFormat, v);
            const int w = ScoreCardFont->StringWidth(text);
            // The text is placed by its baseline, so the box behind it starts one ascent higher.
            // Frame and filling come before the text, which would otherwise be hidden.
            const int x = l[4] + 2 - (v > 9 ? 6 : 0);
            const int y = l[5] + 16;
            g.SetColor(Tamo::Color(104, 104, 104));
            g.DrawRect(x - 2, y - ascent, w + 2, height - 2);
            g.SetColor(Tamo::Color(210, 170, 31));
            g.FillRect(x - 1, y - ascent + 1, w + 1, height - 3);
            g.SetColor(Tamo::Color(0, 0, 0));
            g.DrawString(text, x, y);
        }
    }
}

// Prints the score, and below it the reward for all categories once it is earned. Like
// DrawCounters it relies on Draw having checked the active level. The reward and the bonus cards
// are not part of the printed score.
void HovScoreCard::DrawScoreLines(Tamo::Graphics& g) {
    if (ScoreCardFont == nullptr)
        return;
    g.SetFont(ScoreCardFont);
    g.SetColor(Tamo::Color(0, 0, 0));
    const int setBonus = gActiveLevel->GetSetBonus();
    const int s = ComputeScore(setBonus > 0, false, false);
    std::string line = FormatText(SetMode        ? HovTexts::kSetScorePoints
                                  : setBonus > 0 ? HovTexts::kScorePointsWithSets
                                                 : HovTexts::kScorePoints,
                                  s);
    if (s != 1)
        line = FormatText(HovTexts::kPluralFormat, line);
    const int ascent = ScoreCardFont->Ascent();
    // Centres the line by its measured width, so the plural ending has to be added before this.
    g.DrawString(line, (width - ScoreCardFont->StringWidth(line) - 2) / 2 + 1, ascent + 102);
    if (HasAllCategories() && gActiveLevel->HasAllCategoriesBonus()) {
        const std::string bonus =
            FormatText(HovTexts::kAllBedsBonusLine, gActiveLevel->GetAllCategoriesBonus());
        g.DrawString(bonus, (width - ScoreCardFont->StringWidth(bonus) - 2) / 2 - 1,
                     ascent + 102 + ScoreCardFont->Height() - 1);
    }
}

// ---- Mouse, arrivals, shake and hit ----

void HovScoreCard::MouseLeft() {
    wantsHandCursor = false;
    ApplyCursor(false);
}

void HovScoreCard::MouseMoved(int mx, int my) {
    if (!Enabled || mx < 0 || my < 0 || mx >= width || my >= height)
        return;
    bool over = false;
    for (int c = 0; c < CategoryCount() && !over; ++c)
        over = GetCategoryState(c) > 0 && Inside(GetCategoryRect(c, true, true), mx, my);
    // The cursor is applied only when the answer changes, not on every movement.
    if (over != wantsHandCursor) {
        wantsHandCursor = over;
        ApplyCursor(over);
    }
}

// Plays the board's waiting event card on the category under the mouse. Only a category with a
// state above 0 can be chosen, and without a waiting card the click does nothing.
void HovScoreCard::MousePressedButton(int mx, int my, int, int) {
    HovBoard* board = Host != nullptr ? Host->GetBoard() : nullptr;
    if (!Enabled || board == nullptr || Owner == nullptr)
        return;
    for (int c = 0; c < CategoryCount(); ++c) {
        if (GetCategoryState(c) <= 0 || !Inside(GetCategoryRect(c, true, false), mx, my))
            continue;
        HovBonusCard* card = board->TakeEventCard();
        if (card == nullptr)
            return;
        // Not one of the table's moves: this card hands it to deletion on arrival, and
        // its shake is what the turn waits for.
        board->MoveBonusCardToScoreCard(card, Owner->GetSeatIndex(), c);
        board->SetDelay(ScaledDelay(250.0f));
        // Switched off at once, so that no second category can be picked while the card is on its
        // way.
        board->SetComputerScoreCardsEnabled(false);
        board->SetStatusText("");
        return;
    }
}

// Receives the event card at the end of its flight. TargetCategory must be set by then. If there
// is something to hit, the shake begins and the loss follows in ApplyHit; otherwise the card is
// only disposed of.
void HovScoreCard::AddBonusCard(HovBonusCard* card) {
    if (GetCategoryState(TargetCategory) > 0) {
        if (Host != nullptr)
            Host->PlayGameSound(HovSounds::kHit);
        // The shake lasts longer in a slow game: 300 at speed 0, 225 at 0.5 and 150 at 1.
        ShakeTimer = static_cast<int>((1.0f - gGameSpeed) * 150.0f + 150.0f);
        HomeX = ShakeX = static_cast<float>(x);
        HomeY = ShakeY = static_cast<float>(y);
        // A random angle below half a turn gives a first step one pixel long.
        const float a = static_cast<float>(Tamo::RandomBelow(1024)) * kPi / 1024.0f;
        ShakeStepX = std::cos(a);
        ShakeStepY = std::sin(a);
    }
    if (card->Parent() != nullptr)
        card->Parent()->RemoveChild(card);
    HovPileOrder::Discard(Host, card);
}

// Moves the shake on by one step per call, and not at all while paused. Above 10 the card wanders
// at random; from 10 on it walks home, and the hit is applied on arrival.
void HovScoreCard::Update() {
    if (PauseCounter > 0)
        return;
    Widget::Update();
    Invalidate();
    if (ShakeTimer <= 0)
        return;
    auto place = [this] {
        // The exact position is kept as a fraction and only rounded for the widget, so that
        // slanted steps are not lost.
        MoveTo(static_cast<int>(ShakeX + 0.5f), static_cast<int>(ShakeY + 0.5f));
    };
    if (ShakeTimer > 10) {
        const float dx = ShakeX - HomeX;
        const float dy = ShakeY - HomeY;
        const float d2 = dx * dx + dy * dy;
        // Within 4 pixels of home the last step stays in force.
        if (d2 > 16.0f) {
            const float a = static_cast<float>(Tamo::RandomBelow(1024)) * kPi / 1024.0f;
            const float ca = std::cos(a);
            const float sa = std::sin(a);
            // Each axis is tested by itself, and a step that would lead further from home is
            // turned round. At dx = 5, dy = 0 a step of 0.6 would raise the squared distance from
            // 25 to 31.36, so -0.6 is taken.
            ShakeStepX = (ca + dx) * (ca + dx) + dy * dy > d2 ? -ca : ca;
            ShakeStepY = (sa + dy) * (sa + dy) + dx * dx > d2 ? -sa : sa;
        }
        ShakeX += ShakeStepX;
        ShakeY += ShakeStepY;
        place();
        --ShakeTimer;
        return;
    }
    // The timer stands still during the walk home, so the walk takes as many calls as the distance
    // needs. Clearing it before the hit ends the shake for good.
    if (x == static_cast<int>(HomeX) && y == static_cast<int>(HomeY)) {
        ShakeTimer = 0;
        ApplyHit();
        return;
    }
    auto towards = [](float home, int at) {
        return home > static_cast<float>(at) ? 1.0f : home < static_cast<float>(at) ? -1.0f : 0.0f;
    };
    // One whole pixel on each axis that is off, so the card ends exactly where it started.
    ShakeStepX = towards(HomeX, x);
    ShakeStepY = towards(HomeY, y);
    ShakeX += ShakeStepX;
    ShakeY += ShakeStepY;
    place();
}

// Takes away what the event card destroys in TargetCategory. Deck 1 suffers before deck 0.
void HovScoreCard::ApplyHit() {
    const int c = TargetCategory;
    if (c < 0 || c >= 6)
        return;
    unsigned& c0 = Counters[c][0];
    unsigned& c1 = Counters[c][1];
    // Only a counter above 0 goes down: the counters are unsigned.
    auto lower = [](unsigned& counter) {
        if (counter > 0)
            --counter;
    };
    if (SetMode) {
        // In set mode a full deck-1 collection is lost whole. If deck 1 is not full, its cards
        // stay and deck 0 is emptied instead.
        if (c1 >= static_cast<unsigned>(FullSize(c)))
            c1 = 0;
        else
            c0 = 0;
    } else if (c1 == 0) {
        // A category with a set size loses all cards of the deck at once, any other just one
        // collection. Counters of 3 and 1 become 3 and 0 after one hit, and 2 and 0 after the
        // next.
        if (CategoryTables.SetSizes[c] > 0)
            c0 = 0;
        else
            lower(c0);
    } else if (CategoryTables.SetSizes[c] > 0) {
        c1 = 0;
    } else {
        lower(c1);
    }
    // The stored bonus worth depends on the counters just lowered, and so do the multipliers and
    // the cached picture, so all three are renewed.
    if (HovBonusCardList* pile = CategoryPile(c))
        NoteCategoryBonus(pile, 0);
    UpdateMultipliers();
    RenderCached();
}

// ---- Tool tips ----

std::string HovScoreCard::CategoryToolTip(int c) const {
    const int d = static_cast<int>(Counters[c][0]);
    const int e = static_cast<int>(Counters[c][1]);
    const std::string& nm = gActiveLevel->GetCategoryName(c);
    if (d + e == 0) {
        std::string r =
            FormatText(SetMode ? HovTexts::kNothingInShowBeds : HovTexts::kNothingPlanted, nm);
        if (GetChainDepth(c) > 0) {
            const int n = CategoryCount();
            std::vector<int> related;
            for (int g = 0; g < n; ++g) {
                if (CategoryTables.CategoryRelations[c * n + g] != 0)
                    related.push_back(g);
            }
            // A single needed category has its own sentence; several are joined with a separator
            // between them but none after the last.
            if (related.size() == 1) {
                r = FormatText(HovTexts::kNeedsABed, r, gActiveLevel->GetCategoryName2(c),
                               gActiveLevel->GetCategoryName(related[0]));
            } else {
                std::string list;
                for (std::size_t i = 0; i < related.size(); ++i) {
                    list += gActiveLevel->GetCategoryName(related[i]);
                    if (i + 1 < related.size())
                        list += GetString(HovTexts::kBedListSeparator);
                }
                r = FormatText(HovTexts::kNeedsBeds, r, gActiveLevel->GetCategoryName2(c), list);
            }
            r = FormatText(HovTexts::kTipFullStop, r);
        }
        return r;
    }
    if (SetMode) {
        const int full = FullSize(c);
        auto part = [&](int v, int notFull, int isFull) {
            // Below the full size the text gives the number of cards, with the plural ending
            // unless it is 1. From the full size on the wording for a full collection is used.
            if (v < full) {
                std::string t = FormatText(notFull, v, nm);
                return v != 1 ? FormatText(HovTexts::kPluralFormat, t) : t;
            }
            return FormatText(isFull, v, nm);
        };
        const std::string a = part(d, HovTexts::kCardsInBed, HovTexts::kFullBed);
        const std::string b = part(e, HovTexts::kPrizeCardsInBed, HovTexts::kFullPrizeBed);
        if (d == 0)
            return FormatText(HovTexts::kFullStop, b);
        if (e == 0)
            return FormatText(HovTexts::kFullStop, a);
        return FormatText(HovTexts::kBothDecks, a, b);
    }
    if (CategoryTables.SetSizes[c] > 0) {
        if (e == 0)
            return FormatText(HovTexts::kPlantedInSets, d, nm);
        if (d == 0)
            return FormatText(HovTexts::kPrizePlantedInSets, e, nm);
        return FormatText(HovTexts::kMixedPlantedInSets, d, nm, e);
    }
    if (e == 0)
        return FormatText(HovTexts::kBedsPlanted, d, nm, Word(d));
    if (d == 0)
        return FormatText(HovTexts::kPrizeBedsPlanted, e, nm, Word(e));
    return FormatText(HovTexts::kMixedBedsPlanted, d, e, nm, Word(d + e));
}

// Finds the text for a point given in the table's coordinates. The areas are tried from the
// smallest to the whole card, so the general text comes last. False means that the point is
// outside the card or no level is active.
bool HovScoreCard::BuildToolTip(int px, int py, std::string& text, bool& below) const {
    // The card lies on its seat, the seat on the table: its place on the table.
    Tamo::Point at = GetScreenPosition();
    if (HovBoard* board = Host != nullptr ? Host->GetBoard() : nullptr) {
        const Tamo::Point table = board->GetScreenPosition();
        at.x -= table.x;
        at.y -= table.y;
    }
    px -= at.x;
    py -= at.y;
    if (px < 0 || py < 0 || px >= width || py >= height || gActiveLevel == nullptr)
        return false;
    const std::string name = Owner != nullptr ? Owner->GetName() : "";
    const bool human = Owner != nullptr && Owner->IsHuman();
    for (int c = 0; c < CategoryCount(); ++c) {
        // An empty category answers over its place and its counter boxes together. One with a
        // state answers over its place alone, or over its boxes if it has no place.
        if (Inside(GetCategoryRect(c, GetCategoryState(c) == 0, true), px, py)) {
            text = CategoryToolTip(c);
            below = true;
            return true;
        }
    }
    // The band of the printed score line. Here and for the line below, the value of below is left
    // as the caller set it.
    if (px >= 22 && px <= width - 24 && py >= 104 && py <= 114) {
        const int s = ComputeScore(true, false, false);
        std::string r =
            human ? FormatText(SetMode ? HovTexts::kYourBedsScoreTip : HovTexts::kYourScoreTip, s,
                               Word(s))
                  : FormatText(SetMode ? HovTexts::kSeatBedsScoreTip : HovTexts::kSeatScoreTip,
                               name, s, Word(s));
        if (gActiveLevel->GetSetBonus() == 0) {
            r = FormatText(HovTexts::kNoSetPoints, r);
        } else {
            // The score without the set reward, so s - b is the part that the sets bring: 35 and
            // 20 leave 15.
            const int b = ComputeScore(false, false, false);
            r = FormatText(SetMode ? HovTexts::kBedAndSetPoints : HovTexts::kPlantAndSetPoints, r,
                           b, Word(b), s - b);
        }
        text = r;
        return true;
    }
    if (px >= 1 && px <= 96 && py >= 115 && py <= 133 && HasAllCategories() &&
        gActiveLevel->HasAllCategoriesBonus()) {
        // The number words follow one another in the text table, so the count is added to the
        // number of the word for none.
        const std::string count = GetString(HovTexts::kCountWordNone + CountFilledCategories());
        text = human ? FormatText(HovTexts::kYourAllBedsTip, gActiveLevel->GetAllCategoriesBonus(),
                                  count)
                     : FormatText(HovTexts::kSeatAllBedsTip, name,
                                  gActiveLevel->GetAllCategoriesBonus(), count);
        return true;
    }
    text = human ? std::string(GetString(HovTexts::kYourScoreCardTip))
                 : FormatText(HovTexts::kSeatScoreCardTip, name);
    below = true;
    return true;
}
