// Any bytes through the loader front: PNG images and M3G files.
#include "FuzzEngine.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::FuzzEngine::start();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20))
        return 0;
    fuzz::FuzzEngine::loadAndUse(data, size);
    return 0;
}
