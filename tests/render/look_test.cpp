#include "render/look.hpp"

#include <gtest/gtest.h>

#include <numeric>

namespace vgaintro::render {
namespace {

TEST(Look, NamesRoundTripAndUnknownNamesAreRefused) {
  for (const Look look : {Look::plain, Look::scanlines}) {
    EXPECT_EQ(look_named(name_of(look)), look);
  }
  EXPECT_EQ(look_named("crt"), std::nullopt);
  EXPECT_EQ(look_named(""), std::nullopt);
}

TEST(Look, PlainAndPicturesTooSmallForGapsLeaveEveryRowAsItIs) {
  EXPECT_TRUE(row_gains(Look::plain, 400, 1200).empty());
  for (const int rows : {400, 720, 799}) {
    EXPECT_TRUE(row_gains(Look::scanlines, 400, rows).empty()) << rows;
  }
  EXPECT_TRUE(row_gains(Look::scanlines, 0, 1200).empty());
}

TEST(Look, AtThreeRowsALineTheThirdRowOfEachIsTheGap) {
  const auto gains = row_gains(Look::scanlines, 400, 1200);
  ASSERT_EQ(gains.size(), 1200u);
  for (std::size_t row = 0; row < gains.size(); ++row) {
    EXPECT_EQ(gains[row], row % 3 == 2 ? kScanlineGapGain : 255) << row;
  }
}

// At any size each scan line loses the same share of its light: the gaps are as even as the
// lines.
TEST(Look, EveryScanLineIsDarkenedByTheSameAmountWithinARow) {
  for (const int rows : {800, 1080, 1440, 2160}) {
    const auto gains = row_gains(Look::scanlines, 400, rows);
    ASSERT_EQ(gains.size(), static_cast<std::size_t>(rows));
    const double share = rows / 400.0;
    const double expected = share * kScanlineGapShare * (255 - kScanlineGapGain);
    // The darkness of the rows within each line, the rows at its edges split by their share.
    for (int line = 0; line < 400; ++line) {
      double dark = 0;
      for (int row = 0; row < rows; ++row) {
        const double overlap =
            std::min<double>(row + 1, (line + 1) * share) - std::max<double>(row, line * share);
        if (overlap > 0) dark += overlap * (255 - gains[static_cast<std::size_t>(row)]);
      }
      EXPECT_NEAR(dark, expected, 255 - kScanlineGapGain) << rows << " rows, line " << line;
    }
  }
}

}  // namespace
}  // namespace vgaintro::render
