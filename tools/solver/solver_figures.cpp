/*
 * Keeps a tab-separated table of search results by level in a text file. Storing reads the whole
 * table, swaps one level's row in memory and writes everything back, all under one exclusive file
 * lock. Reading alone takes no lock. A file with a different header or a malformed row throws
 * before anything is overwritten.
 */
#include "solver/solver_figures.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <string>

namespace ink::solver {

namespace {
constexpr const char* kHeader =
    "level\tsearched\ttried\tsolutions\trobust\thint-x\thint-y\thint-degrees\tscore";
}  // namespace

// A missing or empty file gives no rows, since the header is checked only once a first line is
// read.
std::vector<LevelFigures> ReadFigures(const std::filesystem::path& file) {
  std::vector<LevelFigures> rows;
  std::ifstream in(file);
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    const std::string place = file.string() + ":" + std::to_string(number) + ": ";
    if (number == 1) {
      if (line != kHeader) {
        throw std::runtime_error(place + "expected the header \"" + kHeader + "\", got \"" + line + "\"");
      }
      continue;
    }
    LevelFigures f;
    char rest = 0;
    // The final %c matches only if something follows the score, so a tenth field makes the count
    // 10 and the row is refused.
    if (std::sscanf(line.c_str(), "%d\t%ld\t%ld\t%ld\t%ld\t%lf\t%lf\t%lf\t%d%c", &f.level, &f.searched,
                    &f.tried, &f.solutions, &f.robust, &f.hintX, &f.hintY, &f.hintDegrees, &f.score,
                    &rest) != 9 ||
        f.level < 0 || f.searched <= 0) {
      throw std::runtime_error(place + "expected a row of " + kHeader + ", got \"" + line + "\"");
    }
    rows.push_back(f);
  }
  return rows;
}

void StoreFigures(const std::filesystem::path& file, const LevelFigures& figures) {
  // Opened without O_TRUNC: the old rows must still be there to read once the lock is held.
  const int lock = open(file.c_str(), O_RDWR | O_CREAT, 0644);
  if (lock < 0 || flock(lock, LOCK_EX) != 0) {
    throw std::runtime_error("cannot lock " + file.string() + ": " + std::strerror(errno));
  }
  struct Unlock {
    int fd;
    ~Unlock() { close(fd); }  // closing releases the lock
  } unlock{lock};
  std::vector<LevelFigures> rows = ReadFigures(file);
  std::erase_if(rows, [&](const LevelFigures& row) { return row.level == figures.level; });
  rows.push_back(figures);
  std::stable_sort(rows.begin(), rows.end(),
                   [](const LevelFigures& a, const LevelFigures& b) { return a.level < b.level; });
  // Declared after `unlock`, so it is destroyed first and its buffer reaches the file before the
  // lock goes.
  std::ofstream out(file);
  out << kHeader << "\n";
  for (const LevelFigures& f : rows) {
    char row[256];
    std::snprintf(row, sizeof row, "%d\t%ld\t%ld\t%ld\t%ld\t%.2f\t%.2f\t%.3f\t%d", f.level, f.searched,
                  f.tried, f.solutions, f.robust, f.hintX, f.hintY, f.hintDegrees, f.score);
    out << row << "\n";
  }
  if (!out) {
    throw std::runtime_error("cannot write " + file.string());
  }
}

}  // namespace ink::solver
