/*
 * Turns typed times into retrace numbers. parse_retrace_time takes a plain number as it is and
 * converts a value ending in 's' through the frame rate; key_list_in_retraces applies it to the
 * part after '@' in those items of a comma-separated list that end in 's' and copies the rest
 * unchanged. Faults in the typed form come back as text, not as exceptions.
 */
#include "app/retrace_time.hpp"

#include <cmath>

#include "io/decimal_number.hpp"
#include "pc/video_timing.hpp"

namespace vgaintro::app {

namespace {

bool digits(const std::string& t) {
  for (const char c : t) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

}  // namespace

RetraceTime parse_retrace_time(const std::string& text, std::uint64_t largest) {
  RetraceTime out;
  if (text.empty() || text.back() != 's') {
    const io::BoundedNumber n = io::parse_bounded_decimal(text, 0, largest);
    if (!n.value) {
      out.fault = n.fault + " (or seconds such as 12.5s)";
    } else {
      out.retrace = *n.value;
    }
    return out;
  }
  const std::string number = text.substr(0, text.size() - 1);
  const auto dot = number.find('.');
  const std::string whole = number.substr(0, dot);
  const std::string fraction = dot == std::string::npos ? "" : number.substr(dot + 1);
  // Limits what std::stod sees to nine whole digits and three decimals, so it cannot throw: '.5s',
  // '5.s' and '-1s' are refused here.
  if (whole.empty() || whole.size() > 9 || !digits(whole) || !digits(fraction) ||
      fraction.size() > 3 || (dot != std::string::npos && fraction.empty())) {
    out.fault = "'" + text + "' is not a time; give a retrace number or seconds such as 12.5s";
    return out;
  }
  const double seconds = std::stod(number);
  // 12.5 s at about 70.086 Hz is 876.08, so retrace 876.
  const double retraces = std::llround(seconds * static_cast<double>(pc::kFrameRateNumerator) /
                                       static_cast<double>(pc::kFrameRateDenominator));
  if (retraces > static_cast<double>(largest)) {
    out.fault = "'" + text + "' is too late; give at most " + std::to_string(largest) + " retraces";
    return out;
  }
  out.retrace = static_cast<std::uint64_t>(retraces);
  return out;
}

std::string key_list_in_retraces(const std::string& list, std::uint64_t largest,
                                 std::string* fault) {
  std::string out;
  std::size_t start = 0;
  while (start <= list.size()) {
    auto end = list.find(',', start);
    if (end == std::string::npos) end = list.size();
    std::string item = list.substr(start, end - start);
    const auto at = item.rfind('@');
    if (at != std::string::npos && !item.empty() && item.back() == 's') {
      // Of several bad items the first is the one reported; the loop still goes on to the end.
      const RetraceTime t = parse_retrace_time(item.substr(at + 1), largest);
      if (t.fault.empty()) {
        item = item.substr(0, at + 1) + std::to_string(t.retrace);
      } else if (fault != nullptr && fault->empty()) {
        *fault = "item '" + item + "' needs a time after @: " + t.fault;
      }
    }
    out += item;
    if (end == list.size()) break;
    out += ',';
    start = end + 1;
  }
  return out;
}

}  // namespace vgaintro::app
