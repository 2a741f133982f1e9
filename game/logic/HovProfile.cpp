/*
 * Keeps the player profiles: it draws each one as a row of the profile list, turns it into the
 * bytes of its file and back, and holds the loaded ones in a shared array of slots. LoadProfiles
 * fills the array from disk and sorts it, after which AdoptCurrentProfileSlot can swap a
 * separately created current profile for its loaded twin. FreeProfiles empties the array again. A
 * slot's index is only its place in the sorted list; files and lookups go by the profile's id, and
 * an id of -1 marks a slot with no usable file.
 */
#include "game/logic/HovProfile.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <set>

#include "framework/graphics/Graphics.h"
#include "framework/graphics/Image.h"
#include "framework/graphics/fonts/ImageFont.h"
#include "framework/util/Buffer.h"
#include "framework/util/Color.h"
#include "framework/util/StringHelpers.h"
#include "game/logic/HovGameHost.h"
#include "game/logic/HovLookups.h"
#include "game/logic/HovSounds.h"
#include "game/logic/TextFormat.h"
#include "game/logic/TextNumbers.h"
#include "game/logic/TextTable.h"

HovProfile* gProfileSlots[kProfileSlotCount] = {};
// May point at one of the slots or at a profile outside them; AdoptCurrentProfileSlot moves it
// from the second case to the first.
HovProfile* gCurrentProfile = nullptr;

namespace {

// Names wider than this in the seats' name font are trimmed when read.
constexpr int kSeatNameWidth = 62;

uint16_t Scaled(float value) {
    // Clamped first: a value outside 0..1 would wrap the 16-bit field.
    float clamped = std::clamp(value, 0.0f, 1.0f);
    // The fraction is cut off, not rounded: 0.5 gives 32767.5 and is stored as 32767, which
    // LoadProfile reads back as just under 0.5.
    return static_cast<uint16_t>(clamped * 65535.0f);
}

// Writes the low byte first, so 0x1234 becomes 34 12, whatever the machine's own byte order. The
// string must already reach offset + 1, as nothing here makes it grow.
void Put16(std::string& bytes, int offset, uint32_t value) {
    bytes[offset] = static_cast<char>(value & 0xFF);
    bytes[offset + 1] = static_cast<char>((value >> 8) & 0xFF);
}

uint32_t Get16(const uint8_t* bytes, int offset) {
    return bytes[offset] | (static_cast<uint32_t>(bytes[offset + 1]) << 8);
}

// Two low-first halves make a low-first whole, which matches the two Put16 calls EncodeProfile
// uses for the magic number.
uint32_t Get32(const uint8_t* bytes, int offset) {
    return Get16(bytes, offset) | (Get16(bytes, offset + 2) << 16);
}

}  // namespace

HovProfile::HovProfile(HovGameHost* gameHost, int profileId) : host(gameHost), id(profileId) {}

// Restores the defaults but leaves the profile attached to its host and list. The id becomes -1,
// so a real id has to be set before SaveProfile, which builds the file name from it.
void HovProfile::Reset() {
    HovProfileList* keptList = list;
    HovGameHost* keptHost = host;
    name.clear();
    portrait = progress = 0;
    newEntry = listed = highlighted = false;
    entryWidth = 0;
    speed = 0.5f;
    musicVolume = 0.25f;
    soundVolume = 1.0f;
    windowed = false;
    opponentGroup = 1;
    completion = 0;
    for (int level = 0; level < kLevelCount; ++level)
        bestScore[level] = bestMargin[level] = levelFlags[level] = winStreak[level] =
            gamesPlayed[level] = 0;
    std::memset(tipsSeen, 0, sizeof tipsSeen);
    id = -1;
    host = keptHost;
    list = keptList;
}

const char* HovProfile::GetOpponentGroupText() const {
    // The group is added to a text number, so the texts for groups 0 and 1 must stay next to each
    // other, in that order. Draw relies on the same arrangement for its line formats.
    return GetString(HovTexts::kOpponentGroupText + opponentGroup);
}

void HovProfile::Update() {
    Tamo::Widget::Update();
}

void HovProfile::Draw(Tamo::Graphics& g) {
    Tamo::ImageFont* font = host != nullptr ? GetProfileFont(*host) : nullptr;
    g.SetFont(font);
    if (highlighted) {
        g.SetColor(Tamo::Color(235, 240, 31, 65));
        g.FillRect(0, 0, width, height);
    }
    Tamo::Image* picture = listed && !newEntry ? HovLookups::Portrait(portrait) : nullptr;
    std::string text;
    int textWidth;
    if (newEntry) {
        text = GetString(HovTexts::kNewProfileEntry);
        // The extra 34 is 17 pixels on each side of the text, which is why x below adds 17. In a
        // row 300 wide, a text of 66 gives a width of 100 and starts at 100 + 17 = 117.
        textWidth = (font != nullptr ? font->StringWidth(text) : 0) + 34;
    } else {
        text = FormatText(HovTexts::kProfileLineFormat + opponentGroup, name);
        // Taken as already measured: with the 0 that Reset leaves, the text would start 17 pixels
        // right of the row's middle.
        textWidth = entryWidth;
    }
    int x = (width - textWidth) / 2 + 17;
    if (picture != nullptr) {
        // The seats' portrait is taller than a row: it is shown whole, scaled down to
        // the row's height inside its 2-pixel margins, rather than cut at the bottom.
        int pw = picture->width, ph = picture->height;
        const int room = height - 4;
        if (ph > room && room > 0) {
            // Keeps the proportions: a picture 80 by 100 in a row 29 high has room for 25, so it
            // is drawn 80 * 25 / 100 = 20 wide. The lower limit of 1 stops a very narrow picture
            // from vanishing.
            pw = std::max(1, pw * room / ph);
            ph = room;
        }
        // Offsets count leftwards from the text's start: the portrait ends 5 pixels before it, and
        // each trophy then goes 4 pixels further left than the picture before.
        int offset = -5 - pw;
        if (pw == picture->width)
            g.DrawImage(picture, x + offset, 2);
        else
            g.DrawImageScaled(picture, x + offset, 2, pw, ph);
        for (int k = completion; k >= 1; --k) {
            // Trophies come in pairs, one per opponent group. With completion 2 and group 1 this
            // asks for number 3, then number 1, so the highest stands nearest the portrait. A
            // missing picture takes up no space.
            Tamo::Image* trophy = HovLookups::Trophy(2 * (k - 1) + opponentGroup);
            if (trophy == nullptr)
                continue;
            offset -= 4 + trophy->width;
            g.DrawImage(trophy, x + offset, 5);
        }
    }
    int frames = highlighted ? 2 : 1;
    g.SetColor(highlighted ? Tamo::Color(235, 240, 31) : Tamo::Color(255, 255, 255));
    if (font != nullptr)
        g.DrawString(text, x, font->Height() / 2 + height / 2 - 2);
    for (int i = 0; i < frames; ++i)
        g.DrawRect(i, i, width - 2 * i - 1, height - 2 * i - 1);
}

void HovProfile::MouseEntered() {
    if (!listed)
        return;
    wantsHandCursor = true;
    Invalidate();
}

void HovProfile::MouseLeft() {
    // Unlike MouseEntered this does not test listed, so the hand cursor is also dropped when the
    // row left the list while the mouse was over it.
    wantsHandCursor = false;
    ApplyCursor(false);
    Invalidate();
}

void HovProfile::MousePressedButton(int, int, int, int clickCount) {
    if (!listed)
        return;
    Invalidate();
    // The row finds its own index by pointer, because sorting may have moved it. Slot 0 is used if
    // it is not in the array.
    int slot = 0;
    for (int i = 0; i < kProfileSlotCount; ++i)
        if (gProfileSlots[i] == this)
            slot = i;
    if (list != nullptr)
        list->SelectEntry(slot);
    // The entry is selected before it is activated, so the list already points at this row. The
    // tick belongs to other clicks only; a double click leaves it out.
    if (clickCount == 2) {
        if (list != nullptr)
            list->ActivateEntry(newEntry ? 2 : 0);
    } else if (host != nullptr) {
        host->PlayGameSound(HovSounds::kTick);
    }
}

std::string EncodeProfile(const HovProfile& profile) {
    std::string text = profile.GetName().substr(0, HovProfile::kMaxNameLength);
    // Counts the closing zero, so even an empty name has length 1.
    int nameLength = static_cast<int>(text.size()) + 1;
    std::string bytes(static_cast<std::size_t>(kProfileHeaderSize + nameLength), '\0');
    Put16(bytes, 0, kProfileMagic & 0xFFFF);
    Put16(bytes, 2, kProfileMagic >> 16);
    Put16(bytes, 4, 16);
    Put16(bytes, 6, kProfileHeaderSize);
    Put16(bytes, 8, static_cast<uint32_t>(nameLength));
    Put16(bytes, 10, Scaled(profile.GetSpeed()));
    Put16(bytes, 12, Scaled(profile.GetMusicVolume()));
    Put16(bytes, 14, Scaled(profile.GetSoundVolume()));
    // Bits 0 and 1 hold the completion, bit 2 the window mode and bit 3 is set for opponent group
    // 0. Completion 2, windowed, in group 0 gives 2 + 4 + 8 = 14. Any other group reads back as 1.
    bytes[16] = static_cast<char>((profile.GetCompletion() & 3) | (profile.IsWindowed() ? 4 : 0) |
                                  (profile.GetOpponentGroup() == 0 ? 8 : 0));
    bytes[17] = static_cast<char>(profile.GetPortrait() & 0xFF);
    bytes[18] = static_cast<char>(profile.GetProgress() & 0xFF);
    // Each table has ten bytes, one per level, so kLevelCount cannot pass 10 without moving the
    // offsets here and in LoadProfile alike.
    for (int level = 0; level < HovProfile::kLevelCount; ++level) {
        int score = profile.GetBestScore(level);
        int margin = profile.GetBestMargin(level);
        bytes[19 + level] = static_cast<char>(score & 0xFF);
        bytes[29 + level] = static_cast<char>(margin & 0xFF);
        bytes[39 + level] = static_cast<char>(profile.GetLevelFlags(level) & 0xFF);
        // Scores and margins need nine bits, and the ninth lives here: a score of 300 is stored as
        // 44 with bit 64 set and read back as 44 + 256. This holds for 0 to 511; the win streak
        // has room for 0 to 3 and the games played for 0 to 15.
        int packed = (profile.GetWinStreak(level) & 3) |
                     ((profile.GetGamesPlayed(level) & 15) << 2) | (score > 255 ? 64 : 0) |
                     (margin > 255 ? 128 : 0);
        bytes[49 + level] = static_cast<char>(packed);
    }
    for (int tip = 0; tip < HovProfile::kTipCount; ++tip)
        if (profile.IsTipSeen(tip))
            bytes[59 + tip / 8] = static_cast<char>(bytes[59 + tip / 8] | (1 << (tip % 8)));
    std::memcpy(bytes.data() + kProfileHeaderSize, text.c_str(), text.size() + 1);
    return bytes;
}

std::string ProfileFileName(HovFileHost& host, int id) {
    return FormatText(HovTexts::kProfileFileFormat, host.DataFolder(), id);
}

bool SaveFailureIsNews(const std::string& path, bool saved) {
    // Files whose last save failed and whose failure the player has been told of.
    static std::mutex lock;
    // A path is in the set from its first failed save until a save succeeds. Later failures in
    // between return false, and the next one after a success counts as news again.
    static std::set<std::string> unsaved;
    std::lock_guard<std::mutex> guard(lock);
    if (saved) {
        unsaved.erase(path);
        return false;
    }
    return unsaved.insert(path).second;
}

bool SaveProfile(const HovProfile& profile, HovFileHost& host) {
    std::string bytes = EncodeProfile(profile);
    const std::string path = ProfileFileName(host, profile.GetId());
    const bool saved = host.WriteFile(path, bytes.data(), static_cast<int>(bytes.size()));
    // The callers go on either way; the player, who would otherwise find out only
    // at the next start, is told once (the old file, if any, is still there).
    if (SaveFailureIsNews(path, saved))
        host.ShowGameNotice(FormatText(HovTexts::kProfileNotSaved, profile.GetName(), path));
    return saved;
}

std::string DamagedCopyName(HovFileHost& host, int id, int number) {
    std::string name = FormatText(HovTexts::kDamagedProfileFormat, host.DataFolder(), id);
    if (number <= 1)
        return name;
    // Numbered before the suffix, as the settings store numbers what it keeps aside:
    // "profile3.damaged", "profile3.2.damaged", ...
    std::size_t dot = name.rfind('.');
    std::size_t separator = name.find_last_of("\\/");
    // A dot before the last separator belongs to a folder, so the number goes at the end:
    // "my.data/profile3" becomes "my.data/profile3.2".
    if (dot == std::string::npos || (separator != std::string::npos && dot < separator))
        dot = name.size();
    return name.insert(dot, "." + std::to_string(number));
}

// The profile must carry the id of the file to read. On failure its id becomes -1, so
// FindProfileById no longer finds it under the old one; on success the id is untouched.
bool LoadProfile(HovFileHost& host, HovProfile& profile) {
    const std::string path = ProfileFileName(host, profile.GetId());
    if (!host.FileExists(path)) {
        profile.SetId(-1);
        return false;
    }
    Tamo::Buffer buffer;
    if (!host.ReadFileToBuffer(path, buffer)) {
        // Nothing to keep a copy of, so the file stays for the player to look at.
        Tamo::DebugPrint("Profile %s cannot be read; its slot stays empty\n", path.c_str());
        profile.SetId(-1);
        return false;
    }
    const int size = buffer.GetByteCount();
    const uint8_t* bytes = buffer.GetData();
    // The size is tested first, since the other two tests read bytes that a short file does not
    // have. Past this point the whole fixed header can be read without further checks.
    bool good = size >= kProfileHeaderSize && Get32(bytes, 0) == kProfileMagic &&
                static_cast<int>(Get16(bytes, 6) + Get16(bytes, 8)) <= size;
    if (!good) {
        // The damaged file goes only once its copy is safe: a copy that could not be
        // written (a full disk, a read-only folder) leaves it where it is, and an
        // earlier copy is never overwritten.
        bool kept = size < 1;
        for (int number = 1; !kept && number <= kMaxDamagedCopies; ++number) {
            const std::string copy = DamagedCopyName(host, profile.GetId(), number);
            if (host.FileExists(copy))
                continue;
            kept = host.WriteFile(copy, bytes, size);
            if (!kept)
                break;
        }
        if (kept)
            host.DeleteGameFile(path);
        else
            Tamo::DebugPrint(
                "Profile %s is damaged and no copy of it could be written; it "
                "stays, its slot empty\n",
                path.c_str());
        profile.SetId(-1);
        return false;
    }
    profile.SetSpeed(static_cast<float>(Get16(bytes, 10)) / 65535.0f);
    profile.SetMusicVolume(static_cast<float>(Get16(bytes, 12)) / 65535.0f);
    profile.SetSoundVolume(static_cast<float>(Get16(bytes, 14)) / 65535.0f);
    uint8_t flags = bytes[16];
    profile.SetWindowed((flags & 4) != 0);
    profile.SetOpponentGroup((flags & 8) != 0 ? 0 : 1);
    // Two bits can hold 3, but the highest completion accepted is 2.
    profile.SetCompletion(std::min(flags & 3, 2));
    // With a number out of range the profile keeps the portrait it had before loading.
    if (bytes[17] < 20)
        profile.SetPortrait(bytes[17]);
    profile.SetProgress(bytes[18]);
    for (int level = 0; level < HovProfile::kLevelCount; ++level) {
        uint8_t packed = bytes[49 + level];
        profile.SetLevelFlags(level, bytes[39 + level]);
        profile.SetWinStreak(level, packed & 3);
        profile.SetGamesPlayed(level, (packed >> 2) & 15);
        profile.SetBestScore(level, bytes[19 + level] + ((packed & 64) != 0 ? 256 : 0));
        profile.SetBestMargin(level, bytes[29 + level] + ((packed & 128) != 0 ? 256 : 0));
    }
    for (int tip = 0; tip < HovProfile::kTipCount; ++tip)
        profile.SetTipSeen(tip, (bytes[59 + tip / 8] >> (tip % 8)) & 1);
    // The name is the text up to its first zero whenever the stated field ends in one,
    // however long the field: a writer may have padded it. A field that would end past
    // the file (its stated offset lying before the header's end) holds no name.
    int nameLength = static_cast<int>(Get16(bytes, 8));
    std::string name;
    if (nameLength >= 1 && kProfileHeaderSize + nameLength <= size &&
        bytes[kProfileHeaderSize + nameLength - 1] == 0)
        name = reinterpret_cast<const char*>(bytes + kProfileHeaderSize);
    name = name.substr(0, HovProfile::kMaxNameLength);
    if (Tamo::ImageFont* font = HovLookups::seatNameFont)
        while (!name.empty() && font->StringWidth(name) > kSeatNameWidth)
            name.pop_back();
    profile.SetName(name);
    return true;
}

HovProfile* GetProfileSlot(int slot) {
    return slot >= 0 && slot < kProfileSlotCount ? gProfileSlots[slot] : nullptr;
}

HovProfile* FindProfileById(int id) {
    for (HovProfile* profile : gProfileSlots)
        if (profile != nullptr && profile->IsValid() && profile->GetId() == id)
            return profile;
    return nullptr;
}

int FindFreeProfileId(HovFileHost& host) {
    // Checking the file as well as the slots matters for damaged or unreadable profiles: their
    // slot is empty but the file may remain, and reusing the id would overwrite it. Returns -1
    // when all ids are taken.
    for (int id = 0; id < kProfileSlotCount; ++id)
        if (FindProfileById(id) == nullptr && !host.FileExists(ProfileFileName(host, id)))
            return id;
    return -1;
}

bool CompareProfiles(const HovProfile* a, const HovProfile* b) {
    // Tested before b, so two invalid profiles compare as false in both directions. Invalid ones
    // thus end up behind the valid ones.
    if (!a->IsValid())
        return false;
    if (!b->IsValid())
        return true;
    int order = HovText::CompareIgnoringCase(a->GetName(), b->GetName());
    if (order != 0)
        return order < 0;
    // Among equal names, group 1 comes before group 0.
    return a->GetOpponentGroup() > b->GetOpponentGroup();
}

bool LoadProfiles(HovGameHost& host) {
    for (int i = 0; i < kProfileSlotCount; ++i) {
        // Old pointers are overwritten, not released, so the slots must be empty when this is
        // called. Here index and id still agree; the sort below ends that.
        gProfileSlots[i] = new HovProfile(&host, i);
        LoadProfile(host, *gProfileSlots[i]);
    }
    // After each round of the inner loop, slot p holds the first of the entries still left. Equal
    // or invalid pairs are swapped too, which does not disturb the order.
    for (int p = 0; p < kProfileSlotCount - 1; ++p)
        for (int q = p + 1; q < kProfileSlotCount; ++q)
            if (!CompareProfiles(gProfileSlots[p], gProfileSlots[q]))
                std::swap(gProfileSlots[p], gProfileSlots[q]);
    host.AdvanceLoadProgress();
    return true;
}

void AdoptCurrentProfileSlot(HovGameHost& host) {
    if (gCurrentProfile == nullptr)
        return;
    HovProfile* slot = FindProfileById(gCurrentProfile->GetId());
    // With no loaded profile of that id, the current one stays as a separate object; if it already
    // is the slot, releasing it would destroy the profile in use.
    if (slot == nullptr || slot == gCurrentProfile)
        return;
    // The window mode may have changed while loading ran: the main thread's only
    // change to a profile during loading.
    bool windowed = gCurrentProfile->IsWindowed();
    host.DeleteLater(gCurrentProfile);
    gCurrentProfile = slot;
    if (slot->IsWindowed() != windowed) {
        slot->SetWindowed(windowed);
        SaveProfile(*slot, host);
    }
}

void FreeProfiles(HovGameHost& host) {
    // Taken by reference so that the array entry itself is cleared. A current profile outside the
    // slots is neither released nor reset here.
    for (HovProfile*& profile : gProfileSlots) {
        if (profile == nullptr)
            continue;
        if (profile == gCurrentProfile)
            gCurrentProfile = nullptr;
        host.DeleteLater(profile);
        profile = nullptr;
    }
}

Tamo::ImageFont* GetProfileFont(HovPictureHost& host) {
    return host.GetFont(HovTexts::kProfileListFont);
}
