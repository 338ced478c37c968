/*
 * Checks the pool allocator down to block offsets, log lines and error texts. The pool is a row of
 * blocks, each with a 16-byte header in front of its memory; free blocks form a list in address
 * order, linked by offsets from the pool's start. hwMemAlloc takes a block from that list or
 * splits one, and free puts it back and merges it with free neighbours. Most tests compare the
 * complete free list after each step, so a lost byte or broken link shows at once. The remaining
 * ones cover pool setup and the hooks that replace the pool.
 */
#include "core/MemoryManager.h"
#include "core/Debug.h"
#include "core/EngineGlobals.h"
#include "core/MemoryManagerException.h"
#include "core/Object.h"
#include "support/EngineFixture.h"
#include "support/LogCapture.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

using core::MemoryManager;
using core::MemoryManagerException;

namespace {

typedef MemoryManager::BlockHeader Header;

// A small pool: 1024 bytes of block area.
class SmallPool : public movra_test::PoolFixture {
protected:
    SmallPool() : PoolFixture(1024) {}

    // The tag and the number 1 show up in log lines as "test(1)"; release uses 2 in the same way.
    void* alloc(long long size) { return memoryManager->hwMemAlloc(size, "test", 1); }
    // The manager sets the pointer it is given to null, but here that is the parameter. The test's
    // own variable keeps its old address and can be compared or freed again later.
    void release(void* pointer) { memoryManager->free(&pointer, "test", 2); }
    uint32_t offsetOf(void* pointer) {
        // The header starts 16 bytes before the address the caller gets.
        return memoryManager->offsetOf(reinterpret_cast<Header*>(static_cast<unsigned char*>(pointer) - 16));
    }
    int blockSize(void* pointer) {
        return reinterpret_cast<Header*>(static_cast<unsigned char*>(pointer) - 16)->size;
    }
    // The first block starts 16 bytes into the pool, behind a leading marker.
    unsigned char* pool() { return reinterpret_cast<unsigned char*>(memoryManager->firstBlock) - 16; }

    // Free blocks as (offset, size), walked forward; checks the back links.
    std::vector<std::pair<uint32_t, int>> freeBlocks() {
        std::vector<std::pair<uint32_t, int>> blocks;
        uint32_t prev = 0;
        // Offset 0 stands for no block. It can't be a real one, since the first block has offset
        // 16, so it ends the list in both directions.
        for (Header* b = memoryManager->freeList; b; b = memoryManager->blockAt(b->next)) {
            EXPECT_EQ(prev, b->prev);
            prev = memoryManager->offsetOf(b);
            blocks.emplace_back(prev, b->size);
        }
        return blocks;
    }
    typedef std::vector<std::pair<uint32_t, int>> Blocks;
};

void* poolOf(int bytes) {
    return std::malloc(static_cast<size_t>(bytes));
}

TEST(MemoryManagerPool, CapacityIsThePoolSizeRoundedDownToSixteen) {
    // Sizes that are no multiple of 16 lose their tail: 31 gives 16. A pool of size 0 is valid and
    // has its markers but no usable bytes.
    struct Case {
        int poolSize;
        int capacity;
    } cases[] = {{0, 0}, {17, 16}, {31, 16}, {10240000, 10240000}, {20971520, 20971520}};
    for (const Case& c : cases) {
        MemoryManager manager;
        manager.init(c.poolSize, "MemoryManager", nullptr, nullptr, &poolOf);
        unsigned char* pool = reinterpret_cast<unsigned char*>(manager.firstBlock) - 16;
        EXPECT_EQ(c.capacity, manager.capacity) << c.poolSize;
        EXPECT_EQ(c.capacity, manager.freeBytes) << c.poolSize;
        // The end marker follows directly on the block area: 16 bytes of leading marker, then the
        // capacity.
        EXPECT_EQ(pool + 16 + c.capacity, reinterpret_cast<unsigned char*>(manager.endMarker));
        EXPECT_EQ(MemoryManager::BLOCK_MAGIC, *reinterpret_cast<uint32_t*>(pool));
        EXPECT_EQ(MemoryManager::BLOCK_MAGIC, manager.endMarker->magic);
        EXPECT_EQ(c.capacity, manager.firstBlock->size);
        EXPECT_EQ(manager.firstBlock, manager.freeList);
        // The pool came from malloc through poolOf, and the test gives it back at its true start,
        // not at the first block.
        std::free(pool);
    }
}

void* noPool(int) {
    return nullptr;
}

TEST(MemoryManagerPool, PoolThatCannotBeAllocatedThrows) {
    // A negative size must end in the same exception as a pool that can't be allocated.
    for (int size : {100, -16}) {
        MemoryManager manager;
        try {
            manager.init(size, "MemoryManager", nullptr, nullptr, &noPool);
            FAIL() << "no exception for " << size;
        } catch (const MemoryManagerException& e) {
            EXPECT_STREQ("MemoryManager:init failed. can not alloc memory pool.", e.message);
            EXPECT_STREQ("UNKNOWN", e.file);
            EXPECT_EQ(0, e.line);
        }
    }
}

TEST_F(SmallPool, RequestsAreRoundedToBlocksWithTheirHeader) {
    struct Case {
        int request;
        int block;
    } cases[] = {{0, 16}, {1, 32}, {12, 32}, {16, 32}, {17, 48}, {32, 48}, {33, 64}};
    // The block size is the request plus 16, rounded up to 16: 17 + 16 = 33 gives 48. The pool is
    // empty again after each row, so each row gets the same address, pool + 16 of marker + 16 of
    // header.
    for (const Case& c : cases) {
        void* p = alloc(c.request);
        EXPECT_EQ(pool() + 32, p) << c.request;
        EXPECT_EQ(c.block, blockSize(p)) << c.request;
        EXPECT_EQ(c.block, memoryManager->usedBytes);
        EXPECT_EQ(1024 - c.block, memoryManager->freeBytes);
        EXPECT_EQ(1, memoryManager->liveBlocks);
        Header* h = reinterpret_cast<Header*>(static_cast<unsigned char*>(p) - 16);
        EXPECT_EQ(16u + c.block, h->next) << "allocated block points past its end";
        EXPECT_EQ(0u, h->prev);
        release(p);
        EXPECT_EQ((Blocks{{16, 1024}}), freeBlocks());
    }
    // The allocation count grows with each request and does not fall on free. The peak of 64 comes
    // from the last row, the largest block.
    EXPECT_EQ(7, memoryManager->allocationCount);
    EXPECT_EQ(0, memoryManager->liveBlocks);
    EXPECT_EQ(64, memoryManager->peak);
}

TEST_F(SmallPool, FreeBlockOfExactlyTheSizeIsTakenWhole) {
    void* a = alloc(16); // 32-byte block
    // A request of 0 still takes a block of 16 bytes, the header alone. It keeps the freed block
    // from merging with the rest of the pool.
    void* guard = alloc(0);
    release(a);
    // The block at 16 is free, the guard lies at 48, and the rest starts at 64 with 1024 - 48 =
    // 976 bytes.
    EXPECT_EQ((Blocks{{16, 32}, {64, 976}}), freeBlocks());
    void* b = alloc(16);
    EXPECT_EQ(a, b);
    EXPECT_EQ((Blocks{{64, 976}}), freeBlocks());
    release(b);
    release(guard);
}

TEST_F(SmallPool, BlockTooSmallToSplitIsPassedOver) {
    void* a = alloc(32); // 48-byte block
    void* guard = alloc(0);
    release(a);
    // 20 bytes: 36 with the header, 48 rounded; 48 is neither exact nor splittable.
    void* b = alloc(20);
    EXPECT_EQ(80u, offsetOf(b));
    // The 48-byte block stays in the list untouched, and the request is cut from the rest: 80 + 48
    // = 128.
    EXPECT_EQ((Blocks{{16, 48}, {128, 912}}), freeBlocks());
    // 32 bytes need exactly 48 and take the passed-over block.
    void* c = alloc(32);
    EXPECT_EQ(a, c);
    release(b);
    release(c);
    release(guard);
    EXPECT_EQ((Blocks{{16, 1024}}), freeBlocks());
}

TEST_F(SmallPool, FreeingFirstThirdSecondMergesIntoOneBlock) {
    void* a = alloc(16);
    void* b = alloc(16);
    void* c = alloc(16);
    // The blocks lie at 0x10, 0x30 and 0x50, with 928 free bytes from 0x70. Freeing the first
    // merges nothing, the third joins the rest, and the second closes the gap on both sides, which
    // logs two merges and the double connection.
    debug->levelMask = 0x200000; // merges only, no allocation or free lines
    movra_test::LogCapture log;
    release(a);
    EXPECT_TRUE(log.writes().empty());
    release(c);
    release(b);
    EXPECT_EQ((std::vector<std::string>{
                  "MemoryManager: connect blocks first (0x50) -> next (0x70) (new size:32 + 928 = 960)\n",
                  "MemoryManager: connect blocks first (0x10) -> next (0x30) (new size:32 + 32 = 64)\n",
                  "MemoryManager: connect blocks first (0x10) -> next (0x50) (new size:64 + 960 = 1024)\n",
                  "MemoryManager: double connection!!\n"}),
              log.writes());
    EXPECT_EQ((Blocks{{16, 1024}}), freeBlocks());
    EXPECT_EQ(1024, memoryManager->freeBytes);
    EXPECT_EQ(0, memoryManager->usedBytes);
}

TEST_F(SmallPool, FreeingIntoAnEmptyListAndAboveTheLastFreeBlock) {
    void* a = alloc(16);
    // 976 + 16 = 992 bytes, all that is left beside the first block, so the free list becomes
    // empty.
    void* b = alloc(976); // exactly the rest
    EXPECT_TRUE(freeBlocks().empty());
    EXPECT_EQ(0, memoryManager->freeBytes);
    release(a);
    EXPECT_EQ((Blocks{{16, 32}}), freeBlocks());
    debug->levelMask = 0x800000;
    movra_test::LogCapture log;
    // The block lies above the last free one and is absorbed by it, so the merged block keeps the
    // lower offset.
    release(b);
    EXPECT_EQ((std::vector<std::string>{
                  "MemoryManager: free 992 bytes (test(2)) 0x30\n",
                  "MemoryManager: connect blocks first (0x10) -> next (0x30) (new size:32 + 992 = 1024)\n"}),
              log.writes());
    EXPECT_EQ((Blocks{{16, 1024}}), freeBlocks());
}

TEST_F(SmallPool, FreeingBelowTheLowestFreeBlockJoinsIt) {
    void* a = alloc(16);
    void* b = alloc(16);
    void* c = alloc(16);
    release(b); // between a and c: alone
    // Both neighbours are in use, so the block stays alone in front of the rest.
    EXPECT_EQ((Blocks{{48, 32}, {112, 928}}), freeBlocks());
    // The new head takes in the old one: 16 + 32 = 48 is exactly where the old head starts, giving
    // one block of 64 bytes.
    release(a); // below the head, touching it
    EXPECT_EQ((Blocks{{16, 64}, {112, 928}}), freeBlocks());
    release(c);
    EXPECT_EQ((Blocks{{16, 1024}}), freeBlocks());
}

TEST_F(SmallPool, AllocationAndFreeAreLoggedWithTagLineAndOffset) {
    debug->levelMask = 0xC00000;
    movra_test::LogCapture log;
    // 5 + 16 = 21 is rounded to 32, and the log reports this block size, not the request.
    void* p = memoryManager->hwMemAlloc(5, "render::Image2D::allocNewRawImage", 77);
    // Keeps the freed block away from the rest; otherwise the free below would also log a merge.
    void* guard = memoryManager->hwMemAlloc(0, "guard", 3);
    EXPECT_EQ((std::vector<std::string>{
                  "MemoryManager: allocate 32 bytes (render::Image2D::allocNewRawImage(77)) 0x10\n",
                  "MemoryManager: allocate 16 bytes (guard(3)) 0x30\n"}),
              log.writes());
    log.clear();
    memoryManager->free(&p, "render::Image2D::~Image2D", 88);
    // A successful free clears the caller's pointer.
    EXPECT_EQ(nullptr, p);
    EXPECT_EQ(
        (std::vector<std::string>{"MemoryManager: free 32 bytes (render::Image2D::~Image2D(88)) 0x10\n"}),
        log.writes());
    release(guard);
}

TEST_F(SmallPool, PeakKeepsTheHighestUse) {
    void* a = alloc(16);
    void* b = alloc(16);
    release(a);
    EXPECT_EQ(32, memoryManager->usedBytes);
    EXPECT_EQ(64, memoryManager->peak);
    EXPECT_EQ(2, memoryManager->allocationCount);
    release(b);
    EXPECT_EQ(64, memoryManager->peak);
}

TEST_F(SmallPool, FreeingTwiceThrowsAndLeavesThePoolAlone) {
    void* a = alloc(16);
    void* guard = alloc(16);
    // Passed straight to free, unlike with release, so the test can see what a failed free does to
    // the caller's pointer.
    void* copy = a;
    release(a);
    Blocks before = freeBlocks();
    try {
        memoryManager->free(&copy, "test", 3);
        FAIL() << "second free accepted";
    } catch (const MemoryManagerException& e) {
        EXPECT_STREQ("MemoryManager:free failed", e.message);
    }
    EXPECT_EQ(a, copy) << "the caller's pointer keeps its value";
    // The failure must come before any change: the list, the live count and the used bytes are all
    // as they were.
    EXPECT_EQ(before, freeBlocks());
    EXPECT_EQ(1, memoryManager->liveBlocks);
    EXPECT_EQ(32, memoryManager->usedBytes);
    release(guard);
}

TEST_F(SmallPool, FreeingABlockAlreadyMergedIntoAFreeBlockThrows) {
    void* a = alloc(16);
    void* b = alloc(16);
    void* staleB = b;
    void* staleA = a;
    release(b); // joins the rest
    // The order matters: b joins the rest first, then a takes in the result. One free block
    // remains, and the address of b no longer starts any block.
    release(a); // absorbs b: b's old header now lies inside a free block
    // The header bytes of b may still be in memory, so free must not accept an address merely
    // because something like a header lies in front of it.
    for (void* stale : {staleB, staleA}) {
        EXPECT_THROW(memoryManager->free(&stale, "test", 4), MemoryManagerException);
        EXPECT_EQ((Blocks{{16, 1024}}), freeBlocks());
    }
    EXPECT_EQ(0, memoryManager->liveBlocks);
}

TEST_F(SmallPool, FreeingAPointerOutsideThePoolThrows) {
    alignas(16) unsigned char local[64] = {};
    // Aligned and with readable zero bytes in front, but not in the pool.
    void* outside = local + 16;
    // Inside the pool, but 40 is no multiple of 16, so no block memory can start there.
    void* misaligned = pool() + 40;
    EXPECT_THROW(memoryManager->free(&outside, "test", 5), MemoryManagerException);
    EXPECT_THROW(memoryManager->free(&misaligned, "test", 5), MemoryManagerException);
    EXPECT_EQ((Blocks{{16, 1024}}), freeBlocks());
}

TEST_F(SmallPool, RequestOfTheCapacityLogsTooBigThenMemoryFullThenThrows) {
    movra_test::LogCapture log;
    try {
        // A request equal to the capacity can't fit, as the header needs 16 more bytes. It is
        // logged as too big with tag, number and size, and then takes the same path as a full
        // pool.
        memoryManager->hwMemAlloc(1024, "render::Graphics3D::createMesh", 9);
        FAIL() << "no exception";
    } catch (const MemoryManagerException& e) {
        EXPECT_STREQ("MemoryManager: memory full", e.message);
        EXPECT_STREQ("UNKNOWN", e.file);
        EXPECT_STREQ("UNKNOWN", e.function);
        EXPECT_EQ(0, e.line);
    }
    EXPECT_EQ((std::vector<std::string>{" ERROR  |",
                                        "hwMemAlloc failed (too big block size) "
                                        "FUNC:render::Graphics3D::createMesh LINE:9 (size = 1024)\n",
                                        " ERROR  |", " ** MEMORY FULL ** \n"}),
              log.writes());
    EXPECT_EQ(2, debug->errorCount);
}

TEST_F(SmallPool, RequestThatFitsNowhereLogsMemoryFullOnly) {
    // 500 + 16 = 516 is rounded to 528, which leaves 496 bytes, too few for a second block of that
    // size.
    void* a = alloc(500);
    movra_test::LogCapture log;
    EXPECT_THROW(alloc(500), MemoryManagerException);
    EXPECT_EQ((std::vector<std::string>{" ERROR  |", " ** MEMORY FULL ** \n"}), log.writes());
    EXPECT_EQ(1, memoryManager->liveBlocks);
    release(a);
}

TEST_F(SmallPool, NegativeAndOversizedRequestsAreRefusedLikeAFullPool) {
    struct Case {
        long long size;
        // The too-big message depends on the request without its header: 1009 is below the
        // capacity and logs just the full pool, though 1009 + 16 exceeds 1024.
        bool tooBig;
    } cases[] = {{-1, false},     {-16, false},      {INT_MIN, false}, {1009, false},
                 {INT_MAX, true}, {1LL << 32, true}, {LLONG_MAX, true}};
    for (const Case& c : cases) {
        movra_test::LogCapture log;
        EXPECT_THROW(alloc(c.size), MemoryManagerException) << c.size;
        std::vector<std::string> expected;
        if (c.tooBig)
            expected = {" ERROR  |",
                        "hwMemAlloc failed (too big block size) FUNC:test LINE:1 (size = 2147483647)\n"};
        expected.push_back(" ERROR  |");
        expected.push_back(" ** MEMORY FULL ** \n");
        EXPECT_EQ(expected, log.writes()) << c.size;
        EXPECT_EQ((Blocks{{16, 1024}}), freeBlocks());
        EXPECT_EQ(0, memoryManager->liveBlocks);
    }
    // The largest request that fits: the whole area, header included.
    void* all = alloc(1008);
    EXPECT_EQ(1024, blockSize(all));
    release(all);
}

// Global, because the hooks are plain function pointers and can't carry state of their own.
std::vector<int> hookedSizes;
std::vector<void*> hookedFrees;
void* recordingAlloc(int bytes) {
    hookedSizes.push_back(bytes);
    return std::malloc(static_cast<size_t>(bytes) + 1);
}
void recordingFree(void* pointer) {
    hookedFrees.push_back(pointer);
    std::free(pointer);
}

TEST_F(SmallPool, HooksReplaceThePoolAndBypassStatisticsAndLog) {
    MemoryManager hooked;
    globals->memoryManager = &hooked;
    // Sets every bit, so that missing log lines prove that hooked calls log nothing, not that they
    // were masked out.
    debug->levelMask = -1;
    movra_test::LogCapture log;
    hooked.init(1000, "hooked", &recordingAlloc, &recordingFree, nullptr);
    EXPECT_EQ(nullptr, hooked.firstBlock);
    // Drops whatever init may have passed to the hooks, so the checks see just the one allocation
    // and its free.
    hookedSizes.clear();
    hookedFrees.clear();
    void* p = hooked.hwMemAlloc(40, "test", 1);
    void* copy = p;
    hooked.free(&p, "test", 2);
    EXPECT_EQ(copy, p) << "a hooked free keeps the caller's pointer";
    EXPECT_EQ(std::vector<int>{40}, hookedSizes);
    EXPECT_EQ(std::vector<void*>{copy}, hookedFrees);
    EXPECT_EQ(0, hooked.liveBlocks);
    EXPECT_EQ(0, hooked.allocationCount);
    EXPECT_EQ(0, hooked.usedBytes);
    EXPECT_EQ(0, hooked.peak);
    EXPECT_EQ(0, hooked.capacity);
    EXPECT_EQ(std::vector<std::string>{"START: MemoryManager init\n"}, log.writes());
    EXPECT_THROW(hooked.hwMemAlloc(-1, "test", 3), MemoryManagerException);
    EXPECT_EQ(std::vector<int>{40}, hookedSizes) << "a negative request never reaches the hook";
    // The hooked manager is a local object, so the globals must point to the fixture's manager
    // again before it goes out of scope.
    globals->memoryManager = memoryManager;
}

TEST_F(SmallPool, InitLogsAtTheMemoryManagerLevel) {
    MemoryManager other;
    debug->levelMask = 0x10;
    movra_test::LogCapture log;
    other.init(64, "other", nullptr, nullptr, &poolOf);
    // With a pool, init logs a second line once the memory is there; with hooks there was just the
    // first.
    EXPECT_EQ(
        (std::vector<std::string>{"START: MemoryManager init\n", "START: MemoryManager pool allocated\n"}),
        log.writes());
    EXPECT_STREQ("other", other.name);
    std::free(reinterpret_cast<unsigned char*>(other.firstBlock) - 16);
}

} // namespace
