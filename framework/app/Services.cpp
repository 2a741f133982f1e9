// Small services of the application: volumes and mutes, cursors, clipboard, web
// addresses, product version and loading progress.
#include <algorithm>

#include "framework/app/TamoAppBase.h"
#include "framework/sound/MusicInterface.h"
#include "framework/sound/SoundInstance.h"
#include "framework/sound/SoundManager.h"
#include "platform/system/Clock.h"
#include "platform/system/Shell.h"
#include "platform/system/Version.h"

namespace Tamo {

void TamoAppBase::SetCustomCursorsEnabled(bool enabled) {
    customCursorsEnabled = enabled;
    RefreshCursor();
}

void TamoAppBase::SetCursorKind(int kind) {
    cursorKind = kind;
    RefreshCursor();
}

void TamoAppBase::PlaySoundById(int id) {
    if (soundManager == nullptr)
        return;
    SoundInstance* instance = soundManager->CreateInstance(id);
    if (instance != nullptr)
        instance->StartPlayback(false, true);
}

void TamoAppBase::PlaySoundByIdPanned(int id, int pan) {
    if (soundManager == nullptr)
        return;
    SoundInstance* instance = soundManager->CreateInstance(id);
    if (instance == nullptr)
        return;
    instance->SetInstancePan(pan);
    instance->StartPlayback(false, true);
}

double TamoAppBase::GetMasterVolume() {
    return soundManager != nullptr ? soundManager->GetMixerVolume() : 0.0;
}

double TamoAppBase::GetMusicVolume() {
    return musicVolume;
}

double TamoAppBase::GetSfxVolume() {
    return sfxVolume;
}

bool TamoAppBase::IsMuted() {
    return muteCount > 0;
}

void TamoAppBase::SetMasterVolume(double volume) {
    if (soundManager != nullptr)
        soundManager->SetMixerVolume(volume);
}

void TamoAppBase::SetMusicVolume(double volume) {
    musicVolume = volume;
    if (musicInterface != nullptr)
        musicInterface->SetMusicVolume(muteCount > 0 ? 0.0 : volume);
}

void TamoAppBase::SetSfxVolume(double volume) {
    sfxVolume = volume;
    if (soundManager != nullptr)
        soundManager->SetEffectsVolume(muteCount > 0 ? 0.0 : volume);
}

void TamoAppBase::Mute(bool automatic) {
    ++muteCount;
    if (automatic)
        ++automaticMuteCount;
    SetMusicVolume(musicVolume);
    SetSfxVolume(sfxVolume);
}

void TamoAppBase::Unmute(bool automatic) {
    if (muteCount > 0) {
        --muteCount;
        if (automatic && automaticMuteCount > 0)
            --automaticMuteCount;
    }
    // Automatic mutes are a part of all mutes; a user's unmute that takes the count
    // below them takes them along, or "Muted" would be saved from a negative rest.
    automaticMuteCount = std::clamp(automaticMuteCount, 0, muteCount);
    SetMusicVolume(musicVolume);
    SetSfxVolume(sfxVolume);
}

double TamoAppBase::GetLoadingProgress() {
    if (loadingHandedOver)
        return 1.0;
    if (!loadingThreadStarted)
        return 0.0;
    int total = loadingStepsTotal;
    if (total == 0)
        return 0.0;
    return std::min(static_cast<double>(loadingStepsDone) / total, 1.0);
}

bool TamoAppBase::OpenWebAddress(const std::string& address, bool quitAfter) {
    if (webAddressOpening && address == webAddress)
        return true;
    webAddressQuitAfter = quitAfter;
    webAddressOpening = true;
    webAddress = address;
    webAddressOpenTick = Platform::Clock::TickCount();
    if (!Platform::OpenWebAddress(address)) {
        WebAddressOpenFailed(address);
        return false;
    }
    // Whether a browser really came up is seen later, by the focus it takes.
    return true;
}

void TamoAppBase::WebAddressOpenFailed(const std::string& /*address*/) {
    webAddressOpening = false;
}

void TamoAppBase::WebAddressOpened(const std::string& /*address*/) {
    webAddressOpening = false;
    if (webAddressQuitAfter)
        Shutdown();
}

std::string TamoAppBase::QueryProductVersion(const std::string& path) {
    return Platform::ProductVersion(path);
}

void TamoAppBase::PutClipboardText(const std::string& text) {
    // A replay must leave the user's clipboard alone; writes are not recorded.
    if (demoPlaying)
        return;
    Platform::Window::SetClipboardText(text);
}

std::string TamoAppBase::GetClipboardText() {
    std::string text;
    if (!demoPlaying)
        text = Platform::Window::GetClipboardText();
    return SyncStringWithDemo(text);
}

}  // namespace Tamo
