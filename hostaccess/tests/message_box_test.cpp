#include "hostaccess/message_box.h"

#include <gtest/gtest.h>

#include "hostaccess/plugin_app.h"
#include "hostaccess/server_kind.h"
#include "hostaccess/tests/host_connection.h"
#include "platform/host/host.h"
#include "resources/resource_ids.h"

namespace vesko {
namespace {

class MessageBoxTest : public ::testing::Test {
 protected:
  MessageBoxTest() {
    vhost::ClearProblems();
    vtest::ConnectModuleToEditor();
  }
  void TearDown() override { EXPECT_EQ(vhost::Problems(), std::vector<std::string>{}); }

  const vhost::MessageBoxRecord::Button* ButtonOf(const vhost::MessageBoxRecord& box, int id) {
    for (const auto& button : box.buttons)
      if (button.id == id) return &button;
    return nullptr;
  }

  vhost::Host host_;
};

TEST_F(MessageBoxTest, BoxesGoThroughTheHostWithTheKindsCaption) {
  EXPECT_EQ(ShowMessageBox(res::kStrDownloadFailed, kBoxWarning, AlfrescoSaveAs, nullptr), kAnswerOk);
  const auto boxes = host_.messageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, L"Download failed");
  EXPECT_EQ(boxes[0].caption, L"Alfresco");
  EXPECT_EQ(boxes[0].style, 0x30u);
  EXPECT_EQ(boxes[0].reserved, 0);
}

TEST_F(MessageBoxTest, HookedBoxGetsRelabelledButtonsAtTheBottomRightAndTheNextBoxIsUntouched) {
  for (double scale : {1.0, 1.5}) {
    theApp.DpiScale = scale;
    host_.QueueMessageBoxAnswer(kAnswerCancel);
    host_.QueueMessageBoxAnswer(kAnswerOk);
    {
      MessageBoxButtonHook hook(res::kStrCreateOrganization, res::kStrCancel);
      ASSERT_TRUE(hook.installed());
      ShowMessageBox(res::kStrNoOrganization, kBoxOkCancelTask, ArchiveOpen, nullptr);
      EXPECT_FALSE(hook.installed());  // acts on one box only
    }
    ShowMessageBox(res::kStrNoOrganization, kBoxOkCancelTask, ArchiveOpen, nullptr);

    const auto boxes = host_.messageBoxes();
    ASSERT_GE(boxes.size(), 2u);
    const auto& hooked = boxes[boxes.size() - 2];
    const auto* ok = ButtonOf(hooked, 1);
    const auto* cancel = ButtonOf(hooked, 2);
    ASSERT_TRUE(ok && cancel);
    EXPECT_EQ(ok->text, L"Create an Organization");
    EXPECT_EQ(cancel->text, L"Cancel");
    // Cancel 140 wide and 23 high, OK 150 wide left of it, both on one line; all scaled.
    EXPECT_NEAR(cancel->right - cancel->left, 140 * scale, 1) << scale;
    EXPECT_NEAR(cancel->bottom - cancel->top, 23 * scale, 1) << scale;
    EXPECT_NEAR(ok->right - ok->left, 150 * scale, 1) << scale;
    EXPECT_NEAR(cancel->left - ok->left, 160 * scale, 1) << scale;
    EXPECT_EQ(ok->top, cancel->top);
    EXPECT_EQ(ok->bottom, cancel->bottom);

    const auto& next = boxes.back();
    const auto* nextOk = ButtonOf(next, 1);
    ASSERT_TRUE(nextOk);
    EXPECT_NE(nextOk->text, L"Create an Organization");
  }
}

TEST_F(MessageBoxTest, TwoPendingHooksEachRelabelTheirOwnBoxOnce) {
  // The first hook's box has not been activated when a second relabelled box comes up.
  for (int answer : {kAnswerOk, kAnswerOk, kAnswerOk}) host_.QueueMessageBoxAnswer(answer);
  MessageBoxButtonHook first(res::kStrSaveAsButton, res::kStrContinueButton);
  {
    MessageBoxButtonHook second(res::kStrCreateOrganization, res::kStrCancel);
    ASSERT_TRUE(first.installed() && second.installed());
    ShowMessageBox(res::kStrNoOrganization, kBoxOkCancelTask, ArchiveOpen, nullptr);
    EXPECT_FALSE(second.installed());
    EXPECT_TRUE(first.installed()) << "the older hook still waits for its own box";
  }
  ShowMessageBox(res::kStrSavedToTempFile, kBoxOkCancelTask, AlfrescoOpen, nullptr);
  EXPECT_FALSE(first.installed());
  ShowMessageBox(res::kStrNoOrganization, kBoxOkCancelTask, ArchiveOpen, nullptr);

  const auto boxes = host_.messageBoxes();
  ASSERT_EQ(boxes.size(), 3u);
  const std::vector<std::pair<std::wstring, std::wstring>> labels{
      {L"Create an Organization", L"Cancel"}, {L"Save as", L"Continue"}, {L"OK", L"Cancel"}};
  for (size_t i = 0; i < boxes.size(); ++i) {
    const auto* ok = ButtonOf(boxes[i], 1);
    const auto* cancel = ButtonOf(boxes[i], 2);
    ASSERT_TRUE(ok && cancel) << i;
    EXPECT_EQ(ok->text, labels[i].first) << "box " << i;
    EXPECT_EQ(cancel->text, labels[i].second) << "box " << i;
  }
}

HHOOK outerHook = nullptr;
std::vector<int> outerCodes;

LRESULT CALLBACK RecordOuter(int code, WPARAM wParam, LPARAM lParam) {
  outerCodes.push_back(code);
  return CallNextHookEx(outerHook, code, wParam, lParam);
}

TEST_F(MessageBoxTest, TheButtonHookPassesEveryCodeToTheHookBeforeIt) {
  outerHook = SetWindowsHookExW(WH_CBT, &RecordOuter, nullptr, GetCurrentThreadId());
  ASSERT_NE(outerHook, nullptr);
  host_.QueueMessageBoxAnswer(kAnswerOk);
  {
    MessageBoxButtonHook hook(res::kStrCreateOrganization, res::kStrCancel);
    ASSERT_TRUE(hook.installed());
    // A code the hook has no business with, handed into the thread's chain from its start,
    // goes on to the next hook as it is.
    CallNextHookEx(nullptr, HCBT_CREATEWND, 0, 0);
    ShowMessageBox(res::kStrNoOrganization, kBoxOkCancelTask, ArchiveOpen, nullptr);
  }
  EXPECT_EQ(outerCodes, (std::vector<int>{HCBT_CREATEWND, HCBT_ACTIVATE}))
      << "both codes reached the hook installed before the button hook";
  UnhookWindowsHookEx(outerHook);
}

}  // namespace
}  // namespace vesko
