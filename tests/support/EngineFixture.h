#pragma once

#include <gtest/gtest.h>

namespace core {
class EngineGlobals;
class Debug;
class MemoryManager;
} // namespace core

namespace movra_test {

struct EngineOptions {
    // Keep the real pool even in the sanitizer build (tests of the pool itself).
    bool keepPool = false;
    int poolSize = 10240000;
    int debugMask = 0;
};

// Creates the engine globals, the debug log and the memory manager before a
// test and deletes them in reverse afterwards. In the sanitizer build the
// memory manager hands every allocation to malloc and free, unless the test
// keeps the pool (PoolFixture).
class EngineFixture : public ::testing::Test {
protected:
    EngineFixture() = default;
    explicit EngineFixture(const EngineOptions& options) : options(options) {}

    void SetUp() override;
    void TearDown() override;

    core::EngineGlobals* globals = nullptr;
    core::Debug* debug = nullptr;
    core::MemoryManager* memoryManager = nullptr;
    EngineOptions options;
};

// An engine fixture that always keeps the real pool.
class PoolFixture : public EngineFixture {
protected:
    explicit PoolFixture(int poolSize = 10240000) : EngineFixture(poolOptions(poolSize)) {}

private:
    static EngineOptions poolOptions(int poolSize) {
        EngineOptions options;
        options.keepPool = true;
        options.poolSize = poolSize;
        return options;
    }
};

} // namespace movra_test
