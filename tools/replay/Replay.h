#pragma once

#include <string>
#include <vector>

// The keys held on every frame of a run of one level, from its entry at fixed steps of
// 1/60 s with the random numbers seeded at the entry, and what the run achieved. Kept as
// a text beside the level's source:
//
//     # comment
//     seed 1             the random seed of the level's entry
//     time 23450         the level time of the run at the finish, milliseconds
//     golden 1 0         the golden bones the run collects, in the map's order
//     keys
//     12 W               frames and the keys held on them: W, A, D and N, "-" for none
//     4 WAN
//     end
class Replay {
public:
    enum Key { KEY_W = 1, KEY_A = 2, KEY_D = 4, KEY_N = 8 };

    // The key codes of the game's input for each bit, in bit order.
    static const int KEY_CODES[4];
    static const char KEY_LETTERS[4];

    unsigned int seed = 1;
    int time = 0;
    std::vector<bool> golden;
    // One mask of Key bits a frame.
    std::vector<unsigned char> frames;

    // Throws std::runtime_error with "name:line: message".
    static Replay parse(const std::string& text, const std::string& name);
    std::string print(const std::string& comment) const;

    static std::string keyText(unsigned char mask);
};
