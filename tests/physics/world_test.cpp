/*
 * Checks how the world's records are made and stored: lists of fixed capacity, bodies and
 * constraints placed in them, groups that refer to them, and the reset of the global world.
 * Creation functions hand back a pointer to the new record, or null when there is no room or an
 * endpoint is missing, and the count then stays as it was. Tests build their own lists and release
 * them at the end, except the reset test, which works on the shared world.
 */
#include "physics/world.h"

#include <gtest/gtest.h>

namespace {

TEST(ObjectLists, FillFromZeroAndRefuseTheRecordBeyondCapacity) {
    BodyList* bodies = createList<Body>();
    EXPECT_EQ(bodies->count, 0);
    EXPECT_EQ(bodies->capacity, 256);
    for (Body* entry : bodies->entries) {
        EXPECT_EQ(entry, nullptr);
    }
    Body* added[listCapacity];
    for (int i = 0; i < listCapacity; ++i) {
        added[i] = placeBody(bodies, 1, float(i), 0.0f, 500.0f);
        ASSERT_NE(added[i], nullptr);
        EXPECT_EQ(bodies->entries[i], added[i]);
    }
    EXPECT_EQ(addBody(bodies), nullptr);
    EXPECT_EQ(placeBody(bodies, 1, 0.0f, 0.0f, 0.0f), nullptr);
    EXPECT_EQ(bodies->count, 256);

    ConstraintList* constraints = createList<Constraint>();
    // All 256 constraints join the same two bodies: duplicates are accepted, and only capacity
    // ends the filling.
    for (int i = 0; i < listCapacity; ++i) {
        ASSERT_NE(connectBodies(constraints, added[0], added[1], nullptr, 0.5f), nullptr);
    }
    EXPECT_EQ(addConstraint(constraints), nullptr);
    EXPECT_EQ(connectBodies(constraints, added[0], added[1], nullptr, 0.5f), nullptr);
    EXPECT_EQ(constraints->count, 256);
    releaseList(constraints);
    releaseList(bodies);
}

TEST(Records, StartWithTheirDefaults) {
    BodyList* list = createList<Body>();
    Body* body = placeBody(list, 2, 312.0f, 384.0f, 500.0f);
    EXPECT_EQ(body->kind, 2);
    // The previous position starts equal to the position, so a newly placed body has no velocity.
    EXPECT_EQ(body->prevX, 312.0f);
    EXPECT_EQ(body->prevY, 384.0f);
    EXPECT_EQ(body->prevZ, 500.0f);
    EXPECT_EQ(body->radius, 32.0f);
    EXPECT_EQ(body->angle, 0.0f);
    EXPECT_EQ(body->scaleX, 1.0f);
    EXPECT_EQ(body->scaleY, 1.0f);

    // These defaults belong to a bare record; connectBodies replaces the rest length and stiffness
    // with its own.
    Constraint constraint;
    EXPECT_EQ(constraint.restLength, 100.0f);
    EXPECT_EQ(constraint.stiffness, 0.5f);
    EXPECT_EQ(constraint.bodyA, nullptr);
    EXPECT_EQ(constraint.visual, nullptr);
    releaseList(list);
}

TEST(ConnectBodies, StartsSatisfiedAtTheDistanceInThreeDimensions) {
    BodyList* bodies = createList<Body>();
    ConstraintList* constraints = createList<Constraint>();
    Body* a = placeBody(bodies, 2, 100.0f, 100.0f, 500.0f);
    Body* b = placeBody(bodies, 2, 250.0f, 100.0f, 500.0f);
    Body* c = placeBody(bodies, 2, 100.0f, 100.0f, 500.0f);
    Body* d = placeBody(bodies, 2, 103.0f, 104.0f, 512.0f);
    Body* visual = placeBody(bodies, 4, 0.0f, 0.0f, 0.0f);

    Constraint* ab = connectBodies(constraints, a, b, visual, 0.01f);
    EXPECT_EQ(ab->restLength, 150.0f);
    EXPECT_EQ(ab->bodyA, a);
    EXPECT_EQ(ab->bodyB, b);
    EXPECT_EQ(ab->visual, visual);
    EXPECT_EQ(ab->stiffness, 0.01f);
    EXPECT_EQ(connectBodies(constraints, a, c, nullptr, 0.5f)->restLength, 0.0f);
    // The offsets are 3, 4 and 12, so the length is sqrt(9 + 16 + 144) = 13. Leaving out z would
    // give 5.
    EXPECT_EQ(connectBodies(constraints, a, d, nullptr, 0.5f)->restLength, 13.0f);
    // An endpoint missing because its list was full yields no constraint.
    EXPECT_EQ(connectBodies(constraints, a, nullptr, visual, 0.5f), nullptr);
    // The refused call took no slot, so only the three successful ones count.
    EXPECT_EQ(constraints->count, 3);
    releaseList(constraints);
    releaseList(bodies);
}

TEST(KindsForStiffness, StiffAboveTheSinglePrecisionThreshold) {
    struct Case {
        float stiffness;
        int body, visual;
    };
    // The comparison is strict and in single precision: 0.49f itself is soft. As a float it is
    // slightly above the double 0.49, so comparing with a double constant would turn that case
    // stiff.
    const Case cases[] = {{0.5f, 2, 4},  {0.49f, 1, 3}, {0.4900001f, 2, 4},
                          {0.01f, 1, 3}, {0.1f, 1, 3},  {0.02f, 1, 3}};
    for (const Case& c : cases) {
        BodyKinds kinds = kindsForStiffness(c.stiffness);
        EXPECT_EQ(kinds.body, c.body) << c.stiffness;
        EXPECT_EQ(kinds.visual, c.visual) << c.stiffness;
    }
}

TEST(ResetWorld, GivesFreshListsAndNoGroupsButKeepsTheScene) {
    resetWorld();
    world.sceneNumber = 5;
    placeBody(world.bodyList, 1, 1.0f, 2.0f, 3.0f);
    world.groupA = createGroup(world.bodyList, world.constraintList);
    world.groupB = createGroup(world.bodyList, world.constraintList);
    // The group gets a table of its own, so the reset also meets a group that is not empty.
    world.groupA->bodies = new Body*[1]();
    resetWorld();
    // The lists are read through world again because the reset may have replaced them; pointers
    // taken earlier must not be used.
    EXPECT_EQ(world.bodyList->count, 0);
    EXPECT_EQ(world.constraintList->count, 0);
    EXPECT_EQ(world.groupA, nullptr);
    EXPECT_EQ(world.groupB, nullptr);
    EXPECT_EQ(world.sceneNumber, 5);
    // The reset keeps the scene number and world outlives this test, so the 5 would otherwise
    // reach the tests that follow.
    world.sceneNumber = 0;
}

TEST(CreateGroup, IsEmptyAndRefersToTheLists) {
    BodyList* bodies = createList<Body>();
    ConstraintList* constraints = createList<Constraint>();
    BodyGroup* group = createGroup(bodies, constraints);
    EXPECT_EQ(group->bodyList, bodies);
    EXPECT_EQ(group->constraintList, constraints);
    EXPECT_EQ(group->bodies, nullptr);
    EXPECT_EQ(group->bodyCount, 0);
    EXPECT_EQ(group->constraintCapacity, 0);
    // The group goes first, while the lists it points to still exist.
    releaseGroup(group);
    releaseList(constraints);
    releaseList(bodies);
}

} // namespace
