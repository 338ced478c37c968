#pragma once

namespace render {

class Node;

// What a pick found. Which space origin, direction and distance are in depends on
// the test that wrote them: a box-only result is in the node's local space, a
// triangle hit in the caller's space.
class RayIntersection {
public:
    int reserved = 0;     // not written by picking
    Node* node = nullptr; // the node hit; not counted
    float origin[3] = {0.0f, 0.0f, 0.0f};
    float direction[3] = {0.0f, 0.0f, 0.0f}; // unit vector
    float distance = 0.0f;
};

} // namespace render
