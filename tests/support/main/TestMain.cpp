// Test entry: sets the environment the test binaries expect, then runs GoogleTest.
#include <gtest/gtest.h>

#include <cstdlib>

#if defined(MOVRA_TEST_GL) && defined(MOVRA_SANITIZE)
// The X, GL and SDL libraries keep memory until exit.
extern "C" const char* __asan_default_options() {
    return "detect_leaks=0";
}
#endif

#ifdef MOVRA_SANITIZE
// SDL's start opens a D-Bus connection whose buffer libdbus keeps until exit.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libdbus-1.so\n";
}
#endif

int main(int argc, char** argv) {
    setenv("ALSOFT_DRIVERS", "null", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
#ifdef MOVRA_TEST_UNIT
    // Unit tests that need a window use SDL's offscreen driver, never the X server.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
#endif
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
