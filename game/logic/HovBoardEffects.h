#pragma once
// The card table's sparkles: the particles' motion, the burst over a row of cards
// and the two drawing passes of the table's overlay. The board keeps the particle
// list; these work on it.
#include <vector>

#include "game/logic/HovParticle.h"

namespace Tamo {
class Graphics;
class Image;
}  // namespace Tamo

namespace HovEffects {

// The last frame is 18; a particle that reaches frame 19 is gone.
inline constexpr int kFrames = 19;
// The colour row drawn twice in the additive pass.
inline constexpr int kBrightRow = 5;

// Growth of the fall speed per update and updates per frame at a game speed 0..1.
struct ParticleMotion {
    float growth;
    int stepsPerFrame;
};
ParticleMotion MotionAtSpeed(float speed);

// One update of every particle at the game speed; those past the last frame go.
void StepParticles(std::vector<Particle>& effects, float speed);

// A row's burst: the box around its n filled slots (x0, y0 its top-left in board
// coordinates, cards w by h, slots 70 apart), two particles per point, colour rows a
// then b. Draws from the shared random generator: jx then jy per particle.
void BurstOverRow(std::vector<Particle>& effects, int x0, int y0, int n, int w, int h, int a,
                  int b);

// The board's overlay passes: tinted over `tinted` at (255, 255, 255, 144) unless
// `skipTinted`, then additive over `additive`, the bright row twice. Either picture
// may be missing.
void DrawParticles(Tamo::Graphics& g, const std::vector<Particle>& effects, Tamo::Image* tinted,
                   Tamo::Image* additive, bool skipTinted);

}  // namespace HovEffects
