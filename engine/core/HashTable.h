#pragma once

#include "core/Debug.h"
#include "core/Object.h"
#include "core/Ref.h"
#include "core/TypeName.h"
#include "core/Vector.h"

#include <string>

namespace core {

// One entry of a core::HashTable, named core::HashTable<K, V>::Node.
template <class K, class V> class HashTableNode : public Object {
public:
    HashTableNode() : key(0), value() {}
    ~HashTableNode() override {
        key = 0;
        value = V();
        next = nullptr;
    }

    K key;
    V value;
    Ref<HashTableNode> next;
};

// Chained map from integer keys over a prime number of buckets. Chain nodes
// come from a pool made in advance; when the pool runs dry the table grows to
// the next prime, makes (int)(buckets * load factor) new nodes and rehashes.
// There is no removal.
template <class K, class V> class HashTable : public Object {
public:
    typedef HashTableNode<K, V> Node;

    enum { CONSTRUCTOR_LINE = 172, REFILL_LINE = 242 };

    HashTable(int size, float loadFactor) : bucketCount(0), elementCount(0), loadFactor(loadFactor) {
        bucketCount = nextSize(size);
        buckets.resize(bucketCount);
        pool.resize(poolSize(bucketCount, loadFactor));
        for (int i = 0; i < pool.size; ++i)
            pool[i] = new (constructorTag(), CONSTRUCTOR_LINE) Node();
    }

    ~HashTable() override {
        pool.clear();
        // Chains are unlinked one node at a time, so a long chain cannot
        // exhaust the stack.
        for (int i = 0; i < buckets.size; ++i) {
            while (buckets[i]) {
                Ref<Node> head = buckets[i];
                buckets[i] = head->next;
                head->next = nullptr;
            }
        }
    }

    // Adds the entry; a key already present keeps its value (warning, false).
    bool insert(const K& key, const V& value) {
        for (Node* node = buckets[bucketOf(key)]; node; node = node->next) {
            if (node->key == key) {
                Debug::log(Debug::LEVEL_WARNING, "Key is already inserted to the hash table!\n");
                return false;
            }
        }
        Ref<Node> node = getFreeHashNode();
        if (!node)
            return false;
        int bucket = bucketOf(key);
        node->key = key;
        node->value = value;
        node->next = buckets[bucket];
        buckets[bucket] = node;
        ++elementCount;
        return true;
    }

    // Replaces an existing entry's value; an absent key warns and gives false.
    bool set(const K& key, const V& value) {
        for (Node* node = buckets[bucketOf(key)]; node; node = node->next) {
            if (node->key == key) {
                node->value = value;
                return true;
            }
        }
        Debug::log(Debug::LEVEL_WARNING, "Key is not found from the hash table!\n");
        return false;
    }

    // A copy of the key's value; false (value untouched) when absent.
    bool find(const K& key, V& value) const {
        for (Node* node = buckets[bucketOf(key)]; node; node = node->next) {
            if (node->key == key) {
                value = node->value;
                return true;
            }
        }
        return false;
    }

    // The entry at index in bucket order, each chain from its head; nothing
    // is written for an index outside the entries.
    void getEntryAt(int index, K* key, V& value) const {
        int position = 0;
        for (int i = 0; i < buckets.size; ++i) {
            for (Node* node = buckets[i]; node; node = node->next) {
                if (position++ == index) {
                    value = node->value;
                    if (key)
                        *key = node->key;
                    return;
                }
            }
        }
    }

    // A node from the pool; an empty pool grows the table first.
    Ref<Node> getFreeHashNode() {
        if (pool.size == 0) {
            bucketCount = nextSize(bucketCount);
            int count = poolSize(bucketCount, loadFactor);
            if (count < 1)
                count = 1;
            pool.resize(count);
            for (int i = 0; i < pool.size; ++i) {
                if (!pool[i])
                    pool[i] = new (refillTag(), REFILL_LINE) Node();
            }
            rehash();
        }
        Ref<Node> node = pool[pool.size - 1];
        pool.resize(pool.size - 1);
        return node;
    }

    // Relinks every node into bucketCount buckets.
    void rehash() {
        Vector<Ref<Node>> heads;
        heads.resize(bucketCount);
        for (int i = 0; i < buckets.size; ++i) {
            Ref<Node> node = buckets[i];
            while (node) {
                Ref<Node> next = node->next;
                int bucket = bucketOf(node->key);
                node->next = heads[bucket];
                heads[bucket] = node;
                node = next;
            }
        }
        buckets = heads;
    }

    // The first prime above n, or n + 129403 past the table.
    static int nextSize(int n) {
        static const unsigned int primes[] = {3,   5,    7,    13,   23,   37,    67,    131,   257,
                                              521, 1031, 2053, 4099, 8209, 16411, 32771, 65543, 129403};
        if (n < 0)
            checkedCount(n);
        for (unsigned int prime : primes) {
            if (prime > static_cast<unsigned int>(n))
                return static_cast<int>(prime);
        }
        return checkedCount(static_cast<long long>(n) + 129403);
    }

    static const char* constructorTag() {
        static const char* tag = typename_detail::keep(std::string(hashTableName<K, V>()) + "::HashTable");
        return tag;
    }

    static const char* refillTag() {
        static const char* tag =
            typename_detail::keep(std::string(hashTableName<K, V>()) + "::getFreeHashNode");
        return tag;
    }

    int bucketCount;
    int elementCount;
    Vector<Ref<Node>> buckets;
    float loadFactor;
    Vector<Ref<Node>> pool;

private:
    HashTable(const HashTable&) = delete;
    HashTable& operator=(const HashTable&) = delete;

    int bucketOf(const K& key) const {
        return static_cast<int>(static_cast<unsigned int>(key) % static_cast<unsigned int>(bucketCount));
    }

    // (int)(buckets * load factor), the product in float.
    static int poolSize(int buckets, float factor) {
        float product = static_cast<float>(static_cast<unsigned int>(buckets)) * factor;
        if (!(product >= 0.0f))
            return checkedCount(-1);
        if (product >= 2147483648.0f)
            return checkedCount(0x80000000LL);
        return static_cast<int>(product);
    }
};

} // namespace core
