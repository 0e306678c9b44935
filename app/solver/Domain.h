#pragma once
#include "app/solver/Messages.h"
#include "app/solver/Plan.h"
#include "app/solver/SearchRandom.h"

namespace zorvan::solver {

// The placements a player can choose from: anywhere the camera sees on the play plane, any turn,
// and (for levels that need it) one drag of a portal to anywhere, at any time of the run.
struct Domain {
    double minX = -5, maxX = 5, minY = -3, maxY = 14;
    int portals = 2;
    bool withMove = false;
    double moveWindow = 10;  // seconds after Play in which a move may start

    static Domain Of(const LevelInfo& info, int portals, bool withMove, double moveWindow);
    // Its size, in the units of uniform sampling (area per portal, a full turn, the move's window).
    double Volume() const;
    bool Contains(const Plan& p) const;
};

Plan UniformPlan(SearchRandom& rng, const Domain& d);
PortalPose UniformPose(SearchRandom& rng, const Domain& d);

}  // namespace zorvan::solver
