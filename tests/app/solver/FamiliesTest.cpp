/*
 * Checks how winning plans are grouped into families, how a box around a family accepts and
 * samples plans, and how seeded random streams repeat. A plan is a pair of places, a and b, each
 * with x, y and a turn in degrees, and swapping the two gives its mirror.
 */
#include <gtest/gtest.h>

#include "app/solver/Families.h"

namespace {

using namespace zorvan::solver;

Plan At(double ax, double ay, double aTurn, double bx, double by, double bTurn) {
    Plan p;
    p.a = {ax, ay, aTurn};
    p.b = {bx, by, bTurn};
    return p;
}

TEST(GroupFamilies, NeighboursOfOneStoryJoinOtherStoriesAndFarWinsDoNot) {
    const std::vector<Win> wins = {
        {At(0, 0, 0, 3, 3, 90), "through Shot1, down Shooter"},
        {At(1, 0, 0, 3, 3, 100), "through Shot1, down Shooter"},      // next to the first
        {At(2, 0, 0, 3, 3, 110), "through Shot1, down Shooter"},      // next to the second only: a chain
        {At(3.2, 3, 95, 0.1, 0, 0), "through Shot1, down Shooter"},   // the first with its portals swapped
        {At(0, 0, 0, 3, 3, 90), "through Hero, down Shooter"},        // same place, another story
        {At(0, 9, 0, 3, 3, 90), "through Shot1, down Shooter"},       // far from every other
    };
    // The wins at x = 0, 1 and 2 join through the middle one, though the outer two are 2 apart and
    // the reach is 1.5. With the swapped win that makes four; the other story and the far win stay
    // alone.
    auto families = GroupFamilies(wins, 1.5);
    ASSERT_EQ(families.size(), 3u);
    EXPECT_EQ(families[0].members.size(), 4u);
    EXPECT_EQ(families[0].signature, "through Shot1, down Shooter");
    // Members keep the first member's portal order, so the swapped win is stored unswapped.
    EXPECT_NEAR(families[0].members[3].a.x, 0.1, 1e-12);
    EXPECT_EQ(families[1].signature, "through Hero, down Shooter") << "equal sizes keep the order of first appearance";
    EXPECT_EQ(families[2].members.front().a.y, 9);
}

TEST(PlanBox, HoldsItsFamilyAndSamplesInsideItself) {
    Domain d;
    d.minX = -5, d.maxX = 5, d.minY = -3, d.maxY = 14;
    Family f{"s", {At(-4.8, 1, 350, 2, 5, 90), At(-4.5, 1.5, 10, 2.5, 5.5, 100)}};
    PlanBox box = PlanBox::Around(f, d, 0.5, 20.0, 0.3);
    for (const Plan& m : f.members) EXPECT_TRUE(box.Contains(m));
    // The span of A's turn crosses 0 degrees: 350 - 20 .. 10 + 20.
    EXPECT_TRUE(box.Contains(At(-4.6, 1.2, 25, 2.2, 5.2, 95)));
    // A's turn ends at 10 + 20 = 30, so 25 above is inside and 40 is not.
    EXPECT_FALSE(box.Contains(At(-4.6, 1.2, 40, 2.2, 5.2, 95)));
    EXPECT_FALSE(box.Contains(At(-4.6, 1.2, 0, 2.2, 5.2, 200)));
    EXPECT_FALSE(box.Contains(Swapped(f.members[0]))) << "a box holds one portal order; its mirror holds the other";
    EXPECT_TRUE(box.Swapped().Contains(Swapped(f.members[0])));
    // Clipped to the view: A's x runs from the edge -5 to -4.0; B's turn from 70 to 120 degrees.
    const double volume = (1.0 * 1.5 * 60.0) * (1.5 * 1.5 * 50.0);
    // With 0.5 added on each side, A's y runs from 0.5 to 2.0, B's x from 1.5 to 3.0 and B's y
    // from 4.5 to 6.0. A's turn runs from 330 through 0 to 30, which is 60 degrees.
    EXPECT_NEAR(box.Volume(), volume, 1e-9);
    SearchRandom rng(7);
    for (int i = 0; i < 200; ++i) {
        const Plan p = box.Sample(rng);
        ASSERT_TRUE(box.Contains(p)) << Describe(p);
        ASSERT_TRUE(d.Contains(p)) << Describe(p);
    }
}

TEST(PlanBox, AWideSpreadOfTurnsCoversTheWholeCircle) {
    Domain d;
    Family f{"s", {At(0, 0, 0, 1, 1, 0), At(0, 0, 170, 1, 1, 0), At(0, 0, 190, 1, 1, 0)}};
    PlanBox box = PlanBox::Around(f, d, 0.5, 20.0, 0.3);
    // The turn 270 is 80 degrees from the nearest member, far beyond the margin of 20, and is
    // inside only because the whole circle is taken.
    EXPECT_TRUE(box.Contains(At(0, 0, 270, 1, 1, 0)));
    // The places coincide, so each side is twice the margin of 0.5; B's single turn gives 2 * 20 =
    // 40 degrees.
    EXPECT_NEAR(box.Volume(), (1 * 1 * 360.0) * (1 * 1 * 40.0), 1e-9);
}

TEST(SearchRandom, TheSameSeedAndPurposeGiveTheSameStream) {
    SearchRandom a = SearchRandom::For(3, "search:Tutorial"), b = SearchRandom::For(3, "search:Tutorial");
    SearchRandom c = SearchRandom::For(3, "search:Crate");
    bool differs = false;
    for (int i = 0; i < 50; ++i) {
        const uint64_t x = a.Next();
        EXPECT_EQ(x, b.Next());
        differs = differs || x != c.Next();
        const double u = a.Uniform();
        // b must draw as often as a, or the next comparison would be one step off. c may fall
        // behind: once `differs` is true, the || above skips its Next.
        b.Uniform();
        c.Uniform();
        EXPECT_GE(u, 0.0);
        EXPECT_LT(u, 1.0);
    }
    EXPECT_TRUE(differs);
}

}  // namespace
