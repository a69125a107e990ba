// How a build tells a caller about its slow steps (a large picture's decoding and scaling), for
// a line of progress: the step, "decoding 'photo.jpg'", and how much of it is done, 0 to 1.
// Called on the building thread as the step goes; it must not throw.
#pragma once

#include <functional>
#include <string_view>

namespace vgaintro::authoring {

using BuildProgress = std::function<void(std::string_view step, double done)>;

}  // namespace vgaintro::authoring
