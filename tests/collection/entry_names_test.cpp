// Archive entry names as shown: UTF-8 kept, DOS names read as code page 437, control characters
// escaped; and `scan` of an archive with such names, one line per intro, each name taken back.
#include "collection/entry_names.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "image/executable_form.hpp"
#include "image_builder.hpp"
#include "process_runner.hpp"
#include "temp_dir.hpp"
#include "zip_fixtures.hpp"

namespace vgaintro::collection {
namespace {

struct NameCase {
  const char* name;
  std::string raw;
  std::string shown;
};

const NameCase kNames[] = {
    {"Plain", "INTRO.EXE", "INTRO.EXE"},
    {"Utf8", "sub/b \xc3\xbc.exe", "sub/b \xc3\xbc.exe"},
    {"Cp437",
     "\x81"
     "BER.EXE",
     "\xc3\xbc"
     "BER.EXE"},
    // Read as UTF-8 up to a byte that is none: the whole name is then code page 437.
    {"Utf8ThenCp437", "\xc3\xbc\x81.EXE", "\xe2\x94\x9c\xe2\x95\x9d\xc3\xbc.EXE"},
    {"Cp437BoxDrawing", "\xc9\xcd\xbb.EXE", "\xe2\x95\x94\xe2\x95\x90\xe2\x95\x97.EXE"},
    {"Newline", "A\nB.EXE", "A\\x0aB.EXE"},
    {"TerminalEscape", "\x1b]0;owned\x07.exe", "\\x1b]0;owned\\x07.exe"},
    {"Delete",
     "a\x7f"
     "b",
     "a\\x7fb"},
    {"C1ControlInUtf8",
     "a\xc2\x9b"
     "b",
     "a\\x9bb"},
};

class ShownEntryName : public ::testing::TestWithParam<NameCase> {};

TEST_P(ShownEntryName, IsPrintableUtf8) {
  EXPECT_EQ(shown_entry_name(GetParam().raw), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(Table, ShownEntryName, ::testing::ValuesIn(kNames),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ShownFileName, EscapesOnlyTheControlCharacters) {
  EXPECT_EQ(shown_file_name("dir/b \xc3\xbc.exe"), "dir/b \xc3\xbc.exe");
  EXPECT_EQ(shown_file_name("dir/\xfc.exe"), "dir/\xfc.exe");  // not UTF-8: left as it is
  EXPECT_EQ(shown_file_name("a\nb\x1b[2J\x7f.exe"), "a\\x0ab\\x1b[2J\\x7f.exe");
}

TEST(ShownEntryName, ScanListsOneLinePerIntroAndTheNamesWorkAsArchiveEntries) {
  testing::TempDir dir;
  const std::vector<std::uint8_t> intro =
      image::to_executable_form(testing::ImageBuilder().build());
  const std::string archive = (dir / "dos.zip").string();
  testing::write_zip(archive, {{"XBER.EXE", intro}, {"A\nB.EXE", intro}});
  // The first name as a DOS archiver wrote it: code page 437's ü (81h), in both of its headers.
  std::vector<std::uint8_t> bytes = testing::file_bytes(archive);
  const std::string placeholder = "XBER.EXE";
  for (auto at = std::search(bytes.begin(), bytes.end(), placeholder.begin(), placeholder.end());
       at != bytes.end();
       at = std::search(at + 1, bytes.end(), placeholder.begin(), placeholder.end())) {
    *at = 0x81;
  }
  std::ofstream(archive, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
  const auto text = testing::run_vgaintro({"scan", archive});
  ASSERT_EQ(text.status, 0) << text.err;
  std::istringstream lines(text.out);
  std::vector<std::string> names;
  for (std::string line; std::getline(lines, line);)
    names.push_back(line.substr(0, line.find('\t')));
  EXPECT_EQ(names, (std::vector<std::string>{archive + ":\xc3\xbc"
                                                       "BER.EXE",
                                             archive + ":A\\x0aB.EXE"}));
  for (const std::string& name : names) {
    EXPECT_EQ(testing::run_vgaintro({"inspect", name, "--check"}).status, 0) << name;
  }
  const auto json = testing::run_vgaintro({"scan", archive, "--json"});
  std::istringstream records(json.out);
  for (std::string line; std::getline(records, line);) {
    EXPECT_TRUE(nlohmann::json::accept(line)) << "not UTF-8 JSON: " << line;
  }
}

// An LHA archive as DOS archivers wrote it, names in code page 437: read, not refused as
// damaged, and each name shown in Unicode works as ARCHIVE:ENTRY.
TEST(ShownEntryName, AnLhaArchiveWithCodePage437NamesIsRead) {
  testing::TempDir dir;
  const std::vector<std::uint8_t> intro =
      image::to_executable_form(testing::ImageBuilder().build());
  const std::string archive = (dir / "dos.lzh").string();
  testing::write_lha(archive, {{"\x81"
                                "BER.EXE",
                                intro},
                               {"\xc9\xcd.EXE", intro}});
  const auto r = testing::run_vgaintro({"scan", archive});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  for (const std::string& name : {archive + ":\xc3\xbc"
                                            "BER.EXE",
                                  archive + ":\xe2\x95\x94\xe2\x95\x90.EXE"}) {
    EXPECT_NE(r.out.find(name + "\t"), std::string::npos) << r.out;
    EXPECT_EQ(testing::run_vgaintro({"inspect", name, "--check"}).status, 0) << name;
  }
}

}  // namespace
}  // namespace vgaintro::collection
