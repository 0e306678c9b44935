#pragma once
#include <functional>
#include <optional>
#include <vector>

#include "app/solver/Gestures.h"

namespace zorvan::solver {

// Where a portal's exit points (degrees from +x) after `frames` frames of a turning drag toward a
// finger that asks for an exit at aimDeg, from the untouched pose; the game's own easing, each
// frame a sixtieth of the way (normalised linear interpolation of the rotations).
double ModelTurnExit(double aimDeg, int frames);

// The holds a turn may use, shortest first (seconds from the finger's move to its release).
const std::vector<double>& TurnHolds();

// Frames of turning that a hold of `hold` seconds gives, before any correction from a probe.
int TurnFramesOf(double hold);

// Plays gestures up to Play and returns, for each, the exit angle its portal reached (in (-180, 180],
// from +x), or NaN when the portal did not stand where it should.
using TurnProbe = std::function<std::vector<double>(const std::vector<TurnGesture>&)>;

// The shortest hold, and where the finger must go, for a portal's exit to end within `tolerance`
// degrees of wantDeg: the game's easing predicts the aim, probes of the real gesture correct it.
std::optional<TurnGesture> FindTurn(int portal, double wantDeg, const TurnProbe& probe, double tolerance);

}  // namespace zorvan::solver
