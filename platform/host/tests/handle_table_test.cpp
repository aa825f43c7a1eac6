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

  EXPECT_EQ(documents.Get(str), nullptr);           // another kind's handle
  EXPECT_EQ(documents.Get(doc + 100), nullptr);     // no such slot
  EXPECT_EQ(documents.Get(0x1234), nullptr);        // made up
  documents.Remove(doc);
  HostHandle reused = documents.Add(std::make_shared<int>(3));
  EXPECT_NE(reused, doc);                           // the slot is reused under a new generation
  EXPECT_EQ(documents.Get(doc), nullptr);           // stale
  EXPECT_EQ(*documents.Get(reused), 3);

  std::vector<std::string> problems = Problems();
  ASSERT_EQ(problems.size(), 4u);
  EXPECT_NE(problems[0].find("document"), std::string::npos);
  EXPECT_NE(problems[0].find("foreign handle"), std::string::npos);
  EXPECT_NE(problems[1].find("foreign handle"), std::string::npos);
  EXPECT_NE(problems[2].find("foreign handle"), std::string::npos);
  EXPECT_NE(problems[3].find("stale handle"), std::string::npos);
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
