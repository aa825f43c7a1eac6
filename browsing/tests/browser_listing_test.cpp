#include "browsing/browser_listing.h"

#include <gtest/gtest.h>
#include <boost/make_shared.hpp>

#include "repository/cmis_object.h"

namespace vesko {
namespace {

ListingItem Object(const std::string& name, int kind, std::int64_t size = 0, const std::string& date = "") {
  auto o = boost::make_shared<CmisObject>("http://h/atom", "r", "alice", "pw", 2, libcmis::ObjectPtr());
  o->name = name;
  o->kind = kind;
  o->contentLength = size;
  o->lastModificationDate = date;
  return o;
}

std::vector<std::string> Names(const Listing& items) {
  std::vector<std::string> names;
  for (const ListingItem& item : items) names.push_back(item ? item->name : "(empty)");
  return names;
}

TEST(BrowserListing, TypeFilterTable) {
  const std::wstring all = L"All Files";
  EXPECT_EQ(TypeKeyOfFilterItem(L"*.pdf *.ppdf", all), L"pdf+");
  EXPECT_EQ(TypeKeyOfFilterItem(L"*.pdf", all), L"pdf");
  EXPECT_EQ(TypeKeyOfFilterItem(L"*.ppdf", all), L"ppdf");
  EXPECT_EQ(TypeKeyOfFilterItem(L"All Files", all), all);
  EXPECT_EQ(TypeKeyOfFilterItem(L"anything", all), all);

  struct Row {
    const char* name;
    int kind;
    bool pdfPlus, pdf, ppdf, allFiles;
  };
  const Row rows[] = {
      {"Folder", CmisKindFolder, true, true, true, true},
      {"folder.ppdf", CmisKindFolder, true, true, true, true},
      {"a.pdf", CmisKindPdf, true, true, false, true},
      {"A.PDF", CmisKindPdf, true, true, false, true},
      {"b.ppdf", CmisKindPdf, true, false, true, true},
      {"B.PpDf", CmisKindPdf, true, false, true, true},
      {"notes.txt", CmisKindDocument, false, false, false, true},
      {"noext", CmisKindDocument, false, false, false, true},
      {"noext", CmisKindUnread, false, true, false, true},
      {"archive.pdf.zip", CmisKindDocument, false, false, false, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ListingItem o = Object(row.name, row.kind);
    EXPECT_EQ(TypeFilterShows(L"pdf+", *o), row.pdfPlus);
    EXPECT_EQ(TypeFilterShows(L"pdf", *o), row.pdf);
    EXPECT_EQ(TypeFilterShows(L"ppdf", *o), row.ppdf);
    EXPECT_EQ(TypeFilterShows(all, *o), row.allFiles);
  }
}

TEST(BrowserListing, SizeAndTypeColumns) {
  struct Row {
    int kind;
    std::int64_t bytes;
    const wchar_t* size;
    const wchar_t* type;
  };
  const Row rows[] = {
      {CmisKindPdf, 0, L"0", L"0"},
      {CmisKindPdf, 1023, L"0", L"0"},
      {CmisKindPdf, 1024, L"1 KB", L"0"},
      {CmisKindPdf, 2047, L"1 KB", L"0"},
      {CmisKindDocument, 5 * 1024, L"5 KB", L"2"},
      {CmisKindDocument, 10, L"0", L"2"},
      {CmisKindFolder, 0, L"", L"1"},
      // Beyond 32 bits the size stays right.
      {CmisKindPdf, 5LL * 1024 * 1024 * 1024, L"5242880 KB", L"0"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.bytes);
    SizeColumns columns = SizeColumnTexts(*Object("x", row.kind, row.bytes));
    EXPECT_EQ(columns.size, row.size);
    EXPECT_EQ(columns.type, row.type);
  }
}

TEST(BrowserListing, RowImages) {
  EXPECT_EQ(RowImageOf(*Object("f", CmisKindFolder), L"Editor"), kImageFolder);
  EXPECT_EQ(RowImageOf(*Object("t.txt", CmisKindDocument), L"Editor"), kImageDocument);
  EXPECT_EQ(RowImageOf(*Object("a.pdf", CmisKindPdf), L"Vesko PDF Editor"), kImagePdf);
  EXPECT_EQ(RowImageOf(*Object("a.pdf", CmisKindPdf), L"MerVane Reader"), kImagePdfDark);
}

TEST(BrowserListing, SortsByEachColumnWithFoldersFirstAscendingAndLastDescending) {
  Listing items = {Object("banana.pdf", CmisKindPdf, 3000, "2026-01-03 10:00:00"),
                   Object("Zeta", CmisKindFolder, 0, "2026-01-01 10:00:00"),
                   Object("apple.pdf", CmisKindPdf, 1000, "2026-01-05 10:00:00"),
                   Object("alpha", CmisKindFolder, 0, "2026-01-02 10:00:00"),
                   Object("Cherry.txt", CmisKindDocument, 2000, "2026-01-04 10:00:00")};

  SortListing(items, SortColumn::Name, false);
  EXPECT_EQ(Names(items), (std::vector<std::string>{"alpha", "Zeta", "apple.pdf", "banana.pdf", "Cherry.txt"}));
  SortListing(items, SortColumn::Name, true);
  EXPECT_EQ(Names(items), (std::vector<std::string>{"Cherry.txt", "banana.pdf", "apple.pdf", "Zeta", "alpha"}));
  SortListing(items, SortColumn::Size, false);
  EXPECT_EQ(Names(items)[2], "apple.pdf");
  EXPECT_EQ(Names(items)[4], "banana.pdf");
  SortListing(items, SortColumn::Date, true);
  EXPECT_EQ(Names(items), (std::vector<std::string>{"apple.pdf", "Cherry.txt", "banana.pdf", "alpha", "Zeta"}));
  SortListing(items, SortColumn::Date, false);
  EXPECT_EQ(Names(items), (std::vector<std::string>{"Zeta", "alpha", "banana.pdf", "Cherry.txt", "apple.pdf"}));
}

TEST(BrowserListing, DatesThatCannotBeReadGoFirstAndNeverBreakTheSort) {
  Listing items;
  for (int i = 0; i < 40; ++i) {
    const std::string date =
        i % 3 == 0 ? "" : (i % 3 == 1 ? "not-a-date-time" : "2026-01-01 10:00:" + std::to_string(10 + i));
    items.push_back(Object("d" + std::to_string(i) + ".pdf", CmisKindPdf, i, date));
  }
  items.push_back(ListingItem());
  for (bool descending : {false, true}) {
    SortListing(items, SortColumn::Date, descending);
    ASSERT_EQ(items.size(), 41u);
    bool seenDated = false;
    for (const ListingItem& item : items) {
      const bool dated = item && item->lastModificationDate.size() == 19 && item->lastModificationDate[0] == '2';
      EXPECT_FALSE(seenDated && !dated) << "an object without a date after a dated one";
      seenDated = seenDated || dated;
    }
  }
}

TEST(BrowserListing, SizesCompareAsSixtyFourBitNumbers) {
  Listing items = {Object("big.pdf", CmisKindPdf, 3LL * 1024 * 1024 * 1024), Object("small.pdf", CmisKindPdf, 10)};
  SortListing(items, SortColumn::Size, false);
  EXPECT_EQ(Names(items), (std::vector<std::string>{"small.pdf", "big.pdf"}));
}

TEST(BrowserListing, HeaderTextsNameTheSortColumns) {
  EXPECT_EQ(SortColumnOfHeader(L"Name", L"Name", L"Date Modified", L"Size"), SortColumn::Name);
  EXPECT_EQ(SortColumnOfHeader(L"Date Modified", L"Name", L"Date Modified", L"Size"), SortColumn::Date);
  EXPECT_EQ(SortColumnOfHeader(L"Size", L"Name", L"Date Modified", L"Size"), SortColumn::Size);
  EXPECT_EQ(SortColumnOfHeader(L"type", L"Name", L"Date Modified", L"Size"), std::nullopt);
}

TEST(BrowserListing, CheckOutAndOpenStateTable) {
  ListingItem free = Object("free.pdf", CmisKindPdf);
  free->canCheckOut = true;
  ListingItem locked = Object("locked.pdf", CmisKindPdf);
  ListingItem mine = Object("mine.pdf", CmisKindPdf);  // checked out by the listing's user
  mine->isVersionSeriesCheckedOut = true;
  mine->checkedOutBy = mine->user;
  ListingItem theirs = Object("theirs.pdf", CmisKindPdf);
  theirs->isVersionSeriesCheckedOut = true;
  theirs->checkedOutBy = "someone else";
  ListingItem twinFirst = Object("twin.pdf", CmisKindPdf);
  ListingItem twinSecond = Object("twin.pdf", CmisKindPdf);
  twinSecond->canCheckOut = true;
  ListingItem parentNamed = Object("...parent folder...", CmisKindPdf);
  parentNamed->canCheckOut = true;
  const Listing items = {free,      locked,     mine,        theirs,
                         twinFirst, twinSecond, parentNamed, Object("notes.txt", CmisKindDocument)};
  const std::wstring parent = L"...parent folder...";

  struct Row {
    std::optional<std::wstring> text;
    const wchar_t* type;
    std::optional<bool> expected;
  };
  const Row rows[] = {
      {std::nullopt, L"", std::nullopt},            // no selection: unchanged
      {parent, L"0", false},                        // the parent-folder row, also an object named like it
      {std::wstring(L"Folder"), L"1", false},       // a folder
      {std::wstring(L"notes.txt"), L"2", false},    // not a PDF
      {std::wstring(L"free.pdf"), L"0", true},      // may be checked out
      {std::wstring(L"locked.pdf"), L"0", false},   // may not
      {std::wstring(L"mine.pdf"), L"0", true},      // the user's own check-out: opens it
      {std::wstring(L"theirs.pdf"), L"0", false},   // another user's
      {std::wstring(L"twin.pdf"), L"0", false},     // the first of two decides
      {std::wstring(L"missing.pdf"), L"0", false},  // no such object
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text ? std::string(row.text->begin(), row.text->end()) : "none");
    EXPECT_EQ(CheckOutAndOpenEnabled(row.text, row.type, parent, items), row.expected);
  }
}

// Ten pixels per character, so the room is a number of characters.
int TenPerCharacter(const std::wstring& text) { return static_cast<int>(text.size()) * 10; }

TEST(BrowserListing, ShortensThePathLine) {
  struct Row {
    const wchar_t* path;
    int roomCharacters;
    const wchar_t* shown;
  };
  const Row rows[] = {
      {L"/Archive/My Archives/Reports", 40, L"/Archive/My Archives/Reports"},
      {L"/Archive/My Archives/Reports", 27, L".../Archive/My Archives/Reports"},
      {L"/Archive/My Archives/Reports", 20, L".../My Archives/Reports"},
      {L"/Archive/My Archives/Reports", 10, L".../Reports"},
      {L"/Archive/My Archives/Reports", 0, L".../Reports"},
      // A last segment still too wide is cut in its middle, four characters a pass.
      {L"/A/abcdefghijklmnopqrstuvwxyz0123456789", 34, L".../abcdefghijklmno...wxyz0123456789"},
      {L"/A/abcdefghijklmnopqrstuvwxyz0123456789", 30, L".../abcdefghijklmno...0123456789"},
      // A last segment of 16 to 22 characters keeps its first 15 and the marker.
      {L"/A/abcdefghijklmnop", 10, L".../abcdefghijklmno..."},
      {L"/A/abcdefghijklmnopqrstu", 10, L".../abcdefghijklmno..."},
      {L"/A/abcdefghijklmno", 10, L".../abcdefghijklmno"},
      // Texts without "/" and short texts: no endless loop.
      {L"abcdefghijklmnopqrstuvwxyz", 20, L".../abcdefghijklmno..."},
      {L"short", 2, L"short"},
      {L"/short", 2, L".../short"},
      {L"", 0, L""},
      {L"/", 0, L".../"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.path, row.path + std::wcslen(row.path)) + " in " + std::to_string(row.roomCharacters));
    EXPECT_EQ(ShortenPathForDisplay(row.path, row.roomCharacters * 10, TenPerCharacter), row.shown);
  }
}

}  // namespace
}  // namespace vesko
