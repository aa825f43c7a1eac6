// Tables 22 (progress dialog) and 30 (message box, theming). Workers poll a progress dialog's
// cancel state, so those two functions take any thread; the pump runs on the UI thread.
#include "platform/host/host.h"
#include "platform/host/window_layer.h"
#include "platform/win/messages.h"

namespace vhost {
namespace {

// Keeps progress dialogs as plain state behind handles, hands message boxes to the window layer
// and notes which windows were themed. A progress dialog is created, updated and pumped through
// its handle until ProgressDestroy takes the handle away. Its own mutex guards its fields, because
// workers and the UI thread use them at once; the host's mutex guards the shared histories.
Host& H() { return Host::Current(); }

HostHandle ProgressCreate(HostWindow owner, int option) {
  auto dialog = std::make_shared<ProgressDialog>();
  dialog->owner = owner;
  dialog->option = option;
  HostHandle handle = H().progressDialogs.Add(dialog);
  std::lock_guard<std::recursive_mutex> lock(H().mutex);
  // The history shares ownership of the dialog, so its final state can still be read there after
  // the handle is destroyed.
  H().progressHistory.emplace_back(handle, dialog);
  H().KeepNewest(H().progressHistory);
  return handle;
}

void ProgressSetText(HostHandle dialog, const wchar_t* text) {
  if (auto d = H().progressDialogs.Get(dialog)) {
    std::lock_guard<std::mutex> lock(d->mutex);
    d->text = WideOrEmpty(text);
  }
}

// Both ends change under one lock, so a reader that takes the lock never sees a new low with an
// old high.
void ProgressSetRange(HostHandle dialog, int low, int high) {
  if (auto d = H().progressDialogs.Get(dialog)) {
    std::lock_guard<std::mutex> lock(d->mutex);
    d->low = low;
    d->high = high;
  }
}

// The position is stored as given, without being clamped to the range.
void ProgressSetPos(HostHandle dialog, int position) {
  if (auto d = H().progressDialogs.Get(dialog)) {
    std::lock_guard<std::mutex> lock(d->mutex);
    d->position = position;
  }
}

void PumpOnUiThread(HostHandle dialog) {
  if (auto d = H().progressDialogs.Get(dialog)) {
    std::lock_guard<std::mutex> lock(d->mutex);
    d->pumps++;
  }
}

// The dialog takes the user's input on the UI thread, so a worker's call waits until the UI
// thread serves it: a UI thread that waits for that worker meanwhile never does.
void ProgressPump(HostHandle dialog) {
  // Without a UI thread there is nobody to hand the work to, so the call is served in place.
  if (platform::IsUiThread() || !platform::HasUiThread()) {
    PumpOnUiThread(dialog);
    return;
  }
  // The lambda carries the handle and looks the dialog up again when it runs, so a dialog
  // destroyed in the meantime is simply not pumped.
  if (!platform::RunOnUiThread([dialog] { PumpOnUiThread(dialog); }))
    ReportProblem(
        "a worker's ProgressPump (22/4) was never served: the UI thread was waiting meanwhile, "
        "a deadlock on the real editor");
}

// An unknown or already destroyed dialog reads as not cancelled.
int ProgressIsCancelled(HostHandle dialog) {
  auto d = H().progressDialogs.Get(dialog);
  if (!d) return 0;
  std::lock_guard<std::mutex> lock(d->mutex);
  return d->cancelled ? 1 : 0;
}

void ProgressDestroy(HostHandle dialog) {
  // The handle goes first, so new calls no longer find the dialog; d keeps it alive while it is
  // marked.
  if (auto d = H().progressDialogs.Remove(dialog)) {
    std::lock_guard<std::mutex> lock(d->mutex);
    d->destroyed = true;
  }
}

// Style comes before caption and the owner comes last, unlike the Win32 function of the same name.
// The result is whatever ShowMessageBoxWindow returns.
int MessageBox(const wchar_t* text, unsigned style, const wchar_t* caption, int reserved, HostWindow owner) {
  MessageBoxRecord box;
  box.text = WideOrEmpty(text);
  box.caption = WideOrEmpty(caption);
  box.style = style;
  box.reserved = reserved;
  box.owner = owner;
  return ShowMessageBoxWindow(box);
}

void ThemeWindow(HostWindow window) {
  std::lock_guard<std::recursive_mutex> lock(H().mutex);
  // The window is only recorded, once per call, so a window themed twice appears twice.
  H().themedWindows.push_back(window);
  H().KeepNewest(H().themedWindows);
}

}  // namespace

void ServeDialogs(FunctionRegistry& r) {
  Serve<hostfn::ProgressCreate, &ProgressCreate>(r, "ProgressCreate");
  Serve<hostfn::ProgressSetText, &ProgressSetText>(r, "ProgressSetText");
  Serve<hostfn::ProgressSetRange, &ProgressSetRange>(r, "ProgressSetRange");
  Serve<hostfn::ProgressSetPos, &ProgressSetPos>(r, "ProgressSetPos");
  Serve<hostfn::ProgressPump, &ProgressPump>(r, "ProgressPump", Threads::Any);
  Serve<hostfn::ProgressIsCancelled, &ProgressIsCancelled>(r, "ProgressIsCancelled", Threads::Any);
  Serve<hostfn::ProgressDestroy, &ProgressDestroy>(r, "ProgressDestroy");
  Serve<hostfn::MessageBox, &MessageBox>(r, "MessageBox");
  Serve<hostfn::ThemeWindow, &ThemeWindow>(r, "ThemeWindow");
}

}  // namespace vhost
