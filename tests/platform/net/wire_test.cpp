/*
 * Checks the network framing layer and the digest helper through their public calls. Frames are
 * built with FrameWriter, fed as raw bytes to FrameAssembler and then decoded with FrameReader, so
 * the tests cover both directions of the format. Malformed input is expected to show up as state
 * or an empty result that the caller must query.
 */
#include "platform/net/wire.h"

#include <cstdio>
#include <string>

#include "platform/net/digest.h"

#include <gtest/gtest.h>

namespace {
using namespace platform::net;

// Taking ints lets callers list values such as 0xFF without a narrowing error, and push_back keeps
// zero bytes that a C string would end at.
std::string raw(std::initializer_list<int> bytes) {
  std::string s;
  for (int b : bytes) s.push_back(static_cast<char>(b));
  return s;
}

TEST(FrameAssembler, FramesSplitAcrossReadsComeOutWholeAndInOrder) {
  std::string stream = FrameWriter(FrameKind::Send).u32(7).bytes("abc", 3).finish() +
                       FrameWriter(FrameKind::Ping).finish();
  FrameAssembler a;
  std::vector<Frame> frames;
  // One byte per append is the harshest split: each length prefix and body arrives in pieces, and
  // next() must yield nothing until a frame is complete.
  for (char c : stream) {
    a.append(&c, 1);
    while (auto f = a.next()) frames.push_back(*f);
  }
  ASSERT_EQ(frames.size(), 2u);
  EXPECT_EQ(frames[0].kind, FrameKind::Send);
  FrameReader r(frames[0].body.data(), frames[0].body.size());
  EXPECT_EQ(r.u32(), 7u);
  EXPECT_EQ(r.rest(), (std::vector<std::uint8_t>{'a', 'b', 'c'}));
  EXPECT_EQ(frames[1].kind, FrameKind::Ping);
  EXPECT_FALSE(a.isBad());
}

TEST(FrameAssembler, LengthOutsideTheLimitsMakesTheStreamBadBeforeAnyBodyIsRead) {
  for (const std::string& prefix : {raw({0, 0, 0, 0}), raw({0x01, 0x00, 0x01, 0x00}), raw({0xFF, 0xFF, 0xFF, 0xFF})}) {
    FrameAssembler a;
    a.append(prefix.data(), prefix.size());
    EXPECT_FALSE(a.next());
    EXPECT_TRUE(a.isBad());
  }
  FrameWriter tooBig(FrameKind::Send);
  std::string body(kMaxFrameBody, 'x');
  // A payload of exactly kMaxFrameBody bytes is already refused, and finish() reports that by
  // returning an empty string.
  EXPECT_TRUE(tooBig.bytes(body.data(), body.size()).finish().empty());
}

TEST(FrameReader, ReadsPastTheEndOrOverlongTextsFail) {
  struct Case {
    std::string body;
    bool textOk;
  } cases[] = {
      {raw({3, 'a', 'b', 'c'}), true},
      {raw({3, 'a', 'b'}), false},         // shorter than its length
      {raw({13}) + std::string(13, 'n'), false},  // longer than a player name may be
      {raw({2, 'a', 0}), false},           // a NUL inside
  };
  for (const Case& c : cases) {
    FrameReader r(reinterpret_cast<const std::uint8_t*>(c.body.data()), c.body.size());
    // The returned text is ignored because finishedExactly() must reflect both a failed read and
    // leftover bytes.
    r.shortText(kMaxPlayerName);
    EXPECT_EQ(r.finishedExactly(), c.textOk) << c.body.size();
  }
  std::uint8_t two[2] = {1, 2};
  FrameReader r(two, 2);
  // Four bytes are wanted and two exist; the failure is remembered in the reader and read back
  // through ok().
  r.u32();
  EXPECT_FALSE(r.ok());
}

TEST(FrameWriter, NamesAreCutWithoutSplittingADoubleByteCharacter) {
  // Eleven single bytes and a double-byte character: the character does not fit in twelve bytes.
  std::string name = std::string(11, 'a') + "\x82\xa0";
  // The name is 11 + 2 = 13 bytes, so a plain cut at twelve would leave a lone 0x82; the whole
  // character must go, leaving eleven.
  std::string frame = FrameWriter(FrameKind::CreatePlayer).shortText(name, kMaxPlayerName).finish();
  FrameAssembler a;
  a.append(frame.data(), frame.size());
  auto f = a.next();
  ASSERT_TRUE(f);
  FrameReader r(f->body.data(), f->body.size());
  EXPECT_EQ(r.shortText(kMaxPlayerName), std::string(11, 'a'));
}

// The players' secrets are known by this digest on every machine: it must be SHA-256 itself, across
// the block and padding boundaries (55, 56 and 64 bytes), and equal digests only compare equal.
TEST(Digest, IsSha256AcrossBlockBoundaries) {
  const auto hex = [](const Digest32& d) {
    std::string s;
    // Two hex digits plus the terminating NUL that snprintf writes.
    char two[3];
    for (std::uint8_t b : d) {
      std::snprintf(two, sizeof two, "%02x", b);
      s += two;
    }
    return s;
  };
  // Padding adds one marker byte and an eight-byte length: 55 + 9 = 64 fills one block, 56 spills
  // into a second, and 64 leaves all padding to the second.
  const struct {
    std::string text;
    const char* digest;
  } cases[] = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {std::string(55, 'a'), "9f4390f8d30c2dd92ec9f095b65e2b9ae9b0a925a5258e241c9f1e910f734318"},
      {std::string(56, 'a'), "b35439a4ac6f0948b6d6f9e3c6af0f5f590ce20f1bde7090ef7970686ec6738a"},
      {std::string(64, 'a'), "ffe054fe7ae0cb6dc65c3af9b61d5209f439851db43d0ba5997337df154668eb"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text.size());
    EXPECT_EQ(hex(sha256(c.text.data(), c.text.size())), c.digest);
  }
  Digest32 a = sha256("abc", 3);
  Digest32 b = a;
  EXPECT_TRUE(sameDigest(a, b));
  // Flipping one bit of the last byte catches a comparison that stops early.
  b[31] ^= 1;
  EXPECT_FALSE(sameDigest(a, b));
}

}  // namespace
