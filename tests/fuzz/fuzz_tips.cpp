// Tip files come from the archives and disk and may be damaged or hand-edited: reading
// one must never crash or keep a picture name that leads out of the tip folder, and the
// markup of every tip it read must lay out into the tip's 16 lines whatever its text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "game/logic/BadLines.h"
#include "game/logic/TextTable.h"
#include "game/screens/HovTutorial.h"
#include "tests/fuzz/FuzzDataFile.h"
#include "tests/game/logic/FakeGameHost.h"
#include "tests/support/DrawingFakes.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TamoTest::FakePictureHost host;
    std::vector<std::unique_ptr<TipRecord>> records;
    bool good = false;
    {
        TamoFuzz::FuzzDataFile file(data, size);
        good = HovTutorial::ReadTips(file.handle, "tips\\tips1.txt", host, records);
    }
    // A false result always showed why, a true one never did, and in a few boxes.
    if (good != host.boxes.empty() || host.boxes.size() > HovBadLines::kShownLines + 1)
        std::abort();
    static const TamoTest::FixedFont font(7);
    for (const std::unique_ptr<TipRecord>& record : records) {
        if (!record->PictureName.empty() && !HovText::StaysInFolder(record->PictureName))
            std::abort();
        std::string texts[HovTutorial::kLineCount];
        int kinds[HovTutorial::kLineCount];
        int widths[HovTutorial::kLineCount];
        const int last = HovTutorial::LayOutLines(font, record->Text, record->BoxRect.width - 50,
                                                  texts, kinds, widths);
        if (last < 0 || last >= HovTutorial::kLineCount)
            std::abort();
        for (int k = 0; k <= last; ++k) {
            if (widths[k] != font.StringWidth(texts[k]) ||
                record->Text.find(texts[k]) == std::string::npos)
                std::abort();
        }
    }
    return 0;
}
