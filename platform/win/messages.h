// Windows, the UI message queue, timers, hooks and the screen's DPI.
//
// Rules:
// - One UI thread per process: the thread that calls platform::SetUiThread() (the host's main
//   thread), or else the first thread that registers a window.  Window handlers run there.
// - PostMessageW from any thread appends to the queue.  A post to a window that is gone fails
//   (FALSE, ERROR_INVALID_WINDOW_HANDLE) and leaves whatever it carries with the poster; posts
//   still queued when their window goes vanish with it, as on the real platform (a window that
//   hands over payloads drains its own queue first).  Both are counted.
// - SendMessageW on the UI thread calls the window directly.  From another thread it is
//   marshalled to the UI thread and waits for the answer.  Sent messages are handled before
//   posted ones, and only where the UI thread retrieves messages: pumps and modal loops,
//   PeekMessageW (with PM_QS_SENDMESSAGE: sent messages only), and a MsgWaitForMultipleObjects
//   whose wake mask holds QS_SENDMESSAGE returns so that the caller can peek.  Plain waits
//   (WaitForSingleObject, CSingleLock, platform::WaitForWorkers) answer nothing: a UI thread
//   that sits in one while a worker's send has waited for it longer than a second is reported
//   (platform/win/problems.h), as it would hang there for good on the real platform.
// - A send that the UI thread has not begun within the send time-out (platform::SetSendTimeout;
//   the real platform has none) is withdrawn, answers 0 with ERROR_TIMEOUT and is reported, as
//   is a send whose window goes before it is answered.
// - Timers post WM_TIMER (or call their TIMERPROC) when the queue has nothing else to do.
// - Nothing runs by itself: the host pumps (platform::PumpMessages, platform::PumpUntil),
//   and modal loops pump while they run.
#pragma once

#include <functional>
#include <vector>

#include "platform/win/types.h"

#define WM_NULL 0x0000u
#define WM_CREATE 0x0001u
#define WM_DESTROY 0x0002u
#define WM_MOVE 0x0003u
#define WM_SIZE 0x0005u
#define WM_ACTIVATE 0x0006u
#define WM_SETFOCUS 0x0007u
#define WM_KILLFOCUS 0x0008u
#define WM_ENABLE 0x000Au
#define WM_SETTEXT 0x000Cu
#define WM_GETTEXT 0x000Du
#define WM_GETTEXTLENGTH 0x000Eu
#define WM_PAINT 0x000Fu
#define WM_CLOSE 0x0010u
#define WM_QUIT 0x0012u
#define WM_ERASEBKGND 0x0014u
#define WM_SHOWWINDOW 0x0018u
#define WM_SETCURSOR 0x0020u
#define WM_WINDOWPOSCHANGING 0x0046u
#define WM_WINDOWPOSCHANGED 0x0047u
#define WM_DRAWITEM 0x002Bu
#define WM_SETFONT 0x0030u
#define WM_NOTIFY 0x004Eu
#define WM_CONTEXTMENU 0x007Bu
#define WM_SETICON 0x0080u
#define WM_NCDESTROY 0x0082u
#define WM_KEYDOWN 0x0100u
#define WM_KEYUP 0x0101u
#define WM_CHAR 0x0102u
#define WM_INITDIALOG 0x0110u
#define WM_COMMAND 0x0111u
#define WM_SYSCOMMAND 0x0112u
#define WM_TIMER 0x0113u
#define WM_CTLCOLORMSGBOX 0x0132u
#define WM_CTLCOLOREDIT 0x0133u
#define WM_CTLCOLORLISTBOX 0x0134u
#define WM_CTLCOLORBTN 0x0135u
#define WM_CTLCOLORDLG 0x0136u
#define WM_CTLCOLORSCROLLBAR 0x0137u
#define WM_CTLCOLORSTATIC 0x0138u
#define WM_MOUSEMOVE 0x0200u
#define WM_LBUTTONDOWN 0x0201u
#define WM_LBUTTONUP 0x0202u
#define WM_LBUTTONDBLCLK 0x0203u
#define WM_RBUTTONDOWN 0x0204u
#define WM_RBUTTONUP 0x0205u
#define WM_MOVING 0x0216u
#define WM_USER 0x0400u
#define WM_APP 0x8000u

#define CTLCOLOR_MSGBOX 0
#define CTLCOLOR_EDIT 1
#define CTLCOLOR_LISTBOX 2
#define CTLCOLOR_BTN 3
#define CTLCOLOR_DLG 4
#define CTLCOLOR_SCROLLBAR 5
#define CTLCOLOR_STATIC 6

#define ICON_SMALL 0
#define ICON_BIG 1

#define VK_BACK 0x08
#define VK_TAB 0x09
#define VK_RETURN 0x0D
#define VK_ESCAPE 0x1B
#define VK_SPACE 0x20
#define VK_LEFT 0x25
#define VK_UP 0x26
#define VK_RIGHT 0x27
#define VK_DOWN 0x28
#define VK_DELETE 0x2E
#define VK_F5 0x74

struct MSG {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  DWORD time;
  POINT pt;
};
typedef MSG* LPMSG;

#define PM_NOREMOVE 0x0000u
#define PM_REMOVE 0x0001u

// Wake masks of MsgWaitForMultipleObjects, and PeekMessageW's PM_QS_* filters built from them.
#define QS_KEY 0x0001u
#define QS_MOUSEMOVE 0x0002u
#define QS_MOUSEBUTTON 0x0004u
#define QS_POSTMESSAGE 0x0008u
#define QS_TIMER 0x0010u
#define QS_PAINT 0x0020u
#define QS_SENDMESSAGE 0x0040u
#define QS_HOTKEY 0x0080u
#define QS_ALLPOSTMESSAGE 0x0100u
#define QS_MOUSE (QS_MOUSEMOVE | QS_MOUSEBUTTON)
#define QS_INPUT (QS_MOUSE | QS_KEY)
#define QS_ALLEVENTS (QS_INPUT | QS_POSTMESSAGE | QS_TIMER | QS_PAINT | QS_HOTKEY)
#define QS_ALLINPUT (QS_INPUT | QS_POSTMESSAGE | QS_TIMER | QS_PAINT | QS_HOTKEY | QS_SENDMESSAGE)
#define PM_QS_SENDMESSAGE (QS_SENDMESSAGE << 16)
#define PM_QS_POSTMESSAGE ((QS_POSTMESSAGE | QS_HOTKEY | QS_TIMER) << 16)

BOOL PostMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT SendMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// UI thread only: answers the sends that wait, then takes the next posted message (or due timer)
// within [first, last] (0, 0: any) for the window (null: any); with PM_QS_SENDMESSAGE alone it
// answers the sends and takes nothing.  Functions queued by platform::PostToUiThread stay for
// the pump.  FALSE when nothing was taken.
BOOL PeekMessageW(LPMSG msg, HWND window, UINT first, UINT last, UINT remove);
// Waits for one of the objects (or all, with waitAll) or for the UI thread's queue to hold what
// the wake mask names: WAIT_OBJECT_0 + i for object i, WAIT_OBJECT_0 + count for the queue,
// WAIT_TIMEOUT, WAIT_FAILED for a bad handle.  It answers no send itself: the caller peeks.
// Off the UI thread the queue never wakes it.
DWORD MsgWaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds, DWORD wakeMask);
LRESULT DispatchMessageW(const MSG* msg);
inline BOOL TranslateMessage(const MSG*) { return FALSE; }
BOOL IsWindow(HWND window);
HWND GetDesktopWindow();
DWORD GetCurrentThreadId();

typedef void(CALLBACK* TIMERPROC)(HWND, UINT, UINT_PTR, DWORD);
// A null window with a TIMERPROC makes a thread timer whose id is returned.
UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT elapse, TIMERPROC proc);
BOOL KillTimer(HWND window, UINT_PTR id);

// Computer-based-training hooks, per thread.  Only window activation (HCBT_ACTIVATE) is
// reported: by modal dialogs when they start and by whoever calls platform::ActivateWindow
// (the host's message box).
#define WH_CBT 5
#define HCBT_CREATEWND 3
#define HCBT_DESTROYWND 4
#define HCBT_ACTIVATE 5
typedef LRESULT(CALLBACK* HOOKPROC)(int code, WPARAM wParam, LPARAM lParam);
struct CBTACTIVATESTRUCT {
  BOOL fMouse;
  HWND hWndActive;
};
// threadId 0 or the caller's id; hooks for other threads are refused (null).
HHOOK SetWindowsHookExW(int kind, HOOKPROC proc, HINSTANCE module, DWORD threadId);
BOOL UnhookWindowsHookEx(HHOOK hook);
LRESULT CallNextHookEx(HHOOK hook, int code, WPARAM wParam, LPARAM lParam);

namespace platform {

// What the queue delivers messages to; the class library's CWnd implements it.
class WindowTarget {
 public:
  virtual LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) = 0;
  // Called for posted messages before they are dispatched, from the addressed window up
  // through its parents; true swallows the message.
  virtual bool PreTranslate(MSG& msg) { return false; }
  virtual HWND ParentWindow() const { return nullptr; }

 protected:
  ~WindowTarget() = default;
};

// Registers a window and returns its new handle; handles are never reused.
HWND RegisterWindow(WindowTarget* target);
// The window is gone: its queued messages vanish (counted), its timers are killed, and sends
// waiting for it answer 0 (reported).
void UnregisterWindow(HWND window);
WindowTarget* FindWindowTarget(HWND window);

void SetUiThread();
bool IsUiThread();
bool HasUiThread();

// Handles everything that is pending now (sent, posted, due timers); returns the count.
size_t PumpMessages();
// Pumps and waits until done() is true or the time is up; returns done().  onIdle, when given,
// runs each time nothing is pending, before the pump waits.
bool PumpUntil(const std::function<bool()>& done, DWORD timeoutMs, const std::function<void()>& onIdle = nullptr);
// Runs the function on the UI thread and waits for it (directly when called there).  False
// when it was withdrawn after the send time-out.
bool RunOnUiThread(const std::function<void()>& task);
// Queues the function behind the posted messages.
void PostToUiThread(std::function<void()> task);
// A plain wait, named for its report by what: calls waitFor(slice) until it answers true or the
// time-out has passed (INFINITE: no bound), and answers false then.  It answers no send.  Off
// the UI thread, and for a time-out of 0 (a poll), it is one call; on the UI thread the slices
// are short, and a worker's send that has waited longer than a second meanwhile is reported.
bool PlainWait(const std::function<bool(DWORD slice)>& waitFor, DWORD timeoutMs, const char* what);

// Sends from other threads that wait for the UI thread now.
size_t PendingSendCount();

void SetSendTimeout(DWORD milliseconds);  // default 60000; INFINITE for no bound

// Posts that failed or vanished with their window.
size_t DroppedMessageCount();

// Fires the calling thread's CBT hooks for the activation of a window.
void ActivateWindow(HWND window);
// The procedures of every hook installed now, on any thread.
std::vector<HOOKPROC> InstalledHookProcs();

// The screen's pixels per logical inch (96 unless the host sets another).
void SetScreenDpi(int dpi);
int ScreenDpi();

}  // namespace platform
