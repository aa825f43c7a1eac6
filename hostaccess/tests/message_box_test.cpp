/*
 * Drives ShowMessageBox and MessageBoxButtonHook against a vhost::Host that records the boxes,
 * then checks the recorded text, labels and button rectangles. Answers are queued on the host
 * before a box comes up, and the records are read back afterwards, oldest first. The hook tests
 * build on Windows calling a thread's hooks newest first and on a hook being used up by one box.
 * theApp.DpiScale is shared by the whole process, so the tests that compare button positions set
 * it themselves.
 */
#include "hostaccess/message_box.h"

#include <gtest/gtest.h>

#include "hostaccess/plugin_app.h"
#include "hostaccess/server_kind.h"
#include "hostaccess/tests/host_connection.h"
#include "platform/host/host.h"
#include "platform/mfc/dialog.h"
#include "resources/resource_ids.h"

namespace vesko {
namespace {

class MessageBoxTest : public ::testing::Test {
 protected:
  // host_ is a member, so it already exists when this body connects the module to it.
  MessageBoxTest() {
    vhost::ClearProblems();
    vtest::ConnectModuleToEditor();
  }
  // Runs before host_ is destroyed; a problem noted during a test fails it even when its own
  // checks passed.
  void TearDown() override { EXPECT_EQ(vhost::Problems(), std::vector<std::string>{}); }

  // The result points into box and is null when no button has the id, so callers keep the record
  // in a local while they use it.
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
  // 0x30 is MB_ICONWARNING; MB_OK adds nothing, being 0.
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
    // Both passes share one host, so the second finds four records; the pass's own boxes are the
    // last two.
    ASSERT_GE(boxes.size(), 2u);
    const auto& hooked = boxes[boxes.size() - 2];
    const auto* ok = ButtonOf(hooked, 1);
    const auto* cancel = ButtonOf(hooked, 2);
    ASSERT_TRUE(ok && cancel);
    EXPECT_EQ(ok->text, L"Create an Organization");
    EXPECT_EQ(cancel->text, L"Cancel");
    // Cancel 140 wide and 23 high, OK 150 wide left of it, both on one line; all scaled.
    EXPECT_NEAR(cancel->right - cancel->left, 140 * scale, 1) << scale;
    // The tolerance of 1 is needed because edges are whole pixels: at 1.5 the height would be
    // 34.5.
    EXPECT_NEAR(cancel->bottom - cancel->top, 23 * scale, 1) << scale;
    EXPECT_NEAR(ok->right - ok->left, 150 * scale, 1) << scale;
    // From left edge to left edge: OK's width of 150 plus a gap of 10, so 240 pixels at 1.5.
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
    // The second hook was installed last and so is called first: it takes this box, and the first
    // must not count the box as its own.
    ShowMessageBox(res::kStrNoOrganization, kBoxOkCancelTask, ArchiveOpen, nullptr);
    EXPECT_FALSE(second.installed());
    EXPECT_TRUE(first.installed()) << "the older hook still waits for its own box";
  }
  ShowMessageBox(res::kStrSavedToTempFile, kBoxOkCancelTask, AlfrescoOpen, nullptr);
  EXPECT_FALSE(first.installed());
  // The object first is still in scope here, but its hook is used up, so this box must show the
  // standard labels.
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

// A hook procedure gets no context pointer, so its handle and the codes it sees are kept in
// globals.
HHOOK outerHook = nullptr;
std::vector<int> outerCodes;

LRESULT CALLBACK RecordOuter(int code, WPARAM wParam, LPARAM lParam) {
  outerCodes.push_back(code);
  return CallNextHookEx(outerHook, code, wParam, lParam);
}

TEST_F(MessageBoxTest, TheButtonHookPassesEveryCodeToTheHookBeforeIt) {
  // Installed before the button hook, this one comes after it in the chain and sees only what the
  // button hook passes on.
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
  // The first code is the one handed in directly, the second comes from the box. The activation
  // has to arrive although the button hook is used up by that same box.
  EXPECT_EQ(outerCodes, (std::vector<int>{HCBT_CREATEWND, HCBT_ACTIVATE}))
      << "both codes reached the hook installed before the button hook";
  UnhookWindowsHookEx(outerHook);
}

// The relabelled buttons in the box's own coordinates: Cancel from 160 to 20 left of the
// client area's right edge and from 30 to 7 above its bottom, OK 150 wide and 160 left of
// Cancel; scaled, each value cut to a whole pixel as it is worked out.
TEST_F(MessageBoxTest, RelabelledButtonsSitAtTheirPlacesInTheBox) {
  for (double scale : {1.0, 1.25, 1.75}) {
    SCOPED_TRACE(scale);
    theApp.DpiScale = scale;
    CRect client;
    // The client area has to be measured while the box is open, since the window is gone once
    // ShowMessageBox returns.
    const int observer = platform::AddDialogObserver([&](CDialog& dialog, platform::DialogEvent event) {
      if (event == platform::DialogEvent::Opened) dialog.GetClientRect(&client);
    });
    host_.QueueMessageBoxAnswer(kAnswerOk);
    {
      MessageBoxButtonHook hook(res::kStrSaveAsButton, res::kStrContinueButton);
      ShowMessageBox(res::kStrSavedToTempFile, kBoxOkCancelTask, AlfrescoOpen, nullptr);
    }
    // The observer writes to this pass's client, so it must be removed before that variable goes
    // out of scope.
    platform::RemoveDialogObserver(observer);
    // An empty rectangle would mean that the observer never saw the box open, and the places
    // worked out below would mean nothing.
    ASSERT_GT(client.Width(), 0);
    const auto box = host_.messageBoxes().back();
    const auto* ok = ButtonOf(box, 1);
    const auto* cancel = ButtonOf(box, 2);
    ASSERT_TRUE(ok && cancel);
    const int cancelLeft = static_cast<int>(client.right - 160 * scale);
    const int top = static_cast<int>(client.bottom - 30 * scale);
    // The cut applies to the difference, not to the scaled offset: with a client bottom of 100 and
    // a scale of 1.25, 100 - 8.75 = 91.25 gives 91, while cutting 8.75 to 8 first would give 92.
    const int bottom = static_cast<int>(client.bottom - 7 * scale);
    const int okLeft = static_cast<int>(cancelLeft - 160 * scale);
    EXPECT_EQ((std::vector<int>{cancel->left, cancel->top, cancel->right, cancel->bottom}),
              (std::vector<int>{cancelLeft, top, static_cast<int>(client.right - 20 * scale), bottom}));
    EXPECT_EQ((std::vector<int>{ok->left, ok->top, ok->right, ok->bottom}),
              (std::vector<int>{okLeft, top, static_cast<int>(okLeft + 150 * scale), bottom}));
  }
}

// A box with OK alone is shown as it is, and the hook goes with it: the next box with OK and
// Cancel keeps its own labels too.
TEST_F(MessageBoxTest, ABoxWithoutCancelIsLeftAsItIsAndTakesTheHookAlong) {
  // The scale is set again because theApp keeps whatever an earlier test left in it.
  theApp.DpiScale = 1.0;
  // Shown without a hook, this box supplies the button rectangle that the hooked one must match.
  ShowMessageBox(res::kStrDownloadFailed, kBoxWarning, AlfrescoOpen, nullptr);
  const auto plain = host_.messageBoxes().back();
  {
    MessageBoxButtonHook hook(res::kStrSaveAsButton, res::kStrContinueButton);
    ShowMessageBox(res::kStrDownloadFailed, kBoxWarning, AlfrescoOpen, nullptr);
    EXPECT_FALSE(hook.installed());
    host_.QueueMessageBoxAnswer(kAnswerCancel);
    // Shown inside the hook's scope on purpose: the standard labels then prove that the OK box
    // used the hook up, not that its destructor removed it.
    ShowMessageBox(res::kStrSavedToTempFile, kBoxOkCancelTask, AlfrescoOpen, nullptr);
  }
  const auto boxes = host_.messageBoxes();
  ASSERT_EQ(boxes.size(), 3u);
  const auto* ok = ButtonOf(boxes[1], 1);
  const auto* plainOk = ButtonOf(plain, 1);
  ASSERT_TRUE(ok && plainOk);
  EXPECT_EQ(ok->text, L"OK");
  EXPECT_EQ((std::vector<int>{ok->left, ok->top, ok->right, ok->bottom}),
            (std::vector<int>{plainOk->left, plainOk->top, plainOk->right, plainOk->bottom}));
  ASSERT_TRUE(ButtonOf(boxes[2], 1) && ButtonOf(boxes[2], 2));
  EXPECT_EQ(ButtonOf(boxes[2], 1)->text, L"OK");
  EXPECT_EQ(ButtonOf(boxes[2], 2)->text, L"Cancel");
}

}  // namespace
}  // namespace vesko
