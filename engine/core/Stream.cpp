#include "core/Stream.h"

namespace core {

Stream::~Stream() {}

} // namespace core
