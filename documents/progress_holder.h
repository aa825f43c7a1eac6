// The one host progress dialog that may be open at a time.
//
// The hidden window (shell/) opens it, moves it and closes it on the UI thread as the workers'
// progress messages arrive; workers and result handlers ask it whether the user cancelled.
// The lock guards only the handle, the dialogs in use by workers and the recorded cancel:
// every call into the host is made outside it, with a copy of the handle taken under it. The
// UI thread never waits for a worker: the host serves a worker's call that lets the dialog take
// the user's input on the UI thread, so such a wait would never end. A dialog closed while a
// worker still uses its copy is put aside, and destroyed once the last user has let go.
#pragma once

#include <map>
#include <mutex>
#include <vector>

#include "platform/abi/types.h"

namespace vesko {

class ProgressHolder {
 public:
  // UI thread: `progress` (just made) becomes the open dialog, with no cancel recorded.
  void Open(HostHandle progress);
  // UI thread: takes the open dialog's handle out (0: none); Close then closes it.
  HostHandle Take();
  // UI thread, at the open dialog's last position: records whether the user cancelled it, for
  // the result that follows, and closes it.  Returns Close's answer.
  bool Finish(HostHandle progress);
  // UI thread: destroys a dialog that is no longer the open one, or, while a worker still uses
  // it, puts it aside and returns true; DestroyRetired then destroys it.
  bool Close(HostHandle progress);
  // UI thread: destroys the dialogs put aside that nobody uses any more; true while some are
  // still in use.
  bool DestroyRetired();
  // Unload (every worker has ended): destroys every dialog and forgets what was recorded.
  void DestroyAll();

  // A copy of the open dialog's handle that stays valid until DoneWith (nothing to be done when
  // 0); with recordedCancel, also takes the cancel recorded when the last dialog closed.
  HostHandle Use(bool* recordedCancel);
  void DoneWith(HostHandle progress);
  // The open dialog, 0 when none.
  HostHandle Current() const;
  // Any thread: whether the user cancelled the open dialog; false when none is open.
  bool IsCancelled();
  // For result handlers: whether the user cancelled the work whose result this is, seen on
  // the open dialog or recorded when its last position closed it.  Consumes the record.
  bool WorkWasCancelled();

 private:
  mutable std::mutex mutex_;
  HostHandle progress_ = 0;
  std::map<HostHandle, int> users_;  // dialogs that workers use now, with their count
  std::vector<HostHandle> retired_;  // closed, destroyed once unused
  bool cancelRecorded_ = false;
};

// The module's one holder.
ProgressHolder& Progress();

// Any thread: whether the user cancelled the open progress dialog; false when none is open.
bool IsProgressCancelled();

}  // namespace vesko
