#include "tests/world/search/search_fixture.h"

namespace {

class TracePathTest : public SearchTest {
 protected:
  void SetUp() override {
    SearchTest::SetUp();
    //            costs from (2, 3):  4 3 3 3 3 / 3 2 2 2 3 / 3 2 1 1 2 / 2 1 0 1 2 / 3 2 1 1 2
    setMap({".....", ".....", ".....", ".....", "...#."});
  }
  static std::string text(const std::vector<KRVCPoint>& route) {
    std::string out;
    for (const auto& p : route) out += "(" + std::to_string(p.x) + "," + std::to_string(p.y) + ")";
    return out;
  }
};

TEST_F(TracePathTest, DescendsWithAlternatingTieBreaks) {
  KRVCOptimizeProc search(0, 2, 3, 2, 2);
  search.m_nStepLimit = 20;
  search.searchRange();
  struct Case {
    KRVCPoint target;
    const char* route;
  };
  const Case cases[] = {
      // First move: south-west and west both cost 2, the earlier in the table (south-west) wins;
      // second move, tried backwards: west and south-west both cost 1, the later (west) wins.
      {{4, 1}, "(3,2)(4,2)(4,1)"},
      // East and south-east tie on the first move: east comes first in the table.
      {{0, 0}, "(2,2)(1,1)(1,0)(0,0)"},
      {{2, 0}, "(2,2)(1,1)(2,0)"},
      {{1, 3}, "(1,3)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(text({c.target}));
    std::vector<KRVCPoint> route;
    EXPECT_TRUE(search.tracePath(c.target.x, c.target.y, route));
    EXPECT_EQ(text(route), c.route);
  }
}

TEST_F(TracePathTest, StartUnreachedAndOffMapTargets) {
  KRVCOptimizeProc search(0, 2, 3, 2, 2);
  search.m_nStepLimit = 20;
  search.searchRange();
  std::vector<KRVCPoint> route{{9, 9}};  // whatever the vector held is dropped
  EXPECT_TRUE(search.tracePath(2, 3, route));
  EXPECT_TRUE(route.empty());
  for (const KRVCPoint& target : {KRVCPoint{3, 4}, KRVCPoint{5, 0}, KRVCPoint{-1, 2}}) {
    route = {{9, 9}};
    EXPECT_FALSE(search.tracePath(target.x, target.y, route));
    EXPECT_TRUE(route.empty());
  }
}

}  // namespace
