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

// Whether `output` is a template: it holds {name}. The folders of the names made from it are
// made as each file is written (io::make_folder_for), while a plain name's folder must exist
// (app/output_folder.hpp).
bool is_output_template(const std::string& output);

// Whether an output name suits a PNG picture: it ends in .png (in any case), or is "-". A PNG
// under another name (shot.jpg) would mislead whatever opens it by its name.
bool names_a_png(const std::string& name);

}  // namespace vgaintro::app
