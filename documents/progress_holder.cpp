// The one host progress dialog that may be open at a time.
#include "documents/progress_holder.h"

#include <algorithm>
#include <utility>

#include "hostaccess/host_api.h"

namespace vesko {

namespace {

// Lets the dialog take the user's input first, as it does whenever it is asked.
bool AskCancelled(HostHandle progress) {
  CallHost(hostfn::ProgressPump, progress);
  return CallHost(hostfn::ProgressIsCancelled, progress) != 0;
}

}  // namespace

void ProgressHolder::Open(HostHandle progress) {
  std::lock_guard<std::mutex> lock(mutex_);
  cancelRecorded_ = false;
  progress_ = progress;
}

HostHandle ProgressHolder::Take() {
  std::lock_guard<std::mutex> lock(mutex_);
  return std::exchange(progress_, 0);
}

bool ProgressHolder::Finish(HostHandle progress) {
  const bool cancelled = AskCancelled(progress);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    cancelRecorded_ = cancelled;
    if (progress_ == progress) progress_ = 0;
  }
  return Close(progress);
}

bool ProgressHolder::Close(HostHandle progress) {
  if (progress == 0) return false;
  bool inUse = false;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    inUse = users_.count(progress) != 0;
    if (inUse) retired_.push_back(progress);
  }
  if (!inUse) CallHost(hostfn::ProgressDestroy, progress);
  return inUse;
}

bool ProgressHolder::DestroyRetired() {
  std::vector<HostHandle> unused;
  bool inUse = false;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    auto stillUsed =
        std::stable_partition(retired_.begin(), retired_.end(), [this](HostHandle h) { return users_.count(h) != 0; });
    unused.assign(stillUsed, retired_.end());
    retired_.erase(stillUsed, retired_.end());
    inUse = !retired_.empty();
  }
  for (HostHandle progress : unused) CallHost(hostfn::ProgressDestroy, progress);
  return inUse;
}

void ProgressHolder::DestroyAll() {
  std::vector<HostHandle> dialogs;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    dialogs.swap(retired_);
    if (progress_ != 0) dialogs.push_back(std::exchange(progress_, 0));
    users_.clear();
    cancelRecorded_ = false;
  }
  for (HostHandle progress : dialogs) CallHost(hostfn::ProgressDestroy, progress);
}

HostHandle ProgressHolder::Use(bool* recordedCancel) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (recordedCancel) *recordedCancel = std::exchange(cancelRecorded_, false);
  if (progress_ != 0) ++users_[progress_];
  return progress_;
}

void ProgressHolder::DoneWith(HostHandle progress) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = users_.find(progress);
  if (it != users_.end() && --it->second == 0) users_.erase(it);
}

HostHandle ProgressHolder::Current() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return progress_;
}

bool ProgressHolder::IsCancelled() {
  const HostHandle progress = Use(nullptr);
  if (progress == 0) return false;
  const bool cancelled = AskCancelled(progress);
  DoneWith(progress);
  return cancelled;
}

bool ProgressHolder::WorkWasCancelled() {
  bool recorded = false;
  const HostHandle progress = Use(&recorded);
  if (progress == 0) return recorded;
  const bool cancelled = AskCancelled(progress);
  DoneWith(progress);
  return recorded || cancelled;
}

ProgressHolder& Progress() {
  static ProgressHolder holder;
  return holder;
}

bool IsProgressCancelled() { return Progress().IsCancelled(); }

}  // namespace vesko
