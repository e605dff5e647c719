// zorvane-idle's inhibitions: held by their caller, gone with it, bounded, and
// never removed by anyone else.
#include <gtest/gtest.h>

#include <set>

#include "idle/Inhibitions.h"

// Checks that an inhibition belongs to the caller name it was added under. Add returns a distinct
// non-zero id, and Remove tells an id held by another caller (NotYours) from one that is not held
// (Unknown), which includes an id already removed. CallerGone drops whatever the caller still
// holds and returns how many that was.
TEST(InhibitionsTest, EachInhibitionIsItsCallersUntilItRemovesItOrLeaves) {
  TInhibitions held;
  const std::uint32_t film = held.Add(":1.7", "player", "Playing a film");
  const std::uint32_t call = held.Add(":1.7", "player", "A call");
  const std::uint32_t other = held.Add(":1.9", "browser", "Video");
  EXPECT_EQ(std::set<std::uint32_t>({film, call, other}).size(), 3U);
  EXPECT_EQ(std::set<std::uint32_t>({film, call, other}).count(0), 0U);

  EXPECT_EQ(held.Remove(":1.9", film), TInhibitions::TRemoved::NotYours);
  EXPECT_EQ(held.Remove(":1.7", 4242), TInhibitions::TRemoved::Unknown);
  EXPECT_NE(held.Find(film), nullptr) << "a refused removal removed nothing";
  EXPECT_EQ(held.Remove(":1.7", film), TInhibitions::TRemoved::Done);
  EXPECT_EQ(held.Remove(":1.7", film), TInhibitions::TRemoved::Unknown);

  EXPECT_EQ(held.CallerGone(":1.7"), 1U);  // the call's went with it
  EXPECT_TRUE(held.Any());
  EXPECT_EQ(held.CallerGone(":1.9"), 1U);
  EXPECT_FALSE(held.Any());
}

// Add returns 0 once a caller holds kMostPerCaller entries. The refused one is not stored, so
// CallerGone counts exactly the limit, and the same name can then add again.
TEST(InhibitionsTest, ACallerIsRefusedPastItsBoundAndOthersAreNot) {
  TInhibitions held;
  for (std::size_t k = 0; k < TInhibitions::kMostPerCaller; ++k) {
    ASSERT_NE(held.Add(":1.7", "greedy", "more"), 0U);
  }
  EXPECT_EQ(held.Add(":1.7", "greedy", "one more"), 0U);
  EXPECT_NE(held.Add(":1.8", "player", "a film"), 0U);
  EXPECT_EQ(held.CallerGone(":1.7"), TInhibitions::kMostPerCaller);
  EXPECT_NE(held.Add(":1.7", "greedy", "once gone, welcome again"), 0U);
}
