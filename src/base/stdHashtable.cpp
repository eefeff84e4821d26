#include "base/stdHashtable.h"

#include <cstdlib>
#include <cstring>

#include "base/stdDebug.h"

namespace {

const uint32_t kPrimes[] = {23,   53,   79,   101,  151,  211,  251,  307,  353,  401,  457,
                            503,  557,  601,  653,  701,  751,  809,  853,  907,  953,  1009,
                            1103, 1201, 1301, 1409, 1511, 1601, 1709, 1801, 1901, 1999};

// Key texts are hashed and compared over a bounded length.
const int HASH_CHARS = 127;
const int COMPARE_CHARS = 128;

// Each byte as keys compare it: A-Z folded to a-z, every other byte itself.
// Looked up, not tested: names are hashed and compared at every find.
struct FoldTable {
    uint8_t to[256];
    constexpr FoldTable() : to()
    {
        for (int c = 0; c < 256; ++c) to[c] = static_cast<uint8_t>(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c);
    }
};
constexpr FoldTable kFold;

inline uint8_t Fold(char c) { return kFold.to[static_cast<unsigned char>(c)]; }

bool IsPrime(uint32_t n)
{
    if (n < 2) return false;
    if (n % 2 == 0) return n == 2;
    for (uint32_t d = 3; d <= n / d; d += 2)
        if (n % d == 0) return false;
    return true;
}

bool KeysEqual(const char* a, const char* b)
{
    if (a == b) return true;  // a key looked up by the text it was entered with
    for (int i = 0; i < COMPARE_CHARS; ++i) {
        const uint8_t ca = Fold(a[i]);
        if (ca != Fold(b[i])) return false;
        if (ca == 0) return true;
    }
    return true;
}

// A text node keeps its key's hash, so a search compares the texts of the
// nodes whose hash is the same only. hashOut: the key's hash.
StdHashtableNode* FindNode(StdHashtable* table, const char* key, uint32_t* bucketOut, uint32_t* hashOut = nullptr)
{
    const uint32_t h = stdHashtable_HashText(key);
    uint32_t b = h % table->numBuckets;
    if (bucketOut) *bucketOut = b;
    if (hashOut) *hashOut = h;
    for (StdHashtableNode* n = table->apBuckets[b]; n; n = n->pNext)
        if (n->pKey && n->keyInt == h && KeysEqual(n->pKey, key)) return n;
    return nullptr;
}

StdHashtableNode* FindNodeInt(StdHashtable* table, uint32_t key, uint32_t* bucketOut)
{
    uint32_t b = key % table->numBuckets;
    if (bucketOut) *bucketOut = b;
    for (StdHashtableNode* n = table->apBuckets[b]; n; n = n->pNext)
        if (!n->pKey && n->keyInt == key) return n;
    return nullptr;
}

int LinkNew(StdHashtable* table, uint32_t bucket, const char* key, uint32_t keyInt, void* value)
{
    StdHashtableNode* node = static_cast<StdHashtableNode*>(std::malloc(sizeof(StdHashtableNode)));
    if (!node) return 0;
    node->pNext = table->apBuckets[bucket];
    node->pPrev = nullptr;
    node->pKey = key;
    node->keyInt = keyInt;
    node->pValue = value;
    if (node->pNext) node->pNext->pPrev = node;
    table->apBuckets[bucket] = node;
    table->numEntries++;
    return 1;
}

void Unlink(StdHashtable* table, uint32_t bucket, StdHashtableNode* node)
{
    if (node->pPrev)
        node->pPrev->pNext = node->pNext;
    else
        table->apBuckets[bucket] = node->pNext;
    if (node->pNext) node->pNext->pPrev = node->pPrev;
    std::free(node);
    table->numEntries--;
}

}  // namespace

uint32_t stdHashtable_GetBucketCount(uint32_t n)
{
    if (n < 1999) {
        for (uint32_t p : kPrimes)
            if (p > n) return p;
    }
    if (n == 1999) return 1999;
    uint32_t p = n;
    while (!IsPrime(p)) {
        if (p == UINT32_MAX) return 4294967291u;  // the largest 32-bit prime
        ++p;
    }
    return p;
}

uint32_t stdHashtable_HashText(const char* key)
{
    uint32_t h = 0;
    // The length found first: the loop then tests its count alone.
    const size_t n = strnlen(key, HASH_CHARS);
    for (size_t i = 0; i < n; ++i) {
        // Characters count as signed bytes, so bytes above 127 subtract.
        const int32_t c = static_cast<int8_t>(Fold(key[i]));
        h += static_cast<uint32_t>(c) * static_cast<uint32_t>(i + 1);
    }
    return h;
}

StdHashtable* stdHashtable_Create(uint32_t requestedSize, const char* name)
{
    StdHashtable* t = static_cast<StdHashtable*>(std::calloc(1, sizeof(StdHashtable)));
    if (!t) return nullptr;
    t->numBuckets = stdHashtable_GetBucketCount(requestedSize);
    t->apBuckets = static_cast<StdHashtableNode**>(std::calloc(t->numBuckets, sizeof(StdHashtableNode*)));
    if (!t->apBuckets) {
        std::free(t);
        return nullptr;
    }
    if (name) {
        std::strncpy(t->name, name, sizeof t->name - 1);
        t->name[sizeof t->name - 1] = 0;
    }
    return t;
}

void stdHashtable_Destroy(StdHashtable* table)
{
    if (!table) return;
    // The walk ends at the last node: a large table that is nearly empty (as
    // most are when they go) costs no look at each of its buckets.
    uint32_t left = table->numEntries;
    for (uint32_t b = 0; b < table->numBuckets && left; ++b) {
        StdHashtableNode* n = table->apBuckets[b];
        while (n) {
            StdHashtableNode* next = n->pNext;
            std::free(n);
            --left;
            n = next;
        }
    }
    std::free(table->apBuckets);
    std::free(table);
}

int stdHashtable_Insert(StdHashtable* table, const char* key, void* value)
{
    if (!STD_ASSERT(table && key)) return 0;
    uint32_t bucket, hash;
    if (FindNode(table, key, &bucket, &hash)) return 0;
    return LinkNew(table, bucket, key, hash, value);
}

int stdHashtable_InsertInt(StdHashtable* table, uint32_t key, void* value)
{
    if (!STD_ASSERT(table)) return 0;
    uint32_t bucket;
    if (FindNodeInt(table, key, &bucket)) return 0;
    return LinkNew(table, bucket, nullptr, key, value);
}

void* stdHashtable_Find(StdHashtable* table, const char* key)
{
    if (!STD_ASSERT(table && key)) return nullptr;
    StdHashtableNode* n = FindNode(table, key, nullptr);
    return n ? n->pValue : nullptr;
}

void* stdHashtable_FindInt(StdHashtable* table, uint32_t key)
{
    if (!STD_ASSERT(table)) return nullptr;
    StdHashtableNode* n = FindNodeInt(table, key, nullptr);
    return n ? n->pValue : nullptr;
}

int stdHashtable_Remove(StdHashtable* table, const char* key)
{
    if (!STD_ASSERT(table && key)) return 0;
    uint32_t bucket;
    StdHashtableNode* n = FindNode(table, key, &bucket);
    if (!n) return 0;
    Unlink(table, bucket, n);
    return 1;
}

StdHashtableNode* stdHashtable_FindNode(StdHashtable* table, const char* key)
{
    if (!STD_ASSERT(table && key)) return nullptr;
    return FindNode(table, key, nullptr);
}

void stdHashtable_RemoveNode(StdHashtable* table, StdHashtableNode* node)
{
    if (!STD_ASSERT(table && node && node->pKey)) return;
    Unlink(table, node->keyInt % table->numBuckets, node);
}

int stdHashtable_RemoveInt(StdHashtable* table, uint32_t key)
{
    if (!STD_ASSERT(table)) return 0;
    uint32_t bucket;
    StdHashtableNode* n = FindNodeInt(table, key, &bucket);
    if (!n) return 0;
    Unlink(table, bucket, n);
    return 1;
}

void stdHashtable_Dump(StdHashtable* table)
{
    // Walks every chain; reports nothing.
    if (!table) return;
    uint32_t seen = 0;
    for (uint32_t b = 0; b < table->numBuckets; ++b)
        for (StdHashtableNode* n = table->apBuckets[b]; n; n = n->pNext) ++seen;
    (void)seen;
}
