/*
 * Checks that kickGroups gives bodies the velocity that elapsedMs determines, and that
 * translateGroup moves a group without changing its velocity. A body's velocity is its position
 * minus its previous position, so the tests read it from that difference. The fixture rebuilds
 * both groups in the shared world, and each kick test sets elapsedMs before it kicks.
 */
#include "physics/impulses.h"

#include "base/shell_values.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Two groups of three resting bodies, like a scene's two copies.
class KickTest : public ::testing::Test {
  protected:
    void SetUp() override {
        resetWorld();
        world.groupA = makeGroup(600.0f);
        world.groupB = makeGroup(200.0f);
    }
    void TearDown() override {
        resetWorld();
        elapsedMs = 0;
    }
    BodyGroup* makeGroup(float x) {
        BodyGroup* group = createGroup(world.bodyList, world.constraintList);
        group->bodyCount = group->bodyCapacity = 3;
        group->bodies = new Body*[3];
        for (int i = 0; i < 3; ++i) {
            group->bodies[i] = placeBody(world.bodyList, 2, x + 10.0f * i, 400.0f, 500.0f);
            // A velocity of +3 in x shows whether a kick replaces the old velocity or merely adds
            // to it.
            group->bodies[i]->prevX -= 3.0f; // moving before the kick
        }
        return group;
    }
};

// The tolerance allows for float positions: near 600 they lie 2^-14, about 0.00006, apart, so the
// difference cannot be exact. z is compared exactly because a kick must leave it alone.
void expectVelocity(const Body* body, double angle, double speed, const char* what) {
    EXPECT_NEAR(body->x - body->prevX, speed * std::cos(angle), 2e-4) << what;
    EXPECT_NEAR(body->y - body->prevY, speed * std::sin(angle), 2e-4) << what;
    EXPECT_EQ(body->z, body->prevZ) << what;
}

TEST_F(KickTest, DirectionsFollowTheWrappedProduct) {
    struct Case {
        std::int32_t elapsedMs;
        // Direction numerators in 2141sts of a turn, for groupA and groupB. They agree with 3617 *
        // elapsedMs wrapped to 32 bits, remainder 2141, and then that remainder times 3617,
        // remainder 2141: 1 ms gives 1476, then 1179. Remainders keep their sign, hence the
        // negative entries.
        int a, a2;
    };
    // 593,720 ms is the first value whose product no longer fits in 32 bits.
    const Case cases[] = {{0, 0, 0},           {1, 1476, 1179},
                          {593719, 816, 1174}, {593720, -1249, -123},
                          {-1, -1476, -1179},  {2147483647, 1365, 59}};
    const double turn = 6.2831855f;
    const double quarter = 1.5707964f;
    for (const Case& c : cases) {
        // Fresh groups for each case, so that no velocity from the previous kick can pass for this
        // one's.
        SetUp();
        elapsedMs = c.elapsedMs;
        const float bodyX = world.groupA->bodies[0]->x;
        kickGroups();
        const double theta = c.a * turn / 2141;
        const double theta2 = c.a2 * turn / 2141;
        // The second body is kicked a quarter turn off the group's direction, to the side that the
        // numerator's parity picks: 1476 is even and subtracts, 1179 is odd and adds. For groupB
        // the whole angle is then negated, which flips only the y part.
        const double spinA = (c.a & 1) ? theta + quarter : theta - quarter;
        const double spinB = -((c.a2 & 1) ? theta2 + quarter : theta2 - quarter);
        const std::string ms = std::to_string(c.elapsedMs);
        expectVelocity(world.groupA->bodies[0], theta, 20, ("A0 at " + ms).c_str());
        expectVelocity(world.groupA->bodies[1], spinA, 4, ("A1 at " + ms).c_str());
        expectVelocity(world.groupA->bodies[2], theta, 20, ("A2 at " + ms).c_str());
        expectVelocity(world.groupB->bodies[0], theta2, 25, ("B0 at " + ms).c_str());
        expectVelocity(world.groupB->bodies[1], spinB, 4, ("B1 at " + ms).c_str());
        // The kick has to work through the previous position; the body itself must not jump.
        EXPECT_EQ(world.groupA->bodies[0]->x, bodyX);
    }
}

TEST_F(KickTest, TheSpecifiedExampleVelocities) {
    elapsedMs = 0;
    kickGroups();
    expectVelocity(world.groupA->bodies[0], 0.0, 20, "A at 0");
    // Numerator 0 is even, so the spin angle is minus a quarter turn, (0, -4); groupB's negation
    // makes it (0, 4).
    EXPECT_NEAR(world.groupA->bodies[1]->y - world.groupA->bodies[1]->prevY, -4.0, 1e-5);
    EXPECT_NEAR(world.groupB->bodies[1]->y - world.groupB->bodies[1]->prevY, 4.0, 1e-5);

    elapsedMs = 1;
    kickGroups();
    const Body* a = world.groupA->bodies[0];
    const Body* b = world.groupB->bodies[0];
    EXPECT_NEAR(a->x - a->prevX, -7.4328, 1e-3);
    EXPECT_NEAR(a->y - a->prevY, -18.5675, 1e-3);
    EXPECT_NEAR(b->x - b->prevX, -23.7433, 1e-3);
    EXPECT_NEAR(b->y - b->prevY, -7.8265, 1e-3);
}

TEST_F(KickTest, TwoKicksEqualOneAndMissingPartsAreSkipped) {
    elapsedMs = 12345;
    kickGroups();
    const float prevX = world.groupA->bodies[1]->prevX;
    kickGroups();
    // Exact equality holds only if the kick derives prevX from the unchanged position and not from
    // the old prevX.
    EXPECT_EQ(world.groupA->bodies[1]->prevX, prevX);

    // Without groupB its former bodies are left alone; an empty entry of
    // groupA is passed over and the entries after it are kicked.
    Body* formerB = world.groupB->bodies[0];
    const float formerPrevX = formerB->prevX;
    const float formerPrevY = formerB->prevY;
    releaseGroup(world.groupB);
    // The pointer is cleared by hand so that the next kick sees no groupB rather than a released
    // one.
    world.groupB = nullptr;
    Body* first = world.groupA->bodies[0];
    world.groupA->bodies[0] = nullptr;
    elapsedMs = 0; // direction 0: (20, 0), the second body (0, -4)
    kickGroups();
    expectVelocity(world.groupA->bodies[2], 0.0, 20, "after the empty entry");
    expectVelocity(world.groupA->bodies[1], -1.5707964, 4, "spun");
    EXPECT_EQ(formerB->prevX, formerPrevX);
    EXPECT_EQ(formerB->prevY, formerPrevY);

    // A group of one body gets no spin: the body after it keeps its velocity.
    world.groupA->bodies[0] = first;
    world.groupA->bodyCount = 1;
    elapsedMs = 1;
    kickGroups();
    expectVelocity(first, 1476 * double(6.2831855f) / 2141, 20, "the one body");
    // A spin at 1 ms would point along 4.3316 - 1.5708 = 2.7608 radians, so the old angle shows
    // that the body was passed over.
    expectVelocity(world.groupA->bodies[1], -1.5707964, 4, "not spun again");
    world.groupA->bodyCount = 3;
}

TEST(TranslateGroup, MovesPositionsAndKeepsVelocity) {
    resetWorld();
    BodyGroup* group = createGroup(world.bodyList, world.constraintList);
    group->bodyCount = group->bodyCapacity = 2;
    // The parentheses null both entries; entry 0 stays null, so the move also has to pass over an
    // empty entry.
    group->bodies = new Body*[2]();
    group->bodies[1] = placeBody(world.bodyList, 2, 312.0f, 384.0f, 500.0f);
    group->bodies[1]->prevX = 310.0f;
    group->bodies[1]->prevY = 385.0f;
    translateGroup(group, 200.0f, 50.0f);
    const Body* b = group->bodies[1];
    EXPECT_EQ(b->x, 512.0f);
    EXPECT_EQ(b->y, 434.0f);
    // The previous position shifts by the same amount, keeping the velocity: 312 - 310 and 512 -
    // 510 are both 2, and 384 - 385 and 434 - 435 are both -1.
    EXPECT_EQ(b->prevX, 510.0f);
    EXPECT_EQ(b->prevY, 435.0f);
    EXPECT_EQ(b->z, 500.0f);
    releaseGroup(group);
    resetWorld();
}

} // namespace
