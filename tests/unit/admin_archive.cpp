// The backup archive: tar members written and read back, and what a reader refuses.
#include <gtest/gtest.h>

#include "admin/AdminFiles.h"
#include "admin/TarArchive.h"

namespace {

// Puts backup archives through tar encoding, compression and back, and checks what a reader turns
// away with AdminError. Streams are built with EncodeTar; the refusal tests then alter or cut them
// by hand before DecodeTar reads them, so every case starts from a well-formed stream.
TEST(TarArchive, MembersComeBackAsWritten) {
  const std::string longFolder = "diary/" + std::string(90, 'f');
  // The members cover edge sizes: an empty folder, an empty file, a year file of 366 * 96 / 2 =
  // 17568 bytes, and 513 bytes, one more than a tar block. The last path has 181 characters,
  // beyond the 100 of the plain tar name field.
  const std::vector<ArchiveMember> members = {
      {"orvo.ini", false, 0644, "[ids]\nLastEntry=7\n"},
      {"diary/1", true, 0755, ""},
      {"diary/1/year2024.bin", false, 0644, std::string(17568, '\x0C')},
      {"diary/1/2024_5_1.appt", false, 0600, ""},
      {longFolder + "/" + std::string(80, 'n') + ".htm", false, 0644, std::string(513, 'x')},
  };
  const std::string stream = EncodeTar(members);
  EXPECT_EQ(stream.size() % 512, 0u);
  const auto back = DecodeTar(Decompress(Compress(stream)));
  ASSERT_EQ(back.size(), members.size());
  for (size_t i = 0; i < members.size(); ++i) {
    EXPECT_EQ(back[i].Name, members[i].Name) << i;
    EXPECT_EQ(back[i].Folder, members[i].Folder) << i;
    EXPECT_EQ(back[i].Mode, members[i].Mode) << i;
    EXPECT_EQ(back[i].Bytes, members[i].Bytes) << i;
  }
}

// Two dots are refused only as a whole path part, so "admin/..data" passes.
TEST(TarArchive, NamesThatLeadOutsideAreRefused) {
  for (const std::string name : {"../etc/passwd", "/etc/passwd", "diary/../../x", "diary//x", "./x", ""})
    EXPECT_FALSE(IsSafeMemberName(name)) << name;
  for (const std::string name : {"orvo.ini", "diary/1/year2024.bin", "admin/..data"})
    EXPECT_TRUE(IsSafeMemberName(name)) << name;
  std::string stream = EncodeTar({{"diary/x", false, 0644, "a"}});
  // Both names have seven characters, so nothing else in the header moves.
  stream.replace(0, 7, "../../x");
  // Fix the checksum so only the name is wrong.
  unsigned sum = 0;
  // The tar checksum counts its own eight bytes, 148 to 155, as spaces.
  for (size_t i = 0; i < 512; ++i) sum += (i >= 148 && i < 156) ? ' ' : static_cast<unsigned char>(stream[i]);
  char text[8];
  std::snprintf(text, sizeof text, "%06o", sum);
  stream.replace(148, 6, text);
  EXPECT_THROW(DecodeTar(stream), AdminError);
}

TEST(TarArchive, DamagedStreamsAreRefused) {
  const std::string stream = EncodeTar({{"orvo.ini", false, 0644, std::string(600, 'i')}});
  // 512 header bytes leave only 188 of the 600 content bytes.
  EXPECT_THROW(DecodeTar(stream.substr(0, 700)), AdminError);  // cut inside the file
  std::string flipped = stream;
  flipped[3] = 'X';
  EXPECT_THROW(DecodeTar(flipped), AdminError);  // checksum
  EXPECT_THROW(Decompress("not gzip"), AdminError);
}

}  // namespace
