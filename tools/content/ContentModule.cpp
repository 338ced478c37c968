/*
 * Keeps the list of live modules: the constructor adds one, the destructor removes it, and all()
 * hands out a sorted copy.
 */
#include "ContentModule.h"

#include <algorithm>

namespace {

std::vector<ContentModule*>& registry() {
    // Built on first use, so static modules in different source files can register in whatever
    // order they are initialized.
    static std::vector<ContentModule*> modules;
    return modules;
}

} // namespace

ContentModule::ContentModule(const char* name) : name_(name) {
    registry().push_back(this);
}

ContentModule::~ContentModule() {
    auto& modules = registry();
    modules.erase(std::remove(modules.begin(), modules.end(), this), modules.end());
}

std::vector<ContentModule*> ContentModule::all() {
    std::vector<ContentModule*> modules = registry();
    std::sort(modules.begin(), modules.end(),
              [](const ContentModule* a, const ContentModule* b) { return a->name() < b->name(); });
    return modules;
}
