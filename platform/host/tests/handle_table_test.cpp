#include "platform/host/handles.h"

#include <gtest/gtest.h>

#include "platform/host/diagnostics.h"

namespace vhost {
namespace {

TEST(HandleTable, DetectsStaleForeignAndMadeUpHandles) {
  ClearProblems();
  HandleTable<int> documents(HandleKind::Document);
  HandleTable<int> strings(HandleKind::WideString);
  HostHandle doc = documents.Add(std::make_shared<int>(1));
  HostHandle str = strings.Add(std::make_shared<int>(2));
  ASSERT_NE(doc, 0u);
  EXPECT_EQ(*documents.Get(doc), 1);
  EXPECT_TRUE(Problems().empty());

  EXPECT_EQ(documents.Get(str), nullptr);        // another kind's handle
  EXPECT_EQ(documents.Get(doc + 100), nullptr);  // no such slot
  EXPECT_EQ(documents.Get(0x1234), nullptr);     // made up
  documents.Remove(doc);
  HostHandle reused = documents.Add(std::make_shared<int>(3));
  EXPECT_NE(reused, doc);                  // never the old id again
  EXPECT_EQ(documents.Get(doc), nullptr);  // stale
  EXPECT_EQ(*documents.Get(reused), 3);

  std::vector<std::string> problems = Problems();
  ASSERT_EQ(problems.size(), 4u);
  EXPECT_NE(problems[0].find("document"), std::string::npos);
  EXPECT_NE(problems[0].find("foreign handle"), std::string::npos);
  EXPECT_NE(problems[1].find("foreign handle"), std::string::npos);
  EXPECT_NE(problems[2].find("foreign handle"), std::string::npos);
  EXPECT_NE(problems[3].find("stale handle"), std::string::npos);
}

TEST(HandleTable, AnIdStaysStaleWhileOneObjectIsMadeAndReleasedOverAndOver) {
  ClearProblems();
  HandleTable<int> strings(HandleKind::WideString);
  HostHandle first = strings.Add(std::make_shared<int>(0));
  strings.Remove(first);
  // More rounds than a slot's generation can count: the old id never names a new object.
  int namedAgain = 0;
  for (int i = 0; i < 70000; ++i) {
    HostHandle id = strings.Add(std::make_shared<int>(i));
    namedAgain += id == first;
    strings.Remove(id);
  }
  EXPECT_EQ(namedAgain, 0);
  EXPECT_EQ(strings.LiveCount(), 0u);
  EXPECT_TRUE(Problems().empty());
}

TEST(HandleTable, AStaleIdWhoseSlotHoldsAnotherObjectIsStale) {
  ClearProblems();
  HandleTable<int> values(HandleKind::Value);
  HostHandle old = values.Add(std::make_shared<int>(-1));
  values.Remove(old);
  // Made and released until the old id's slot holds an object again.
  HostHandle reused = 0;
  for (int i = 0; i < 1000 && reused == 0; ++i) {
    HostHandle id = values.Add(std::make_shared<int>(i));
    if ((id & 0xFFFFFFFFu) == (old & 0xFFFFFFFFu))
      reused = id;
    else
      values.Remove(id);
  }
  ASSERT_NE(reused, 0u) << "the slot was never reused";
  EXPECT_EQ(values.Get(old), nullptr);
  EXPECT_EQ(values.Remove(old), nullptr);
  EXPECT_NE(values.Get(reused), nullptr);  // the new object is untouched
  const std::vector<std::string> problems = Problems();
  ASSERT_EQ(problems.size(), 2u);
  EXPECT_NE(problems[0].find("stale handle"), std::string::npos);
  EXPECT_NE(problems[1].find("stale handle"), std::string::npos);
}

TEST(HandleTable, NoneIsReportedOnlyWhereAHandleIsRequired) {
  ClearProblems();
  HandleTable<int> bitmaps(HandleKind::Bitmap);
  EXPECT_EQ(bitmaps.Get(0, false), nullptr);
  EXPECT_TRUE(Problems().empty());
  EXPECT_EQ(bitmaps.Get(0), nullptr);
  EXPECT_EQ(Problems().size(), 1u);
  EXPECT_EQ(bitmaps.Remove(0), nullptr);
  EXPECT_EQ(Problems().size(), 2u);
}

}  // namespace
}  // namespace vhost
