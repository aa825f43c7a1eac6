// The module state decides which module the calls without a module argument mean.
#include <gtest/gtest.h>

#include <thread>

#include "platform/mfc/mfc.h"

namespace {

// An arbitrary value distinct from the program's own handle; the tests only store and compare it.
HINSTANCE Other() { return reinterpret_cast<HINSTANCE>(uintptr_t{0x7000}); }

// Stores the resource handle in force on the worker's thread in the caller's variable, which must
// outlive the worker.
UINT CALLBACK recordResources(LPVOID param) {
  *static_cast<HINSTANCE*>(param) = AfxGetResourceHandle();
  return 0;
}

class Recorder : public CWnd {
 public:
  // Starts null, so a message that never arrives fails the comparison.
  HINSTANCE seen = nullptr;
  LRESULT OnAsk(WPARAM, LPARAM) {
    seen = AfxGetResourceHandle();
    return 0;
  }
  DECLARE_MESSAGE_MAP()
};

// clang-format off
BEGIN_MESSAGE_MAP(Recorder, CWnd)
  ON_MESSAGE(WM_USER + 1, &Recorder::OnAsk)
END_MESSAGE_MAP()
// clang-format on

TEST(ModuleState, TheSwitchNamesTheModuleForItsScopeForItsWorkersAndForItsWindows) {
  platform::SetUiThread();
  AFX_MODULE_STATE other{Other(), Other()};
  HINSTANCE application = AfxGetResourceHandle();
  EXPECT_EQ(application, AfxGetAppModuleState()->m_hCurrentResourceHandle);
  EXPECT_EQ(application, platform::ThisModuleInstance()) << "this test program is the executable";

  Recorder window;
  HINSTANCE worker = nullptr;
  {
    AFX_MANAGE_STATE(&other);
    EXPECT_EQ(Other(), AfxGetResourceHandle());
    EXPECT_EQ(Other(), AfxGetInstanceHandle());
    // The state is captured here, inside the scope, and not where the window object was
    // constructed above.
    ASSERT_TRUE(window.CreateEx(0, nullptr, L"Made in the other state", WS_CHILD, CRect(),
                                CWnd::FromHandle(GetDesktopWindow()), 0));
    CWinThread* t = AfxBeginThread(recordResources, &worker, THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED);
    // Cleared while the worker is still suspended, so the object and its handle outlast the thread
    // and the test deletes them itself.
    t->m_bAutoDelete = FALSE;
    t->ResumeThread();
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(t->m_hThread, 5000));
    delete t;
  }
  EXPECT_EQ(application, AfxGetResourceHandle()) << "restored at the end of the scope";
  EXPECT_EQ(Other(), worker) << "a worker begins in its creator's state";
  // The caller is back in the application's state, yet the handler sees the other one; the last
  // check shows that the switch lasts only for the message.
  window.SendMessage(WM_USER + 1);
  EXPECT_EQ(Other(), window.seen) << "a window's messages run in the state it was made in";
  EXPECT_EQ(application, AfxGetResourceHandle());
}

}  // namespace
