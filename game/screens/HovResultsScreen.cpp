/*
 * Shows the final ranking and waits for the board to fill its places. While place 0 is empty the
 * headline counts on; once it is filled, Update plays a sound, starts the sparkles a single time
 * and enables the button when they have gone. Draw keeps the finished content in a picture that is
 * renewed when the text from DrawnState changes, and the moving sparkles are painted apart from it
 * as an overlay.
 */
#include "game/screens/HovResultsScreen.h"
#include "game/logic/HovSounds.h"

#include <algorithm>

#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/graphics/fonts/Font.h"
#include "framework/graphics/fonts/ImageFont.h"
#include "framework/util/RandomGenerator.h"
#include "framework/widgets/ButtonWidget.h"
#include "game/logic/HovBoard.h"
#include "game/logic/HovPlayer.h"
#include "game/logic/HovScoreCard.h"
#include "game/logic/TextFormat.h"
#include "game/logic/TextNumbers.h"
#include "game/logic/TextTable.h"
#include "game/screens/HovScreenParts.h"
#include "game/widgets/HovScreenCover.h"
#include "game/widgets/PlaceKeeping.h"

namespace {

// The game-over countdown's length and the updates per extender of the headline.
constexpr int kEndTimerStart = 780;
constexpr int kUpdatesPerExtender = 60;
// From one place's column to the next: the portraits begin at x 83, 249, 415 and 581.
constexpr int kPlaceStep = 166;

const Tamo::Color kGold(235, 188, 26);
const Tamo::Color kBlack(0, 0, 0);
const Tamo::Color kWhite(255, 255, 255);

int Width(Tamo::Font* font, const std::string& text) {
    return font != nullptr ? font->StringWidth(text) : 0;
}
int Ascent(Tamo::Font* font) {
    return font != nullptr ? font->Ascent() : 0;
}

// (RandomBelow(301) - 150) / 1000: a small random share of a speed.
float Jitter() {
    // Runs from -0.15 to 0.15 in steps of 0.001.
    return static_cast<float>(Tamo::RandomBelow(301) - 150) / 1000.0f;
}

}  // namespace

// The board is kept as a plain pointer and must outlive its use here: each active update and each
// draw asks it again.
HovResultsScreen::HovResultsScreen(Hosts screenHost, HovBoard* endedBoard)
    : host(screenHost), board(endedBoard) {
    depthOrder = 4;
    HovScreenCover::CoverOverlaysBeneath(*this);
    // With sparkles up its drawing queues them, and they move at every update.
    drawingKey = [this](std::string& key) {
        if (!Effects.empty())
            return false;
        key = DrawnState();
        return true;
    };
}

HovResultsScreen::~HovResultsScreen() {
    Shutdown();
}

void HovResultsScreen::AddChild(Tamo::Widget* child) {
    HovPlaceKeeping::AddChild(*this, child);
}

void HovResultsScreen::RemoveChild(Tamo::Widget* child) {
    HovPlaceKeeping::RemoveChild(*this, child);
}

// A missing font ends the loading before any picture is tried. After a failed picture the others
// stay loaded until FreeResources.
bool HovResultsScreen::LoadResources() {
    headlineFont = host.pictures->GetFont(HovTexts::kDefaultFont);
    labelFont = host.pictures->GetFont(HovTexts::kLabelFont);
    if (headlineFont == nullptr || labelFont == nullptr)
        return false;
    using HovScreenParts::LoadPictureOnce;
    using HovScreenParts::PicturePath;
    // Each picture is tried, whatever became of the one before.
    bool good =
        LoadPictureOnce(*host, overlayPicture,
                        PicturePath(HovTexts::kResultsFolder, HovTexts::kResultsOverlayPicture));
    good &=
        LoadPictureOnce(*host, backgroundPicture,
                        FormatText(HovTexts::kBackdropFormat, GetString(HovTexts::kMenusFolder)));
    good &= LoadPictureOnce(*host, winnerFramePicture,
                            PicturePath(HovTexts::kResultsFolder, HovTexts::kWinnerFramePicture));
    good &= LoadPictureOnce(*host, placeFramePicture,
                            PicturePath(HovTexts::kResultsFolder, HovTexts::kPlaceFramePicture));
    return good;
}

void HovResultsScreen::FreeResources() {
    headlineFont = labelFont = nullptr;
    overlayPicture.reset();
    backgroundPicture.reset();
    winnerFramePicture.reset();
    placeFramePicture.reset();
    // The finished picture and its state text go together, so the next draw counts as a new state.
    picture.reset();
    pictureState.clear();
    pictureMade = false;
}

// Centres the screen sideways and keeps it at the top: a background 800 wide in an area 1024 wide
// starts at x 112. Drawing positions count from this corner.
void HovResultsScreen::Layout() {
    int w = backgroundPicture != nullptr ? backgroundPicture->Width() : 0;
    int h = backgroundPicture != nullptr ? backgroundPicture->Height() : 0;
    SetBounds((host.toolTips->GetDrawingAreaSize().x - w) / 2, 0, w, h);
}

bool HovResultsScreen::Init() {
    if (!LoadResources())
        return false;
    Layout();
    // An opaque background paints the whole screen: the table beneath, repainted
    // at every update too, is left out of the passes.
    backgroundPicture->ScanAlphaFlags();
    paintsWholeRect = !backgroundPicture->hasAlpha && !backgroundPicture->hasTransparency;
    button = HovScreenParts::MakeButton(*host, 1, this, HovScreenParts::kSmallButton,
                                        GetString(HovTexts::kResultsContinue), 0, 0);
    AddChild(button);
    // The width is known only once the button is made; one 100 wide moves to x 350, which centres
    // it on 400.
    button->MoveTo(400 - button->width / 2, 492);
    HovScreenParts::SetButtonEnabled(button, false);
    return true;
}

void HovResultsScreen::Shutdown() {
    Effects.clear();
    // Also gives back the score cards taken from the seats, which own them.
    RemoveAllChildren(false, false);
    if (button != nullptr) {
        host.table->DeleteLater(button);
        button = nullptr;
    }
    FreeResources();
}

void HovResultsScreen::ButtonClick(int id) {
    if (id != 1)
        return;
    host.sounds->PlayGameSound(HovSounds::kClick);
    host.table->LeaveResults();
}

// Gives the best place with the same score, relying on equal scores standing side by side. Scores
// 50, 40, 40, 10 give 0, 1, 1, 3.
int HovResultsScreen::SharedPlace(int i) const {
    const int s = board->GetScoreAtPlace(i);
    int k = i;
    while (k > 0 && board->GetScoreAtPlace(k - 1) == s)
        --k;
    return k;
}

std::string HovResultsScreen::HeadlineText() const {
    if (board->GetPlayerAtPlace(0) == nullptr) {
        std::string text = GetString(HovTexts::kResultsCounting);
        // With the timer at 600 this is (780 - 600) / 60 = 3 extenders; above 720 there are none.
        int n = (kEndTimerStart - board->GetEndTimer()) / kUpdatesPerExtender;
        for (int i = 0; i < n; ++i)
            text = FormatText(HovTexts::kFullStop, text);
        return text;
    }
    const int seats = board->GetPlayerCount();
    // Counts the places tied with place 0, itself included. The count picks the sentence, and
    // whether place 0 is human picks its wording; the sharing names follow from place 1.
    int shared = 1;
    while (shared < seats && board->GetScoreAtPlace(shared) == board->GetScoreAtPlace(0))
        ++shared;
    const bool human = board->GetPlayerAtPlace(0)->IsHuman();
    auto name = [this](int place) { return board->GetPlayerAtPlace(place)->GetName(); };
    switch (shared) {
        case 1:
            return human ? GetString(HovTexts::kYouWin) : FormatText(HovTexts::kSeatWins, name(0));
        case 2:
            return human ? FormatText(HovTexts::kYouShareWithOne, name(1))
                         : FormatText(HovTexts::kTwoShare, name(0), name(1));
        case 3:
            return human ? FormatText(HovTexts::kYouShareWithTwo, name(1), name(2))
                         : FormatText(HovTexts::kThreeShare, name(0), name(1), name(2));
        default:
            return GetString(HovTexts::kFourWayTie);
    }
}

// Sets sparkles along the outline of a winner's column: nine rows from y 104 to 464, the first and
// last with five points 34 apart, the others with one point at each side. That makes 24 points
// with two particles each, 48 in all. Place 1 spans x 240 to 376.
void HovResultsScreen::AddBurst(int place) {
    const int left = 74 + kPlaceStep * place;
    const int right = left + 136;
    for (int row = 0; row < 9; ++row) {
        const int y = 104 + 45 * row;
        const bool edgeRow = row == 0 || row == 8;
        for (int x = left; x <= right; x += edgeRow ? 34 : 136) {
            const bool edgeColumn = x == left || x == right;
            // A sideways drift away from the middle: -0.15 at the left edge, 0 halfway, 0.15 at
            // the right.
            const float base = static_cast<float>(x - left) / 136.0f * 0.3f - 0.15f;
            const float t = edgeColumn && edgeRow ? 0.7138f : 0.86f;
            for (int colourRow : {9, 1}) {
                float a = Jitter() * (edgeRow ? 1.5f : 1.0f);
                float b = Jitter() * (edgeColumn ? 1.5f : 1.0f);
                Particle p;
                p.x = static_cast<float>(x);
                p.y = static_cast<float>(y);
                p.vx = t * (a + base);
                // b stays within 0.225 either way, so each particle starts upwards. At b = 0 and t
                // = 0.86 the speed is -0.516, which the 0.005 added per update turns round after
                // about 103 updates.
                p.vy = t * (b - 0.6f);
                p.row = static_cast<uint16_t>(colourRow);
                Effects.push_back(p);
            }
        }
    }
}

// The order matters: old sparkles move and die, then new bursts start, and the button is judged
// last. Judged before the bursts, it would find a winner and no sparkles and be enabled at once.
void HovResultsScreen::Update() {
    if (!host.table->IsAppActive())
        return;
    Tamo::Widget::Update();
    Invalidate();

    const int seats = board->GetPlayerCount();
    for (int i = 0; i < seats; ++i) {
        HovPlayer* seat = board->GetPlayerAtPlace(i);
        if (seat == nullptr || seat->GetScoreCard() == nullptr)
            continue;
        Tamo::Widget* card = seat->GetScoreCard();
        // A card is adopted and placed once; from then on its parent is this screen and it is left
        // where it is.
        if (card->Parent() != this) {
            AddChild(card);
            card->MoveTo(102 + kPlaceStep * i, 220);
        }
    }

    for (Particle& p : Effects) {
        p.x += p.vx;
        p.y += p.vy;
        p.vy += 0.005f;
        // Later frames last longer: frame 0 takes 10 updates and frame 18 takes 19. Reaching frame
        // 19 ends the particle.
        if (++p.tick >= p.frame / 2 + 10) {
            p.tick = 0;
            ++p.frame;
        }
    }
    Effects.erase(std::remove_if(Effects.begin(), Effects.end(),
                                 [](const Particle& p) { return p.frame >= 19; }),
                  Effects.end());

    HovPlayer* winner = board->GetPlayerAtPlace(0);
    // Happens once, at the first update with a winner. Each place tied for the top gets its own
    // burst, and the loop stops at the first lower score.
    if (!EffectStarted && winner != nullptr) {
        EffectStarted = true;
        host.sounds->PlayGameSound(winner->IsHuman() ? HovSounds::kFanfare : HovSounds::kBurst);
        for (int i = 0; i < seats && board->GetScoreAtPlace(i) == board->GetScoreAtPlace(0); ++i)
            AddBurst(i);
    }

    if (button != nullptr && button->disabled && winner != nullptr && Effects.empty())
        HovScreenParts::SetButtonEnabled(button, true);
}

// Must cover whatever DrawContent shows that can change; a value left out would leave an outdated
// picture on the screen.
std::string HovResultsScreen::DrawnState() const {
    std::string state = HeadlineText();
    const int seats = board->GetPlayerCount();
    for (int i = 0; i < seats; ++i) {
        HovPlayer* seat = board->GetPlayerAtPlace(i);
        if (seat == nullptr)
            continue;
        HovScoreCard* card = seat->GetScoreCard();
        state += '\n' + std::to_string(i) + ' ' + std::to_string(seat->GetSeatIndex()) + ' ' +
                 std::to_string(board->GetScoreAtPlace(i)) + ' ' +
                 std::to_string(seat->GetScore()) + ' ' +
                 (card != nullptr ? card->GetSummaryText() : std::string());
    }
    return state;
}

// A new state is drawn directly, its second draw fills the picture and copies it, and later draws
// only copy. A state that lasts for a single draw thus never costs a picture.
void HovResultsScreen::Draw(Tamo::Graphics& g) {
    if (!Effects.empty())
        QueueOverlay(4);
    std::string state = DrawnState();
    if (state != pictureState) {
        // A new state is drawn whole; the picture is made at its second draw.
        pictureState = std::move(state);
        pictureMade = false;
        DrawContent(g);
        return;
    }
    if (!pictureMade && width > 0 && height > 0) {
        if (picture == nullptr) {
            // Opaque from the start, as the screen beneath: what is drawn into it
            // blends as it does there.
            picture = std::make_unique<Tamo::MemoryImage>();
            const std::vector<uint32_t> black(static_cast<std::size_t>(width) * height,
                                              0xFF000000u);
            picture->CopyPixelsIn(black.data(), width, height, true);
        }
        Tamo::Graphics into(picture.get());
        DrawContent(into);
        // Its pixels are looked at again: where everything drawn was opaque, the
        // copy is a plain one.
        picture->MarkPixelsChanged();
        picture->ScanAlphaFlags();
        pictureMade = true;
    }
    if (pictureMade)
        g.DrawImage(picture.get(), 0, 0);
    else
        DrawContent(g);
}

void HovResultsScreen::DrawContent(Tamo::Graphics& g) {
    if (backgroundPicture != nullptr)
        g.DrawImage(backgroundPicture.get(), 0, 0);
    if (overlayPicture != nullptr)
        g.DrawImage(overlayPicture.get(), 0, 0);
    g.SetFont(headlineFont);
    const int a = Ascent(headlineFont);

    const std::string headline = HeadlineText();
    const int w = Width(headlineFont, headline);
    if (board->GetPlayerAtPlace(0) == nullptr) {
        g.SetColor(kGold);
        g.DrawString(headline, 400 - w / 2, a + 81);
        g.DrawString(headline, 400 - w / 2, a + 81);
    } else {
        // The plate behind the headline: for a text 200 wide it runs from x 293 to 506, with the
        // text from 300. The end lines are shorter than the filled middle, which rounds the
        // corners.
        const int x0 = 393 - w / 2;
        g.SetColor(kGold);
        g.DrawLine(x0, 81, x0, 97);
        g.DrawLine(x0 + 1, 80, x0 + 1, 98);
        g.DrawLine(x0 + w + 13, 81, x0 + w + 13, 97);
        g.DrawLine(x0 + w + 12, 80, x0 + w + 12, 98);
        g.FillRect(x0 + 2, 79, w + 10, 21);
        g.SetColor(kBlack);
        g.DrawString(headline, 400 - w / 2, a + 81);
    }

    Tamo::Font* nameFont = HovPlayer::NameFont;
    const int seats = board->GetPlayerCount();
    for (int i = 0; i < seats; ++i) {
        HovPlayer* seat = board->GetPlayerAtPlace(i);
        if (seat == nullptr)
            continue;
        const int x = 83 + kPlaceStep * i;
        const int s = seat->GetScore();
        Tamo::MemoryImage* frame = board->GetScoreAtPlace(i) == board->GetScoreAtPlace(0)
                                       ? winnerFramePicture.get()
                                       : placeFramePicture.get();
        if (frame != nullptr)
            g.DrawImage(frame, x - 7, 104);

        const int k = SharedPlace(i);
        // The four labels must follow each other in the text table. Tied places read the same
        // label, and places beyond the fourth would read the last one.
        const std::string label = GetString(HovTexts::kFirstPlaceLabel + std::min(k, 3));
        g.SetFont(labelFont);
        g.SetColor(kBlack);
        g.DrawString(label, x + 109 - Width(labelFont, label) / 2 - (k == 0 ? 2 : 0),
                     129 + Ascent(labelFont));

        if (Tamo::Image* portrait = seat->GetPortrait())
            g.DrawImage(portrait, x, 109);

        const std::string& name = seat->GetName();
        // Rounded down to even so that both halves match: a width of 55 gives 54, with the left
        // cap at x + 4, the middle at x + 10 and the right cap at x + 64. Up to 62, the middle
        // piece is cut from between the plate's caps, columns 6 to 67.
        const int nw = Width(nameFont, name) / 2 * 2;
        if (Tamo::Image* plate = HovPlayer::NamePlatePicture) {
            g.DrawImageRegion(plate, x + 31 - nw / 2, 180, Tamo::Rect(0, 0, 6, 18));
            g.DrawImageRegion(plate, x + 37 - nw / 2, 180, Tamo::Rect(37 - nw / 2, 0, nw, 18));
            g.DrawImageRegion(plate, x + 37 + nw / 2, 180, Tamo::Rect(68, 0, 8, 18));
        }
        g.SetFont(nameFont);
        // Drawn in the black still set from the label.
        g.DrawString(name, x + 37 - Width(nameFont, name) / 2, 181 + Ascent(nameFont));

        // The name sits on its plate; the score and the summary lie on the frame's
        // dark panel, where only a light colour reads.
        const std::string score = FormatText(HovTexts::kScoreLine, s);
        g.SetColor(kWhite);
        g.SetFont(headlineFont);
        g.DrawString(score, x + 69 - Width(headlineFont, score) / 2, 204 + Ascent(nameFont));

        HovScoreCard* card = seat->GetScoreCard();
        const std::string summary = card != nullptr ? card->GetSummaryText() : "";
        int y = 375;
        const int step = (headlineFont != nullptr ? headlineFont->Height() : 0) - 2;
        std::size_t start = 0;
        // Draws each part between newlines as a centred line. An empty part still takes a step, a
        // final newline adds no line, and an empty summary draws nothing.
        while (start < summary.size()) {
            std::size_t end = summary.find('\n', start);
            if (end == std::string::npos)
                end = summary.size();
            const std::string line = summary.substr(start, end - start);
            g.DrawString(line, x + 69 - Width(headlineFont, line) / 2, y);
            y += step;
            start = end + 1;
        }
    }
}

void HovResultsScreen::PaintOverlay(Tamo::Graphics& g) {
    // Painted here and not in DrawContent, so the kept picture stays free of sparkles.
    if (!Effects.empty())
        HovScreenParts::DrawSparkles(g, Effects);
}
