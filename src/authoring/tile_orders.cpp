/*
 * Lays the 160 tiles out in the order a named preset asks for. Each preset writes every tile code
 * once through a running position, so the array ends exactly full; reversing or shuffling then
 * only moves codes about. An unknown name gives no order, which leaves the message to the caller.
 */
#include "authoring/tile_orders.hpp"

#include <algorithm>
#include <random>

namespace vgaintro::authoring {

namespace {

constexpr int kColumns = 16;
constexpr int kRows = 10;

// Both numbers must be 0 to 15 to keep to their nibbles: row 3, column 5 gives 0x35.
constexpr std::uint8_t code(int row, int column) {
  return static_cast<std::uint8_t>(row << 4 | column);
}

// Walks one ring clockwise from its top left corner, then shrinks all four sides. The rings hold
// 48, 40, 32, 24 and 16 tiles, 160 together.
TileOrder spiral_in() {
  TileOrder order{};
  std::size_t n = 0;
  int top = 0, bottom = kRows - 1, left = 0, right = kColumns - 1;
  while (top <= bottom && left <= right) {
    for (int c = left; c <= right; ++c) order[n++] = code(top, c);
    for (int r = top + 1; r <= bottom; ++r) order[n++] = code(r, right);
    // Keeps a ring of a single row from being walked twice, which would overrun the array.
    if (top < bottom) {
      for (int c = right - 1; c >= left; --c) order[n++] = code(bottom, c);
    }
    if (left < right) {
      for (int r = bottom - 1; r > top; --r) order[n++] = code(r, left);
    }
    ++top, --bottom, ++left, --right;
  }
  return order;
}

}  // namespace

std::optional<TileOrder> tile_preset(std::string_view name, std::uint32_t seed) {
  TileOrder order{};
  std::size_t n = 0;
  if (name == "rows") {
    for (int r = 0; r < kRows; ++r)
      for (int c = 0; c < kColumns; ++c) order[n++] = code(r, c);
  } else if (name == "columns") {
    for (int c = 0; c < kColumns; ++c)
      for (int r = 0; r < kRows; ++r) order[n++] = code(r, c);
  } else if (name == "spiral-in") {
    order = spiral_in();
  } else if (name == "spiral-out") {
    order = spiral_in();
    std::ranges::reverse(order);
  } else if (name == "diagonal") {
    // Here d is row plus column: d = 2 gives 0x02, 0x11, 0x20.
    for (int d = 0; d < kRows + kColumns - 1; ++d)
      for (int r = 0; r < kRows; ++r)
        if (d - r >= 0 && d - r < kColumns) order[n++] = code(r, d - r);
  } else if (name == "checker") {
    for (int parity = 0; parity < 2; ++parity)
      for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kColumns; ++c)
          if ((r + c) % 2 == parity) order[n++] = code(r, c);
  } else if (name == "random") {
    for (int r = 0; r < kRows; ++r)
      for (int c = 0; c < kColumns; ++c) order[n++] = code(r, c);
    // Fisher-Yates over the engine's raw numbers: std::shuffle's use of them is left to each
    // standard library, and the order must not change with the compiler.
    std::mt19937 engine(seed);
    for (std::size_t i = order.size() - 1; i > 0; --i) {
      std::swap(order[i], order[engine() % (i + 1)]);
    }
  } else {
    return std::nullopt;
  }
  return order;
}

}  // namespace vgaintro::authoring
