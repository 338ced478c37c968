#include "support/EngineFixture.h"

namespace movra_test {

void EngineFixture::SetUp() {}
void EngineFixture::TearDown() {}

} // namespace movra_test
