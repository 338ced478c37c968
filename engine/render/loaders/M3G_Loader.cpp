#include "render/loaders/M3G_Loader.h"

#include "core/Debug.h"
#include "core/IOException.h"
#include "core/String.h"

namespace render {

void M3G_Loader::parseError(const char* message) {
    const char* text = message ? message : "";
    core::Debug::log(1, "Parse error: \"%s\"\n", text);
    throw core::IOException(text, core::String());
}

void M3G_Loader::parseWarning(const char* message) {
    core::Debug::log(2, "Parse warning: \"%s\"\n", message ? message : "");
}

} // namespace render
