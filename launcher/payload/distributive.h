#pragma once
// The distributive manifest (constant records compiled into the launcher) and
// the run-time tree built from it, which expansion, removal and the setup
// launch all walk.
#include <stdint.h>

#pragma pack(push, 1)
// One manifest record. A folder has children (its `size` is their count); a
// file has none, and `size`, `checksum` and `resourceId` describe its bytes.
struct DistributiveEntry {
  char name[16];
  uint32_t size;
  uint32_t checksum;
  uint16_t resourceId;
  const DistributiveEntry* children;
};
#pragma pack(pop)
static_assert(sizeof(DistributiveEntry) == 30, "manifest records are packed to 30 bytes");

struct DistributiveList;

struct DistributiveNode {
  char name[16];
  uint32_t size;
  uint32_t checksum;
  uint16_t resourceId;
  DistributiveList* children;  // owned; null for a file
  DistributiveNode* next;      // next sibling
};

// Singly linked siblings; owns its nodes, and each node its children.
struct DistributiveList {
  DistributiveNode* head = nullptr;

  DistributiveList() = default;
  ~DistributiveList();
  DistributiveList(const DistributiveList&) = delete;
  DistributiveList& operator=(const DistributiveList&) = delete;
};

// The one root object of the launcher process.
struct Distributive {
  DistributiveList top;
  int32_t tempDrive = -1;  // 0 = A: ... 25 = Z:, -1 = none
};

// Prepends a node per entry, so each list runs in the reverse of its array
// (the manifest stores every level reversed). False when memory ran out; what
// was built so far stays in the list.
bool BuildDistributiveList(DistributiveList& list, const DistributiveEntry* entries,
                           uint32_t count);

// Releases every node and, recursively, every child list. The list is empty
// afterwards.
void DestroyDistributiveList(DistributiveList& list);
