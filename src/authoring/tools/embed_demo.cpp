// Built and run while vgaintro is compiled: builds the demo's project folder and writes a C++
// source that holds the built image and the project's files, so the built-in demo is data
// made by the same builder as every other intro.
//   embed_demo PROJECT_DIR OUTPUT.cpp
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "authoring/project_builder.hpp"
#include "io/atomic_file.hpp"

namespace {

void append_array(std::string& out, const std::string& name, const std::uint8_t* bytes,
                  std::size_t size) {
  out += "const unsigned char " + name + "[" + std::to_string(size == 0 ? 1 : size) + "] = {";
  for (std::size_t i = 0; i < size; ++i) {
    if (i % 24 == 0) out += "\n";
    out += std::to_string(bytes[i]) + ",";
  }
  out += "};\n";
}

}  // namespace

int main(int argc, char** argv) {
  using namespace vgaintro;
  if (argc != 3) {
    std::fputs("usage: embed_demo PROJECT_DIR OUTPUT.cpp\n", stderr);
    return 2;
  }
  const std::filesystem::path folder = argv[1];
  authoring::BuiltProject built;
  try {
    built = authoring::build_project(folder, {});
  } catch (const authoring::BuildError& e) {
    std::fprintf(stderr, "vgaintro: the demo project does not build: %s\n", e.what());
    return 2;
  }
  std::string out =
      "// Made by embed_demo from the demo's project folder; do not edit.\n"
      "#include <cstddef>\n#include \"demo/demo_data.hpp\"\n"
      "namespace vgaintro::demo::data {\n";
  append_array(out, "kImage", built.image.bytes().data(), built.image.bytes().size());
  std::string table = "const EmbeddedFile kFiles[] = {\n";
  std::size_t count = 0;
  for (const std::filesystem::path& input : built.inputs) {
    // Files of the folder only: the system font it names stays where the system keeps it.
    const auto relative = std::filesystem::relative(input, folder);
    if (relative.empty() || relative.begin()->string() == "..") continue;
    std::ifstream in(input, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string name = "kFile" + std::to_string(count++);
    append_array(out, name, reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    table += "  {\"" + relative.generic_string() + "\", " + name + ", " +
             std::to_string(bytes.size()) + "},\n";
  }
  out += table + "};\nconst std::size_t kFileCount = " + std::to_string(count) + ";\n}\n";
  try {
    io::write_file(argv[2],
                   std::span(reinterpret_cast<const std::uint8_t*>(out.data()), out.size()));
  } catch (const io::WriteError& e) {
    std::fprintf(stderr, "vgaintro: %s\n", e.what());
    return 1;
  }
  return 0;
}
