#pragma once
// The picture step: every picture the game loads, drawn with cairo from the game's own
// texts (folder and file names) and level files (the kinds of bed). One palette and one
// set of drawing routines serve every group, so the pictures share one style.
#include <string>
#include <vector>

namespace AssetGen {

struct PictureLevel {
    std::vector<std::string> imageNames;
    std::vector<int> cardsPerCategory;
    std::vector<int> setSizes;       // plants in a set; 0 for a collection
    std::vector<int> copiesPerDeck;  // deck 0 for every bed, then deck 1
    std::vector<int> tileRects;      // x, y, w, h per bed on the score card
};

struct PictureInputs {
    std::vector<std::string> texts;         // the built-in texts 0-239
    std::vector<PictureLevel> levels;       // levels 1-10
    std::string sansBold, sans, serifBold;  // face files for numerals and the logo
};

// The groups, each drawn by one run of the step.
const std::vector<std::string>& PictureGroups();

// Draws one group into outputDir under the game's folder names; written gets every
// file made. False with error on a failure.
bool MakePictures(const std::string& group, const PictureInputs& inputs,
                  const std::string& outputDir, std::vector<std::string>& written,
                  std::string& error);

// A review sheet of pictures (paths relative to root): each at 1:1 and at 2x on mid-grey
// with its name and size, pictures wider than 400 pixels at 1:1 only.
bool ContactSheet(const std::string& title, const std::string& root,
                  const std::vector<std::string>& files, const std::string& sansFace,
                  const std::string& output, std::string& error);

}  // namespace AssetGen
