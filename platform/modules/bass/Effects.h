#pragma once
// The effects a channel of the streaming library can run (BASS_ChannelSetFX): echo,
// gargle and a parametric equaliser, on the mixer's own format. Each runs under
// the mixer's lock, on the channel's block before its volume and pan.
#include <cstdint>
#include <memory>

#include "platform/modules/bass/BassApi.h"

namespace Platform::Music {

class Effect {
public:
    virtual ~Effect() = default;
    // Interleaved stereo frames at the mixer's rate, changed in place.
    virtual void Process(float* stereo, uint32_t frames) = 0;
    // The type's parameter struct; false (nothing changed) when a value is out of
    // its range.
    virtual bool SetParameters(const void* parameters) = 0;
    virtual void GetParameters(void* parameters) const = 0;
};

// A new effect of the type with its default parameters; null for a type not
// played here.
std::unique_ptr<Effect> MakeEffect(BASS_DWORD type);

}  // namespace Platform::Music
