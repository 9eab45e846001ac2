// Span file names, their last days and the dates a band shows.
#include <gtest/gtest.h>

#include "orvo/store/Spans.h"
#include "orvo/views/SpanView.h"

// A name holds the year, the first day's index, the number of days and the entry id. The index
// counts from 0 in a layout that always has 29 February, so 364 is 30 December in 2026 too. Four
// days from there end on 2 January 2027.
TEST(StoreSpans, NamesAreReadBackOrRefused) {
  const struct {
    const char* Name;
    bool Valid;
    SpanKind Kind;
    Date First, Last;
  } cases[] = {
      {"2026_span_364_4_118.away", true, SpanKind::Away, {2026, 12, 30}, {2027, 1, 2}},
      {"2028_span_58_3_9.allday", true, SpanKind::AllDay, {2028, 2, 28}, {2028, 3, 1}},
      {"2027_span_57_3_9.away", true, SpanKind::Away, {2027, 2, 27}, {2027, 3, 1}},
      {"2026_span_0_366_1.away", true, SpanKind::Away, {2026, 1, 1}, {2027, 1, 1}},
      {"2027_span_59_1_9.away", false, {}, {}, {}},    // 29 February of a common year
      {"2026_span_364_0_9.away", false, {}, {}, {}},   // no days
      {"2026_span_364_367_9.away", false, {}, {}, {}}, // too long
      {"2026_span_366_1_9.away", false, {}, {}, {}},   // outside the layout
      {"2026_span_364_4_0.away", false, {}, {}, {}},   // no entry id
      {"2026_span_364_4_x.away", false, {}, {}, {}},
      {"2026_span_364_4.away", false, {}, {}, {}},
      {"2026_span_364_4_9_1.away", false, {}, {}, {}},
      {"2026_span_364_4_9.note", false, {}, {}, {}},
      {"2026_364_9.away", false, {}, {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const auto span = ParseSpanName(c.Name, 7);
    ASSERT_EQ(span.has_value(), c.Valid);
    // A refused name has no span to look into, and the rest of its row is empty.
    if (!span) continue;
    EXPECT_EQ(span->Kind, c.Kind);
    EXPECT_EQ(span->First, c.First);
    EXPECT_EQ(span->Last, c.Last);
    EXPECT_EQ(span->Owner, 7);
    // Building the name again from the parsed parts must give the same text, so reading and
    // writing cannot drift apart.
    EXPECT_EQ(SpanFileName(YearText(span->First), *LayoutDayIndex(span->First.Month, span->First.Day), span->Days,
                           span->EntryId.Text, span->Kind),
              c.Name);
  }
}

TEST(StoreSpans, DatesOfABand) {
  // The literal is split because a hex escape takes all hex digits that follow: unsplit, the 19
  // would become part of \x93.
  EXPECT_EQ(SpanDatesText({2026, 12, 15}, {2026, 12, 19}), "15\xE2\x80\x93" "19 December");
  EXPECT_EQ(SpanDatesText({2026, 12, 15}, {2026, 12, 15}), "15 December");
  EXPECT_EQ(SpanDatesText({2026, 11, 29}, {2026, 12, 1}), "29 November \xE2\x80\x93 1 December");
  // The year appears when the two dates lie in different years.
  EXPECT_EQ(SpanDatesText({2026, 12, 30}, {2027, 1, 2}), "30 December 2026 \xE2\x80\x93 2 January 2027");
}
