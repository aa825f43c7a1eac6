// Bitmaps, PNG images, icons and image lists.  Images are decoded only as far as their size;
// nothing is drawn.
#pragma once

#include <string>
#include <vector>

#include "platform/mfc/gdi.h"
#include "platform/mfc/module_state.h"

#define ILC_MASK 0x0001u
#define ILC_COLOR32 0x0020u
#define CLR_NONE 0xFFFFFFFFu

namespace platform {
// What a bitmap or icon handle made here stands for.
struct ImageInfo {
  int width = 0;
  int height = 0;
  HINSTANCE module = nullptr;
  UINT resourceId = 0;
};
// A bitmap handle for an image; its size read from PNG data (0 x 0 for other data).
HBITMAP NewBitmap(const std::vector<unsigned char>& bytes, HINSTANCE module, UINT id);
bool BitmapInfo(HBITMAP bitmap, ImageInfo* info);
bool IconInfo(HICON icon, ImageInfo* info);
size_t LiveBitmapCount();
// The width and height in a PNG's header; false when the data is no PNG.
bool PngSize(const std::vector<unsigned char>& bytes, int* width, int* height);
}  // namespace platform

class CBitmap : public CGdiObject {
 public:
  ~CBitmap() override;
  // An image resource of the calling module.
  PLATFORM_CALLER_LOCAL BOOL LoadBitmap(UINT id) { return LoadBitmap(platform::ThisModuleInstance(), id); }
  BOOL LoadBitmap(HINSTANCE module, UINT id);
  BOOL Attach(HBITMAP bitmap);
  HBITMAP Detach();
  int GetBitmap(BITMAP* info) const;
  operator HBITMAP() const { return static_cast<HBITMAP>(m_hObject); }
  static CBitmap* FromHandle(HBITMAP bitmap);
};

class CPngImage : public CBitmap {
 public:
  // A PNG resource of the given module (the calling module when null).
  PLATFORM_CALLER_LOCAL BOOL Load(UINT id, HINSTANCE module = nullptr) {
    return LoadFrom(id, module ? module : platform::ThisModuleInstance());
  }
  BOOL LoadFromBuffer(const unsigned char* data, UINT size);
  // Releases the decoder the class keeps for all images (counted for tests).
  static void CleanUp();
  static int CleanUpCount();

 private:
  BOOL LoadFrom(UINT id, HINSTANCE module);
};

// DeleteObject for a bitmap handle made here.
BOOL DeleteObjectBitmap(HBITMAP bitmap);

class CImageList {
 public:
  CImageList() = default;
  ~CImageList();
  CImageList(const CImageList&) = delete;
  CImageList& operator=(const CImageList&) = delete;
  BOOL Create(int cx, int cy, UINT flags, int initial, int grow);
  BOOL DeleteImageList();
  // A bitmap wider than one image is a strip: it is cut into as many whole images as fit
  // side by side (a remainder narrower than an image is dropped). Returns the index of the
  // first image added, -1 when nothing was added.
  int Add(CBitmap* bitmap, CBitmap* mask);
  int Add(CBitmap* bitmap, COLORREF mask);
  int Add(HICON icon);
  BOOL Remove(int index);
  int GetImageCount() const { return static_cast<int>(images_.size()); }
  COLORREF SetBkColor(COLORREF color);
  HANDLE GetSafeHandle() const { return created_ ? const_cast<CImageList*>(this) : nullptr; }
  CSize ImageSize() const { return CSize(cx_, cy_); }
  // The bitmap or icon handle each image was added from.
  const std::vector<void*>& Images() const { return images_; }
  // Which image of its strip each image is (0 for an icon or a bitmap of one image).
  int StripIndex(int image) const;

 private:
  bool created_ = false;
  int cx_ = 0, cy_ = 0;
  COLORREF bk_ = CLR_NONE;
  std::vector<void*> images_;
  std::vector<int> stripIndex_;
};
