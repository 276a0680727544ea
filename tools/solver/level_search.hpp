#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/game_session.hpp"
#include "platform/base/rect.hpp"
#include "platform/base/vec.hpp"
#include "solver/memory_checkpoint.hpp"

namespace ink {
class ObstacleManager;
}

namespace ink::solver {

// Levels are played on the narrowest screen the game supports unless the caller names another.
constexpr ink::ScreenSize kNarrowestScreen{1000, 2320};

struct Shot {
  ink::Vec2 position;  // world units
  float degrees;       // counter-clockwise from +x
  double delay = 0;    // seconds after the first press moment (1.1 s into the level) that it comes
};

// Plays shots on one level, each as a player's first shot after the level opens, in a session as
// fresh as a new one: a session used for many attempts gave slightly different results for the same
// shot than a fresh one (the physics world's history), and spinning and moving obstacles carry on
// between attempts. Every shot's frames before its press (or its delay) are the same, so once parked
// (Park) the player captures the process's memory with the level open at the first press moment and
// rewinds it before each shot: the shot then runs on a byte-for-byte copy of that fresh session.
// Unparked, or where the checkpoint is not available, each shot builds a new session.
class LevelPlayer {
 public:
  LevelPlayer(std::filesystem::path dataDir, std::string level, ink::ScreenSize screen);

  const ink::Rect& SpawnArea() const { return spawnArea_; }
  // Some obstacle spins or moves: when a shot is released matters.
  bool HasMotion() const { return hasMotion_; }

  // The parts of the level that reach into a wall once the walls have slid into place: obstacles
  // wherever their path or turn takes them, stars, the goal and the spawn area.
  std::vector<std::string> PartsInTheWalls();

  // Opens the level afresh, runs it to the first press moment and, where the checkpoint is
  // available, captures it there: from now on every shot rewinds to that moment. Returns
  // `keptBytes` bytes that survive the rewinds, for the outcomes; null when the player plays fresh
  // sessions instead. Whatever the caller makes on the heap after this call must not be used after
  // the next shot (MemoryCheckpoint's contract).
  char* Park(std::size_t keptBytes);
  // Every shot from now on builds a new session again.
  void Unpark() { checkpoint_.reset(); }

  // Plays the shot; with `track`, prints the ball's position every 0.25 s of its flight.
  bool Wins(const Shot& shot, bool track = false);

 private:
  ink::Engine& Engine() { return session_->GetEngine(); }
  void Frame() { session_->Frame(); }
  void Open();
  std::vector<const ink::ObstacleManager*> Obstacles();

  ink::SessionOptions options_;
  std::unique_ptr<ink::GameSession> session_;
  std::unique_ptr<ink::solver::MemoryCheckpoint> checkpoint_;  // set once parked
  bool hasMotion_ = false;
  ink::Rect spawnArea_{};
  ink::Rect field_{};      // inside the walls at rest
  ink::Rect ballField_{};  // where the ball's centre may go without touching them
};

// The aims of the search, in order: the multiples of 45, then the sweep outside the snap windows.
std::vector<float> Aims(float step);

// The search: positions over the spawn area, each with every aim. Shot k is position k / aims, aim
// k % aims; positions run row by row from the bottom left.
struct Grid {
  Grid(const ink::Rect& area, float step, float angleStep)
      : area(area),
        step(step),
        columns(std::max(1, static_cast<int>(std::floor(area.Size().x / step)) + 1)),
        rows(std::max(1, static_cast<int>(std::floor(area.Size().y / step)) + 1)),
        aims(Aims(angleStep)) {}

  long Size() const { return static_cast<long>(columns) * rows * static_cast<long>(aims.size()); }
  // Centred in the area, rounded to the hundredth a level file keeps.
  ink::Vec2 At(int column, int row) const {
    const float x = area.Center().x + (column - (columns - 1) * 0.5f) * step;
    const float y = area.Center().y + (row - (rows - 1) * 0.5f) * step;
    return {std::round(x * 100) / 100, std::round(y * 100) / 100};
  }
  Shot ShotAt(long k) const {
    const long n = static_cast<long>(aims.size());
    const long position = k / n;
    return {At(static_cast<int>(position % columns), static_cast<int>(position / columns)),
            aims[static_cast<std::size_t>(k % n)]};
  }
  long Index(int column, int row, long aim) const {
    return (static_cast<long>(row) * columns + column) * static_cast<long>(aims.size()) + aim;
  }

  ink::Rect area;
  float step;
  int columns;
  int rows;
  std::vector<float> aims;
};

// What became of a grid shot, one character each in a worker's output.
constexpr char kLost = '0';
constexpr char kWon = '1';
constexpr char kRobust = '2';

struct Played {
  std::string outcomes;  // kLost, kWon or kRobust per shot played, in order
  long tried = 0;        // shots played, the robustness checks included
};

// Plays the grid shots k = first, first + stride, ... and checks each winner's robustness: it must
// still win with the aim kRobustDegrees off and the press kRobustOffset off along x or y, and on a
// level with motion also when the press comes 0.1 or 0.2 s later. With `isFresh` every shot builds
// its own session, else the player is parked and rewinds for each: nothing below keeps anything on
// the heap across a shot, the outcomes go to the player's kept bytes and the count to the stack.
Played PlayShare(LevelPlayer& player, const Grid& grid, long first, long stride, bool isFresh);

}  // namespace ink::solver
