#include "pc/keyboard_keys.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <utility>

#include "shell_commands.hpp"

namespace vgaintro::pc {
namespace {

TEST(KeyboardKeys, EachUsageIsOneKeyAndEachKeyItsOwnCode) {
  std::set<unsigned> usages;
  std::set<std::pair<std::uint8_t, bool>> codes;
  for (const KeyboardKey& key : kKeyboardKeys) {
    EXPECT_TRUE(usages.insert(key.usb_usage).second) << key.code;
    EXPECT_LT(key.make, kBreakBit) << key.code;
    EXPECT_EQ(keyboard_key_of_usage(key.usb_usage), &key) << key.code;
    // Only a code that names two places sends the same bytes twice.
    if (key.sends != KeySends::make_and_break) continue;
    const bool first_of_code = keyboard_key(key.code) == &key;
    EXPECT_EQ(codes.insert({key.make, key.extended}).second, first_of_code) << key.code;
  }
  EXPECT_EQ(keyboard_key("F13"), nullptr);
  EXPECT_EQ(keyboard_key_of_usage(0), nullptr);
  EXPECT_EQ(keyboard_key_of_usage(0x68), nullptr);  // F13
}

// What the web player holds: for each code the bytes on press and on release.
std::string web_table() {
  std::string text = "const keys = {\n";
  const auto bytes = [](const std::vector<std::uint8_t>& list) {
    std::string out = "[";
    for (std::size_t i = 0; i < list.size(); ++i) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "%s0x%02x", i == 0 ? "" : ", ", list[i]);
      out += hex;
    }
    return out + "]";
  };
  for (const KeyboardKey& key : kKeyboardKeys) {
    if (keyboard_key(key.code) != &key) continue;
    text += "  " + std::string(key.code) + ": [" + bytes(set1_bytes(key, KeyAction::press)) + ", " +
            bytes(set1_bytes(key, KeyAction::release)) + "],\n";
  }
  return text + "};\n";
}

// web/js/scancodes.js is generated from this table: on a change of the table, paste the text
// the failure prints there.
TEST(KeyboardKeys, TheWebPlayersTableIsGeneratedFromThisOne) {
  const std::string js = testing::file_contents(std::filesystem::path(VGAINTRO_SOURCE_DIR) / "web" /
                                                "js" / "scancodes.js");
  const std::string expected = web_table();
  EXPECT_NE(js.find(expected), std::string::npos) << "web/js/scancodes.js should hold:\n"
                                                  << expected;
}

}  // namespace
}  // namespace vgaintro::pc
