#pragma once
// Chained hashtable with a prime number of buckets.
//
// Keys are either texts, compared without regard to case (A-Z only), or
// unsigned integers; a table holds one kind only. The table owns its nodes;
// key texts and values stay the caller's, so a key text must outlive its node.
// Inserting a key that is already present is refused: owners rely on this to
// keep the first of two equal names, or remove and insert to replace.

#include <cstdint>

struct StdHashtableNode {
    StdHashtableNode* pNext;
    StdHashtableNode* pPrev;
    const char* pKey;   // null for an integer key
    uint32_t keyInt;    // the integer key; for a text key, its hash (stdHashtable_HashText)
    void* pValue;
};

struct StdHashtable {
    char name[32];
    uint32_t numEntries;
    uint32_t numBuckets;
    uint32_t reserved[2];
    StdHashtableNode** apBuckets;
};

// Buckets used for a requested size: the first prime of the table above the
// request below 1999, 1999 itself, else the smallest prime not below it.
uint32_t stdHashtable_GetBucketCount(uint32_t requestedSize);
// Hash of a text key before the bucket modulo.
uint32_t stdHashtable_HashText(const char* key);

StdHashtable* stdHashtable_Create(uint32_t requestedSize, const char* name);
void stdHashtable_Destroy(StdHashtable* table);
int stdHashtable_Insert(StdHashtable* table, const char* key, void* value);
int stdHashtable_InsertInt(StdHashtable* table, uint32_t key, void* value);
void* stdHashtable_Find(StdHashtable* table, const char* key);
void* stdHashtable_FindInt(StdHashtable* table, uint32_t key);
int stdHashtable_Remove(StdHashtable* table, const char* key);
// The node of a text key, or null; with stdHashtable_RemoveNode, a look at
// what a key holds and its removal take one search of the table, not two.
StdHashtableNode* stdHashtable_FindNode(StdHashtable* table, const char* key);
// Removes a node stdHashtable_FindNode gave (and frees it).
void stdHashtable_RemoveNode(StdHashtable* table, StdHashtableNode* node);
int stdHashtable_RemoveInt(StdHashtable* table, uint32_t key);
void stdHashtable_Dump(StdHashtable* table);
