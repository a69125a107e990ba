// [tiles]: the orders of the tile transitions, by preset or as lists of 160 tile codes.
#include "authoring/build_context.hpp"
#include "authoring/project_keys.hpp"
#include "authoring/tile_orders.hpp"
#include "image/fields.hpp"

namespace vgaintro::authoring {

namespace {

void build_order(BuildContext& context, const TomlSection& tiles, std::string_view key,
                 const image::Bytes& field, std::uint32_t seed) {
  const toml::node* node = tiles.node(key);
  if (node == nullptr) return;  // the stored order: 160 times the top-left tile
  auto out = field.span(context.image);
  if (node->is_string()) {
    const auto order = tile_preset(node->as_string()->get(), seed);
    if (!order) {
      tiles.fail(key, "unknown tile order '" + node->as_string()->get() + "'; write one of " +
                          std::string(kTilePresetNames) + ", or a list of 160 tile codes");
    }
    std::ranges::copy(*order, out.begin());
    return;
  }
  const auto codes = tiles.integers(key, 0, 255);
  if (codes->size() != out.size()) {
    tiles.fail(key, "'" + tiles.qualified(key) + "' lists " + std::to_string(codes->size()) +
                        " tile codes; it takes exactly 160");
  }
  // A code that names no tile is a limit of the image, said at this key by check_limits.
  for (std::size_t i = 0; i < codes->size(); ++i) out[i] = static_cast<std::uint8_t>((*codes)[i]);
}

}  // namespace

void build_tiles(BuildContext& context, const std::optional<TomlSection>& tiles) {
  if (!tiles) return;
  tiles->only_keys(project_keys::kTiles);
  const auto seed = static_cast<std::uint32_t>(tiles->integer("seed", 0, 0xFFFFFFFF).value_or(1));
  build_order(context, *tiles, "reveal", fields::reveal_order, seed);
  build_order(context, *tiles, "erase", fields::erase_order, seed + 1);
}

}  // namespace vgaintro::authoring
