// The pool the game needs: the game started as the program starts it (every screen
// made and loaded, and the credits' and the ending's scene, which their screens hold),
// then one level of each theme entered and run for three seconds, on a window. The
// pool's peak is printed, with what stays in use after each level; it must fit the
// program's 20 MiB pool, and the figure is compared with the goal of 16 MiB.

#include "GameSettings.h"
#include "SceneLookup.h"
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

TEST(MemoryPeakTest, TheStartAndOneLevelOfEachThemeFitThePool) {
    PlayThrough::Options options;
    options.backend = PlayThrough::OPENGL;
    options.keepPool = true;
    PlayThrough play(options);
    play.Start();
    // Not built yet: the credits and the ending screen each load this scene at start.
    core::Ref<render::World> credits = LoadWorld(core::String("Misc/ending.m3g"));
    core::Ref<render::World> ending = LoadWorld(core::String("Misc/ending.m3g"));
    ASSERT_NE(nullptr, credits.get());
    ASSERT_NE(nullptr, ending.get());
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
    std::printf("pool peak: %d bytes (%.2f MiB) of %d; goal %d: %s\n", peak, peak / double(MIB), capacity,
                GOAL, peak <= GOAL ? "met" : "not met");
    EXPECT_LT(peak, capacity);
    credits = nullptr;
    ending = nullptr;
}

} // namespace
