#pragma once

#include <filesystem>
#include <vector>

namespace ink::solver {

// The figures file beside the levels: a header, then one tab-separated row per level in level order,
// with the columns of LevelFigures. `level_solver --write-hints` replaces the rows of the levels it
// solves; the test suite checks the difficulty curve from it.
inline constexpr const char* kFiguresFile = "scenes/levels/solver_figures.tsv";

// One level's solver figures.
struct LevelFigures {
  int level = -1;
  long searched = 0;   // shots of the search grid
  long tried = 0;      // and of the robustness checks
  long solutions = 0;  // winning grid shots
  long robust = 0;
  double hintX = 0;  // the hint's press, world units
  double hintY = 0;
  double hintDegrees = 0;
  int score = 0;  // winning grid neighbours of the hint

  // The level's difficulty: the share of the search grid that wins.
  double WinFraction() const { return static_cast<double>(solutions) / static_cast<double>(searched); }
};

// The stored rows in file order; empty when there is no file. Throws std::runtime_error naming the
// file and line of a header or row that does not read (a row needs every column, and searched > 0).
std::vector<LevelFigures> ReadFigures(const std::filesystem::path& file);

// Stores `figures` as its level's row, replacing the old one and keeping level order. Solvers run
// side by side (one level each) share the file: each holds an exclusive lock on it from its read to
// the end of its write, so no row is lost. Throws std::runtime_error when it cannot.
void StoreFigures(const std::filesystem::path& file, const LevelFigures& figures);

}  // namespace ink::solver
