// What the file browser shows of one folder listing, as plain functions of the listing: the
// type filter, the size and type column texts, the row images, the sort order of the columns,
// the Check Out and Open state of a row and the shortened path line. The dialog applies them
// to its controls.
#pragma once

#include <boost/shared_ptr.hpp>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace vesko {

class CmisObject;
using ListingItem = boost::shared_ptr<CmisObject>;
using Listing = std::vector<ListingItem>;

// ---- type filter ----

// The type keys of the filter combo, in its order: "*.pdf *.ppdf", "*.pdf", "*.ppdf" and the
// all-files item, whose key is its own (localized) text.
constexpr const wchar_t* kTypeKeyPdfAndPpdf = L"pdf+";
constexpr const wchar_t* kTypeKeyPdf = L"pdf";
constexpr const wchar_t* kTypeKeyPpdf = L"ppdf";
// The filter items before the all-files one.
extern const wchar_t* const kTypeFilterItems[3];

// The key of a filter item's text; any text but the three patterns gives allFilesText.
std::wstring TypeKeyOfFilterItem(const std::wstring& itemText, const std::wstring& allFilesText);
// A name's extension: from its last "." to the end, lower case; empty without a ".".
std::string NameExtension(const std::string& name);
// Whether the key lets the object through; folders always pass.
bool TypeFilterShows(const std::wstring& typeKey, const CmisObject& object);

// ---- row texts and images ----

// Row images, in the order of the browser's image list.
enum RowImage { kImageFolder = 0, kImageDocument = 2, kImageParentFolder = 3, kImagePdfDark = 5, kImagePdf = 6 };

struct SizeColumns {
  std::wstring size;  // whole kilobytes and " KB"; "0" under 1 KB; empty for a folder
  std::wstring type;  // the hidden column: "1" folder, "2" other document, "0" otherwise
};
SizeColumns SizeColumnTexts(const CmisObject& object);
// The dark PDF image goes with a host whose name (in lower case) holds "mervane".
int RowImageOf(const CmisObject& object, const std::wstring& hostAppName);

// ---- sorting ----

enum class SortColumn { Name, Date, Size };

// Sorts a listing by a column, folders first ascending and last descending. Names compare
// without regard to letter case; dates are read once before sorting, and objects without a
// readable date come before all others; sizes compare as 64-bit numbers. Empty entries count
// as unread objects without name, date or size. The order of equal entries is not kept.
void SortListing(Listing& items, SortColumn column, bool descending);
// The column a header text names (the texts of the three visible columns); none for others.
std::optional<SortColumn> SortColumnOfHeader(const std::wstring& header, const std::wstring& nameHeader,
                                             const std::wstring& dateHeader, const std::wstring& sizeHeader);

// ---- rows and the Check Out and Open button ----

// The first object of the listing with that name (compared as UTF-8) whose kind is one of
// `kinds` (a bit per kind: 1 << kind); empty when there is none.
ListingItem FindListedObject(const Listing& items, const std::wstring& rowText, unsigned kinds);
constexpr unsigned kAnyReadKind = (1u << 1) | (1u << 2) | (1u << 3);

// The state of Check Out and Open for the first selected row (its name and hidden type):
// enabled for a PDF that may be checked out or whose check-out the listing's user holds;
// nullopt when nothing is selected, which leaves the button as it is.
std::optional<bool> CheckOutAndOpenEnabled(const std::optional<std::wstring>& rowText, const std::wstring& rowType,
                                           const std::wstring& parentRowText, const Listing& items);

// ---- the path line ----

// A path as it fits into `room` pixels, `width` measuring a text: leading segments are
// dropped up to each "/" while the text is too wide; a last segment still too wide is cut in
// its middle four characters at a time behind its first 15 and "...". Anything dropped puts
// ".../" in front. Stops when a pass no longer makes the text shorter.
std::wstring ShortenPathForDisplay(const std::wstring& path, int room,
                                   const std::function<int(const std::wstring&)>& width);

}  // namespace vesko
