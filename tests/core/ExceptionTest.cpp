/*
 * Checks that the engine's exceptions own copies of their texts and that the subclasses can be
 * thrown by value and caught through the base class. The tests change or delete the source of a
 * text first and read the exception afterwards, so a shared pointer would show.
 */
#include "core/MemoryManagerException.h"
#include "core/Movra3DException.h"
#include "hal/HALException.h"
#include "render/ArithmeticException.h"

#include <gtest/gtest.h>

namespace {

TEST(Movra3DException, SetCopiesTheTextsAndKeepsNullsNull) {
    char file[] = "Camera.cpp";
    Movra3DException e;
    e.set(file, nullptr, 12, "projection");
    // Changing the caller's buffer after set tells a copy from a stored pointer.
    file[0] = 'X';
    EXPECT_STREQ("Camera.cpp", e.file);
    EXPECT_EQ(nullptr, e.function);
    EXPECT_STREQ("projection", e.message);
    EXPECT_EQ(12, e.line);
    e.set(nullptr, "f", 0, nullptr);
    EXPECT_EQ(nullptr, e.file);
    EXPECT_STREQ("f", e.function);
    EXPECT_EQ(nullptr, e.message);
    // The arguments point into the exception itself, so set must copy them before it frees the old
    // texts.
    e.set(e.file, e.function, 1, e.function); // its own texts
    EXPECT_STREQ("f", e.message);
}

TEST(Movra3DException, CopyOwnsItsTexts) {
    Movra3DException* source = new Movra3DException();
    source->set("UNKNOWN", "UNKNOWN", 0, "message");
    Movra3DException copy(*source);
    Movra3DException assigned;
    assigned = *source;
    delete source;
    EXPECT_STREQ("message", copy.message);
    EXPECT_STREQ("UNKNOWN", copy.file);
    EXPECT_STREQ("message", assigned.message);
}

template <class E> void expectThrownByValue(const char* message) {
    try {
        throw E(message);
    } catch (const Movra3DException& e) {
        // The cast succeeds only if the reference still refers to the full subclass object, not to
        // a sliced base.
        EXPECT_NE(nullptr, dynamic_cast<const E*>(&e));
        EXPECT_STREQ(message, e.message);
        EXPECT_STREQ("UNKNOWN", e.file);
        EXPECT_STREQ("UNKNOWN", e.function);
        EXPECT_EQ(0, e.line);
    }
}

TEST(Movra3DException, SubclassesCarryTheThrowConvention) {
    expectThrownByValue<core::MemoryManagerException>("MemoryManager: memory full");
    expectThrownByValue<HAL::HALException>(
        "Display constructor can not init a display because title length is 0");
    expectThrownByValue<render::ArithmeticException>("division by zero");
}

} // namespace
