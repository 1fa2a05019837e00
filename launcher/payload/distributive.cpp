#include "launcher/payload/distributive.h"

#include <new>
#include <string.h>

DistributiveList::~DistributiveList() { DestroyDistributiveList(*this); }

bool BuildDistributiveList(DistributiveList& list, const DistributiveEntry* entries,
                           uint32_t count) {
  for (uint32_t i = 0; i < count; ++i) {
    const DistributiveEntry& entry = entries[i];
    DistributiveNode* node = new (std::nothrow) DistributiveNode{};
    if (node == nullptr) return false;
    memcpy(node->name, entry.name, sizeof node->name);
    node->name[sizeof node->name - 1] = '\0';
    node->size = entry.size;
    node->checksum = entry.checksum;
    node->resourceId = entry.resourceId;
    node->children = nullptr;
    node->next = list.head;
    list.head = node;
    if (entry.children != nullptr) {
      node->children = new (std::nothrow) DistributiveList;
      if (node->children == nullptr) return false;
      if (!BuildDistributiveList(*node->children, entry.children, entry.size)) return false;
    }
  }
  return true;
}

void DestroyDistributiveList(DistributiveList& list) {
  DistributiveNode* node = list.head;
  list.head = nullptr;
  while (node != nullptr) {
    DistributiveNode* next = node->next;
    delete node->children;  // its destructor releases the grandchildren
    delete node;
    node = next;
  }
}
