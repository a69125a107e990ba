#include "host/window/picture_scaler.hpp"

#include <algorithm>
#include <bit>
#include <cstring>

// Hand-written AVX2 paths, chosen at run time where the processor has AVX2 (see below).
#if defined(__x86_64__) && defined(__GNUC__)
#define VGAINTRO_AVX2_PATHS 1
#include <immintrin.h>
#endif

// The byte-wise loops below run at every frame: where the processor has AVX2 they run in
// 32-byte vectors, chosen once when the program starts; elsewhere in SSE2's 16.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define VGAINTRO_WIDE_VECTORS __attribute__((target_clones("avx2", "default")))
#else
#define VGAINTRO_WIDE_VECTORS
#endif

namespace vgaintro::host::window {

#ifdef VGAINTRO_AVX2_PATHS
namespace {
bool g_avx2_allowed = true;  // false while a test takes the portable paths
}  // namespace
#endif

void allow_avx2_paths([[maybe_unused]] bool allowed) {
#ifdef VGAINTRO_AVX2_PATHS
  g_avx2_allowed = allowed;
#endif
}

render::IndexedScreen scan_lines_of(const RowPicture& picture) {
  render::IndexedScreen s{picture.width, picture.height, {}};
  s.pixels.resize(static_cast<std::size_t>(picture.width) *
                  static_cast<std::size_t>(picture.height));
  for (int y = 0; y < picture.height; ++y) {
    std::copy_n(picture.rows + static_cast<std::size_t>(picture.line_row[y]) *
                                   static_cast<std::size_t>(picture.width),
                picture.width, s.pixels.begin() + static_cast<std::ptrdiff_t>(y) * picture.width);
  }
  return s;
}

// Byte by byte in 16-bit arithmetic, which the compiler turns into vector code.
VGAINTRO_WIDE_VECTORS void blend_runs(const std::uint32_t* a, const std::uint32_t* b,
                                      unsigned a_weight, unsigned b_weight, std::uint32_t* out,
                                      std::size_t count) {
  const auto* pa = reinterpret_cast<const std::uint8_t*>(a);
  const auto* pb = reinterpret_cast<const std::uint8_t*>(b);
  auto* po = reinterpret_cast<std::uint8_t*>(out);
  const auto wa = static_cast<std::uint16_t>(a_weight), wb = static_cast<std::uint16_t>(b_weight);
  for (std::size_t i = 0; i < count * 4; ++i) {
    po[i] = static_cast<std::uint8_t>(
        static_cast<std::uint16_t>(pa[i] * wa + pb[i] * wb + kFilterUnit / 2) >> 8);
  }
}

namespace {

// Hand-written AVX2 for what the compiler does not vectorise well by itself: gathers of pixel
// values, and the lines of the default window (twice the picture's width), blended and doubled
// in registers. Chosen once, where the processor has AVX2.
#ifdef VGAINTRO_AVX2_PATHS
bool has_avx2() {
  static const bool avx2 = __builtin_cpu_supports("avx2");
  return avx2 && g_avx2_allowed;
}

__attribute__((target("avx2"))) void look_up_colours_avx2(const std::uint8_t* indices,
                                                          const std::uint32_t* colours,
                                                          std::size_t count, std::uint32_t* out) {
  std::size_t i = 0;
  for (; i + 8 <= count; i += 8) {
    const __m128i eight = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(indices + i));
    const __m256i pixels = _mm256_i32gather_epi32(reinterpret_cast<const int*>(colours),
                                                  _mm256_cvtepu8_epi32(eight), 4);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), pixels);
  }
  for (; i < count; ++i) out[i] = colours[indices[i]];
}

// Eight pixels in order, each twice, to out[0..15]. The target is the window's image, which
// only the display server reads: aligned, the stores stream past the cache, so that no line of
// it is first fetched from memory (runs start at whole eights of dots, so in a window whose
// rows are aligned every store fills a line).
__attribute__((target("avx2"))) inline void store_doubled(__m256i pixels, std::uint32_t* out) {
  const __m256i low = _mm256_unpacklo_epi32(pixels, pixels);   // 0 0 1 1 | 4 4 5 5
  const __m256i high = _mm256_unpackhi_epi32(pixels, pixels);  // 2 2 3 3 | 6 6 7 7
  auto* to = reinterpret_cast<__m256i*>(out);
  if (reinterpret_cast<std::uintptr_t>(out) % 32 == 0) {
    _mm256_stream_si256(to, _mm256_permute2x128_si256(low, high, 0x20));
    _mm256_stream_si256(to + 1, _mm256_permute2x128_si256(low, high, 0x31));
  } else {
    _mm256_storeu_si256(to, _mm256_permute2x128_si256(low, high, 0x20));
    _mm256_storeu_si256(to + 1, _mm256_permute2x128_si256(low, high, 0x31));
  }
}

// Returns how many pixels it did: a whole number of eights.
__attribute__((target("avx2"))) std::size_t repeat_pixels_twice_avx2(const std::uint32_t* in,
                                                                     std::size_t count,
                                                                     std::uint32_t* out) {
  std::size_t i = 0;
  for (; i + 8 <= count; i += 8) {
    store_doubled(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + i)), out + 2 * i);
  }
  return i;
}

// (x * wa + y * wb + round) >> 8 in each 16-bit word.
__attribute__((target("avx2"))) inline __m256i blend_words(__m256i x, __m256i y, __m256i wa,
                                                           __m256i wb, __m256i round) {
  return _mm256_srli_epi16(
      _mm256_add_epi16(_mm256_add_epi16(_mm256_mullo_epi16(x, wa), _mm256_mullo_epi16(y, wb)),
                       round),
      8);
}

// Byte by byte, (a * a_weight + b * b_weight + 128) >> 8 in 16 bits, as blend_runs; the unpacks
// and the pack work within each 128-bit half, so the pixels keep their order. Returns how many
// pixels it did: a whole number of eights.
__attribute__((target("avx2"))) std::size_t blend_and_double_avx2(
    const std::uint32_t* a, const std::uint32_t* b, unsigned a_weight, unsigned b_weight,
    std::size_t count, std::uint32_t* out) {
  const __m256i wa = _mm256_set1_epi16(static_cast<short>(a_weight));
  const __m256i wb = _mm256_set1_epi16(static_cast<short>(b_weight));
  const __m256i round = _mm256_set1_epi16(kFilterUnit / 2);
  const __m256i zero = _mm256_setzero_si256();
  std::size_t i = 0;
  for (; i + 8 <= count; i += 8) {
    const __m256i pa = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a + i));
    const __m256i pb = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + i));
    const __m256i low =
        blend_words(_mm256_unpacklo_epi8(pa, zero), _mm256_unpacklo_epi8(pb, zero), wa, wb, round);
    const __m256i high =
        blend_words(_mm256_unpackhi_epi8(pa, zero), _mm256_unpackhi_epi8(pb, zero), wa, wb, round);
    store_doubled(_mm256_packus_epi16(low, high), out + 2 * i);
  }
  return i;
}
#endif

// The pixel value of each of `count` indices.
void look_up_colours(const std::uint8_t* indices, const std::uint32_t* colours, std::size_t count,
                     std::uint32_t* out) {
#ifdef VGAINTRO_AVX2_PATHS
  if (has_avx2()) {
    look_up_colours_avx2(indices, colours, count, out);
    return;
  }
#endif
  for (std::size_t i = 0; i < count; ++i) out[i] = colours[indices[i]];
}

// Each of `count` pixels twice over, as one 64-bit word per pixel (the two halves are the same,
// so the byte order does not matter).
void repeat_pixels_twice(const std::uint32_t* in, std::size_t count, std::uint32_t* out) {
  std::size_t i = 0;
#ifdef VGAINTRO_AVX2_PATHS
  if (has_avx2()) i = repeat_pixels_twice_avx2(in, count, out);
#endif
  for (; i < count; ++i) {
    const std::uint64_t twice = std::uint64_t{in[i]} << 32 | in[i];
    std::memcpy(out + 2 * i, &twice, sizeof twice);
  }
}

// Each of `count` pixels `k` (1 or 2) times over.
void repeat_pixels(const std::uint32_t* in, std::size_t count, int k, std::uint32_t* out) {
  if (k == 1) {
    std::memcpy(out, in, count * sizeof(std::uint32_t));
  } else {  // twice: 640 across, the default window
    repeat_pixels_twice(in, count, out);
  }
}

// A blend of two runs, each pixel twice over; `buffer` holds `count` pixels.
void blend_and_double(const std::uint32_t* a, const std::uint32_t* b, unsigned a_weight,
                      unsigned b_weight, std::size_t count, std::uint32_t* buffer,
                      std::uint32_t* out) {
  std::size_t i = 0;
#ifdef VGAINTRO_AVX2_PATHS
  if (has_avx2()) i = blend_and_double_avx2(a, b, a_weight, b_weight, count, out);
#endif
  if (i == count) return;
  blend_runs(a + i, b + i, a_weight, b_weight, buffer, count - i);
  repeat_pixels_twice(buffer, count - i, out + 2 * i);
}

// The colour indices whose colour changed, as runs of consecutive indices (colour cycling
// turns a block of them), or as a table when there are many runs.
struct Recoloured {
  static constexpr int kMaxRanges = 8;
  struct Range {
    std::uint8_t first = 0, span = 0;  // indices first..first + span
  };
  Range ranges[kMaxRanges];
  int range_count = 0;
  bool many = false;
  bool any = false;
  std::array<std::uint8_t, 256> table{};
  ColourSet set{};
};

Recoloured recoloured_indices(const std::array<std::uint32_t, 256>& now,
                              const std::array<std::uint32_t, 256>& before) {
  Recoloured r;
  for (int i = 0; i < 256; ++i) {
    if (now[static_cast<std::size_t>(i)] == before[static_cast<std::size_t>(i)]) continue;
    r.any = true;
    r.table[static_cast<std::size_t>(i)] = 1;
    r.set[static_cast<std::size_t>(i >> 6)] |= std::uint64_t{1} << (i & 63);
    if (r.range_count > 0 &&
        r.ranges[r.range_count - 1].first + r.ranges[r.range_count - 1].span + 1 == i) {
      ++r.ranges[r.range_count - 1].span;
    } else if (r.range_count < Recoloured::kMaxRanges) {
      r.ranges[r.range_count++] = {static_cast<std::uint8_t>(i), 0};
    } else {
      r.many = true;
    }
  }
  return r;
}

// One byte per dot, 1 where the dot shows another colour than before: its index changed, or
// its index's colour did. Each pass is plain byte arithmetic over the row, in vector code.
// Returns whether any dot changed. With no recoloured index, or one block of them (colour
// cycling), a single pass.
VGAINTRO_WIDE_VECTORS bool mark_changed_dots(const std::uint8_t* row, const std::uint8_t* before,
                                             std::size_t width, const Recoloured& recoloured,
                                             std::uint8_t* mask) {
  std::uint8_t any = 0;
  if (!recoloured.any) {
    for (std::size_t x = 0; x < width; ++x) any |= mask[x] = row[x] != before[x];
    return any != 0;
  }
  if (!recoloured.many && recoloured.range_count == 1) {
    const std::uint8_t first = recoloured.ranges[0].first, span = recoloured.ranges[0].span;
    for (std::size_t x = 0; x < width; ++x) {
      any |= mask[x] = static_cast<std::uint8_t>(
          (row[x] != before[x]) | (static_cast<std::uint8_t>(row[x] - first) <= span));
    }
    return any != 0;
  }
  for (std::size_t x = 0; x < width; ++x) mask[x] = row[x] != before[x];
  if (recoloured.many) {
    for (std::size_t x = 0; x < width; ++x) mask[x] |= recoloured.table[row[x]];
  } else {
    for (int k = 0; k < recoloured.range_count; ++k) {
      const std::uint8_t first = recoloured.ranges[k].first, span = recoloured.ranges[k].span;
      for (std::size_t x = 0; x < width; ++x) {
        mask[x] |= static_cast<std::uint8_t>(static_cast<std::uint8_t>(row[x] - first) <= span);
      }
    }
  }
  for (std::size_t x = 0; x < width; ++x) any |= mask[x];
  return any != 0;
}

// Eight bytes of marks (0 or 1), mark k in byte k.
std::uint64_t load_marks(const std::uint8_t* marks) {
  std::uint64_t word = 0;
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(&word, marks, 8);
  } else {
    for (std::size_t k = 0; k < 8; ++k) word |= std::uint64_t{marks[k]} << (8 * k);
  }
  return word;
}

// The low bits of eight bytes gathered into one byte, in order: the partial products of the
// multiplication never meet, so nothing carries into the top byte.
std::uint64_t gather_marks(std::uint64_t marks) { return marks * 0x0102040810204080u >> 56; }

// A row's marks (0 or 1 a dot) as bits, 64 dots a word.
void pack_marks(const std::uint8_t* marks, std::size_t width, std::uint64_t* bits) {
  std::size_t x = 0;
  for (; x + 64 <= width; x += 64) {
    std::uint64_t word = 0;  // in a register: one store a word
    for (std::size_t k = 0; k < 64; k += 8) word |= gather_marks(load_marks(marks + x + k)) << k;
    bits[x / 64] = word;
  }
  if (x < width) {
    std::uint64_t word = 0;
    for (std::size_t k = 0; x + k < width; ++k) word |= std::uint64_t{marks[x + k]} << k;
    bits[x / 64] = word;
  }
}

#ifdef VGAINTRO_AVX2_PATHS
// As mark_changed_dots and pack_marks in one: each compare of 32 dots gives their 32 bits at
// once. For no recoloured index or a few blocks of them.
__attribute__((target("avx2"))) bool changed_dot_bits_avx2(const std::uint8_t* row,
                                                           const std::uint8_t* before,
                                                           std::size_t width,
                                                           const Recoloured& recoloured,
                                                           std::uint64_t* bits) {
  const int ranges = recoloured.any ? recoloured.range_count : 0;
  __m256i first[Recoloured::kMaxRanges], span[Recoloured::kMaxRanges];
  for (int k = 0; k < ranges; ++k) {
    first[k] = _mm256_set1_epi8(static_cast<char>(recoloured.ranges[k].first));
    span[k] = _mm256_set1_epi8(static_cast<char>(recoloured.ranges[k].span));
  }
  std::uint64_t any = 0;
  std::size_t x = 0;
  for (; x + 32 <= width; x += 32) {
    const __m256i now = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + x));
    const __m256i then = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(before + x));
    __m256i recoloured_dots = _mm256_setzero_si256();
    for (int k = 0; k < ranges; ++k) {
      // index - first <= span, unsigned: the minimum of the two is the difference itself
      const __m256i offset = _mm256_sub_epi8(now, first[k]);
      recoloured_dots = _mm256_or_si256(
          recoloured_dots, _mm256_cmpeq_epi8(_mm256_min_epu8(offset, span[k]), offset));
    }
    const std::uint64_t marks =
        ~static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(now, then))) |
        static_cast<std::uint32_t>(_mm256_movemask_epi8(recoloured_dots));
    if (x % 64 == 0) {
      bits[x / 64] = marks;
    } else {
      bits[x / 64] |= marks << 32;
    }
    any |= marks;
  }
  for (; x < width; ++x) {
    if (x % 64 == 0) bits[x / 64] = 0;
    bool changed = row[x] != before[x];
    for (int k = 0; k < ranges; ++k) {
      changed = changed || static_cast<std::uint8_t>(row[x] - recoloured.ranges[k].first) <=
                               recoloured.ranges[k].span;
    }
    if (changed) {
      bits[x / 64] |= std::uint64_t{1} << (x % 64);
      any = 1;
    }
  }
  return any != 0;
}
#endif

// The changed dots of a row as bits (see mark_changed_dots); false, and `bits` left as they
// were, when none changed. `marks` holds a byte a dot.
bool changed_dot_bits(const std::uint8_t* row, const std::uint8_t* before, std::size_t width,
                      const Recoloured& recoloured, std::uint8_t* marks, std::uint64_t* bits) {
#ifdef VGAINTRO_AVX2_PATHS
  if (has_avx2() && !recoloured.many) {
    return changed_dot_bits_avx2(row, before, width, recoloured, bits);
  }
#endif
  if (!mark_changed_dots(row, before, width, recoloured, marks)) return false;
  pack_marks(marks, width, bits);
  return true;
}

// The first dot at or after `from` whose bit is (kSet) or is not (!kSet) set; `width` when none.
template <bool kSet>
std::size_t next_dot(const std::uint64_t* bits, std::size_t from, std::size_t width) {
  if (from >= width) return width;
  const std::size_t words = (width + 63) / 64;
  std::size_t i = from / 64;
  std::uint64_t word = (kSet ? bits[i] : ~bits[i]) & (~std::uint64_t{0} << (from % 64));
  while (word == 0) {
    if (++i == words) return width;
    word = kSet ? bits[i] : ~bits[i];
  }
  return std::min(width, i * 64 + static_cast<std::size_t>(std::countr_zero(word)));
}

}  // namespace

void PictureScaler::scale(const RowPicture& picture, const std::array<std::uint32_t, 256>& colours,
                          std::uint32_t* target, int pitch, int width, int height) {
  scale_changes(picture, colours, target, pitch, width, height, true);
}

void PictureScaler::prepare_across(int source_width, int width) {
  across_ = make_axis_filter(source_width, width);
  across_factor_ = width % source_width == 0 ? width / source_width : 0;
  narrow_rows_ = across_factor_ == 1 || across_factor_ == 2;
  across_first_.assign(static_cast<std::size_t>(width), 0);
  across_weight_.assign(static_cast<std::size_t>(width), 0);
  targets_of_source_.assign(static_cast<std::size_t>(source_width), Columns{width, -1});
  for (int x = 0; x < width; ++x) {
    const AxisFilter::Taps& t = across_.taps[static_cast<std::size_t>(x)];
    across_first_[static_cast<std::size_t>(x)] = static_cast<std::uint16_t>(t.first);
    if (t.count == 2) {
      across_weight_[static_cast<std::size_t>(x)] =
          across_.weights[static_cast<std::size_t>(t.offset + 1)];
    }
    for (int k = 0; k < t.count; ++k) {
      Columns& c = targets_of_source_[static_cast<std::size_t>(t.first + k)];
      c.first = std::min(c.first, x);
      c.last = std::max(c.last, x);
    }
  }
}

namespace {

// Marks first, then packs eight marks at a time: setting bits in place would chain every dot
// through a load and a store of the same word.
ColourSet colours_of(const std::uint8_t* row, std::size_t width) {
  std::array<std::uint8_t, 256> seen{};
  for (std::size_t x = 0; x < width; ++x) seen[row[x]] = 1;
  ColourSet set{};
  pack_marks(seen.data(), seen.size(), set.data());
  return set;
}

}  // namespace

const ColourSet& PictureScaler::colours_used(const RowPicture& picture, std::size_t r) {
  const std::uint64_t serial = picture.row_serial[r];
  if (used_colours_serial_[r] != serial) {
    const auto w = static_cast<std::size_t>(picture.width);
    used_colours_[r] = colours_of(picture.rows + r * w, w);
    used_colours_serial_[r] = serial;
  }
  return used_colours_[r];
}

void PictureScaler::add_run(std::size_t first, std::size_t last, std::size_t begin) {
  const Columns t{targets_of_source_[first].first, targets_of_source_[last].last};
  if (runs_.size() > begin && runs_.back().last + 1 >= t.first) {
    runs_.back().last = std::max(runs_.back().last, t.last);
  } else {
    runs_.push_back(t);
  }
}

// Where a dot costs little to draw (the rows kept at the picture's width), a run over each
// stretch of words of 64 dots with a change in every one, from its first changed dot to its
// last: drawing up to 63 unchanged dots again inside a word costs less than finding them.
void PictureScaler::add_runs_by_words(const std::uint64_t* bits, std::size_t width,
                                      std::size_t begin) {
  const std::size_t words = (width + 63) / 64;
  for (std::size_t i = 0; i < words;) {
    if (bits[i] == 0) {
      ++i;
      continue;
    }
    std::size_t j = i;
    while (j + 1 < words && bits[j + 1] != 0) ++j;
    add_run(i * 64 + static_cast<std::size_t>(std::countr_zero(bits[i])),
            j * 64 + 63 - static_cast<std::size_t>(std::countl_zero(bits[j])), begin);
    i = j + 1;
  }
}

// Elsewhere (blends across) the changed dots themselves, runs closer than kRunGap dots joined:
// a run costs more to set up than a few dozen pixels to draw.
void PictureScaler::add_runs_by_dots(const std::uint64_t* bits, std::size_t width,
                                     std::size_t begin) {
  constexpr std::size_t kRunGap = 16;
  std::size_t x = next_dot<true>(bits, 0, width);
  while (x < width) {
    const std::size_t first = x;
    std::size_t end = next_dot<false>(bits, x, width);
    for (std::size_t more = next_dot<true>(bits, end, width); more < width && more - end <= kRunGap;
         more = next_dot<true>(bits, end, width)) {
      end = next_dot<false>(bits, more, width);
    }
    add_run(first, end - 1, begin);
    x = next_dot<true>(bits, end, width);
  }
}

// For each row: whether it shows other colours than the target holds, and in which target
// columns (those that use a dot whose index or colour changed), as runs.
void PictureScaler::find_changed_rows(const RowPicture& picture,
                                      const std::array<std::uint32_t, 256>& colours,
                                      bool everything) {
  const auto w = static_cast<std::size_t>(picture.width);
  const auto rows = static_cast<std::size_t>(picture.row_count);
  row_changed_.assign(rows, everything ? 1 : 0);
  row_rewritten_.assign(rows, everything ? 1 : 0);
  runs_.clear();
  row_runs_.assign(rows, {0, 0});
  if (everything) {
    runs_.push_back(Columns{0, across_.target - 1});
    row_runs_.assign(rows, {0, 1});
    return;
  }
  const Recoloured recoloured = recoloured_indices(colours, previous_colours_);
  changed_dots_.resize(w);
  changed_bits_.resize((w + 63) / 64);
  std::uint8_t* mask = changed_dots_.data();
  std::uint64_t* bits = changed_bits_.data();
  const bool tracked = picture.row_serial != nullptr;
  used_colours_.resize(rows);
  used_colours_serial_.resize(rows, 0);
  for (std::size_t r = 0; r < rows; ++r) {
    const std::uint8_t* row = picture.rows + r * w;
    const std::uint8_t* before = previous_rows_.data() + r * w;
    // A row with the serial it had holds the indices the target shows: it changed only if it
    // uses a recoloured index.
    const bool same_indices =
        tracked && picture.row_serial[r] != 0 && picture.row_serial[r] == previous_serial_[r];
    if (same_indices) {
      if (!recoloured.any) continue;
      const ColourSet& used = colours_used(picture, r);
      if (((used[0] & recoloured.set[0]) | (used[1] & recoloured.set[1]) |
           (used[2] & recoloured.set[2]) | (used[3] & recoloured.set[3])) == 0) {
        continue;
      }
    }
    if (!changed_dot_bits(row, before, w, recoloured, mask, bits)) continue;
    const std::size_t begin = runs_.size();
    if (narrow_rows_) {
      add_runs_by_words(bits, w, begin);
    } else {
      add_runs_by_dots(bits, w, begin);
    }
    row_runs_[r] = {begin, runs_.size()};
    row_changed_[r] = 1;
    row_rewritten_[r] = !same_indices && std::memcmp(row, before, w) != 0;
  }
}

// One lookup per source dot, then each target pixel a copy of one or a blend of two (or,
// shrinking, of a few); at whole factors runs of copies.
void PictureScaler::scale_row_across(const std::uint8_t* row,
                                     const std::array<std::uint32_t, 256>& colours, Columns target,
                                     std::uint32_t* out) {
  if (narrow_rows_) {
    // Kept at the picture's own width: each line repeats the pixels when it is drawn.
    const int k = across_factor_;
    const int first = target.first / k;
    look_up_colours(row + first, colours.data(),
                    static_cast<std::size_t>(target.last / k - first + 1), out + first);
    return;
  }
  if (across_factor_ != 0) {
    const int k = across_factor_;
    for (int sx = target.first / k; sx <= target.last / k; ++sx) {
      std::fill_n(out + static_cast<std::ptrdiff_t>(sx) * k, k, colours[row[sx]]);
    }
    return;
  }
  const AxisFilter::Taps& first = across_.taps[static_cast<std::size_t>(target.first)];
  const AxisFilter::Taps& last = across_.taps[static_cast<std::size_t>(target.last)];
  std::uint32_t* values = row_colours_buffer_.data();
  look_up_colours(row + first.first, colours.data(),
                  static_cast<std::size_t>(last.first + last.count - first.first),
                  values + first.first);
  if (across_.target >= across_.source) {
    for (int x = target.first; x <= target.last; ++x) {
      const std::uint16_t i = across_first_[static_cast<std::size_t>(x)];
      const unsigned wb = across_weight_[static_cast<std::size_t>(x)];
      if (wb == 0) {
        out[x] = values[i];
      } else {
        const std::uint16_t weights[2] = {static_cast<std::uint16_t>(kFilterUnit - wb),
                                          static_cast<std::uint16_t>(wb)};
        out[x] = blend_pixels(values + i, weights, 2);
      }
    }
    return;
  }
  for (int x = target.first; x <= target.last; ++x) {
    const AxisFilter::Taps& t = across_.taps[static_cast<std::size_t>(x)];
    out[x] = blend_pixels(values + t.first, across_.weights.data() + t.offset, t.count);
  }
}

void PictureScaler::draw_line(const RowPicture& picture, int y, std::span<const Columns> runs,
                              std::uint32_t* out) {
  const AxisFilter::Taps& t = down_.taps[static_cast<std::size_t>(y)];
  const auto scaled = [&](int line) {
    return scaled_rows_.data() + static_cast<std::size_t>(picture.line_row[line]) * scaled_width();
  };
  // Lines of the same row (mode 13h shows each row twice) blend to that row itself.
  bool one_row = true;
  for (int k = 1; k < t.count; ++k) {
    one_row = one_row && picture.line_row[t.first + k] == picture.line_row[t.first];
  }
  const std::uint16_t* weights = down_.weights.data() + t.offset;
  if (narrow_rows_) {
    // Twice the picture's width (or once): the lines are blended at the picture's width, then
    // each pixel repeated, which blends half the pixels. Wider, repeating every line would cost
    // more than copying rows repeated once.
    const int k = across_factor_;
    const auto width = static_cast<std::size_t>(across_.source);
    for (const Columns& run : runs) {
      // Widened to whole eights of dots: the scaled rows hold every dot's present colour, so
      // the pixels around a run are drawn again as they are, and the vector loops need no
      // tails.
      const auto first = static_cast<std::size_t>(run.first / k) / 8 * 8;
      const auto count =
          std::min(width - 1, static_cast<std::size_t>(run.last / k) | 7) - first + 1;
      std::uint32_t* to = out + first * static_cast<std::size_t>(k);
      if (one_row) {
        repeat_pixels(scaled(t.first) + first, count, k, to);
        continue;
      }
      std::uint32_t* blended = line_buffer_.data();
      if (t.count == 2) {
        const std::uint32_t* a = scaled(t.first) + first;
        const std::uint32_t* b = scaled(t.first + 1) + first;
        if (k == 2) {
          blend_and_double(a, b, weights[0], weights[1], count, blended, to);
        } else {
          blend_runs(a, b, weights[0], weights[1], to, count);
        }
        continue;
      }
      // Shrinking down: a few lines each.
      column_.resize(static_cast<std::size_t>(t.count));
      for (std::size_t i = 0; i < count; ++i) {
        for (int j = 0; j < t.count; ++j) {
          column_[static_cast<std::size_t>(j)] = scaled(t.first + j)[first + i];
        }
        blended[i] = blend_pixels(column_.data(), weights, t.count);
      }
      repeat_pixels(blended, count, k, to);
    }
    return;
  }
  for (const Columns& run : runs) {
    const auto left = static_cast<std::size_t>(run.first);
    const auto count = static_cast<std::size_t>(run.last - run.first + 1);
    if (one_row) {
      std::memcpy(out + left, scaled(t.first) + left, count * sizeof(std::uint32_t));
    } else if (t.count == 2) {
      blend_runs(scaled(t.first) + left, scaled(t.first + 1) + left, weights[0], weights[1],
                 out + left, count);
    } else {
      // Shrinking: a few lines each (at most source / target + 2).
      column_.resize(static_cast<std::size_t>(t.count));
      for (std::size_t x = left; x < left + count; ++x) {
        for (int k = 0; k < t.count; ++k) {
          column_[static_cast<std::size_t>(k)] = scaled(t.first + k)[x];
        }
        out[x] = blend_pixels(column_.data(), weights, t.count);
      }
    }
  }
}

std::span<const PictureScaler::Columns> PictureScaler::line_runs(const RowPicture& picture, int y,
                                                                 bool everything) {
  const AxisFilter::Taps& t = down_.taps[static_cast<std::size_t>(y)];
  const auto row_of = [&](int k) { return picture.line_row[t.first + k]; };
  if (everything || layout_changed_) {
    for (int k = 0; k < t.count; ++k) {
      const auto line = static_cast<std::size_t>(t.first + k);
      if (everything || picture.line_row[line] != previous_line_row_[line]) {
        united_runs_.assign(1, Columns{0, across_.target - 1});
        return united_runs_;
      }
    }
  }
  const auto runs_of = [&](int k) {
    const auto [begin, end] = row_runs_[row_of(k)];
    return std::span<const Columns>(runs_.data() + begin, end - begin);
  };
  // The union of the runs of the rows the line blends; most often one row, or one changed row
  // beside unchanged ones.
  std::span<const Columns> only;
  bool several = false;
  for (int k = 0; k < t.count; ++k) {
    if (k > 0 && row_of(k) == row_of(k - 1)) continue;
    const auto runs = runs_of(k);
    if (runs.empty()) continue;
    if (only.empty()) {
      only = runs;
    } else if (!std::equal(runs.begin(), runs.end(), only.begin(), only.end())) {
      several = true;  // rows of a band that moves across often change in the same columns
    }
  }
  if (!several) return only;
  united_runs_.clear();
  for (int k = 0; k < t.count; ++k) {
    if (k > 0 && row_of(k) == row_of(k - 1)) continue;
    const auto more = runs_of(k);
    if (more.empty()) continue;
    uniting_.clear();
    std::size_t i = 0, j = 0;
    while (i < united_runs_.size() || j < more.size()) {
      const bool from_united =
          j == more.size() || (i < united_runs_.size() && united_runs_[i].first <= more[j].first);
      const Columns next = from_united ? united_runs_[i++] : more[j++];
      if (!uniting_.empty() && uniting_.back().last + 1 >= next.first) {
        uniting_.back().last = std::max(uniting_.back().last, next.last);
      } else {
        uniting_.push_back(next);
      }
    }
    united_runs_.swap(uniting_);
  }
  return united_runs_;
}

void PictureScaler::index_lines_by_row(const RowPicture& picture) {
  const auto rows = static_cast<std::size_t>(picture.row_count);
  // Each line once under each row its taps read; counted first, then filled in place.
  row_line_begin_.assign(rows + 1, 0);
  const auto for_each_row_of_line = [&](int y, auto&& f) {
    const AxisFilter::Taps& t = down_.taps[static_cast<std::size_t>(y)];
    for (int k = 0; k < t.count; ++k) {
      const std::uint16_t r = picture.line_row[t.first + k];
      if (k == 0 || r != picture.line_row[t.first + k - 1]) f(r);
    }
  };
  for (int y = 0; y < down_.target; ++y) {
    for_each_row_of_line(y, [&](std::uint16_t r) { ++row_line_begin_[r + 1u]; });
  }
  for (std::size_t r = 0; r < rows; ++r) row_line_begin_[r + 1] += row_line_begin_[r];
  lines_of_row_.resize(row_line_begin_[rows]);
  std::vector<std::uint32_t> next(row_line_begin_.begin(), row_line_begin_.end() - 1);
  for (int y = 0; y < down_.target; ++y) {
    for_each_row_of_line(
        y, [&](std::uint16_t r) { lines_of_row_[next[r]++] = static_cast<std::uint16_t>(y); });
  }
}

const std::vector<PictureScaler::RowSpan>& PictureScaler::scale_changes(
    const RowPicture& picture, const std::array<std::uint32_t, 256>& colours, std::uint32_t* target,
    int pitch, int width, int height, bool everything) {
  spans_.clear();
  if (width <= 0 || height <= 0 || picture.width <= 0 || picture.height <= 0 ||
      picture.row_count <= 0) {
    return spans_;
  }
  const auto w = static_cast<std::size_t>(picture.width);
  const std::size_t row_bytes = w * static_cast<std::size_t>(picture.row_count);
  if (across_.source != picture.width || across_.target != width) {
    prepare_across(picture.width, width);
    everything = true;
  }
  if (down_.source != picture.height || down_.target != height) {
    down_ = make_axis_filter(picture.height, height);
    everything = true;
  }
  everything = everything || previous_rows_.size() != row_bytes;
  scaled_rows_.resize(static_cast<std::size_t>(picture.row_count) * scaled_width());
  line_buffer_.resize(w);
  row_colours_buffer_.resize(w);

  find_changed_rows(picture, colours, everything);
  layout_changed_ =
      previous_line_row_.size() != static_cast<std::size_t>(picture.height) ||
      !std::equal(previous_line_row_.begin(), previous_line_row_.end(), picture.line_row);
  for (std::size_t r = 0; r < row_changed_.size(); ++r) {
    if (!row_changed_[r]) continue;
    std::uint32_t* scaled = scaled_rows_.data() + r * scaled_width();
    for (std::size_t i = row_runs_[r].first; i < row_runs_[r].second; ++i) {
      scale_row_across(picture.rows + r * w, colours, runs_[i], scaled);
    }
  }
  // Only the lines that show a changed row can change, unless rows moved to other lines.
  const bool all_lines = everything || layout_changed_;
  if (all_lines) index_lines_by_row(picture);
  line_changed_.assign(static_cast<std::size_t>(height), all_lines ? 1 : 0);
  if (!all_lines) {
    for (std::size_t r = 0; r < row_changed_.size(); ++r) {
      if (!row_changed_[r]) continue;
      for (std::uint32_t i = row_line_begin_[r]; i < row_line_begin_[r + 1]; ++i) {
        line_changed_[lines_of_row_[i]] = 1;
      }
    }
  }
  for (int y = 0; y < height; ++y) {
    if (!line_changed_[static_cast<std::size_t>(y)]) continue;
    const auto runs = line_runs(picture, y, everything);
    if (runs.empty()) continue;
    std::uint32_t* out = target + static_cast<std::ptrdiff_t>(y) * pitch;
    draw_line(picture, y, runs, out);
    // One rectangle over consecutive changed lines and all their runs: what lies between the
    // runs is unchanged, so sending it again costs the display server a copy, while each
    // rectangle costs a request.
    const int left = runs.front().first, right = runs.back().last + 1;
    RowSpan* back = spans_.empty() ? nullptr : &spans_.back();
    if (back != nullptr && back->first + back->count == y) {
      const int back_right = back->left + back->width;
      back->left = std::min(back->left, left);
      back->width = std::max(back_right, right) - back->left;
      ++back->count;
    } else {
      spans_.push_back(RowSpan{y, 1, left, right - left});
    }
  }
  if (everything) {
    previous_rows_.assign(picture.rows, picture.rows + row_bytes);
  } else {
    for (std::size_t r = 0; r < row_rewritten_.size(); ++r) {
      if (row_rewritten_[r]) std::memcpy(previous_rows_.data() + r * w, picture.rows + r * w, w);
    }
  }
  if (picture.row_serial != nullptr) {
    previous_serial_.assign(picture.row_serial, picture.row_serial + picture.row_count);
  } else {
    previous_serial_.assign(static_cast<std::size_t>(picture.row_count), 0);
  }
  previous_line_row_.assign(picture.line_row, picture.line_row + picture.height);
  previous_colours_ = colours;
#ifdef VGAINTRO_AVX2_PATHS
  _mm_sfence();  // the streamed pixels reach memory before the display server is told of them
#endif
  return spans_;
}

}  // namespace vgaintro::host::window
