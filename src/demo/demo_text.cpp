#include "demo/demo_text.hpp"

#include <string_view>

#include "demo/demo_colours.hpp"
#include "image/named_values.hpp"

namespace vgaintro::demo {

namespace {

class TextWriter {
 public:
  TextWriter& say(std::string_view s) {
    bytes_.insert(bytes_.end(), s.begin(), s.end());
    return *this;
  }
  TextWriter& faster() { return code(image::CMD_FASTER); }
  TextWriter& slower() { return code(image::CMD_SLOWER); }
  TextWriter& cycle(ColourRange range, std::uint8_t delay) {
    return code(image::CMD_CYCLE_ADD).code(range.first).code(range.end()).code(delay);
  }
  TextWriter& restore() { return code(image::CMD_CYCLE_RESTORE); }
  TextWriter& drop() { return code(image::CMD_CYCLE_DROP); }
  TextWriter& copy(ColourRange from, std::uint8_t to) {
    return code(image::CMD_PALETTE_COPY).code(from.first).code(from.end()).code(to);
  }
  TextWriter& restart() { return code(image::CMD_RESTART); }
  std::vector<std::uint8_t> bytes() const { return bytes_; }

 private:
  TextWriter& code(std::uint8_t b) {
    bytes_.push_back(b);
    return *this;
  }
  std::vector<std::uint8_t> bytes_;
};

}  // namespace

// Speeds: the text runs at 2 and visits 1 and 4. At these speeds glyphs start 31 or 32
// columns apart and no stray column shows between them; speed 3 (33 apart, one column of
// the strip's next row showing in each gap) is only passed through between two glyphs.
// The pass begins and ends at speed 1 and with no cycle active, so every pass is the same.
std::vector<std::uint8_t> demo_text() {
  using namespace colours;
  TextWriter t;
  // Four cycles run all through the pass: frame, stars, ground, logo.
  t.cycle(kFrame, 1).cycle(kStar, 6).cycle(kGround, 2).cycle(kLogo, 3).faster();
  t.say("      HELLO AND WELCOME TO THE VGAINTRO DEMO INTRO!      ");
  t.say(
      "EVERYTHING YOU SEE HERE IS MADE BY VGAINTRO'S OWN CODE: THE PICTURE, THE FONT, "
      "THE PATH, THIS MESSAGE AND THE END SCREEN...      ");
  t.slower().say("NOW LET'S TAKE IT SLOW FOR A WHILE...  NICE AND EASY...      ");
  t.faster().faster().faster().say("AND NOW AT FULL SPEED!!! WHEEEEE!      ");
  t.slower().slower().say("BACK TO NORMAL.      ");
  t.copy(kFontFire, kFontBody.first).say("THIS TEXT IS ON FIRE...      ");
  t.copy(kFontRainbow, kFontBody.first).cycle(kFontBody, 1);
  t.say("...AND NOW IT TURNS INTO A RAINBOW!      ");
  t.restore().say("BACK TO GOOD OLD CHROME.      ");
  t.drop().say("THE LOGO HOLDS ITS BREATH...      ");
  t.copy(kLogo, kLogo.first).say("...TAKES ITS OWN COLOURS BACK...      ");
  t.cycle(kLogo, 3).say("...AND SHINES AGAIN!      ");
  t.say(
      "ALL COLOURS ARE ROTATED IN THE PALETTE: THE RAINBOW FRAME, THE STARS, "
      "THE NEON GROUND AND THE LOGO.      ");
  t.say(
      "GREETINGS TO ALL VGA CODERS, PIXEL ARTISTS, TRACKER MUSICIANS AND BBS SYSOPS "
      "OUT THERE!      ");
  t.say("PRESS ESC TO LEAVE...  OR WATCH THE TEXT START OVER.      ");
  t.slower().drop().drop().drop().drop().restart();
  return t.bytes();
}

}  // namespace vgaintro::demo
