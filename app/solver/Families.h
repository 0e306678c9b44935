#pragma once
#include <string>
#include <vector>

#include "app/solver/Domain.h"
#include "app/solver/Plan.h"
#include "app/solver/SearchRandom.h"

namespace zorvan::solver {

// A winning plan and what happened in it ("through Shot1, down Shooter").
struct Win {
    Plan plan;
    std::string signature;
};

// Wins that tell the same story and lie next to each other in the plan space: one way of solving
// the level. Members are stored in the portal order that matches the first member.
struct Family {
    std::string signature;
    std::vector<Plan> members;
};

// Single linkage: two wins of the same story closer than `link` (see PlanDistance) belong together.
// Largest family first; ties keep the order of first appearance, so the grouping is repeatable.
std::vector<Family> GroupFamilies(const std::vector<Win>& wins, double link);

// A box of the plan space around a family, clipped to the domain. Angles are kept as a span around
// the family's first member's angle, so a box may cross 0 degrees.
class PlanBox {
public:
    static PlanBox Around(const Family& f, const Domain& d, double positionMargin, double angleMargin, double timeMargin);
    PlanBox Swapped() const;

    bool Contains(const Plan& p) const;  // in this box's portal order
    Plan Sample(SearchRandom& rng) const;
    double Volume() const;               // in the units of Domain::Volume

private:
    struct Span {
        double lo = 0, hi = 0;
    };
    struct AngleSpan {
        double centre = 0, below = 180, above = 180;  // a full circle when below + above >= 360
        bool full() const { return below + above >= 360; }
        double width() const { return full() ? 360 : below + above; }
    };
    int portals_ = 2;
    bool withMove_ = false;
    int movePortal_ = 0;
    Span x_[2], y_[2];
    AngleSpan turn_[2];
    Span moveTime_, moveX_, moveY_;
};

}  // namespace zorvan::solver
