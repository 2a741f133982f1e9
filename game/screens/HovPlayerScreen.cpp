/*
 * Collects a name, a portrait and an opponent group and turns them into a profile in the given
 * slot. Update enables button 0 once the name field holds text; its click runs CreateProfile,
 * which fills and saves the profile, moves it to its sorted place and makes it current, and the
 * screen closes only if that succeeds. Each of the two portrait series keeps its own number, and
 * the first pair of boxes decides which one counts. Draw darkens what lies beneath once, and
 * Invalidate allows it again.
 */
#include "game/screens/HovPlayerScreen.h"
#include "game/logic/HovSounds.h"

#include <algorithm>

#include "framework/graphics/Graphics.h"
#include "framework/graphics/fonts/ImageFont.h"
#include "framework/widgets/WidgetManager.h"
#include "game/logic/HovGlobals.h"
#include "game/logic/HovLevel.h"
#include "game/logic/HovLookups.h"
#include "game/logic/HovProfile.h"
#include "game/logic/TextFormat.h"
#include "game/logic/TextNumbers.h"
#include "game/logic/TextTable.h"
#include "game/screens/HovScreenParts.h"
#include "game/screens/HovTitleScreen.h"

namespace {
// The tip of the opponent boxes and the texts drawn beside them.

int HeightOf(const Tamo::Image* image) {
    // A missing picture counts as size 0, so the centring sums still work without it.
    return image != nullptr ? image->Height() : 0;
}
int WidthOf(const Tamo::Image* image) {
    return image != nullptr ? image->Width() : 0;
}

// The id a new profile's file takes, and when none is free the path of the file
// that holds the last one: a file no valid profile came from, which must not be
// overwritten.
int FreeIdOrBlockingPath(HovFileHost& host, std::string& blocking) {
    int id = FindFreeProfileId(host);
    if (id != -1)
        return id;
    // No id is free, so an id without a loaded profile must be blocked by its file; the lowest
    // such id is reported.
    for (int candidate = 0; candidate < kProfileSlotCount; ++candidate)
        if (FindProfileById(candidate) == nullptr) {
            blocking = ProfileFileName(host, candidate);
            return -1;
        }
    // Every id has a loaded profile; the last one's file is named so that the message still has a
    // path.
    blocking = ProfileFileName(host, kProfileSlotCount - 1);
    return -1;
}
}  // namespace

HovPlayerScreen::HovPlayerScreen(Hosts host, int slot)
    : HovToolTipScreen(host), host(host), slot(slot) {
    depthOrder = 2;
}

HovPlayerScreen::~HovPlayerScreen() {
    Shutdown();
    host = nullptr;
}

bool HovPlayerScreen::LoadResources() {
    textFont = host.pictures->GetFont(HovTexts::kProfileListFont);
    if (textFont == nullptr)
        return false;
    bool good = HovScreenParts::LoadPictureOnce(
        *host, background,
        HovScreenParts::PicturePath(HovTexts::kPlayerFolder, HovTexts::kPlayerPicture));
    for (int i = 0; i < 6; ++i)
        good = HovScreenParts::LoadPictureOnce(
                   *host, arrowPictures[i],
                   HovScreenParts::PicturePath(HovTexts::kPictureFolder,
                                               HovTexts::kFirstArrowPicture + i)) &&
               good;
    return good;
}

void HovPlayerScreen::FreeResources() {
    textFont = nullptr;
    background.reset();
    for (auto& picture : arrowPictures)
        picture.reset();
}

int HovPlayerScreen::BackgroundLeft() const {
    return (host.toolTips->GetDrawingAreaSize().x - WidthOf(background.get())) / 2;
}

int HovPlayerScreen::BackgroundTop() const {
    return (host.toolTips->GetDrawingAreaSize().y - HeightOf(background.get())) / 2;
}

int HovPlayerScreen::GetPortrait() const {
    // Before Init and after Shutdown there are no boxes, and the second series counts.
    return boxes[0] != nullptr && boxes[0]->checked ? portraitA : portraitB;
}

bool HovPlayerScreen::Init() {
    Tamo::Image* boxPicture = host.pictures->GetTablePicture(HovTexts::kCheckboxPicture);
    if (!LoadResources() || boxPicture == nullptr)
        return false;
    const int bx = BackgroundLeft();
    const int by = BackgroundTop();
    // The widget covers the whole drawing area, not just the background, so bx and by are added by
    // hand to the positions below.
    SetBounds(0, 0, host.toolTips->GetDrawingAreaSize().x, host.toolTips->GetDrawingAreaSize().y);
    SetToolTipBounds(bx + background->Width(), bx);

    okButton = HovScreenParts::MakeButton(*host, 0, this, HovScreenParts::kSmallButton,
                                          GetString(HovTexts::kPlayerOk), bx + 183, 490);
    // The name field starts without text; Update enables the button once there is some.
    HovScreenParts::SetButtonEnabled(okButton, false);

    nameField = new Tamo::EditWidget(1, this);
    nameField->maxPixels = kNamePixels;
    // A missing name font does not fail Init: the field is just not given one.
    if (Tamo::ImageFont* nameFont = host.pictures->GetFont(HovTexts::kNameFont))
        nameField->SetFont(*nameFont, nullptr);
    nameField->SetBounds(bx + 187, by + 142, 87, textFont->Height() + 2);

    // Takes three pictures in a row from first, for the normal, hovered and pressed states: 0 to 2
    // for the left arrow, 3 to 5 for the right.
    auto arrow = [this](int id, int first, int x, int y) {
        auto* button = new Tamo::ButtonWidget(id, this);
        button->normalImage = arrowPictures[first].get();
        button->overImage = arrowPictures[first + 1].get();
        button->downImage = arrowPictures[first + 2].get();
        button->wantsHandCursor = true;
        button->SetBounds(x, y, button->normalImage->Width(), button->normalImage->Height());
        return button;
    };
    leftArrow = arrow(2, 0, bx + 155, by + 290);
    rightArrow = arrow(3, 3, leftArrow->x + 116, leftArrow->y);

    auto box = [&](int id, bool checked, int x, int y) {
        return HovScreenParts::MakeCheckbox(boxPicture, id, this, checked, x, y);
    };
    // Exactly one box of each pair starts checked. This selects portraitB and, through boxes[2],
    // opponent group 1.
    boxes[0] = box(4, false, bx + 145, leftArrow->y - 66);
    boxes[1] = box(5, true, boxes[0]->x + 86, boxes[0]->y);
    boxes[2] = box(6, true, bx + 133, by + 387);
    boxes[3] = box(7, false, boxes[2]->x + 120, boxes[2]->y);

    AddChild(okButton);
    AddChild(nameField);
    AddChild(leftArrow);
    AddChild(rightArrow);
    for (Tamo::Checkbox* made : boxes)
        AddChild(made);
    // Without a manager the focus cannot be set yet; Update sets it later if no widget has it.
    if (Manager() != nullptr)
        Manager()->FocusWidget(nameField);
    return true;
}

void HovPlayerScreen::Shutdown() {
    RemoveAllChildren(false, false);
    Tamo::Widget* controls[] = {nameField, leftArrow, rightArrow, okButton,
                                boxes[0],  boxes[1],  boxes[2],   boxes[3]};
    for (Tamo::Widget* control : controls)
        if (control != nullptr && host != nullptr)
            host.table->DeleteLater(control);
    nameField = nullptr;
    leftArrow = rightArrow = okButton = nullptr;
    std::fill(std::begin(boxes), std::end(boxes), nullptr);
    FreeResources();
}

bool HovPlayerScreen::CreateProfile() {
    HovProfile* p = GetProfileSlot(slot);
    if (p == nullptr)
        return false;
    std::string blocking;
    // Settled before Reset, so a failure leaves the slot's profile as it was.
    const int id = FreeIdOrBlockingPath(*host, blocking);
    if (id == -1) {
        // Every id has a file or a player: taking one would overwrite it.
        host.pictures->ShowGameErrorBox(FormatText(HovTexts::kFileLoadFailed, blocking));
        return false;
    }
    // Comes before the setters, whose values it would otherwise wipe out.
    p->Reset();
    p->SetId(id);
    p->SetName(nameField->GetText());
    p->SetPortrait(GetPortrait());
    p->SetOpponentGroup(boxes[2]->checked ? 1 : 0);
    // Adds up the capacity of the levels that exist. With a total of 300 the progress is min(0,
    // 300) = 0, which differs from the total, so the completion stays as Reset left it.
    int total = 0;
    for (int i = 0; i < HovProfile::kLevelCount; ++i)
        if (HovLevel* level = HovLevel::GetLevel(i))
            total += level->GetCapacity();
    p->SetProgress(std::min(0, total));
    if (p->GetProgress() == total)
        p->SetCompletion(1);
    SaveProfile(*p, *host);
    host.settings->WriteSettings();

    // Looks for the first earlier slot whose profile this one sorts before; if there is none, it
    // stays where it is. Slots after it are not compared.
    int place = slot;
    for (int j = 0; j < slot; ++j)
        if (CompareProfiles(p, gProfileSlots[j])) {
            place = j;
            break;
        }
    // Runs downwards so that each entry is copied before it is overwritten. With slot 3 and place
    // 1, entry 2 moves to 3, entry 1 to 2, and the new profile takes 1.
    for (int j = slot; j > place; --j)
        gProfileSlots[j] = gProfileSlots[j - 1];
    gProfileSlots[place] = p;

    gCurrentProfile = p;
    HovScreenParts::ApplyProfile(*host, *p);
    // The settings written above still named the player before: a crash from here
    // on must bring the new one back.
    host.settings->WriteSettings();
    return true;
}

void HovPlayerScreen::Invalidate() {
    HovToolTipScreen::Invalidate();
    // Repainting the title screen wipes out the darkening, so the next Draw has to lay it again.
    // Without a title screen the flag stays, as nothing beneath is repainted from here.
    if (HovTitleScreen* title = host.navigation->GetTitleScreen()) {
        title->Invalidate();
        dimmed = false;
    }
}

void HovPlayerScreen::Update() {
    // Any pause at all stops this screen, unlike the options screen, which runs on under a single
    // one.
    if (!host.table->IsAppActive() || PauseCounter > 0)
        return;
    // Typing goes to the name field again whenever no widget has the focus.
    if (Manager() != nullptr && Manager()->focusWidget == nullptr)
        Manager()->FocusWidget(nameField);
    HovToolTipScreen::Update();
    if (okButton != nullptr && nameField != nullptr) {
        const bool named = !nameField->GetText().empty();
        // Equal values mean the button is out of step: a name with the button disabled, or no name
        // with it enabled. It is thus touched only when the state changes.
        if (named == okButton->disabled)
            HovScreenParts::SetButtonEnabled(okButton, named);
    }
}

void HovPlayerScreen::Draw(Tamo::Graphics& g) {
    QueueToolTip();
    // DimRect darkens the pixels already there, so repeating it over an unrepainted title would
    // make it darker each time.
    if (!dimmed) {
        g.DimRect(0, 0, host.toolTips->GetDrawingAreaSize().x,
                  host.toolTips->GetDrawingAreaSize().y);
        dimmed = true;
    }
    const int bx = BackgroundLeft();
    const int by = BackgroundTop();
    const int bw = WidthOf(background.get());
    if (background != nullptr)
        g.DrawImage(background.get(), bx, by);
    if (textFont == nullptr || nameField == nullptr)
        return;
    g.SetFont(textFont);
    g.SetColor(HovScreenParts::kLabelColor);
    auto centred = [&](int text, int baseline) {
        const std::string line = GetString(text);
        g.DrawString(line, bx + (bw - textFont->StringWidth(line)) / 2, baseline);
    };
    auto beside = [&](int text, const Tamo::Checkbox* box) {
        g.DrawString(GetString(text), box->x + 28, box->y + 17);
    };
    centred(HovTexts::kYourNameLabel, nameField->y - 11);
    beside(HovTexts::kHatsLabel, boxes[0]);
    beside(HovTexts::kCapsLabel, boxes[1]);

    Tamo::Image* portrait = HovLookups::Portrait(GetPortrait());
    // The portrait's middle lies 2 pixels above the arrows' top edge.
    if (portrait != nullptr)
        g.DrawImage(portrait, leftArrow->x + 37, leftArrow->y - portrait->Height() / 2 - 2);
    const std::string portraitLabel = GetString(HovTexts::kYourPortraitLabel);
    g.SetFont(textFont);
    // Centred over the portrait, 3 pixels left of its exact middle; without a portrait the text is
    // centred on leftArrow->x + 34.
    g.DrawString(portraitLabel,
                 leftArrow->x + 34 + (WidthOf(portrait) - textFont->StringWidth(portraitLabel)) / 2,
                 leftArrow->y - 76);

    centred(HovTexts::kFellowExhibitorsLabel, boxes[2]->y - 11);
    beside(HovTexts::kKeenGroupText, boxes[2]);
    beside(HovTexts::kOpponentGroupText, boxes[3]);
}

bool HovPlayerScreen::GetToolTip(int x, int y, std::string& text, int& heading, bool& below) {
    const Tamo::Checkbox* first = boxes[2];
    // One area around both opponent boxes and the label above them: the second box starts 120 to
    // the right of the first, well inside the 194.
    if (first == nullptr || x < first->x - 5 || x > first->x + 194 || y < first->y - 28 ||
        y > first->y + 22)
        return false;
    text = FormatText(HovTexts::kOpponentTip);
    heading = 0;
    below = true;
    return true;
}

void HovPlayerScreen::ButtonClick(int id) {
    host.sounds->PlayGameSound(HovSounds::kClick);
    const bool seriesA = boxes[0] != nullptr && boxes[0]->checked;
    // A reference, so the arrows change only the series in use and the other keeps its number for
    // when its box is checked again.
    int& portrait = seriesA ? portraitA : portraitB;
    switch (id) {
        case 2:
            // Steps of two keep each series to its own odd or even numbers. Going back from 1
            // wraps to 19 in the first series, and from 0 to 18 in the second.
            portrait = portrait <= 1 ? (seriesA ? 19 : 18) : portrait - 2;
            Invalidate();
            break;
        case 3:
            // The mirror of the step back: 16 goes to 18, 18 wraps to 0 and 19 to 1.
            portrait = portrait >= 18 ? (seriesA ? 1 : 0) : portrait + 2;
            Invalidate();
            break;
        case 0:
            // When no profile could be made the screen stays open with everything the player
            // entered.
            if (CreateProfile())
                host.navigation->ShowPlayerScreen(false, 0, false);
            break;
        default:
            break;
    }
}

void HovPlayerScreen::CheckboxChanged(int id, bool checked) {
    if (id < 4 || id > 7)
        return;
    host.sounds->PlayGameSound(HovSounds::kTick);
    // Pairs an even id with the next odd one: 4 gives 5, 5 gives 4, 6 gives 7.
    const int partner = id % 2 == 0 ? id + 1 : id - 1;
    // A repaint is needed because the first pair also decides which portrait is drawn.
    if (HovScreenParts::KeepOneOfPairChecked(GetBox(id), GetBox(partner), checked))
        Invalidate();
}
