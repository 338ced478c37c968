#pragma once

#include <cstdint>

namespace core {

// First-fit allocator over one pool, with a free list in address order,
// splitting on allocation and merging of neighbours on free. Every
// allocation and free carries a tag (function name) and a line for the log.
//
// Block headers keep 32-bit offsets from the pool's start in place of
// addresses (offset 0, the start marker, stands for null), so a header is
// 16 bytes on every platform. The log prints these offsets.
class MemoryManager {
public:
    typedef void* (*AllocHook)(int bytes);
    typedef void (*FreeHook)(void* pointer);
    typedef void* (*PoolAllocHook)(int bytes);

    static constexpr uint32_t BLOCK_MAGIC = 0x12A51234;
    static constexpr int HEADER_SIZE = 16;

    struct BlockHeader {
        uint32_t magic;
        int32_t size;  // bytes of the block, header included
        uint32_t next; // free: next free block; allocated: just past the block's end
        uint32_t prev; // free: previous free block; allocated: 0
    };

    MemoryManager();
    // Leaves the pool allocated: it lives until the process ends.
    ~MemoryManager();

    // Builds the pool, unless an allocation hook replaces it.
    void init(int poolSize, const char* name, AllocHook allocHook = nullptr, FreeHook freeHook = nullptr,
              PoolAllocHook poolAllocHook = nullptr);

    // Never returns null from the pool; throws core::MemoryManagerException
    // when the request does not fit (also when negative or oversized).
    void* hwMemAlloc(long long size, const char* tag, int line);

    // Frees the block *pointer points to and sets *pointer to null. Throws
    // core::MemoryManagerException "MemoryManager:free failed" (pointer kept)
    // for a block that is not an allocated block of the pool.
    void free(void** pointer, const char* tag, int line);
    template <class T> void free(T** pointer, const char* tag, int line) {
        void* p = const_cast<void*>(static_cast<const void*>(*pointer));
        free(&p, tag, line);
        *pointer = static_cast<T*>(p);
    }

    // Returns a block to the free list with merging; false when it cannot be placed.
    bool insertFreeBlock(BlockHeader* block);
    // Allocation search; splits the block it takes. Throws when none fits.
    BlockHeader* findFreeBlock(long long size);
    // Merges two adjacent free blocks; false when they do not touch.
    bool connectBlocks(BlockHeader* a, BlockHeader* b);

    // The engine globals' memory manager, or null.
    static MemoryManager* get();

    const char* name;
    BlockHeader* firstBlock;
    BlockHeader* endMarker;
    int capacity;
    int liveBlocks;
    int allocationCount;
    BlockHeader* freeList;
    int freeBytes;
    int peak;
    int usedBytes;
    AllocHook allocHook;
    FreeHook freeHook;
    PoolAllocHook poolAllocHook;

    // Offsets from the pool's start, as kept in block headers.
    uint32_t offsetOf(const BlockHeader* block) const;
    BlockHeader* blockAt(uint32_t offset) const;

private:
    MemoryManager(const MemoryManager&) = delete;
    MemoryManager& operator=(const MemoryManager&) = delete;

    unsigned char* poolBase() const;
    uint32_t endOf(const BlockHeader* block) const;
    [[noreturn]] void memoryFull();
    void unlink(BlockHeader* block);
};

} // namespace core
