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

// Six intro-sized entries, each filled with its own byte from `first` on, in many.zip.
class ArchiveMemberReads : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::write_zip(zip_, entries_);
    listing_ = list_archive(zip_);
    ASSERT_EQ(listing_.candidates.size(), entries_.size());
  }
  testing::TempDir dir_;
  const std::filesystem::path zip_ = dir_ / "many.zip";
  const testing::ZipEntries entries_ = entries_filled_from(1);
  ArchiveListing listing_;
};

TEST_F(ArchiveMemberReads, EachReadGivesItsOwnEntryInAnyOrder) {
  const std::vector<std::vector<std::size_t>> orders = {
      {0, 1, 2, 3, 4, 5}, {5, 4, 3, 2, 1, 0}, {1, 3, 0, 5, 2, 4}, {2, 2, 2}, {0, 5, 0, 5}};
  for (const auto& order : orders) {
    for (const std::size_t i : order) {
      SCOPED_TRACE("entry " + std::to_string(i));
      EXPECT_EQ(read_archive_member(zip_, listing_.candidates[i]), entries_[i].second);
    }
  }
}

TEST_F(ArchiveMemberReads, AnArchiveReplacedBetweenReadsIsOpenedAgain) {
  ASSERT_EQ(read_archive_member(zip_, listing_.candidates[0]), entries_[0].second);
  // The same names and sizes with other bytes, renamed into place as a download would be.
  const testing::ZipEntries changed = entries_filled_from(0x80);
  testing::write_zip(dir_ / "new.zip", changed);
  std::filesystem::rename(dir_ / "new.zip", zip_);
  EXPECT_EQ(read_archive_member(zip_, listing_.candidates[1]), changed[1].second);
  EXPECT_EQ(read_archive_member(zip_, listing_.candidates[2]), changed[2].second);
}

TEST_F(ArchiveMemberReads, AFaultDoesNotSpoilTheNextRead) {
  ArchiveMember misnamed = listing_.candidates[3];
  misnamed.name = "OTHER.BIN";
  EXPECT_THROW(read_archive_member(zip_, misnamed), ArchiveError);
  EXPECT_EQ(read_archive_member(zip_, listing_.candidates[4]), entries_[4].second);
  ArchiveMember beyond = listing_.candidates[5];
  beyond.index = 6;
  EXPECT_THROW(read_archive_member(zip_, beyond), ArchiveError);
  EXPECT_EQ(read_archive_member(zip_, listing_.candidates[5]), entries_[5].second);
}

}  // namespace
}  // namespace vgaintro::collection
