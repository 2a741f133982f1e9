/*
 * Logs each unreadable line of a data file at once, raises boxes up to a limit and keeps count, so
 * that Finish can tell the rest and reset the counter.
 */
#include "game/logic/BadLines.h"

#include <utility>

#include "framework/util/StringHelpers.h"
#include "game/logic/TextFormat.h"
#include "game/logic/TextNumbers.h"
#include "game/logic/TextTable.h"

HovBadLines::HovBadLines(std::function<void(const std::string&)> showBox, std::string file,
                         int text)
    : box(std::move(showBox)), fileName(std::move(file)), lineText(text) {}

void HovBadLines::Report(int line) {
    Report(line, lineText);
}

void HovBadLines::Report(int line, int text) {
    const std::string message = FormatText(text, line, fileName);
    Tamo::DebugPrint("%s\n", message.c_str());
    ++reported;
    if (reported <= kShownLines)
        Show(message);
    else if (reported == kShownLines + 1)
        firstHeld = message;
}

void HovBadLines::Finish() {
    // Zero or less when no line was held back, so nothing more is shown. Four reports leave 1, the
    // stored message; seven leave 4, which are only counted.
    const int held = reported - kShownLines;
    if (held == 1)
        Show(firstHeld);
    else if (held > 1)
        Show(*GetString(HovTexts::kMoreBadLines) != '\0'
                 ? FormatText(HovTexts::kMoreBadLines, held, fileName)
                 // The music list is read before the main texts.
                 : "... and " + std::to_string(held) + " more lines of " + fileName +
                       " could not be read.");
    // Any() answers false from here on, so ask it before calling Finish.
    reported = 0;
    firstHeld.clear();
}

void HovBadLines::Show(const std::string& message) {
    if (box)
        box(message);
}
