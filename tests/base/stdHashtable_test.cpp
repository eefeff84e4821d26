/*
 * Checks a chained hash table that maps text or integer keys to pointers owned by the caller. A
 * text key is reduced to a hash, the hash picks a bucket, and the text itself then decides between
 * nodes of one chain. Several tests choose keys that collide on purpose, so that removal from the
 * front, middle and end of a chain is covered. Insert and remove answer 1 when they changed the
 * table and 0 when they did not.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/stdHashtable.h"

TEST(StdHashtable, BucketCountsFollowThePrimeTable)
{
    // Small and large requests follow different rules. A request of 23 moves on to 53, whereas the
    // primes 1999 and 7919 are kept as they are and 2000 goes up to the next prime, 2003.
    const struct { uint32_t request, buckets; } cases[] = {
        {0, 23}, {22, 23}, {23, 53}, {1024, 1103}, {1998, 1999}, {1999, 1999},
        {2000, 2003}, {4096, 4099}, {7919, 7919},
    };
    for (auto c : cases) {
        EXPECT_EQ(stdHashtable_GetBucketCount(c.request), c.buckets) << c.request;
        StdHashtable* t = stdHashtable_Create(c.request, "t");
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->numBuckets, c.buckets);
        stdHashtable_Destroy(t);
    }
}

TEST(StdHashtable, HashFoldsCaseAndCountsBytesAsSigned)
{
    EXPECT_EQ(stdHashtable_HashText("ab"), uint32_t('a' * 1 + 'b' * 2));
    EXPECT_EQ(stdHashtable_HashText("AB"), stdHashtable_HashText("ab"));
    // 0xE9 is -23 as a signed byte: 'a' * 1 + (-23) * 2.
    EXPECT_EQ(stdHashtable_HashText("a\xE9"), uint32_t('a' - 46));
    // Only the first 127 characters count.
    std::string a(127, 'x'), b = a;
    a += "tail1";
    b += "other";
    EXPECT_EQ(stdHashtable_HashText(a.c_str()), stdHashtable_HashText(b.c_str()));
}

TEST(StdHashtable, KeysDifferingInCaseAreOneKey)
{
    StdHashtable* t = stdHashtable_Create(10, "names");
    int first = 1, second = 2;
    EXPECT_EQ(stdHashtable_Insert(t, "Torch.KAM", &first), 1);
    // An insert under a key already present is turned down and the first value stays, as the find
    // below shows.
    EXPECT_EQ(stdHashtable_Insert(t, "torch.kam", &second), 0);
    EXPECT_EQ(t->numEntries, 1u);
    EXPECT_EQ(stdHashtable_Find(t, "TORCH.kam"), &first);
    EXPECT_EQ(stdHashtable_Find(t, "torch"), nullptr);
    stdHashtable_Destroy(t);
}

TEST(StdHashtable, TextsEqualOverTheirFirst128CharactersAreOneKey)
{
    StdHashtable* t = stdHashtable_Create(10, "long");
    std::string a(128, 'k'), b = a, c(127, 'k');
    a += "1";
    b += "2";
    c += "z";
    int va = 1, vc = 3;
    EXPECT_EQ(stdHashtable_Insert(t, a.c_str(), &va), 1);
    EXPECT_EQ(stdHashtable_Find(t, b.c_str()), &va);
    // The hash reads 127 characters, so this key hashes like the first and lands in the same
    // chain. Only comparing the 128th character, 'z' against 'k', keeps the two apart.
    EXPECT_EQ(stdHashtable_Insert(t, c.c_str(), &vc), 1);  // differs at 128
    stdHashtable_Destroy(t);
}

TEST(StdHashtable, RemoveKeepsTheRestOfAChainReachable)
{
    // With 23 buckets, integer keys 1, 24 and 47 share one chain.
    StdHashtable* t = stdHashtable_Create(0, "ints");
    int v[3] = {10, 20, 30};
    ASSERT_EQ(stdHashtable_InsertInt(t, 1, &v[0]), 1);
    ASSERT_EQ(stdHashtable_InsertInt(t, 24, &v[1]), 1);
    ASSERT_EQ(stdHashtable_InsertInt(t, 47, &v[2]), 1);
    EXPECT_EQ(stdHashtable_InsertInt(t, 24, &v[0]), 0);

    EXPECT_EQ(stdHashtable_RemoveInt(t, 47), 1);  // the chain's first node
    EXPECT_EQ(stdHashtable_FindInt(t, 1), &v[0]);
    EXPECT_EQ(stdHashtable_FindInt(t, 24), &v[1]);
    EXPECT_EQ(stdHashtable_RemoveInt(t, 1), 1);   // the last node
    EXPECT_EQ(stdHashtable_FindInt(t, 24), &v[1]);
    EXPECT_EQ(stdHashtable_RemoveInt(t, 24), 1);  // the only node left
    EXPECT_EQ(t->apBuckets[1], nullptr);
    // Removing a key that is gone must answer 0 and leave the entry count at 0 without counting
    // below it.
    EXPECT_EQ(stdHashtable_RemoveInt(t, 24), 0);
    EXPECT_EQ(t->numEntries, 0u);
    stdHashtable_Destroy(t);
}

// A node found by its key is removed without a second search, from the
// middle of its chain too; a key of the same hash but another text is not
// its node.
TEST(StdHashtable, ANodeFoundByItsKeyIsRemovedAndItsChainStays)
{
    // With 23 buckets "ad" and "cc" (both hash to 297) and "q" (113) share a chain.
    ASSERT_EQ(stdHashtable_HashText("ad"), 297u);
    ASSERT_EQ(stdHashtable_HashText("CC"), 297u);
    StdHashtable* t = stdHashtable_Create(0, "texts");
    int v[4] = {1, 2, 3, 4};
    ASSERT_EQ(stdHashtable_Insert(t, "ad", &v[0]), 1);
    ASSERT_EQ(stdHashtable_Insert(t, "cc", &v[1]), 1);
    ASSERT_EQ(stdHashtable_Insert(t, "q", &v[2]), 1);
    ASSERT_EQ(stdHashtable_Insert(t, "elsewhere", &v[3]), 1);
    // New nodes go to the front, so the chain runs "q", "cc", "ad". The search must pass "q" and
    // then match by text, since "ad" has the same hash; a text node keeps that hash in keyInt.
    StdHashtableNode* n = stdHashtable_FindNode(t, "CC");
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(n->pValue, &v[1]);
    EXPECT_EQ(n->keyInt, 297u);
    EXPECT_EQ(stdHashtable_FindNode(t, "da"), nullptr);  // 294: no node
    stdHashtable_RemoveNode(t, n);  // the middle of the chain
    EXPECT_EQ(stdHashtable_Find(t, "cc"), nullptr);
    EXPECT_EQ(stdHashtable_Find(t, "AD"), &v[0]);
    EXPECT_EQ(stdHashtable_Find(t, "q"), &v[2]);
    EXPECT_EQ(stdHashtable_Find(t, "elsewhere"), &v[3]);
    EXPECT_EQ(t->numEntries, 3u);
    stdHashtable_RemoveNode(t, stdHashtable_FindNode(t, "q"));  // the chain's first node
    EXPECT_EQ(stdHashtable_Find(t, "ad"), &v[0]);
    EXPECT_EQ(t->numEntries, 2u);
    stdHashtable_Destroy(t);
}

TEST(StdHashtable, ManyTextKeysRoundTripAndDestroyLeavesThemAlone)
{
    StdHashtable* t = stdHashtable_Create(53, "many");
    std::vector<std::string> keys;
    // The vector is filled before the first insert because the values stored are the addresses of
    // its strings, and growing it later could move them.
    for (int i = 0; i < 500; ++i) keys.push_back("Key_" + std::to_string(i));
    for (auto& k : keys) ASSERT_EQ(stdHashtable_Insert(t, k.c_str(), &k), 1);
    for (int i = 0; i < 500; i += 2) ASSERT_EQ(stdHashtable_Remove(t, keys[i].c_str()), 1);
    for (int i = 0; i < 500; ++i) {
        std::string upper = "KEY_" + std::to_string(i);
        EXPECT_EQ(stdHashtable_Find(t, upper.c_str()), i % 2 ? &keys[i] : nullptr);
    }
    EXPECT_EQ(t->numEntries, 250u);
    stdHashtable_Destroy(t);
    EXPECT_EQ(keys[7], "Key_7");
}
