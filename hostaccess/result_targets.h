// The dialogs a worker's result may still reach.
//
// A worker's result carries the address of the dialog that started it. By the time it arrives
// the dialog may be gone, and a new dialog may have been made at the same address. Each dialog
// is added while it lives; one that goes with a result still on its way leaves that result
// counted, so the result is dropped instead of reaching the newcomer. UI thread only.
#pragma once

#include <map>
#include <set>

namespace vesko {

template <typename Dialog>
class ResultTargets {
 public:
  void Add(const Dialog* dialog) { live_.insert(dialog); }
  // The dialog goes; `resultOnItsWay` when a worker's result for it is still to come.
  void Remove(const Dialog* dialog, bool resultOnItsWay) {
    live_.erase(dialog);
    if (resultOnItsWay) ++orphaned_[dialog];
  }
  bool IsLive(const Dialog* dialog) const { return live_.count(dialog) != 0; }
  // Whether a result that arrived for `dialog` may be handed to it: the dialog lives, and the
  // result is not one left by a dialog that went (which is used up here).
  bool Reaches(const Dialog* dialog) {
    const auto orphaned = orphaned_.find(dialog);
    if (orphaned != orphaned_.end()) {
      if (--orphaned->second == 0) orphaned_.erase(orphaned);
      return false;
    }
    return IsLive(dialog);
  }

 private:
  std::set<const Dialog*> live_;
  std::map<const Dialog*, int> orphaned_;
};

}  // namespace vesko
