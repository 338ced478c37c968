// movra-game: the game. It runs from a folder that holds Media/ and Sound/.

#include "WinMain.h"

#include <string>

int main(int argc, char** argv) {
    // The entry takes the arguments as one line, joined with spaces.
    std::string line;
    for (int i = 1; i < argc; ++i) {
        if (i > 1)
            line += ' ';
        line += argv[i];
    }
    return WinMain(nullptr, nullptr, &line[0], 1);
}
