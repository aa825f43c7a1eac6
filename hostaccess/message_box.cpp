#include "hostaccess/message_box.h"

#include "hostaccess/host_api.h"
#include "hostaccess/language_resource.h"
#include "hostaccess/plugin_app.h"

namespace vesko {
namespace {

// The hook of this thread that waits for its message box.
thread_local MessageBoxButtonHook* activeHook = nullptr;

}  // namespace

int ShowMessageBox(const CString& text, UINT style, int serverKind, HWND owner) {
  const CString caption = GetServiceDisplayName(serverKind);
  return CallHost(hostfn::MessageBox, text.GetString(), style, caption.GetString(), 0,
                  reinterpret_cast<HostWindow>(owner));
}

int ShowMessageBox(UINT textId, UINT style, int serverKind, HWND owner) {
  return ShowMessageBox(LanguageResource::Instance().LoadString(textId), style, serverKind, owner);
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
  if (activeHook == this) activeHook = previous_;
}

LRESULT CALLBACK MessageBoxButtonHook::HookProc(int code, WPARAM wParam, LPARAM lParam) {
  MessageBoxButtonHook* self = activeHook;
  if (code != HCBT_ACTIVATE || self == nullptr)
    return CallNextHookEx(self ? self->hook_ : nullptr, code, wParam, lParam);
  try {
    self->Relabel(reinterpret_cast<HWND>(wParam));
  } catch (...) {
    // A box that cannot be relabelled keeps its own buttons.
  }
  // The hooks after this one see the activation too, before this one goes.
  const LRESULT result = CallNextHookEx(self->hook_, code, wParam, lParam);
  self->Remove();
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

}  // namespace vesko
