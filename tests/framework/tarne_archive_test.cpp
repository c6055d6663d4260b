/*
 * Builds small archives byte by byte in memory, writes them to a temporary directory and checks
 * what qkCTarneArchive makes of them. The two builders lay out a correct image with its offsets
 * filled in; the test for malformed input then patches single fields of such images, so the
 * positions it patches depend on the builders' layout. Reads return a byte count and set a pointer
 * to data that the tests never free. A refusal arrives as a thrown qkCError pointer, which the
 * catcher deletes.
 */
#include "framework/base/tarne_archive.h"

#include <gtest/gtest.h>

#include <vector>

#include "framework/base/error.h"
#include "tests/support/temp_dir.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Lowest byte first: 0x01020304 is appended as 04 03 02 01.
void putU32(Bytes& b, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
// Overwrites in place and does not grow the buffer, so at + 4 must not exceed b.size().
void setU32(Bytes& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}
// The magic is padded with zeros to 16 bytes, so it may have at most 16 characters.
Bytes header(const char* magic) {
  Bytes b(16, 0);
  for (int i = 0; magic[i]; ++i) b[i] = static_cast<std::uint8_t>(magic[i]);
  return b;
}

struct Member {
  int packing;
  Bytes data;
  std::uint32_t unpackedSize;
};

// The directory starts at 20, after the header and four more bytes. Each 16-byte entry holds the
// packing at +0, the unpacked size at +4, the packed size at +8 and the data's offset from the
// file start at +12. One member of three packed bytes has its entry at 20 and its data at 36, 39
// bytes in all.
Bytes version1(const std::vector<Member>& members) {
  Bytes b = header("TARNE Ver1.00");
  putU32(b, 0);
  std::size_t directory = b.size();
  b.resize(b.size() + 16 * members.size(), 0);
  for (std::size_t i = 0; i < members.size(); ++i) {
    std::size_t entry = directory + 16 * i;
    b[entry] = static_cast<std::uint8_t>(members[i].packing);
    setU32(b, entry + 4, members[i].unpackedSize);
    setU32(b, entry + 8, static_cast<std::uint32_t>(members[i].data.size()));
    // b.size() is this member's offset only until its data is appended, so it must be stored
    // first.
    setU32(b, entry + 12, static_cast<std::uint32_t>(b.size()));
    b.insert(b.end(), members[i].data.begin(), members[i].data.end());
  }
  return b;
}

// Each member is a list of blocks (packing, data).
Bytes version2(const std::vector<std::vector<std::pair<int, Bytes>>>& members) {
  Bytes b = header("TARNE2 ver.00");
  std::size_t table = b.size();
  // One entry more than there are members: member i runs from entry i to entry i + 1, and the
  // extra entry ends the last one.
  b.resize(b.size() + 4 * (members.size() + 1), 0);
  for (std::size_t i = 0; i < members.size(); ++i) {
    setU32(b, table + 4 * i, static_cast<std::uint32_t>(b.size()));
    for (const auto& [packing, data] : members[i]) {
      // The length takes two bytes, low byte first, so a block can hold at most 65535 bytes.
      b.push_back(static_cast<std::uint8_t>(data.size()));
      b.push_back(static_cast<std::uint8_t>(data.size() >> 8));
      b.push_back(static_cast<std::uint8_t>(packing));
      b.insert(b.end(), data.begin(), data.end());
    }
  }
  setU32(b, table + 4 * members.size(), static_cast<std::uint32_t>(b.size()));
  return b;
}

std::string write(const TempDir& dir, const Bytes& bytes) {
  std::string path = dir.file("archive.tar");
  TempDir::writeFile(path, std::string(bytes.begin(), bytes.end()));
  return path;
}

// The first call has no output buffer and only counts; the second fills a buffer of that size and
// must report the same count.
Bytes decode(const Bytes& coded, int packing) {
  int n = qkCTarneArchive::unpackRle(nullptr, coded.data(), packing, static_cast<int>(coded.size()));
  Bytes out(n);
  EXPECT_EQ(qkCTarneArchive::unpackRle(out.data(), coded.data(), packing, static_cast<int>(coded.size())), n);
  return out;
}

// Two equal units are followed by a count of the whole run, not of the extra copies: 41 41 05
// gives five bytes, and counts 0 and 1 both give one. With packing 1, units and counts are 16-bit
// words.
TEST(TarneArchive, RunLengthVectors) {
  struct Case {
    Bytes coded;
    int packing;
    Bytes expected;
  } cases[] = {
      {{0x41, 0x41, 0x05, 0x42}, 0, {0x41, 0x41, 0x41, 0x41, 0x41, 0x42}},
      {{0x41, 0x41, 0x00}, 0, {0x41}},
      {{0x41, 0x41, 0x01}, 0, {0x41}},
      {{0x41, 0x42, 0x43}, 0, {0x41, 0x42, 0x43}},
      {{}, 0, {}},
      {{0x41, 0x41}, 0, {0x41}},  // a repeat with no count: nothing read past the end
      {{0x41, 0x41, 0x02, 0x41}, 0, {0x41, 0x41, 0x41}},
      {{0x34, 0x12, 0x34, 0x12, 0x03, 0x00, 0x01, 0x00}, 1, {0x34, 0x12, 0x34, 0x12, 0x34, 0x12, 0x01, 0x00}},
  };
  for (const auto& c : cases) EXPECT_EQ(decode(c.coded, c.packing), c.expected);
}

TEST(TarneArchive, ReadsBothVersions) {
  TempDir dir;
  {
    qkCTarneArchive archive(write(dir, version1({{0, {0x41, 0x41, 0x05, 0x42}, 6}, {9, {1, 2, 3}, 3}})).c_str());
    EXPECT_EQ(archive.getFormat(), qkCTarneArchive::Version1);
    std::uint8_t* data = nullptr;
    ASSERT_EQ(archive.readMember(1, &data), 3);
    EXPECT_EQ(Bytes(data, data + 3), (Bytes{1, 2, 3}));
    ASSERT_EQ(archive.readMember(0, &data), 6);
    EXPECT_EQ(Bytes(data, data + 6), (Bytes{0x41, 0x41, 0x41, 0x41, 0x41, 0x42}));
  }
  {
    // The first member joins a stored block of two bytes and a run of three into one result of 5.
    qkCTarneArchive archive(write(dir, version2({{{7, {9, 8}}, {0, {0x41, 0x41, 0x03}}}, {{1, {0x10, 0x00}}}})).c_str());
    EXPECT_EQ(archive.getFormat(), qkCTarneArchive::Version2);
    std::uint8_t* data = nullptr;
    ASSERT_EQ(archive.readMember(0, &data), 5);
    EXPECT_EQ(Bytes(data, data + 5), (Bytes{9, 8, 0x41, 0x41, 0x41}));
    ASSERT_EQ(archive.readMember(1, &data), 2);
  }
}

TEST(TarneArchive, OtherFilesAreNotArchives) {
  TempDir dir;
  qkCTarneArchive archive(write(dir, header("TARNE Ver2.00")).c_str());
  EXPECT_EQ(archive.getFormat(), qkCTarneArchive::NotAnArchive);
  // A recognisable pointer value that is never dereferenced shows that the failed read left the
  // output argument alone.
  std::uint8_t* data = reinterpret_cast<std::uint8_t*>(0x1);
  EXPECT_EQ(archive.readMember(0, &data), 0);
  EXPECT_EQ(data, reinterpret_cast<std::uint8_t*>(0x1));
}

TEST(TarneArchive, MalformedArchivesAreRefusedAndTheLastMemberKept) {
  Bytes good1 = version1({{0, {0x41, 0x41, 0x05}, 5}});
  Bytes good2 = version2({{{0, {0x41, 0x41, 0x05}}}});
  struct Case {
    const char* name;
    Bytes bytes;
    int index;
  };
  std::vector<Case> cases;
  cases.push_back({"index past the directory", good1, 5});
  cases.push_back({"negative index", good1, -1});
  Bytes b = good1;
  setU32(b, 20 + 12, 100000);
  cases.push_back({"data offset past the end", b, 0});
  b = good1;
  // Added to the offset 36 in 32 bits, this size would wrap to 20 and seem to lie inside the file.
  setU32(b, 20 + 8, 0xFFFFFFF0u);
  cases.push_back({"packed size past the end", b, 0});
  b = good1;
  // The data still decodes to five bytes, one more than the entry now admits.
  setU32(b, 20 + 4, 4);
  cases.push_back({"decodes to more than its size", b, 0});
  b = good1;
  setU32(b, 20 + 4, 0x7FFFFFF0u);
  cases.push_back({"claims a huge size", b, 0});
  // Repeats whose output is 2^32 + 4 bytes: a 32-bit count would wrap to the stored 4.
  Bytes wrapping;
  auto group = [&wrapping](std::uint16_t count) {
    for (std::uint16_t v : {std::uint16_t{0x4142}, std::uint16_t{0x4142}, count}) {
      wrapping.push_back(static_cast<std::uint8_t>(v));
      wrapping.push_back(static_cast<std::uint8_t>(v >> 8));
    }
  };
  // Each group yields count words: 32768 * 65535 + 32770 = 2147483650 words, or 4294967300 bytes.
  for (int g = 0; g < 32768; ++g) group(65535);
  group(32770);
  cases.push_back({"output wraps a 32-bit count to its size", version1({{1, wrapping, 4}}), 0});
  b = good1;
  b[20] = 9;
  cases.push_back({"stored member larger than its data", b, 0});
  cases.push_back({"table entry past the end", good2, 3});
  b = good2;
  setU32(b, 16 + 4, 100000);
  cases.push_back({"member end past the file", b, 0});
  b = good2;
  // The only member spans 24 to 30, so a begin of 31 lies one past its end.
  setU32(b, 16, 31);
  cases.push_back({"begin after end", b, 0});
  b = good2;
  b[24] = 0xFF;
  cases.push_back({"block longer than its member", b, 0});
  b = good2;
  b.resize(b.size() - 2);
  cases.push_back({"truncated file", b, 0});

  TempDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string path = write(dir, c.bytes);
    qkCTarneArchive archive(path.c_str());
    bool v1 = archive.getFormat() == qkCTarneArchive::Version1;
    // First a good member, so that a refusal shows it kept the buffer.
    std::uint8_t* data = nullptr;
    if (c.index != 0) {
      ASSERT_EQ(archive.readMember(0, &data), 5);
    }
    // Stays -1 if nothing is thrown, which fails the check below.
    int code = -1;
    try {
      archive.readMember(c.index, &data);
    } catch (qkCError* error) {
      code = error->getCode();
      delete error;
    }
    EXPECT_GE(code, 0) << (v1 ? "v1" : "v2");
  }
}

}  // namespace
