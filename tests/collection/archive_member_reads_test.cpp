// Reading the intros of one archive one after another: the archive is kept open between reads
// on a thread, so each read must still give its own entry's bytes, whatever the order and when
// the archive is replaced meanwhile.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "collection/archive_reader.hpp"
#include "image/executable_form.hpp"
#include "temp_dir.hpp"
#include "zip_fixtures.hpp"

namespace vgaintro::collection {
namespace {

testing::ZipEntries entries_filled_from(std::uint8_t first) {
  testing::ZipEntries entries;
  for (std::uint8_t i = 0; i < 6; ++i) {
    entries.emplace_back("I" + std::to_string(i) + ".BIN",
                         std::vector<std::uint8_t>(image::kImageSize, first + i));
  }
  return entries;
}

TEST(ArchiveMemberReads, EachReadGivesItsOwnEntryInAnyOrder) {
  testing::TempDir dir;
  const auto zip = dir / "many.zip";
  const testing::ZipEntries entries = entries_filled_from(1);
  testing::write_zip(zip, entries);
  const ArchiveListing listing = list_archive(zip);
  ASSERT_EQ(listing.candidates.size(), entries.size());
  const std::vector<std::vector<std::size_t>> orders = {
      {0, 1, 2, 3, 4, 5}, {5, 4, 3, 2, 1, 0}, {1, 3, 0, 5, 2, 4}, {2, 2, 2}, {0, 5, 0, 5}};
  for (const auto& order : orders) {
    for (const std::size_t i : order) {
      SCOPED_TRACE("entry " + std::to_string(i));
      EXPECT_EQ(read_archive_member(zip, listing.candidates[i]), entries[i].second);
    }
  }
}

TEST(ArchiveMemberReads, AnArchiveReplacedBetweenReadsIsOpenedAgain) {
  testing::TempDir dir;
  const auto zip = dir / "many.zip";
  testing::write_zip(zip, entries_filled_from(1));
  const ArchiveListing listing = list_archive(zip);
  ASSERT_EQ(listing.candidates.size(), 6u);
  ASSERT_EQ(read_archive_member(zip, listing.candidates[0]).front(), 1);
  // The same names and sizes with other bytes, renamed into place as a download would be.
  const testing::ZipEntries changed = entries_filled_from(0x80);
  testing::write_zip(dir / "new.zip", changed);
  std::filesystem::rename(dir / "new.zip", zip);
  EXPECT_EQ(read_archive_member(zip, listing.candidates[1]), changed[1].second);
  EXPECT_EQ(read_archive_member(zip, listing.candidates[2]), changed[2].second);
}

TEST(ArchiveMemberReads, AFaultDoesNotSpoilTheNextRead) {
  testing::TempDir dir;
  const auto zip = dir / "many.zip";
  const testing::ZipEntries entries = entries_filled_from(1);
  testing::write_zip(zip, entries);
  const ArchiveListing listing = list_archive(zip);
  ASSERT_EQ(listing.candidates.size(), entries.size());
  ArchiveMember misnamed = listing.candidates[3];
  misnamed.name = "OTHER.BIN";
  EXPECT_THROW(read_archive_member(zip, misnamed), ArchiveError);
  EXPECT_EQ(read_archive_member(zip, listing.candidates[4]), entries[4].second);
  ArchiveMember beyond = listing.candidates[5];
  beyond.index = 6;
  EXPECT_THROW(read_archive_member(zip, beyond), ArchiveError);
  EXPECT_EQ(read_archive_member(zip, listing.candidates[5]), entries[5].second);
}

}  // namespace
}  // namespace vgaintro::collection
