// The command line as users meet it: option values good and bad, messages in one voice, help
// texts that fit a terminal.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "image/executable_form.hpp"
#include "image_builder.hpp"
#include "process_runner.hpp"
#include "temp_dir.hpp"

namespace vgaintro::app {
namespace {

using testing::run_vgaintro;

// Splits on white space and knows no quoting, so a case cannot pass an argument that holds a
// space. Extraction with >> never yields an empty word, which is why the two quote characters
// stand in for one: "play '' --headless" becomes three arguments, the second empty. An empty line
// gives an empty list, that is, a run with no command.
std::vector<std::string> words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> out;
  std::string w;
  while (in >> w) out.push_back(w == "''" ? "" : w);
  return out;
}

// The newlines are dropped, and one at the very end adds no further entry: "a\nb\n" gives two
// lines. Empty text gives no lines, so a loop over the result then checks nothing.
std::vector<std::string> lines_of(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> out;
  std::string line;
  while (std::getline(in, line)) out.push_back(line);
  return out;
}

struct OptionCase {
  const char* arguments;  // '' stands for an empty argument
  int status;
  const char* message;  // a part of standard error; "" for none at all
};

constexpr const char* kPlayHeadlessHint = "--headless --keys esc@300 --max-retraces 5000";

// Holds no state; it gives the parameterized test its suite name and its parameter type.
class OptionValues : public ::testing::TestWithParam<OptionCase> {};

// Runs one row of the table: the placeholders in its words become real paths, the program runs
// once, and then status, message and tone are checked. The checks are EXPECTs, so a row with a
// wrong status still shows what else differs.
TEST_P(OptionValues, AreTakenOrRefusedWithTheRange) {
  testing::TempDir dir;
  std::vector<std::string> args = words(GetParam().arguments);
  for (std::string& a : args) {
    // Only a whole word is replaced. A row that names the placeholder twice gets the same path
    // both times, the file simply being written again; a row without it runs with no image on
    // disk.
    if (a == "FIXTURE") {
      a = (dir / "fixture.exe").string();
      image::write_executable_file(a, testing::ImageBuilder().build());
    }
    // Drops the four characters of the prefix and puts the rest under this case's directory, so
    // "DIR/shot.jpg" names shot.jpg there and "DIR/" alone the directory itself. The prefix counts
    // only at the start of a word; in the form --option=DIR/x it would stay as it is.
    if (a.rfind("DIR/", 0) == 0) a = (dir / a.substr(4)).string();
  }
  const auto r = run_vgaintro(args);
  EXPECT_EQ(r.status, GetParam().status) << GetParam().arguments << "\n" << r.err;
  // Needs its own branch: searching for an empty string succeeds in any text, so the search below
  // would accept whatever was printed.
  if (std::string(GetParam().message).empty()) {
    EXPECT_EQ(r.err, "") << GetParam().arguments;
  } else {
    EXPECT_NE(r.err.find(GetParam().message), std::string::npos) << GetParam().arguments << "\n"
                                                                 << r.err;
  }
  // Every line of every message speaks as vgaintro; none is the parser library's own.
  for (const std::string& line : lines_of(r.err)) {
    // The seven spaces are the width of "usage: ", so this passes over a usage line and the
    // continuation lines aligned under it.
    if (line.rfind("usage:", 0) == 0 || line.rfind("       ", 0) == 0) continue;
    // Searching backwards from position 0 can match only at the start, so 0 means the line has
    // this prefix. A blank line on standard error fails here too.
    EXPECT_EQ(line.rfind("vgaintro: ", 0), 0u) << line;
  }
  // These two searches cover the whole of standard error, usage lines included, so a message must
  // do without these words even in a sentence of its own; a missing option is worded "is missing".
  EXPECT_EQ(r.err.find("not expected"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("required"), std::string::npos) << r.err;
}

// Limits are tried from both sides: 1000000000 is taken and 1000000001 refused.
// 18446744073709551616 is 2 to the power 64, one more than 64 bits hold, and must be called out of
// range, not wrap round to 0, which is a valid value. In the row with the largest limit the Esc
// key at retrace 2 ends the run, so it does not wait for that limit.
const OptionCase kOptionCases[] = {
    {"play FIXTURE --headless --max-retraces 0", 3, "stopped at retrace 0"},
    {"play FIXTURE --headless --max-retraces 5", 3, "stopped at retrace 5"},
    {"play FIXTURE --headless --max-retraces 1000000000 --keys esc@2", 0, ""},
    {"play FIXTURE --headless --max-retraces=7", 3, "stopped at retrace 7"},
    {"play FIXTURE --headless --max-retraces -1", 2,
     "--max-retraces '-1' is not a whole number (digits 0-9 only); give a whole number in "
     "0..1000000000"},
    {"play FIXTURE --headless --max-retraces 18446744073709551616", 2,
     "'18446744073709551616' is out of range; give a whole number in 0..1000000000"},
    {"play FIXTURE --headless --max-retraces 1000000001", 2, "is out of range"},
    {"play FIXTURE --headless --max-retraces +5", 2, "'+5' is not a whole number"},
    {"play FIXTURE --headless --max-retraces 5x", 2, "'5x' is not a whole number"},
    {"play FIXTURE --headless --max-retraces 0x10", 2, "'0x10' is not a whole number"},
    {"play FIXTURE --headless --max-retraces ''", 2, "--max-retraces is empty"},
    {"play FIXTURE --headless --max-retraces", 2, "--max-retraces is empty"},
    {"play FIXTURE --headless --max-retraces 5 --max-retraces 6", 2, "given 2 times"},
    {"play FIXTURE --headless --keys esc@-3", 2, "'-3' is not a whole number"},
    {"play FIXTURE --headless --keys esc@99999999999999999999", 2, "is out of range"},
    {"play FIXTURE --headless --keys '' --max-retraces 2", 3, "stopped at retrace 2"},
    {"play FIXTURE --headless --keys bogus@1", 2, "unknown key 'bogus'"},
    {"play FIXTURE --headless --snapshot-at x --snapshot-dir DIR/s", 2,
     "--snapshot-at takes a retrace number or 'end'"},
    {"play FIXTURE --headless --snapshot-at -1 --snapshot-dir DIR/s", 2,
     "'-1' is not a whole number"},
    {"play FIXTURE --headless --snapshot-at 3", 2, "--snapshot-at and --snapshot-dir go together"},
    {"play FIXTURE --headless --snapshot-at end --snapshot-dir ''", 2,
     "--snapshot-dir needs a DIR, not ''"},
    {"play FIXTURE --headless --trace ''", 2, "--trace needs a FILE, not ''"},
    {"play FIXTURE --headless --trace --keys esc@1", 2, "--trace needs a FILE"},
    {"play FIXTURE --font ''", 2, "--font needs a FILE, not ''"},
    {"play FIXTURE --scale 0", 2, "--scale '0' is out of range; give a whole number in 1..16"},
    {"play FIXTURE --scale 17", 2, "1..16"},
    {"play FIXTURE --scale -2", 2, "'-2' is not a whole number"},
    // Accepted window options reach the window, which is not there (no display, or a build
    // without the window player): both say how to play headless instead.
    {"play FIXTURE --scale 3", 1, kPlayHeadlessHint},
    {"play FIXTURE --aspect 16:9", 2, "--aspect takes 4:3 or square, not '16:9'"},
    {"play FIXTURE --end-screen raw", 1, kPlayHeadlessHint},
    {"play FIXTURE --end-screen dos-output", 1, kPlayHeadlessHint},
    {"play FIXTURE --end-screen odd", 2, "takes auto, ansi, dos-output or none, not 'odd'"},
    {"play FIXTURE --headless --scale 2", 2, "--scale does not go with --headless"},
    {"play FIXTURE --keys esc@1", 2, "--keys goes with --headless; add --headless"},
    {"play FIXTURE --headless --bogus", 2, "play has no option '--bogus'"},
    {"play FIXTURE FIXTURE --headless", 2, "play: unexpected argument"},
    {"play '' --headless", 2, "IMAGE is empty (''); give a file name, or leave IMAGE out"},
    {"demo", 2, "-o FILE is missing"},
    {"demo -o ''", 2, "demo: --output needs a FILE, not ''"},
    {"inspect FIXTURE --check --bogus", 2, "inspect has no option '--bogus'"},
    {"frobnicate", 2,
     "unknown command 'frobnicate'; the commands are play, demo, inspect, record, build, "
     "extract, new, scan, shot or gallery"},
    {"--headless", 2, "unknown option '--headless'"},
    {"", 2, "no command given"},
    // An empty name where the command needs one is not a name left out.
    {"inspect ''", 2, "inspect: IMAGE is empty (''); give a file name, or leave IMAGE out"},
    {"build '' -o x.exe", 2, "build: PROJECT is empty (''); give its name"},
    {"new ''", 2, "new: DIR is empty (''); give its name"},
    {"extract '' -o x", 2, "extract: IMAGE is empty (''); give its name"},
    {"scan ''", 2, "scan: PATH is empty (''); give its name"},
    {"gallery '' -o site", 2, "gallery: PATH is empty (''); give its name"},
    // A shot is a PNG, whatever the name asked for.
    {"shot FIXTURE -o DIR/shot.jpg", 2,
     "shot.jpg' does not end in .png; a shot is a PNG picture: give FILE.png"},
    {"shot FIXTURE FIXTURE -o DIR/{name}", 2, "does not end in .png"},
    // A file where the snapshots are to go.
    {"play FIXTURE --headless --keys esc@3 --snapshot-at end --snapshot-dir FIXTURE", 1,
     "' is a file, not a directory; choose another --snapshot-dir"},
    // A search that finds nothing names where it looked.
    {"inspect -r DIR/", 2, "no intro image found in '"},
    // A time in seconds that is no retrace is said as a time, not as a retrace number.
    {"play FIXTURE --headless --keys esc@99999999s", 2,
     "--keys item 'esc@99999999s' needs a time after @: '99999999s' is too late; give at most "
     "1000000000 retraces"},
    {"inspect FIXTURE --palette DIR/palette.gif", 2,
     "palette.gif' does not end in .png; the palette is a PNG picture: give FILE.png"},
};

// GoogleTest allows only letters, digits and underscores in these names, so the arguments cannot
// serve. The index counts from 0 and moves when a row is inserted above.
std::string case_name(const ::testing::TestParamInfo<OptionCase>& info) {
  return "case" + std::to_string(info.index);
}

INSTANTIATE_TEST_SUITE_P(Table, OptionValues, ::testing::ValuesIn(kOptionCases), case_name);

TEST(CommandLineHelp, FitsEightyColumnsNamesItsPlaceholdersAndShowsExamples) {
  // The type written out on the first element is what lets the loop deduce a list of vectors; the
  // bare braces after it take that type.
  for (const std::vector<std::string>& args : {std::vector<std::string>{"--help"},
                                               {"play", "--help"},
                                               {"demo", "--help"},
                                               {"inspect", "-h"}}) {
    const auto r = run_vgaintro(args);
    ASSERT_EQ(r.status, 0) << args[0];
    EXPECT_EQ(r.err, "");
    // size() counts bytes, so a character outside ASCII would use up more than one of the 80.
    for (const std::string& line : lines_of(r.out)) EXPECT_LE(line.size(), 80u) << line;
    // Placeholders that tell only a type, matched with case. The space after INT lets longer
    // capitalised words that begin with it pass.
    for (const char* vague : {"TEXT", "UINT", "INT ", "[Option"}) {
      EXPECT_EQ(r.out.find(vague), std::string::npos) << vague << " in\n" << r.out;
    }
    // The general help has a single argument and is left out. For a command, the first example
    // must follow the heading directly, indented by two spaces, and run that same command.
    if (args.size() > 1) {
      EXPECT_NE(r.out.find("Examples:\n  vgaintro " + args[0]), std::string::npos);
    }
  }
  const std::string play = run_vgaintro({"play", "--help"}).out;
  // The ranges are those the refusals in the table above quote, so a changed limit has to be
  // changed in both places.
  for (const char* shown : {"--max-retraces N", "(0..1000000000)", "--scale N", "(1..16)",
                            "--keys LIST", "--trace FILE", "--snapshot-dir DIR", "IMAGE"}) {
    EXPECT_NE(play.find(shown), std::string::npos) << shown;
  }
  EXPECT_NE(run_vgaintro({"--help"}).out.find("Exit status"), std::string::npos);
}

// Brackets here agree with the messages for an empty name: play and inspect say the name may be
// left out, while build, extract, new, scan and gallery ask for it.
TEST(CommandLineHelp, TheSynopsisBracketsOnlyWhatMayBeLeftOut) {
  const std::vector<std::pair<std::string, std::string>> synopses = {
      {"play", "usage: vgaintro play [IMAGE] [OPTIONS]\n"},
      {"inspect", "usage: vgaintro inspect [IMAGE...] [OPTIONS]\n"},
      {"build", "usage: vgaintro build PROJECT [OPTIONS]\n"},
      {"extract", "usage: vgaintro extract IMAGE [OPTIONS]\n"},
      {"new", "usage: vgaintro new DIR [OPTIONS]\n"},
      {"scan", "usage: vgaintro scan PATH... [OPTIONS]\n"},
      {"gallery", "usage: vgaintro gallery PATH... [OPTIONS]\n"},
  };
  for (const auto& [command, synopsis] : synopses) {
    const std::string help = run_vgaintro({command, "--help"}).out;
    // The synopsis must open the help, and its newline is part of the comparison, so nothing may
    // follow [OPTIONS] on that line.
    EXPECT_EQ(help.rfind(synopsis, 0), 0u) << help.substr(0, help.find('\n'));
  }
}

// Unlike --help, this is an error: status 2, with standard output left empty so that a pipe
// receives nothing. The limit of four lines counts all of standard error, the complaint as well as
// the usage.
TEST(CommandLineHelp, WithoutACommandAShortUsageGoesToStandardError) {
  const auto r = run_vgaintro({});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out, "");
  EXPECT_NE(r.err.find("usage: vgaintro COMMAND"), std::string::npos) << r.err;
  EXPECT_LE(lines_of(r.err).size(), 4u);
}

}  // namespace
}  // namespace vgaintro::app
