// How the card table shows itself: the sparkle effects (and, beside them, the board's
// drawing and tool tips).
#include <algorithm>
#include <cmath>

#include "framework/graphics/Graphics.h"
#include "framework/graphics/Image.h"
#include "framework/util/Color.h"
#include "framework/util/RandomGenerator.h"
#include "game/logic/HovBoardEffects.h"

namespace HovEffects {

ParticleMotion MotionAtSpeed(float speed) {
    if (speed <= 0.5f)
        return {0.007f, 10};
    return {0.007f + (speed - 0.5f) / 50.0f, 10 - static_cast<int>(10.0f * (speed - 0.5f))};
}

void StepParticles(std::vector<Particle>& effects, float speed) {
    const ParticleMotion motion = MotionAtSpeed(speed);
    for (Particle& p : effects) {
        p.x += p.vx;
        p.y += p.vy;
        p.vy += motion.growth;
        if (++p.tick >= motion.stepsPerFrame) {
            p.tick = 0;
            ++p.frame;
        }
    }
    effects.erase(std::remove_if(effects.begin(), effects.end(),
                                 [](const Particle& p) { return p.frame >= kFrames; }),
                  effects.end());
}

void BurstOverRow(std::vector<Particle>& effects, int x0, int y0, int n, int w, int h, int a,
                  int b) {
    if (n < 1)
        return;
    const int x1 = x0 + 70 * n + w - 72;
    const int y1 = y0 + h - 2;
    // Small cards would give steps of 0 and never advance.
    const int rowStep = std::max(1, (h - 2) / 4);
    const float span = static_cast<float>(std::max(1, x1 - x0));
    const float height = static_cast<float>(std::max(1, h - 2));
    for (int y = y0; y <= y1; y += rowStep) {
        const bool edgeRow = y == y0 || y + rowStep > y1;
        const int xStep = std::max(1, edgeRow ? (x1 - x0) / (2 * n) : x1 - x0);
        const float vyBase = static_cast<float>(y - y0) / height * 0.6f - 0.6f;
        for (int x = x0; x <= x1; x += xStep) {
            if (x < x1 && x1 - x < 5)
                x = x1;
            const bool edgeColumn = x == x0 || x == x1;
            const float vxBase = static_cast<float>(x - x0) / span * 0.7f - 0.35f;
            const float speed = edgeRow && edgeColumn ? 0.7138f : 0.86f;
            for (int colour : {a, b}) {
                float jx = static_cast<float>(Tamo::RandomBelow(301) - 150) / 1000.0f;
                if (edgeRow)
                    jx *= 1.5f;
                float jy = static_cast<float>(Tamo::RandomBelow(301) - 150) / 1000.0f;
                if (edgeColumn)
                    jy *= 1.5f;
                Particle p;
                p.x = static_cast<float>(x);
                p.y = static_cast<float>(y);
                p.vx = (jx + vxBase) * speed;
                p.vy = (jy + vyBase) * speed;
                p.row = static_cast<uint16_t>(colour);
                effects.push_back(p);
            }
        }
    }
}

namespace {

void DrawCels(Tamo::Graphics& g, const std::vector<Particle>& effects, Tamo::Image* picture,
              bool brightTwice) {
    for (const Particle& p : effects) {
        // Toward zero, as the cel's corner.
        const int x = static_cast<int>(p.x);
        const int y = static_cast<int>(p.y);
        g.DrawCel(picture, x, y, p.frame, p.row);
        if (brightTwice && p.row == kBrightRow)
            g.DrawCel(picture, x, y, p.frame, p.row);
    }
}

}  // namespace

void DrawParticles(Tamo::Graphics& g, const std::vector<Particle>& effects, Tamo::Image* tinted,
                   Tamo::Image* additive, bool skipTinted) {
    g.PushState();
    if (!skipTinted && tinted != nullptr) {
        g.SetTintImages(true);
        g.SetColor(Tamo::Color(255, 255, 255, 144));
        DrawCels(g, effects, tinted, false);
        g.SetTintImages(false);
    }
    if (additive != nullptr) {
        g.SetDrawMode(Tamo::DRAWMODE_ADDITIVE);
        g.SetColor(Tamo::Color(255, 255, 255));
        DrawCels(g, effects, additive, true);
    }
    g.PopState();
}

}  // namespace HovEffects
