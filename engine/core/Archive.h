#pragma once

#include "core/Object.h"
#include "core/Ref.h"
#include "core/Stream.h"

namespace core {

class String;

// A source of named files. Open flags: READ (0) or WRITE (1); archives refuse
// other values.
class Archive : public Object {
public:
    enum { READ = 0, WRITE = 1 };

    ~Archive() override;
    virtual void openFile(Ref<Stream>& stream, const String& name, int flags) = 0;
    virtual bool exists(const String& name, int flags) = 0;
    virtual String getName() = 0;
    // Puts the file source in the place of target in one step (saving through
    // a temporary file). Archives that cannot do so throw core::IOException.
    virtual void replaceFile(const String& source, const String& target);
    // Removes the file; false when there was none. Archives that cannot throw
    // core::IOException.
    virtual bool removeFile(const String& name);
};

} // namespace core
