#pragma once
// The engine's joints between physics objects (ball-and-socket, hinge, distance, fixed, six-axis).
// So far only what physics systems need to own and destroy them; the joint operations come with
// the constraint classes.
class IPhysicsConstraint {
public:
    virtual ~IPhysicsConstraint() = default;
};
