#pragma once

#include <string>
#include <vector>

class ContentOutput;

// One kind of content the tool makes. Each module defines one static instance of
// its class; the constructor registers it, and the tool runs every module by name.
class ContentModule {
public:
    explicit ContentModule(const char* name);
    virtual ~ContentModule();

    ContentModule(const ContentModule&) = delete;
    ContentModule& operator=(const ContentModule&) = delete;

    const std::string& name() const { return name_; }

    // Writes the module's files through the output; throws std::exception on failure.
    virtual void make(ContentOutput& out) = 0;

    // Every registered module, sorted by name.
    static std::vector<ContentModule*> all();

private:
    std::string name_;
};
