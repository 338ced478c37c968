#pragma once

namespace render {

// A device buffer object as the renderer created it. Vertex and index buffers own the
// record; the renderer creates, updates and deletes the device object behind it.
struct DeviceBuffer {
    enum Type { STATIC_VERTEX = 0, STATIC_INDEX = 1, DYNAMIC_VERTEX = 2, DYNAMIC_INDEX = 3 };

    int name = -1;   // device buffer name, -1 while there is none
    int type = 0;    // one of Type
    int bytes = 0;   // bytes allocated on the device
    int updates = 0; // number of updates since creation
};

} // namespace render
