// The rules the calendar feed follows for texts and identities: stored line-break marks
// become real line breaks, and an edited entry keeps the UID of the entry it was first
// added as while its SEQUENCE counts the edits.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/AdminRecords.h"
#include "orvo/pages/FeedPage.h"
#include "orvo/store/EntryHistory.h"
#include "orvo/store/FeedAddresses.h"
#include "orvo/views/FeedView.h"

namespace {

struct TextCase {
  std::vector<std::string> StoredLines;
  std::string Typed;
};

TEST(TextAsTyped, EachTypedLineBreakBecomesOneLineFeed) {
  const std::vector<TextCase> cases = {
      {{}, ""},
      {{"Budget"}, "Budget"},
      // The form's break: the mark, then the CR LF the browser sent, read as two lines.
      {{"Budget<BR>", "review"}, "Budget\nreview"},
      {{"a<BR>", "<BR>", "b"}, "a\n\nb"},
      // A mark the line end does not follow (the last line, or older stores).
      {{"a<BR>b<BR>c"}, "a\nb\nc"},
      {{"ends<BR>"}, "ends\n"},
      // Bare line ends from other tools are breaks too.
      {{"a", "b"}, "a\nb"},
      // Only the exact mark counts.
      {{"<br> and <BR and BR>"}, "<br> and <BR and BR>"},
  };
  for (const TextCase& c : cases) {
    std::string shown;
    for (const std::string& line : c.StoredLines) shown += "[" + line + "]";
    EXPECT_EQ(TextAsTyped(c.StoredLines), c.Typed) << shown;
  }
}

TEST(EntryHistory, AnEditContinuesTheFirstIdAndCountsOneMore) {
  EXPECT_EQ(DecodeEntryHistory(std::nullopt, 17), (EntryHistory{17, 0}));
  const EntryHistory once = HistoryAfterEdit(DecodeEntryHistory(std::nullopt, 17));
  EXPECT_EQ(once, (EntryHistory{17, 1}));
  EXPECT_EQ(EncodeEntryHistory(once), EncodeIdFile({17, 1}));
  EXPECT_EQ(DecodeEntryHistory(EncodeEntryHistory(once), 20), once);
  EXPECT_EQ(HistoryAfterEdit(DecodeEntryHistory(EncodeIdFile({17, 4}), 30)), (EntryHistory{17, 5}));
  // A damaged or impossible record names the entry itself: a first id is never later
  // than the entry, and the count is never negative.
  for (const std::string& bytes : {std::string("abc"), EncodeIdFile({17}), EncodeIdFile({17, 1, 2}),
                                   EncodeIdFile({40, 1}), EncodeIdFile({0, 1}), EncodeIdFile({17, -1})})
    EXPECT_EQ(DecodeEntryHistory(bytes, 30), (EntryHistory{30, 0})) << bytes.size();
}

FeedItem Item(int32_t id, EntryHistory history, Quarter start) {
  FeedItem item;
  item.EntryId = id;
  item.History = history;
  item.Start = start;
  item.End = start + 4;
  item.Text = "Plan\nreview; budget";
  item.Modified = 1'800'000'000;
  item.Participants = {{1, "Anna \"AB\" Berg"}, {-268435455, "Sales"}};
  return item;
}

std::vector<std::string> Lines(const std::string& calendar, const std::string& name) {
  std::vector<std::string> found;
  for (size_t at = 0; (at = calendar.find("\r\n" + name, at)) != std::string::npos; at += 2)
    found.push_back(calendar.substr(at + 2, calendar.find("\r\n", at + 2) - at - 2));
  return found;
}

SiteConfig FeedSite() {
  SiteConfig site;
  site.TimeZone = "UTC";
  site.SiteName = "diary.example";
  return site;
}

TEST(FeedText, UidIsTheFirstIdAndSequenceTheEdits) {
  const SiteConfig site = FeedSite();
  FeedModel model;
  model.Items = {Item(5, {5, 0}, 100), Item(9, {3, 2}, 200)};
  const std::string calendar = FeedText(site, model);
  EXPECT_EQ(Lines(calendar, "UID:"), (std::vector<std::string>{"UID:5@diary.example", "UID:3@diary.example"}));
  EXPECT_EQ(Lines(calendar, "SEQUENCE:"), (std::vector<std::string>{"SEQUENCE:0", "SEQUENCE:2"}));
  // The version's own time, the same on every fetch.
  EXPECT_EQ(Lines(calendar, "DTSTAMP:"), (std::vector<std::string>(2, "DTSTAMP:20270115T080000Z")));
  EXPECT_EQ(Lines(calendar, "LAST-MODIFIED:"), (std::vector<std::string>(2, "LAST-MODIFIED:20270115T080000Z")));
  EXPECT_EQ(Lines(calendar, "SUMMARY:"), (std::vector<std::string>(2, "SUMMARY:Plan")));
  EXPECT_EQ(Lines(calendar, "DESCRIPTION:"), (std::vector<std::string>(2, "DESCRIPTION:Plan\\nreview\\; budget")));
  const std::vector<std::string> attendees = Lines(calendar, "ATTENDEE");
  ASSERT_EQ(attendees.size(), 4u);
  EXPECT_EQ(attendees[0].rfind("ATTENDEE;CUTYPE=INDIVIDUAL;CN=\"Anna ^'AB^' Berg\":urn:uuid:", 0), 0u) << attendees[0];
  EXPECT_EQ(attendees[1].rfind("ATTENDEE;CUTYPE=GROUP;CN=\"Sales\":urn:uuid:", 0), 0u) << attendees[1];
  // The same person is the same URN in every event.
  EXPECT_EQ(attendees[0], attendees[2]);
  EXPECT_EQ(calendar.find("METHOD:"), std::string::npos);
}

TEST(FeedText, AnOlderVersionStillStandingIsNamedByBothIds) {
  const SiteConfig site = FeedSite();
  FeedModel model;
  // Entry 3 was edited into 9 for some participants; another kept the old copy.
  model.Items = {Item(3, {3, 0}, 100), Item(9, {3, 1}, 200)};
  EXPECT_EQ(Lines(FeedText(site, model), "UID:"),
            (std::vector<std::string>{"UID:3-3@diary.example", "UID:3@diary.example"}));
}

TEST(FeedAddressPaths, OnlyTheExactFormIsAToken) {
  const std::string token(FeedTokenLength, 'A');
  EXPECT_EQ(FeedTokenOfPath("/" + token + ".ics"), token);
  for (const std::string& path : {"/" + token, token + ".ics", "/" + token + "A.ics", "/" + token.substr(1) + "=.ics",
                                  "/" + token.substr(1) + "/.ics", "/" + token + ".ics/", std::string()})
    EXPECT_FALSE(FeedTokenOfPath(path)) << path;
  FeedAddress address;
  address.Hint = "AbCd";
  EXPECT_EQ(MaskedFeedAddressPath(address), "/diary/feed/AbCd\u2026.ics");
}

}  // namespace
