/*
 * Checks the readers that take text data apart: bytes are cut into lines, a line into
 * comma-separated fields, and fields into numbers or short strings. Double-byte characters run
 * through many cases, since their second byte can equal a newline, a comma or a backslash. The
 * path test joins folder, subfolder and name; its module file name is shared state that stays set
 * until the next call changes it.
 */
#include "world/data/text_reader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/world/data/catch_error.h"
#include "world/data/data_path.h"
#include "platform/core/paths.h"

namespace {

// The size is both the buffer's length and the limit given to readLine, so a test can choose where
// long lines are cut. The count that readLine returns includes the closing NUL: "abc" gives 4.
std::vector<std::string> lines(const std::string& bytes, int size = KRVC_LINE_BUFFER_SIZE) {
  KRVCTextReader reader = KRVCTextReader::fromBytes(bytes);
  std::vector<std::string> out;
  std::vector<char> buffer(size);
  while (reader.hasMore()) {
    int n = reader.readLine(buffer.data(), size);
    EXPECT_EQ(n, static_cast<int>(std::strlen(buffer.data())) + 1);
    out.emplace_back(buffer.data());
  }
  return out;
}

TEST(TextReader, SplitsLinesAsTheDataFilesEndThem) {
  struct Case {
    std::string bytes;
    std::vector<std::string> expected;
  } cases[] = {
      {"a\r\nb\nc", {"a", "b", "c"}},              // last line without an end
      {"a\rb\r\n", {"a\rb"}},                        // CR without LF is a character
      {std::string("a\0b", 3), {"a", "b"}},          // NUL ends a line
      {"\x83\x5C\n\x95\x0A,x", {"\x83\x5C", "\x95\x0A,x"}},  // trail bytes 0x5C and 0x0A stay in their character
      {"ab\x83", {"ab\x83"}},                        // a lead byte as the very last byte
  };
  for (const auto& c : cases) EXPECT_EQ(lines(c.bytes), c.expected) << c.bytes;
}

TEST(TextReader, CutsALongLineAtACharacterBoundaryAndSkipsItsRest) {
  // 5 bytes of room: "a" and two double-byte characters fit, the third does not.
  std::vector<std::string> got = lines("a\x82\xA0\x82\xA2\x82\xA4zz\nnext", 6);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0], "a\x82\xA0\x82\xA2");
  EXPECT_EQ(got[1], "next");
  std::string longLine(3000, 'x');
  got = lines(longLine + "\r\nafter");
  // 1023 characters and the NUL fill the default buffer; the other 1977 are dropped, not handed
  // out as a second line.
  EXPECT_EQ(got[0].size(), 1023u);
  EXPECT_EQ(got[1], "after");
}

TEST(TextReader, MissingFileThrowsTheFileError) {
  EXPECT_EQ(thrownErrorCode([] { KRVCTextReader("/nonexistent/land.dat"); }), qkCFileError::Open);
}

TEST(CsvFields, SplitsAtCommasOutsideDoubleByteCharacters) {
  struct Case {
    std::string line;
    std::vector<std::string> fields;
  } cases[] = {
      {"a,,b", {"a", "", "b"}},
      {"single", {"single"}},
      {",lead", {"", "lead"}},
      {"\x81\x2C,x", {"\x81\x2C", "x"}},  // a comma-valued trail byte does not split
      {"\x83\x5C,\\", {"\x83\x5C", "\\"}},
  };
  for (const auto& c : cases) {
    // The splitter needs a writable buffer, and copy must stay alive while the field pointers are
    // read.
    std::string copy = c.line;
    std::vector<char*> pointers;
    EXPECT_EQ(splitCsvFields(copy.data(), pointers), static_cast<int>(c.fields.size()));
    std::vector<std::string> got(pointers.begin(), pointers.end());
    EXPECT_EQ(got, c.fields) << c.line;
  }
}

TEST(CsvRow, MissingColumnsReadEmptyAndTextIsCutWholeCharacters) {
  std::string line = "名前が長すぎる地形です,12";
  KRVCCsvRow row(line.data());
  EXPECT_STREQ(row.text(50), "");
  EXPECT_EQ(row.number(50), 0);
  EXPECT_EQ(row.number(1), 12);
  char name[14];
  row.copyText(0, name, sizeof name);
  EXPECT_STREQ(name, "名前が長すぎ");  // 12 bytes; the 7th character would need 14 with the NUL
  // Leading blanks are passed over and reading stops at the first character after the digits; a
  // number too large for an int gives the largest int instead of wrapping.
  EXPECT_EQ(parseDecimal("  -7x"), -7);
  EXPECT_EQ(parseDecimal("99999999999"), 0x7FFFFFFF);
}

TEST(DataPath, JoinsProgramFolderSubFolderAndName) {
  platform::setModuleFileNameForTesting("C:\\krv\\game.exe");
  EXPECT_EQ(makeDataPath("x.mid", KRVCDataFolderBgm), "C:\\krv\\bgm\\x.mid");
  EXPECT_EQ(makeDataPath("land.dat", KRVCDataFolderProgram), "C:\\krv\\land.dat");
  // 42 selects no subfolder, so the file is looked for in the program folder itself.
  EXPECT_EQ(makeDataPath("a", 42), "C:\\krv\\a");
  platform::setModuleFileNameForTesting("");
  std::string out;
  makeDataPathIn(out, "/opt/krv", "u.bmp", KRVCDataFolderMunit);
  EXPECT_EQ(out, "/opt/krv\\munit\\u.bmp");
  // A folder that already ends in a backslash gets no second one.
  makeDataPathIn(out, "C:\\krv\\", "m.krm", KRVCDataFolderMap);
  EXPECT_EQ(out, "C:\\krv\\map\\m.krm");
}

}  // namespace
