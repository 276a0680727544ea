// The solver's figures file: a stored row replaces its level's old one and keeps level order, the
// other rows come back as they were written, and a file that does not read is an error naming its
// line.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "solver/solver_figures.hpp"
#include "support/files.hpp"

namespace ink::solver {
namespace {

constexpr const char* kHeader =
    "level\tsearched\ttried\tsolutions\trobust\thint-x\thint-y\thint-degrees\tscore\n";

// Only the level and the solutions vary, so a row in the file can be traced to the call that
// stored it; the fractional values show how many decimals are written.
LevelFigures Row(int level, long solutions) {
  return {.level = level,
          .searched = 1000,
          .tried = 1100,
          .solutions = solutions,
          .robust = 3,
          .hintX = -0.5f,
          .hintY = -4.1f,
          .hintDegrees = 73.5f,
          .score = 6};
}

TEST(SolverFiguresTest, StoringReplacesTheLevelsRowAndKeepsLevelOrder) {
  const support::ScratchDir dir("figures");
  const auto file = dir.Path() / "solver_figures.tsv";
  // The order is 2, 0, 1, then 2 again, so plain appending would leave the rows unsorted and level
  // 2 twice, with 20 and 25 solutions.
  StoreFigures(file, Row(2, 20));  // no file yet: made with its header
  StoreFigures(file, Row(0, 40));
  StoreFigures(file, Row(1, 30));
  StoreFigures(file, Row(2, 25));  // solved again
  EXPECT_EQ(support::ReadFile(file), std::string(kHeader) +
                                         "0\t1000\t1100\t40\t3\t-0.50\t-4.10\t73.500\t6\n"
                                         "1\t1000\t1100\t30\t3\t-0.50\t-4.10\t73.500\t6\n"
                                         "2\t1000\t1100\t25\t3\t-0.50\t-4.10\t73.500\t6\n");
  const std::vector<LevelFigures> rows = ReadFigures(file);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[2].solutions, 25);
  // 30 solutions over 1000 searched; dividing by the 1100 tried would give about 0.027.
  EXPECT_DOUBLE_EQ(rows[1].WinFraction(), 0.03);
}

TEST(SolverFiguresTest, AFileThatDoesNotReadNamesItsLine) {
  struct Case {
    const char* what;
    std::string text;
    const char* place;
  };
  const Case cases[] = {
      {"another header", "level\tsearched\n", "solver_figures.tsv:1: "},
      {"a missing column", std::string(kHeader) + "0\t1000\t1100\t40\t3\t-0.50\t-4.10\t73.500\n",
       "solver_figures.tsv:2: "},
      {"nothing searched",
       std::string(kHeader) + "0\t1000\t1100\t40\t3\t-0.50\t-4.10\t73.500\t6\n" +
           "1\t0\t0\t0\t0\t0\t0\t0\t0\n",
       "solver_figures.tsv:3: "},
      {"text after the row", std::string(kHeader) + "0\t1000\t1100\t40\t3\t-0.50\t-4.10\t73.500\t6x\n",
       "solver_figures.tsv:2: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const support::ScratchDir dir("figures");
    const auto file = dir.Write("solver_figures.tsv", c.text);
    // A try block rather than EXPECT_THROW, because the message is checked as well as the type.
    try {
      ReadFigures(file);
      ADD_FAILURE() << "read without an error";
    } catch (const std::runtime_error& error) {
      EXPECT_NE(std::string(error.what()).find(c.place), std::string::npos) << error.what();
    }
    const std::string before = support::ReadFile(file);
    // Storing a good row must fail too: rewriting a file whose rows could not be read would lose
    // them.
    EXPECT_THROW(StoreFigures(file, Row(0, 1)), std::runtime_error);
    EXPECT_EQ(support::ReadFile(file), before) << "a file that does not read is left as it is";
  }
  // A missing file is a normal start, unlike a malformed one: the first store of the test above
  // begins from it.
  const support::ScratchDir dir("figures");
  EXPECT_TRUE(ReadFigures(dir.Path() / "solver_figures.tsv").empty()) << "no file: no rows";
}

}  // namespace
}  // namespace ink::solver
