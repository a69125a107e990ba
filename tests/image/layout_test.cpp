/*
 * Checks the table of image fields against itself and against the bytes stored in an image. The
 * first tests work on kFields alone: offsets, ends and element counts. The later ones build an
 * IntroImage and go through the typed accessors in `fields`, comparing values seen through two
 * areas that share bytes and trying indexes at and past the limits.
 */
#include "image/layout.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "image/fields.hpp"
#include "image/stored_values.hpp"

namespace vgaintro::image {
namespace {

std::vector<FieldInfo> block_fields() {
  std::vector<FieldInfo> out;
  for (const FieldInfo& f : kFields) {
    // Areas are left out because they span bytes that other entries describe, and any overlap
    // would break the tiling check.
    if (f.kind != FieldKind::area && f.offset >= kDataBlockOffset &&
        f.end() <= kDataBlockOffset + kDataBlockSize) {
      out.push_back(f);
    }
  }
  std::ranges::sort(out, {}, &FieldInfo::offset);
  return out;
}

TEST(Layout, DataBlockFieldsTileTheBlockWithoutGapsOrOverlaps) {
  // `at` is where the previous field ended. A gap makes the next offset larger than it and an
  // overlap makes it smaller; the check after the loop catches a gap behind the last field.
  std::uint32_t at = kDataBlockOffset;
  for (const FieldInfo& f : block_fields()) {
    EXPECT_EQ(f.offset, at) << f.name;
    at = f.end();
  }
  EXPECT_EQ(at, kDataBlockOffset + kDataBlockSize);
  EXPECT_EQ(kDataBlockOffset + kDataBlockSize, kPictureOffset);
}

TEST(Layout, AreasOverlapExactlyWhereTheImageSharesBytes) {
  const FieldInfo& sheet = field("font_sheet");
  const FieldInfo& block = field("data_block");
  const FieldInfo& picture = field("picture");
  const FieldInfo& stack = field("stack_area");
  EXPECT_EQ(sheet.end() - block.offset, 11u);
  EXPECT_EQ(picture.end() - stack.offset, 6u);
  EXPECT_EQ(stack.end(), kImageSize);
  EXPECT_EQ(field("column_offset").count(), 8001u);
  EXPECT_EQ(field("picture_pixels").end(), picture.end());
  for (const FieldInfo& f : kFields) EXPECT_LE(f.end(), kImageSize) << f.name;
}

TEST(StoredValues, SharedBytesReadTheSameThroughBothAreas) {
  IntroImage image;
  write_stored_values(image);
  const auto sheet = fields::font_sheet.span(image);
  // Pixels (309..319, 199) of the sheet are the block's first 11 bytes.
  for (int x = 309; x < 320; ++x) EXPECT_EQ(sheet[199 * 320 + x], 0x78);
  const auto pixels = fields::picture_pixels.span(image);
  // The picture's last 6 bytes are also the stack area's first 6, so these pixels hold what is
  // stored there.
  for (int x = 314; x < 320; ++x) EXPECT_EQ(pixels[199 * 320 + x], 0);
  EXPECT_EQ(fields::text_pos.get(image), 0xFFFF);
  EXPECT_EQ(fields::cycle_top.get(image), -1);
  EXPECT_EQ(fields::split_line.get(image), 400);
  const auto cursor = fields::cursor_string.span(image);
  EXPECT_EQ(std::count(cursor.begin(), cursor.end(), '$'), 4);
  EXPECT_EQ(cursor[46], '$');
  EXPECT_EQ(fields::row_step.get(image, 0), 0);
  EXPECT_EQ(fields::row_step.get(image, 49), 320);
}

TEST(FieldViews, KeepTheWidthOfTheirFieldAndRefuseIndexesOutsideIt) {
  IntroImage image;
  // 0xFFFF + 1 is computed as an int, 65536, and the cast keeps the low 16 bits, 0.
  fields::text_pos.set(image, static_cast<std::uint16_t>(0xFFFF + 1));
  EXPECT_EQ(fields::text_pos.get(image), 0);
  fields::cycle_top.set(image, -1);
  EXPECT_EQ(image.bytes()[field("cycle_top").offset], 0xFF);
  fields::scroll_speed.set(image, -2);
  EXPECT_EQ(fields::scroll_speed.get(image), -2);
  EXPECT_THROW((void)fields::cycle_first.get(image, 20), std::out_of_range);
  // With 8001 elements the last valid index is 8000, which the final check reads without an
  // exception.
  EXPECT_THROW((void)fields::column_offset.get(image, 8001), std::out_of_range);
  EXPECT_THROW(fields::scroll_text.set(image, 4000, 0), std::out_of_range);
  EXPECT_NO_THROW((void)fields::column_offset.get(image, 8000));
}

}  // namespace
}  // namespace vgaintro::image
