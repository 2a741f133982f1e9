#pragma once
// A small level the seat and score-card tests play on, and its reading into a level
// and the category tables.
#include <gtest/gtest.h>

#include <string>

#include "framework/resources/PakInterface.h"
#include "game/logic/HovCard.h"
#include "game/logic/HovLevel.h"
#include "tests/game/logic/FakeGameHost.h"
#include "tests/support/TempHome.h"

namespace TamoTest {

// Four categories: 0 a collection of four plants, 1 a set of three, 2 a set of two,
// 3 a collection of two that needs category 2 started first.
inline const char* kTestLevel =
    "Name=Test\nCategoryCount=4\nPlaysPerTurn=1\nHandSize=4\nScoreTarget=40\nSetBonus=2\n"
    "AllCategoriesBonus=10\nCapacity=3\n"
    "CardImageNames=a,b,c,d\nScoreCardImageNames=Apple,Bean,Corn,Dill\n"
    "CategoryNames=Apples,Beans,Corn,Dill\n"
    "CategoryNames2=Apple trees,Bean rows,Corn rows,Dill plants\n"
    "CategoryNames3=apples,beans,corn,dill\n"
    "CardsPerCategory=4,1,1,2\nSetSizes=0,3,2,0\nCopiesPerDeck=2,6,6,3,1,2,2,1\n"
    "CategoryRelations=0,0,0,0,0,0,0,0,0,0,0,0,0,0,1,0\n"
    "ScoreCardLayout=5,5,18,5,31,5,53,5,66,5,79,5,5,37,18,37,31,37,53,37,66,37,79,37\n"
    "ScoreCardPlaces=4,4,44,28,52,4,44,28,4,36,44,28,52,36,44,28\n";

// Reads the level text through a file of the temporary home; the category tables
// follow it.
inline void ReadTestLevel(FakeGameHost& host, TempHome& home, const std::string& text,
                          HovLevel& into) {
    WriteWholeFile(home.Path("level.txt"), text);
    Tamo::ArchiveFileHandle* file = Tamo::gPakInterface->Open(home.Path("level.txt"), "r");
    ASSERT_NE(file, nullptr);
    HovLevel::ParseLevelFile(&host, file, &into, "level.txt");
    Tamo::gPakInterface->Close(file);
    CategoryTables.CopyFrom(into);
}

}  // namespace TamoTest
