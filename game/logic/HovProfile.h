#pragma once
// One player: name, portrait, opponent choice, settings, the records of the ten
// levels and the tips seen. The same object is the player's entry on the profiles
// list, so it is a widget.
#include <cassert>
#include <cstdint>
#include <string>

#include "framework/widgets/Widget.h"

class HovFileHost;
class HovGameHost;
class HovPictureHost;
namespace Tamo {
class ImageFont;
}

// The profiles list the entries report to (the profiles screen).
class HovProfileList {
public:
    virtual void SelectEntry(int slot) = 0;
    // Button 2 (a new profile) or 0 (select), as the screen's buttons act.
    virtual void ActivateEntry(int buttonId) = 0;

protected:
    ~HovProfileList() = default;
};

class HovProfile : public Tamo::Widget {
public:
    static constexpr int kLevelCount = 10;
    static constexpr int kTipCount = 200;
    static constexpr int kMaxNameLength = 31;

    HovProfile(HovGameHost* host, int id);
    ~HovProfile() override = default;

    // Back to the constructor's values with id -1.
    void Reset();

    int GetId() const { return id; }
    void SetId(int value) { id = value; }
    bool IsValid() const { return id != -1; }
    const std::string& GetName() const { return name; }
    void SetName(const std::string& value) { name = value; }
    int GetPortrait() const { return portrait; }
    void SetPortrait(int value) { portrait = value; }
    int GetProgress() const { return progress; }
    void SetProgress(int value) { progress = value; }
    bool IsNewEntry() const { return newEntry; }
    void SetNewEntry(bool value) { newEntry = value; }
    void SetListed(bool value) { listed = value; }
    bool IsListed() const { return listed; }
    void SetHighlighted(bool value) { highlighted = value; }
    void SetEntryWidth(int value) { entryWidth = value; }
    float GetSpeed() const { return speed; }
    void SetSpeed(float value) { speed = value; }
    float GetMusicVolume() const { return musicVolume; }
    void SetMusicVolume(float value) { musicVolume = value; }
    float GetSoundVolume() const { return soundVolume; }
    void SetSoundVolume(float value) { soundVolume = value; }
    bool IsWindowed() const { return windowed; }
    void SetWindowed(bool value) { windowed = value; }
    int GetOpponentGroup() const { return opponentGroup; }
    void SetOpponentGroup(int value) { opponentGroup = value; }
    const char* GetOpponentGroupText() const;
    int GetCompletion() const { return completion; }
    void SetCompletion(int value) { completion = value; }
    int GetBestScore(int level) const { return bestScore[level]; }
    void SetBestScore(int level, int value) { bestScore[level] = value; }
    int GetBestMargin(int level) const { return bestMargin[level]; }
    void SetBestMargin(int level, int value) { bestMargin[level] = value; }
    int GetLevelFlags(int level) const { return levelFlags[level]; }
    void SetLevelFlags(int level, int value) { levelFlags[level] = value; }
    int GetWinStreak(int level) const { return winStreak[level]; }
    void SetWinStreak(int level, int value) { winStreak[level] = value; }
    int GetGamesPlayed(int level) const { return gamesPlayed[level]; }
    void SetGamesPlayed(int level, int value) { gamesPlayed[level] = value; }
    // Tip numbers come from the tip files: one outside 0..199 reads unseen and is
    // never stored.
    bool IsTipSeen(int tip) const {
        assert(tip >= 0 && tip < kTipCount);
        return tip >= 0 && tip < kTipCount && tipsSeen[tip] != 0;
    }
    void SetTipSeen(int tip, bool seen) {
        assert(tip >= 0 && tip < kTipCount);
        if (tip >= 0 && tip < kTipCount)
            tipsSeen[tip] = seen ? 1 : 0;
    }

    // The list the entry reports to; null off the profiles screen.
    void SetList(HovProfileList* value) { list = value; }

    // The list entry.
    void Update() override;
    void Draw(Tamo::Graphics& g) override;
    void MouseEntered() override;
    void MouseLeft() override;
    void MousePressedButton(int x, int y, int button, int clickCount) override;

private:
    HovGameHost* host;
    HovProfileList* list = nullptr;
    int id;
    std::string name;
    int portrait = 0;
    int progress = 0;
    bool newEntry = false;
    bool listed = false;
    bool highlighted = false;
    int entryWidth = 0;
    float speed = 0.5f;
    float musicVolume = 0.25f;
    float soundVolume = 1.0f;
    bool windowed = false;
    int opponentGroup = 1;
    int completion = 0;
    int bestScore[kLevelCount] = {};
    int bestMargin[kLevelCount] = {};
    int levelFlags[kLevelCount] = {};
    int winStreak[kLevelCount] = {};
    int gamesPlayed[kLevelCount] = {};
    uint8_t tipsSeen[kTipCount] = {};
};

// ---- The profile file ----
inline constexpr uint32_t kProfileMagic = 37497;
inline constexpr int kProfileHeaderSize = 84;

// The profile's bytes as its file holds them (84 + L bytes).
std::string EncodeProfile(const HovProfile& profile);
// The file of profile id: text 20 with the data folder and the id.
std::string ProfileFileName(HovFileHost& host, int id);
// Writes the profile's file whole (never half-written). A write that fails is told
// to the player in the game's notice box, once until a save of that file succeeds.
bool SaveProfile(const HovProfile& profile, HovFileHost& host);
// Whether a save of `path` that ended so is one the player has not been told of yet:
// true for the first failure after a success (or since the start); a success makes
// the next failure news again. Any thread.
bool SaveFailureIsNews(const std::string& path, bool saved);
// The name of the number-th copy of a damaged profile: text 21's name for the first,
// then numbered before its suffix ("profile3.2.damaged", ...).
inline constexpr int kMaxDamagedCopies = 99;
std::string DamagedCopyName(HovFileHost& host, int id, int number);
// Reads the file its id names. Missing: an empty slot (id -1). Exists but cannot be
// read: left in place, logged, an empty slot. Damaged: copied under the first free
// damaged-copy name (when it has a byte) and deleted once the copy is written; when
// no copy can be written it stays in place. An empty slot. False for all three.
bool LoadProfile(HovFileHost& host, HovProfile& profile);

// ---- The ten profile slots and the current profile ----
inline constexpr int kProfileSlotCount = 10;
extern HovProfile* gProfileSlots[kProfileSlotCount];
extern HovProfile* gCurrentProfile;

HovProfile* GetProfileSlot(int slot);
HovProfile* FindProfileById(int id);
// The first id 0..9 whose file is absent and that no valid slot uses; -1 when none.
int FindFreeProfileId(HovFileHost& host);
// List order: valid before empty, names ignoring case, equal names group 1 first.
bool CompareProfiles(const HovProfile* a, const HovProfile* b);
// Loading thread: creates, loads and sorts the ten slots, then one load step.
// The current profile is matched to its slot later, on the main thread
// (AdoptCurrentProfileSlot). Always true.
bool LoadProfiles(HovGameHost& host);
// Main thread, once loading has finished: when the current profile's id names a slot
// object other than it, that object becomes current (keeping the windowed flag of
// the object it replaces, saved when it differs) and the old one is deleted later.
void AdoptCurrentProfileSlot(HovGameHost& host);
// Every slot's profile to the host's deletion; the slots cleared.
void FreeProfiles(HovGameHost& host);
// The profile-list font: font 29.
Tamo::ImageFont* GetProfileFont(HovPictureHost& host);
