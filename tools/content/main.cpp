// Makes the game's content: every image, scene, map, level description, font and
// sound, written into a Media/ and a Sound/ folder from the source data kept here.
//
//     movra-content --media DIR --sound DIR --data DIR [--only MODULE]...

#include "ContentModule.h"
#include "ContentOutput.h"

#include <cstring>
#include <exception>
#include <iostream>
#include <set>
#include <string>

int main(int argc, char** argv) {
    std::string media, sound, data;
    std::set<std::string> only;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--media"))
            media = argv[i + 1];
        else if (!std::strcmp(argv[i], "--sound"))
            sound = argv[i + 1];
        else if (!std::strcmp(argv[i], "--data"))
            data = argv[i + 1];
        else if (!std::strcmp(argv[i], "--only"))
            only.insert(argv[i + 1]);
        else {
            std::cerr << "movra-content: unknown option " << argv[i] << "\n";
            return 2;
        }
    }
    if (media.empty() || sound.empty() || data.empty()) {
        std::cerr << "usage: movra-content --media DIR --sound DIR --data DIR [--only MODULE]...\n";
        return 2;
    }
    ContentOutput out(media, sound, data);
    for (ContentModule* module : ContentModule::all()) {
        if (!only.empty() && !only.count(module->name()))
            continue;
        try {
            module->make(out);
        } catch (const std::exception& e) {
            std::cerr << "movra-content: " << module->name() << ": " << e.what() << "\n";
            return 1;
        }
    }
    try {
        out.checkNoNameInBoth();
    } catch (const std::exception& e) {
        std::cerr << "movra-content: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
