/*
 * Checks the physics step piece by piece: moving bodies, bouncing them off the window edges,
 * pulling constraints to length, and placing the visuals drawn between their ends. These functions
 * work on the global world and window size, so the fixture sets up both again before a test. A
 * body's velocity is its position minus its previous position, which is why expected results come
 * as pairs of points. Stages are called one at a time, except where the hits of a whole stepWorld
 * matter.
 */
#include "physics/step.h"

#include "base/shell_values.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

struct Point {
    float x, y;
};

class StepTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // With a radius of 32, this size lets a body's centre range over x from 32 to 992 and y
        // from 32 to 736; the tables below are worked out from these bounds.
        windowWidth = 1024;
        windowHeight = 768;
        resetWorld();
        world.sceneNumber = 0;
        world.hits.count = 0;
    }
    void TearDown() override { world.sceneNumber = 0; }

    // The velocity per step is at - previous: {500, 400} after {495, 405} moves by (5, -5). The
    // same point twice gives a body at rest.
    Body* body(Point at, Point previous, int kind = 1) {
        Body* b = placeBody(world.bodyList, kind, at.x, at.y, 500.0f);
        b->prevX = previous.x;
        b->prevY = previous.y;
        return b;
    }
    Constraint* constraint(Point a, Point b, float restLength, float stiffness) {
        Constraint* c =
            connectBodies(world.constraintList, body(a, a), body(b, b), nullptr, stiffness);
        // connectBodies takes the present distance as the rest length, which would leave nothing
        // to correct, so the wanted length is set afterwards.
        c->restLength = restLength;
        return c;
    }
};

std::vector<int> hitRows() {
    return std::vector<int>(world.hits.rows, world.hits.rows + world.hits.count);
}

void expectAt(const Body* b, Point at, Point previous, const char* what) {
    EXPECT_FLOAT_EQ(b->x, at.x) << what;
    EXPECT_FLOAT_EQ(b->y, at.y) << what;
    EXPECT_FLOAT_EQ(b->prevX, previous.x) << what;
    EXPECT_FLOAT_EQ(b->prevY, previous.y) << what;
}

TEST_F(StepTest, IntegrationCarriesVelocityAndAddsGravity) {
    Body* moving = body({500, 400}, {495, 405});
    Body* resting = body({300, 400}, {300, 400});
    // The drops are 0.2, 0.4 and 0.6: gravity adds 0.2 to a speed that is kept from step to step.
    const float fallen[] = {399.8f, 399.4f, 398.8f};
    for (float y : fallen) {
        integrateBodies(world.bodyList);
        EXPECT_FLOAT_EQ(resting->y, y);
    }
    // The first body has already taken three steps, so a new one is needed to see a single step:
    // 400 - 5 - 0.2 = 394.8.
    Body* once = body({500, 400}, {495, 405});
    integrateBodies(world.bodyList);
    expectAt(once, {505, 394.8f}, {500, 400}, "one step");
    EXPECT_EQ(moving->z, 500.0f);
    EXPECT_EQ(world.hits.count, 0);
}

TEST_F(StepTest, EdgeCollisionTable) {
    struct Case {
        const char* what;
        Point at, previous;
        Point endAt, endPrevious;
        bool hard;
    };
    // A bounce puts the centre back on the bound, reverses the speed across that edge and scales
    // both axes by 0.8: "bottom" arrives with (3, -5) and leaves with (2.4, 4), hence the previous
    // point {497.6, 28}. A centre exactly on a bound is untouched. In "corner", (-5, -6) becomes
    // (-4, -4.8), damped but reversed on neither axis.
    const Case cases[] = {
        {"left, soft", {30, 400}, {31, 401}, {32, 400}, {31.2f, 400.8f}, false},
        {"left, hard", {20, 400}, {25, 401}, {32, 400}, {28, 400.8f}, true},
        {"on x = r", {32, 400}, {35, 401}, {32, 400}, {35, 401}, false},
        {"on x = W - r", {992, 400}, {989, 401}, {992, 400}, {989, 401}, false},
        {"right", {1000, 400}, {990, 395}, {992, 400}, {1000, 396}, true},
        {"bottom", {500, 20}, {497, 25}, {500, 32}, {497.6f, 28}, true},
        {"top", {500, 740}, {497, 733}, {500, 736}, {497.6f, 741.6f}, true},
        {"corner", {20, 20}, {25, 26}, {32, 32}, {36, 36.8f}, true},
        {"side at speed 2", {30, 400}, {32, 400}, {32, 400}, {30.4f, 400}, false},
        {"floor, resting", {500, 31.9f}, {500, 32.1f}, {500, 32}, {500, 31.84f}, false},
    };
    for (const Case& c : cases) {
        Body* b = body(c.at, c.previous);
        // The result tells whether the hit was hard, not whether there was one: "left, soft" is
        // moved as well, yet returns false.
        EXPECT_EQ(collideWithEdges(b), c.hard) << c.what;
        expectAt(b, c.endAt, c.endPrevious, c.what);
    }
}

TEST_F(StepTest, BodiesOnTheFloorSlowDownAndStayAgainstTheWall) {
    Body* resting = body({500, 32.1f}, {500, 32.1f});
    Body* sliding = body({40, 32}, {43, 32});
    integrateBodies(world.bodyList);
    expectAt(resting, {500, 32}, {500, 31.84f}, "resting");
    integrateBodies(world.bodyList);
    integrateBodies(world.bodyList);
    // Gravity outweighs the small bounce, so the body meets the floor in all three steps and its
    // speed falls to -3 * 0.8 * 0.8 * 0.8 = -1.536.
    EXPECT_NEAR(sliding->x - sliding->prevX, -1.536f, 1e-5);
    // x is now 32.68, so the next step passes the wall and the floor together. As in the corner
    // case above, the speed is damped without turning round, which holds the body at 32.
    for (int i = 0; i < 20; ++i) {
        integrateBodies(world.bodyList);
    }
    EXPECT_EQ(sliding->x, 32.0f);
    EXPECT_LT(sliding->x - sliding->prevX, 0.0f); // still pointing at the wall
    EXPECT_EQ(world.hits.count, 0);
}

TEST_F(StepTest, HardHitsAskForTheRowOfTheirKind) {
    struct Case {
        int scene, kind, row; // -1: no request
    };
    const Case cases[] = {{0, 1, 1}, {3, 2, 0}, {0, 3, -1}, {0, 4, -1},
                          {7, 2, 2}, {7, 4, 2}, {7, 0, 2}};
    for (const Case& c : cases) {
        // The framework runs SetUp once per test, so without this call bodies and hits of earlier
        // cases would be counted too. It also zeroes the scene, which must therefore be set after
        // it.
        SetUp();
        world.sceneNumber = c.scene;
        body({500, 20}, {497, 25}, c.kind);
        body({500, 400}, {500, 400}, c.kind); // no hit
        integrateBodies(world.bodyList);
        std::vector<int> expected;
        if (c.row >= 0) {
            expected.push_back(c.row);
        }
        EXPECT_EQ(hitRows(), expected) << "scene " << c.scene << " kind " << c.kind;
    }
    SetUp();
    body({500, 20}, {497, 25}, 1);
    body({600, 20}, {597, 25}, 1);
    integrateBodies(world.bodyList);
    EXPECT_EQ(hitRows(), (std::vector<int>{1, 1})); // the bank gates the second
}

// The hits of one step, in body-list order, replace those of the step before.
TEST_F(StepTest, AStepLeavesItsOwnHitsInBodyOrder) {
    body({500, 20}, {497, 25}, 1);    // ball on the floor: row 1
    body({20, 400}, {25, 401}, 4);    // stick on the wall: no sound
    body({1000, 400}, {990, 395}, 2); // wood circle on the wall: row 0
    body({600, 20}, {597, 25}, 1);    // another ball
    world.hits.count = 3;             // what an earlier step left
    stepWorld();
    EXPECT_EQ(hitRows(), (std::vector<int>{1, 0, 1}));
    stepWorld(); // all of them bounced back inside: no hard hit
    EXPECT_EQ(hitRows(), std::vector<int>{});
}

TEST_F(StepTest, ConstraintPasses) {
    struct Case {
        const char* what;
        Point a, b;
        float restLength, stiffness;
        float ax, bx; // after both passes
    };
    // Each pass moves both ends by stiffness times the length error. "soft" is 100 too long, so
    // the ends move by 1, then by 0.98 for the remaining 98; at 0.5 one pass closes the whole gap.
    // An error of 0.4 is ignored, and the clamp is then skipped too, so x = 10 stays.
    const Case cases[] = {
        {"stiff", {100, 100}, {300, 100}, 100, 0.5f, 150, 250},
        {"soft", {100, 100}, {300, 100}, 100, 0.01f, 101.98f, 298.02f},
        {"within tolerance, outside the clamp", {10, 100}, {110.4f, 100}, 100, 0.5f, 10, 110.4f},
        {"clamped on the right", {900, 400}, {992, 400}, 93, 0.5f, 898.75f, 991},
        {"coincident", {500, 400}, {500, 400}, 100, 0.5f, 500, 500},
    };
    for (const Case& c : cases) {
        SetUp();
        Constraint* k = constraint(c.a, c.b, c.restLength, c.stiffness);
        solveConstraints(world.constraintList);
        EXPECT_FLOAT_EQ(k->bodyA->x, c.ax) << c.what;
        EXPECT_FLOAT_EQ(k->bodyB->x, c.bx) << c.what;
        EXPECT_FLOAT_EQ(k->bodyB->prevX, c.b.x) << c.what; // velocity comes later
        EXPECT_FALSE(std::isnan(k->bodyA->y)) << c.what;
    }
}

TEST_F(StepTest, TheClampKeepsBodiesOnePixelInside) {
    // The first pass moves the ends 25 closer, to 775 and 625, and the clamp cuts 775 to 735. They
    // are now 40 too close, so the second pass moves the lower end to 605 while the upper one is
    // clamped again.
    Constraint* k = constraint({20, 800}, {20, 600}, 150, 0.5f);
    solveConstraints(world.constraintList);
    EXPECT_FLOAT_EQ(k->bodyA->x, 32);
    EXPECT_FLOAT_EQ(k->bodyA->y, 735); // H - r - 1
    EXPECT_FLOAT_EQ(k->bodyB->x, 32);
    EXPECT_FLOAT_EQ(k->bodyB->y, 605);
    windowWidth = 40; // narrower than a body: the lower bound wins
    // The upper bound is now 40 - 32 - 1 = 7, below the lower one. The pair is still about 19
    // short of its rest length, so the correction and its clamp do run.
    k->bodyA->x = 20;
    solveConstraints(world.constraintList);
    EXPECT_FLOAT_EQ(k->bodyA->x, 32);
}

TEST_F(StepTest, VisualsSitOnTheMiddleTurnedAndStretched) {
    Body* a = body({100, 100}, {100, 100});
    Body* b = body({200, 150}, {200, 150});
    Body* visual = placeBody(world.bodyList, 3, 7.0f, 8.0f, 9.0f);
    connectBodies(world.constraintList, a, b, visual, 0.01f);
    updateVisuals(world.constraintList);
    EXPECT_FLOAT_EQ(visual->x, 150);
    EXPECT_FLOAT_EQ(visual->y, 125);
    EXPECT_FLOAT_EQ(visual->z, 500);
    // The angle points from b to a, atan2(-50, -100), and the stretch is the distance over 256:
    // 111.803 / 256 = 0.43673.
    EXPECT_NEAR(visual->angle, -2.6779f, 1e-4);
    EXPECT_NEAR(visual->scaleX, 0.43673f, 1e-5);
    EXPECT_EQ(visual->scaleY, 1.0f);
    EXPECT_EQ(visual->prevX, 7.0f);
}

TEST_F(StepTest, SticksTurnTheirBodiesSpringsDoNot) {
    BodyGroup group;
    Body* a = body({100, 100}, {100, 100});
    Body* b = body({200, 150}, {200, 150});
    Body* c = body({300, 150}, {300, 150});
    Body* stick = placeBody(world.bodyList, 4, 0, 0, 0);
    Body* spring = placeBody(world.bodyList, 3, 0, 0, 0);
    // The empty middle entry checks that gaps in a group's table are skipped. b belongs to both
    // the stick and the spring, so it would show if the spring's angle were copied as well.
    Constraint* table[3] = {connectBodies(world.constraintList, a, b, stick, 0.5f), nullptr,
                            connectBodies(world.constraintList, b, c, spring, 0.5f)};
    group.constraints = table;
    group.constraintCount = 3;
    updateVisuals(world.constraintList);
    copyStickAngles(&group);
    EXPECT_EQ(a->angle, stick->angle);
    EXPECT_EQ(b->angle, stick->angle);
    EXPECT_EQ(c->angle, 0.0f);
    // table is destroyed before group, so group must not keep pointing at it.
    group.constraints = nullptr;
}

} // namespace
