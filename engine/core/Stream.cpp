#include "core/Stream.h"

namespace core {

Stream::~Stream() {}

void Stream::sync() {}

} // namespace core
