// The output name of each of many inputs from one -o template: "{name}" stands for the input's
// plain base name (collection::IntroInput::stem), numbered "-2", "-3", ... in input order where
// two inputs share one, so that no output is written twice.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "collection/intro_inputs.hpp"

namespace vgaintro::app {

struct OutputNames {
  std::vector<std::string> names;  // one per input
  std::string fault;               // what is wrong with the template, for after "-o"
};

OutputNames output_names(const std::string& output_template,
                         const std::vector<collection::IntroInput>& inputs);

}  // namespace vgaintro::app
