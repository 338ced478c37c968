/*
 * Checks how core::Vector grows, copies, releases and fails, and how its allocator labels memory
 * blocks. The cases read size, capacity and the data pointer directly, while reference counts and
 * a record of dying objects show when elements are copied and destroyed. Counted reports its death
 * through a shared pointer that the fixture sets and clears, and Fragile counts down a static
 * allowance of assignments until one throws. The pool cases also use the memory manager's live
 * block count and its log lines.
 */
#include "core/Vector.h"
#include "core/HashTable.h"
#include "core/MemoryManager.h"
#include "core/MemoryManagerException.h"
#include "core/Ref.h"
#include "core/String.h"
#include "slm/mat4.h"
#include "support/EngineFixture.h"
#include "support/LogCapture.h"

#include <climits>
#include <string>
#include <vector>

namespace {

// Records the order in which objects die.
std::vector<int>* deaths = nullptr;

class Counted : public core::Object {
public:
    explicit Counted(int id) : id(id) {}
    ~Counted() override {
        // Outside a VectorTest the pointer is null and a death goes unrecorded.
        if (deaths)
            deaths->push_back(id);
    }
    int id;
};

// An element whose assignment throws once a given number of copies is reached.
struct Fragile {
    static int copiesLeft;
    Fragile() {}
    Fragile(const Fragile&) {}
    Fragile& operator=(const Fragile&) {
        // With copiesLeft at 3 the assignments leave 2, 1 and 0, and the fourth reaches -1 and
        // throws. The copy constructor does not count.
        if (--copiesLeft < 0)
            throw 42;
        return *this;
    }
    ~Fragile() {}
};
int Fragile::copiesLeft = 0;

} // namespace

// These stand at global scope, so the unnamed namespace is closed before them and reopened after.
// The text given here is what the allocator tags print for the type, as VectorTagTest checks for
// Counted.
MOVRA_TYPE_NAME(Counted, "class Counted")
MOVRA_TYPE_NAME(Fragile, "struct Fragile")

namespace {

using movra_test::EngineFixture;
using movra_test::LogCapture;
using movra_test::PoolFixture;

class VectorTest : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        deaths = &died;
    }
    // The pointer is cleared before the engine goes down, so an object that dies later cannot
    // write into a vector that is destroyed with the fixture.
    void TearDown() override {
        deaths = nullptr;
        EngineFixture::TearDown();
    }
    std::vector<int> died;
};

// The new capacity is the larger of twice the old one and the next multiple of 16 strictly above
// the target. From 32, a target of 33 gives 48 against 64, so 64; from 16, a target of 100 gives
// 112 against 32, so 112. A target of 16 on an empty vector gives 32, not 16.
TEST_F(VectorTest, GrowthTakesNextMultipleOf16OrTwiceTheCapacity) {
    struct Case {
        int start, target, capacity;
    };
    const Case cases[] = {{0, 1, 16}, {0, 15, 16}, {0, 16, 32}, {15, 17, 32}, {31, 33, 64}, {15, 100, 112}};
    for (const Case& c : cases) {
        core::Vector<int> v;
        v.resize(c.start, 0);
        // Confirms that the start size really filled the block up to one free slot, so the second
        // resize has to grow from 16 or 32.
        if (c.start == 15 || c.start == 31) {
            ASSERT_EQ(c.start + 1, v.capacity);
        }
        v.resize(c.target, 5);
        EXPECT_EQ(c.capacity, v.capacity) << c.start << " -> " << c.target;
        EXPECT_EQ(c.target, v.size);

        core::Vector<float> numbers;
        numbers.setSize(c.start);
        numbers.setSize(c.target);
        EXPECT_EQ(c.capacity, numbers.capacity) << "setSize " << c.start << " -> " << c.target;
    }
}

TEST_F(VectorTest, ResizeShrinksInPlaceAndFillsOnGrowth) {
    core::Vector<int> v;
    v.resize(5, 7);
    int* block = v.data;
    // Resizing to the current size must not refill: the old 7 stays, not the new 1.
    v.resize(5, 1);
    EXPECT_EQ(5, v.size);
    EXPECT_EQ(7, v[4]);
    v.resize(2);
    EXPECT_EQ(2, v.size);
    EXPECT_EQ(16, v.capacity);
    EXPECT_EQ(block, v.data);
    // Only the slots from the old size up take the fill value, hence 7, 7, 9, 9 in the same block.
    v.resize(4, 9);
    EXPECT_EQ((std::vector<int>{7, 7, 9, 9}), std::vector<int>(v.data, v.data + v.size));
    v.resize(0);
    EXPECT_EQ(0, v.size);
    EXPECT_EQ(16, v.capacity);
    EXPECT_EQ(block, v.data);
    v.resize(20, 3);
    EXPECT_EQ(32, v.capacity);
    EXPECT_EQ(3, v[19]);
}

// Unlike resize, setSize takes no fill value, so what a regained slot holds depends on whether the
// block was replaced.
TEST_F(VectorTest, SetSizeExposesOldValuesWithinCapacityAndZerosPastIt) {
    core::Vector<unsigned char> v;
    v.setSize(3);
    v[0] = 1;
    v[1] = 2;
    v[2] = 3;
    v.setSize(1);
    v.setSize(3);
    EXPECT_EQ(2, v[1]);
    EXPECT_EQ(3, v[2]);
    v[5] = 6; // within the capacity
    v.setSize(40);
    // 48 is the next multiple of 16 above 40 and beats twice 16. Growth carries over just the
    // three elements within the size, so the 6 written to slot 5 is lost and reads as zero.
    EXPECT_EQ(48, v.capacity);
    EXPECT_EQ(3, v[2]);
    for (int i = 3; i < 40; ++i)
        EXPECT_EQ(0, v[i]) << i;
}

TEST_F(VectorTest, ReferencesAreCountedAcrossPushBackAndReleasedLastFirstOnClear) {
    core::Ref<Counted> kept = new Counted(100);
    core::Vector<core::Ref<Counted>> v;
    for (int i = 0; i < 15; ++i)
        v.push_back(new Counted(i));
    // The sixteenth element still fits: push_back grows only when the block is already full.
    v.push_back(kept);
    ASSERT_EQ(16, v.capacity);
    EXPECT_EQ(2, kept->refCount);

    core::Ref<Counted> pushed = new Counted(200);
    v.push_back(pushed); // grows the full block
    EXPECT_EQ(32, v.capacity);
    // Growth copies the references into the new block and drops the old ones, so each count must
    // be back at 1 with nobody destroyed on the way.
    for (int i = 0; i < 15; ++i)
        EXPECT_EQ(1, v[i]->refCount) << i;
    EXPECT_EQ(2, kept->refCount);
    EXPECT_EQ(2, pushed->refCount);
    EXPECT_TRUE(died.empty());

    v.clear();
    EXPECT_EQ(0, v.size);
    EXPECT_EQ(0, v.capacity);
    EXPECT_EQ(nullptr, v.data);
    std::vector<int> expected;
    // kept and pushed have outside owners and survive, which leaves 14 down to 0 in the record.
    for (int i = 14; i >= 0; --i)
        expected.push_back(i);
    EXPECT_EQ(expected, died);
    EXPECT_EQ(1, kept->refCount);
    EXPECT_EQ(1, pushed->refCount);
}

TEST_F(VectorTest, ShrinkingReleasesDroppedReferences) {
    core::Vector<core::Ref<Counted>> v;
    v.push_back(new Counted(1));
    v.push_back(new Counted(2));
    v.push_back(new Counted(3));
    v.resize(1);
    EXPECT_EQ((std::vector<int>{3, 2}), died);
    EXPECT_EQ(1, v[0]->id);
}

TEST_F(VectorTest, PushBackOfItsOwnElementCopiesItBeforeGrowing) {
    core::Vector<core::String> v;
    for (int i = 0; i < 16; ++i)
        v.push_back(core::String(i));
    ASSERT_EQ(v.size, v.capacity);
    // The argument refers into the block that this call replaces, so its value must be taken
    // before the old block goes. Both strings then share one element, which the pointer comparison
    // shows.
    v.push_back(v[3]);
    ASSERT_EQ(17, v.size);
    EXPECT_EQ(0, v[16].compare("3"));
    EXPECT_EQ(v[3].element, v[16].element);
}

TEST_F(VectorTest, EraseFirstMovesTheRestDown) {
    core::Vector<core::String> v;
    v.push_back("first");
    v.push_back("second");
    v.erase(0);
    ASSERT_EQ(1, v.size);
    EXPECT_EQ(0, v[0].compare("second"));
    EXPECT_EQ(1, v[0].element->refCount); // the slot it left was destroyed

    core::Vector<int> empty;
    // Erasing from an empty vector does nothing and leaves the size at 0.
    empty.erase(0);
    EXPECT_EQ(0, empty.size);
}

TEST_F(VectorTest, CopyAndAssignmentCopyElementsAndSelfAssignmentChangesNothing) {
    core::Vector<float> a;
    a.push_back(1.5f);
    a.push_back(2.5f);
    core::Vector<float> b(a);
    EXPECT_NE(a.data, b.data);
    EXPECT_EQ(2, b.size);
    EXPECT_EQ(2.5f, b[1]);

    float* block = a.data;
    // Releasing the old elements before copying would lose the source here, so the block must stay
    // as it is.
    a = a;
    EXPECT_EQ(block, a.data);
    EXPECT_EQ(2, a.size);
    EXPECT_EQ(1.5f, a[0]);

    core::Vector<float> big;
    big.resize(40, 0.0f);
    big = a;
    EXPECT_EQ(2, big.size);
    EXPECT_EQ(48, big.capacity); // the capacity only grows

    core::Vector<core::Ref<Counted>> refs;
    refs.push_back(new Counted(1));
    core::Vector<core::Ref<Counted>> other;
    other = refs;
    EXPECT_EQ(2, refs[0]->refCount);
    // With refs and other each holding the object the count is 2, and self-assignment must neither
    // add nor drop one.
    refs = refs;
    EXPECT_EQ(2, refs[0]->refCount);
}

TEST_F(VectorTest, NegativeOrOversizedCountsThrowAndLeaveTheVectorAlone) {
    LogCapture log;
    core::Vector<int> v;
    v.resize(3, 1);
    EXPECT_THROW(v.resize(-1), core::MemoryManagerException);
    EXPECT_THROW(v.setSize(-1), core::MemoryManagerException);
    EXPECT_THROW(v.resize(INT_MAX, 0), core::MemoryManagerException);   // the count itself
    EXPECT_THROW(v.setSize(INT_MAX / 2), core::MemoryManagerException); // its bytes
    EXPECT_EQ(3, v.size);
    EXPECT_EQ(16, v.capacity);
    EXPECT_EQ(1, v[2]);
    EXPECT_THROW((core::Vector<unsigned char>(-5, 0)), core::MemoryManagerException);

    core::Vector<slm::mat4> matrices;
    EXPECT_THROW(matrices.resize(40000000), core::MemoryManagerException);
    EXPECT_EQ(0, matrices.capacity);
    // Growth rounds 40000000 up to 40000016 elements, and at 64 bytes each that makes 2560001024,
    // past the int range. The logged size shows that the product was not allowed to wrap.
    EXPECT_TRUE(log.contains("Movra3dAllocator: invalid size (2560001024)\n")) << log.text();
}

class VectorPoolTest : public PoolFixture {};

TEST_F(VectorPoolTest, ClearFreesTheBlockWithOneTaggedLogLine) {
    core::Vector<float> v;
    {
        debug->levelMask = 0x400000;
        LogCapture log;
        v.resize(3, 0.0f);
        EXPECT_TRUE(log.contains("(core::Movra3dAllocator<float>::allocate(16))")) << log.text();
    }
    // The mask is changed between allocating and clearing: the first value lets the allocate line
    // through, this one the free line.
    debug->levelMask = 0x800000;
    {
        LogCapture log;
        core::Vector<float> empty;
        // A vector that never allocated has no block to give back, so nothing is logged.
        empty.clear();
        EXPECT_TRUE(log.writes().empty());
    }
    LogCapture log;
    int live = memoryManager->liveBlocks;
    v.clear();
    std::vector<std::string> frees;
    for (const std::string& line : log.writes()) {
        if (line.rfind("MemoryManager: free ", 0) == 0)
            frees.push_back(line);
    }
    ASSERT_EQ(1u, frees.size()) << log.text();
    // Compared as a prefix, because the address after 0x differs between runs. The 16 floats take
    // 64 bytes; the logged block is 16 bytes larger.
    EXPECT_EQ(
        0u, frees[0].find("MemoryManager: free 80 bytes (core::Movra3dAllocator<float>::deallocate(62)) 0x"))
        << frees[0];
    EXPECT_EQ(live - 1, memoryManager->liveBlocks);
}

TEST_F(VectorPoolTest, FailedGrowthFreesTheNewBlock) {
    core::Vector<Fragile> v;
    Fragile::copiesLeft = 100;
    v.resize(15);
    int live = memoryManager->liveBlocks;
    // Going from 15 to 17 elements needs a new block, and the fourth assignment into it throws.
    // The new block must be freed and the old one kept, so the live count and size do not move.
    Fragile::copiesLeft = 3;
    EXPECT_THROW(v.resize(17), int);
    EXPECT_EQ(live, memoryManager->liveBlocks);
    EXPECT_EQ(15, v.size);
    Fragile::copiesLeft = 100;
}

// The tags are static text, so no engine is needed. Expected spellings include the class or struct
// keyword, a space before a pointer star, and a space between closing angle brackets.
TEST(VectorTagTest, TagsSpellTheElementTypes) {
    using core::Movra3dAllocator;
    EXPECT_STREQ("core::Movra3dAllocator<float>::allocate", Movra3dAllocator<float>::allocateTag());
    EXPECT_STREQ("core::Movra3dAllocator<unsigned char *>::deallocate",
                 Movra3dAllocator<unsigned char*>::deallocateTag());
    EXPECT_STREQ("core::Movra3dAllocator<class render::Object3D *>::allocate",
                 Movra3dAllocator<render::Object3D*>::allocateTag());
    EXPECT_STREQ("core::Movra3dAllocator<class core::String>::allocate",
                 Movra3dAllocator<core::String>::allocateTag());
    EXPECT_STREQ("core::Movra3dAllocator<struct slm::mat4>::deallocate",
                 Movra3dAllocator<slm::mat4>::deallocateTag());
    EXPECT_STREQ("core::Movra3dAllocator<class core::Ref<class Counted> >::deallocate",
                 Movra3dAllocator<core::Ref<Counted>>::deallocateTag());
    EXPECT_STREQ(
        "core::Movra3dAllocator<class core::Vector<float,class core::Movra3dAllocator<float> > >::allocate",
        Movra3dAllocator<core::Vector<float>>::allocateTag());
    // The alias does not show in the tag, which names the nested Node type in full, together with
    // the default allocator of the inner vector.
    typedef core::HashTable<int, core::Vector<char>>::Node ParameterNode;
    EXPECT_STREQ(
        "core::Movra3dAllocator<class core::Ref<class core::HashTable<int,class core::Vector<char,class "
        "core::Movra3dAllocator<char> > >::Node> >::allocate",
        Movra3dAllocator<core::Ref<ParameterNode>>::allocateTag());
}

} // namespace
