/*
 * Checks the chained hash table whose nodes come from a pool allocated in batches. An insert takes
 * a node from the pool, and when the pool is empty the table first grows its buckets and adds new
 * nodes. The tests read bucketCount, pool and elementCount directly to follow this, and use find
 * and getEntryAt to prove that no entry is lost or shared. The last two run on the pool fixture,
 * where allocation tags and live blocks can be seen.
 */
#include "core/HashTable.h"
#include "core/MemoryManagerException.h"
#include "core/Ref.h"
#include "core/Vector.h"
#include "support/EngineFixture.h"
#include "support/LogCapture.h"

#include <climits>
#include <string>

namespace {

// Plain values here; the second type has vectors as values, which own memory and so reveal a
// shallow copy.
typedef core::HashTable<unsigned short, short> GlyphTable;
typedef core::HashTable<int, core::Vector<char>> ParameterTable;

class HashTableTest : public movra_test::EngineFixture {};

core::Vector<char> bytes(const char* text) {
    core::Vector<char> v;
    for (const char* p = text; *p; ++p)
        v.push_back(*p);
    return v;
}

// Uses the size, because the vector made by bytes has no terminating zero.
std::string text(const core::Vector<char>& v) {
    return std::string(v.data, v.data + v.size);
}

TEST_F(HashTableTest, ConstructorTakesThePrimeAboveTheSizeAndFillsThePool) {
    struct Case {
        int size;
        float loadFactor;
        int buckets, nodes;
    };
    // Buckets are the next prime strictly above the size, so 257 gives 521. From 129403 on, the
    // table adds 129403 instead: 200000 gives 329403. Nodes are buckets times load factor, cut to
    // a whole number: 257 * 0.9 = 231.3 gives 231.
    const Case cases[] = {
        {256, 0.9f, 257, 231},         {1, 0.75f, 3, 2},
        {257, 0.9f, 521, 468},         {0, 0.75f, 3, 2},
        {129403, 0.001f, 258806, 258}, {200000, 0.001f, 329403, 329},
    };
    for (const Case& c : cases) {
        core::Ref<GlyphTable> table = new GlyphTable(c.size, c.loadFactor);
        EXPECT_EQ(c.buckets, table->bucketCount) << c.size;
        EXPECT_EQ(c.buckets, table->buckets.size) << c.size;
        EXPECT_EQ(c.nodes, table->pool.size) << c.size;
        EXPECT_EQ(0, table->elementCount);
        EXPECT_TRUE(table->pool[0]);
        EXPECT_FALSE(table->buckets[0]);
    }
}

TEST_F(HashTableTest, SizesOutsideTheTableThrow) {
    movra_test::LogCapture log;
    EXPECT_THROW(GlyphTable(-1, 0.9f), core::MemoryManagerException);
    // Adding 129403 to this size would exceed the range of int.
    EXPECT_THROW(GlyphTable(INT_MAX - 5, 0.9f), core::MemoryManagerException);
    // The size itself is fine, but 3 buckets times -1 would ask for a negative number of nodes.
    EXPECT_THROW(GlyphTable(1, -1.0f), core::MemoryManagerException);
}

TEST_F(HashTableTest, GrowthWhenThePoolRunsOutKeepsEveryEntry) {
    ParameterTable table(1, 0.75f);
    // The table starts with 3 buckets and 2 nodes. The third entry finds the pool empty: 5
    // buckets, 5 * 0.75 = 3 new nodes, enough for entries three to five. The sixth grows it again
    // to 7 buckets and 5 nodes.
    const int bucketsAfter[] = {3, 3, 5, 5, 5, 7};
    for (int key = 0; key < 6; ++key) {
        ASSERT_TRUE(table.insert(key * 10, bytes(std::to_string(key).c_str())));
        EXPECT_EQ(bucketsAfter[key], table.bucketCount) << key;
        EXPECT_EQ(bucketsAfter[key], table.buckets.size) << key;
    }
    EXPECT_EQ(4, table.pool.size); // 5 new nodes at the 6th entry, one taken

    for (int key = 6; key < 300; ++key)
        ASSERT_TRUE(table.insert(key * 10, bytes(std::to_string(key).c_str())));
    EXPECT_EQ(300, table.elementCount);
    for (int key = 0; key < 300; ++key) {
        core::Vector<char> value;
        ASSERT_TRUE(table.find(key * 10, value)) << key;
        EXPECT_EQ(std::to_string(key), text(value));
    }
}

TEST_F(HashTableTest, DuplicateInsertWarnsOnceAndKeepsTheFirstValue) {
    GlyphTable table(256, 0.9f);
    ASSERT_TRUE(table.insert(65, 1));
    movra_test::LogCapture log;
    EXPECT_FALSE(table.insert(65, 2));
    EXPECT_EQ("WARNING |Key is already inserted to the hash table!\n", log.text());
    short value = 0;
    ASSERT_TRUE(table.find(65, value));
    EXPECT_EQ(1, value);
    EXPECT_EQ(1, table.elementCount);
    // One of the 231 nodes is in use: the refused insert took none.
    EXPECT_EQ(230, table.pool.size);
}

TEST_F(HashTableTest, SetReplacesOnlyExistingEntries) {
    GlyphTable table(256, 0.9f);
    table.insert(7, 70);
    movra_test::LogCapture log;
    EXPECT_TRUE(table.set(7, 71));
    EXPECT_TRUE(log.text().empty());
    // A missing key is not added by set; it warns and leaves the count alone.
    EXPECT_FALSE(table.set(8, 80));
    EXPECT_EQ("WARNING |Key is not found from the hash table!\n", log.text());
    EXPECT_EQ(1, table.elementCount);

    log.clear();
    short value = 5;
    EXPECT_FALSE(table.find(8, value));
    // A failed find leaves the output as it was and logs nothing, unlike a failed set.
    EXPECT_EQ(5, value);
    EXPECT_TRUE(table.find(7, value));
    EXPECT_EQ(71, value);
    EXPECT_TRUE(log.text().empty());
}

TEST_F(HashTableTest, ValuesAreCopies) {
    ParameterTable table(1, 0.75f);
    core::Vector<char> name = bytes("dog");
    table.insert(1, name);
    // Changes the caller's vector after the insert, and further down the found one, so copying is
    // checked on the way in and on the way out.
    name[0] = 'f';
    core::Vector<char> found;
    table.find(1, found);
    EXPECT_EQ("dog", text(found));
    found[0] = 'l';
    table.find(1, found);
    EXPECT_EQ("dog", text(found));
}

TEST_F(HashTableTest, EntriesRunInBucketOrderFromEachChainHead) {
    ParameterTable table(1, 0.75f); // 3 buckets, 2 nodes: no growth for two entries
    table.insert(0, bytes("first"));
    table.insert(3, bytes("second"));
    int key = -1;
    core::Vector<char> value;
    // Keys 0 and 3 share bucket 0, as both are multiples of 3. A new node goes to the head of its
    // chain, so the later key comes first.
    table.getEntryAt(0, &key, value);
    EXPECT_EQ(3, key);
    EXPECT_EQ("second", text(value));
    table.getEntryAt(1, &key, value);
    EXPECT_EQ(0, key);

    key = 99;
    value = bytes("untouched");
    // An index past the last entry or below zero leaves both outputs unchanged.
    table.getEntryAt(2, &key, value);
    table.getEntryAt(-1, &key, value);
    EXPECT_EQ(99, key);
    EXPECT_EQ("untouched", text(value));
}

TEST_F(HashTableTest, KeysArePlacedByTheirUnsignedValue) {
    ParameterTable table(1, 0.75f);
    // A signed remainder would give -1 here, which is no valid bucket index.
    table.insert(-1, bytes("minus")); // 4294967295 % 3 == 0
    table.insert(2, bytes("two"));
    ASSERT_TRUE(table.buckets[0]);
    EXPECT_EQ(-1, table.buckets[0]->key);
    EXPECT_EQ(2, table.buckets[2]->key);
    core::Vector<char> value;
    EXPECT_TRUE(table.find(-1, value));

    GlyphTable glyphs(1, 0.75f);
    glyphs.insert(0xFFFF, 1); // 65535 % 3 == 0
    EXPECT_EQ(0xFFFF, glyphs.buckets[0]->key);
}

TEST_F(HashTableTest, ACopyThroughGetEntryAtHoldsEveryEntry) {
    GlyphTable font(256, 0.9f);
    for (unsigned short c = 32; c < 112; ++c)
        font.insert(c, static_cast<short>(c - 32));
    GlyphTable copy(256, 0.9f);
    // Indexes from 0 to elementCount - 1 visit each entry once; a repeated key would make the
    // insert into the copy fail.
    for (int i = 0; i < font.elementCount; ++i) {
        unsigned short key = 0;
        short value = -1;
        font.getEntryAt(i, &key, value);
        EXPECT_TRUE(copy.insert(key, value));
    }
    EXPECT_EQ(80, copy.elementCount);
    for (unsigned short c = 32; c < 112; ++c) {
        short value = -1;
        EXPECT_TRUE(copy.find(c, value));
        EXPECT_EQ(c - 32, value);
    }
}

TEST_F(HashTableTest, ATinyLoadFactorStillGetsNodes) {
    GlyphTable table(1, 0.1f);
    // 3 * 0.1 is cut to 0, so the table starts without nodes and the first insert must still
    // obtain one.
    EXPECT_EQ(0, table.pool.size);
    EXPECT_TRUE(table.insert(1, 10));
    EXPECT_TRUE(table.insert(2, 20));
    short value = 0;
    EXPECT_TRUE(table.find(1, value));
    EXPECT_EQ(10, value);
}

class HashTablePoolTest : public movra_test::PoolFixture {};

TEST_F(HashTablePoolTest, NodesCarryTheTableTags) {
    EXPECT_STREQ("core::HashTable<unsigned short,short>::HashTable", GlyphTable::constructorTag());
    EXPECT_STREQ(
        "core::HashTable<int,class core::Vector<char,class core::Movra3dAllocator<char> > >::getFreeHashNode",
        ParameterTable::refillTag());
    debug->levelMask = 0x400000;
    movra_test::LogCapture log;
    ParameterTable table(1, 0.75f);
    EXPECT_TRUE(
        log.contains("(core::HashTable<int,class core::Vector<char,class core::Movra3dAllocator<char> > "
                     ">::HashTable(172))"));
    // These two entries use up the initial nodes, so the next insert has to refill the pool and
    // logs the refill tag.
    table.insert(1, core::Vector<char>());
    table.insert(2, core::Vector<char>());
    log.clear();
    table.insert(3, core::Vector<char>());
    EXPECT_TRUE(log.contains("::getFreeHashNode(242))"));
}

TEST_F(HashTablePoolTest, ReleasingTheTableFreesEveryNodeOfALongChain) {
    int live = memoryManager->liveBlocks;
    core::Ref<GlyphTable> table = new GlyphTable(256, 0.9f);
    // Multiples of 257 all fall into bucket 0. The largest, 230 * 257 = 59110, still fits the key
    // type, and 231 entries use exactly the initial pool.
    for (int i = 0; i < 231; ++i)
        ASSERT_TRUE(table->insert(static_cast<unsigned short>(i * 257), 1)); // one chain, no growth
    ASSERT_EQ(257, table->bucketCount);
    // Drops the last reference; the live count returns to its old value only if the table, its
    // buckets and the entire chain are freed.
    table = nullptr;
    EXPECT_EQ(live, memoryManager->liveBlocks);
}

} // namespace
