#include "repository/cmis_object.h"

#include <boost/date_time/posix_time/posix_time.hpp>

#include <gtest/gtest.h>

namespace vesko {
namespace {

TEST(IsPdfNameTest, MatchesBothSuffixesInAnyCase) {
  const struct {
    const char* name;
    bool pdf;
  } rows[] = {
      {"report.pdf", true}, {"REPORT.PDF", true}, {"a.PdF", true},  {"x.ppdf", true},
      {"x.PPDF", true},     {".pdf", true},       {"pdf", false},   {"a.txt", false},
      {"a.pdf.txt", false}, {"apdf", false},      {"", false},      {"x.p", false},
  };
  for (const auto& row : rows) EXPECT_EQ(IsPdfName(row.name), row.pdf) << row.name;
}

TEST(FormatCmisDateTimeTest, PrintsSecondsWithoutFractionOrZone) {
  using namespace boost::posix_time;
  using boost::gregorian::date;
  EXPECT_EQ(FormatCmisDateTime(ptime(date(2026, 3, 7), hours(14) + minutes(5) + seconds(9) +
                                                          milliseconds(250))),
            "2026-03-07 14:05:09");
  EXPECT_EQ(FormatCmisDateTime(ptime(date(2027, 12, 31), seconds(0))), "2027-12-31 00:00:00");
  EXPECT_EQ(FormatCmisDateTime(ptime()), "not-a-date-time");
}

TEST(CmisObjectTest, NewObjectHoldsItsConnectionDataAndNothingElse) {
  CmisObject o("http://127.0.0.1:1/atom", "repo", "ann", "pw", 3, libcmis::ObjectPtr());
  EXPECT_EQ(o.url, "http://127.0.0.1:1/atom");
  EXPECT_EQ(o.repositoryId, "repo");
  EXPECT_EQ(o.user, "ann");
  EXPECT_EQ(o.password, "pw");
  EXPECT_EQ(o.serverKind, 3);
  EXPECT_EQ(o.kind, CmisKindUnread);
  EXPECT_TRUE(o.name.empty() && o.path.empty() && o.localFilePath.empty());
  EXPECT_FALSE(o.canCheckOut || o.canCheckIn || o.canCancelCheckOut);
  EXPECT_EQ(o.contentLength, 0);

  // Without a held object every workflow operation fails before any request.
  boost::shared_ptr<CmisObject> copy;
  EXPECT_FALSE(o.tryRefresh());
  EXPECT_FALSE(o.checkOut(copy));
  EXPECT_FALSE(copy);
  EXPECT_FALSE(o.cancelCheckOut());
  EXPECT_FALSE(o.checkIn("", true));
  EXPECT_FALSE(o.uploadContent());
  EXPECT_FALSE(o.downloadContent(L"/tmp/never-written.pdf"));
  EXPECT_FALSE(o.updateProperty("cmis:description", "x"));
  EXPECT_FALSE(o.updateProperties({{"cmis:description", "x"}}));
  EXPECT_TRUE(o.localFilePath.empty());
}

}  // namespace
}  // namespace vesko
