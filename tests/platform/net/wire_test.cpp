#include "platform/net/wire.h"

#include <gtest/gtest.h>

namespace {
using namespace platform::net;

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
    r.shortText(kMaxPlayerName);
    EXPECT_EQ(r.finishedExactly(), c.textOk) << c.body.size();
  }
  std::uint8_t two[2] = {1, 2};
  FrameReader r(two, 2);
  r.u32();
  EXPECT_FALSE(r.ok());
}

TEST(FrameWriter, NamesAreCutWithoutSplittingADoubleByteCharacter) {
  // Eleven single bytes and a double-byte character: the character does not fit in twelve bytes.
  std::string name = std::string(11, 'a') + "\x82\xa0";
  std::string frame = FrameWriter(FrameKind::CreatePlayer).shortText(name, kMaxPlayerName).finish();
  FrameAssembler a;
  a.append(frame.data(), frame.size());
  auto f = a.next();
  ASSERT_TRUE(f);
  FrameReader r(f->body.data(), f->body.size());
  EXPECT_EQ(r.shortText(kMaxPlayerName), std::string(11, 'a'));
}

}  // namespace
