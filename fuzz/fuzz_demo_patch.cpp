// The built-in demo with a few bytes of its data block changed: the presentation meets hostile
// settings, paths and text in an otherwise working intro, which reaches deeper than whole-image
// mutation. Input: a key plan, a retrace bound (100..611), then patches of (offset, value) with
// the offset counted from the start of the data block.
#include "demo/demo_intro.hpp"
#include "fuzz_input.hpp"
#include "image/layout.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vgaintro;
  static const image::IntroImage demo = demo::make_demo_intro();
  fuzz::FuzzInput in(data, size);
  auto keys = fuzz::key_plan(in);
  const std::uint64_t retraces = 100 + in.byte() * 2;
  image::IntroImage image = demo;
  const auto block = image.bytes().subspan(image::kDataBlockOffset, image::kDataBlockSize);
  for (int patches = 0; patches < 32 && !in.empty(); ++patches) {
    const std::size_t at = in.word() % block.size();
    block[at] = in.byte();
  }
  // Traced: the trace reads the machine state that hostile settings leave.
  fuzz::run_bounded(std::move(image), std::move(keys), retraces, true);
  return 0;
}
