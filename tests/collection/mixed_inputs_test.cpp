// A small pile of mixed inputs (a folder with an intro, a raw image, a file that is no intro, a
// ZIP with two intros and a text, a damaged ZIP, ZIP bombs, an entry named with "../") and what
// scan and inspect say about it.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <string>

#include "collection/intro_inputs.hpp"
#include "image/executable_form.hpp"
#include "image/fields.hpp"
#include "image_builder.hpp"
#include "process_runner.hpp"
#include "shell_commands.hpp"
#include "temp_dir.hpp"
#include "zip_fixtures.hpp"

namespace vgaintro::collection {
namespace {

using testing::ImageBuilder;

// Builds an intro in its executable form whose id text is `id`. The id is what makes two of these
// images differ, so tests that count distinct intros must give each its own.
std::vector<std::uint8_t> executable(const std::string& id) {
  ImageBuilder builder;
  builder.bytes(fields::id_text, std::vector<std::uint8_t>(id.begin(), id.end()));
  return image::to_executable_form(builder.build());
}

// An image in raw form with exactly one limit broken: a `drop_step` of 0. Scan shows it as "raw"
// and "1 limit broken", and `inspect --check` names the field. The bytes are copied out because
// the image built here ends with the function.
std::vector<std::uint8_t> raw_with_broken_limit() {
  ImageBuilder builder;
  builder.set(fields::drop_step, std::int16_t{0});
  const image::IntroImage built = builder.build();
  return {built.bytes().begin(), built.bytes().end()};
}

// The last file named `name` found anywhere below `folder` (an entry's, in a folder named by
// its hash), or an empty path.
std::filesystem::path file_named(const std::filesystem::path& folder, const std::string& name) {
  // Directory order is unspecified, so with several matches the result could be any of them.
  // Callers use it while only one intro has been rendered below `folder`, and check for an empty
  // path before they rely on a poster.
  std::filesystem::path found;
  for (const auto& e : std::filesystem::recursive_directory_iterator(folder)) {
    if (e.path().filename() == name) found = e.path();
  }
  return found;
}

// Makes the parent folders first, since an output stream does not create them. The stream is a
// temporary that closes at the end of its statement, so the bytes are on disk before the next
// vgaintro process starts. An existing file is replaced.
void put(const std::filesystem::path& file, const std::vector<std::uint8_t>& bytes) {
  std::filesystem::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
}

class MixedInputs : public ::testing::Test {
 protected:
  // Writes eight files, a number the scan test counts again afterwards. They hold five readable
  // intros under five names, but only four distinct images, as raw.bin and TWO.BIN have the same
  // bytes.
  void SetUp() override {
    put(dir / "folder" / "in_folder.exe", executable("FOLDER"));
    put(dir / "raw.bin", raw_with_broken_limit());
    dir.write("notes.txt", "not an intro\n");
    const std::string text = "read me\n";
    testing::write_zip(dir / "two.zip", {{"ONE.EXE", executable("ONE")},
                                         {"TWO.BIN", raw_with_broken_limit()},
                                         {"README.TXT", {text.begin(), text.end()}}});
    testing::write_damaged_zip(dir / "damaged.zip", {{"HURT.EXE", executable("HURT")}});
    // 16 MiB of zeros in a file of some 16 KB: stated as what it is, and stated as an intro.
    testing::write_lying_zip(dir / "bomb.zip", "BOMB.EXE", 16u << 20, 16u << 20);
    // The stated size is that of an intro, so the size in the directory cannot rule this entry
    // out; only unpacking shows that it runs on to 16 MiB (16,777,216 bytes). BOMB.EXE states its
    // true size and can be passed over by that alone.
    testing::write_lying_zip(dir / "liar.zip", "LIAR.EXE", 16u << 20, image::kExecutableSize);
    testing::write_zip(dir / "dotdot.zip", {{"../escape.exe", executable("ESCAPE")}});
  }
  // The full path as text, in the form in which it is given to vgaintro and expected back in its
  // output and messages.
  std::string at(const std::string& name) const { return (dir / name).string(); }
  // A fresh folder for each test, as googletest makes a new fixture object every time; a test may
  // add to it without disturbing the others.
  testing::TempDir dir;
};

// Status 2 and a full listing go together: archives that cannot be read are named on standard
// error while the other inputs are still listed. The lines are expected in order of path although
// three jobs share the work, so the order must not depend on which job ends first.
TEST_F(MixedInputs, ScanListsEveryIntroInFilesFoldersAndArchivesAndNamesWhatItCannotRead) {
  const auto r = testing::run_vgaintro({"scan", "-r", dir.path().string(), "--jobs", "3"});
  EXPECT_EQ(r.status, 2);  // the damaged and the lying archive
  // The builder's images carry no code.
  const std::string code = "\tnone: the code area is all zero\t";
  const std::vector<std::string> lines = testing::lines_of(r.out);
  ASSERT_EQ(lines.size(), 5u) << r.out << r.err;
  const std::vector<std::pair<std::string, std::string>> expected = {
      {at("dotdot.zip") + ":../escape.exe\texecutable", "limits kept"},
      {at("folder/in_folder.exe") + "\texecutable", "limits kept"},
      {at("raw.bin") + "\traw", "1 limit broken"},
      {at("two.zip") + ":ONE.EXE\texecutable", "limits kept"},
      {at("two.zip") + ":TWO.BIN\traw", "1 limit broken"},
  };
  for (std::size_t i = 0; i < expected.size(); ++i) {
    // `rfind(text, 0) == 0` asks whether the line starts with the text. The tab added to it closes
    // the column, so "raw" cannot match the beginning of a longer word.
    EXPECT_EQ(lines[i].rfind(expected[i].first + "\t", 0), 0u) << lines[i];
    EXPECT_NE(lines[i].find(code), std::string::npos) << lines[i];
    // The verdict is the last column, taken from behind the last tab. Columns added before it
    // would not disturb this check.
    EXPECT_EQ(lines[i].substr(lines[i].rfind('\t') + 1), expected[i].second) << lines[i];
  }
  EXPECT_NE(r.err.find("'" + at("damaged.zip") + ":HURT.EXE' cannot be read"), std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find("'" + at("liar.zip") + ":LIAR.EXE' unpacks to more bytes than any intro"),
            std::string::npos)
      << r.err;
  EXPECT_EQ(r.err.find("bomb.zip"), std::string::npos) << "a large entry is simply no intro";
  EXPECT_EQ(r.err.find("notes.txt"), std::string::npos) << "other files are passed over";
  // Nothing was unpacked: the folder holds what it held.
  std::size_t files = 0;
  // Counts regular files only, so "folder" itself does not count. The eight are in_folder.exe,
  // raw.bin, notes.txt and the five ZIPs; a ninth would be something that scan had unpacked.
  for (const auto& e : std::filesystem::recursive_directory_iterator(dir.path())) {
    files += e.is_regular_file() ? 1 : 0;
  }
  EXPECT_EQ(files, 8u);
  // Where "../escape.exe" would land if the entry's name were joined to the scanned folder and
  // written.
  EXPECT_FALSE(std::filesystem::exists(dir.path().parent_path() / "escape.exe"));
}

// Each case runs `inspect --json` once. A fault of one input gives status 2 but does not stop the
// others: with notes.txt before raw.bin, raw.bin is still reported. A broken limit alone leaves
// the status at 0 here, as `--check` is not given.
TEST_F(MixedInputs, NamedInputsEachGetTheirOwnVerdict) {
  struct Case {
    std::vector<std::string> arguments;
    int status;
    std::vector<std::string> images;  // the "image" of each JSON line, in order
    std::string message;              // part of standard error
  };
  // The 13 bytes in the message about notes.txt are the length of "not an intro" and its newline,
  // as SetUp writes them; a change to that text must be followed here.
  const std::vector<Case> cases = {
      {{at("two.zip")}, 0, {at("two.zip") + ":ONE.EXE", at("two.zip") + ":TWO.BIN"}, ""},
      {{at("two.zip") + ":TWO.BIN", at("raw.bin")},
       0,
       {at("two.zip") + ":TWO.BIN", at("raw.bin")},
       ""},
      {{at("notes.txt"), at("raw.bin")}, 2, {at("raw.bin")}, "notes.txt' is 13 bytes"},
      {{at("folder")}, 2, {}, "folder' is a directory without intro.toml; give -r"},
      {{at("two.zip") + ":NONE.EXE"}, 2, {}, "holds no entry 'NONE.EXE'"},
      {{at("bomb.zip")}, 2, {}, "bomb.zip' holds no intro image (1 other entries)"},
      {{at("damaged.zip"), at("dotdot.zip")},
       2,
       {at("dotdot.zip") + ":../escape.exe"},
       "damaged.zip:HURT.EXE' cannot be read"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> arguments = {"inspect", "--json"};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    const auto r = testing::run_vgaintro(arguments);
    EXPECT_EQ(r.status, c.status) << c.arguments.front() << r.err;
    std::vector<std::string> images;
    for (const std::string& line : testing::lines_of(r.out)) {
      // Each line of standard output has to be a JSON document of its own; the parser throws on
      // anything else, which fails the test.
      images.push_back(nlohmann::json::parse(line)["image"]);
    }
    EXPECT_EQ(images, c.images) << c.arguments.front();
    // No message expected means that standard error must be empty, not merely that nothing was
    // looked for.
    if (c.message.empty()) {
      EXPECT_EQ(r.err, "");
    } else {
      EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
  }
}

// One broken limit among three images makes the status 4, and only that image gets a line. The two
// that keep their limits are passed in silence, and standard output stays empty.
TEST_F(MixedInputs, CheckReportsEachImageByNameAndTheStatusCoversAll) {
  const auto r =
      testing::run_vgaintro({"inspect", "--check", at("two.zip"), at("folder/in_folder.exe")});
  EXPECT_EQ(r.status, 4);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(testing::lines_of(r.err).size(), 1u) << r.err;
  EXPECT_EQ(r.err.rfind("vgaintro: '" + at("two.zip") + ":TWO.BIN' breaks a limit: drop_step", 0),
            0u)
      << r.err;
}

// Runs each command twice with a single intro, once as an archive that holds just one and once as
// a named entry, and then once with the archive of two, which has to be refused where one image is
// needed.
TEST_F(MixedInputs, EveryCommandOfOneImageTakesAnArchiveWithOneIntroOrAnEntryByName) {
  testing::TempDir out;
  // Each command with the image in the place of IMAGE, and what it writes (if anything).
  struct Command {
    std::vector<std::string> arguments;
    // Starts with OUT, like the argument it belongs to; the three letters are cut off and the
    // run's own output path is put before the rest. Empty when the command writes nothing to
    // check.
    std::string writes;
    bool many = false;  // takes many images: an archive of two needs a template
  };
  const std::vector<Command> commands = {
      {{"play", "IMAGE", "--headless", "--keys", "esc@5", "--max-retraces", "3000"}, ""},
      {{"inspect", "IMAGE", "--check"}, ""},
      {{"shot", "IMAGE", "-o", "OUT.png"}, "OUT.png", true},
      {{"record", "IMAGE", "-o", "OUT.gif", "--max-retraces", "3"}, "OUT.gif", true},
      {{"extract", "IMAGE", "-o", "OUT"}, "OUT/intro.toml"},
  };
  // Counts the runs, so that no output can be mistaken for that of an earlier one. The first run
  // of shot is the fifth in all and writes out4.png; the first of extract writes out8/intro.toml.
  int n = 0;
  for (const Command& c : commands) {
    for (const std::string& image : {at("dotdot.zip"), at("two.zip") + ":ONE.EXE"}) {
      const std::string output = (out / ("out" + std::to_string(n++))).string();
      std::vector<std::string> arguments;
      for (const std::string& a : c.arguments) {
        // IMAGE must be the whole argument, while OUT only has to begin it, as an ending or a path
        // below it may follow.
        if (a == "IMAGE") {
          arguments.push_back(image);
        } else if (a.rfind("OUT", 0) == 0) {
          arguments.push_back(output + a.substr(3));
        } else {
          arguments.push_back(a);
        }
      }
      const auto r = testing::run_vgaintro(arguments);
      // --max-retraces ends a recording early, with the recording kept.
      EXPECT_EQ(r.status, c.arguments.front() == "record" ? 3 : 0)
          << c.arguments.front() << " " << image << ": " << r.err;
      if (!c.writes.empty()) {
        EXPECT_TRUE(std::filesystem::exists(output + c.writes.substr(3)))
            << c.arguments.front() << " " << image;
      }
    }
    // An archive of two intros is refused with the names to give; a command of many images
    // asks for a template instead.
    std::vector<std::string> arguments = c.arguments;
    // The same substitution for the archive of two intros, with "refused" as the output's name.
    for (std::string& a : arguments) {
      if (a == "IMAGE") a = at("two.zip");
      if (a.rfind("OUT", 0) == 0) a = (out / "refused").string() + a.substr(3);
    }
    const auto both = testing::run_vgaintro(arguments);
    // inspect accepts both intros of the archive, so there is no refusal to check.
    if (c.arguments.front() == "inspect") continue;  // inspect reports on each
    EXPECT_EQ(both.status, 2) << c.arguments.front();
    // For shot, whose output is OUT.png, the advice ends in "-o out/{name}.png": the extension is
    // taken from the first dot of `writes`. Only the chosen branch is evaluated, so a command
    // marked `many` must have a dot there, while play can leave `writes` empty.
    const std::string message =
        c.many ? "names one file for 2 intros; put {name} in it, e.g. -o out/{name}" +
                     c.writes.substr(c.writes.find('.'))
               : "holds 2 intros (ONE.EXE, TWO.BIN); name one as '" + at("two.zip") + ":ONE.EXE'";
    EXPECT_NE(both.err.find(message), std::string::npos) << c.arguments.front() << ": " << both.err;
  }
  // The intro named "../escape.exe" has by now been through each command; neither the folder above
  // the inputs nor the one above the outputs may have got a file from it.
  EXPECT_FALSE(std::filesystem::exists(dir.path().parent_path() / "escape.exe"));
  EXPECT_FALSE(std::filesystem::exists(out.path().parent_path() / "escape.exe"));
}

// Size alone does not make an intro. All three files are equally long, and only the one with the
// right header is listed. Those merely found are passed over without a word and with status 0,
// while one named on the command line is refused with the reason.
TEST(FolderSearch, AProgramOfAnIntrosSizeIsTakenOnlyWithAnIntrosHeader) {
  testing::TempDir dir;
  put(dir / "found" / "INTRO.EXE", executable("REAL"));
  auto other_program = executable("OTHER");
  // Byte 8 is the low byte of the MZ header's size in paragraphs of 16 bytes. An intro has 14
  // there, 224 bytes; 2 would be 32 bytes. The length of the file does not change.
  other_program[8] = 2;  // a header of 2 paragraphs: another program that happens to be as long
  put(dir / "found" / "TOOL.EXE", other_program);
  auto data = executable("DATA");
  data[0] = 'P';  // no MZ: data of that size
  put(dir / "found" / "DATA.DAT", data);
  const auto scan = testing::run_vgaintro({"scan", "-r", (dir / "found").string()});
  EXPECT_EQ(scan.status, 0) << scan.err;
  EXPECT_EQ(scan.err, "");
  const auto lines = testing::lines_of(scan.out);
  ASSERT_EQ(lines.size(), 1u) << scan.out;
  EXPECT_EQ(lines[0].rfind((dir / "found" / "INTRO.EXE").string() + "\t", 0), 0u) << lines[0];
  // Named, it is looked at and refused with what is wrong.
  const auto named = testing::run_vgaintro({"inspect", (dir / "found" / "TOOL.EXE").string()});
  EXPECT_EQ(named.status, 2);
  EXPECT_NE(named.err.find("an intro's header has 14"), std::string::npos) << named.err;

  // In an archive the same: its entries are found by looking, and only a named one is refused.
  testing::write_zip(dir / "tools.zip",
                     {{"TOOL.EXE", other_program}, {"INTRO.EXE", executable("Z")}});
  const std::string zip = (dir / "tools.zip").string();
  const auto listed = testing::run_vgaintro({"scan", zip});
  EXPECT_EQ(listed.status, 0) << listed.err;
  EXPECT_EQ(listed.err, "");
  ASSERT_EQ(testing::lines_of(listed.out).size(), 1u) << listed.out;
  EXPECT_EQ(testing::lines_of(listed.out)[0].rfind(zip + ":INTRO.EXE\t", 0), 0u) << listed.out;
  // play needs exactly one intro in the archive. TOOL.EXE must not count as a second, or this
  // would be refused as ambiguous.
  const auto played = testing::run_vgaintro(
      {"play", zip, "--headless", "--keys", "esc@5", "--max-retraces", "3000"});
  EXPECT_EQ(played.status, 0) << "the one intro in it: " << played.err;
  const auto entry = testing::run_vgaintro({"inspect", zip + ":TOOL.EXE"});
  EXPECT_EQ(entry.status, 2);
  EXPECT_NE(entry.err.find("an intro's header has 14"), std::string::npos) << entry.err;
}

// Takes an LHA archive through the same steps as a ZIP: the text in it is passed over, the entries
// are listed in the archive's order, and ARCHIVE:ENTRY names one of them for play and inspect.
TEST(LhaArchive, ItsIntrosAreListedPlayedAndInspectedLikeAZipsOnes) {
  testing::TempDir dir;
  const std::string text = "read me\n";
  testing::write_lha(dir / "release.lzh", {{"INTRO.EXE", executable("LHA ONE")},
                                           {"FILE_ID.DIZ", {text.begin(), text.end()}},
                                           {"RAW.BIN", raw_with_broken_limit()}});
  const std::string lzh = (dir / "release.lzh").string();
  const auto scan = testing::run_vgaintro({"scan", lzh});
  EXPECT_EQ(scan.status, 0) << scan.err;
  const auto lines = testing::lines_of(scan.out);
  ASSERT_EQ(lines.size(), 2u) << scan.out;
  EXPECT_EQ(lines[0].rfind(lzh + ":INTRO.EXE\texecutable\t", 0), 0u) << lines[0];
  EXPECT_EQ(lines[1].rfind(lzh + ":RAW.BIN\traw\t", 0), 0u) << lines[1];
  const auto play = testing::run_vgaintro(
      {"play", lzh + ":INTRO.EXE", "--headless", "--keys", "esc@5", "--max-retraces", "3000"});
  EXPECT_EQ(play.status, 0) << play.err;
  const auto inspect = testing::run_vgaintro({"inspect", "--json", lzh + ":INTRO.EXE"});
  ASSERT_EQ(inspect.status, 0) << inspect.err;
  EXPECT_EQ(nlohmann::json::parse(inspect.out)["image"], lzh + ":INTRO.EXE");
  // The same entry with one byte of its data changed fails its CRC: named, not taken.
  auto bytes = testing::file_bytes(dir / "release.lzh");
  // Offset 40 has to lie behind the first entry's header and within its data. The header contains
  // the entry's name, so a longer name than INTRO.EXE would move the data. Flipping all eight bits
  // is sure to change the byte, whatever it was.
  bytes[40] ^= 0xFF;
  put(dir / "hurt.lzh", bytes);
  const auto hurt = testing::run_vgaintro({"inspect", (dir / "hurt.lzh").string() + ":INTRO.EXE"});
  EXPECT_EQ(hurt.status, 2);
  EXPECT_NE(hurt.err.find("hurt.lzh:INTRO.EXE' cannot be read"), std::string::npos) << hurt.err;
}

// Both kinds of slash separate folders, so the stem of `a/b\c d.exe` comes from "c d.exe" and its
// space turns into "_". Replacement goes by bytes: the ï is two bytes in UTF-8 and gives two
// underscores. Leading dots are dropped, and a name of which nothing remains becomes "intro".
TEST(IntroInputStem, KeepsOnlyPlainCharactersOfTheBaseName) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"INTRO.EXE", "INTRO"},         {"../escape.exe", "escape"},
      {"a/b\\c d.exe", "c_d"},        {"..", "intro"},
      {".hidden.exe", "hidden"},      {"", "intro"},
      {"na\xC3\xAFve.bin", "na__ve"},
  };
  for (const auto& [name, stem] : cases) {
    IntroInput input{"x.zip:" + name, "x.zip", ArchiveMember{0, name, -1}, false};
    EXPECT_EQ(input.stem(), stem) << name;
  }
}

}  // namespace
}  // namespace vgaintro::collection

namespace vgaintro::collection {
namespace {

// Maps each file's path relative to `site` to its contents, so that two sites in different
// folders, or one site before and after a run, can be compared with a single `==`. Folders are
// left out, so an empty one makes no difference.
std::map<std::string, std::string> site_files(const std::filesystem::path& site) {
  std::map<std::string, std::string> files;
  for (const auto& e : std::filesystem::recursive_directory_iterator(site)) {
    if (!e.is_regular_file()) continue;
    const auto bytes = testing::file_bytes(e.path());
    files[std::filesystem::relative(e.path(), site).string()] =
        std::string(bytes.begin(), bytes.end());
  }
  return files;
}

// Five readable names give four cards, since equal images are merged. The test then follows each
// page to its files, looks for paths that must not be shown, and compares the site with a repeated
// run and with a second site.
TEST_F(MixedInputs, GalleryHasAnEntryPerDistinctIntroAndWritesOnlyInsideTheSite) {
  testing::TempDir out;
  const auto site = out / "site";
  const auto r = testing::run_vgaintro(
      {"gallery", "-r", dir.path().string(), "-o", site.string(), "--no-video", "--jobs", "4"});
  EXPECT_EQ(r.status, 2) << r.err;  // the damaged and the lying archive
  EXPECT_NE(r.err.find("damaged.zip:HURT.EXE' cannot be read"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("the pages show posters without the player"), std::string::npos) << r.err;
  const auto files = site_files(site);
  // `at` throws when there is no index page, which ends the test here rather than in the searches
  // below.
  const std::string& index = files.at("index.html");
  // raw.bin and two.zip:TWO.BIN are the same image: one card, both names on its page.
  std::size_t cards = 0;
  for (auto at = index.find("<li class=\"card\""); at != std::string::npos;
       at = index.find("<li class=\"card\"", at + 1)) {
    ++cards;
  }
  EXPECT_EQ(cards, 4u) << index;
  // The image shared by raw.bin and TWO.BIN was built without an id text, hence the last of these.
  for (const char* id : {">ONE<", ">FOLDER<", ">ESCAPE<", ">(no id text)<"}) {
    EXPECT_NE(index.find(id), std::string::npos) << id;
  }
  std::size_t pages = 0;
  for (const auto& [name, text] : files) {
    // Takes only the intros' own pages, such as i/NAME/index.html, and not the site's index, which
    // lies at the top.
    if (name.rfind("i/", 0) != 0 || name.find("/index.html") == std::string::npos) continue;
    ++pages;
    // Cutting off the ten letters of "index.html" leaves the folder with its slash, ready for a
    // file's name to be added.
    const std::string folder = name.substr(0, name.size() - std::string("index.html").size());
    for (const char* file : {"intro.exe", "poster.png", "preview.gif", "inspect.json"}) {
      EXPECT_EQ(files.count(folder + file), 1u) << folder << file;
      // The preview is linked from the index, the other three from the intro's page. The quote
      // behind the name makes sure that it ends an attribute's value and is not just mentioned in
      // the text.
      const std::string& page = std::string(file) == "preview.gif" ? index : text;
      EXPECT_NE(page.find(std::string(file) + "\""), std::string::npos) << "linked: " << file;
    }
    EXPECT_NE(text.find("<pre class=\"closing\""), std::string::npos);
    EXPECT_EQ(text.find("intro.mp4"), std::string::npos) << "--no-video";
    if (text.find("escape.exe") != std::string::npos) {
      EXPECT_NE(text.find("dotdot.zip:../escape.exe"), std::string::npos) << "shown, never a path";
    }
  }
  EXPECT_EQ(pages, 4u);
  EXPECT_NE(index.find("raw.bin"), std::string::npos);
  // Names are shown from the folder given on: no folder of this machine is on the site.
  const std::string shown = dir.path().filename().string() + "/folder/in_folder.exe";
  bool named = false;
  for (const auto& [name, text] : files) {
    EXPECT_EQ(text.find(dir.path().string()), std::string::npos) << name;
    // One page that shows the short name is enough, but the check above it holds for every file of
    // the site.
    named = named || text.find("<dd>" + shown + "</dd>") != std::string::npos;
  }
  EXPECT_TRUE(named) << shown;
  EXPECT_FALSE(std::filesystem::exists(out / "escape.exe"));
  EXPECT_FALSE(std::filesystem::exists(dir.path().parent_path() / "escape.exe"));

  // A second run with nothing changed renders nothing and leaves every file as it was.
  const auto again = testing::run_vgaintro(
      {"gallery", "-r", dir.path().string(), "-o", site.string(), "--no-video"});
  EXPECT_NE(again.err.find("(0 rendered, 4 from the cache)"), std::string::npos) << again.err;
  EXPECT_EQ(site_files(site), files);
  // Another site from the same inputs, one job at a time, holds the same bytes.
  const auto other = out / "other";
  // With one job instead of four, intros may be finished in another order; equal bytes show that
  // neither this nor the site's own path gets into the files.
  testing::run_vgaintro(
      {"gallery", "-r", dir.path().string(), "-o", other.string(), "--no-video", "--jobs", "1"});
  EXPECT_EQ(site_files(other), files);
}

// Goes through three runs on one cache: fill it without a site, assemble a site from it, then add
// an intro. The counts in the last message tell what was rendered and what was reused.
TEST(Gallery, ACacheFilledSeparatelyIsAssembledWithoutRenderingAgain) {
  testing::TempDir dir;
  const auto exe = image::to_executable_form(testing::ImageBuilder().build());
  testing::write_zip(dir / "a.zip", {{"A.EXE", exe}});
  const auto cache = dir / "cache";
  const auto filled = testing::run_vgaintro({"gallery", (dir / "a.zip").string(), "--cache",
                                             cache.string(), "--render-only", "--no-video"});
  ASSERT_EQ(filled.status, 0) << filled.err;
  EXPECT_NE(filled.err.find("(1 rendered)"), std::string::npos) << filled.err;
  EXPECT_FALSE(std::filesystem::exists(dir / "site"));
  const auto site =
      testing::run_vgaintro({"gallery", (dir / "a.zip").string(), "--cache", cache.string(), "-o",
                             (dir / "site").string(), "--no-video"});
  ASSERT_EQ(site.status, 0) << site.err;
  EXPECT_NE(site.err.find("(0 rendered, 1 from the cache)"), std::string::npos) << site.err;
  EXPECT_TRUE(std::filesystem::exists(dir / "site" / "index.html"));

  // One intro more: only it is rendered, and the first one's files are not written again.
  const std::filesystem::path poster = file_named(dir / "site" / "i", "poster.png");
  ASSERT_FALSE(poster.empty());
  // The time of writing tells more than the contents would: a poster written again with the same
  // bytes would still compare equal.
  const auto before = std::filesystem::last_write_time(poster);
  testing::ImageBuilder other;
  // Without an id of its own this image would equal the one in a.zip, and the two would be shown
  // as a single intro.
  other.bytes(fields::id_text, {'B'});
  put(dir / "B.EXE", image::to_executable_form(other.build()));
  const auto more = testing::run_vgaintro({"gallery", (dir / "a.zip").string(),
                                           (dir / "B.EXE").string(), "--cache", cache.string(),
                                           "-o", (dir / "site").string(), "--no-video"});
  ASSERT_EQ(more.status, 0) << more.err;
  EXPECT_NE(more.err.find("gallery of 2 intros"), std::string::npos) << more.err;
  EXPECT_NE(more.err.find("(1 rendered, 1 from the cache)"), std::string::npos) << more.err;
  EXPECT_EQ(std::filesystem::last_write_time(poster), before);
}

}  // namespace
}  // namespace vgaintro::collection

namespace vgaintro::collection {
namespace {

// Two faults with different statuses: 2 when none of the inputs is an intro, 1 when the output
// folder cannot be made. The site's files are compared only after the first, as the second run is
// given another output.
TEST(Gallery, AWrongPathLeavesTheSiteAsItWasAndAFolderThatCannotBeMadeIsSaidFirst) {
  testing::TempDir dir;
  put(dir / "A.EXE", image::to_executable_form(testing::ImageBuilder().build()));
  const auto site = dir / "site";
  ASSERT_EQ(testing::run_vgaintro(
                {"gallery", (dir / "A.EXE").string(), "-o", site.string(), "--no-video"})
                .status,
            0);
  const auto before = site_files(site);
  dir.write("notes.txt", "no intro\n");
  const auto wrong = testing::run_vgaintro(
      {"gallery", (dir / "notes.txt").string(), "-o", site.string(), "--no-video"});
  EXPECT_EQ(wrong.status, 2);
  EXPECT_NE(wrong.err.find("no intro to show; the site '" + site.string() + "' is left as it was"),
            std::string::npos)
      << wrong.err;
  EXPECT_EQ(site_files(site), before);

  // -o naming a file: one message, before anything is rendered.
  const auto file = testing::run_vgaintro(
      {"gallery", (dir / "A.EXE").string(), "-o", (dir / "notes.txt").string(), "--no-video"});
  EXPECT_EQ(file.status, 1);
  EXPECT_EQ(
      file.err.rfind(
          "vgaintro: gallery: cannot make the folder '" + (dir / "notes.txt").string() + "'", 0),
      0u)
      << file.err;
  EXPECT_EQ(std::count(file.err.begin(), file.err.end(), '\n'), 1) << file.err;
}

// A shared cache is filled elsewhere: an entry's file that is a FIFO (which would hold the
// gallery up) or a folder is named as the fault, and the run fails, instead of a site with an
// empty file in its place.
TEST(Gallery, ACacheFileThatIsNoRegularFileFailsTheSiteNamingIt) {
  // Each case pairs a name for the trace with a function that puts something other than a regular
  // file at the given path. An ASSERT inside such a function leaves only that function, not the
  // test.
  const std::vector<std::pair<std::string, std::function<void(const std::filesystem::path&)>>>
      cases = {
          {"FIFO", [](const std::filesystem::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }},
          {"folder", [](const std::filesystem::path& p) { std::filesystem::create_directory(p); }},
      };
  for (const auto& [kind, make] : cases) {
    SCOPED_TRACE(kind);
    testing::TempDir dir;
    put(dir / "A.EXE", image::to_executable_form(testing::ImageBuilder().build()));
    const auto cache = dir / "cache";
    ASSERT_EQ(testing::run_vgaintro({"gallery", (dir / "A.EXE").string(), "--cache", cache.string(),
                                     "--render-only", "--no-video"})
                  .status,
              0);
    const std::filesystem::path poster = file_named(cache, "poster.png");
    ASSERT_FALSE(poster.empty());
    // The path has to be free first: mkfifo fails on a name that exists. Opening a FIFO to read
    // normally waits for a writer, and none ever comes here, so it has to be recognised before it
    // is opened that way.
    std::filesystem::remove(poster);
    make(poster);
    const auto r =
        testing::run_vgaintro({"gallery", (dir / "A.EXE").string(), "--cache", cache.string(), "-o",
                               (dir / "site").string(), "--no-video"});
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_EQ(r.err.rfind("vgaintro: gallery: ", 0), 0u) << r.err;
    EXPECT_NE(r.err.find("'" + poster.string() + "' cannot be read: not a regular file"),
              std::string::npos)
        << r.err;
  }
}

// Three calls write to the same site: with the build folder, with its dist folder given directly
// after one file was exchanged, and with a folder that does not exist. The second is where files
// left over from the first would show.
TEST(Gallery, TakesTheWebPlayersDeployableFolderAndNoFileOfAnOlderOne) {
  testing::TempDir dir;
  const auto exe = image::to_executable_form(testing::ImageBuilder().build());
  put(dir / "A.EXE", exe);
  const auto write = [](const std::filesystem::path& file, const std::string& text) {
    put(file, std::vector<std::uint8_t>(text.begin(), text.end()));
  };
  // A web build as make web leaves it: its own files, and dist/ with hashed names.
  const auto build = dir / "build-web";
  // The files outside dist have different contents from those within it, so a copy taken from the
  // wrong folder shows in the comparison and not only in the names.
  write(build / "embed.js", "unhashed");
  write(build / "vgaintro-core.wasm", "unhashed");
  write(build / "dist" / "embed.js", "embed");
  write(build / "dist" / "player.1111111111.js", "player");
  write(build / "dist" / "vgaintro-core.2222222222.wasm", "core");
  write(build / "dist" / "index.html", "page");
  const auto site = dir / "site";
  const auto gallery = [&](const std::string& web) {
    return testing::run_vgaintro(
        {"gallery", (dir / "A.EXE").string(), "-o", site.string(), "--no-video", "--web", web});
  };
  ASSERT_EQ(gallery(build.string()).status, 0);
  // Looks only at the top level of the site's player folder and reads it afresh at each call, so
  // it can be compared after each build.
  const auto player_files = [&] {
    std::map<std::string, std::string> files;
    for (const auto& e : std::filesystem::directory_iterator(site / "player")) {
      const auto bytes = testing::file_bytes(e.path());
      files[e.path().filename().string()] = std::string(bytes.begin(), bytes.end());
    }
    return files;
  };
  // dist/index.html is missing here on purpose: the gallery takes the player's files but not the
  // page that comes with them.
  const std::map<std::string, std::string> first = {{"embed.js", "embed"},
                                                    {"player.1111111111.js", "player"},
                                                    {"vgaintro-core.2222222222.wasm", "core"}};
  EXPECT_EQ(player_files(), first);
  const auto bytes = testing::file_bytes(file_named(site / "i", "index.html"));
  const std::string page(bytes.begin(), bytes.end());
  // An intro's page lies two folders down, at i/NAME/index.html, so the player is reached by going
  // up twice; the intro and its poster lie beside the page and need no path.
  EXPECT_NE(page.find("<script type=\"module\" src=\"../../player/embed.js\"></script>"),
            std::string::npos)
      << page;
  EXPECT_NE(page.find("data-vgaintro-src=\"intro.exe\" data-vgaintro-poster=\"poster.png\""),
            std::string::npos)
      << page;

  // A new build: its files replace the old ones, which go.
  std::filesystem::remove(build / "dist" / "player.1111111111.js");
  write(build / "dist" / "player.3333333333.js", "new player");
  ASSERT_EQ(gallery((build / "dist").string()).status, 0);
  const std::map<std::string, std::string> second = {{"embed.js", "embed"},
                                                     {"player.3333333333.js", "new player"},
                                                     {"vgaintro-core.2222222222.wasm", "core"}};
  // An exact comparison, so it also fails if player.1111111111.js is still there beside its
  // successor.
  EXPECT_EQ(player_files(), second);

  const auto refused = gallery((dir / "nowhere").string());
  EXPECT_EQ(refused.status, 2);
  EXPECT_NE(refused.err.find("holds no web player"), std::string::npos) << refused.err;
}

}  // namespace
}  // namespace vgaintro::collection
