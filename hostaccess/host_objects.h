// Holders of host-owned objects: wide and byte strings that the host fills, and bitmaps
// loaded from the plug-in's own resources.
#pragma once

#include <string>

#include "platform/abi/types.h"
#include "platform/mfc/mfc.h"

namespace vesko {

// A host wide-string object, made with the holder and released with it.
class HostWideString {
 public:
  HostWideString();
  ~HostWideString();
  HostWideString(const HostWideString&) = delete;
  HostWideString& operator=(const HostWideString&) = delete;

  HostHandle handle() const { return handle_; }
  CString Text() const;
  // Sets the text to "", so that one holder can be reused inside a loop.
  void Clear();

 private:
  HostHandle handle_;
};

// A host byte-string object, made with the holder and released with it.
class HostByteString {
 public:
  HostByteString();
  ~HostByteString();
  HostByteString(const HostByteString&) = delete;
  HostByteString& operator=(const HostByteString&) = delete;

  HostHandle handle() const { return handle_; }
  std::string Text() const;

 private:
  HostHandle handle_;
};

// The host bitmap of an image of the plug-in's resources.  The holder does not release it by
// itself: its owner calls Release once the host has taken the bitmap.
class HostBitmap {
 public:
  explicit HostBitmap(UINT resourceId);
  HostHandle handle() const { return handle_; }
  // The host's result; 0 (and no call) when nothing is held.
  int Release();

 private:
  HostHandle handle_;
};

// The host bitmap of a PNG of the plug-in's own resources.
HostHandle LoadResourceBitmap(UINT resourceId);

}  // namespace vesko
