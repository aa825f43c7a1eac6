// Handle tables of the stand-in editor: every kind of object the editor hands to a plug-in
// (documents, strings, progress dialogs, ribbon elements, ...) gets ids from its own table.
// An id carries its kind and a generation, so that a stale id (the object is gone) or a
// foreign one (another kind, or made up) is detected and reported instead of dereferenced.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/abi/types.h"

namespace vhost {

enum class HandleKind : std::uint8_t {
  ByteString = 1,
  WideString,
  Value,
  Bitmap,
  Document,
  Progress,
  FunctionTable,
  Registration,
  Frame,
  RibbonBar,
  Category,
  Panel,
  Button,
  BackstagePage,
  HostControl,
  ListImage,
  ResourceService,
  ConfigRoot,
};

const char* HandleKindName(HandleKind kind);

// Reports a bad handle (stale, foreign or 0 where one is required); kept by the host.
void ReportHandleError(HandleKind kind, HostHandle handle, const std::string& problem);

// Layout of an id: kind in bits 48..55, generation in bits 32..47, slot + 1 in bits 0..31.
template <typename T>
class HandleTable {
 public:
  explicit HandleTable(HandleKind kind) : kind_(kind) {}

  HostHandle Add(std::shared_ptr<T> object) {
    std::lock_guard<std::mutex> lock(mutex_);
    std::size_t slot = 0;
    if (free_.size() > kQuarantine) {
      slot = free_.front();
      free_.pop_front();
    } else {
      slot = slots_.size();
      slots_.push_back({});
    }
    Slot& s = slots_[slot];
    s.object = std::move(object);
    s.generation = static_cast<std::uint16_t>(s.generation + 1);
    return MakeId(slot, s.generation);
  }

  // The object, or null after reporting why the id is not valid. A 0 id is "none": it is
  // reported only when required is set.
  std::shared_ptr<T> Get(HostHandle id, bool required = true) const {
    std::string problem;
    std::shared_ptr<T> found;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      found = Find(id, problem);
    }
    if (!found && (id != 0 || required)) ReportHandleError(kind_, id, problem);
    return found;
  }

  // Looks without reporting (automation asks whether an id is still valid).
  std::shared_ptr<T> Peek(HostHandle id) const {
    std::lock_guard<std::mutex> lock(mutex_);
    std::string ignored;
    return Find(id, ignored);
  }

  // Frees the slot; the id becomes stale. Returns the object (null, reported, when invalid).
  std::shared_ptr<T> Remove(HostHandle id) {
    std::string problem;
    std::shared_ptr<T> found;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      found = Find(id, problem);
      if (found) {
        std::size_t slot = static_cast<std::size_t>(id & 0xFFFFFFFFu) - 1;
        slots_[slot].object.reset();
        free_.push_back(slot);
      }
    }
    if (!found) ReportHandleError(kind_, id, problem);
    return found;
  }

  // Live objects with their ids, in slot order.
  std::vector<std::pair<HostHandle, std::shared_ptr<T>>> Live() const {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<std::pair<HostHandle, std::shared_ptr<T>>> out;
    for (std::size_t i = 0; i < slots_.size(); ++i)
      if (slots_[i].object) out.emplace_back(MakeId(i, slots_[i].generation), slots_[i].object);
    return out;
  }

  std::size_t LiveCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return slots_.size() - free_.size();
  }

  HandleKind kind() const { return kind_; }

 private:
  struct Slot {
    std::shared_ptr<T> object;
    std::uint16_t generation = 0;
  };

  HostHandle MakeId(std::size_t slot, std::uint16_t generation) const {
    return (static_cast<HostHandle>(kind_) << 48) | (static_cast<HostHandle>(generation) << 32) |
           static_cast<HostHandle>(slot + 1);
  }

  std::shared_ptr<T> Find(HostHandle id, std::string& problem) const {
    if (id == 0) {
      problem = "no handle (0)";
      return nullptr;
    }
    if (static_cast<HandleKind>((id >> 48) & 0xFF) != kind_ || (id >> 56) != 0) {
      problem = "foreign handle";
      return nullptr;
    }
    std::size_t slotPlusOne = static_cast<std::size_t>(id & 0xFFFFFFFFu);
    std::uint16_t generation = static_cast<std::uint16_t>((id >> 32) & 0xFFFF);
    if (slotPlusOne == 0 || slotPlusOne > slots_.size()) {
      problem = "foreign handle";
      return nullptr;
    }
    const Slot& s = slots_[slotPlusOne - 1];
    if (!s.object || s.generation != generation) {
      problem = "stale handle";
      return nullptr;
    }
    return s.object;
  }

  // A freed slot is reused only after this many others were freed, oldest first, so that an
  // id goes stale for a long time (its generation wraps only after 65536 reuses of the slot)
  // even when a plug-in makes and releases one object over and over.
  static constexpr std::size_t kQuarantine = 256;

  const HandleKind kind_;
  mutable std::mutex mutex_;
  std::vector<Slot> slots_;
  std::deque<std::size_t> free_;
};

}  // namespace vhost
