/*
 * Builds a Settings object without starting the engine and pins each default that a program gets
 * when it sets nothing itself, so a changed default fails here before it shows up as different
 * behaviour at start.
 */
#include "framework/Settings.h"

#include <gtest/gtest.h>

namespace {

TEST(SettingsTest, ConstructorAppliesTheEngineDefaults) {
    framework::Settings settings;

    EXPECT_STREQ("MemoryManager", settings.memoryManagerName);
    EXPECT_EQ(nullptr, settings.allocHook);
    EXPECT_EQ(nullptr, settings.freeHook);
    EXPECT_EQ(nullptr, settings.poolAllocHook);
    // In bytes; the memory manager reports this same size in its start line.
    EXPECT_EQ(10240000, settings.poolSize);

    const HAL::DisplayDescriptor& display = settings.display;
    EXPECT_EQ(nullptr, display.window);
    EXPECT_EQ(nullptr, display.dc);
    EXPECT_EQ(0, display.x);
    EXPECT_EQ(0, display.y);
    // A size of -1 means that no window is wanted: an engine started with these defaults has no
    // display.
    EXPECT_EQ(-1, display.width);
    EXPECT_EQ(-1, display.height);
    EXPECT_EQ(32, display.bitsPerPixel);
    EXPECT_STREQ("Movra3D application", display.title);
    EXPECT_EQ(1, display.windowedMode);
    EXPECT_TRUE(display.showCursor);

    const framework::RendererSettings& renderer = settings.renderer;
    EXPECT_EQ(nullptr, renderer.swapBuffersCallback);
    EXPECT_EQ(nullptr, renderer.makeCurrentCallback);
    EXPECT_EQ(nullptr, renderer.createContextCallback);
    EXPECT_EQ(nullptr, renderer.destroyContextCallback);
    EXPECT_EQ(nullptr, renderer.setSwapIntervalCallback);
    EXPECT_EQ(6, renderer.batcherCount);
    EXPECT_EQ(1024, renderer.dynamicBufferReserve);
    EXPECT_EQ(5, renderer.batcherShift);
    EXPECT_TRUE(renderer.showStatistics);
    EXPECT_TRUE(renderer.logFps);
    EXPECT_TRUE(renderer.defaultLight);
    EXPECT_TRUE(renderer.lighting);
    EXPECT_TRUE(renderer.texturing);
    EXPECT_TRUE(renderer.vertexColors);
    EXPECT_FALSE(renderer.batcherFlags[0]);
    EXPECT_FALSE(renderer.batcherFlags[1]);
    EXPECT_FALSE(renderer.batcherFlags[2]);
    EXPECT_TRUE(renderer.batcherFlags[3]);
    EXPECT_FALSE(renderer.forceMipmaps);

    const core::SystemSettings& system = settings.system;
    // Goes over the whole array, so no slot is left uninitialised, although argc is 0.
    for (char* word : system.argv)
        EXPECT_EQ(nullptr, word);
    // Zero turns both timing rules off: the elapsed time goes to one update, and no pass is held
    // back for coming too early.
    EXPECT_EQ(0.0f, system.fixedStep);
    EXPECT_EQ(0.0f, system.minFrameTime);
    EXPECT_EQ(0, system.argc);
    // With the console on, the start adds the two lowest bits, so this default gives a level mask
    // of 15.
    EXPECT_EQ(12, system.debugMask);
    // In milliseconds. Being above 0, it leaves sleep mode on by default.
    EXPECT_EQ(100, system.sleepTime);
    EXPECT_FALSE(system.flipStatistics);
    EXPECT_TRUE(system.console);
    EXPECT_TRUE(system.releaseUploadedData);

    EXPECT_EQ(0, settings.desktopWidth);
    EXPECT_EQ(0, settings.desktopHeight);
    // Pins the width of the two fields at 2 bytes, so changing their type fails here even if the
    // value stays 0.
    EXPECT_EQ(2u, sizeof settings.desktopWidth);
    EXPECT_EQ(2u, sizeof settings.desktopHeight);
}

} // namespace
