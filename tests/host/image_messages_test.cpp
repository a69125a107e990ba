// The messages that hand a new image to a playing window, read as the window reads them: whole
// images taken, every malformed message dropped with a line that says why, and the reading
// carries on after it.
#include "host/image_messages.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "image/executable_form.hpp"
#include "image_builder.hpp"

namespace vgaintro::host {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes bytes_of(const std::string& text) { return Bytes(text.begin(), text.end()); }
Bytes operator+(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// A pipe roomy enough that a test writes a whole message before the reader reads it.
class RoomyPipe {
 public:
  RoomyPipe() {
    if (pipe2(fds_, O_CLOEXEC) != 0) return;
    roomy_ = fcntl(fds_[1], F_SETPIPE_SZ, 1 << 20) >= 1 << 19;
  }
  ~RoomyPipe() {
    close_writer();
    if (fds_[0] >= 0) close(fds_[0]);
  }
  RoomyPipe(const RoomyPipe&) = delete;
  RoomyPipe& operator=(const RoomyPipe&) = delete;
  [[nodiscard]] bool roomy() const { return roomy_; }
  // The reader is given its own copy of the read end (it closes it at the end of the input).
  [[nodiscard]] int reader() const { return dup(fds_[0]); }
  void write_all(const Bytes& bytes) const {
    ASSERT_EQ(write(fds_[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  void close_writer() {
    if (fds_[1] >= 0) close(fds_[1]);
    fds_[1] = -1;
  }

 private:
  int fds_[2] = {-1, -1};
  bool roomy_ = false;
};

// The first thing the reader makes of what is in the pipe: an image, a fault, or nothing.
ImageMessageReader::Received first_received(ImageMessageReader& reader) {
  // Everything is in the pipe already: a few polls take it all.
  for (int i = 0; i < 8; ++i) {
    ImageMessageReader::Received r = reader.poll();
    if (r.image || !r.fault.empty()) return r;
  }
  return {};
}

image::IntroImage test_image() {
  testing::ImageBuilder builder;
  builder.straight_path(1, 0, 200);
  return builder.build();
}

TEST(ImageMessages, AWholeMessageGivesTheImageItCarries) {
  RoomyPipe pipe;
  if (!pipe.roomy()) GTEST_SKIP() << "this system does not let a pipe hold a whole image";
  ImageMessageReader reader(pipe.reader());
  const image::IntroImage image = test_image();
  // Two in a row, the second written before the first is read.
  pipe.write_all(image_message(image) + image_message(image::IntroImage{}));
  const auto first = first_received(reader);
  ASSERT_TRUE(first.image) << first.fault;
  EXPECT_EQ(*first.image, image);
  const auto second = first_received(reader);
  ASSERT_TRUE(second.image) << second.fault;
  EXPECT_EQ(*second.image, image::IntroImage{});
  EXPECT_FALSE(reader.closed());
}

TEST(ImageMessages, AMalformedMessageIsDroppedSayingWhyAndTheNextIsRead) {
  const Bytes executable = image::to_executable_form(test_image());
  Bytes not_executable = executable;
  not_executable[0] = 'X';
  struct Case {
    const char* what;
    Bytes message;
    const char* fault;
  };
  const Case cases[] = {
      {"no header line", bytes_of("hello\n"), "does not begin with a line 'image N'"},
      {"a first line without its end", Bytes(40, 'x'), "does not begin with a line 'image N'"},
      {"no size", bytes_of("image \n"), "the size of an image message is empty"},
      {"a size that is no number", bytes_of("image -5\n"), "'-5' is not a whole number"},
      {"more than the largest image file", bytes_of("image 191359\n"),
       "'191359' is out of range; give a whole number in 1..191358 (the largest image file)"},
      {"a size beyond 64 bits", bytes_of("image 99999999999999999999999\n"), "out of range"},
      {"neither image size", bytes_of("image 1000\n") + Bytes(1000, 0), "1000 bytes"},
      {"an executable's size without its signature",
       bytes_of("image " + std::to_string(executable.size()) + "\n") + not_executable,
       "does not begin with the signature \"MZ\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RoomyPipe pipe;
    if (!pipe.roomy()) GTEST_SKIP() << "this system does not let a pipe hold a whole image";
    ImageMessageReader reader(pipe.reader());
    pipe.write_all(c.message);
    const auto dropped = first_received(reader);
    EXPECT_FALSE(dropped.image);
    EXPECT_NE(dropped.fault.find(c.fault), std::string::npos) << dropped.fault;
    // What was left of it is dropped as well; a message written after it is read whole.
    EXPECT_FALSE(reader.poll().image);
    pipe.write_all(image_message(test_image()));
    const auto next = first_received(reader);
    ASSERT_TRUE(next.image) << next.fault;
    EXPECT_EQ(*next.image, test_image());
  }
}

TEST(ImageMessages, AMessageCutShortByTheWritersEndIsDroppedSayingHowMuchCame) {
  struct Case {
    const char* what;
    Bytes written;
    const char* fault;  // empty: an end between messages, nothing to say
  };
  const Case cases[] = {
      {"inside the first line", bytes_of("ima"), "ends inside its line 'image N'"},
      {"inside the image", bytes_of("image 191358\n") + Bytes(5000, 'M'),
       "ends after 5000 of its 191358 bytes"},
      {"between messages", image_message(test_image()), ""},
      {"before anything", {}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RoomyPipe pipe;
    if (!pipe.roomy()) GTEST_SKIP() << "this system does not let a pipe hold a whole image";
    ImageMessageReader reader(pipe.reader());
    if (!c.written.empty()) pipe.write_all(c.written);
    pipe.close_writer();
    std::string fault;
    for (int i = 0; i < 8 && !reader.closed(); ++i) {
      const auto r = reader.poll();
      fault += r.fault;
    }
    EXPECT_TRUE(reader.closed());
    if (*c.fault == '\0') {
      EXPECT_EQ(fault, "");
    } else {
      EXPECT_NE(fault.find(c.fault), std::string::npos) << fault;
    }
    // Closed, it reads nothing more and says nothing more.
    const auto after = reader.poll();
    EXPECT_FALSE(after.image);
    EXPECT_EQ(after.fault, "");
  }
}

}  // namespace
}  // namespace vgaintro::host
