// What the file browser shows of one folder listing, as plain functions of the listing.
#include "browsing/browser_listing.h"

#include <boost/date_time/posix_time/posix_time.hpp>

#include <algorithm>
#include <cwctype>
#include <sstream>

#include "repository/cmis_object.h"
#include "repository/text.h"

namespace vesko {

// Works out, from plain CmisObject values, what a listing row says and which rows may be opened or
// checked out. The stages hand small codes to one another: TypeKeyOfFilterItem yields the key
// TypeFilterShows tests, and the hidden type text made by SizeColumnTexts comes back as the
// rowType of CheckOutAndOpenEnabled. Rows are traced back to objects by name through
// FindListedObject. Nothing is kept between calls, and SortListing alone alters its listing
// argument.
const wchar_t* const kTypeFilterItems[3] = {L"*.pdf *.ppdf", L"*.pdf", L"*.ppdf"};

// The match is exact, letter case included. Unknown or empty text falls through to allFilesText, a
// key TypeFilterShows does not test for, so it lets everything pass.
std::wstring TypeKeyOfFilterItem(const std::wstring& itemText, const std::wstring& allFilesText) {
  if (itemText == kTypeFilterItems[0]) return kTypeKeyPdfAndPpdf;
  if (itemText == kTypeFilterItems[1]) return kTypeKeyPdf;
  if (itemText == kTypeFilterItems[2]) return kTypeKeyPpdf;
  return allFilesText;
}

std::string NameExtension(const std::string& name) {
  const std::size_t dot = name.rfind('.');
  if (dot == std::string::npos) return std::string();
  std::string extension = name.substr(dot);
  // "Plan.V2.PDF" gives ".pdf", and "name." gives ".". Folding only A to Z leaves the bytes of
  // multi-byte UTF-8 letters untouched.
  for (char& c : extension)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return extension;
}

bool TypeFilterShows(const std::wstring& typeKey, const CmisObject& object) {
  if (object.kind == CmisKindFolder) return true;
  const std::string extension = NameExtension(object.name);
  if (typeKey == kTypeKeyPdfAndPpdf) return extension == ".pdf" || extension == ".ppdf";
  // The kind decides here, not the ending: an object of another kind than CmisKindDocument passes
  // even with no ".pdf" in its name, unless it ends in ".ppdf".
  if (typeKey == kTypeKeyPdf) return extension != ".ppdf" && object.kind != CmisKindDocument;
  if (typeKey == kTypeKeyPpdf) return extension == ".ppdf";
  return true;
}

SizeColumns SizeColumnTexts(const CmisObject& object) {
  SizeColumns columns;
  columns.type = object.kind == CmisKindDocument ? L"2" : L"0";
  // Integer division rounds down: 1023 bytes give 0 and 1536 bytes give 1, so "0" stands for
  // anything below one kilobyte.
  const std::int64_t kilobytes = object.contentLength / 1024;
  if (kilobytes != 0) {
    columns.size = std::to_wstring(kilobytes) + L" KB";
  } else if (object.kind == CmisKindFolder) {
    columns.type = L"1";
  } else {
    columns.size = L"0";
  }
  return columns;
}

int RowImageOf(const CmisObject& object, const std::wstring& hostAppName) {
  if (object.kind == CmisKindFolder) return kImageFolder;
  if (object.kind != CmisKindPdf) return kImageDocument;
  std::wstring lower = hostAppName;
  for (wchar_t& c : lower) c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
  return lower.find(L"mervane") != std::wstring::npos ? kImagePdfDark : kImagePdf;
}

namespace {

// One listing entry with what the comparison needs, read once before sorting.
struct SortEntry {
  ListingItem item;
  bool folder = false;
  std::wstring name;  // lower case
  bool hasDate = false;
  boost::posix_time::ptime date;
  std::int64_t size = 0;
};

// The name is widened before folding, because towlower works on whole characters and not on UTF-8
// bytes. Which letters it folds depends on the C locale.
std::wstring LowerName(const std::string& name) {
  std::wstring wide = Utf8ToWide(name);
  for (wchar_t& c : wide) c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
  return wide;
}

// "%Y-%m-%d %H:%M:%S" read back; false for an empty or unreadable text.
bool ReadListingDate(const std::string& text, boost::posix_time::ptime* date) {
  if (text.empty()) return false;
  try {
    *date = boost::posix_time::time_from_string(text);
    // A text can parse into a special value such as not-a-date-time, which has no place in the
    // order, so it counts as no date.
    return !date->is_special();
  } catch (...) {
    return false;
  }
}

// Fills just the field the sorted column needs. A null item keeps the defaults, so it sorts as a
// non-folder with an empty name, no date and size 0.
SortEntry MakeEntry(const ListingItem& item, SortColumn column) {
  SortEntry entry;
  entry.item = item;
  if (!item) return entry;
  entry.folder = item->kind == CmisKindFolder;
  switch (column) {
    case SortColumn::Name: entry.name = LowerName(item->name); break;
    case SortColumn::Date: entry.hasDate = ReadListingDate(item->lastModificationDate, &entry.date); break;
    case SortColumn::Size: entry.size = item->contentLength; break;
  }
  return entry;
}

// -1, 0 or 1 as a is less than, equal to or greater than b in the ascending column order.
int CompareColumn(const SortEntry& a, const SortEntry& b, SortColumn column) {
  switch (column) {
    case SortColumn::Name: return a.name < b.name ? -1 : (b.name < a.name ? 1 : 0);
    case SortColumn::Size: return a.size < b.size ? -1 : (b.size < a.size ? 1 : 0);
    case SortColumn::Date: break;
  }
  if (!a.hasDate || !b.hasDate) return a.hasDate == b.hasDate ? 0 : (a.hasDate ? 1 : -1);
  return a.date < b.date ? -1 : (b.date < a.date ? 1 : 0);
}

}  // namespace

void SortListing(Listing& items, SortColumn column, bool descending) {
  std::vector<SortEntry> entries;
  entries.reserve(items.size());
  for (const ListingItem& item : items) entries.push_back(MakeEntry(item, column));
  std::sort(entries.begin(), entries.end(), [column, descending](const SortEntry& a, const SortEntry& b) {
    // Descending swaps the operands instead of negating the test, so two entries of the same group
    // never both precede each other, and std::sort gets the strict order it requires.
    if (a.folder != b.folder) return descending ? b.folder : a.folder;
    const int order = CompareColumn(a, b, column);
    // Objects without a date stay in front whichever the direction.
    if (column == SortColumn::Date && a.hasDate != b.hasDate) return !a.hasDate;
    // Equal entries must give false in both directions. Writing descending as !(order < 0) would
    // make equal entries precede each other, which std::sort does not allow.
    return descending ? order > 0 : order < 0;
  });
  for (std::size_t i = 0; i < entries.size(); ++i) items[i] = entries[i].item;
}

std::optional<SortColumn> SortColumnOfHeader(const std::wstring& header, const std::wstring& nameHeader,
                                             const std::wstring& dateHeader, const std::wstring& sizeHeader) {
  if (header == nameHeader) return SortColumn::Name;
  if (header == dateHeader) return SortColumn::Date;
  if (header == sizeHeader) return SortColumn::Size;
  return std::nullopt;
}

ListingItem FindListedObject(const Listing& items, const std::wstring& rowText, unsigned kinds) {
  const std::string name = WideToUtf8(rowText);
  for (const ListingItem& item : items) {
    // The range test stands before the shift because shifting by a negative count, or by 32 or
    // more, is undefined for a 32-bit unsigned. With equal names the first in the current order
    // wins.
    if (item && item->name == name && item->kind >= 0 && item->kind < 32 && (kinds & (1u << item->kind))) return item;
  }
  return ListingItem();
}

std::optional<bool> CheckOutAndOpenEnabled(const std::optional<std::wstring>& rowText, const std::wstring& rowType,
                                           const std::wstring& parentRowText, const Listing& items) {
  if (!rowText) return std::nullopt;
  if (*rowText == parentRowText) return false;
  if (rowType == L"1" || rowType == L"2") return false;
  // A row type of "0" alone does not prove a PDF, so the object is looked up again by name with
  // only the PDF bit set.
  const ListingItem pdf = FindListedObject(items, *rowText, 1u << CmisKindPdf);
  // A document the listing's user holds checked out opens that check-out.
  return pdf && (pdf->canCheckOut || pdf->isCheckedOutBy(pdf->user));
}

std::wstring ShortenPathForDisplay(const std::wstring& path, int room,
                                   const std::function<int(const std::wstring&)>& width) {
  constexpr std::size_t kKept = 15;
  constexpr std::size_t kCut = 22;
  const std::wstring kMarker = L"...";
  std::wstring text = path;
  bool removed = false;
  bool middleCut = false;
  while (width(text) > room) {
    std::wstring next;
    const std::size_t slash = text.find(L'/');
    if (slash != std::wstring::npos) {
      next = text.substr(slash + 1);
    } else {
      // A segment of no more than the kept characters has nothing to cut.
      if (!middleCut && text.size() <= kKept) break;
      const std::wstring tail = text.size() > kCut ? text.substr(kCut) : std::wstring();
      // The first cut replaces characters 16 to 22 by the marker, seven out and three in; later
      // cuts drop the four behind the marker. A 30-character segment goes to 26, 22 and then 18,
      // where the next pass changes nothing and the loop ends.
      next = middleCut ? text.substr(0, kKept + kMarker.size()) + tail : text.substr(0, kKept) + kMarker + tail;
    }
    // A pass that no longer changes the text ends the shortening.
    if (next == text) break;
    if (slash == std::wstring::npos) middleCut = true;
    text = next;
    removed = true;
  }
  // The prefix is added after measuring, so the result is wider than the text that fitted; the
  // caller has to leave room for it.
  return removed ? L".../" + text : text;
}

}  // namespace vesko
