// The simulation's records: bodies, distance constraints, the fixed lists that
// own them, the groups a scene builder fills, and the one World.
#pragma once

// A Body's kind is the sprite slot it is drawn with.
constexpr int noPictureKind = 0; // draws nothing
constexpr int ballKind = 1;
constexpr int woodCircleKind = 2;
constexpr int springKind = 3;
constexpr int stickKind = 4;

// Scenes 0 to 6 show a stiff and a soft copy; the last shows the figure alone.
constexpr int sceneCount = 8;
constexpr int figureScene = 7;

// A simulated point, or the picture of a constraint: both are drawn as sprites
// from the same list, so both are Bodies.
struct Body {
    int kind = noPictureKind;
    float x = 0.0f, y = 0.0f, z = 0.0f;
    float prevX = 0.0f, prevY = 0.0f, prevZ = 0.0f; // velocity = position - previous position
    float radius = 32.0f;
    float angle = 0.0f; // radians, from +x toward +y
    float scaleX = 1.0f, scaleY = 1.0f;
};

struct Constraint {
    Body* bodyA = nullptr;
    Body* bodyB = nullptr;
    Body* visual = nullptr; // null: the constraint is not drawn
    float restLength = 100.0f;
    float stiffness = 0.5f;
};

constexpr int listCapacity = 256;

// A fixed table that owns records of one kind. Entries fill from 0 upward and
// are never emptied until the whole list is released.
template <typename Record> struct ObjectList {
    Record* entries[listCapacity] = {};
    int count = 0;
    int capacity = listCapacity;
};

using BodyList = ObjectList<Body>;
using ConstraintList = ObjectList<Constraint>;

// One structure of a scene: references into the World's lists, in builder order.
struct BodyGroup {
    Body** bodies = nullptr;
    int bodyCount = 0;
    int bodyCapacity = 0;
    Constraint** constraints = nullptr;
    Body** visuals = nullptr; // only while the builder runs
    int constraintCount = 0;
    int constraintCapacity = 0;
    BodyList* bodyList = nullptr;
    ConstraintList* constraintList = nullptr;
};

// The sound rows that the hard hits of one step ask for, in the order of the
// hits. Every request counts, not only the first of a row: while every copy of
// a row is busy the sound bank's per-frame gate stays open, so a later request
// in the same frame may still find a copy that has just ended. A body hits at
// most once per step and a list holds at most listCapacity bodies, so a step
// can never record more hits than this; the table cannot overflow.
constexpr int maxHitsPerStep = listCapacity;
struct StepHits {
    int rows[maxHitsPerStep];
    int count;
};

struct World {
    BodyList* bodyList;
    ConstraintList* constraintList;
    BodyGroup* groupA; // the stiff copy, or the figure in scene 7
    BodyGroup* groupB; // the soft copy; none in scene 7
    int sceneNumber;   // 0 to sceneCount - 1
    StepHits hits;     // of the last stepWorld, for whoever plays or prints them
};

// Zero until the program's static set-up (or a tool) runs resetWorld.
extern World world;

// Defined for Body and Constraint in world.cpp.
template <typename Record> ObjectList<Record>* createList();
template <typename Record> void releaseList(ObjectList<Record>* list);
Body* addBody(BodyList* list);
Constraint* addConstraint(ConstraintList* list);

Body* placeBody(BodyList* list, int kind, float x, float y, float z);
// None when the list is full or an endpoint is missing (a builder whose body
// list was full); nothing is created then.
Constraint* connectBodies(ConstraintList* list, Body* bodyA, Body* bodyB, Body* visual,
                          float stiffness);

struct BodyKinds {
    int body;
    int visual;
};
BodyKinds kindsForStiffness(float stiffness);

BodyGroup* createGroup(BodyList* bodyList, ConstraintList* constraintList);
void releaseGroup(BodyGroup* group);

void resetWorld();
