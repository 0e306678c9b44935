/*
 * Describes the space of plans a search may draw from. Of takes the bounds from a level,
 * UniformPlan draws inside them, Contains tests a plan against them and Volume measures the same
 * space, so these must change together.
 */
#include "app/solver/Domain.h"

namespace zorvan::solver {

Domain Domain::Of(const LevelInfo& info, int portals, bool withMove, double moveWindow) {
    Domain d;
    d.minX = info.minX;
    d.maxX = info.maxX;
    d.minY = info.minY;
    d.maxY = info.maxY;
    d.portals = portals;
    // A move needs a portal to drag. Without one it is switched off, which also keeps UniformPlan
    // from asking for an index among zero portals.
    d.withMove = withMove && portals >= 1;
    d.moveWindow = moveWindow;
    return d;
}

double Domain::Volume() const {
    const double area = (maxX - minX) * (maxY - minY);
    double v = 1;
    // With the default bounds the area is 10 * 17 = 170, so each portal contributes 170 * 360 =
    // 61,200.
    for (int i = 0; i < portals; ++i) v *= area * 360.0;
    if (withMove) v *= portals * moveWindow * area;
    return v;
}

// Bounds are inclusive. Exit angles are not tested, since any turn is allowed.
bool Domain::Contains(const Plan& p) const {
    auto in = [&](double x, double y) { return x >= minX && x <= maxX && y >= minY && y <= maxY; };
    if (p.portals != portals || p.hasMove != withMove) return false;
    for (int i = 0; i < portals; ++i)
        if (!in(p.pose(i).x, p.pose(i).y)) return false;
    if (withMove && (!in(p.move.x, p.move.y) || p.move.afterPlay < 0 || p.move.afterPlay > moveWindow || p.move.portal < 0 ||
                     p.move.portal >= portals))
        return false;
    return true;
}

PortalPose UniformPose(SearchRandom& rng, const Domain& d) {
    PortalPose p;
    p.x = rng.Uniform(d.minX, d.maxX);
    p.y = rng.Uniform(d.minY, d.maxY);
    p.exitDeg = rng.Uniform(0, 360);
    return p;
}

Plan UniformPlan(SearchRandom& rng, const Domain& d) {
    Plan p;
    p.portals = d.portals;
    // The order of the draws decides which number each field gets, so reordering them changes what
    // a seed produces.
    if (d.portals >= 1) p.a = UniformPose(rng, d);
    if (d.portals >= 2) p.b = UniformPose(rng, d);
    if (d.withMove) {
        p.hasMove = true;
        p.move.portal = rng.Index(d.portals);
        p.move.afterPlay = rng.Uniform(0, d.moveWindow);
        p.move.x = rng.Uniform(d.minX, d.maxX);
        p.move.y = rng.Uniform(d.minY, d.maxY);
    }
    return p;
}

}  // namespace zorvan::solver
