/*
 * Checks the arithmetic of vectors, colours and random numbers at its edges: the length below
 * which a direction counts as zero, the tolerance of approximate equality, and the ends of random
 * ranges. The tests share no state, and the random ones use fixed seeds, so a failure repeats on
 * the next run.
 */
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "platform/base/color.hpp"
#include "platform/base/random.hpp"
#include "platform/base/vec.hpp"

namespace ink {
namespace {

TEST(VecTest, NormalizingATinyVectorGivesZero) {
  struct Case {
    Vec2 v;
    Vec2 expected;
  };
  // The cut-off is on the length, not on each part: (1e-5, 1e-6) has a length of about 1.005e-5
  // and gives a direction, while (1e-5, 0) sits at the limit and gives zero.
  const Case cases[] = {
      {{3, 4}, {0.6f, 0.8f}},
      {{0, -2e-5f}, {0, -1}},  // small, but longer than 0.00001: still a direction
      {{1e-5f, 1e-6f}, {0.99504f, 0.099504f}},
      {{1e-5f, 0}, {0, 0}},        // exactly 0.00001
      {{6e-6f, -7e-6f}, {0, 0}},   // about 0.0000092
      {{1e-30f, 1e-30f}, {0, 0}},  // squares below the smallest float
      {{0, 0}, {0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.v.x << ", " << c.v.y);
    const Vec2 n = c.v.Normalized();
    EXPECT_NEAR(n.x, c.expected.x, 1e-5f);
    EXPECT_NEAR(n.y, c.expected.y, 1e-5f);
  }
}

TEST(VecTest, MoveTowardsLandsExactlyOnTheTarget) {
  const Vec3 target{0.1f, 0.7f, -0.3f};
  Vec3 p{5, -3, 2};
  int steps = 0;
  // The limit of 100 ends the loop if the steps never reach the target exactly.
  while (!(p == target) && steps < 100) {
    const Vec3 next = MoveTowards(p, target, 0.25f);
    EXPECT_LE((next - p).Length(), 0.25f + 1e-6f);
    p = next;
    ++steps;
  }
  EXPECT_EQ(p, target);  // exactly, not approximately
  // The parts differ by 4.9, 3.7 and 2.3, a distance of about 6.557: 26 full steps cover 6.5, and
  // the 27th takes the short rest.
  EXPECT_EQ(steps, 27);  // ceil(6.63 / 0.25)
  EXPECT_EQ(MoveTowards(target, target, 0), target);
  EXPECT_EQ(MoveTowards({0, 0, 0}, {3, 4, 0}, 5), (Vec3{3, 4, 0}));
  const Vec3 partway = MoveTowards({0, 0, 0}, {3, 4, 0}, 2.5f);
  EXPECT_TRUE(Vec3::Approx(partway, {1.5f, 2, 0}));
}

TEST(VecTest, ApproxEqualityIsASquaredDistanceBelowOneTenBillionth) {
  EXPECT_TRUE(Vec2::Approx({1, 1}, {1 + 5e-6f, 1 - 5e-6f}));  // 5e-11
  EXPECT_FALSE(Vec2::Approx({1, 1}, {1, 1 + 2e-5f}));         // 4e-10
  EXPECT_TRUE(Vec3::Approx({1, 2, 3}, {1, 2, 3 + 5e-6f}));
  EXPECT_FALSE(Vec3::Approx({1, 2, 3}, {1, 2, 3 + 2e-5f}));
  EXPECT_FALSE((Vec2{1, 1} == Vec2{1, 1 + 1e-6f}));  // == stays exact
}

TEST(ColorTest, ApproxEqualityAndBytes) {
  EXPECT_TRUE(
      Color::Approx({0.5f, 0.5f, 0.5f, 1}, {0.5f + 4e-6f, 0.5f, 0.5f - 4e-6f, 1 + 4e-6f}));  // 4.8e-11
  // Alpha counts like the other parts: 1.2e-5 squared is 1.44e-10, just over the limit.
  EXPECT_FALSE(Color::Approx({0.5f, 0.5f, 0.5f, 1}, {0.5f, 0.5f, 0.5f, 1 - 1.2e-5f}));
  const Color c = Color::FromBytes(255, 0, 51, 102);
  EXPECT_TRUE(Color::Approx(c, {1, 0, 0.2f, 0.4f}));
  EXPECT_TRUE(
      Color::Approx(Color::Lerp({0, 0, 0, 0}, {1, 0.5f, 0.25f, 1}, 0.5f), {0.5f, 0.25f, 0.125f, 0.5f}));
}

TEST(RandomTest, IntegerRangeExcludesItsMaximum) {
  Random random(7);
  std::set<int> seen;
  for (int i = 0; i < 2000; ++i) {
    const int v = random.Range(-3, 4);
    ASSERT_GE(v, -3);
    ASSERT_LT(v, 4);
    seen.insert(v);
  }
  EXPECT_EQ(seen.size(), 7u);  // every value comes up
  // An empty or reversed range gives its first bound.
  EXPECT_EQ(random.Range(5, 5), 5);
  EXPECT_EQ(random.Range(5, 2), 5);
  EXPECT_EQ(random.Range(0, 1), 0);
  // The width, 4,000,000,000, does not fit a 32-bit int.
  const int wide = random.Range(-2'000'000'000, 2'000'000'000);
  EXPECT_GE(wide, -2'000'000'000);
  EXPECT_LT(wide, 2'000'000'000);
}

TEST(RandomTest, FloatRangeIsClosedAndEvenlySpread) {
  Random random(11);
  double sum = 0;
  int low = 0;
  constexpr int kDraws = 20000;
  for (int i = 0; i < kDraws; ++i) {
    const float v = random.Range(1.0f, 1.4f);
    ASSERT_GE(v, 1.0f);
    ASSERT_LE(v, 1.4f);
    sum += v;
    low += v < 1.1f ? 1 : 0;
  }
  EXPECT_NEAR(sum / kDraws, 1.2, 0.005);
  // Values below 1.1 fill a quarter of the width 0.4, so an even spread puts about 5000 of the
  // 20000 draws there.
  EXPECT_NEAR(low / static_cast<double>(kDraws), 0.25, 0.02);
  EXPECT_EQ(random.Range(2.0f, 2.0f), 2.0f);
}

TEST(RandomTest, ASeedRepeatsItsNumbers) {
  Random a(42), b(42), c(43);
  std::vector<float> fromA, fromB, fromC;
  for (int i = 0; i < 20; ++i) {
    fromA.push_back(a.Range(0.0f, 1.0f) + static_cast<float>(a.Range(0, 100)));
    fromB.push_back(b.Range(0.0f, 1.0f) + static_cast<float>(b.Range(0, 100)));
    fromC.push_back(c.Range(0.0f, 1.0f) + static_cast<float>(c.Range(0, 100)));
  }
  EXPECT_EQ(fromA, fromB);
  EXPECT_NE(fromA, fromC);
  a.Seed(42);
  EXPECT_EQ(a.Range(0.0f, 1.0f) + static_cast<float>(a.Range(0, 100)), fromB[0]);
}

}  // namespace
}  // namespace ink
