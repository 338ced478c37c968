/*
 * Serves allocations from one stretch of memory that init obtains and frames with a marker header
 * at each end. hwMemAlloc gets a block from findFreeBlock, which may split it, and unlinks it from
 * the free list; free checks the address, and insertFreeBlock puts the block back in address
 * order, merging neighbours through connectBlocks. Links between blocks are offsets, which blockAt
 * turns into pointers and offsetOf turns back. init must run before the first allocation, and
 * hooks given to it bypass the pool. No lock guards the list and the counters.
 */
#include "core/MemoryManager.h"

#include "core/Debug.h"
#include "core/EngineGlobals.h"
#include "core/MemoryManagerException.h"

#include <climits>
#include <cstdlib>
#include <cstring>

namespace core {

namespace {

// Pools stay allocated until the process ends. Each pool keeps the previous
// one's address in its start marker, so all of them stay reachable.
void* lastRetainedPool = nullptr;

// The old address goes to byte 8 of the start marker, over its next and prev fields, so magic and
// size stay intact.
void retainPool(unsigned char* pool) {
    std::memcpy(pool + 8, &lastRetainedPool, sizeof(void*));
    lastRetainedPool = pool;
}

} // namespace

MemoryManager::MemoryManager()
    : name(nullptr), firstBlock(nullptr), endMarker(nullptr), capacity(0), liveBlocks(0), allocationCount(0),
      freeList(nullptr), freeBytes(0), peak(0), usedBytes(0), allocHook(nullptr), freeHook(nullptr),
      poolAllocHook(nullptr) {}

MemoryManager::~MemoryManager() {}

MemoryManager* MemoryManager::get() {
    return engineGlobals ? engineGlobals->memoryManager : nullptr;
}

unsigned char* MemoryManager::poolBase() const {
    return reinterpret_cast<unsigned char*>(firstBlock) - HEADER_SIZE;
}

// The first block has offset 16, so no real block collides with the 0 used for null.
uint32_t MemoryManager::offsetOf(const BlockHeader* block) const {
    return block ? static_cast<uint32_t>(reinterpret_cast<const unsigned char*>(block) - poolBase()) : 0;
}

MemoryManager::BlockHeader* MemoryManager::blockAt(uint32_t offset) const {
    return offset ? reinterpret_cast<BlockHeader*>(poolBase() + offset) : nullptr;
}

uint32_t MemoryManager::endOf(const BlockHeader* block) const {
    return offsetOf(block) + static_cast<uint32_t>(block->size);
}

void MemoryManager::init(int poolSize, const char* managerName, AllocHook alloc, FreeHook freeFunction,
                         PoolAllocHook poolAlloc) {
    firstBlock = endMarker = freeList = nullptr;
    capacity = liveBlocks = allocationCount = freeBytes = peak = usedBytes = 0;
    name = managerName;
    allocHook = alloc;
    freeHook = freeFunction;
    poolAllocHook = poolAlloc;
    Debug::log(Debug::LEVEL_MEMORY, "START: MemoryManager init\n");
    // With an allocation hook there is no pool, and firstBlock stays null.
    if (allocHook)
        return;

    const char* failed = "MemoryManager:init failed. can not alloc memory pool.";
    if (poolSize < 0)
        throw MemoryManagerException(failed);
    // Rounds down to whole 16-byte units and adds two for the markers: 100 gives (6 + 2) * 16 =
    // 128 bytes, 96 of them for blocks. The sum is 64-bit because a poolSize near INT_MAX would
    // overflow an int.
    long long total = (static_cast<long long>(poolSize) / 16 + 2) * 16;
    void* memory = nullptr;
    if (poolAllocHook) {
        if (total > INT_MAX)
            throw MemoryManagerException(failed);
        memory = poolAllocHook(static_cast<int>(total));
    } else {
        memory = std::malloc(static_cast<size_t>(total));
    }
    if (!memory)
        throw MemoryManagerException(failed);

    unsigned char* pool = static_cast<unsigned char*>(memory);
    std::memset(pool, 0, static_cast<size_t>(total));
    capacity = freeBytes = static_cast<int>(total - 32);
    firstBlock = reinterpret_cast<BlockHeader*>(pool + HEADER_SIZE);
    endMarker = reinterpret_cast<BlockHeader*>(pool + total - HEADER_SIZE);
    reinterpret_cast<BlockHeader*>(pool)->magic = BLOCK_MAGIC;
    endMarker->magic = BLOCK_MAGIC;
    firstBlock->magic = BLOCK_MAGIC;
    // The whole area starts as one free block. A poolSize below 16 leaves a capacity of 0, and
    // firstBlock and endMarker are then the same header.
    firstBlock->size = capacity;
    firstBlock->next = firstBlock->prev = 0;
    freeList = firstBlock;
    if (!poolAllocHook)
        retainPool(pool);
    Debug::log(Debug::LEVEL_MEMORY, "START: MemoryManager pool allocated\n");
}

void MemoryManager::memoryFull() {
    Debug::log(Debug::LEVEL_ERROR, " ** MEMORY FULL ** \n");
    throw MemoryManagerException("MemoryManager: memory full");
}

void* MemoryManager::hwMemAlloc(long long size, const char* tag, int line) {
    if (allocHook) {
        if (size < 0 || size > INT_MAX)
            memoryFull();
        return allocHook(static_cast<int>(size));
    }
    // This only logs; the throw comes from findFreeBlock, since the added header makes even a
    // request equal to capacity too large.
    if (size >= capacity)
        Debug::log(Debug::LEVEL_ERROR, "hwMemAlloc failed (too big block size) FUNC:%s LINE:%d (size = %d)\n",
                   tag, line, size > INT_MAX ? INT_MAX : static_cast<int>(size));

    BlockHeader* block = findFreeBlock(size);
    // The block is still linked as free here, so it must leave the list before next and prev take
    // their allocated meaning.
    unlink(block);
    block->next = endOf(block);
    block->prev = 0;
    Debug::log(Debug::LEVEL_ALLOCATIONS, "MemoryManager: allocate %d bytes (%s(%d)) 0x%X\n", block->size, tag,
               line, offsetOf(block));

    ++liveBlocks;
    // Sizes count header and rounding, so usedBytes + freeBytes stays equal to capacity.
    usedBytes += block->size;
    freeBytes -= block->size;
    if (usedBytes >= peak)
        peak = usedBytes;
    ++allocationCount;
    return reinterpret_cast<unsigned char*>(block) + HEADER_SIZE;
}

void MemoryManager::unlink(BlockHeader* block) {
    BlockHeader* prev = blockAt(block->prev);
    BlockHeader* next = blockAt(block->next);
    if (prev)
        prev->next = block->next;
    else
        freeList = next;
    if (next)
        next->prev = block->prev;
}

MemoryManager::BlockHeader* MemoryManager::findFreeBlock(long long size) {
    // A negative request, or one larger than the pool, fits nowhere.
    if (size < 0 || size > capacity || !firstBlock)
        memoryFull();
    // s is the request plus header rounded up to 4, t is s rounded up to 16: 20 bytes give s = 36
    // and t = 48, 16 bytes give 32 for both.
    long long s = (size + HEADER_SIZE + 3) & ~3LL;
    long long t = (s + 15) & ~15LL;

    for (BlockHeader* b = freeList; b; b = blockAt(b->next)) {
        if (b->size == s)
            return b;
        // The rest must keep at least 32 bytes, a header and 16 for data. With t = 32, a 64-byte
        // block is split into 32 and 32, while a 48-byte one is passed over.
        if (b->size > t + 16) {
            // Hand out the lower part; the rest stays free in its place.
            BlockHeader* rest = reinterpret_cast<BlockHeader*>(reinterpret_cast<unsigned char*>(b) + t);
            rest->magic = BLOCK_MAGIC;
            rest->size = b->size - static_cast<int32_t>(t);
            rest->prev = offsetOf(b);
            rest->next = b->next;
            if (BlockHeader* next = blockAt(b->next))
                next->prev = offsetOf(rest);
            // b's next and size may change only now that the rest has taken over the old values.
            b->next = offsetOf(rest);
            b->size = static_cast<int32_t>(t);
            return b;
        }
    }
    memoryFull();
}

void MemoryManager::free(void** pointer, const char* tag, int line) {
    // The hook gets the address by value; *pointer and the counters stay as they are.
    if (freeHook) {
        freeHook(*pointer);
        return;
    }
    const char* failed = "MemoryManager:free failed";
    if (!firstBlock)
        throw MemoryManagerException(failed);

    // Only a block of the block area, on the 16-byte grid, can be freed.
    unsigned char* address = static_cast<unsigned char*>(*pointer);
    unsigned char* area = reinterpret_cast<unsigned char*>(firstBlock);
    unsigned char* areaEnd = reinterpret_cast<unsigned char*>(endMarker);
    // An address equal to areaEnd is accepted because a zero-byte request takes a block of 16, all
    // header, which can be the last one in the pool.
    if (!address || address < area + HEADER_SIZE || address > areaEnd || (address - area) % 16 != 0)
        throw MemoryManagerException(failed);
    BlockHeader* block = reinterpret_cast<BlockHeader*>(address - HEADER_SIZE);
    // Kept in a local because merging can enlarge block->size before the counters are updated.
    int size = block->size;
    if (size < HEADER_SIZE || size % 16 != 0 || size > areaEnd - reinterpret_cast<unsigned char*>(block))
        throw MemoryManagerException(failed);

    Debug::log(Debug::LEVEL_FREES, "MemoryManager: free %d bytes (%s(%d)) 0x%X\n", size, tag, line,
               offsetOf(block));
    // Counters and *pointer change only after the insertion succeeds, so a failed free leaves both
    // untouched.
    if (!insertFreeBlock(block))
        throw MemoryManagerException(failed);

    *pointer = nullptr;
    usedBytes -= size;
    freeBytes += size;
    --liveBlocks;
}

// Finds the place by offset and checks for overlap before changing any link, so a false result
// leaves the list intact. A block that is already in the list also gives false, as its offset lies
// in no gap.
bool MemoryManager::insertFreeBlock(BlockHeader* f) {
    const uint32_t fo = offsetOf(f);
    BlockHeader* h = freeList;
    if (!h) {
        f->next = f->prev = 0;
        freeList = f;
        return true;
    }

    if (fo < offsetOf(h)) {
        if (endOf(f) > offsetOf(h))
            return false; // overlaps a free block
        f->prev = 0;
        if (endOf(f) == offsetOf(h)) {
            connectBlocks(f, h);
        } else {
            f->next = offsetOf(h);
            h->prev = fo;
        }
        freeList = f;
        return true;
    }

    BlockHeader* cur = h;
    while (BlockHeader* n = blockAt(cur->next)) {
        if (offsetOf(cur) < fo && fo < offsetOf(n)) {
            if (endOf(cur) > fo || endOf(f) > offsetOf(n))
                return false; // inside or across a free block: freed twice
            // Both links are set before merging because connectBlocks passes f's next on to the
            // merged block.
            f->prev = offsetOf(cur);
            f->next = offsetOf(n);
            if (endOf(cur) == fo) {
                // Filling a gap exactly joins three blocks: cur at 16 with 32 bytes, f at 48 with
                // 32 and n at 80 with 64 become one block at 16 with 128.
                connectBlocks(cur, f);
                if (connectBlocks(cur, n))
                    Debug::log(Debug::LEVEL_MERGES, "MemoryManager: double connection!!\n");
            } else if (endOf(f) == offsetOf(n)) {
                connectBlocks(f, n);
                cur->next = fo;
            } else {
                cur->next = fo;
                n->prev = fo;
            }
            return true;
        }
        cur = n;
    }

    // cur is the last free block.
    if (offsetOf(cur) >= fo || endOf(cur) > fo)
        return false;
    f->prev = offsetOf(cur);
    f->next = 0;
    // A merge carries f's next of 0 into cur, which stays the last block.
    if (endOf(cur) == fo)
        connectBlocks(cur, f);
    else
        cur->next = fo;
    return true;
}

// The lower block survives with the summed size, and the upper header becomes plain bytes inside
// it.
bool MemoryManager::connectBlocks(BlockHeader* a, BlockHeader* b) {
    if (endOf(a) == offsetOf(b)) {
        Debug::log(Debug::LEVEL_MERGES,
                   "MemoryManager: connect blocks first (0x%X) -> next (0x%X) (new size:%d + %d = %d)\n",
                   offsetOf(a), offsetOf(b), a->size, b->size, a->size + b->size);
        a->size += b->size;
        a->next = b->next;
        if (BlockHeader* next = blockAt(a->next))
            next->prev = offsetOf(a);
        return true;
    }
    if (endOf(b) == offsetOf(a)) {
        Debug::log(Debug::LEVEL_MERGES,
                   "MemoryManager: connect blocks next (0x%X) -> first (0x%X) (new size:%d + %d = %d)\n",
                   offsetOf(b), offsetOf(a), b->size, a->size, b->size + a->size);
        b->size += a->size;
        // b takes over both of a's links, and the head of the list when a had no predecessor.
        b->prev = a->prev;
        b->next = a->next;
        if (BlockHeader* prev = blockAt(b->prev))
            prev->next = offsetOf(b);
        else
            freeList = b;
        if (BlockHeader* next = blockAt(b->next))
            next->prev = offsetOf(b);
        return true;
    }
    return false;
}

} // namespace core
