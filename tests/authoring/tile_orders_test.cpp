/*
 * Checks the named orders in which the 160 screen tiles can be visited. A code carries the tile's
 * row in the high four bits and its column in the low four. One test proves that each preset
 * covers the whole grid, and the others pin a few positions and the effect of the seed.
 */
#include "authoring/tile_orders.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

namespace vgaintro::authoring {
namespace {

TEST(TileOrders, EveryPresetNamesEachTileOnce) {
  for (const char* name :
       {"rows", "columns", "spiral-in", "spiral-out", "diagonal", "checker", "random"}) {
    const auto order = tile_preset(name, 7);
    ASSERT_TRUE(order) << name;
    // 160 different values that are all valid tile codes leave no tile out.
    std::set<int> seen(order->begin(), order->end());
    EXPECT_EQ(seen.size(), 160u) << name;
    EXPECT_TRUE(std::all_of(order->begin(), order->end(),
                            [](int c) { return is_tile_code(c) && (c & 15) < 16; }));
  }
  EXPECT_FALSE(tile_preset("zigzag", 1));
}

TEST(TileOrders, PresetsGoTheWayTheirNamesSay) {
  EXPECT_EQ((*tile_preset("rows", 0))[16], 0x10);
  EXPECT_EQ((*tile_preset("columns", 0))[1], 0x10);
  const auto spiral = *tile_preset("spiral-in", 0);
  EXPECT_EQ(spiral[15], 0x0F);  // along the top row first
  EXPECT_EQ(spiral[16], 0x1F);  // then down the right edge
  EXPECT_EQ((*tile_preset("spiral-out", 0))[159], 0x00);
  EXPECT_EQ((*tile_preset("diagonal", 0))[1], 0x01);
  EXPECT_EQ((*tile_preset("diagonal", 0))[2], 0x10);
  // The second tile is two columns on, skipping its neighbour.
  EXPECT_EQ((*tile_preset("checker", 0))[1], 0x02);
}

TEST(TileOrders, RandomOrdersFollowTheirSeed) {
  EXPECT_EQ(*tile_preset("random", 3), *tile_preset("random", 3));
  EXPECT_NE(*tile_preset("random", 3), *tile_preset("random", 4));
  // Pinned: a project's random order must not change with the compiler or its library.
  const auto pinned = *tile_preset("random", 1);
  // Literal values catch a changed generator, which comparing two calls would miss.
  EXPECT_EQ((std::vector<int>{pinned[0], pinned[1], pinned[2], pinned[3]}),
            (std::vector<int>{0x90, 0x94, 0x80, 0x67}));
}

}  // namespace
}  // namespace vgaintro::authoring
