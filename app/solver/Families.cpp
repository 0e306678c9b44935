/*
 * Groups winning plans into families and fits a box around each one that can be sampled.
 * GroupFamilies stores a family's members in one portal order, and PlanBox::Around relies on that:
 * it takes the span of each portal over all members, and mixed orders would stretch the spans over
 * both portals. It then widens the spans by margins and cuts them to the domain. Contains, Sample
 * and Volume all read those spans, so they must agree on what the box covers.
 */
#include "app/solver/Families.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <numeric>

namespace zorvan::solver {

// Wins join through chains: with link 1 and neighbours 0.8 apart, three wins in a row form one
// family though its ends may be 1.6 apart. Every pair is visited, so the work grows with the
// square of the number of wins.
std::vector<Family> GroupFamilies(const std::vector<Win>& wins, double link) {
    // Union-find over wins of the same signature.
    std::vector<size_t> parent(wins.size());
    std::iota(parent.begin(), parent.end(), size_t{0});
    // Climbs to the root and points the entries it passes at their grandparents, which shortens
    // later climbs.
    auto find = [&](size_t i) {
        while (parent[i] != i) i = parent[i] = parent[parent[i]];
        return i;
    };
    for (size_t i = 0; i < wins.size(); ++i)
        for (size_t j = i + 1; j < wins.size(); ++j) {
            if (wins[i].signature != wins[j].signature) continue;
            if (PlanDistance(wins[i].plan, wins[j].plan) > link) continue;
            // The smaller index stays root, so a root is the earliest win of its group.
            const size_t a = find(i), b = find(j);
            if (a != b) parent[std::max(a, b)] = std::min(a, b);
        }
    std::map<size_t, size_t> index;  // root -> family, in order of first appearance
    std::vector<Family> families;
    for (size_t i = 0; i < wins.size(); ++i) {
        const size_t root = find(i);
        auto it = index.find(root);
        if (it == index.end()) {
            it = index.emplace(root, families.size()).first;
            families.push_back(Family{wins[i].signature, {}});
        }
        Family& f = families[it->second];
        // Keep every member in the portal order of the family's first member.
        const Plan& p = wins[i].plan;
        if (!f.members.empty()) {
            // The same placement can be listed with its portals either way round. If the first
            // member has them at (0,0) and (4,0), a plan at (4,1) and (0,1) is about 8.2 away as
            // listed but 2 away swapped, so the swapped form is stored.
            const Plan s = solver::Swapped(p);
            const Plan& first = f.members.front();
            auto ordered = [&](const Plan& q) {
                double d = 0;
                for (int k = 0; k < q.portals; ++k)
                    d += std::hypot(q.pose(k).x - first.pose(k).x, q.pose(k).y - first.pose(k).y);
                return d;
            };
            f.members.push_back(ordered(s) < ordered(p) ? s : p);
        } else {
            f.members.push_back(p);
        }
    }
    // Largest family first; the stable sort keeps families of equal size in order of their
    // earliest win.
    std::stable_sort(families.begin(), families.end(), [](const Family& a, const Family& b) { return a.members.size() > b.members.size(); });
    return families;
}

// The family must have a member, since the portal count, the move and the angle centres come from
// the first one.
PlanBox PlanBox::Around(const Family& f, const Domain& d, double positionMargin, double angleMargin, double timeMargin) {
    PlanBox b;
    const Plan& first = f.members.front();
    b.portals_ = first.portals;
    b.withMove_ = first.hasMove;
    b.movePortal_ = first.move.portal;
    // The limits are applied after the margin: a low end of -4.9 with margin 0.3 and limit -5
    // gives -5, not -5.2.
    auto grow = [](Span& s, double lo, double hi, double margin, double min, double max) {
        s.lo = std::max(min, lo - margin);
        s.hi = std::min(max, hi + margin);
    };
    for (int k = 0; k < b.portals_; ++k) {
        double x0 = 1e9, x1 = -1e9, y0 = 1e9, y1 = -1e9, below = 0, above = 0;
        // Angles wrap, so they are kept as offsets from the first member: 10 degrees counts as 20
        // above 350, where a plain minimum and maximum would span 340.
        const double centre = NormalizeDegrees(first.pose(k).exitDeg);
        for (const Plan& m : f.members) {
            x0 = std::min(x0, m.pose(k).x);
            x1 = std::max(x1, m.pose(k).x);
            y0 = std::min(y0, m.pose(k).y);
            y1 = std::max(y1, m.pose(k).y);
            const double off = AngleDifference(m.pose(k).exitDeg, centre);
            below = std::max(below, -off);
            above = std::max(above, off);
        }
        grow(b.x_[k], x0, x1, positionMargin, d.minX, d.maxX);
        grow(b.y_[k], y0, y1, positionMargin, d.minY, d.maxY);
        b.turn_[k] = AngleSpan{centre, below + angleMargin, above + angleMargin};
    }
    if (b.withMove_) {
        double t0 = 1e9, t1 = -1e9, x0 = 1e9, x1 = -1e9, y0 = 1e9, y1 = -1e9;
        for (const Plan& m : f.members) {
            // The box holds one moved portal, so moves of the other are left out. The first member
            // always passes, so the spans never keep their starting values.
            if (m.move.portal != b.movePortal_) continue;
            t0 = std::min(t0, m.move.afterPlay);
            t1 = std::max(t1, m.move.afterPlay);
            x0 = std::min(x0, m.move.x);
            x1 = std::max(x1, m.move.x);
            y0 = std::min(y0, m.move.y);
            y1 = std::max(y1, m.move.y);
        }
        grow(b.moveTime_, t0, t1, timeMargin, 0, d.moveWindow);
        grow(b.moveX_, x0, x1, positionMargin, d.minX, d.maxX);
        grow(b.moveY_, y0, y1, positionMargin, d.minY, d.maxY);
    }
    return b;
}

// The moved portal's index flips along with the spans, while the move's time and target stay as
// they are.
PlanBox PlanBox::Swapped() const {
    PlanBox b = *this;
    if (portals_ < 2) return b;
    std::swap(b.x_[0], b.x_[1]);
    std::swap(b.y_[0], b.y_[1]);
    std::swap(b.turn_[0], b.turn_[1]);
    b.movePortal_ = 1 - movePortal_;
    return b;
}

bool PlanBox::Contains(const Plan& p) const {
    if (p.portals != portals_ || p.hasMove != withMove_) return false;
    auto in = [](const Span& s, double v) { return v >= s.lo && v <= s.hi; };
    for (int k = 0; k < portals_; ++k) {
        if (!in(x_[k], p.pose(k).x) || !in(y_[k], p.pose(k).y)) return false;
        if (!turn_[k].full()) {
            const double off = AngleDifference(p.pose(k).exitDeg, turn_[k].centre);
            if (off < -turn_[k].below || off > turn_[k].above) return false;
        }
    }
    if (withMove_) {
        if (p.move.portal != movePortal_) return false;
        if (!in(moveTime_, p.move.afterPlay) || !in(moveX_, p.move.x) || !in(moveY_, p.move.y)) return false;
    }
    return true;
}

Plan PlanBox::Sample(SearchRandom& rng) const {
    Plan p;
    p.portals = portals_;
    for (int k = 0; k < portals_; ++k) {
        PortalPose& q = p.pose(k);
        q.x = rng.Uniform(x_[k].lo, x_[k].hi);
        q.y = rng.Uniform(y_[k].lo, y_[k].hi);
        // Centre plus offset can pass a full turn, hence the normalizing.
        q.exitDeg = turn_[k].full() ? rng.Uniform(0, 360)
                                    : NormalizeDegrees(turn_[k].centre + rng.Uniform(-turn_[k].below, turn_[k].above));
    }
    if (withMove_) {
        p.hasMove = true;
        p.move.portal = movePortal_;
        p.move.afterPlay = rng.Uniform(moveTime_.lo, moveTime_.hi);
        p.move.x = rng.Uniform(moveX_.lo, moveX_.hi);
        p.move.y = rng.Uniform(moveY_.lo, moveY_.hi);
    }
    return p;
}

// The moved portal adds no factor because the box fixes it, unlike Domain::Volume, which
// multiplies by the portal count. One span without width makes the result 0.
double PlanBox::Volume() const {
    double v = 1;
    for (int k = 0; k < portals_; ++k) v *= (x_[k].hi - x_[k].lo) * (y_[k].hi - y_[k].lo) * turn_[k].width();
    if (withMove_) v *= (moveTime_.hi - moveTime_.lo) * (moveX_.hi - moveX_.lo) * (moveY_.hi - moveY_.lo);
    return v;
}

}  // namespace zorvan::solver
