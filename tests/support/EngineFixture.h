#pragma once

#include <gtest/gtest.h>

namespace movra_test {

// Starts the engine classes a test needs and stops them afterwards.
class EngineFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
};

} // namespace movra_test
