/*
 * Reads the music list into listed and fixed tracks, then picks what plays and passes song ids to
 * the music interface. Ids follow from the number of listed tracks, so the list must be complete
 * before ids are used: with 10 tracks the fixed ones are 10 and 11, and another track would shift
 * both. The current title, length and volume are kept even when there is no interface to play
 * through.
 */
#include "game/app/HovMusic.h"

#include <cstdlib>
#include <cstring>

#include "framework/resources/PakInterface.h"
#include "framework/sound/MusicInterface.h"
#include "framework/util/RandomGenerator.h"
#include "game/logic/BadLines.h"
#include "game/logic/TextFormat.h"
#include "game/logic/TextNumbers.h"
#include "game/logic/TextTable.h"

HovMusic::HovMusic() {
    for (int& id : playlist)
        id = -1;
}

bool HovMusic::ReadMusicList(Tamo::ArchiveFileHandle* file, const std::string& fileName,
                             const std::function<void(const std::string&)>& errorBox) {
    bool result = true;
    HovBadLines badLines(errorBox, fileName, HovTexts::kBadLine);
    auto wrong = [&](int line) {
        badLines.Report(line);
        result = false;
    };
    MusicTrack* described = nullptr;
    // The description of a refused file name: its lines are read into it and it is
    // dropped, so they neither count as wrong again nor change the track before.
    MusicTrack refused;
    auto entry = [&](int lineNumber, const std::string& key, const std::string& value) {
        auto is = [&](int text) { return HovText::IsKeyPrefix(key, GetString(text)); };
        if (is(HovTexts::kMusicFileKey)) {
            if (!HovText::StaysInFolder(value)) {
                wrong(lineNumber);
                refused = MusicTrack();
                described = &refused;
                return;
            }
            MusicTrack track;
            track.fileName = value;
            track.line = lineNumber;
            listed.push_back(track);
            // The pointer is taken again after every push_back, because growing the vector can
            // move its elements.
            described = &listed.back();
        } else if (described == nullptr) {
            wrong(lineNumber);
        } else if (is(HovTexts::kMusicTitleKey)) {
            described->title = value;
        } else if (is(HovTexts::kMusicLengthKey)) {
            described->playLength = std::atoi(value.c_str());
        } else if (is(HovTexts::kMusicVolumeKey)) {
            described->volume = static_cast<float>(std::atof(value.c_str()));
        } else if (is(HovTexts::kMusicSlotKey)) {
            int slot = std::atoi(value.c_str());
            if (slot != 0 && slot != 1) {
                wrong(lineNumber);
                return;
            }
            // A described track that is not `refused` is the last of `listed`, so it can be copied
            // to its fixed slot and popped. For `refused` the pop would remove an unrelated track.
            if (described != &refused) {
                fixed[slot] = *described;
                listed.pop_back();
            }
            // The slot line ends the description; a further title or volume line is wrong until a
            // new file line comes.
            described = nullptr;
        } else {
            wrong(lineNumber);
        }
    };
    HovText::ReadDataEntries(file, entry, wrong);
    // The playlist holds one order of at most 30 tracks.
    if (ListedCount() > kPlaylistSize) {
        // The line numbers are read from the surplus tracks, so reporting comes before the resize.
        // With 32 tracks, entries 30 and 31 are reported.
        for (std::size_t i = kPlaylistSize; i < listed.size(); ++i)
            wrong(listed[i].line);
        listed.resize(kPlaylistSize);
    }
    badLines.Finish();
    return result;
}

void HovMusic::DrawNewOrder() {
    const int n = ListedCount();
    int pool[kPlaylistSize];
    for (int i = 0; i < n; ++i)
        pool[i] = i;
    int m = n;
    // Twelve tracks give k = 4, thirteen give 5, and fewer than three give 0, which bars nothing.
    const int k = n > 12 ? 5 : n / 3;
    int previousTail[kPlaylistSize];
    // The tail is saved before the loop below overwrites the playlist. Before the first order it
    // holds -1, which matches no track.
    for (int j = 0; j < k; ++j)
        previousTail[j] = playlist[n - k + j];
    for (int i = 0; i < n; ++i) {
        for (;;) {
            int r = Tamo::RandomBelow(m);
            int c = pool[r];
            bool recent = false;
            if (i < k)
                for (int j = 0; j < k; ++j)
                    recent = recent || previousTail[j] == c;
            // Drawing again always ends, as more tracks remain than can be barred: with n = 9 and
            // k = 3, the third place still has seven to choose from.
            if (recent)
                continue;
            playlist[i] = c;
            // The last undrawn track fills the gap, so the first m entries of the pool stay
            // exactly the undrawn ones and no track comes twice.
            pool[r] = pool[m - 1];
            --m;
            break;
        }
    }
}

void HovMusic::PlayNextMusic(int index, Tamo::MusicInterface* music) {
    const int n = ListedCount();
    // Asking for the fixed track that is already current lets it play on instead of restarting it.
    if (index != -1 && currentId == n + index)
        return;
    if (currentId != -1) {
        // The fade is scaled by the leaving track's volume, so it must start before that volume is
        // reset.
        if (music != nullptr)
            music->FadeOutSong(currentId, true, currentVolume * 0.004);
        currentVolume = 1.0f;
        currentLength = 0;
        currentTitle.clear();
    }
    // A fixed track can also cause this draw, but it does not advance the position, so the listed
    // tracks later resume where they stopped.
    if (position == -1 || position >= n) {
        DrawNewOrder();
        position = 0;
    }
    if (index == -1) {
        currentId = position < kPlaylistSize ? playlist[position] : -1;
        ++position;
        if (currentId != -1) {
            const MusicTrack& track = listed[currentId];
            currentLength = track.playLength;
            currentVolume = track.volume;
            currentTitle = track.title;
        }
    } else {
        currentId = n + index;
        currentLength = fixed[index].playLength;
        currentVolume = fixed[index].volume;
        currentTitle = fixed[index].title;
    }
    if (currentId != -1 && music != nullptr) {
        music->RewindSong(currentId);
        music->FadeInSong(currentId, -1, currentVolume * 0.002, false);
    }
}

float HovMusic::GetTrackPosition(Tamo::MusicInterface* music) const {
    if (currentId == -1 || music == nullptr)
        return 0.0f;
    return static_cast<float>(music->GetSongPosition(currentId));
}
