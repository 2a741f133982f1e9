#include "platform/modules/bass/Effects.h"

#include <cmath>
#include <numbers>
#include <vector>

#include "platform/audio/DirectSound.h"

namespace Platform::Music {

namespace {

constexpr float kRate = static_cast<float>(Platform::Audio::kOutputRate);

bool Within(float value, float low, float high) {
    // NaN is out of every range.
    return value >= low && value <= high;
}

// Each side heard again after its delay; with pan delay each echo feeds the other
// side's line, so it crosses over.
class Echo : public Effect {
public:
    Echo() : lines_{std::vector<float>(kLineFrames), std::vector<float>(kLineFrames)} {}

    void Process(float* stereo, uint32_t frames) override {
        const float wet = p_.wetDryMix / 100.0f;
        const float feedback = p_.feedback / 100.0f;
        const uint32_t delay[2] = {DelayFrames(p_.leftDelay), DelayFrames(p_.rightDelay)};
        for (uint32_t k = 0; k < frames; ++k) {
            float in[2] = {stereo[2 * k], stereo[2 * k + 1]};
            float delayed[2];
            for (int side = 0; side < 2; ++side)
                delayed[side] = lines_[side][(write_ + kLineFrames - delay[side]) % kLineFrames];
            for (int side = 0; side < 2; ++side) {
                stereo[2 * k + side] = in[side] * (1.0f - wet) + delayed[side] * wet;
                const int from = p_.panDelay ? 1 - side : side;
                lines_[side][write_] = in[from] + delayed[from] * feedback;
            }
            write_ = (write_ + 1) % kLineFrames;
        }
    }
    bool SetParameters(const void* parameters) override {
        const auto& p = *static_cast<const BASS_FXECHO*>(parameters);
        if (!Within(p.wetDryMix, 0, 100) || !Within(p.feedback, 0, 100) ||
            !Within(p.leftDelay, 1, 2000) || !Within(p.rightDelay, 1, 2000))
            return false;
        p_ = p;
        p_.panDelay = p.panDelay ? 1 : 0;
        return true;
    }
    void GetParameters(void* parameters) const override {
        *static_cast<BASS_FXECHO*>(parameters) = p_;
    }

private:
    static constexpr uint32_t kLineFrames = 2000 * Platform::Audio::kOutputRate / 1000 + 1;
    static uint32_t DelayFrames(float ms) {
        return static_cast<uint32_t>(std::lround(ms * kRate / 1000.0f));
    }
    BASS_FXECHO p_{50, 50, 500, 500, 0};
    std::vector<float> lines_[2];
    uint32_t write_ = 0;
};

// The sound's amplitude swept between silence and full, by a triangle or a square.
class Gargle : public Effect {
public:
    void Process(float* stereo, uint32_t frames) override {
        const double step = p_.rateHz / static_cast<double>(kRate);
        for (uint32_t k = 0; k < frames; ++k) {
            float gain;
            if (p_.waveShape == 1)
                gain = phase_ < 0.5 ? 1.0f : 0.0f;
            else
                gain = static_cast<float>(phase_ < 0.5 ? 2 * phase_ : 2 - 2 * phase_);
            stereo[2 * k] *= gain;
            stereo[2 * k + 1] *= gain;
            phase_ += step;
            if (phase_ >= 1.0)
                phase_ -= 1.0;
        }
    }
    bool SetParameters(const void* parameters) override {
        const auto& p = *static_cast<const BASS_FXGARGLE*>(parameters);
        if (p.rateHz < 1 || p.rateHz > 1000 || p.waveShape > 1)
            return false;
        p_ = p;
        return true;
    }
    void GetParameters(void* parameters) const override {
        *static_cast<BASS_FXGARGLE*>(parameters) = p_;
    }

private:
    BASS_FXGARGLE p_{20, 0};
    double phase_ = 0;
};

// One peaking band: a biquad (the audio cookbook's peaking filter) per side.
class ParamEq : public Effect {
public:
    ParamEq() { Design(); }
    void Process(float* stereo, uint32_t frames) override {
        for (uint32_t k = 0; k < frames; ++k) {
            for (int side = 0; side < 2; ++side) {
                History& h = history_[side];
                const double x = stereo[2 * k + side];
                const double y = b0_ * x + b1_ * h.x1 + b2_ * h.x2 - a1_ * h.y1 - a2_ * h.y2;
                h.x2 = h.x1;
                h.x1 = x;
                h.y2 = h.y1;
                h.y1 = y;
                stereo[2 * k + side] = static_cast<float>(y);
            }
        }
    }
    bool SetParameters(const void* parameters) override {
        const auto& p = *static_cast<const BASS_FXPARAMEQ*>(parameters);
        if (!Within(p.center, 80, 16000) || !Within(p.bandwidth, 1, 36) || !Within(p.gain, -15, 15))
            return false;
        p_ = p;
        Design();
        return true;
    }
    void GetParameters(void* parameters) const override {
        *static_cast<BASS_FXPARAMEQ*>(parameters) = p_;
    }

private:
    void Design() {
        const double a = std::pow(10.0, p_.gain / 40.0);
        const double w0 = 2 * std::numbers::pi * p_.center / kRate;
        const double octaves = p_.bandwidth / 12.0;
        const double alpha =
            std::sin(w0) * std::sinh(std::log(2.0) / 2 * octaves * w0 / std::sin(w0));
        const double a0 = 1 + alpha / a;
        b0_ = (1 + alpha * a) / a0;
        b1_ = -2 * std::cos(w0) / a0;
        b2_ = (1 - alpha * a) / a0;
        a1_ = b1_;
        a2_ = (1 - alpha / a) / a0;
    }
    struct History {
        double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    };
    BASS_FXPARAMEQ p_{8000, 12, 0};
    double b0_ = 1, b1_ = 0, b2_ = 0, a1_ = 0, a2_ = 0;
    History history_[2];
};

}  // namespace

std::unique_ptr<Effect> MakeEffect(BASS_DWORD type) {
    switch (type) {
        case BASS_FX_ECHO:
            return std::make_unique<Echo>();
        case BASS_FX_GARGLE:
            return std::make_unique<Gargle>();
        case BASS_FX_PARAMEQ:
            return std::make_unique<ParamEq>();
        default:
            return nullptr;
    }
}

}  // namespace Platform::Music
