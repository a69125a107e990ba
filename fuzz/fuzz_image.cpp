// An intro image file from untrusted bytes: loading, the inspect report, and a short headless
// run with keys. Input: a key plan, then the file's bytes.
#include "fuzz_input.hpp"
#include "image/executable_form.hpp"
#include "tools/image_report.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vgaintro;
  fuzz::FuzzInput in(data, size);
  auto keys = fuzz::key_plan(in);
  image::IntroImage image;
  try {
    image = image::parse_image_file(in.rest(), "fuzz input");
  } catch (const image::ImageFileError&) {
    return 0;  // refused with a message, as it should be
  }
  (void)tools::image_report(image);
  // A few hundred retraces reach the scroller, the commands in the message and the first
  // transitions while keeping several inputs a second per worker.
  fuzz::run_bounded(std::move(image), std::move(keys), 300);
  return 0;
}
