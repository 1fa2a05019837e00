#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "launcher/payload/distributive.h"
#include "launcher/payload/distributive_manifest.h"
#include "launcher/run/run_state.h"

namespace {

std::vector<std::string> Names(const DistributiveList& list) {
  std::vector<std::string> names;
  for (const DistributiveNode* n = list.head; n != nullptr; n = n->next) names.push_back(n->name);
  return names;
}

TEST(DistributiveTree, BuildsTheManifestInExpansionOrder) {
  DistributiveList top;
  ASSERT_TRUE(BuildDistributiveList(top, kDistributiveTop, kDistributiveTopCount));
  EXPECT_EQ(Names(top), (std::vector<std::string>{"disk1", "disk2", "disk3", "disk4"}));

  const DistributiveNode* disk1 = top.head;
  ASSERT_NE(disk1->children, nullptr);
  EXPECT_EQ(disk1->size, 15u);
  EXPECT_EQ(Names(*disk1->children),
            (std::vector<std::string>{"os.dat", "_ISDEL.EXE", "SETUP.EXE", "lang.dat",
                                      "_INST32I.EX_", "_setup.dll", "setup.ins", "_sys1.cab",
                                      "Setup.bmp", "DATA.TAG", "SETUP.INI", "_user1.cab",
                                      "layout.bin", "data1.cab", "setup.lid"}));
  const DistributiveNode* osDat = disk1->children->head;
  EXPECT_EQ(osDat->resourceId, 1041);
  EXPECT_EQ(osDat->size, 417u);
  EXPECT_EQ(osDat->children, nullptr);

  // Resource ids rise in stored order: disk4's file is 1024, setup.lid 1027.
  const DistributiveNode* disk4 = top.head->next->next->next;
  EXPECT_EQ(disk4->children->head->resourceId, 1024);
  const DistributiveNode* last = disk1->children->head;
  while (last->next != nullptr) last = last->next;
  EXPECT_EQ(last->resourceId, 1027);
}

TEST(DistributiveTree, FolderWithNoChildrenGetsAnEmptyList) {
  static const DistributiveEntry noChildren[1] = {};
  const DistributiveEntry folders[] = {{"empty", 0, 0, 0, noChildren}};
  DistributiveList list;
  ASSERT_TRUE(BuildDistributiveList(list, folders, 1));
  ASSERT_NE(list.head, nullptr);
  ASSERT_NE(list.head->children, nullptr);
  EXPECT_EQ(list.head->children->head, nullptr);
}

TEST(DistributiveTree, DestroyEmptiesTheListAndAnEmptyRootIsHarmless) {
  DistributiveList list;
  DestroyDistributiveList(list);  // nothing built: nothing to do
  ASSERT_TRUE(BuildDistributiveList(list, kDistributiveTop, kDistributiveTopCount));
  DestroyDistributiveList(list);
  EXPECT_EQ(list.head, nullptr);
  EXPECT_EQ(launcher::state.root.top.head, nullptr);
  EXPECT_EQ(launcher::state.root.tempDrive, -1);
}

}  // namespace
