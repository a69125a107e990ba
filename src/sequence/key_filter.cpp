#include "sequence/key_filter.hpp"

namespace vgaintro::sequence {

// Not built yet: the keyboard stays on its previous handler.
void install_key_filter(Program&) {}
void remove_key_filter(Program&) {}

}  // namespace vgaintro::sequence
