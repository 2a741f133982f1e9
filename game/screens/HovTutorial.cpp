/*
 * Shows tips over the menus (Level -1) or over a running level. Init reads the tip file into
 * Records; RefreshTip then picks the first record whose trigger flag is up and which is not yet
 * seen, pauses the overlay and has ParseMarkup lay out its text for Draw. ButtonClick closes the
 * tip, settles what counts as seen, raises the trigger of a following tip and calls RefreshTip
 * again. CurrentTip points into Records and stands for one held pause, so both must be released
 * together. Seen lives in the records, while the profile keeps what lasts beyond them.
 */
#include "game/screens/HovTutorial.h"
#include "game/logic/HovSounds.h"

#include <algorithm>
#include <cassert>
#include <cstdlib>
#include <cstring>

#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/graphics/fonts/Font.h"
#include "framework/graphics/fonts/ImageFont.h"
#include "framework/resources/PakInterface.h"
#include "framework/widgets/ButtonWidget.h"
#include "framework/widgets/Checkbox.h"
#include "framework/widgets/WidgetManager.h"
#include "game/logic/BadLines.h"
#include "game/logic/HovLevel.h"
#include "game/logic/TextFormat.h"
#include "game/logic/TextNumbers.h"
#include "game/logic/TextTable.h"
#include "game/logic/TipNumbers.h"
#include "game/screens/HovClassPicture.h"
#include "game/screens/HovScreenParts.h"

namespace {

constexpr int kCheckboxId = 4;

// The keys of a tip file, in the order of their texts.
enum TipKey {
    kTipKey = HovTexts::kFirstTipKey,
    kEndKey,
    kIdKey,
    kTriggerKey,
    kPrevKey,
    kNextKey,
    kHiddenAfterKey,
    kGamesPlayedKey,
    kMinProgressKey,
    kPageButtonsKey,
    kAlwaysShownKey,
    kChainedKey,
    kDimScreenKey,
    kTextKey,
    kCheckboxLabelKey,
    kCheckboxActionKey,
    kBoxKey,
    kPointerKey,
    kHighlightKey,
    kPictureKey,
};
// ReadTips walks the keys as a run of text numbers, so the enumerators and the text table must
// have the same length and order. A key added on one side only stops the build here.
static_assert(kPictureKey == HovTexts::kLastTipKey);

const Tamo::Color kHighlightBlue(10, 184, 255);
const Tamo::Color kWhite(255, 255, 255);
const Tamo::Color kGrey(160, 160, 160);

// x, y, width and height separated by the list separator, each set as it is read;
// false when a separator is missing after one of the first three.
bool ReadRect(const std::string& value, Tamo::Rect& rect) {
    const std::string separator = GetString(HovTexts::kListSeparator);
    int* fields[4] = {&rect.x, &rect.y, &rect.width, &rect.height};
    std::size_t pos = 0;
    for (int k = 0; k < 4; ++k) {
        // With a comma as separator, "10,20,30,40" is cut at 2, 5 and 8 and fills x, y, width and
        // height. Text that is no number gives 0, not a failure.
        std::size_t next = value.find(separator, pos);
        *fields[k] = std::atoi(
            value.substr(pos, next == std::string::npos ? std::string::npos : next - pos).c_str());
        // Leaving before the separator test lets the fourth value end the text. Whatever follows a
        // further separator is ignored.
        if (k == 3)
            break;
        if (next == std::string::npos)
            return false;
        pos = next + separator.size();
    }
    return true;
}

// Code c (-9 .. -1) of an edge: start + (-1 - c) eighths of size.
int Eighths(int c, int start, int size) {
    // For start 100 and size 200, code -1 gives 100, -3 gives 150, -5 the middle 200 and -9 the
    // far edge 300. Multiplying before dividing makes -9 hit start + size exactly, which
    // DrawPointer depends on when it compares ends with edges.
    return start + (-1 - c) * size / 8;
}
bool IsEighths(int c) {
    return c >= -9 && c <= -1;
}

}  // namespace

// ---- Class resources ----

bool HovTutorial::LoadResources(HovPictureHost& screenHost) {
    using HovScreenParts::PicturePath;
    bool good =
        LoadClassPicture(screenHost, PicturePath(HovTexts::kTipFolder, HovTexts::kTipFramePicture),
                         true, TipFrameImage);
    // The second is tried even when the first is missing.
    good =
        LoadClassPicture(screenHost, PicturePath(HovTexts::kTipFolder, HovTexts::kTipFillPicture),
                         true, TipFillImage) &&
        good;
    // Trigger flags are lowered along with loading, even when a picture was missing, so no trigger
    // raised earlier brings up a tip.
    ResetTipShownFlags();
    return good;
}

void HovTutorial::FreeResources() {
    delete TipFrameImage;
    TipFrameImage = nullptr;
    delete TipFillImage;
    TipFillImage = nullptr;
}

void HovTutorial::ResetTipShownFlags() {
    std::memset(TipShownFlags, 0, sizeof TipShownFlags);
}

// ---- Life ----

HovTutorial::HovTutorial(Hosts screenHost, int level)
    : HovToolTipScreen(screenHost), host(screenHost), Level(level) {
    depthOrder = 6;
    // Without a tip it draws nothing.
    drawingKey = [this](std::string& key) {
        key.clear();
        return CurrentTip == nullptr;
    };
}

HovTutorial::~HovTutorial() {
    Shutdown();
}

bool HovTutorial::Init() {
    textFont = host.pictures->GetFont(HovTexts::kTextFont);
    headingFont = host.pictures->GetFont(HovTexts::kTitleFont);
    if (textFont == nullptr || headingFont == nullptr)
        return false;
    const Tamo::Point area = host.toolTips->GetDrawingAreaSize();
    SetBounds(0, 0, area.x, area.y);
    // The tips are laid out on an area 800 wide in the middle of the screen. At a width of 1024, b
    // is 112 and the tool tip bounds are 912 and 112.
    const int b = (width - 800) / 2;
    SetToolTipBounds(b + 800, b);
    for (int i = 0; i < 3; ++i) {
        // Ids run from 1 to 3: 1 closes, 2 goes back, 3 goes on, as ButtonClick reads them. Their
        // texts must follow kTipOk in that order. The place 0, 0 is provisional, since RefreshTip
        // moves the buttons for each tip.
        buttons[i] = HovScreenParts::MakeButton(*host, i + 1, this, HovScreenParts::kSmallButton,
                                                GetString(HovTexts::kTipOk + i), 0, 0);
        AddChild(buttons[i]);
    }
    // The checkbox is optional: without its picture the pointer stays null and the overlay works
    // without it, so code using it has to test for null.
    if (Tamo::Image* picture = host.pictures->GetTablePicture(HovTexts::kCheckboxPicture)) {
        checkbox = HovScreenParts::MakeCheckbox(picture, kCheckboxId, this, false, 0, 0);
        AddChild(checkbox);
    }
    UpdateButtons(true, true, true, true, true);
    return LoadTipFile();
}

void HovTutorial::Shutdown() {
    RemoveAllChildren(false, false);
    for (Tamo::ButtonWidget*& button : buttons) {
        if (button != nullptr)
            host.table->DeleteLater(button);
        button = nullptr;
    }
    if (checkbox != nullptr)
        host.table->DeleteLater(checkbox);
    checkbox = nullptr;
    TipPicture.reset();
    // Closing the overlay while a tip is up must give back the pause that RefreshTip took, as no
    // click will come to do it. This has to happen before Records is cleared, because CurrentTip
    // points into it.
    if (CurrentTip != nullptr) {
        // The pause the shown tip held.
        --PauseCounter;
        CurrentTip = nullptr;
    }
    Records.clear();
    textFont = headingFont = nullptr;
}

// ---- The tip file ----

bool HovTutorial::LoadTipFile() {
    // Level 0 reads file 1, level 1 file 2 and so on; the menus, with Level -1, read file 0.
    const std::string name = FormatText(HovTexts::kTipFileFormat, GetString(HovTexts::kTipFolder),
                                        Level >= 0 ? Level + 1 : 0);
    Tamo::ArchiveFileHandle* file = Tamo::gPakInterface->Open(name, GetString(HovTexts::kOpenMode));
    if (file == nullptr) {
        host.pictures->ShowGameErrorBox(FormatText(HovTexts::kFileLoadFailed, name));
        return false;
    }
    bool good = ReadTips(file, name, *host, Records);
    Tamo::gPakInterface->Close(file);
    CurrentTip = nullptr;
    return good;
}

// Reads on after an error so that one pass can report several bad lines. Records are appended as
// their first key is met and stay in the list even when something in them is refused; only the
// result tells that the file was bad.
bool HovTutorial::ReadTips(Tamo::ArchiveFileHandle* file, const std::string& fileName,
                           HovPictureHost& gameHost,
                           std::vector<std::unique_ptr<TipRecord>>& records) {
    bool good = true;
    bool inRecord = false;
    TipRecord* record = nullptr;
    int lineNumber = 0;
    HovBadLines badLines(
        [&gameHost](const std::string& message) { gameHost.ShowGameErrorBox(message); }, fileName,
        HovTexts::kBadLine);
    auto refuse = [&] {
        badLines.Report(lineNumber);
        good = false;
    };
    auto entry = [&](int at, const std::string& key, const std::string& value) {
        lineNumber = at;
        int which = 0;
        // The keys are tried in enum order and the first match wins, so a key that could match two
        // texts goes to the earlier one. A result of 0 means no match.
        for (int k = kTipKey; k <= kPictureKey; ++k) {
            if (HovText::IsKeyPrefix(key, GetString(k))) {
                which = k;
                break;
            }
        }
        if (which == kTipKey) {
            // A new tip before the last one was closed is refused, yet its record is still begun,
            // so the entries after it don't fall into the previous tip.
            if (inRecord)
                refuse();
            records.push_back(std::make_unique<TipRecord>());
            record = records.back().get();
            inRecord = true;
            return;
        }
        if (which == 0 || record == nullptr) {
            refuse();
            return;
        }
        if (which == kEndKey) {
            // A tip needs a trigger, a text and a box, and may not have both a TipId and a
            // GamesPlayed value. A tip with id 12 tied to 3 games played is refused at its end
            // key.
            const bool complete =
                record->Trigger != TipRecord::kNone && !record->Text.empty() &&
                record->BoxRect.x != TipRecord::kNone &&
                !(record->TipId != TipRecord::kNone && record->GamesPlayed != TipRecord::kNone);
            if (!inRecord || !complete)
                refuse();
            // Cleared even after a refusal, so that the next tip's opening key doesn't report the
            // same record a second time.
            inRecord = false;
            return;
        }
        // Worked out for every key but used only by the numeric ones; a value that isn't a number
        // counts as 0, which for the switches below means off.
        const int number = std::atoi(value.c_str());
        // Fields that index the 200 flags: a number outside them is refused.
        auto tipNumber = [&](int& field) {
            // kNone is let through, so a file may say outright that a field is unset. A refused
            // number leaves the field as it was.
            if (number == TipRecord::kNone || IsTipNumber(number))
                field = number;
            else
                refuse();
        };
        switch (which) {
            case kIdKey:
                tipNumber(record->TipId);
                break;
            case kTriggerKey:
                tipNumber(record->Trigger);
                break;
            case kPrevKey:
                tipNumber(record->PrevTrigger);
                break;
            case kNextKey:
                tipNumber(record->NextTrigger);
                break;
            case kHiddenAfterKey:
                tipNumber(record->HiddenAfterTip);
                break;
            case kGamesPlayedKey:
                // Not an index into the flags but a count compared with the profile's, so it is
                // taken without a range check.
                record->GamesPlayed = number;
                break;
            case kMinProgressKey:
                record->MinProgress = number;
                break;
            case kCheckboxActionKey:
                record->CheckboxAction = number;
                break;
            case kPageButtonsKey:
                record->PageButtons = number != 0;
                break;
            case kAlwaysShownKey:
                record->AlwaysShown = number != 0;
                break;
            case kChainedKey:
                record->Chained = number != 0;
                break;
            case kDimScreenKey:
                record->DimScreen = number != 0;
                break;
            case kTextKey:
                record->Text = value;
                break;
            case kCheckboxLabelKey:
                record->CheckboxLabel = value;
                break;
            case kPictureKey:
                // Joined to the tip folder: a name that would leave it is refused.
                if (value.empty() || HovText::StaysInFolder(value))
                    record->PictureName = value;
                else
                    refuse();
                break;
            case kBoxKey:
                if (!ReadRect(value, record->BoxRect))
                    refuse();
                break;
            case kPointerKey:
                if (!ReadRect(value, record->PointerLine))
                    refuse();
                break;
            case kHighlightKey:
                if (!ReadRect(value, record->HighlightRect))
                    refuse();
                break;
            default:
                break;
        }
    };
    // The reader's result replaces the number of the last entry, and the report on an unclosed tip
    // below uses it.
    lineNumber = HovText::ReadDataEntries(file, entry, [&](int at) {
        lineNumber = at;
        refuse();
    });
    if (inRecord) {
        badLines.Report(lineNumber, HovTexts::kTipNotClosed);
        good = false;
    }
    badLines.Finish();
    return good;
}

// ---- Buttons and highlight ----

void HovTutorial::SetHighlightRect(int x, int y, int w, int h, bool centre) {
    const int left = centre ? x + (800 - width) / 2 - 6 : x - 6;
    // The frame lies 6 pixels outside the given area on all sides: y 50 and height 20 become 44
    // and 32. Growing by 12 makes up for the 6 by which the corner moved.
    HighlightArea = Tamo::Rect(left, y - 6, w + 12, h + 12);
}

// True switches a part off: a hides the overlay itself with its first button, b the checkbox and c
// the two page buttons, while d and e grey out the back and the forward button. All true is
// therefore the state with no tip, and RefreshTip passes the tip's own needs.
void HovTutorial::UpdateButtons(bool a, bool b, bool c, bool d, bool e) {
    auto off = [](Tamo::Widget* widget, bool value) {
        if (widget == nullptr)
            return;
        widget->SetDisabled(value);
        widget->SetVisible(!value);
        widget->mouseVisible = !value;
    };
    off(this, a);
    off(buttons[0], a);
    off(checkbox, b);
    for (int i : {1, 2})
        if (buttons[i] != nullptr)
            buttons[i]->SetVisible(!c);
    auto grey = [](Tamo::ButtonWidget* button, bool value) {
        if (button == nullptr)
            return;
        button->SetDisabled(value);
        button->mouseVisible = !value;
        button->SetColorEntry(0, value ? kGrey : kWhite);
    };
    grey(buttons[1], d);
    grey(buttons[2], e);
    // As the overlay appears, the focus is taken from whatever widget had it. Manager() is null
    // while the overlay isn't attached to a widget tree.
    if (!a && Manager() != nullptr)
        Manager()->FocusWidget(nullptr);
}

// ---- Seen state ----

void HovTutorial::MarkTipSeen(int id, HovProfile* profile) {
    // The assert stops debug builds only; with NDEBUG the test below is what keeps a bad number
    // away from the profile's flags.
    assert(IsTipNumber(id));
    if (!IsTipNumber(id))
        return;
    for (auto& r : Records)
        if (r->TipId == id)
            r->Seen = true;
    if (profile != nullptr)
        profile->SetTipSeen(id, true);
}

// Clears Seen on all records, but in the profile only the ids found in this overlay's file.
// Nothing is saved here; ButtonClick does that afterwards.
void HovTutorial::ResetSeenTips(HovProfile* profile) {
    for (auto& r : Records) {
        r->Seen = false;
        if (profile != nullptr && IsTipNumber(r->TipId))
            profile->SetTipSeen(r->TipId, false);
    }
}

void HovTutorial::ClearAlwaysShownSeen() {
    for (auto& r : Records)
        if (r->AlwaysShown)
            r->Seen = false;
}

// Makes the always shown tips with this id ready for another turn. Lowering the trigger's flag
// matters as much as clearing Seen: with the flag still up, RefreshTip would bring the same tip
// back as soon as it was closed.
void HovTutorial::RearmTip(int id) {
    for (auto& r : Records) {
        if (r->AlwaysShown && r->TipId == id && IsTipNumber(id)) {
            r->Seen = false;
            if (IsTipNumber(r->Trigger))
                TipShownFlags[r->Trigger] = 0;
        }
    }
}

// The counterpart of RearmTip for tips without an id, which can only be found by their trigger.
// The range check comes first because trigger is used as an index.
void HovTutorial::RearmTrigger(int trigger) {
    if (!IsTipNumber(trigger))
        return;
    for (auto& r : Records) {
        if (r->AlwaysShown && r->Trigger == trigger) {
            r->Seen = false;
            TipShownFlags[trigger] = 0;
        }
    }
}

// A seen record still counts as open while progress is below its MinProgress, because RefreshTip
// marks a tip it passes over as seen too. With MinProgress 50 and progress 30 the tip was never
// shown, so its id must not yet go into the profile as seen.
int HovTutorial::CountOpenTips(int id) const {
    const int progress = Progress();
    return static_cast<int>(std::count_if(Records.begin(), Records.end(), [&](const auto& r) {
        return r->TipId == id && (!r->Seen || progress < r->MinProgress);
    }));
}

int HovTutorial::CountAlwaysShownTips(int id) const {
    return static_cast<int>(std::count_if(Records.begin(), Records.end(), [&](const auto& r) {
        return r->AlwaysShown && r->TipId == id;
    }));
}

int HovTutorial::CountUnseenByTrigger(int trigger) const {
    return static_cast<int>(std::count_if(Records.begin(), Records.end(), [&](const auto& r) {
        return !r->Seen && r->Trigger == trigger;
    }));
}

int HovTutorial::CountAlwaysShownByTrigger(int trigger) const {
    return static_cast<int>(std::count_if(Records.begin(), Records.end(), [&](const auto& r) {
        return r->AlwaysShown && r->Trigger == trigger;
    }));
}

// Always shown tips start unseen whatever the profile says, and so do all tips with an id when
// there is no profile. Records without an id keep their state, as the profile knows nothing of
// them.
void HovTutorial::LoadSeenTips(const HovProfile* profile) {
    for (auto& r : Records) {
        if (!IsTipNumber(r->TipId))
            continue;
        r->Seen = !r->AlwaysShown && profile != nullptr && profile->IsTipSeen(r->TipId);
    }
}

// The menus measure progress over the whole profile, a level by the running level. With neither
// present it is 0, which holds back tips with a positive MinProgress.
int HovTutorial::Progress() const {
    if (Level == -1)
        return gCurrentProfile != nullptr ? gCurrentProfile->GetProgress() : 0;
    return gActiveLevel != nullptr ? gActiveLevel->GetProgress() : 0;
}

// ---- Picking a tip ----

void HovTutorial::RefreshTip() {
    // One tip at a time: while one is up, raised triggers merely wait in TipShownFlags until
    // ButtonClick clears CurrentTip.
    if (CurrentTip != nullptr || Suspended)
        return;
    HovProfile* profile = gCurrentProfile;
    for (std::size_t i = 0; i < Records.size(); ++i) {
        TipRecord& r = *Records[i];
        if (!IsTipNumber(r.Trigger) || TipShownFlags[r.Trigger] == 0 || r.Seen)
            continue;
        bool skip = false;
        // A tip is passed over when the level was played a different number of times than it asks
        // for, when progress is too low, when the tip it hides after has been seen (the options
        // tip also counts at a game speed of 1), or when it is chained and the next record is
        // still unseen. If record 3 is chained and 4 unseen, 3 gives way and 4 is tried next.
        if (r.GamesPlayed != TipRecord::kNone && Level != -1 && profile != nullptr &&
            profile->GetGamesPlayed(Level) != r.GamesPlayed)
            skip = true;
        else if (r.MinProgress > 0 && Progress() < r.MinProgress)
            skip = true;
        else if (IsTipNumber(r.HiddenAfterTip) && profile != nullptr &&
                 (profile->IsTipSeen(r.HiddenAfterTip) ||
                  (r.HiddenAfterTip == HovTips::kOptionsTip && gGameSpeed == 1.0f)))
            skip = true;
        else if (r.Chained && i + 1 < Records.size() && !Records[i + 1]->Seen)
            skip = true;
        if (skip) {
            // A passed-over tip counts as seen in this overlay, so later calls don't weigh it
            // again. The profile isn't told.
            r.Seen = true;
            continue;
        }

        ++PauseCounter;
        Invalidate();
        r.Seen = true;
        // The records are held by unique_ptr, so this address stays good until Records is cleared.
        CurrentTip = &r;
        // Loaded before ParseMarkup, which adds the picture's height to the box.
        if (!r.PictureName.empty())
            TipPicture = HovScreenParts::LoadPicture(
                *host, FormatText(HovTexts::kTipPictureFormat, GetString(HovTexts::kTipFolder),
                                  r.PictureName));
        DimApplied = false;
        ParseMarkup();
        if (Tamo::ButtonWidget* first = buttons[0]) {
            // Needs the final TipBox, so it follows ParseMarkup. In a box at x 200 and 300 wide, a
            // button 90 wide goes to 305, with the page buttons at 200 and 410, and 10 pixels are
            // left beneath them.
            const int bx = TipBox.x + (TipBox.width - first->width) / 2;
            const int by = TipBox.y + TipBox.height - first->height - 10;
            first->MoveTo(bx, by);
            if (buttons[1] != nullptr)
                buttons[1]->MoveTo(bx - 105, by);
            if (buttons[2] != nullptr)
                buttons[2]->MoveTo(bx + 105, by);
        }
        UpdateButtons(false, r.CheckboxLabel.empty(), !r.PageButtons,
                      r.PrevTrigger == TipRecord::kNone, r.NextTrigger == TipRecord::kNone);
        return;
    }
}

void HovTutorial::ButtonClick(int id) {
    if (id < 1 || id > 3 || CurrentTip == nullptr)
        return;
    host.sounds->PlayGameSound(HovSounds::kClick);
    TipRecord& r = *CurrentTip;
    HovProfile* profile = gCurrentProfile;
    bool save = false;

    // The box is read only while visible, so a tip without a label can't act on a tick.
    if (checkbox != nullptr && checkbox->visible && checkbox->IsChecked()) {
        if (r.CheckboxAction == 1 && IsTipNumber(r.TipId)) {
            MarkTipSeen(r.TipId, profile);
            save = true;
        } else if (r.CheckboxAction == 2) {
            ResetSeenTips(profile);
            ResetTipShownFlags();
            if (profile != nullptr && Level != -1)
                profile->SetGamesPlayed(Level, 0);
            // The trigger counts as fired: the tips start over from the next one.
            if (IsTipNumber(r.Trigger))
                ShowTip(r.Trigger, nullptr);
            // The reset above has just made this tip unseen and its trigger was raised again, so
            // without this line RefreshTip could show it once more. A chained tip's follower is
            // marked for the same reason: it had to be seen before this tip could appear.
            r.Seen = true;
            if (r.Chained) {
                auto it = std::find_if(Records.begin(), Records.end(),
                                       [&](const auto& each) { return each.get() == &r; });
                if (it != Records.end() && it + 1 != Records.end())
                    (*(it + 1))->Seen = true;
            }
            save = true;
        }
        checkbox->SetChecked(false, false);
    }

    // Tips without an id are tracked by trigger alone. Once no unseen one is left for the trigger,
    // the always shown ones are armed again; a tip bound to a number of games played is left out
    // of this.
    if (!IsTipNumber(r.TipId)) {
        if (r.GamesPlayed == TipRecord::kNone && CountUnseenByTrigger(r.Trigger) == 0 &&
            CountAlwaysShownByTrigger(r.Trigger) > 0)
            RearmTrigger(r.Trigger);
    } else if (CountOpenTips(r.TipId) == 0) {
        // The open tips were counted before this, as rearming makes records unseen again and would
        // change the count. The profile gets the id only when the last open record with it is
        // done, and is saved only if that is news.
        if (CountAlwaysShownTips(r.TipId) > 0)
            RearmTip(r.TipId);
        if (profile != nullptr && !profile->IsTipSeen(r.TipId)) {
            profile->SetTipSeen(r.TipId, true);
            save = true;
        }
    }
    if (save && profile != nullptr)
        SaveProfile(*profile, *host);

    UpdateButtons(true, true, true, true, true);
    const int prev = r.PrevTrigger;
    const int next = r.NextTrigger;
    const bool paging = r.PageButtons;
    // Button 2 raises the previous trigger. The next one is raised by button 3 on a tip with page
    // buttons, but by whichever button closes a tip without them; on a paged tip, button 1 simply
    // ends the series.
    if (id == 2 && prev != TipRecord::kNone)
        ShowTip(prev, nullptr);
    if (next != TipRecord::kNone && (!paging || id == 3))
        ShowTip(next, nullptr);

    // The pause and CurrentTip are released before RefreshTip, which returns at once while a tip
    // is set and takes a pause of its own for the next one.
    --PauseCounter;
    TipPicture.reset();
    CurrentTip = nullptr;
    RefreshTip();
}

// Only the sound: the tick takes effect when a button closes the tip.
void HovTutorial::CheckboxChanged(int, bool checked) {
    host.sounds->PlayGameSound(checked ? HovSounds::kTick : HovSounds::kUntick);
}

// ---- Widget ----

void HovTutorial::Invalidate() {
    // Invalidating the screen beneath may lead back here; the guard ends that circle.
    if (InvalidateGuard)
        return;
    HovToolTipScreen::Invalidate();
    // The darkening is drawn over a fresh picture of what lies beneath.
    bool clearsDim = false;
    if (Tamo::Widget* beneath = host.overlays->ScreenBeneathTips(Level != -1, clearsDim)) {
        InvalidateGuard = true;
        beneath->Invalidate();
        InvalidateGuard = false;
        if (clearsDim)
            DimApplied = false;
    }
}

void HovTutorial::Update() {
    // Triggers raised since the last update are picked up here, so raising a flag is enough to get
    // a tip shown.
    RefreshTip();
    HovToolTipScreen::Update();
}

bool HovTutorial::GetToolTip(int x, int y, std::string& text, int& heading, bool& below) {
    if (Suspended)
        return false;
    if (CurrentTip != nullptr) {
        const Tamo::Rect h = CurrentHighlight();
        // Inside the highlight (its right and bottom edges outside), what lies
        // beneath answers, on its own 800-pixel area.
        if (h.x != TipRecord::kNone && x >= h.x && x < h.x + h.width && y >= h.y &&
            y < h.y + h.height) {
            if (Tamo::Widget* beneath = host.overlays->ToolTipScreenBeneathTips()) {
                if (auto* screen = dynamic_cast<HovToolTipScreen*>(beneath);
                    screen != nullptr && screen->GetToolTip(x - Offset(), y, text, heading, below))
                    return true;
            }
        }
    }
    // Answering with an empty text, rather than false, means the overlay has spoken for this
    // point, though it has nothing to show. Only a suspended overlay declines.
    text.clear();
    heading = -1;
    return true;
}

// ---- Layout ----

int HovTutorial::LayOutLines(const Tamo::Font& font, const std::string& text, int maxWidth,
                             std::string (&texts)[kLineCount], int (&kinds)[kLineCount],
                             int (&widths)[kLineCount]) {
    for (int k = 0; k < kLineCount; ++k) {
        texts[k].clear();
        kinds[k] = kPlain;
        widths[k] = 0;
    }
    const std::size_t size = text.size();
    int line = 0;
    std::size_t lineStart = 0;
    std::size_t breakPoint = 0;
    bool passed = false;
    // Runs one step past the text, so that its end closes the last line as a blank would.
    for (std::size_t i = 0; i <= size; ++i) {
        const bool escape = i + 1 < size && text[i] == '\\';
        const char code = escape ? text[i + 1] : '\0';
        // These codes set the kind of the current line and restart its text after them, so they
        // belong at the start of a line.
        if (escape && (code == 'h' || code == '*' || code == 'i' || code == 'I')) {
            kinds[line] = code == 'h'   ? kHeading
                          : code == '*' ? kBullet
                          : code == 'i' ? kIndented
                                        : kIndentedTwice;
            lineStart = breakPoint = i + 2;
            passed = false;
            ++i;
            continue;
        }
        const bool end = i == size;
        const bool blank = !end && text[i] == ' ';
        // At 16 lines a line break is text.
        const bool newline = escape && (code == 'n' || code == 'N') && line < kLineCount - 1;
        if (!end && !blank && !newline)
            continue;

        std::string candidate = text.substr(lineStart, i - lineStart);
        int w = font.StringWidth(candidate);
        // On the last line there is nowhere left to wrap, so the text simply runs on past
        // maxWidth.
        if (w > maxWidth && line < kLineCount - 1) {
            const int previousKind = kinds[line];
            ++line;
            // breakPoint is the last blank up to which the line fitted. With passed false the line
            // has no such blank, and the word moves down whole.
            lineStart = passed ? breakPoint + 1 : lineStart;
            if (!newline)
                while (lineStart < i && text[lineStart] == ' ')
                    ++lineStart;
            // The rest of a wrapped bullet lines up with its text but gets no second mark; other
            // kinds carry over unchanged.
            kinds[line] = previousKind == kBullet ? kIndented : previousKind;
            candidate = text.substr(lineStart, i - lineStart);
            w = font.StringWidth(candidate);
        }
        texts[line] = candidate;
        widths[line] = w;
        breakPoint = i;
        passed = true;
        if (end)
            break;
        // A line break on which the text just wrapped onto the last line is text too.
        if (newline && line < kLineCount - 1) {
            ++line;
            kinds[line] = code == 'n' ? kPlain : kParagraph;
            lineStart = breakPoint = i + 2;
            passed = false;
            ++i;
        }
    }
    return line;
}

// Works out the height the tip needs, using the same spacing as Draw: half a line for an empty
// one, 5 more after a heading, 4 before a bullet or paragraph unless it comes first or follows a
// heading. A change to one must be made in both, or text and buttons will collide.
void HovTutorial::ParseMarkup() {
    if (CurrentTip == nullptr || textFont == nullptr)
        return;
    const TipRecord& r = *CurrentTip;
    // The 50 taken off the width are the 25-pixel margin at which Draw starts the text, on both
    // sides.
    const int last =
        LayOutLines(*textFont, r.Text, r.BoxRect.width - 50, LineTexts, LineKinds, LineWidths);
    TipBox = r.BoxRect;
    TipBox.x += Offset();
    const int fh = textFont->Height();
    const int buttonHeight = buttons[0] != nullptr ? buttons[0]->height : 0;
    int needed = buttonHeight + 46;
    for (int k = 0; k <= last; ++k) {
        if (LineTexts[k].empty()) {
            needed += fh / 2;
            continue;
        }
        needed += fh;
        if (LineKinds[k] == kHeading)
            needed += 5;
        if ((LineKinds[k] == kBullet || LineKinds[k] == kParagraph) && k > 0 &&
            LineKinds[k - 1] != kHeading)
            needed += 4;
    }
    if (!r.CheckboxLabel.empty()) {
        if (checkbox != nullptr)
            checkbox->MoveTo(TipBox.x + 45, TipBox.y - buttonHeight + needed - 22);
        needed += 2 * fh - 12;
    }
    if (TipPicture != nullptr)
        needed += TipPicture->Height() + fh;
    // The file's height is a minimum: if 124 is needed, a box of 100 grows to 124 and one of 200
    // stays.
    TipBox.height = std::max(TipBox.height, needed);
}

// ---- Drawing ----

Tamo::Rect HovTutorial::CurrentHighlight() const {
    // The x of the result doubles as a marker: kNone means no highlight, and callers test it
    // before using the rest. An area from SetHighlightRect is taken as it stands, while one from
    // the file is moved from the 800-pixel area to the screen.
    if (CurrentTip == nullptr)
        return Tamo::Rect(TipRecord::kNone, 0, 0, 0);
    Tamo::Rect h = CurrentTip->HighlightRect;
    if (h.x == kSetHighlight)
        h = HighlightArea;
    else if (h.x != TipRecord::kNone)
        h.x += Offset();
    return h;
}

void HovTutorial::DrawPointer(Tamo::Graphics& g, const Tamo::Rect& h) const {
    const Tamo::Rect& box = TipBox;
    const Tamo::Rect& line = CurrentTip->PointerLine;
    // The pointer's Rect is not a rectangle: width and height hold the x and y of the second end.
    int x1 = line.x, y1 = line.y, x2 = line.width, y2 = line.height;
    if (line.x == kAutomaticPointer) {
        auto codes = [](int boxStart, int boxSize, int hStart, int hSize, int& boxCode,
                        int& hCode) {
            // Links the sides that face each other. A box starting at 400 and a highlight ending
            // at 150 give -1 (the box's left edge) and -9 (the highlight's right edge); where the
            // two overlap or touch on this axis, both ends take the middle.
            if (boxStart > hStart + hSize) {
                boxCode = -1;
                hCode = -9;
            } else if (hStart > boxStart + boxSize) {
                boxCode = -9;
                hCode = -1;
            } else {
                boxCode = hCode = -5;
            }
        };
        codes(box.x, box.width, h.x, h.width, x1, x2);
        codes(box.y, box.height, h.y, h.height, y1, y2);
        // When they are apart on both axes, the ends would sit on corners. Moving y to a quarter
        // or three quarters of the height puts them on the upright sides instead.
        if (x1 != -5 && y1 != -5) {
            y1 = y1 == -1 ? -3 : -7;
            y2 = y2 == -1 ? -3 : -7;
        }
    }
    // Codes become edges and eighths; plain x values are on the 800-pixel area.
    x1 = IsEighths(x1) ? Eighths(x1, box.x, box.width) : x1 + Offset();
    y1 = IsEighths(y1) ? Eighths(y1, box.y, box.height) : y1;
    x2 = IsEighths(x2) ? Eighths(x2, h.x, h.width) : x2 + Offset();
    y2 = IsEighths(y2) ? Eighths(y2, h.y, h.height) : y2;

    int sx1 = 0, sy1 = 0, sx2 = 0, sy2 = 0;
    // An end not on the left or right edge lies on the top or bottom one, so the line is thickened
    // sideways there, otherwise up and down. Starting one pixel back centres the three strokes,
    // and the 2 pixels push the start into the box so that no gap shows at its frame.
    const bool firstAlongX = x1 != box.x && x1 != box.x + box.width;
    if (firstAlongX) {
        x1 -= 1;
        sx1 = 1;
        y1 += y1 == box.y ? 2 : -2;
    } else {
        y1 -= 1;
        sy1 = 1;
        x1 += x1 == box.x ? 2 : -2;
    }
    // True for a line running down to the right or up to the left. There, strokes moving down at
    // one end must move left at the other; stepping both forward would make them cross and pinch
    // the line in the middle.
    const bool sameOrder = (x1 < x2 && y1 < y2) || (x1 > x2 && y1 > y2);
    if (x2 != h.x && x2 != h.x + h.width) {
        if (!firstAlongX && sameOrder) {
            x2 += 1;
            sx2 = -1;
        } else {
            x2 -= 1;
            sx2 = 1;
        }
    } else if (firstAlongX && sameOrder) {
        y2 += 1;
        sy2 = -1;
    } else {
        y2 -= 1;
        sy2 = 1;
    }
    g.SetColor(kHighlightBlue);
    for (int i = 0; i < 3; ++i) {
        g.DrawLine(x1, y1, x2, y2);
        x1 += sx1;
        y1 += sy1;
        x2 += sx2;
        y2 += sy2;
    }
}

void HovTutorial::Draw(Tamo::Graphics& g) {
    if (CurrentTip == nullptr)
        return;
    const TipRecord& r = *CurrentTip;
    QueueToolTip(5);
    const Tamo::Rect h = CurrentHighlight();
    const Tamo::Point area = host.toolTips->GetDrawingAreaSize();
    const int W = area.x;
    const int A = area.y;

    // Darkening works on what is already on the screen, so repeating it each frame would make it
    // darker and darker. DimApplied limits it to once until the tip changes or Invalidate finds
    // the screen beneath repainted.
    if (r.DimScreen && !DimApplied) {
        if (h.x == TipRecord::kNone) {
            g.DimRect(0, 0, W, A);
        } else {
            const int x = h.x, y = h.y, w = h.width, hh = h.height;
            // Four strips leave the highlight clear without overlapping, as a doubly dimmed strip
            // would show. For a highlight at y 50 and 20 high they cover rows 0 to 50, 51 to 69 on
            // the left and right, and from 70 down.
            g.DimRect(0, 0, W, y + 1);
            g.DimRect(0, y + 1, x + 1, hh - 1);
            g.DimRect(x + w, y + 1, W - w - x, hh - 1);
            g.DimRect(0, y + hh, W, A - y - hh);
            g.SetColor(kHighlightBlue);
            // The outer lines stop 2 pixels short of the corners, which rounds them off; the
            // single dots further down fill the inner corners.
            g.DrawLine(x + 2, y, x + w - 2, y);
            g.DrawLine(x + 2, y + hh, x + w - 2, y + hh);
            g.DrawLine(x, y + 2, x, y + hh - 2);
            g.DrawLine(x + w, y + 2, x + w, y + hh - 2);
            g.DrawRect(x + 1, y + 1, w - 2, hh - 2);
            g.DrawRect(x + 2, y + 2, w - 4, hh - 4);
            for (const auto& [px, py] :
                 {std::pair{x + 3, y + 3}, std::pair{x + w - 3, y + 3},
                  std::pair{x + 3, y + hh - 3}, std::pair{x + w - 3, y + hh - 3}})
                g.DrawLine(px, py, px, py);
        }
        DimApplied = true;
    }

    DrawBox(g, TipBox);
    // Drawn after the box, because its start reaches into it.
    if (r.PointerLine.x != TipRecord::kNone)
        DrawPointer(g, h);

    if (textFont == nullptr)
        return;
    const int fh = textFont->Height();
    const int ascent = textFont->Ascent();
    g.SetFont(textFont);
    g.SetColor(kWhite);
    int y = TipBox.y + ascent + 18;
    // y moves on through the unused lines at the end of the array too, but pen stops below the
    // last line that had text. That is where the space for the checkbox and the picture begins.
    int pen = y;
    for (int k = 0; k < kLineCount; ++k) {
        if (LineTexts[k].empty()) {
            y += fh / 2;
            continue;
        }
        const bool afterHeading = k > 0 && LineKinds[k - 1] == kHeading;
        int indent = 0;
        switch (LineKinds[k]) {
            case kHeading:
                g.SetFont(headingFont);
                g.DrawString(LineTexts[k], TipBox.x + 25, y);
                g.DrawString(LineTexts[k], TipBox.x + 25, y);
                g.SetFont(textFont);
                y += 5 + fh;
                pen = y;
                continue;
            case kBullet:
                if (k > 0 && !afterHeading)
                    y += 4;
                // The mark is a 3-pixel square at 29, ahead of the text, which the indent of 12
                // moves to 37.
                g.FillRect(TipBox.x + 29, y - 6, 3, 3);
                indent = 12;
                break;
            case kIndented:
                indent = 12;
                break;
            case kIndentedTwice:
                indent = 24;
                break;
            case kParagraph:
                if (k > 0 && !afterHeading)
                    y += 4;
                break;
            default:
                break;
        }
        g.DrawString(LineTexts[k], TipBox.x + 25 + indent, y);
        g.DrawString(LineTexts[k], TipBox.x + 25 + indent, y);
        y += fh;
        pen = y;
    }
    if (!r.CheckboxLabel.empty() && checkbox != nullptr) {
        g.DrawString(r.CheckboxLabel, checkbox->x + checkbox->width + 4, checkbox->y + ascent);
        g.DrawString(r.CheckboxLabel, checkbox->x + checkbox->width + 4, checkbox->y + ascent);
        // Steps over the checkbox row, so that a picture in the same tip comes below it.
        pen += 2 * fh - 4;
    }
    if (TipPicture != nullptr)
        g.DrawImage(TipPicture.get(), TipBox.x + (TipBox.width - TipPicture->Width()) / 2, pen);
}
