/*
 * Holds the allocation, filling and freeing of a group's tables; connectSlot reads the bodies and
 * the slot's visual, so it must run after they are placed and before releaseVisualTable.
 */
#include "scenes/group_tables.h"

void createGroupTables(BodyGroup* group, int bodyCount, int constraintCount) {
    group->bodyCount = group->bodyCapacity = bodyCount;
    group->constraintCount = group->constraintCapacity = constraintCount;
    // The trailing () nulls every entry, so an unfilled slot reads as null.
    group->bodies = new Body*[bodyCount]();
    group->visuals = new Body*[constraintCount]();
    group->constraints = new Constraint*[constraintCount]();
}

void connectSlot(BodyGroup* group, int slot, int bodyA, int bodyB, float stiffness) {
    group->constraints[slot] = connectBodies(group->constraintList, group->bodies[bodyA],
                                             group->bodies[bodyB], group->visuals[slot], stiffness);
}

void releaseVisualTable(BodyGroup* group) {
    delete[] group->visuals;
    group->visuals = nullptr;
}
