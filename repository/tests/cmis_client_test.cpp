// The client's caches on their own, without a server: wrappers with paths are put in by hand.
#include "repository/cmis_client.h"

#include <libcmis/exception.hxx>

#include <gtest/gtest.h>

namespace vesko {
namespace {

// One trailing slash is dropped before the last part is cut off: "/a/b/" becomes "/a/b" and then
// "/a", but "/a//" becomes "/a/" and so gives "/a". A path with no parent left gives "/", and so
// do the empty path and the root itself.
TEST(ParentPathTest, FollowsTheTable) {
  const struct {
    const char* path;
    const char* parent;
  } rows[] = {
      {"/a/b", "/a"}, {"/a/b/", "/a"}, {"/a", "/"}, {"/", "/"},     {"a", "/"},
      {"a/b", "a"},   {"", "/"},       {"a/", "/"}, {"/a//", "/a"}, {"/x/y/z.pdf", "/x/y"},
  };
  for (const auto& row : rows) EXPECT_EQ(ParentPath(row.path), row.parent) << row.path;
}

class CacheTest : public ::testing::Test {
 protected:
  // The caches go by path and by pointer, so a wrapper needs no library object here.
  CmisObjectPtr Make(const std::string& path) {
    CmisObjectPtr o(new CmisObject("http://127.0.0.1:1/atom", "repo", "ann", "pw", 2, libcmis::ObjectPtr()));
    o->path = path;
    return o;
  }

  // Built directly and not through the factory, so it has no session and anything that needs the
  // server must throw.
  CCmisClient client{"http://127.0.0.1:1/atom", "ann", "pw", "repo", 2};
};

TEST_F(CacheTest, WithoutSessionEveryServerRequestFailsAndChangesNothing) {
  CmisObjectPtr listed = Make("/A/x.pdf");
  client.listingCache["/A"] = {listed};
  CmisObject target("u", "r", "ann", "pw", 2, libcmis::ObjectPtr());

  // What the caches answer needs no session.
  EXPECT_EQ(client.getChildren("/A"), CmisObjectList{listed});
  EXPECT_EQ(client.getObjectByPath("/A/x.pdf", false), listed);

  // The path "/A/x.pdf" was just answered from the cache; with `true` as the second argument the
  // cache is passed over and the same call fails. The stale mark set in the fourth operation stays
  // set for those after it.
  const std::function<void()> operations[] = {
      [&] { client.getChildren("/B"); },
      [&] { client.getObjectByPath("/A/y.pdf", false); },
      [&] { client.getObjectByPath("/A/x.pdf", true); },
      [&] {
        client.listingsStale = 1;  // a stale listing is dropped only once the server can answer
        client.getChildren("/A");
      },
      [&] { client.createFolder("/A", "B"); },
      [&] { client.createDocument(L"/tmp/x.pdf", "x.pdf", "/A", "cmis:document"); },
      [&] { client.refreshByPath(target, "/A/x.pdf"); },
      [&] { client.refreshById(target, "id"); },
  };
  for (const auto& operation : operations) {
    try {
      operation();
      ADD_FAILURE() << "no exception";
    } catch (const libcmis::Exception& e) {
      EXPECT_STREQ(e.what(), "Invaild Session");
      EXPECT_EQ(e.getType(), "runtime");
    }
  }
  // The size is checked before operator[] is used, since that would itself create a missing entry.
  // It also shows that the failed getChildren("/B") left no empty listing behind, which would
  // later pass for an empty folder.
  ASSERT_EQ(client.listingCache.size(), 1u);
  EXPECT_EQ(client.listingCache["/A"], CmisObjectList{listed});
  EXPECT_TRUE(client.objectCache.empty());
}

TEST_F(CacheTest, AddToCachePrefersTheParentsListingOverTheObjectCache) {
  CmisObjectPtr listedChild = Make("/A/new.pdf");
  CmisObjectPtr single = Make("/B/one.pdf");
  CmisObjectPtr second = Make("/B/two/");
  // An empty listing is still a listing: the key's presence decides, so the new child joins it and
  // not the object cache.
  client.listingCache["/A"] = {};

  client.addToCache(listedChild);
  client.addToCache(single);
  client.addToCache(second);

  EXPECT_EQ(client.listingCache["/A"], CmisObjectList{listedChild});
  // "/B/two/" is filed under "/B" despite its trailing slash, as ParentPath drops it.
  EXPECT_EQ(client.objectCache["/B"], (CmisObjectList{single, second}));
  EXPECT_EQ(client.findCached("/A/new.pdf"), listedChild);
  EXPECT_EQ(client.findCached("/B/one.pdf"), single);
  // Paths are matched with their letter case.
  EXPECT_FALSE(client.findCached("/B/ONE.pdf"));
  EXPECT_FALSE(client.findCached("/C/one.pdf"));
}

// ParentPath gives "/" for "/", so filing by parent alone would list the root among its own
// children.
TEST_F(CacheTest, TheRootFolderNeverJoinsItsOwnListing) {
  CmisObjectPtr child = Make("/A");
  CmisObjectPtr root = Make("/");
  client.listingCache["/"] = {child};

  client.addToCache(root);

  EXPECT_EQ(client.getCachedChildren("/"), CmisObjectList{child});
  EXPECT_EQ(client.findCached("/"), root);
}

TEST_F(CacheTest, FindCachedFallsBackToTheObjectCacheWhenTheListingLacksThePath) {
  CmisObjectPtr single = Make("/A/late.pdf");
  // The null entry checks that the search through a listing steps over empty pointers.
  client.listingCache["/A"] = {CmisObjectPtr(), Make("/A/other.pdf")};
  client.objectCache["/A"] = {single};
  EXPECT_EQ(client.findCached("/A/late.pdf"), single);
}

// The working copy and its document have the same path, so the entry to remove is picked by
// pointer. Only the listing counts: the copy in the object cache alone is not detached.
TEST_F(CacheTest, DetachFromListing) {
  CmisObjectPtr pwc = Make("/A/doc.pdf");
  CmisObjectPtr document = Make("/A/doc.pdf");
  CmisObjectPtr neighbour = Make("/A/n.pdf");

  // Not cached: nothing changes.
  client.objectCache["/A"] = {pwc};
  EXPECT_FALSE(client.detachFromListing(pwc));
  EXPECT_EQ(client.objectCache["/A"], CmisObjectList{pwc});

  // The working copy beside its document: the copy goes, the document is the answer.
  client.listingCache["/A"] = {neighbour, pwc, document};
  EXPECT_EQ(client.detachFromListing(pwc), document);
  EXPECT_EQ(client.listingCache["/A"], (CmisObjectList{neighbour, document}));

  // The last entry with no earlier one of its path: removed, no answer.
  client.listingCache["/A"] = {neighbour, pwc};
  EXPECT_FALSE(client.detachFromListing(pwc));
  EXPECT_EQ(client.listingCache["/A"], CmisObjectList{neighbour});
  EXPECT_EQ(client.objectCache["/A"], CmisObjectList{pwc});  // the object cache is not touched
}

// What goes is the folder's own listing, its entry in the parent's listing and the object cache
// filed under it. An object of the same path filed under the parent in the object cache stays.
TEST_F(CacheTest, InvalidatePathDropsTheListingTheParentEntryAndTheObjectsBelow) {
  CmisObjectPtr folder = Make("/A/F");
  CmisObjectPtr sibling = Make("/A/G");
  CmisObjectPtr inside = Make("/A/F/x.pdf");
  CmisObjectPtr fetchedBeside = Make("/A/F");
  client.listingCache["/A"] = {folder, sibling};
  client.listingCache["/A/F"] = {inside};
  client.objectCache["/A/F"] = {Make("/A/F/y.pdf")};
  client.objectCache["/A"] = {fetchedBeside};

  client.invalidatePath("/A/F");

  // count is used because operator[] would create the very entry whose absence is checked.
  EXPECT_EQ(client.listingCache.count("/A/F"), 0u);
  EXPECT_EQ(client.listingCache["/A"], CmisObjectList{sibling});
  EXPECT_EQ(client.objectCache.count("/A/F"), 0u);
  EXPECT_EQ(client.objectCache["/A"], CmisObjectList{fetchedBeside});

  // Full copies, so that an unknown path which leaves even an empty list behind shows up as a
  // difference.
  const auto listings = client.listingCache;
  const auto objects = client.objectCache;
  client.invalidatePath("/nothing/here");
  EXPECT_EQ(client.listingCache, listings);
  EXPECT_EQ(client.objectCache, objects);
}

// The caller may change the returned list without harm to the cache, but the objects in it are
// shared. The key must match exactly: "/A/" finds nothing where "/A" is listed.
TEST_F(CacheTest, CachedChildrenAreCopiesOfTheSameObjects) {
  CmisObjectPtr child = Make("/A/x.pdf");
  client.listingCache["/A"] = {child};
  CmisObjectList copy = client.getCachedChildren("/A");
  copy.clear();
  EXPECT_EQ(client.getCachedChildren("/A"), CmisObjectList{child});
  EXPECT_TRUE(client.getCachedChildren("/A/").empty());

  client.clearCaches();
  EXPECT_TRUE(client.listingCache.empty());
  EXPECT_TRUE(client.objectCache.empty());
}

}  // namespace
}  // namespace vesko
