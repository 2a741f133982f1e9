#pragma once
// The bad lines of one data file (a level file, the music list, a tip file): each one
// is written to the debug log, but only the first few raise a box; the rest are told
// in one box once the file is read, so a damaged file cannot bury the player in boxes.
#include <functional>
#include <string>

class HovBadLines {
public:
    // Boxes for single lines; one more tells the rest.
    static constexpr int kShownLines = 3;

    // `box` shows a message; `lineText` is the text formatted with (line, file name).
    HovBadLines(std::function<void(const std::string&)> box, std::string fileName, int lineText);
    HovBadLines(const HovBadLines&) = delete;
    HovBadLines& operator=(const HovBadLines&) = delete;

    // Reports one bad line with the file's line text, or with `text` in its place.
    void Report(int line);
    void Report(int line, int text);
    // Shows what was held back: the one line left as its own box, more as one box
    // that counts them. Called once, when the file is read.
    void Finish();

    bool Any() const { return reported > 0; }

private:
    void Show(const std::string& message);

    std::function<void(const std::string&)> box;
    std::string fileName;
    int lineText;
    int reported = 0;
    // The first message held back, for when it stays the only one.
    std::string firstHeld;
};
