/*
 * Builds the numbered scenes in the global world and compares what comes out with literal tables:
 * list orders, start positions, kinds and constraint slots. Scenes 0 to 6 hold two copies of one
 * structure, a stiff one in groupA and a soft one in groupB, while scene 7 is a single figure and
 * leaves groupB null. Window size and scene number are globals that buildScene works from, so a
 * test sets them and resets the world before it builds. Since the tests share these globals, each
 * one starts by setting up its own state.
 */
#include "scenes/scenes.h"

#include "base/shell_values.h"
#include "physics/impulses.h"
#include "physics/step.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Expected positions are kept in double, so the table's decimals are not rounded to float before
// the tolerance is applied.
struct Point {
    double x, y;
};

// The order matters: the size and scene number are in place before the old world is reset and the
// new one built. The default window has its centre at (512, 384), on which the position tables
// rest.
void build(int scene, int width = 1024, int height = 768) {
    windowWidth = width;
    windowHeight = height;
    world.sceneNumber = scene;
    resetWorld();
    buildScene();
}

// Names every entry of the body list after its role: "A:b3" is body 3 of
// groupA, "B:v2" the visual of groupB's constraint slot 2.
std::string bodyListRoles() {
    // Roles are looked up by address. An entry that belongs to no group gets an empty name from
    // operator[], which leaves a stray space in the result and so fails the comparison.
    std::map<const Body*, std::string> roles;
    const BodyGroup* groups[] = {world.groupA, world.groupB};
    for (const BodyGroup* group : groups) {
        // Scene 7 has no groupB.
        if (group == nullptr) {
            continue;
        }
        const std::string prefix = group == world.groupA ? "A:" : "B:";
        for (int i = 0; i < group->bodyCount; ++i) {
            roles[group->bodies[i]] = prefix + "b" + std::to_string(i);
        }
        for (int k = 0; k < group->constraintCount; ++k) {
            // Some constraints are not drawn and have no visual, so their slot number is missing
            // from the names, as v11 is in the figure. The slot itself is dereferenced unchecked,
            // so this is for groups without null constraints.
            if (group->constraints[k]->visual != nullptr) {
                roles[group->constraints[k]->visual] = prefix + "v" + std::to_string(k);
            }
        }
    }
    std::string names;
    for (int i = 0; i < world.bodyList->count; ++i) {
        names += (i ? " " : "") + roles[world.bodyList->entries[i]];
    }
    return names;
}

// The slots of the constraint list's entries, in list order.
std::string constraintListSlots() {
    std::string slots;
    for (int i = 0; i < world.constraintList->count; ++i) {
        const Constraint* c = world.constraintList->entries[i];
        const BodyGroup* group = world.groupA;
        // Stays -1 when neither group holds the constraint; the entry then reads "A-1" and matches
        // no expected list.
        int slot = -1;
        for (const BodyGroup* g : {world.groupA, world.groupB}) {
            for (int k = 0; g != nullptr && k < g->constraintCount; ++k) {
                if (g->constraints[k] == c) {
                    slot = k;
                    group = g;
                }
            }
        }
        slots +=
            (i ? " " : "") + std::string(group == world.groupA ? "A" : "B") + std::to_string(slot);
    }
    return slots;
}

// The same role pattern for both copies of a scene.
std::string twoCopies(const std::string& pattern) {
    // "v0 b0" becomes "A:v0 A:b0 B:v0 B:b0": all of groupA's entries are expected before the first
    // of groupB's.
    std::string both;
    for (const char* prefix : {"A:", "B:"}) {
        std::istringstream words(pattern);
        std::string word;
        while (words >> word) {
            both += (both.empty() ? "" : " ") + (prefix + word);
        }
    }
    return both;
}

// Like twoCopies, but without the colon, to match constraintListSlots: "0 1" becomes "A0 A1 B0
// B1".
std::string twoCopiesOfSlots(const std::string& slots) {
    std::string both;
    for (const char* prefix : {"A", "B"}) {
        std::istringstream words(slots);
        std::string word;
        while (words >> word) {
            both += (both.empty() ? "" : " ") + (prefix + word);
        }
    }
    return both;
}

TEST(Scenes, CreationOrders) {
    struct Case {
        int scene;
        std::string bodies;      // one copy's pattern, or the figure's list
        std::string constraints; // slot order in the constraint list
    };
    // In the wheels, slot numbers and creation order differ. Scene 5 has its spokes in slots 0 to
    // 4 and its rim in 5 to 9, yet the list runs 0 1 5 2 6: rim slot 5 joins bodies 1 and 2 and
    // comes right after spoke 1, which reaches body 2. The closing rim slot comes last.
    const Case cases[] = {
        {0, "v0 b0 b1", "0"},
        {1, "v0 b0 v1 b1 b2", "0 1"},
        {2, "v0 b0 v1 b1 v2 b2 b3", "0 1 2"},
        {3, "v0 v1 v2 b0 b1 b2", "0 1 2"},
        {4, "v0 v1 v2 v3 v4 v5 b0 b1 b2 b3", "0 1 2 3 4 5"},
        {5, "v0 v1 v2 v3 v4 v5 v6 v7 v8 v9 b0 b1 b2 b3 b4 b5", "0 1 5 2 6 3 7 4 8 9"},
        {6, "v0 v1 v2 v3 v4 v5 v6 v7 v8 v9 v10 v11 b0 b1 b2 b3 b4 b5 b6",
         "0 1 6 2 7 3 8 4 9 5 10 11"},
    };
    for (const Case& c : cases) {
        build(c.scene);
        EXPECT_EQ(bodyListRoles(), twoCopies(c.bodies)) << "scene " << c.scene;
        EXPECT_EQ(constraintListSlots(), twoCopiesOfSlots(c.constraints)) << "scene " << c.scene;
    }
    // The figure is one group, so its lists are written out in full instead of going through
    // twoCopies.
    build(7);
    EXPECT_EQ(bodyListRoles(), "A:v7 A:v8 A:b10 A:b12 A:v9 A:v10 A:b11 A:b13 A:v0 A:b0 A:v12 "
                               "A:v13 A:v14 A:v1 A:v4 A:v15 A:v16 A:b1 A:b2 A:b3 A:v2 A:b4 "
                               "A:v3 A:b8 A:b6 A:v5 A:b5 A:v6 A:b9 A:b7");
    EXPECT_EQ(constraintListSlots(), "A0 A1 A4 A7 A8 A9 A10 A11 A13 A12 A14 A15 A16 A2 A3 A5 "
                                     "A6 A17 A18 A19 A22 A23 A20 A21 A24 A25 A26 A27 A28");
}

// Shifts a copy of the points, so one table entry serves both groups with opposite offsets.
std::vector<Point> moved(const std::vector<Point>& points, double dx, double dy) {
    std::vector<Point> result;
    for (const Point& p : points) {
        result.push_back({p.x + dx, p.y + dy});
    }
    return result;
}

void expectPositions(const BodyGroup* group, const std::vector<Point>& expected,
                     const std::string& what) {
    // The count is asserted first because the loop indexes expected by body number. A failed
    // ASSERT leaves only this helper; the calling test goes on.
    ASSERT_EQ(group->bodyCount, int(expected.size())) << what;
    for (int i = 0; i < group->bodyCount; ++i) {
        const Body* b = group->bodies[i];
        // The tables give four decimals, and floats between 512 and 1024 are about 0.00006 apart,
        // so 2e-4 covers both roundings.
        EXPECT_NEAR(b->x, expected[i].x, 2e-4) << what << " body " << i;
        EXPECT_NEAR(b->y, expected[i].y, 2e-4) << what << " body " << i;
        EXPECT_EQ(b->z, 500.0f) << what;
        // Equal current and previous positions mean no initial velocity in a position-based step.
        EXPECT_EQ(b->prevX, b->x) << what << " starts at rest";
        EXPECT_EQ(b->prevY, b->y) << what << " starts at rest";
    }
}

TEST(Scenes, StartPositionsAfterTheMoves) {
    struct Case {
        int scene;
        std::vector<Point> built; // around the window centre, before the moves
    };
    // A chain's first body lies 75 left of the centre for each link, at the centre's height: scene
    // 2 has three links, so 512 - 225 = 287. Each link then adds 150 * cos 30 = 129.9038 and 150 *
    // sin 30 = 75. A wheel's hub is at (512, 444) and its rim 120 away; with five rim bodies the
    // second is at 72 degrees, 512 + 120 * cos 72 = 549.0820.
    const Case cases[] = {
        {0, {{437, 384}, {566.9038, 459}}},
        {1, {{362, 384}, {491.9038, 459}, {621.8076, 534}}},
        {2, {{287, 384}, {416.9038, 459}, {546.8076, 534}, {676.7114, 609}}},
        {3, {{512, 459}, {587, 329.0962}, {437, 329.0962}}},
        {4, {{437, 459}, {587, 459}, {587, 309}, {437, 309}}},
        {5,
         {{512, 444},
          {632, 444},
          {549.0820, 558.1268},
          {414.9180, 514.5342},
          {414.9180, 373.4658},
          {549.0820, 329.8732}}},
        {6,
         {{512, 444},
          {632, 444},
          {572, 547.9230},
          {452, 547.9230},
          {392, 444},
          {452, 340.0769},
          {572, 340.0769}}},
    };
    for (const Case& c : cases) {
        build(c.scene);
        const std::string scene = "scene " + std::to_string(c.scene);
        expectPositions(world.groupA, moved(c.built, 200, 50), scene + " groupA");
        expectPositions(world.groupB, moved(c.built, -200, -50), scene + " groupB");
    }
    build(0);
    // Compared exactly, where expectPositions would let a difference in the last float digits
    // pass. The values are 566.9038 + 200 and 459 - 50.
    EXPECT_EQ(world.groupA->bodies[1]->x, 766.903809f);
    EXPECT_EQ(world.groupB->bodies[1]->y, 409.0f);

    build(7);
    EXPECT_EQ(world.groupB, nullptr);
    // The figure gets no offset, so these are final coordinates. It is symmetric about x = 512:
    // bodies 4 and 5, for instance, stand at 422 and 602, 90 to either side.
    expectPositions(world.groupA,
                    {{512, 632},
                     {512, 554},
                     {470, 344},
                     {554, 344},
                     {422, 514},
                     {602, 514},
                     {407, 414},
                     {617, 414},
                     {407, 314},
                     {617, 314},
                     {465, 244},
                     {559, 244},
                     {460, 144},
                     {564, 144}},
                    "figure");
}

// The kind is checked per group, not per constraint: bodies are 2 in groupA and 1 in groupB,
// visuals 4 and 3. The figure, being groupA, counts as stiff throughout although some of its
// undrawn constraints are soft.
TEST(Scenes, KindsFollowTheStiffness) {
    for (int scene = 0; scene < sceneCount; ++scene) {
        build(scene);
        for (const BodyGroup* group : {world.groupA, world.groupB}) {
            if (group == nullptr) {
                continue;
            }
            const bool stiff = group == world.groupA;
            for (int i = 0; i < group->bodyCount; ++i) {
                EXPECT_EQ(group->bodies[i]->kind, stiff ? 2 : 1) << "scene " << scene;
            }
            for (int k = 0; k < group->constraintCount; ++k) {
                const Body* visual = group->constraints[k]->visual;
                if (visual != nullptr) {
                    EXPECT_EQ(visual->kind, stiff ? 4 : 3) << "scene " << scene;
                }
            }
        }
    }
}

// One expected constraint, with its ends given as indices into the group's bodies.
struct Slot {
    int bodyA, bodyB;
    float stiffness;
    bool drawn;
    double restLength;
};

void expectSlots(const BodyGroup* group, const std::vector<Slot>& slots, const std::string& what) {
    ASSERT_EQ(group->constraintCount, int(slots.size())) << what;
    for (int k = 0; k < group->constraintCount; ++k) {
        const Constraint* c = group->constraints[k];
        const Slot& s = slots[k];
        const std::string at = what + " slot " + std::to_string(k);
        // Ends are compared by address and in order, so a slot listed as {2, 0} does not match a
        // constraint built from 0 to 2.
        EXPECT_EQ(c->bodyA, group->bodies[s.bodyA]) << at;
        EXPECT_EQ(c->bodyB, group->bodies[s.bodyB]) << at;
        EXPECT_EQ(c->stiffness, s.stiffness) << at;
        EXPECT_EQ(c->visual != nullptr, s.drawn) << at;
        EXPECT_NEAR(c->restLength, s.restLength, 2e-4) << at;
    }
}

TEST(Scenes, ConstraintSlots) {
    build(3);
    expectSlots(world.groupB,
                {{0, 1, 0.02f, true, 150}, {1, 2, 0.02f, true, 150}, {2, 0, 0.02f, true, 150}},
                "triangle");
    for (int k = 0; k < 3; ++k) {
        // Exact, unlike the 2e-4 that expectSlots allows.
        EXPECT_EQ(world.groupA->constraints[k]->restLength, 150.0f);
    }
    build(4);
    // 150 * sqrt(2), the square's diagonal.
    const double diagonal = 212.13203;
    expectSlots(world.groupA,
                {{0, 1, 0.5f, true, 150},
                 {1, 2, 0.5f, true, 150},
                 {2, 3, 0.5f, true, 150},
                 {3, 0, 0.5f, true, 150},
                 {0, 2, 0.5f, true, diagonal},
                 {1, 3, 0.5f, true, diagonal}},
                "square");
    build(2);
    expectSlots(world.groupB,
                {{0, 1, 0.01f, true, 150}, {1, 2, 0.01f, true, 150}, {2, 3, 0.01f, true, 150}},
                "chain");
    build(5);
    // The chord between neighbouring rim bodies: 2 * 120 * sin 36 = 141.06846.
    const double edge = 141.06846;
    expectSlots(world.groupB,
                {{0, 1, 0.1f, true, 120},
                 {0, 2, 0.1f, true, 120},
                 {0, 3, 0.1f, true, 120},
                 {0, 4, 0.1f, true, 120},
                 {0, 5, 0.1f, true, 120},
                 {1, 2, 0.1f, true, edge},
                 {2, 3, 0.1f, true, edge},
                 {3, 4, 0.1f, true, edge},
                 {4, 5, 0.1f, true, edge},
                 {5, 1, 0.1f, true, edge}},
                "wheel of 5");
    build(6);
    // With six rim bodies the chord equals the radius, 2 * 120 * sin 30 = 120. Slot 11 is the last
    // rim slot and starts at body 6 to close the ring.
    EXPECT_NEAR(world.groupA->constraints[11]->restLength, 120, 2e-4);
    EXPECT_EQ(world.groupA->constraints[11]->bodyA, world.groupA->bodies[6]);

    build(7);
    // Each rest length is the distance between the two bodies at the start, so the figure begins
    // unstretched. Slot 1 joins (512, 554) and (422, 514), and sqrt(90 * 90 + 40 * 40) = 98.48858.
    // Moving a body in the position table therefore changes the length of each constraint on it.
    expectSlots(world.groupA, {{0, 1, 0.5f, true, 78},           {1, 4, 0.5f, true, 98.48858},
                               {4, 6, 0.5f, true, 101.11874},    {6, 8, 0.5f, true, 100},
                               {1, 5, 0.5f, true, 98.48858},     {5, 7, 0.5f, true, 101.11874},
                               {7, 9, 0.5f, true, 100},          {2, 10, 0.5f, true, 100.12492},
                               {10, 12, 0.5f, true, 100.12492},  {3, 11, 0.5f, true, 100.12492},
                               {11, 13, 0.5f, true, 100.12492},  {2, 3, 0.5f, false, 84},
                               {2, 1, 0.5f, true, 214.15882},    {3, 1, 0.5f, true, 214.15882},
                               {4, 5, 0.5f, true, 180},          {5, 2, 0.5f, true, 215.23011},
                               {4, 3, 0.5f, true, 215.23011},    {0, 4, 0.1f, false, 148.40485},
                               {0, 5, 0.1f, false, 148.40485},   {12, 13, 0.02f, false, 104},
                               {12, 3, 0.4f, false, 220.98869},  {13, 2, 0.4f, false, 220.98869},
                               {10, 3, 0.06f, false, 133.86934}, {11, 2, 0.06f, false, 133.86934},
                               {8, 9, 0.01f, false, 210},        {6, 5, 0.01f, false, 219.14607},
                               {7, 4, 0.01f, false, 219.14607},  {8, 5, 0.1f, false, 279.32955},
                               {9, 4, 0.1f, false, 279.32955}},
                "figure");
}

TEST(Scenes, TheFigureHasABigHeadAndSticksOnItsRightHand) {
    build(7);
    // 14 bodies and 16 visuals; the other 13 of the 29 constraints are not drawn.
    EXPECT_EQ(world.bodyList->count, 30);
    EXPECT_EQ(world.constraintList->count, 29);
    const Body* head = world.groupA->bodies[0];
    // The usual radius of 32 times the head's scale of 1.3.
    EXPECT_EQ(head->radius, 41.6f);
    EXPECT_EQ(head->scaleX, 1.3f);
    EXPECT_EQ(head->scaleY, 1.3f);
    EXPECT_EQ(world.groupA->bodies[1]->radius, 32.0f);
    int sticks = 0;
    for (int i = 0; i < world.bodyList->count; ++i) {
        const Body* b = world.bodyList->entries[i];
        if (b->kind == 4) {
            ++sticks;
            // All the sticks start at the place of body 9, not between the bodies they join.
            EXPECT_EQ(b->x, 617.0f);
            EXPECT_EQ(b->y, 314.0f);
            EXPECT_EQ(b->z, 500.0f);
        }
    }
    EXPECT_EQ(sticks, 16);
}

TEST(Scenes, VisualsOfChainsAndWheelsStartAtTheOriginShapesAtTheFirstCorner) {
    struct Case {
        int scene;
        float x, y, z;
    };
    // Only the shapes' visuals start at a corner, and at the corner as built, before the groups
    // are moved: in scene 3 the visual is at (512, 459) while groupA's body 0 ends up at (712,
    // 509).
    const Case cases[] = {{0, 0, 0, 0}, {5, 0, 0, 0}, {3, 512, 459, 500}, {4, 437, 459, 500}};
    for (const Case& c : cases) {
        build(c.scene);
        const Body* visual = world.groupA->constraints[0]->visual;
        EXPECT_EQ(visual->x, c.x) << "scene " << c.scene;
        EXPECT_EQ(visual->y, c.y) << "scene " << c.scene;
        EXPECT_EQ(visual->z, c.z) << "scene " << c.scene;
        EXPECT_EQ(visual->prevX, visual->x) << "scene " << c.scene;
    }
}

TEST(Scenes, RestartRebuildsTheSameStartState) {
    for (int scene = 0; scene < sceneCount; ++scene) {
        build(scene, 800, 600);
        // Holds copies of the bodies, not pointers, because the second build replaces the world
        // that the entries belong to.
        std::vector<Body> first;
        for (int i = 0; i < world.bodyList->count; ++i) {
            first.push_back(*world.bodyList->entries[i]);
        }
        build(scene, 800, 600);
        // Guards the indexing of first below.
        ASSERT_EQ(world.bodyList->count, int(first.size()));
        for (int i = 0; i < world.bodyList->count; ++i) {
            EXPECT_EQ(world.bodyList->entries[i]->x, first[i].x) << "scene " << scene;
            EXPECT_EQ(world.bodyList->entries[i]->y, first[i].y) << "scene " << scene;
        }
    }
}

// A chain's step is the cosine and the sine rounded to single precision and
// then scaled by 150. The scene table's 30 degrees hides the first rounding
// (and positions of a few hundred pixels hide one unit in the last place), so
// this chain stands at 60 degrees in a window that puts its first body at
// x = 0: there cos rounded is 0.49999997, and the step along x 74.9999924
// instead of 75.
TEST(Scenes, AChainsStepIsTheRoundedCosineAndSineScaled) {
    windowWidth = 150; // the first of two bodies at 150 / 2 - 75 = 0
    windowHeight = 1;
    resetWorld();
    BodyGroup* group = createGroup(world.bodyList, world.constraintList);
    buildChain(group, 2, 0.5f, 1.0471976f);
    EXPECT_EQ(group->bodies[0]->x, 0.0f);
    EXPECT_EQ(group->bodies[0]->y, 0.5f);
    EXPECT_EQ(group->bodies[1]->x, 74.9999924f);
    EXPECT_EQ(group->bodies[1]->y, 130.403824f);
    // The test made this group itself and holds it in a local variable, so it also releases it,
    // before the world is reset.
    releaseGroup(group);
    resetWorld();
    // Puts back the usual window size, which outlives this test as a global.
    windowWidth = 1024;
    windowHeight = 768;
}

TEST(Scenes, UnknownScenesAndTooSmallStructuresBuildNothing) {
    // The numbers just outside the valid 0 to 7, and one far outside. Both groups still exist, but
    // empty.
    for (int scene : {-1, 8, 1000}) {
        build(scene);
        ASSERT_NE(world.groupA, nullptr);
        ASSERT_NE(world.groupB, nullptr);
        EXPECT_EQ(world.groupA->bodyCount, 0);
        EXPECT_EQ(world.groupB->constraintCount, 0);
        EXPECT_EQ(world.bodyList->count, 0);
        // Nothing is checked afterwards: stepping and kicking empty groups only has to return.
        stepWorld();
        kickGroups();
    }
    resetWorld();
    BodyGroup* group = createGroup(world.bodyList, world.constraintList);
    // A chain needs at least two bodies and a wheel more than two around its hub; below that the
    // builders leave the group as created, with a null body array.
    buildChain(group, 1, 0.5f, 0.5235988f);
    buildWheel(group, 2, 0.5f);
    EXPECT_EQ(group->bodyCount, 0);
    EXPECT_EQ(group->bodies, nullptr);
    EXPECT_EQ(world.bodyList->count, 0);
    releaseGroup(group);
}

TEST(Scenes, AFullBodyListLeavesGapsThatEverythingSkips) {
    windowWidth = 1024;
    windowHeight = 768;
    world.sceneNumber = 2;
    resetWorld();
    // Leaves exactly four free entries. Scene 2 wants 14, four bodies and three visuals per chain,
    // and groupA is built first, so its v0 b0 v1 b1 use up the rest.
    for (int i = 0; i < listCapacity - 4; ++i) {
        placeBody(world.bodyList, 0, 500.0f, 400.0f, 500.0f);
    }
    buildScene(); // four entries left for two chains of four
    EXPECT_EQ(world.bodyList->count, listCapacity);
    // The group's arrays exist but their slots are null, so code that walks a group has to check
    // each pointer and not just the count.
    EXPECT_EQ(world.groupB->bodies[0], nullptr);
    EXPECT_EQ(world.groupB->constraints[0], nullptr);
    EXPECT_NE(world.groupA->bodies[0], nullptr);
    // Both calls walk the gaps and only have to get through without a crash.
    stepWorld();
    kickGroups();
    resetWorld();
}

} // namespace
