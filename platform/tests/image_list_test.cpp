/*
 * Checks that an image list cuts a wide bitmap into cells and remembers where each cell came from.
 * PNG resources are built in memory from header bytes alone, registered under numeric ids and
 * loaded through CPngImage by those ids. Both images then go into one list, whose count, bitmap
 * handles and strip positions are read back, before and after a removal.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/mfc/mfc.h"

namespace {

// The smallest PNG header: signature, IHDR length and type, then width and height.
std::vector<unsigned char> PngHeader(int width, int height) {
  // Width and height are big-endian four-byte fields with the upper two bytes fixed at 0, so each
  // must lie in 0 to 65535; 128 becomes 0, 0, 0, 128. No checksum or pixel data follows, so this
  // serves only a loader that needs the header alone.
  return {0x89,
          'P',
          'N',
          'G',
          '\r',
          '\n',
          0x1A,
          '\n',
          0,
          0,
          0,
          13,
          'I',
          'H',
          'D',
          'R',
          0,
          0,
          static_cast<unsigned char>(width >> 8),
          static_cast<unsigned char>(width & 0xFF),
          0,
          0,
          static_cast<unsigned char>(height >> 8),
          static_cast<unsigned char>(height & 0xFF),
          8,
          6,
          0,
          0,
          0};
}

TEST(ImageList, AStripBitmapIsCutIntoWholeImages) {
  platform::ImageResource strip;
  strip.id = 12125;
  strip.bytes = PngHeader(128, 24);
  platform::ImageResource single;
  single.id = 12129;
  single.bytes = PngHeader(24, 24);
  platform::ResourceRegistration reg(platform::ThisModuleInstance(),
                                     platform::ModuleResources{{}, {}, {}, {strip, single}});
  CPngImage stripImage, singleImage;
  ASSERT_TRUE(stripImage.Load(12125));
  ASSERT_TRUE(singleImage.Load(12129));

  CImageList images;
  ASSERT_TRUE(images.Create(24, 24, ILC_COLOR32 | ILC_MASK, 8, 1));
  // 128 pixels hold five 24-pixel images; the 8 left over are dropped.
  EXPECT_EQ(0, images.Add(&stripImage, RGB(0, 0, 0)));
  EXPECT_EQ(5, images.GetImageCount());
  // Add returns the index of the first image it appended: 0 for the strip on an empty list, 5
  // here.
  EXPECT_EQ(5, images.Add(&singleImage, RGB(0, 0, 0)));
  EXPECT_EQ(6, images.GetImageCount());
  for (int i = 0; i < 5; ++i) {
    // The five cells share the strip's one bitmap handle; only the strip index tells them apart.
    EXPECT_EQ(images.Images()[i], stripImage.m_hObject);
    EXPECT_EQ(images.StripIndex(i), i);
  }
  EXPECT_EQ(images.Images()[5], singleImage.m_hObject);
  EXPECT_EQ(images.StripIndex(5), 0);
  EXPECT_EQ(images.StripIndex(6), -1);

  // Removal closes the gap: entry 2 is now the former entry 3 and keeps strip position 3, so list
  // index and strip index differ from here on.
  ASSERT_TRUE(images.Remove(2));
  EXPECT_EQ(images.StripIndex(2), 3);
}

}  // namespace
