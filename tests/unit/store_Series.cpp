/*
 * Checks a series record's text form and the stored index that leads from an entry id to its
 * series. The sample record is compared with its exact text and decoded again. The index is
 * written through one file cache and read through another, so the file itself must hold it.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "orvo/store/Series.h"

namespace {

SeriesRecord Sample() {
  SeriesRecord record;
  record.Id = 41;
  record.Rule.Kind = RepeatKind::Weekly;
  // Bit 2 is written as BYDAY=TU. 5 January 2027 is a Tuesday, and Interval 2 makes the next date
  // 19 January.
  record.Rule.Weekdays = 1u << 2;
  record.Rule.Interval = 2;
  record.Rule.From = {2027, 1, 5};
  record.Rule.Until = Date{2027, 6, 30};
  record.Start = 36;
  record.Duration = 4;
  record.Complete = true;
  // The true flag makes the second line "moved", with its new date and start; the first one's
  // empty date and 0 are not written.
  record.Occurrences = {{42, {2027, 1, 5}, false, {}, 0}, {50, {2027, 1, 19}, true, {2027, 1, 20}, 40}};
  return record;
}

TEST(Series, RecordTextIsLineByLine) {
  EXPECT_EQ(EncodeSeriesRecord(Sample()),
            "series 41\n"
            "rule FREQ=WEEKLY;INTERVAL=2;BYDAY=TU;WKST=MO;FROM=20270105;UNTIL=20270630\n"
            "time 36 4\n"
            "state complete\n"
            "occurrence 42 20270105\n"
            "moved 50 20270119 20270120 40\n");
  EXPECT_EQ(DecodeSeriesRecord(EncodeSeriesRecord(Sample())), Sample());
}

TEST(Series, DamagedRecordsAreRefused) {
  const std::string good = EncodeSeriesRecord(Sample());
  // Start 96 is refused because a day's quarter hours run from 0 to 95.
  for (const std::string& bad : {std::string("series 41\n"), good + "occurrence x 20270105\n",
                                 good + "occurrence 43 20270230\n", good + "what 1\n",
                                 good + "moved 43 20270105\n", good + "moved 43 20270105 20270106 96\n",
                                 std::string("series 41\nrule FREQ=DAILY;FROM=20270105;COUNT=2\ntime 1 1\nstate complete\n")})
    EXPECT_FALSE(DecodeSeriesRecord(bad)) << bad;
}

TEST(Series, IndexFindsAnEntrysSeriesAndIsStoredAsTriples) {
  const std::string folder = ::testing::TempDir() + "series_index_test/";
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  FileCache files;
  EXPECT_TRUE(ReadSeriesIndex(files, folder).Empty());
  SeriesIndex index;
  index.Add({42, 93, 41});
  index.Add({120, 120, 41});
  index.Add({200, 210, 199});
  WriteSeriesIndex(files, folder, index);
  FileCache fresh;
  const SeriesIndex read = ReadSeriesIndex(fresh, folder);
  EXPECT_EQ(read.Ranges(), index.Ranges());
  EXPECT_EQ(read.SeriesOf(42), 41);
  EXPECT_EQ(read.SeriesOf(93), 41);
  EXPECT_EQ(read.SeriesOf(120), 41);
  EXPECT_EQ(read.SeriesOf(205), 199);
  // 94 is one past the range 42 to 93, whose two ends both belong to it.
  EXPECT_FALSE(read.SeriesOf(94));
  // Three ranges of three four-byte numbers make 36 bytes, which leaves no room for a header.
  EXPECT_EQ(std::filesystem::file_size(SeriesIndexPath(folder)), 3u * 3u * 4u);
  index.RemoveSeries(41);
  EXPECT_EQ(index.Ranges(), (std::vector<SeriesRange>{{200, 210, 199}}));
  std::filesystem::remove_all(folder);
}

}  // namespace
