/*
 * Drives the keyboard controller on its own, with no PC or interrupts around it. receive() queues
 * bytes, load_output_buffer() moves the oldest into the output buffer if that is empty, and
 * read_data() empties the buffer again. A test that wants a second byte therefore has to alternate
 * load and read.
 */
#include "pc/keyboard_controller.hpp"

#include <gtest/gtest.h>

namespace vgaintro::pc {
namespace {

TEST(KeyboardController, KeepsAByteInItsOutputBufferUntilPort60hIsRead) {
  KeyboardController kbc;
  kbc.receive(0x1E);
  kbc.receive(0x9E);
  ASSERT_TRUE(kbc.load_output_buffer());
  EXPECT_FALSE(kbc.load_output_buffer()) << "a second byte entered a full output buffer";
  EXPECT_TRUE(kbc.output_buffer_full());
  EXPECT_EQ(kbc.data(), 0x1E);
  EXPECT_EQ(kbc.waiting(), 1u);

  EXPECT_EQ(kbc.read_data(), 0x1E);
  EXPECT_FALSE(kbc.output_buffer_full());
  ASSERT_TRUE(kbc.load_output_buffer());
  EXPECT_EQ(kbc.read_data(), 0x9E);
}

TEST(KeyboardController, ReturnsTheSameByteOnASecondReadOfPort60h) {
  KeyboardController kbc;
  kbc.receive(0x01);
  ASSERT_TRUE(kbc.load_output_buffer());
  EXPECT_EQ(kbc.read_data(), 0x01);
  EXPECT_EQ(kbc.read_data(), 0x01);
  EXPECT_FALSE(kbc.load_output_buffer()) << "nothing else was waiting";
}

TEST(KeyboardController, LosesBytesBeyondWhatTheKeyboardCanHold) {
  KeyboardController kbc;
  // Each byte holds its own number, so the last value drained shows which end of the queue lost
  // the four extra bytes.
  for (std::size_t i = 0; i < KeyboardController::kKeyboardBufferBytes + 4; ++i) {
    kbc.receive(static_cast<std::uint8_t>(i));
  }
  EXPECT_EQ(kbc.waiting(), KeyboardController::kKeyboardBufferBytes);
  std::uint8_t last = 0;
  while (kbc.load_output_buffer()) last = kbc.read_data();
  EXPECT_EQ(last, KeyboardController::kKeyboardBufferBytes - 1) << "the oldest bytes are kept";
}

TEST(KeyboardController, CountsOnlyTheRisingEdgeOfTheAcknowledgeBit) {
  KeyboardController kbc;
  // Bit 7 goes 0, 1, 1, 0 over these writes: one rise. The repeated 1 and the fall do not count.
  kbc.write_control(0x03);
  kbc.write_control(0x83);
  kbc.write_control(0x83);
  kbc.write_control(0x03);
  EXPECT_EQ(kbc.acknowledgements(), 1u);
  EXPECT_EQ(kbc.control(), 0x03);
}

}  // namespace
}  // namespace vgaintro::pc
