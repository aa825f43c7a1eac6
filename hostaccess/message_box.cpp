// Message boxes of the plug-in.
#include "hostaccess/message_box.h"

#include "hostaccess/host_api.h"
#include "hostaccess/language_resource.h"
#include "hostaccess/plugin_app.h"
#include "repository/protection.h"
#include "repository/text.h"
#include "resources/resource_ids.h"

namespace vesko {
namespace {

// The hooks of this thread that wait for their message boxes, newest first (linked through
// previous_), in the order the thread's hook chain calls them.
thread_local MessageBoxButtonHook* activeHook = nullptr;
// The hook of this thread that is passing a notification on to the hooks before it.
thread_local MessageBoxButtonHook* passingOn = nullptr;

}  // namespace

int ShowMessageBox(const CString& text, UINT style, int serverKind, HWND owner) {
  const CString caption = GetServiceDisplayName(serverKind);
  return CallHost(hostfn::MessageBox, text.GetString(), style, caption.GetString(), 0,
                  reinterpret_cast<HostWindow>(owner));
}

int ShowMessageBox(UINT textId, UINT style, int serverKind, HWND owner) {
  return ShowMessageBox(LanguageResource::Instance().LoadString(textId), style, serverKind, owner);
}

UINT DownloadFailureText(LocalCopyFault fault) {
  switch (fault) {
    case LocalCopyFault::DiskFull: return res::kStrDiskFull;
    case LocalCopyFault::WriteFailed: return res::kStrLocalWriteFailed;
    case LocalCopyFault::NoTempFolder: return res::kStrNoTempFolder;
    case LocalCopyFault::FolderRefused: return res::kStrWorkingFolderRefused;
    case LocalCopyFault::None:
    case LocalCopyFault::NotReceived: break;
  }
  return res::kStrDownloadFailed;
}

MessageBoxButtonHook::MessageBoxButtonHook(UINT okTextId, UINT cancelTextId)
    : okTextId_(okTextId), cancelTextId_(cancelTextId) {
  hook_ = SetWindowsHookExW(WH_CBT, &MessageBoxButtonHook::HookProc, nullptr, GetCurrentThreadId());
  if (hook_ != nullptr) {
    previous_ = activeHook;
    activeHook = this;
  }
}

MessageBoxButtonHook::~MessageBoxButtonHook() { Remove(); }

void MessageBoxButtonHook::Remove() {
  if (hook_ == nullptr) return;
  UnhookWindowsHookEx(hook_);
  hook_ = nullptr;
  for (MessageBoxButtonHook** link = &activeHook; *link != nullptr; link = &(*link)->previous_)
    if (*link == this) {
      *link = previous_;
      break;
    }
  previous_ = nullptr;
}

LRESULT CALLBACK MessageBoxButtonHook::HookProc(int code, WPARAM wParam, LPARAM lParam) {
  // Every hook of this kind runs this one procedure.  The chain calls the newest first, and each
  // passes on to the one installed before it, so a call made while one of them passes on is the
  // turn of the next older one.  The activation belongs to the newest: its box is the one that
  // was shown last.  The older ones only pass it on and keep waiting for their own box.
  MessageBoxButtonHook* const caller = passingOn;
  MessageBoxButtonHook* const self = caller != nullptr ? caller->previous_ : activeHook;
  if (self == nullptr) return CallNextHookEx(nullptr, code, wParam, lParam);
  const bool ownBox = code == HCBT_ACTIVATE && caller == nullptr;
  if (ownBox) {
    try {
      self->Relabel(reinterpret_cast<HWND>(wParam));
    } catch (...) {
      // A box that cannot be relabelled keeps its own buttons.
    }
  }
  passingOn = self;
  const LRESULT result = CallNextHookEx(self->hook_, code, wParam, lParam);
  passingOn = caller;
  // Its one box handled, the hook leaves the chain.
  if (ownBox) self->Remove();
  return result;
}

void MessageBoxButtonHook::Relabel(HWND box) const {
  HWND ok = GetDlgItem(box, 1);
  HWND cancel = GetDlgItem(box, 2);
  if (ok == nullptr || cancel == nullptr) return;

  const LanguageResource& strings = LanguageResource::Instance();
  SetWindowTextW(ok, strings.LoadString(okTextId_));
  SetWindowTextW(cancel, strings.LoadString(cancelTextId_));

  RECT client{};
  GetClientRect(GetParent(ok), &client);
  const double s = theApp.DpiScale;
  const int right = client.right;
  const int bottom = client.bottom;
  const int cancelLeft = static_cast<int>(right - 160 * s);
  const int top = static_cast<int>(bottom - 30 * s);
  const int cancelRight = static_cast<int>(right - 20 * s);
  const int buttonBottom = static_cast<int>(bottom - 7 * s);
  const int okLeft = static_cast<int>(cancelLeft - 160 * s);
  const int okRight = static_cast<int>(okLeft + 150 * s);
  MoveWindow(cancel, cancelLeft, top, cancelRight - cancelLeft, buttonBottom - top, TRUE);
  MoveWindow(ok, okLeft, top, okRight - okLeft, buttonBottom - top, TRUE);
  InvalidateRect(cancel, nullptr, TRUE);
  InvalidateRect(ok, nullptr, TRUE);
}

void TellKeyFileProblem(int serverKind, HWND owner) {
  const KeyFileNotice notice = TakeKeyFileNotice();
  if (notice.path.empty()) return;
  CString text;
  text.Format(LanguageResource::Instance().LoadString(res::kStrKeyFileUnusable), Utf8ToWide(notice.path).c_str(),
              Utf8ToWide(notice.problem).c_str());
  ShowMessageBox(text, kBoxWarning, serverKind, owner);
}

}  // namespace vesko
