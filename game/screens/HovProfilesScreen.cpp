/*
 * Shows the global slot table as a list and works on it directly: the selection is an index into
 * gProfileSlots, and gCurrentProfile is the player in force. Entries and buttons both report to
 * ButtonClick, which switches the player, opens the player screen or asks the delete question.
 * DeleteSelected closes up the table and calls LayoutList again, because the listed and new-entry
 * marks are right only until the slots move.
 */
#include "game/screens/HovProfilesScreen.h"
#include "game/logic/HovSounds.h"

#include <algorithm>

#include "framework/graphics/Graphics.h"
#include "framework/graphics/fonts/ImageFont.h"
#include "game/logic/TextFormat.h"
#include "game/logic/TextNumbers.h"
#include "game/logic/TextTable.h"
#include "game/screens/HovDeleteScreen.h"
#include "game/screens/HovScreenParts.h"

namespace {
constexpr int kEntryWidth = 300;
constexpr int kEntryHeight = 33;
constexpr int kEntrySpacing = 36;
constexpr int kListLeft = 99;
constexpr int kListTop = 114;

// A profile that is not in the table also gives 0, so the result alone does not tell whether it
// was found.
int SlotIndexOf(const HovProfile* profile) {
    for (int i = 0; i < kProfileSlotCount; ++i)
        if (gProfileSlots[i] == profile)
            return i;
    return 0;
}
}  // namespace

HovProfilesScreen::HovProfilesScreen(Hosts host) : HovToolTipScreen(host), host(host) {
    depthOrder = 2;
}

HovProfilesScreen::~HovProfilesScreen() {
    Shutdown();
    host = nullptr;
}

bool HovProfilesScreen::LoadResources() {
    return HovScreenParts::LoadPictureOnce(
        *host, background,
        HovScreenParts::PicturePath(HovTexts::kProfilesFolder, HovTexts::kProfilesPicture));
}

void HovProfilesScreen::FreeResources() {
    background.reset();
}

int HovProfilesScreen::BackgroundLeft() const {
    return (host.toolTips->GetDrawingAreaSize().x -
            (background != nullptr ? background->Width() : 0)) /
           2;
}

int HovProfilesScreen::BackgroundTop() const {
    return (host.toolTips->GetDrawingAreaSize().y -
            (background != nullptr ? background->Height() : 0)) /
           2;
}

bool HovProfilesScreen::Init() {
    if (!LoadResources())
        return false;
    FillWindow(*this, *host);
    const int bx = BackgroundLeft();
    const int by = BackgroundTop();
    SetToolTipBounds(bx + background->Width(), bx);
    using HovScreenParts::kSmallButton;
    selectButton = HovScreenParts::MakeButton(
        *host, 0, this, kSmallButton, GetString(HovTexts::kSelectGardener), bx + 153, by + 490);
    deleteButton = HovScreenParts::MakeButton(
        *host, 1, this, kSmallButton, GetString(HovTexts::kDeleteGardener), bx + 258, by + 490);
    AddChild(selectButton);
    AddChild(deleteButton);
    const bool currentValid = gCurrentProfile != nullptr && gCurrentProfile->IsValid();
    // The selection comes after the buttons are made, because it also decides whether the delete
    // button is enabled. Without a valid current profile it falls on slot 0, which may be the
    // new-player entry.
    SelectEntry(currentValid ? SlotIndexOf(gCurrentProfile) : 0);
    LayoutList(*host, this);
    return true;
}

// Can run twice, as the destructor calls it too: each button pointer is cleared once handed over,
// so a second pass deletes nothing.
void HovProfilesScreen::Shutdown() {
    // The entries stay in the slot table.
    for (HovProfile* slot : gProfileSlots)
        if (slot != nullptr && slot->Parent() == this)
            slot->SetList(nullptr);
    RemoveAllChildren(false, false);
    for (Tamo::ButtonWidget** button : {&selectButton, &deleteButton}) {
        if (*button != nullptr && host != nullptr)
            host.table->DeleteLater(*button);
        *button = nullptr;
    }
    FreeResources();
}

// With a null screen only the marks and the common width are updated, and no parent or bounds
// change. With two valid profiles, slots 0 and 1 stand at y and y + 36, slot 2 at y + 72 as the
// new-player entry, and later slots are not listed.
void HovProfilesScreen::LayoutList(HovPictureHost& host, HovProfilesScreen* screen) {
    int originX = 0;
    int y = 0;
    if (screen != nullptr) {
        originX = screen->BackgroundLeft() + kListLeft;
        y = screen->BackgroundTop() + kListTop;
    }
    Tamo::ImageFont* font = GetProfileFont(host);
    int widest = 0;
    for (HovProfile* slot : gProfileSlots)
        if (slot != nullptr && slot->IsValid() && font != nullptr)
            widest = std::max(widest, font->StringWidth(HovScreenParts::ProfileLine(*slot)));
    bool emptyMet = false;
    for (HovProfile* slot : gProfileSlots) {
        if (slot == nullptr)
            continue;
        slot->SetListed(false);
        slot->SetNewEntry(false);
        slot->SetEntryWidth(widest);
        const bool listed = !emptyMet;
        if (listed) {
            slot->SetListed(true);
            if (!slot->IsValid()) {
                // Only the first empty slot stands for a new player.
                slot->SetNewEntry(true);
                emptyMet = true;
            }
        }
        if (screen == nullptr)
            continue;
        if (listed) {
            slot->SetList(screen);
            // A repeated layout meets slots that are children already; those are only moved.
            if (slot->Parent() != screen)
                screen->AddChild(slot);
            slot->SetBounds(originX, y, kEntryWidth, kEntryHeight);
            y += kEntrySpacing;
        } else if (slot->Parent() == screen) {
            // A deleted profile that was listed before.
            slot->SetList(nullptr);
            screen->RemoveChild(slot);
        }
    }
    if (screen != nullptr) {
        const int pictureWidth = screen->background != nullptr ? screen->background->Width() : 0;
        // Centres the widest line within an entry and goes 25 further: a widest line of 200 puts
        // the column (300 - 200) / 2 + 25 = 75 pixels right of the picture's left edge.
        screen->trophyColumnX =
            (screen->width - pictureWidth) / 2 + (kEntryWidth - widest) / 2 + 25;
    }
}

// The index must lie inside the table, as it is not checked. The old entry loses its highlight
// before the new one gains it, so choosing the same slot again leaves it highlighted.
void HovProfilesScreen::SelectEntry(int slot) {
    if (HovProfile* old = gProfileSlots[selectedSlot]) {
        old->SetHighlighted(false);
        old->Invalidate();
    }
    selectedSlot = slot;
    HovProfile* chosen = gProfileSlots[selectedSlot];
    if (chosen != nullptr) {
        chosen->SetHighlighted(true);
        chosen->Invalidate();
    }
    if (deleteButton != nullptr)
        HovScreenParts::SetButtonEnabled(deleteButton, chosen != nullptr && chosen->IsValid());
}

void HovProfilesScreen::DeleteSelected() {
    veilLaid = false;
    const int i = selectedSlot;
    HovProfile* deleted = gProfileSlots[i];
    if (deleted == nullptr)
        return;
    // Read before Reset, since it names the file to delete at the end.
    const int id = deleted->GetId();
    if (deleted->IsValid()) {
        // Deleting B from A, B, C, empty gives A, C, empty, B: the slot object is kept, reset and
        // moved to the end, so no gap opens among the valid profiles.
        for (int j = i; j + 1 < kProfileSlotCount; ++j)
            gProfileSlots[j] = gProfileSlots[j + 1];
        deleted->Reset();
        gProfileSlots[kProfileSlotCount - 1] = deleted;
        if (gCurrentProfile != nullptr) {
            HovProfile* before = gCurrentProfile;
            // Looked up after the shift, as a surviving current player may now stand one slot
            // lower. If the current player was the deleted one, slot 0 takes over.
            const bool keepCurrent = gCurrentProfile->IsValid() && gCurrentProfile != deleted;
            const int n = keepCurrent ? SlotIndexOf(gCurrentProfile) : 0;
            SelectEntry(n);
            gCurrentProfile = gProfileSlots[n];
            host.settings->WriteSettings();
            // Another player now plays: their settings take effect, as choosing them
            // would, or the options would write the deleted player's into them.
            if (gCurrentProfile != before && gCurrentProfile->IsValid())
                HovScreenParts::ApplyProfile(*host, *gCurrentProfile);
        }
        LayoutList(*host, this);
        // Only after LayoutList is the new-player mark up to date; if it falls on slot 0, no
        // player is left to be current.
        if (gCurrentProfile != nullptr && gCurrentProfile->IsNewEntry())
            gCurrentProfile = nullptr;
    }
    if (id != -1) {
        const std::string path = ProfileFileName(*host, id);
        if (host.files->FileExists(path))
            host.files->DeleteGameFile(path);
    }
}

void HovProfilesScreen::Invalidate() {
    HovScreenParts::InvalidateWith<HovToolTipScreen>(*this, invalidating, [this] {
        if (HovDeleteScreen* question = host.navigation->GetDeleteScreen())
            question->Invalidate();
    });
}

void HovProfilesScreen::Update() {
    if (host.table->IsAppActive() && host.navigation->GetDeleteScreen() == nullptr)
        HovToolTipScreen::Update();
}

void HovProfilesScreen::Draw(Tamo::Graphics& g) {
    QueueToolTip();
    // The veil darkens what is already there, so laying it at every draw would make the
    // surroundings darker each time.
    if (!veilLaid) {
        g.DimRect(0, 0, host.toolTips->GetDrawingAreaSize().x,
                  host.toolTips->GetDrawingAreaSize().y);
        veilLaid = true;
    }
    const int bx = BackgroundLeft();
    const int by = BackgroundTop();
    if (background != nullptr)
        g.DrawImage(background.get(), bx, by);
    if (Tamo::ImageFont* font = GetProfileFont(*host)) {
        const std::string heading = GetString(HovTexts::kWhoIsGardening);
        g.SetFont(font);
        g.SetColor(HovScreenParts::kLabelColor);
        g.DrawString(heading, bx + kListLeft + (kEntryWidth - font->StringWidth(heading)) / 2,
                     by + 104);
    }
}

// Answers for the trophies, not for whole entries. The heading and below values are set before the
// position is tested, so they can change even when the result is false.
bool HovProfilesScreen::GetToolTip(int x, int y, std::string& text, int& heading, bool& below) {
    if (gCurrentProfile == nullptr)
        return false;
    heading = 1;
    below = true;
    if (x < trophyColumnX - 1 || x > trophyColumnX + 52)
        return false;
    for (HovProfile* slot : gProfileSlots) {
        if (slot == nullptr || !slot->IsListed() || slot->Parent() != this)
            continue;
        const int c = slot->GetCompletion();
        if (c == 0 || x < slot->x || x >= slot->x + slot->width || y < slot->y ||
            y >= slot->y + slot->height)
            continue;
        // e is one past a trophy's right edge; each is 26 wide. With T as trophyColumnX, two
        // trophies cover T - 1 to T + 24 and T + 27 to T + 52, while a single one takes the
        // right-hand place.
        int e = trophyColumnX + (c == 2 ? 25 : 53);
        for (int j = 0; j < c; ++j, e += 28) {
            if (x < e - 26 || x > e - 1 || y < slot->y + 4 || y > slot->y + 30)
                continue;
            const int group = slot->GetOpponentGroup();
            // The text ids must follow in sequence, two groups per trophy: group 1 with the second
            // trophy reads kFriendlyRosette + 3.
            text = FormatText(HovTexts::kTrophyWonTip + j,
                              GetString(HovTexts::kFriendlyRosette + group + 2 * j),
                              slot->GetName(), slot->GetOpponentGroupText());
            return true;
        }
    }
    return false;
}

void HovProfilesScreen::ButtonClick(int id) {
    host.sounds->PlayGameSound(HovSounds::kClick);
    HovProfile* chosen = gProfileSlots[selectedSlot];
    // Choosing the new-player entry means creating a player, so the click is sent to the default
    // branch.
    if (id == 0 && chosen != nullptr && chosen->IsNewEntry())
        id = 2;
    switch (id) {
        case 0:
            if (chosen == nullptr)
                return;
            gCurrentProfile = chosen;
            host.settings->WriteSettings();
            HovScreenParts::ApplyProfile(*host, *chosen);
            host.navigation->ShowProfilesScreen(false);
            break;
        case 1:
            if (chosen != nullptr && chosen->IsValid())
                host.navigation->ShowDeleteScreen(true, HovScreenParts::ProfileLine(*chosen));
            break;
        default:
            host.navigation->ShowPlayerScreen(true, selectedSlot, false);
            host.navigation->ShowProfilesScreen(false);
            break;
    }
}
