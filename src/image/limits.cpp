/*
 * Checks the field values of an intro image against the limits a run depends on and describes each
 * breach in words. check_limits reads the scalar fields first and derives the strip size from
 * them, then passes the image to check_message, check_band and check_tile_order, which all append
 * to one Problems list. Checks do not stop at the first breach, so later ones must cope with
 * values already reported, by clamping, skipping or returning early. broken_limits turns the same
 * list into plain lines, and an empty list means that no check failed.
 */
#include "image/limits.hpp"

#include <algorithm>
#include <bitset>

#include "image/fields.hpp"
#include "image/layout.hpp"
#include "image/named_values.hpp"

namespace vgaintro::image {

namespace {

namespace f = fields;
using S = LimitSubject;

constexpr long kSheetBytes = kScreenPixels;
// The 50 words of row_step and, below, the 8001 words of column_offset. Loops bounded by these two
// never make a WordArray throw.
constexpr int kMostRows = 50;
constexpr int kMostColumns = 8001;
constexpr int kMostGlyphWidth = 255;
// The drop ends at the first split line above this; the line compare holds nine bits.
constexpr int kDropLastLine = 401;
// One past the largest value nine bits can hold, 511.
constexpr int kLineCompareEnd = 512;

// Collects problems in the order they are found. A text_index or column of -1 means that the
// problem has no such position.
struct Problems {
  std::vector<LimitProblem> list;
  void add(S subject, std::string text, int text_index = -1, int column = -1) {
    list.push_back({subject, std::move(text), text_index, column});
  }
};

// A range of one value is written as a single number: 3, 3 gives "3" and 3, 7 gives "3..7".
std::string range_text(int first, int last) {
  return first == last ? std::to_string(first)
                       : std::to_string(first) + ".." + std::to_string(last);
}

// The message's rules on one pass: it restarts, draws a glyph, keeps the speed inside the
// strip and the cycle slots within their 20, and leaves speed and cycles as it found them, so
// that every pass plays the same.
void check_message(const IntroImage& image, long strip, Problems& p) {
  // The walk supplies the message as a list of items; speed and slots below replay their effect
  // without changing the image.
  const TextWalk walk = walk_text(image);
  const int height = f::glyph_height.get(image);
  const int width = f::glyph_width.get(image);
  const int start_speed = f::scroll_speed.get(image);
  const int most_slots = static_cast<int>(f::cycle_timer.count());
  int speed = start_speed;
  int slots = 0;
  int glyphs = 0;
  // Each flag limits its kind of problem to the first occurrence, since one excess would otherwise
  // be repeated at many later items.
  bool speed_told = false, slots_told = false, glyph_told = false;
  std::bitset<256> glyph_checked;
  // Problems of a whole pass are placed at the last item, or at 0 when the walk found none.
  const auto end_index = walk.items.empty() ? 0 : walk.items.back().index;
  for (const MessageItem& item : walk.items) {
    const auto [a, b, c] = item.operands;
    switch (item.kind) {
      case MessageItem::Kind::faster:
      case MessageItem::Kind::slower:
        // The count goes on unclamped after a breach, so the net change tested at the end stays
        // exact. With a strip of 6800 and a speed of 6800, one more {FASTER} gives 6801 and is
        // reported.
        speed += item.kind == MessageItem::Kind::faster ? 1 : -1;
        if ((speed < 0 || speed > strip) && !speed_told) {
          speed_told = true;
          p.add(S::message,
                std::string(item.kind == MessageItem::Kind::faster ? "{FASTER}" : "{SLOWER}") +
                    " takes scroll_speed to " + std::to_string(speed) +
                    (speed < 0 ? ", below 0" : ", above the strip's " + std::to_string(strip)) +
                    "; it must stay within 0.." + std::to_string(std::max(0L, strip)) +
                    " (the strip's bytes, (path_width + glyph_width) x glyph_height)",
                item.index);
        }
        break;
      case MessageItem::Kind::cycle:
        // The slot is counted before the test, so 20 active cycles pass and the 21st is reported.
        if (++slots > most_slots && !slots_told) {
          slots_told = true;
          p.add(
              S::message,
              "more than " + std::to_string(most_slots) + " colour cycles are active at once here",
              item.index);
        }
        if (b <= a)
          p.add(S::message, "the colour cycle ends at or below its first colour", item.index);
        break;
      case MessageItem::Kind::restore:
      case MessageItem::Kind::drop:
        // The count may go below 0 and is not reset: a {RESTORE} followed by a {CYCLE} is reported
        // here, yet balances to 0 at the end of the pass.
        if (--slots < 0) {
          p.add(S::message,
                std::string(item.kind == MessageItem::Kind::restore ? "{RESTORE}" : "{DROP}") +
                    " finds no active cycle to end",
                item.index);
        }
        break;
      case MessageItem::Kind::copy:
        // The source runs from a up to but not including b, and c is the first target colour.
        // Copying 10 up to 20 to 246 ends exactly at 256 and passes; to 250 it would reach 260 and
        // is reported.
        if (b <= a) {
          p.add(S::message, "the palette copy's source ends at or below its first colour",
                item.index);
        } else if (c + (b - a) > 256) {
          p.add(S::message,
                "the palette copy runs past colour 255: " + std::to_string(b - a) +
                    " colours from " + std::to_string(c),
                item.index);
        }
        break;
      case MessageItem::Kind::glyph: {
        ++glyphs;
        // Each code is measured once, however often the text uses it, and only the first bad glyph
        // is reported. A height below 1 is skipped because check_limits reports it itself. The
        // glyph is counted before this test, so the "draws no glyph" check is unaffected.
        if (glyph_checked.test(static_cast<std::size_t>(item.code)) || height < 1 || glyph_told)
          break;
        glyph_checked.set(static_cast<std::size_t>(item.code));
        const long offset = f::glyph_offset.get(image, static_cast<std::size_t>(item.code));
        // The sum is one past the last byte of the glyph's bottom row, so equality still fits. At
        // 16 x 20, offset 57904 gives 57904 + 19 x 320 + 16 = 64000 and passes; 57905 does not.
        if (offset + (height - 1) * long{kScreenWidth} + width > kSheetBytes) {
          glyph_told = true;
          p.add(S::glyph,
                "the glyph of code " + std::to_string(item.code) +
                    " reaches past the font sheet (sheet offset " + std::to_string(offset) + ", " +
                    std::to_string(width) + " x " + std::to_string(height) + ")",
                item.index);
        }
        break;
      }
      case MessageItem::Kind::restart:
        break;
    }
  }
  const int text_size = static_cast<int>(f::scroll_text.size());
  if (!walk.reaches_restart) {
    p.add(S::pass, "the message does not reach {RESTART} before index " + std::to_string(text_size),
          text_size);
    return;  // the fetch reads on: nothing below describes a pass
  }
  if (glyphs == 0)
    p.add(S::pass, "a pass through the message draws no glyph; write some text", end_index);
  // Any imbalance would add up from pass to pass, so even one cycle left over is reported,
  // although a single pass stays within the 20 slots.
  if (slots != 0) {
    p.add(S::pass,
          "each pass through the message leaves " + std::to_string(slots) +
              " colour cycles more active than it began with; balance each {CYCLE} with a "
              "{RESTORE} or {DROP}",
          end_index);
  }
  if (speed != start_speed) {
    p.add(S::pass,
          "each pass through the message changes scroll_speed by " +
              std::to_string(speed - start_speed) + "; balance {FASTER} and {SLOWER}",
          end_index);
  }
}

// Every pixel the blit writes: column j of row r lands at column_offset[j] plus the sum of
// row_step[0..r]. Each row offset is read as the nearest whole number of screen lines and a
// remainder of -160..159 pixels, so a row that passes the left or right edge is caught as well
// as one that runs past the bottom (into the window's hidden bytes, or round to the top).
void check_band(const IntroImage& image, Problems& p) {
  const int height = f::glyph_height.get(image);
  const int columns = f::path_width.get(image);
  // check_limits has already reported these values, and going on could index outside row_step or
  // column_offset.
  if (height < 1 || height > kMostRows || columns < 1 || columns > kMostColumns) return;
  int first_row = -1, last_row = -1, first_column = -1, last_column = -1;
  long pixels = 0;
  int example_x = 0, example_y = 0;
  std::uint16_t row_offset = 0;
  for (int r = 0; r < height; ++r) {
    // The sum is kept in 16 bits, so it wraps as a 16-bit offset does; 65216 is then read as -320,
    // one line up.
    row_offset = static_cast<std::uint16_t>(row_offset + f::row_step.get(image, r));
    const int signed_offset = static_cast<std::int16_t>(row_offset);
    // This is division rounded down; plain C++ division rounds towards zero, hence the separate
    // negative branch. An offset of -200 gives -40 after adding 160, so lines is -1 and across is
    // 120: the point (100, 50) lands at (220, 49). An offset of 300 is one line down and 20 pixels
    // left.
    const int lines = (signed_offset + 160 >= 0) ? (signed_offset + 160) / kScreenWidth
                                                 : -((-(signed_offset + 160) + 319) / kScreenWidth);
    const int across = signed_offset - lines * kScreenWidth;
    for (int j = 0; j < columns; ++j) {
      const int point = f::column_offset.get(image, static_cast<std::size_t>(j));
      if (point >= kScreenWidth * kScreenHeight) continue;  // a path point problem already
      const int x = point % kScreenWidth + across, y = point / kScreenWidth + lines;
      if (x >= 0 && x < kScreenWidth && y >= 0 && y < kScreenHeight) continue;
      // The first pixel outside supplies the example position. Rows are visited in ascending
      // order, so first_row is set once and last_row simply overwritten, while columns start again
      // in each row and need min and max.
      if (pixels++ == 0) {
        first_row = r;
        example_x = x;
        example_y = y;
      }
      last_row = r;
      first_column = first_column < 0 ? j : std::min(first_column, j);
      last_column = std::max(last_column, j);
    }
  }
  if (pixels == 0) return;
  p.add(S::band,
        "the band leaves the screen: rows " + range_text(first_row, last_row) + " (of " +
            std::to_string(height) + ") at path columns " + range_text(first_column, last_column) +
            ", " + std::to_string(pixels) + " pixels in all (row " + std::to_string(first_row) +
            " would be at (" + std::to_string(example_x) + ", " + std::to_string(example_y) +
            "), outside 0..319 x 0..199); move the path or use a smaller font",
        -1, first_column);
}

}  // namespace

// Testing step >= 1 first also keeps a zero from reaching the remainder. 25 divides 400 and
// passes; 30 leaves 10 and fails.
bool rise_step_ends(int step) { return step >= 1 && 400 % step == 0; }

// The expression is the first multiple of step above 401. For 127 it is 4 x 127 = 508, which fits;
// for 128 it is 512, which does not; for 134 it is 3 x 134 = 402, which fits again. The accepted
// steps therefore form several separate ranges.
bool drop_step_ends(int step) {
  return step >= 1 && (kDropLastLine / step + 1) * step < kLineCompareEnd;
}

// A tile code names one tile of a grid 16 wide and 10 high; a row nibble of 10..15 would put the
// tile past the screen's 64,000 bytes (the transitions draw nothing for it). Both orders are
// checked whatever the effects: the builder takes either from a project alike.
void check_tile_order(const IntroImage& image, const Bytes& order, const char* name, S subject,
                      Problems& p) {
  constexpr int kTileRows = 10;
  const auto codes = order.span(image);
  int first = -1;
  int count = 0;
  for (std::size_t i = 0; i < codes.size(); ++i) {
    // Only the high nibble can be wrong, as all 16 column values exist: 0x9F passes and 0xA0 is
    // row 10.
    if (codes[i] >> 4 < kTileRows) continue;
    if (first < 0) first = static_cast<int>(i);
    ++count;
  }
  if (first < 0) return;
  static constexpr char kHex[] = "0123456789ABCDEF";
  const std::uint8_t code = codes[static_cast<std::size_t>(first)];
  // One problem stands for the whole order, naming the first bad entry and the number of them; the
  // column argument carries that entry's index.
  p.add(subject,
        std::string(name) + " entry " + std::to_string(first) + " is 0x" + kHex[code >> 4] +
            kHex[code & 15] +
            ", which names no tile (row in the high nibble 0..9, column in the low 0..15; "
            "0x00..0x9F)" +
            (count > 1 ? "; " + std::to_string(count) + " entries in all" : ""),
        -1, first);
}

// Reports in a fixed order: scalar fields, message, path and band, tile orders, start values. The
// image is only read.
std::vector<LimitProblem> check_limits(const IntroImage& image) {
  Problems p;
  const int height = f::glyph_height.get(image);
  const int width = f::glyph_width.get(image);
  const int columns = f::path_width.get(image);
  if (height < 1 || height > kMostRows)
    p.add(S::glyph_height,
          "glyph_height " + std::to_string(height) + " is outside 1..50 (the rows of row_step)");
  if (width < 1 || width > kMostGlyphWidth)
    p.add(S::glyph_width, "glyph_width " + std::to_string(width) + " is outside 1..255");
  if (columns < 1 || columns > kMostColumns)
    p.add(S::path_width, "path_width " + std::to_string(columns) + " is outside 1..8001" +
                             (columns == 0 ? " (the path has no points)" : ""));
  // Computed even from values refused above, so one bad field can cause further problems: a height
  // of 0 makes the strip 0, and any positive speed is then reported too. A path of 320, width 20
  // and height 20 give 340 x 20 = 6800 bytes.
  const long strip = static_cast<long>(columns + width) * height;
  const auto buffer_size = static_cast<long>(f::scroll_buffer.size());
  if (strip > buffer_size) {
    p.add(S::strip, "the strip does not fit scroll_buffer: (path_width " + std::to_string(columns) +
                        " + glyph_width " + std::to_string(width) + ") x glyph_height " +
                        std::to_string(height) + " = " + std::to_string(strip) +
                        " bytes, larger than scroll_buffer (" + std::to_string(buffer_size) +
                        "); shorten the path or use a smaller font");
  }
  const int speed = f::scroll_speed.get(image);
  if (speed < 0 || speed > strip)
    p.add(S::scroll_speed, "scroll_speed " + std::to_string(speed) + " is outside 0.." +
                               std::to_string(std::max(0L, strip)) + " (the strip's bytes)");
  // The field is unsigned, so only the upper end needs a test.
  const int length = f::end_screen_length.get(image);
  if (length > static_cast<int>(f::end_screen.size()))
    p.add(S::end_screen_length, "end_screen_length " + std::to_string(length) + " is above 4000");
  const int rise = f::rise_step.get(image);
  if (!rise_step_ends(rise))
    p.add(S::rise_step, "rise_step " + std::to_string(rise) + " is not a positive divisor of 400");
  const int drop = f::drop_step.get(image);
  if (!drop_step_ends(drop)) {
    p.add(S::drop_step,
          drop < 1 ? "drop_step " + std::to_string(drop) + " is below 1, so the drop never ends"
                   : "drop_step " + std::to_string(drop) + " ends the drop at split line " +
                         std::to_string((kDropLastLine / drop + 1) * drop) +
                         ", which the line compare's nine bits cannot hold; steps that end are "
                         "1..127, 134..170, 201..255 and 402..511");
  }

  check_message(image, strip, p);

  // The clamp keeps the index inside column_offset when path_width is too large. Only the first
  // bad point is reported; check_band leaves out all such points.
  for (int j = 0; j < std::min(columns, kMostColumns); ++j) {
    const int point = f::column_offset.get(image, static_cast<std::size_t>(j));
    if (point >= kScreenWidth * kScreenHeight) {
      p.add(S::path_point,
            "path point " + std::to_string(j) + " at offset " + std::to_string(point) +
                " lies outside the visible screen (0..63999)",
            -1, j);
      break;
    }
  }
  check_band(image, p);
  check_tile_order(image, f::reveal_order, "reveal_order", S::reveal_order, p);
  check_tile_order(image, f::erase_order, "erase_order", S::erase_order, p);

  // The start values every run relies on (the other state fields are set before first use).
  if (f::text_pos.get(image) != 0xFFFF)
    p.add(S::start_value, "text_pos starts at " + std::to_string(f::text_pos.get(image)) +
                              ", not 65535 (before the first byte)");
  if (f::fade_out_steps.get(image) != 64 || f::fade_in_steps.get(image) != 64)
    p.add(S::start_value, "fade_out_steps and fade_in_steps do not start at 64");
  // The field is a signed word, so the stored bytes FF FF read as -1 here, whereas the unsigned
  // text_pos shows the same bytes as 65535.
  if (f::cycle_top.get(image) != -1)
    p.add(S::start_value, "cycle_top starts at " + std::to_string(f::cycle_top.get(image)) +
                              ", not -1 (no cycle active)");
  const auto scroll_buffer = f::scroll_buffer.span(image);
  if (std::any_of(scroll_buffer.begin(), scroll_buffer.end(),
                  [](std::uint8_t b) { return b != 0; }))
    p.add(S::start_value, "scroll_buffer does not start blank (all zero)");
  return p.list;
}

// Keeps the order of check_limits. Only problems with the subject message get the text index in
// front; glyph and pass problems also carry one, but their text is used alone.
std::vector<std::string> broken_limits(const IntroImage& image) {
  std::vector<std::string> lines;
  for (const LimitProblem& problem : check_limits(image)) {
    if (problem.text_index >= 0 && problem.subject == S::message) {
      lines.push_back("the message at text index " + std::to_string(problem.text_index) + ": " +
                      problem.text);
    } else {
      lines.push_back(problem.text);
    }
  }
  return lines;
}

}  // namespace vgaintro::image
