// Bitmaps, PNG images, icons and image lists.
#include "platform/mfc/images.h"

#include <atomic>
#include <cstring>
#include <map>
#include <mutex>

namespace {

// Keeps two tables, one for bitmaps and one for icons, that map made-up handles to an image's size
// and origin, all under one mutex. Loading finds the image bytes, reads the size from the PNG
// header and enters a new handle; CBitmap owns such a handle until it is detached or destroyed.
// CImageList only lists handles and doesn't delete them, so whoever made them still must.
std::mutex g_imageMutex;
std::map<void*, platform::ImageInfo>& bitmaps() {
  static auto* m = new std::map<void*, platform::ImageInfo>;
  return *m;
}
std::map<void*, platform::ImageInfo>& icons() {
  static auto* m = new std::map<void*, platform::ImageInfo>;
  return *m;
}
// Bitmaps and icons draw from one counter, so a handle of one sort is not found in the other's
// table.
uintptr_t g_nextImage = 0x50000;
std::atomic<int> g_cleanUps{0};

// Takes the lock itself, and the mutex is not recursive, so a caller must not hold it.
void* newImage(std::map<void*, platform::ImageInfo>& table, const platform::ImageInfo& info) {
  std::lock_guard<std::mutex> lock(g_imageMutex);
  void* h = reinterpret_cast<void*>(g_nextImage);
  g_nextImage += 4;
  table[h] = info;
  return h;
}

platform::ImageInfo infoFor(const std::vector<unsigned char>& bytes, HINSTANCE module, UINT id) {
  platform::ImageInfo info;
  info.module = module;
  info.resourceId = id;
  // The result is ignored on purpose of the default: for data that is no PNG the size stays 0 x 0.
  platform::PngSize(bytes, &info.width, &info.height);
  return info;
}

}  // namespace

namespace platform {

bool PngSize(const std::vector<unsigned char>& b, int* width, int* height) {
  static const unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  // 24 bytes cover the 8 of the signature, the chunk's length and type at 8 and 12, and width and
  // height at 16 and 20.
  if (b.size() < 24 || std::memcmp(b.data(), signature, 8) != 0 || std::memcmp(&b[12], "IHDR", 4) != 0) return false;
  auto be32 = [&b](size_t at) {
    // PNG numbers have the high byte first: 00 00 01 2C is 256 + 44 = 300.
    return (uint32_t(b[at]) << 24) | (uint32_t(b[at + 1]) << 16) | (uint32_t(b[at + 2]) << 8) | b[at + 3];
  };
  if (width) *width = static_cast<int>(be32(16));
  if (height) *height = static_cast<int>(be32(20));
  return true;
}

HBITMAP NewBitmap(const std::vector<unsigned char>& bytes, HINSTANCE module, UINT id) {
  return static_cast<HBITMAP>(newImage(bitmaps(), infoFor(bytes, module, id)));
}

// A null info turns this into a test for whether the handle exists, which Attach uses.
bool BitmapInfo(HBITMAP bitmap, ImageInfo* info) {
  std::lock_guard<std::mutex> lock(g_imageMutex);
  auto it = bitmaps().find(bitmap);
  if (it == bitmaps().end()) return false;
  if (info) *info = it->second;
  return true;
}

bool IconInfo(HICON icon, ImageInfo* info) {
  std::lock_guard<std::mutex> lock(g_imageMutex);
  auto it = icons().find(icon);
  if (it == icons().end()) return false;
  if (info) *info = it->second;
  return true;
}

size_t LiveBitmapCount() {
  std::lock_guard<std::mutex> lock(g_imageMutex);
  return bitmaps().size();
}

}  // namespace platform

BOOL DeleteObjectBitmap(HBITMAP bitmap) {
  std::lock_guard<std::mutex> lock(g_imageMutex);
  return bitmaps().erase(bitmap) ? TRUE : FALSE;
}

CBitmap::~CBitmap() {
  if (m_hObject) DeleteObjectBitmap(static_cast<HBITMAP>(m_hObject));
  m_hObject = nullptr;
}

// An object that already holds a bitmap is refused, not replaced; detach or delete first. Data
// that is no PNG is accepted here, unlike in CPngImage.
BOOL CBitmap::LoadBitmap(HINSTANCE module, UINT id) {
  auto image = platform::FindImage(module, id);
  if (!image || m_hObject) return FALSE;
  m_hObject = platform::NewBitmap(image->bytes, module, id);
  return TRUE;
}

// Takes ownership: the destructor will delete the handle. Only a handle present in the bitmap
// table is accepted.
BOOL CBitmap::Attach(HBITMAP bitmap) {
  if (m_hObject || !platform::BitmapInfo(bitmap, nullptr)) return FALSE;
  m_hObject = bitmap;
  return TRUE;
}

// The caller now owns the handle and must delete it; the destructor finds null and leaves the
// table alone.
HBITMAP CBitmap::Detach() {
  auto h = static_cast<HBITMAP>(m_hObject);
  m_hObject = nullptr;
  return h;
}

// Reports the image as 32 bits per pixel in one plane, so a row is width * 4 bytes: 400 for a
// width of 100. There are no pixels, so the bits pointer is null.
int CBitmap::GetBitmap(BITMAP* out) const {
  platform::ImageInfo info;
  if (!out || !platform::BitmapInfo(static_cast<HBITMAP>(m_hObject), &info)) return 0;
  *out = BITMAP{0, info.width, info.height, info.width * 4, 1, 32, nullptr};
  return static_cast<int>(sizeof(BITMAP));
}

CBitmap* CBitmap::FromHandle(HBITMAP) { return nullptr; }

BOOL CPngImage::LoadFrom(UINT id, HINSTANCE module) {
  auto image = platform::FindImage(module, id);
  if (!image || m_hObject || !platform::PngSize(image->bytes, nullptr, nullptr)) return FALSE;
  m_hObject = platform::NewBitmap(image->bytes, module, id);
  return TRUE;
}

BOOL CPngImage::LoadFromBuffer(const unsigned char* data, UINT size) {
  if (!data || m_hObject) return FALSE;
  std::vector<unsigned char> bytes(data, data + size);
  if (!platform::PngSize(bytes, nullptr, nullptr)) return FALSE;
  // No resource stands behind a buffer, so module and id are recorded as null and 0.
  m_hObject = platform::NewBitmap(bytes, nullptr, 0);
  return TRUE;
}

void CPngImage::CleanUp() { ++g_cleanUps; }
int CPngImage::CleanUpCount() { return g_cleanUps; }

HANDLE LoadImageW(HINSTANCE module, LPCWSTR name, UINT type, int, int, UINT) {
  // Only numeric resource ids are served; for those the pointer's value is the id itself, and a
  // real string name gives null.
  if (!IS_INTRESOURCE(name)) return nullptr;
  UINT id = static_cast<UINT>(reinterpret_cast<uintptr_t>(name));
  auto image = platform::FindImage(module, id);
  if (!image) return nullptr;
  if (type == IMAGE_BITMAP) return platform::NewBitmap(image->bytes, module, id);
  // A type other than IMAGE_BITMAP lands in the icon table, to be released with DestroyIcon.
  return newImage(icons(), infoFor(image->bytes, module, id));
}

HICON LoadIconW(HINSTANCE module, LPCWSTR name) {
  return static_cast<HICON>(LoadImageW(module, name, IMAGE_ICON, 0, 0, LR_DEFAULTSIZE));
}

BOOL DestroyIcon(HICON icon) {
  std::lock_guard<std::mutex> lock(g_imageMutex);
  return icons().erase(icon) ? TRUE : FALSE;
}

CImageList::~CImageList() { DeleteImageList(); }

BOOL CImageList::Create(int cx, int cy, UINT, int, int) {
  // A list in use must go through DeleteImageList before it can be created again.
  if (created_) return FALSE;
  created_ = true;
  cx_ = cx, cy_ = cy;
  return TRUE;
}

BOOL CImageList::DeleteImageList() {
  if (!created_) return FALSE;
  created_ = false;
  images_.clear();
  stripIndex_.clear();
  return TRUE;
}

int CImageList::Add(CBitmap* bitmap, CBitmap*) {
  if (!created_ || !bitmap || !bitmap->m_hObject) return -1;
  platform::ImageInfo info;
  int count = 1;
  if (platform::BitmapInfo(static_cast<HBITMAP>(bitmap->m_hObject), &info) && cx_ > 0 && info.width > cx_)
    count = info.width / cx_;
  const int first = static_cast<int>(images_.size());
  for (int i = 0; i < count; ++i) {
    // Each image of a strip repeats the same handle, and the strip index tells them apart. Both
    // vectors must grow together, as they share one index.
    images_.push_back(bitmap->m_hObject);
    stripIndex_.push_back(i);
  }
  return first;
}

int CImageList::StripIndex(int image) const {
  if (image < 0 || static_cast<size_t>(image) >= stripIndex_.size()) return -1;
  return stripIndex_[static_cast<size_t>(image)];
}

int CImageList::Add(CBitmap* bitmap, COLORREF) { return Add(bitmap, static_cast<CBitmap*>(nullptr)); }

int CImageList::Add(HICON icon) {
  if (!created_ || !icon) return -1;
  images_.push_back(icon);
  stripIndex_.push_back(0);
  return static_cast<int>(images_.size()) - 1;
}

// An index of -1 empties the list. Removing one image moves the later ones down by one, so indices
// held elsewhere shift.
BOOL CImageList::Remove(int index) {
  if (index == -1) {
    images_.clear();
    stripIndex_.clear();
    return TRUE;
  }
  if (index < 0 || static_cast<size_t>(index) >= images_.size()) return FALSE;
  images_.erase(images_.begin() + index);
  stripIndex_.erase(stripIndex_.begin() + index);
  return TRUE;
}

COLORREF CImageList::SetBkColor(COLORREF color) {
  COLORREF old = bk_;
  bk_ = color;
  return old;
}
