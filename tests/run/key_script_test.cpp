/*
 * Checks how a key list such as "esc@5" becomes keyboard bytes tied to retrace numbers. One table
 * compares complete event lists, and the other matches part of the error message for each
 * malformed list. A named key yields a press and, one retrace later, a release.
 */
#include "run/key_script.hpp"

#include <gtest/gtest.h>

namespace vgaintro::run {
namespace {

// A release is the press code with bit 7 set: "esc@5" gives 0x01 at retrace 5 and 0x81 at 6. A raw
// byte yields one event, so a script can spell out prefixes or leave a release out.
TEST(KeyScript, NamesArePressedAtNAndReleasedAtNPlusOneRawBytesArriveAlone) {
  struct Case {
    std::string list;
    std::vector<KeyEvent> events;
  };
  const std::vector<Case> cases = {
      {"esc@5", {{5, 0x01}, {6, 0x81}}},
      {"kp-@0,kp+@0", {{0, 0x4A}, {0, 0x4E}, {1, 0xCA}, {1, 0xCE}}},
      {"0xe0@3,0x1C@3", {{3, 0xE0}, {3, 0x1C}}},
      {"a@1,z@1,0@1,9@1",
       {{1, 0x1E}, {1, 0x2C}, {1, 0x0B}, {1, 0x0A}, {2, 0x9E}, {2, 0xAC}, {2, 0x8B}, {2, 0x8A}}},
      {"lshift@2,rshift@2,ctrl@2,alt@2,space@2,enter@2,f1@2,f10@2",
       {{2, 0x2A},
        {2, 0x36},
        {2, 0x1D},
        {2, 0x38},
        {2, 0x39},
        {2, 0x1C},
        {2, 0x3B},
        {2, 0x44},
        {3, 0xAA},
        {3, 0xB6},
        {3, 0x9D},
        {3, 0xB8},
        {3, 0xB9},
        {3, 0x9C},
        {3, 0xBB},
        {3, 0xC4}}},
      // Sorted by retrace; within one retrace in list order, a release included.
      {"b@7,a@6", {{6, 0x1E}, {7, 0x30}, {7, 0x9E}, {8, 0xB0}}},
      {"", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(parse_key_script(c.list), c.events) << c.list;
}

// Raw bytes need two hex digits, so "0x1" is taken for an unknown key name. The two longest
// numbers are 2^64 - 1, where N + 1 would wrap to 0 in 64 bits, and 2^64, which does not fit at
// all.
TEST(KeyScript, RefusesMalformedItemsNamingThem) {
  struct Case {
    const char* list;
    const char* named;  // what the message must say
  };
  const std::vector<Case> cases = {
      {"esc", "'esc' has no @N"},
      {"esc@", "it is empty"},
      {"esc@x", "'x' is not a whole number"},
      {"esc@-1", "'-1' is not a whole number"},
      {"esc@+1", "'+1' is not a whole number"},
      {"esc@1x", "'1x' is not a whole number"},
      {"esc@0x10", "'0x10' is not a whole number"},
      {"escape@1", "unknown key 'escape'"},
      {"0x1@2", "unknown key '0x1'"},
      {"0xZZ@2", "unknown key '0xZZ'"},
      {"esc@1,,a@2", "empty item"},
      {"@4", "unknown key ''"},
      // The retrace numbers keep the range of --max-retraces, with no wrap at N + 1.
      {"esc@1000000001", "'1000000001' is out of range; give a whole number in 0..1000000000"},
      {"esc@18446744073709551615", "out of range"},
      {"esc@18446744073709551616", "out of range"},
  };
  for (const Case& c : cases) {
    try {
      parse_key_script(c.list);
      ADD_FAILURE() << c.list << " was accepted";
    } catch (const KeyScriptError& e) {
      EXPECT_NE(std::string(e.what()).find(c.named), std::string::npos) << e.what();
    }
  }
  // The limit applies to the number written in the list, so the release of the last permitted
  // press may fall one past it.
  EXPECT_EQ(parse_key_script("esc@1000000000").back(), (KeyEvent{1'000'000'001, 0x81}));
}

}  // namespace
}  // namespace vgaintro::run
