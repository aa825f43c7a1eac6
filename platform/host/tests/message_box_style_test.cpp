// One table says what a message box's style means: its buttons, its default answer, the text
// the console prints and the names scripts answer with.
#include "platform/host/message_box_style.h"

#include <gtest/gtest.h>

namespace vhost {
namespace {

std::wstring Labels(unsigned style) {
  std::wstring out;
  for (const auto& [id, label] : MessageBoxButtons(style)) out += (out.empty() ? L"" : L"/") + label;
  return out;
}

TEST(MessageBoxStyle, ButtonsDefaultAndPrintedTextFollowOneTable) {
  struct Row {
    unsigned style;
    const wchar_t* labels;
    int defaultAnswer;
    const char* printed;
  };
  const Row rows[] = {
      {0x00, L"OK", 1, "OK"},
      {0x01, L"OK/Cancel", 1, "OK/Cancel"},
      {0x101, L"OK/Cancel", 2, "OK/Cancel"},
      {0x201, L"OK/Cancel", 2, "OK/Cancel"},  // a third default on two buttons names the last
      {0x22, L"Abort/Retry/Ignore", 3, "question Abort/Retry/Ignore"},
      {0x213, L"Yes/No/Cancel", 2, "error Yes/No/Cancel"},
      {0x134, L"Yes/No", 7, "warning Yes/No"},
      {0x45, L"Retry/Cancel", 4, "information Retry/Cancel"},
      {0x206, L"Cancel/Try Again/Continue", 11, "Cancel/Try/Continue"},
      {0x0F, L"OK", 1, "?"},  // a type nobody knows shows OK
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.style);
    EXPECT_EQ(Labels(row.style), row.labels);
    EXPECT_EQ(DefaultMessageBoxButton(row.style), row.defaultAnswer);
    EXPECT_EQ(MessageBoxStyleText(row.style), row.printed);
  }
}

TEST(MessageBoxStyle, AnswerNamesAndNumbers) {
  EXPECT_EQ(MessageBoxButtonId("ok"), 1);
  EXPECT_EQ(MessageBoxButtonId("no"), 7);
  EXPECT_EQ(MessageBoxButtonId("tryagain"), 10);
  EXPECT_EQ(MessageBoxButtonId("11"), 11);
  EXPECT_EQ(MessageBoxButtonId("OK"), std::nullopt);
  EXPECT_EQ(MessageBoxButtonId(""), std::nullopt);
  EXPECT_EQ(MessageBoxButtonId("-1"), std::nullopt);
  EXPECT_EQ(MessageBoxButtonId("99999999999"), std::nullopt);
}

}  // namespace
}  // namespace vhost
