/*
 * Checks that new and delete on core::Object subclasses go through the memory manager, using its
 * liveBlocks counter and the captured log as evidence. A tag passed to new appears in the log, and
 * an untagged new gets a default one. The failure tests cover a throwing constructor, a block too
 * large for the pool, and a delete whose block cannot be freed.
 */
#include "core/Object.h"
#include "core/Debug.h"
#include "core/MemoryManager.h"
#include "core/MemoryManagerException.h"
#include "support/EngineFixture.h"
#include "support/LogCapture.h"

#include <stdexcept>
#include <string>
#include <vector>

namespace {

class Probe : public core::Object {
public:
    explicit Probe(bool fail = false) {
        if (fail)
            throw std::runtime_error("constructor failed");
    }
    int payload[4] = {};
};

class ObjectPool : public movra_test::PoolFixture {
protected:
    ObjectPool() : PoolFixture(4096) {}
};

TEST_F(ObjectPool, NewAndDeleteGoThroughThePoolWithTheirTags) {
    debug->levelMask = 0xC00000;
    movra_test::LogCapture log;
    Probe* plain = new Probe();
    EXPECT_EQ(0, plain->refCount);
    Probe* tagged = new ("render::Fog::duplicate", 123) Probe();
    EXPECT_EQ(2, memoryManager->liveBlocks);
    delete tagged;
    delete plain;
    EXPECT_EQ(0, memoryManager->liveBlocks);
    std::vector<std::string> writes = log.writes();
    // The two allocations are logged first, in order, and the deletes follow from index 2. Delete
    // uses its own tag even for the object created with a caller's tag.
    ASSERT_GE(writes.size(), 4u);
    EXPECT_NE(std::string::npos, writes[0].find("(core::Object::operator new(25))"));
    EXPECT_NE(std::string::npos, writes[1].find("(render::Fog::duplicate(123))"));
    EXPECT_NE(std::string::npos, writes[2].find("(core::Object::operator delete(54))"));
}

TEST_F(ObjectPool, ConstructorThatThrowsFreesTheBlockWithTheCallersTag) {
    debug->levelMask = 0x800000;
    movra_test::LogCapture log;
    // The block is allocated before the constructor throws, so the language calls the operator
    // delete that matches the tagged new. Without that overload the block would stay live.
    EXPECT_THROW(new ("game::Level::LoadLevel", 7) Probe(true), std::runtime_error);
    EXPECT_EQ(0, memoryManager->liveBlocks);
    EXPECT_EQ(1, memoryManager->allocationCount);
    ASSERT_FALSE(log.writes().empty());
    EXPECT_NE(std::string::npos, log.writes()[0].find("(game::Level::LoadLevel(7))"));
}

class Huge : public core::Object {
public:
    // This array alone is twice the 4096 given to the pool fixture.
    char data[8192];
};

TEST_F(ObjectPool, NewThrowsWhenThePoolIsFull) {
    EXPECT_THROW(new Huge(), core::MemoryManagerException);
    EXPECT_THROW(new ("test", 1) Huge(), core::MemoryManagerException);
    EXPECT_EQ(0, memoryManager->liveBlocks);
}

TEST_F(ObjectPool, DeleteThatCannotFreeLogsInsteadOfThrowing) {
    void* block = memoryManager->hwMemAlloc(8, "test", 1);
    // Keeps the address whatever free does to the pointer it is handed, so the same block can be
    // released a second time below.
    void* copy = block;
    memoryManager->free(&block, "test", 2);
    movra_test::LogCapture log;
    // A deallocation function is noexcept by default, so an escaping exception would end the
    // program; the failure is logged instead.
    EXPECT_NO_THROW(core::Object::operator delete(copy));
    EXPECT_EQ((std::vector<std::string>{" ERROR  |", "Memory manager error (MemoryManager:free failed)\n"}),
              log.writes());
    EXPECT_NO_THROW(core::Object::operator delete(nullptr));
}

} // namespace
