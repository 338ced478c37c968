// The pool the game needs: the game started as the program starts it (every screen made
// and loaded: the title scene, the menus, the credits and the ending), then one level of
// each theme entered and run for three seconds, on a window. The pool's peak is printed,
// with what stays in use after each level; it must leave 4 of the 20 MiB free.

#include "GameSettings.h"
#include "core/MemoryManager.h"
#include "support/game/PlayThrough.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {

using movra_test::PlayThrough;

const int MIB = 1024 * 1024;
const int GOAL = 16 * MIB;

void print(const char* what, const PlayThrough& play) {
    std::printf("%s: %.2f MiB in use, peak %.2f MiB\n", what,
                core::MemoryManager::get()->usedBytes / double(MIB), play.PoolPeak() / double(MIB));
}

TEST(MemoryPeakTest, TheStartAndOneLevelOfEachThemeStayWithinSixteenMebibytes) {
    PlayThrough::Options options;
    options.backend = PlayThrough::OPENGL;
    options.keepPool = true;
    PlayThrough play(options);
    play.Start();
    print("after the start", play);

    LevelInfo& levels = play.Levels();
    for (int theme = 1; theme <= 5; ++theme) {
        int index = 0;
        while (index < levels.firstMissingLevel - 1 && levels.themes[index] != theme)
            ++index;
        ASSERT_LT(index, levels.firstMissingLevel - 1) << "a level of theme " << theme;
        play.EnterLevel(index);
        play.Run(180, {{'W', 5, 10}});
        char what[64];
        std::snprintf(what, sizeof what, "level %d (theme %d)", index + 1, theme);
        print(what, play);
    }

    const int peak = play.PoolPeak();
    const int capacity = core::MemoryManager::get()->capacity;
    std::printf("pool peak: %d bytes (%.2f MiB) of %d\n", peak, peak / double(MIB), capacity);
    EXPECT_LE(peak, GOAL);
}

} // namespace
