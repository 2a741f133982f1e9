#pragma once
// The card classes' world for a test: category tables, face and back pictures of the
// shipped sizes, a fake application, the built-in texts, and a table widget that
// re-parents as the board does.
#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <vector>

#include "framework/graphics/MemoryImage.h"
#include "framework/util/RandomGenerator.h"
#include "game/logic/HovBonusCard.h"
#include "game/logic/HovCard.h"
#include "game/logic/HovCardList.h"
#include "game/logic/HovGlobals.h"
#include "game/logic/TextNumbers.h"
#include "game/logic/TextTable.h"
#include "game/widgets/PlaceKeeping.h"
#include "tests/game/logic/FakeGameHost.h"

namespace TamoTest {

// A container that keeps its children's places, as the board does.
class Table : public Tamo::Widget {
public:
    void AddChild(Tamo::Widget* child) override { HovPlaceKeeping::AddChild(*this, child); }
    void RemoveChild(Tamo::Widget* child) override { HovPlaceKeeping::RemoveChild(*this, child); }
};

class CardTest : public ::testing::Test {
protected:
    void SetUp() override {
        HovText::ClearTexts();
        HovText::BuildBuiltInTexts();
        HovText::gTextTable[HovTexts::kPileCount] = "%d";
        HovText::gTextTable[HovTexts::kStackCount] = "%d";
        HovText::gTextTable[HovTexts::kWorth] = "%d";
        PauseCounter = 0;
        SetGameSpeed(0.5f);
        HovCard::CardBackPicture = new Tamo::MemoryImage();
        HovCard::CardBackPicture->SetSize(50, 70);
        for (int i = 0; i < HovBonusCard::kFaceCount; ++i) {
            HovBonusCard::BonusFacePictures[i] = new Tamo::MemoryImage();
            HovBonusCard::BonusFacePictures[i]->SetSize(44, 52);
        }
        HovBonusCard::BonusBackPicture = new Tamo::MemoryImage();
        HovBonusCard::BonusBackPicture->SetSize(44, 52);
        HovBonusCard::BonusCardWidth = 44;
        HovBonusCard::BonusCardHeight = 52;
        // Three categories of 6, 5 and 4 cards: a collection, a set of three and a
        // collection; both decks hold every category.
        SetTables({6, 5, 4}, {0, 3, 0});
    }
    void TearDown() override {
        HovCard::FreeResources(true, true);
        HovBonusCard::FreeResources(true, true);
        HovCardList::PileCountFont = nullptr;
        CategoryTables = HovCategoryTables();
        PauseCounter = 0;
        SetGameSpeed(0.5f);
    }

    // New tables with one face picture of 50 x 70 per id of both decks.
    void SetTables(std::initializer_list<int> cardsPerCategory, std::initializer_list<int> setSizes,
                   std::initializer_list<int> relations = {}) {
        CategoryTables = HovCategoryTables();
        HovCategoryTables& t = CategoryTables;
        t.CategoryCount = static_cast<int>(cardsPerCategory.size());
        int c = 0;
        for (int k : cardsPerCategory) {
            t.CardsPerCategory[c++] = k;
            t.DeckSize += k;
        }
        c = 0;
        for (int s : setSizes)
            t.SetSizes[c++] = s;
        c = 0;
        for (int r : relations)
            t.CategoryRelations[c++] = r;
        for (int i = 0; i < 2 * t.CategoryCount; ++i)
            t.CopiesPerDeck[i] = 1;
        HovCard::CardFacePictures.clear();
        for (int id = 0; id < 2 * t.DeckSize; ++id) {
            auto face = std::make_unique<Tamo::MemoryImage>();
            face->SetSize(50, 70);
            HovCard::CardFacePictures.push_back(std::move(face));
        }
        HovCard::CardWidth = 50;
        HovCard::CardHeight = 70;
    }

    // The id of a card by deck, category and index under the current tables.
    static int IdOf(int deck, int category, int index) {
        int id = deck * CategoryTables.DeckSize + index;
        for (int c = 0; c < category; ++c)
            id += CategoryTables.CardsPerCategory[c];
        return id;
    }

    // Updates until the piece is at rest; the count of updates that took, at most
    // `limit`.
    static int UpdatesUntilAtRest(HovPiece& piece, int limit = 1000) {
        int updates = 0;
        while (!piece.IsAtRest() && updates < limit) {
            piece.Update();
            ++updates;
        }
        return updates;
    }

    // Draws since seeding that the process-wide generator has made: the next output
    // after them is compared with a fresh sequence.
    static int DrawsSince(uint32_t seed, int limit = 10000) {
        const int next = Tamo::RandomBelow(1 << 30);
        Tamo::SeedRandom(seed);
        for (int draws = 0; draws <= limit; ++draws) {
            if (Tamo::RandomBelow(1 << 30) == next)
                return draws;
        }
        return -1;
    }

    FakeGameHost host;
};

}  // namespace TamoTest
