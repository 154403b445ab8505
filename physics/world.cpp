/*
 * Creates, links and frees the simulation's records. The two lists own every body and constraint,
 * while a group holds only pointers to them, so releaseGroup frees pointer arrays and leaves the
 * records to releaseList. placeBody and connectBodies add through addRecord and return null when a
 * list is full, which a caller must expect. resetWorld swaps in two empty lists and drops both
 * groups.
 */
#include "physics/world.h"

#include <cmath>

// Left without an initialiser so that it is zero before any dynamic
// initialisation runs; the program's static set-up then calls resetWorld.
World world;

template <typename Record> ObjectList<Record>* createList() {
    return new ObjectList<Record>();
}

template <typename Record> void releaseList(ObjectList<Record>* list) {
    for (Record* entry : list->entries) {
        delete entry;
    }
    delete list;
}

// The template bodies stand in this file, so other files can link only to the instantiations named
// here.
template ObjectList<Body>* createList<Body>();
template ObjectList<Constraint>* createList<Constraint>();
template void releaseList<Body>(ObjectList<Body>* list);
template void releaseList<Constraint>(ObjectList<Constraint>* list);

namespace {

// A full list deletes the new record and gives null. Otherwise the first empty entry takes it,
// which is entry 5 when five are filled.
template <typename Record> Record* addRecord(ObjectList<Record>* list) {
    Record* record = new Record();
    if (list->count >= list->capacity) {
        delete record;
        return nullptr;
    }
    for (Record*& entry : list->entries) {
        if (entry == nullptr) {
            entry = record;
            ++list->count;
            return record;
        }
    }
    delete record;
    return nullptr;
}

} // namespace

Body* addBody(BodyList* list) {
    return addRecord(list);
}

Constraint* addConstraint(ConstraintList* list) {
    return addRecord(list);
}

Body* placeBody(BodyList* list, int kind, float x, float y, float z) {
    Body* body = addBody(list);
    if (body == nullptr) {
        return nullptr;
    }
    body->kind = kind;
    // Position equal to previous position means no velocity, so the body starts at rest.
    body->x = body->prevX = x;
    body->y = body->prevY = y;
    body->z = body->prevZ = z;
    return body;
}

Constraint* connectBodies(ConstraintList* list, Body* bodyA, Body* bodyB, Body* visual,
                          float stiffness) {
    // A builder whose body list was full passes empty endpoints; a constraint
    // between them could never be solved, so none is made.
    if (list->count >= list->capacity || bodyA == nullptr || bodyB == nullptr) {
        return nullptr;
    }
    Constraint* constraint = addConstraint(list);
    constraint->visual = visual;
    constraint->bodyA = bodyA;
    constraint->bodyB = bodyB;
    // The rest length is the present distance: endpoints at (0, 0, 0) and (30, 40, 0) give 50.
    double dx = double(bodyA->x) - bodyB->x;
    double dy = double(bodyA->y) - bodyB->y;
    double dz = double(bodyA->z) - bodyB->z;
    constraint->restLength = float(std::sqrt(dx * dx + dy * dy + dz * dz));
    constraint->stiffness = stiffness;
    return constraint;
}

BodyKinds kindsForStiffness(float stiffness) {
    // A stiffness of 0.5 gives wood circles and sticks; 0.49f itself already gives balls and
    // springs.
    if (stiffness > 0.49f) {
        return {woodCircleKind, stickKind};
    }
    return {ballKind, springKind};
}

BodyGroup* createGroup(BodyList* bodyList, ConstraintList* constraintList) {
    BodyGroup* group = new BodyGroup();
    group->bodyList = bodyList;
    group->constraintList = constraintList;
    return group;
}

void releaseGroup(BodyGroup* group) {
    delete[] group->bodies;
    delete[] group->constraints;
    delete group;
}

// Pointers to records taken before this call dangle afterwards; sceneNumber and hits keep their
// values.
void resetWorld() {
    if (world.bodyList != nullptr) {
        releaseList(world.bodyList);
    }
    world.bodyList = createList<Body>();
    if (world.constraintList != nullptr) {
        releaseList(world.constraintList);
    }
    world.constraintList = createList<Constraint>();
    if (world.groupA != nullptr) {
        releaseGroup(world.groupA);
    }
    if (world.groupB != nullptr) {
        releaseGroup(world.groupB);
    }
    world.groupA = nullptr;
    world.groupB = nullptr;
}
