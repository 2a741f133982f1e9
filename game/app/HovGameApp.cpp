/*
 * Carries the game from start-up through play to shut-down: it fills the loader table, checks and
 * loads the data, and opens and closes the screens. Control runs from the constructor through
 * BeforeDisplaySetup and Initialize, which bring in the first archive and the splash, to
 * LoadResources on the loading thread and then to the hand-over in ResourcesLoadedEarly and
 * ResourcesLoaded. StartGame and EndGame put a board up and take it down, while the level's
 * resources stay loaded after EndGame until another level or CloseGame releases them. A start-up
 * step that fails sets shutdownRequested, which later steps test before they go on. The screens
 * hang on member pointers that are null while closed, and they share widgetManager, the tip
 * overlay and PauseCounter.
 */
#include "game/app/HovGameApp.h"

#include <cstdlib>
#include <filesystem>

#include "framework/graphics/MemoryImage.h"
#include "framework/graphics/fonts/ImageFont.h"
#include "framework/resources/PakInterface.h"
#include "framework/sound/MusicInterface.h"
#include "framework/sound/SoundManager.h"
#include "framework/util/Buffer.h"
#include "framework/util/StringHelpers.h"
#include "framework/widgets/WidgetManager.h"
#include "game/app/HovScreenProtocol.h"
#include "game/logic/HovBoard.h"
#include "game/logic/HovBonusCard.h"
#include "game/logic/HovCard.h"
#include "game/logic/HovCardList.h"
#include "game/logic/HovGlobals.h"
#include "game/logic/HovLevel.h"
#include "game/logic/HovPlayer.h"
#include "game/logic/HovProfile.h"
#include "game/logic/HovScoreCard.h"
#include "game/logic/HovSounds.h"
#include "game/logic/TextFormat.h"
#include "game/logic/TextNumbers.h"
#include "game/logic/TextTable.h"
#include "game/logic/TipNumbers.h"
#include "game/screens/HovAwardsScreen.h"
#include "game/screens/HovCreditsScreen.h"
#include "game/screens/HovDeleteScreen.h"
#include "game/screens/HovLevelsScreen.h"
#include "game/screens/HovMenuScreen.h"
#include "game/screens/HovNewAwardScreen.h"
#include "game/screens/HovOptionsScreen.h"
#include "game/screens/HovPlayerScreen.h"
#include "game/screens/HovProfilesScreen.h"
#include "game/screens/HovQuitScreen.h"
#include "game/screens/HovResultsScreen.h"
#include "game/screens/HovSplashScreen.h"
#include "game/screens/HovTitleScreen.h"
#include "game/screens/HovTutorial.h"

namespace {

// The music list's path in the archives.
std::string MusicListName() {
    return FormatText(HovTexts::kPathFormat, GetString(HovTexts::kMusicFolder),
                      GetString(HovTexts::kMusicList));
}

// Stamp files are read up to this many bytes of their first line.
constexpr int kStampLineBuffer = 256;

}  // namespace

// Sets names and defaults and describes each loader, but loads no pictures, fonts or sounds
// itself: the lambdas stored here run later, when the loader table is told to run or free an
// entry. They capture this, so the table must not be used after the application object is gone.
HovGameApp::HovGameApp() {
    // The built-in texts first: everything after them may use the table.
    HovText::BuildBuiltInTexts();
    // CheckStampFile puts this text in its message, and the first stamp is checked before
    // LoadStartupTexts has run, so it needs a value from the start.
    HovText::gStartupErrorText = HovText::kCorruptDataMessage;

    companyName = GetString(HovTexts::kCompanyName);
    productName = GetString(HovTexts::kProductName);
    // The application's version text: the title screen shows it, crash reports name it.
    productVersion = FormatText(HovTexts::kVersionFormat, 1, 0, 0, 1, 32);
    // Built from productName, so it has to follow the line that sets that.
    windowTitle = FormatText(HovTexts::kWindowTitleFormat, productName);
    registryKeyName = GetString(HovTexts::kRegistryKey);

    width = 800;
    height = 600;
    windowed = false;
    desktopModeChanged = false;
    soundOff = false;

    // Starting values for a run without a stored profile; SettingsLoaded replaces both volumes,
    // and windowed above, when it can load one.
    SetMusicVolume(0.3);
    SetSfxVolume(1.0);

    loaders[HovLoader::Profiles].load = [this] { return LoadProfiles(*this); };
    // Only what the splash opens with comes before the first frame; the splash loads
    // its other early pictures once that frame is up.
    loaders[HovLoader::SplashEarly].load = [this] {
        return HovSplashScreen::LoadOpeningResources(this);
    };
    // Steps given as a plain number are counted once, here, and feed the progress total that
    // CountSteps adds up later.
    loaders[HovLoader::SplashLate].steps = HovSplashScreen::CountResources();
    loaders[HovLoader::SplashLate].load = [this] {
        return HovSplashScreen::LoadResources(this, false);
    };
    loaders[HovLoader::SplashLate].free = [] { HovSplashScreen::FreeResources(); };
    loaders[HovLoader::Profiles].free = [this] { FreeProfiles(*this); };

    // The seats' name font, portraits, owner marks and name plate.
    loaders[HovLoader::Player].load = [this] { return HovPlayer::LoadResources(this); };
    loaders[HovLoader::Player].free = [] { HovPlayer::FreeResources(); };

    // The cards, piles and bonus cards: their fixed pictures and the pile font on the
    // loading thread, a level's faces when a game starts on it.
    loaders[HovLoader::CardList].load = [this] { return HovCardList::LoadResources(this); };
    loaders[HovLoader::CardList].free = [] { HovCardList::FreeResources(); };
    loaders[HovLoader::Board].steps = HovBoard::CountResources();
    loaders[HovLoader::Board].load = [this] { return HovBoard::LoadResources(this); };
    loaders[HovLoader::Board].free = [] { HovBoard::FreeResources(); };
    loaders[HovLoader::CardBack].load = [this] {
        return HovCard::LoadResources(this, true, false);
    };
    loaders[HovLoader::CardBack].free = [] { HovCard::FreeResources(true, false); };
    loaders[HovLoader::BonusFixed].load = [this] {
        return HovBonusCard::LoadResources(this, true, false);
    };
    loaders[HovLoader::BonusFixed].free = [] { HovBonusCard::FreeResources(false, true); };
    // The number of faces is asked for when the steps are counted, not here: StartGame sets
    // gActiveLevel first and only then counts.
    loaders[HovLoader::CardFaces].count = [] { return HovCard::CountResources(false, true); };
    loaders[HovLoader::CardFaces].load = [this] {
        return HovCard::LoadResources(this, false, true);
    };
    loaders[HovLoader::CardFaces].free = [] { HovCard::FreeResources(false, true); };
    loaders[HovLoader::BonusLevel].steps = HovBonusCard::CountResources(false, true);
    loaders[HovLoader::BonusLevel].load = [this] {
        return HovBonusCard::LoadResources(this, false, true);
    };
    loaders[HovLoader::BonusLevel].free = [] { HovBonusCard::FreeResources(true, false); };
    // The score card counts in font 24, the piles' count font; its pictures are the
    // level's.
    loaders[HovLoader::ScoreCardFont].load = [this] {
        return HovScoreCard::LoadResources(this, true, false);
    };
    loaders[HovLoader::ScoreCardFont].free = [] { HovScoreCard::FreeResources(true, false); };
    loaders[HovLoader::ScoreCardPictures].steps = HovScoreCard::CountResources(false, true);
    loaders[HovLoader::ScoreCardPictures].load = [this] {
        return HovScoreCard::LoadResources(this, false, true);
    };
    loaders[HovLoader::ScoreCardPictures].free = [] { HovScoreCard::FreeResources(false, true); };

    // The level files, then the tabs: a level that did not read leaves its tab unloaded.
    loaders[HovLoader::Levels].load = [this] {
        return HovLevel::LoadLevels(this) && HovLevel::LoadImages(*this);
    };
    // Frees in the reverse of the loading order, the tabs before the levels they were loaded for.
    loaders[HovLoader::Levels].free = [] {
        HovLevel::FreeImages();
        HovLevel::FreeLevels();
    };
    loaders[HovLoader::Awards].load = [this] { return HovAwardsScreen::LoadClassResources(*this); };
    loaders[HovLoader::Awards].free = [] { HovAwardsScreen::FreeClassResources(); };
    loaders[HovLoader::Tutorial].load = [this] { return HovTutorial::LoadResources(*this); };
    loaders[HovLoader::Tutorial].free = [] { HovTutorial::FreeResources(); };
}

// Frees what the application holds in dependency order: the thread is waited for, the screens
// close, the loaders free their parts, and only then do the fonts, pictures and sounds go.
// Deletions scheduled on the way are carried out at the end.
HovGameApp::~HovGameApp() {
    // The loading thread fills what is freed here.
    WaitForLoadingThread();
    // What a run that never reached Shutdown left open.
    CloseGame();

    // CloseGame normally releases the level's parts and clears gActiveLevel, so this is true only
    // when CloseGame returned early for want of a widget manager. The three level loaders are then
    // freed below; otherwise they are skipped, having been freed already or never loaded.
    const bool levelActive = gActiveLevel != nullptr;
    for (HovLoader which : HovLoaders::kFreeOrder) {
        bool levelPart = which == HovLoader::CardFaces || which == HovLoader::BonusLevel ||
                         which == HovLoader::ScoreCardPictures;
        if (!levelPart || levelActive)
            loaders.Free(which);
    }
    // A profile loaded at start-up that no slot took over.
    if (gCurrentProfile != nullptr) {
        ScheduleDeletion(gCurrentProfile);
        gCurrentProfile = nullptr;
    }

    // These three only point into the fonts array, so they are cleared before the fonts they point
    // at are destroyed.
    defaultFont = buttonLabelFont = toolTipFont = nullptr;
    for (auto& font : fonts)
        font.reset();
    delete palettePicture;
    palettePicture = nullptr;
    for (Tamo::MemoryImage*& picture : tablePictures) {
        delete picture;
        picture = nullptr;
    }

    if (soundManager != nullptr)
        soundManager->UnloadAllSounds();
    // Comes last because the steps above, the profile's among them, only schedule their deletions.
    DeletePendingObjects();
}

// ---- Boxes ----

void HovGameApp::ShowGameNotice(const std::string& text) {
    // The settings are saved after the main texts may have been lost to an early
    // close: without its text the notice goes to the log alone.
    if (text.empty()) {
        Tamo::DebugPrint("A save failed; its notice has no text yet\n");
        return;
    }
    // A plain box rather than the error box: the game goes on, and the settings
    // saved at exit are told after the shut-down has begun.
    ShowMessageBox(text, windowTitle, Platform::Window::MB_OK | Platform::Window::MB_ICONWARNING);
}

// ---- Files through the application's wrappers ----

std::string HovGameApp::DataFolder() const {
    return Tamo::GetDataFolder();
}

bool HovGameApp::ReadFileToBuffer(const std::string& path, Tamo::Buffer& buffer) {
    return LoadFileToBuffer(path, buffer);
}

bool HovGameApp::WriteFile(const std::string& path, const void* data, int byteCount) {
    return SaveFile(path, data, byteCount);
}

bool HovGameApp::DeleteGameFile(const std::string& path) {
    return DeleteFileUnlessPlaying(path);
}

bool HovGameApp::FileExists(const std::string& path) {
    return Tamo::PathExists(path);
}

bool HovGameApp::SaveProfile(HovProfile* profile) {
    // The leading :: picks the free function; without it the name would find this method, which
    // hides it.
    return ::SaveProfile(*profile, *this);
}

// ---- Fonts, pictures, stamps ----

Tamo::Image* HovGameApp::GetTablePicture(int textNumber) const {
    if (textNumber == HovTexts::kCheckboxPicture)
        return palettePicture;
    // Maps eight consecutive text numbers to slots 0 to 7. A number below the first gives a
    // negative index and one past the eighth gives 8 or more, and both answer null, as does a
    // picture that has not been loaded yet.
    int i = textNumber - HovTexts::kFirstTablePicture;
    return i >= 0 && i < 8 ? tablePictures[i] : nullptr;
}

// Answers null when there is no sound manager, so callers have to test the result.
Tamo::SoundInstance* HovGameApp::CreateSoundInstance(int id) {
    return soundManager != nullptr ? soundManager->CreateInstance(static_cast<uint32_t>(id))
                                   : nullptr;
}

// Joins the font folder and the file name through the path format: with the built-in texts, 26
// gives fonts\Default.txt.
std::string HovGameApp::FontFileName(int textNumber) {
    return FormatText(HovTexts::kPathFormat, GetString(HovTexts::kFontFolder),
                      GetString(textNumber));
}

// Fonts are stored from slot 0 for text 23, so 26 is found in slot 3 and 32 in slot 9. The answer
// is null for a number outside 23 to 32 and for a font not loaded yet. The array keeps ownership.
Tamo::ImageFont* HovGameApp::GetFont(int textNumber) const {
    if (textNumber < HovTexts::kFirstFont || textNumber > HovTexts::kLastFont)
        return nullptr;
    return fonts[textNumber - HovTexts::kFirstFont].get();
}

Tamo::Font* HovGameApp::GetToolTipFont() const {
    return defaultFont;
}

std::string HovGameApp::GetToolTipHeading(int number) const {
    return GetString(HovTexts::kFirstToolTipHeading + number);
}

// Shows the message and asks for the program to end, but does not stop the caller, which must
// return or skip its remaining work itself.
void HovGameApp::Fail(const std::string& message) {
    ShowErrorBox(message);
    // A start that cannot go on is a failure, for whoever started the program.
    RequestExitCode(1);
    // Set after the box has been shown. LoadResources and the hand-over test this flag, so setting
    // it is what keeps them from starting more work.
    shutdownRequested = true;
}

// Gives the extra sentence for an error message when the archive, 0 for the first and 1 for the
// second, could not be added. An archive that was added gives an empty text, so callers can append
// the result without a test.
std::string HovGameApp::MissingArchiveNote(int archive) const {
    if (archiveAdded[archive])
        return "";
    const char* name = GetString(archive == 0 ? HovTexts::kFirstArchive : HovTexts::kSecondArchive);
    std::error_code error;
    // The overload with an error code does not report a failing file system by throwing; the bare
    // archive name is used instead when no full path can be made.
    std::filesystem::path path = std::filesystem::absolute(name, error);
    return "\n\nThe archive " + (error ? std::string(name) : path.string()) +
           " is missing or damaged.";
}

// Loads one font into its slot, or reports the failure through Fail and answers false. The number
// must lie between 23 and 32, since it is turned into an array index without a check: 24 goes to
// slot 1.
bool HovGameApp::LoadFont(int textNumber) {
    std::string file = FontFileName(textNumber);
    auto font = std::make_unique<Tamo::ImageFont>(this, file);
    if (!font->IsLoaded()) {
        font.reset();
        // The font is only the first casualty of an archive that is not there: the
        // archive is what the player has to put back.
        Fail(FormatText(HovTexts::kFontLoadFailed, file) +
             MissingArchiveNote(textNumber == HovTexts::kDefaultFont ? 0 : 1));
        return false;
    }
    // Only a font that loaded reaches the array, so a font that GetFont returns is usable.
    fonts[textNumber - HovTexts::kFirstFont] = std::move(font);
    return true;
}

// Compares the number in columns first to last of the line, both counted from 0 and both included,
// with the expected stamp. For first 3 and last 11 the length is 11 - 3 + 1 = 9 characters,
// starting at the fourth.
bool HovGameApp::StampLineMatches(const std::string& line, int minLength, int first, int last,
                                  int32_t stamp) {
    std::string text = line;
    // Line ends are stripped before the length test, so they do not count towards minLength,
    // whichever form the file uses.
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    // This test also protects substr, which throws when its start lies beyond the end; minLength
    // must therefore be no smaller than first. To take in the whole number it has to exceed last,
    // as 16 does for 11 and 19 for 9.
    if (static_cast<int>(text.size()) < minLength)
        return false;
    std::string digits =
        text.substr(static_cast<std::size_t>(first), static_cast<std::size_t>(last - first + 1));
    // atoi stops at the first character that is not a digit and gives 0 when it finds no number,
    // so text in the stamp columns fails to match any stamp but 0.
    return std::atoi(digits.c_str()) == stamp;
}

// Checks that a file in the archives opens and that its first line carries the expected stamp.
// Both failures show the same message and request the shut-down; the caller only has to return on
// false.
bool HovGameApp::CheckStampFile(int fileText, int minLength, int first, int last, int32_t stamp,
                                int archive) {
    const std::string message = HovText::gStartupErrorText + MissingArchiveNote(archive);
    Tamo::ArchiveFileHandle* file =
        Tamo::gPakInterface->Open(GetString(fileText), GetString(HovTexts::kOpenMode));
    if (file == nullptr) {
        Fail(message);
        return false;
    }
    // Stays empty when the file has no line to read, and an empty line is then refused by the
    // length test like any other short one.
    std::string line;
    char buffer[kStampLineBuffer];
    if (!Tamo::gPakInterface->AtEnd(file) &&
        Tamo::gPakInterface->ReadLine(buffer, kStampLineBuffer, file) != nullptr)
        line = buffer;
    // Closed before the comparison, so that a mismatch and a match both leave no file open.
    Tamo::gPakInterface->Close(file);
    if (!StampLineMatches(line, minLength, first, last, stamp)) {
        Fail(message);
        return false;
    }
    return true;
}

// Loads one picture of the picture folder into the caller's pointer, which is overwritten without
// freeing what it held, so it should be null on entry. On failure it is null again and Fail has
// been called. The destructor deletes the pictures kept this way.
bool HovGameApp::LoadPicture(int fileText, Tamo::MemoryImage*& into) {
    std::string path =
        FormatText(HovTexts::kPathFormat, GetString(HovTexts::kPictureFolder), GetString(fileText));
    into = LoadImage(path, true, true, "");
    if (into == nullptr) {
        Fail(FormatText(HovTexts::kFileLoadFailed, path));
        return false;
    }
    // Only a picture that loaded counts as a step; after a failure the load is given up anyway.
    AdvanceLoadProgress();
    return true;
}

// Loads one music track under the given id and sets its own peak volume. A track without a file
// name and a file that does not load both go through Fail, with different messages, because the
// first points to the music list and the second to the file.
bool HovGameApp::LoadTrack(int id, const MusicTrack& track) {
    if (track.fileName.empty()) {
        // Only a fixed track the music list never described has no file: the folder
        // alone would be no help, the list is what to mend. The title music is loaded
        // before the main texts, so its message has no text of its own.
        if (id != music.FixedSongId(0) && *GetString(HovTexts::kNoJingleFile) != '\0')
            Fail(FormatText(HovTexts::kNoJingleFile, MusicListName()));
        else
            Fail("The music list " + MusicListName() + " names no file for " +
                 (id == music.FixedSongId(0) ? "the title music" : "the award jingle") +
                 ". Please reinstall the game.");
        return false;
    }
    std::string path =
        FormatText(HovTexts::kPathFormat, GetString(HovTexts::kMusicFolder), track.fileName);
    // Having no music interface is treated like a file that did not load. The volume is set only
    // after LoadSong has succeeded, when the id is known to the interface.
    if (musicInterface != nullptr && musicInterface->LoadSong(id, path)) {
        musicInterface->SetSongPeakVolume(id, track.volume);
        return true;
    }
    Fail(FormatText(HovTexts::kFileLoadFailed, path));
    return false;
}

// ---- Start-up ----

void HovGameApp::FailStart() {
    // Sets the same exit code and flag as Fail but shows no box.
    RequestExitCode(1);
    shutdownRequested = true;
}

void HovGameApp::BeforeDisplaySetup() {
    Tamo::TamoAppBase::BeforeDisplaySetup();
    // The first archive is there before the windows are made, so that the picture
    // the splash opens with decodes while they are.
    archiveAdded[0] = Tamo::gPakInterface->AddArchive(GetString(HovTexts::kFirstArchive));
    // The picture is read from the first archive, so this has to follow AddArchive. Initialize
    // drops the images decoded ahead once the SplashEarly loader has run.
    DecodeImageAhead(HovSplashScreen::OpeningPicturePath(), true);
}

// Takes the start as far as the splash, in an order where each step rests on the one before: the
// stamp shows the archive is the expected one, the default font and the start-up texts come from
// it, and the splash opens with them in place. A step that fails returns with shutdownRequested
// set.
void HovGameApp::Initialize() {
    Tamo::TamoAppBase::Initialize();
    if (shutdownRequested || shuttingDown)
        return;

    if (!CheckStampFile(HovTexts::kMarkerFile, 16, 3, 11, HOV_MARKER_STAMP, 0))
        return;
    if (!LoadFont(HovTexts::kDefaultFont))
        return;
    // The three roles share one font for now. LoadResources may later point buttonLabelFont at the
    // button font.
    defaultFont = buttonLabelFont = toolTipFont = GetFont(HovTexts::kDefaultFont);

    if (!HovText::LoadStartupTexts(*this)) {
        RequestExitCode(1);
        shutdownRequested = true;
        return;
    }
    // The progress callback is empty because the step counters are not set up until LoadResources
    // begins.
    const bool opened = loaders.Run(HovLoader::SplashEarly, [] {});
    // Done before the result is tested, so that a failed splash does not keep the decoded images
    // either.
    ForgetImagesDecodedAhead();
    if (!opened) {
        RequestExitCode(1);
        shutdownRequested = true;
        return;
    }
    ShowSplashScreen(true);
    ReadMusicListAndStartTitleMusic();
}

// Opens the music list, reads it into music and starts the title music. A list that cannot be
// opened ends the start through Fail; when ReadMusicList answers false, no track is loaded or
// played here. Errors found in the list are shown through the callback.
void HovGameApp::ReadMusicListAndStartTitleMusic() {
    const std::string listName = MusicListName();
    Tamo::ArchiveFileHandle* file =
        Tamo::gPakInterface->Open(listName, GetString(HovTexts::kOpenMode));
    if (file == nullptr) {
        Fail(FormatText(HovTexts::kFileLoadFailed, listName));
        return;
    }
    bool listGood = music.ReadMusicList(file, listName,
                                        [this](const std::string& text) { ShowErrorBox(text); });
    if (listGood) {
        // A title music that did not load leaves PlayNextMusic asking for an id the
        // music interface does not know, which does nothing.
        LoadTrack(music.FixedSongId(0), music.fixed[0]);
        PlayNextMusic(0);
    }
    // Reached for a good and a bad list alike, so the handle is closed either way.
    Tamo::gPakInterface->Close(file);
}

// ---- The loading thread ----

void HovGameApp::LoadResources() {
    // Runs on the loading thread and loads the rest in a fixed order: second archive, main texts,
    // fonts, pictures, loaders, sounds and music. The texts come before what follows because paths
    // and messages are built from them.
    if (shutdownRequested)
        return;
    // Taken once, so that the progress total and the loop over the tracks below use the same
    // count.
    const int n = music.ListedCount();
    loadingStepsDone = 0;
    // The loaders report their own steps and each listed track adds one. A step added elsewhere in
    // this load is covered by neither, so the constant has to change with it, or the total no
    // longer agrees with the calls of AdvanceLoadProgress.
    loadingStepsTotal =
        loaders.CountSteps(std::begin(HovLoaders::kLoadOrder), std::end(HovLoaders::kLoadOrder)) +
        n + 40;

    archiveAdded[1] = Tamo::gPakInterface->AddArchive(GetString(HovTexts::kSecondArchive));
    AdvanceLoadProgress();
    // A second archive that could not be added is not reported by the line that adds it but here,
    // where the message names it through MissingArchiveNote.
    if (!CheckStampFile(HovTexts::kDataCheckFile, 19, 2, 9, HOV_DATA_STAMP, 1))
        return;
    if (!HovText::LoadMainTexts(*this)) {
        RequestExitCode(1);
        shutdownRequested = true;
        return;
    }
    AdvanceLoadProgress();

    for (int number : kFontOrder) {
        // Initialize has loaded the default font already; loading it again would destroy the
        // object that defaultFont and toolTipFont point at.
        if (number == HovTexts::kDefaultFont)
            continue;
        if (!LoadFont(number))
            return;
        AdvanceLoadProgress();
        // The button font labels buttons only when these two texts agree, whatever their case.
        // Otherwise the default font set in Initialize stays.
        if (number == HovTexts::kButtonFont &&
            HovText::EqualsIgnoringCase(GetString(HovTexts::kFirstStartupText),
                                        GetString(HovTexts::kButtonFontChoice)))
            buttonLabelFont = GetFont(HovTexts::kButtonFont);
    }

    if (!LoadPicture(HovTexts::kCheckboxPicture, palettePicture))
        return;
    // Done here, after loading, because LoadPicture treats its pictures alike and only this one is
    // to be turned into a palette picture.
    palettePicture->ConvertToPalette();
    for (int i = 0; i < 8; ++i)
        if (!LoadPicture(HovTexts::kFirstTablePicture + i, tablePictures[i]))
            return;

    // Each loader has shown its own message when it fails.
    loaders.RunInOrder(
        std::begin(HovLoaders::kLoadOrder), std::end(HovLoaders::kLoadOrder),
        [this] { return shutdownRequested.load(); },
        [this] {
            RequestExitCode(1);
            shutdownRequested = true;
        },
        [this] { AdvanceLoadProgress(); });

    // The sound names follow the sound folder's entry directly in the text table, so sound k takes
    // its file name from entry kSoundFolder + k and is loaded under id k. Counting starts at 1,
    // since 0 would be the folder itself.
    for (int k = 1; k <= HovSounds::kCount; ++k) {
        // After a failure the loop runs on without loading, so the player sees one message rather
        // than one for each remaining sound.
        if (!shutdownRequested) {
            std::string path = FormatText(HovTexts::kPathFormat, GetString(HovTexts::kSoundFolder),
                                          GetString(HovTexts::kSoundFolder + k));
            if (soundManager == nullptr || !soundManager->LoadSoundFile(k, path))
                Fail(FormatText(HovTexts::kFileLoadFailed, path));
        }
        AdvanceLoadProgress();
    }

    // Listed tracks use their position as id, 0 to n - 1. As with the sounds, the progress goes on
    // after a failure while the loading does not.
    for (int i = 0; i < n; ++i) {
        if (!shutdownRequested)
            LoadTrack(i, music.listed[i]);
        AdvanceLoadProgress();
    }
    // The award jingle, the second fixed track, comes last and has no progress step of its own.
    if (!shutdownRequested)
        LoadTrack(music.FixedSongId(1), music.fixed[1]);
}

// ---- The hand-over ----

void HovGameApp::ResourcesLoadedEarly() {
    // The slot table is the main thread's from here on.
    AdoptCurrentProfileSlot(*this);
    // The profile is adopted above even when the start is being given up, so it has an owner in
    // every case; only the tip overlay is left out.
    if (shutdownRequested)
        return;
    // The overlay serves the screens outside a game and is made with -1, where ShowGameTutorial
    // passes a level number or 0.
    tipOverlay = new HovTutorial(this, -1);
    widgetManager->AddChild(tipOverlay);
    // An overlay whose Init fails stays in tipOverlay and in the widget manager; CloseGame closes
    // it during the shut-down.
    if (!tipOverlay->Init()) {
        shutdownRequested = true;
    } else if (gCurrentProfile != nullptr) {
        tipOverlay->LoadSeenTips(gCurrentProfile);
        HovTutorial::ResetTipShownFlags();
    }
    AdvanceLoadProgress();
}

// Brings up the title screen only when no splash is open and no title is there yet. While a splash
// is still up, nothing happens here.
void HovGameApp::ResourcesLoaded() {
    if (!shutdownRequested && splashScreen == nullptr && titleScreen == nullptr)
        ShowTitleScreen(true);
}

// ---- Shut-down ----

void HovGameApp::Shutdown() {
    // A call from another thread goes straight to the base class and touches no screens. A
    // mainThreadId of 0 is treated as the main thread.
    if (mainThreadId != 0 && Platform::CurrentThreadId() != mainThreadId) {
        Tamo::TamoAppBase::Shutdown();
        return;
    }
    if (shuttingDown)
        return;
    // Setting the flag first makes the loading thread stop at its next test, which keeps the wait
    // below short.
    if (!loadingFinished) {
        shutdownRequested = true;
        // Only a thread that was started can be waited for.
        if (loadingThreadStarted)
            WaitForLoadingThread();
    }
    // When loading ended without a hand-over, ResourcesLoadedEarly has not adopted the start-up
    // profile, so it is done here.
    if (loadingFinished && !loadingHandedOver)
        AdoptCurrentProfileSlot(*this);

    CloseGame();
    // Follows CloseGame, because EndGame inside it still asks music for a track.
    music.ClearListed();

    Tamo::TamoAppBase::Shutdown();
}

// Takes down the board, the screens and the tutorials and then releases the level. Shutdown and
// the destructor both call it, so it has to cope with screens that are closed already, and without
// a widget manager it does nothing.
void HovGameApp::CloseGame() {
    if (widgetManager == nullptr)
        return;
    EndGame();
    ShowSplashScreen(false);
    ShowTitleScreen(false);
    ShowProfilesScreen(false);
    ShowPlayerScreen(false, 0, false);
    ShowLevelsScreen(false);
    ShowAwardsScreen(false, 0);
    ShowOptionsScreen(false);
    ShowCreditsScreen(false);
    ShowResultsScreen(false);
    ShowNewAwardScreen(false, 0);
    ShowGameTutorial(false);
    ShowDeleteScreen(false, "");
    ShowMenuScreen(false);
    ShowQuitScreen(false);
    CloseTutorial(tipOverlay);
    // Last, so that the board and the game tutorial are off the widget manager before the level's
    // pictures are freed.
    ReleaseGameResources();
}

// Serves both the tip overlay and the game tutorial. The pointer comes by reference so that hiding
// can clear the member itself; ShowGameTutorial tests that member for null to decide whether to
// make a new one.
void HovGameApp::CloseTutorial(HovTutorial*& tutorial) {
    if (tutorial == nullptr || widgetManager == nullptr)
        return;
    HovScreenProtocol::Hide(tutorial, *widgetManager, *this);
}

// ---- Settings, mode, focus ----

void HovGameApp::SaveSettings() {
    Tamo::TamoAppBase::SaveSettings();
    bool saved = !settingsSaveFailed;
    // The write stands before && saved, so it is carried out even when the base class's save has
    // failed. Without a profile -1 is stored, which SettingsLoaded takes as none.
    saved = WriteRegistryInt(GetString(HovTexts::kProfileValueName),
                             gCurrentProfile != nullptr ? gCurrentProfile->GetId() : -1) &&
            saved;
    const std::string path = SettingsFilePath();
    // Asked on success as well as on failure, so the outcome of each save is passed on; the notice
    // appears only when the answer is true.
    if (SaveFailureIsNews(path, saved))
        ShowGameNotice(FormatText(HovTexts::kSettingsNotSaved, path));
}

// Brings back the profile of the last run and applies its speed, volumes and window mode. A
// missing value, an id outside 0 to 9 or a profile that does not load leaves the constructor's
// defaults in place.
void HovGameApp::SettingsLoaded() {
    int id = -1;
    if (!ReadRegistryInt(GetString(HovTexts::kProfileValueName), id) || id < 0 || id > 9)
        return;
    auto* profile = new HovProfile(this, id);
    if (!::LoadProfile(*this, *profile)) {
        ScheduleDeletion(profile);
        return;
    }
    // From here gCurrentProfile holds the profile alone, until AdoptCurrentProfileSlot hands it to
    // a slot or the destructor schedules its deletion.
    gCurrentProfile = profile;
    SetGameSpeed(profile->GetSpeed());
    SetMusicVolume(profile->GetMusicVolume());
    SetSfxVolume(profile->GetSoundVolume());
    windowed = profile->IsWindowed();
}

void HovGameApp::HandleCommandLineOption(const std::string&, const std::string&) {}

void HovGameApp::ChangeWindowedMode(bool windowedMode) {
    // The profile is written only when the mode really differs from the stored one, so setting the
    // same mode again costs no save.
    if (gCurrentProfile != nullptr && gCurrentProfile->IsWindowed() != windowedMode) {
        gCurrentProfile->SetWindowed(windowedMode);
        ::SaveProfile(*gCurrentProfile, *this);
    }
    Tamo::TamoAppBase::ChangeWindowedMode(windowedMode);
    // After the base class has made the change, so that the boxes on an open options screen show
    // the mode now in force.
    if (optionsScreen != nullptr)
        optionsScreen->SyncScreenModeBoxes();
}

void HovGameApp::AppActivated() {
    // The test keeps an activation without an earlier deactivation from taking the counter below
    // zero, which would swallow a later pause.
    if (PauseCounter > 0)
        --PauseCounter;
}

void HovGameApp::AppDeactivated() {
    // A counter rather than a flag, because the pausing screens use it too: with the menu open and
    // the focus lost, getting the focus back must not end the menu's pause.
    ++PauseCounter;
}

bool HovGameApp::HandleDebugKey(int) {
    return false;
}

// ---- Screens ----

bool HovGameApp::IsAnyScreenOpen() const {
    // The board counts as open, so this is true during a game. The splash, title, menu, quit,
    // results and new-award screens do not count.
    return levelsScreen != nullptr || awardsScreen != nullptr || optionsScreen != nullptr ||
           creditsScreen != nullptr || profilesScreen != nullptr || playerScreen != nullptr ||
           deleteScreen != nullptr || board != nullptr;
}

namespace {

// Raises the tip overlay above the screens.
void RaiseOverlay(Tamo::WidgetManager* manager, HovTutorial* overlay) {
    if (overlay != nullptr)
        manager->RaiseChild(overlay);
}

// The width of the tip highlight over a screen's profile line.
int ProfileHighlightWidth(int measured, int extra) {
    // Without a profile a fixed width is used. Otherwise each completion step adds 28: a measured
    // text of 200, a completion of 2 and an extra of 35 give 200 + 56 + 35 = 291.
    if (gCurrentProfile == nullptr)
        return 30;
    return measured + 28 * gCurrentProfile->GetCompletion() + extra;
}

}  // namespace

void HovGameApp::ShowSplashScreen(bool show) {
    using namespace HovScreenProtocol;
    if (!show) {
        // Uses widgetManager without a test, so hiding is allowed only while there is one;
        // CloseGame makes sure of that before it calls this.
        Hide(splashScreen, *widgetManager, *this);
        // What the splash pictures left loaded goes, shown or not.
        loaders.Free(HovLoader::SplashLate);
        return;
    }
    Show(
        splashScreen, *widgetManager, *this, [this] { return new HovSplashScreen(this); },
        [](HovSplashScreen* screen) {
            screen->Layout();
            return true;
        });
}

// Without a title screen there is nothing to go on with, so failing to show it shuts the program
// down. The test of show keeps a plain hide, whose answer may also be false, from doing the same.
void HovGameApp::ShowTitleScreen(bool show) {
    if (!HovScreenProtocol::Toggle(titleScreen, show, *widgetManager, *this,
                                   [this] { return new HovTitleScreen(this); }) &&
        show)
        Shutdown();
}

bool HovGameApp::ShowProfilesScreen(bool show) {
    return HovScreenProtocol::Toggle(profilesScreen, show, *widgetManager, *this,
                                     [this] { return new HovProfilesScreen(this); });
}

void HovGameApp::ShowPlayerScreen(bool show, int slot, bool raiseTip) {
    if (HovScreenProtocol::Toggle(playerScreen, show, *widgetManager, *this,
                                  [this, slot] { return new HovPlayerScreen(this, slot); }) &&
        raiseTip) {
        // A screen just added lies above the overlay, so the overlay is raised before a tip is
        // shown in it. The other screens with tips do the same.
        RaiseOverlay(widgetManager.get(), tipOverlay);
        ::ShowTip(HovTips::kPlayerScreenTrigger, tipOverlay);
    }
}

void HovGameApp::ShowLevelsScreen(bool show) {
    if (!HovScreenProtocol::Toggle(levelsScreen, show, *widgetManager, *this,
                                   [this] { return new HovLevelsScreen(this); }))
        return;
    RaiseOverlay(widgetManager.get(), tipOverlay);
    if (gCurrentProfile != nullptr && tipOverlay != nullptr) {
        // The seen tips are loaded before the tip below is triggered, so that the trigger is
        // judged by the current profile's record.
        tipOverlay->LoadSeenTips(gCurrentProfile);
        HovTutorial::ResetTipShownFlags();
    }
    ::ShowTip(HovTips::kLevelsScreenTrigger, tipOverlay);
    // levelsScreen is used without a test here, which relies on Toggle answering true only when
    // the screen is up.
    levelsScreen->RaisePageTip(tipOverlay);
}

void HovGameApp::ShowAwardsScreen(bool show, int page) {
    if (!HovScreenProtocol::Toggle(awardsScreen, show, *widgetManager, *this,
                                   [this, page] { return new HovAwardsScreen(page, this); }))
        return;
    RaiseOverlay(widgetManager.get(), tipOverlay);
    ::ShowTip(HovTips::kAwardsScreenTrigger, tipOverlay);
    // The highlight covers the profile line, whose length depends on the profile, so its width is
    // measured from the screen just opened; the position is fixed.
    if (tipOverlay != nullptr)
        tipOverlay->SetHighlightRect(
            102, 86, ProfileHighlightWidth(awardsScreen->MeasureProfileLine(), 35), 28, false);
}

void HovGameApp::ShowOptionsScreen(bool show) {
    // Remembered before the toggle changes the pointer, so that asking for options screen that is
    // already open does not bring its tip up again.
    bool wasShown = optionsScreen != nullptr;
    if (!HovScreenProtocol::TogglePausing(
            optionsScreen, show, *widgetManager, *this,
            [this] { return new HovOptionsScreen(this); }, PauseCounter) ||
        wasShown)
        return;
    RaiseOverlay(widgetManager.get(), tipOverlay);
    ::ShowTip(HovTips::kOptionsScreenTrigger, tipOverlay);
    if (tipOverlay != nullptr)
        tipOverlay->SetHighlightRect(
            102, 97, ProfileHighlightWidth(optionsScreen->MeasureProfileLine(), 34), 28, false);
}

void HovGameApp::ShowCreditsScreen(bool show) {
    // The pausing variant gets PauseCounter, the counter that losing and regaining the focus also
    // changes, so pauses from different causes add up.
    HovScreenProtocol::TogglePausing(
        creditsScreen, show, *widgetManager, *this, [this] { return new HovCreditsScreen(this); },
        PauseCounter);
}

void HovGameApp::ShowMenuScreen(bool show) {
    HovScreenProtocol::TogglePausing(
        menuScreen, show, *widgetManager, *this, [this] { return new HovMenuScreen(this); },
        PauseCounter);
}

void HovGameApp::ShowQuitScreen(bool show) {
    HovScreenProtocol::TogglePausing(
        quitScreen, show, *widgetManager, *this, [this] { return new HovQuitScreen(this); },
        PauseCounter);
}

bool HovGameApp::ShowResultsScreen(bool show) {
    return HovScreenProtocol::Toggle(resultsScreen, show, *widgetManager, *this,
                                     [this] { return new HovResultsScreen(this, board); });
}

// Finds the screen a tip lies over. The first open screen in the table decides alone: if its game
// flag differs from inGame, the answer is null and the search stops. With the options open over a
// board and inGame true, the result is null, not the board. clearsDim is written only when a
// screen is returned, so the caller must set it beforehand.
Tamo::Widget* HovGameApp::ScreenBeneathTips(bool inGame, bool& clearsDim) const {
    struct Beneath {
        Tamo::Widget* screen;
        bool game;
        bool clears;
    };
    const Beneath order[] = {
        {optionsScreen, false, true}, {deleteScreen, false, false}, {menuScreen, true, false},
        {quitScreen, true, false},    {board, true, true},          {playerScreen, false, true},
        {levelsScreen, false, true},  {awardsScreen, false, true},
    };
    for (const Beneath& each : order) {
        if (each.screen == nullptr)
            continue;
        if (each.game != inGame)
            return nullptr;
        clearsDim = each.clears;
        return each.screen;
    }
    return nullptr;
}

Tamo::Widget* HovGameApp::ToolTipScreenBeneathTips() const {
    // The order is the priority, with the options screen before the board it may cover. The casts
    // give the list one element type; without them it could not be deduced from different pointer
    // types.
    for (Tamo::Widget* screen :
         {static_cast<Tamo::Widget*>(optionsScreen), static_cast<Tamo::Widget*>(board),
          static_cast<Tamo::Widget*>(levelsScreen), static_cast<Tamo::Widget*>(awardsScreen)})
        if (screen != nullptr)
            return screen;
    return nullptr;
}

void HovGameApp::LeaveResults() {
    // When an award is waiting and its announcement comes up, the board stays, because the
    // announcement is built from it.
    if (board != nullptr && board->GetPendingAwardCount() > 0 && ShowNewAwardScreen(true, 0))
        return;
    // No announcement, or one that could not come up: the records are saved already.
    EndGame();
    // The title and then the levels screen go up before the results screen is taken away.
    ShowTitleScreen(true);
    ShowLevelsScreen(true);
    ShowResultsScreen(false);
}

// Answers whether an announcement is up, which LeaveResults uses to decide if it may move on;
// hiding answers false. The current board is passed to the new screen, so it has to be called
// before EndGame.
bool HovGameApp::ShowNewAwardScreen(bool show, int checkBits) {
    using namespace HovScreenProtocol;
    if (!show) {
        Hide(newAwardScreen, *widgetManager, *this);
        return false;
    }
    // The next announcement replaces the last one, which has nothing to shut down.
    Discard(newAwardScreen, *widgetManager, *this);
    return Show(
        newAwardScreen, *widgetManager, *this,
        [this, checkBits] { return new HovNewAwardScreen(this, board, checkBits); },
        [](HovNewAwardScreen* screen) { return screen->Init(); });
}

bool HovGameApp::ShowGameTutorial(bool show) {
    if (!show) {
        CloseTutorial(gameTutorial);
        return true;
    }
    if (gameTutorial == nullptr) {
        // The tutorial is made for the active level, so StartGame sets gActiveLevel before it
        // comes here; without a level the number is 0.
        gameTutorial =
            new HovTutorial(this, gActiveLevel != nullptr ? gActiveLevel->GetNumber() : 0);
        widgetManager->AddChild(gameTutorial);
        // A failed Init leaves the tutorial for StartGame to remove.
        if (!gameTutorial->Init())
            return false;
    }
    // Also reached when the tutorial was there already: it is kept, and only its record of seen
    // tips is brought up to date.
    if (gCurrentProfile != nullptr) {
        gameTutorial->LoadSeenTips(gCurrentProfile);
        HovTutorial::ResetTipShownFlags();
    }
    return true;
}

void HovGameApp::ShowDeleteScreen(bool show, const std::string& text) {
    using namespace HovScreenProtocol;
    if (!show) {
        Hide(deleteScreen, *widgetManager, *this);
        return;
    }
    Show(
        deleteScreen, *widgetManager, *this, [this] { return new HovDeleteScreen(this); },
        [text](HovDeleteScreen* screen) { return screen->Init(text); });
}

// ---- Tips ----

void HovGameApp::ShowTip(int trigger) {
    ::ShowTip(trigger, gameTutorial != nullptr ? gameTutorial : tipOverlay);
}

void HovGameApp::SetTipHighlight(const Tamo::Rect& rect, bool centred) {
    // The same choice as in ShowTip, so that the highlight lands on the tutorial that shows the
    // tip.
    HovTutorial* tutorial = gameTutorial != nullptr ? gameTutorial : tipOverlay;
    if (tutorial != nullptr)
        tutorial->SetHighlightRect(rect.x, rect.y, rect.width, rect.height, centred);
}

// ---- Game start and end ----

bool HovGameApp::StartGame(HovLevel* level) {
    // The title and levels screens are left out of this list and closed only after the level has
    // loaded, so a failed start returns to screens that are still there.
    ShowSplashScreen(false);
    ShowProfilesScreen(false);
    ShowPlayerScreen(false, 0, false);
    ShowAwardsScreen(false, 0);
    ShowOptionsScreen(false);
    ShowCreditsScreen(false);
    ShowResultsScreen(false);
    ShowNewAwardScreen(false, 0);
    ShowDeleteScreen(false, "");
    ShowMenuScreen(false);
    ShowQuitScreen(false);

    // Playing the same level again skips the whole load and keeps its pictures and tutorial.
    if (level != gActiveLevel) {
        ShowGameTutorial(false);
        ReleaseGameResources();
        // Set before the steps are counted and the tutorial is made, since both depend on the
        // level.
        gActiveLevel = level;
        loadingStepsDone = 0;
        // The extra step is the tutorial's, reported by the AdvanceLoadProgress call after it.
        loadingStepsTotal = loaders.CountSteps(std::begin(HovLoaders::kLevelOrder),
                                               std::end(HovLoaders::kLevelOrder)) +
                            1;
        bool good = ShowGameTutorial(true);
        AdvanceLoadProgress();
        for (HovLoader which : HovLoaders::kLevelOrder) {
            if (!good)
                break;
            good = loaders.Run(which, [this] { AdvanceLoadProgress(); });
        }
        if (!good) {
            ShowGameTutorial(false);
            // Frees what had been loaded and clears gActiveLevel, so another try at the same level
            // loads it afresh rather than taking the shortcut above.
            ReleaseGameResources();
            return false;
        }
    }

    ShowTitleScreen(false);
    ShowLevelsScreen(false);
    if (gameTutorial != nullptr) {
        gameTutorial->LoadSeenTips(gCurrentProfile);
        HovTutorial::ResetTipShownFlags();
        // Has to follow LoadSeenTips, which would otherwise bring the cleared marks back from the
        // profile.
        gameTutorial->ClearAlwaysShownSeen();
        // Undoes the suspension that EndGame leaves on a tutorial kept for the next game.
        gameTutorial->SetSuspended(false);
    }
    board = new HovBoard(this);
    widgetManager->AddChild(board);
    board->SetupBoard();
    // The board was added last and would cover the tutorial.
    if (gameTutorial != nullptr)
        widgetManager->RaiseChild(gameTutorial);
    return true;
}

HovProfile* HovGameApp::GetCurrentProfile() const {
    return gCurrentProfile;
}

void HovGameApp::InvalidateGameTutorial() {
    if (gameTutorial != nullptr)
        gameTutorial->Invalidate();
}

void HovGameApp::SuspendGameTutorial(bool suspended) {
    if (gameTutorial != nullptr)
        gameTutorial->SetSuspended(suspended);
}

// Takes the board down but keeps the level loaded, which is what makes a second game on it quick
// to start. The tutorial is suspended, not closed, for the same reason. Without a board the rest
// is skipped, so calling it outside a game does no harm.
void HovGameApp::EndGame() {
    if (gameTutorial != nullptr)
        gameTutorial->SetSuspended(true);
    if (board == nullptr)
        return;
    PlayNextMusic(0);
    board->TeardownBoard();
    widgetManager->RemoveChild(board);
    // The board is off the widget manager by now, and its memory goes only when the pending
    // deletions are carried out.
    ScheduleDeletion(board);
    board = nullptr;
}

// gActiveLevel is the mark that level resources are held: when it is null, nothing is freed. After
// a load that broke off, the loop also reaches loaders that never ran, so their free functions
// must allow for that.
void HovGameApp::ReleaseGameResources() {
    if (gActiveLevel == nullptr)
        return;
    for (HovLoader which : HovLoaders::kLevelOrder)
        loaders.Free(which);
    // Cleared only after the loop, so the loaders' free functions can still see the level.
    gActiveLevel = nullptr;
}

// ---- Music ----

void HovGameApp::PlayNextMusic(int index) {
    // Passes the plain pointer, which is null when there is no music interface.
    music.PlayNextMusic(index, musicInterface.get());
}
