// Proves levels solvable with the game's own code: plays shots headless through the real input (a
// press on the spawn area after the level's first second, a drag at the aim, the release) and
// reports which of them win, how robust the winners are, and the hint to give.
//
//   level_solver [--data DIR] [--level N] [--screen WxH] [--step UNITS] [--angle-step DEGREES]
//                [--jobs J] [--fresh] [--write-hints]
//   level_solver [--data DIR] --curve         prints the stored figures of every level, by chapter
//   level_solver [--data DIR] [--level N] [--screen WxH] --shot X Y DEGREES...  plays shots in turn,
//                printing tracks
//
// Levels are played on the narrowest screen the game supports (1000x2320, the tallest ratio before
// the disclaimer) unless --screen names another. The camera shows the same height on every screen and
// a wall stops the ball, so a shot that wins there never touches a wall and wins on every wider
// screen too. A level whose obstacles (over their whole path or turn), stars, goal or spawn area
// reach into the walls of that screen is an error.
//
// Every shot is a player's first shot after the level opens. The search plays each on the level
// rewound to its first press moment (solver/level_search.hpp: the process's memory copied there and
// written back before each shot), which gives the same outcome as a session built for the shot;
// --fresh builds that session for every shot instead (slower; the reference the tests compare with).
// --shot always plays fresh sessions.
//
// Positions are a grid over the spawn area, 0.15 units inside its edges, `--step` apart (default 0.2);
// aims are the eight multiples of 45 degrees and a sweep `--angle-step` apart (default 0.5) that skips
// the aims snapping would turn into a multiple of 45. A winning shot is robust when it still wins
// with the aim 0.5 degrees off either way and the position 0.05 units off along x or y either way,
// and, on a level whose obstacles spin or move, when it is fired 0.1 or 0.2 s later. --jobs shares
// the search among that many worker processes (copies of this program run with --worker K/J).
// The hint is the robust shot with the most winning neighbours on the search grid (the first such in
// search order). --write-hints stores it in the level file: the press position as the marker
// "HintPos" (the HintPos prefab, inactive until shown) and the aim in degrees as the hint window's
// `hintAngle` (an override of the Hud instance); and it stores the level's figures (searched, tried,
// solutions, robust, the hint and its score) in the figures file beside the levels, which the test
// suite reads to check the difficulty curve. Exits 1 when a level has no robust solution or reaches
// into the walls, 2 on bad options.
#include <nlohmann/json.hpp>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "solver/level_search.hpp"
#include "solver/memory_checkpoint.hpp"
#include "solver/solver_figures.hpp"

namespace {

using ink::solver::Grid;
using ink::solver::kFiguresFile;
using ink::solver::kLost;
using ink::solver::kNarrowestScreen;
using ink::solver::kRobust;
using ink::solver::LevelFigures;
using ink::solver::LevelPlayer;
using ink::solver::Played;
using ink::solver::ReadFigures;
using ink::solver::Shot;
using ink::solver::StoreFigures;

// Bytes the heap grows by at a time (address space only until used): a shot must never move the
// program break, or the session could not be rewound.
constexpr std::size_t kHeapReserve = std::size_t{256} << 20;

struct Options {
  std::filesystem::path dataDir = INK_SOURCE_DATA_DIR;
  std::optional<int> level;
  ink::ScreenSize screen = kNarrowestScreen;
  float step = 0.2f;
  float angleStep = 0.5f;
  bool isWritingHints = false;
  bool isPrintingCurve = false;                 // print the stored figures instead of solving
  bool isFresh = false;                         // every shot in a new session, not a rewound one
  int jobs = 1;                                 // worker processes sharing the search
  std::optional<std::pair<long, long>> worker;  // this process plays share K of J for its parent
  std::vector<Shot> shots;  // play only these, tracked, one after the other as a player would
};

struct Report {
  std::vector<std::string> partsInTheWalls;
  long searched = 0;  // shots of the search grid
  long tried = 0;     // and of the robustness checks
  long solutions = 0;
  long robust = 0;
  std::optional<Shot> hint;
  int hintScore = 0;  // winning grid neighbours of the hint
  double seconds = 0;
};

struct Worker {
  pid_t pid = 0;
  int output = -1;  // the read end of the pipe its stdout writes to
};

// Starts `jobs` copies of this program as workers (`--worker K/J`), each playing its share of the
// grid. They are started directly, with no shell, before the caller reads the level itself: each
// sets up its own copy of the level meanwhile.
std::vector<Worker> StartWorkers(const Options& options, const std::string& level) {
  const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  const std::string screen =
      std::to_string(options.screen.width) + "x" + std::to_string(options.screen.height);
  std::vector<Worker> workers;
  for (int k = 0; k < options.jobs; ++k) {
    std::vector<std::string> args{self,
                                  "--data",
                                  options.dataDir.string(),
                                  "--level",
                                  level,
                                  "--screen",
                                  screen,
                                  "--step",
                                  std::to_string(options.step),
                                  "--angle-step",
                                  std::to_string(options.angleStep),
                                  "--worker",
                                  std::to_string(k) + "/" + std::to_string(options.jobs)};
    if (options.isFresh) {
      args.emplace_back("--fresh");
    }
    std::vector<char*> argv;
    for (const std::string& arg : args) {
      argv.push_back(const_cast<char*>(arg.c_str()));
    }
    argv.push_back(nullptr);
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) {
      throw std::runtime_error("cannot make a pipe for a worker");
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[1]);
    Worker worker;
    const int failed = posix_spawn(&worker.pid, self.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeEnds[1]);
    if (failed != 0) {
      close(pipeEnds[0]);
      throw std::runtime_error("cannot start a worker: " + std::string(std::strerror(failed)));
    }
    worker.output = pipeEnds[0];
    workers.push_back(worker);
  }
  return workers;
}

// Waits for the workers and joins their outcomes in grid order.
Played JoinWorkers(const Options& options, const std::string& level, const Grid& grid,
                   const std::vector<Worker>& workers) {
  // A worker writes "TRIED\n" and then one outcome per shot of its share. Each is read to its end in
  // turn: the others wait on their full pipes meanwhile, which costs nothing as they finish at about
  // the same time.
  std::vector<Played> shares;
  bool isComplete = true;
  for (std::size_t k = 0; k < workers.size(); ++k) {
    std::string text;
    char buffer[4096];
    for (ssize_t n; (n = read(workers[k].output, buffer, sizeof buffer)) != 0;) {
      if (n > 0) {
        text.append(buffer, static_cast<std::size_t>(n));
      } else if (errno != EINTR) {
        break;
      }
    }
    close(workers[k].output);
    int status = 0;
    waitpid(workers[k].pid, &status, 0);
    Played share;
    const std::size_t line = text.find('\n');
    const long shareSize = (grid.Size() - static_cast<long>(k) + options.jobs - 1) / options.jobs;
    isComplete = isComplete && WIFEXITED(status) && WEXITSTATUS(status) == 0 && line != std::string::npos &&
                 std::sscanf(text.c_str(), "%ld", &share.tried) == 1 &&
                 static_cast<long>(text.size() - line - 1) == shareSize;
    if (isComplete) {
      share.outcomes = text.substr(line + 1);
    }
    shares.push_back(std::move(share));
  }
  if (!isComplete) {
    throw std::runtime_error("a worker failed on level " + level);
  }
  Played joined;
  for (long k = 0; k < grid.Size(); ++k) {
    joined.outcomes += shares[static_cast<std::size_t>(k % options.jobs)]
                           .outcomes[static_cast<std::size_t>(k / options.jobs)];
  }
  for (const Played& share : shares) {
    joined.tried += share.tried;
  }
  return joined;
}

Report Solve(const Options& options, const std::string& level) {
  const auto start = std::chrono::steady_clock::now();
  const std::vector<Worker> workers = options.jobs > 1 ? StartWorkers(options, level) : std::vector<Worker>{};
  LevelPlayer player(options.dataDir, level, options.screen);
  Report report;
  report.partsInTheWalls = player.PartsInTheWalls();
  for (const std::string& part : report.partsInTheWalls) {
    std::fprintf(stderr, "level %s: %s reaches into the walls on a %dx%d screen\n", level.c_str(),
                 part.c_str(), options.screen.width, options.screen.height);
  }
  const Grid grid(player.SpawnArea(), options.step, options.angleStep);
  const Played played = options.jobs > 1 ? JoinWorkers(options, level, grid, workers)
                                         : PlayShare(player, grid, 0, 1, options.isFresh);
  report.searched = grid.Size();
  report.tried = played.tried;
  const long n = static_cast<long>(grid.aims.size());
  const auto won = [&](int column, int row, long aim) {
    if (column < 0 || column >= grid.columns || row < 0 || row >= grid.rows) {
      return 0;
    }
    return played.outcomes[static_cast<std::size_t>(grid.Index(column, row, (aim % n + n) % n))] != kLost ? 1
                                                                                                          : 0;
  };
  for (int row = 0; row < grid.rows; ++row) {
    for (int column = 0; column < grid.columns; ++column) {
      for (long aim = 0; aim < n; ++aim) {
        const char outcome = played.outcomes[static_cast<std::size_t>(grid.Index(column, row, aim))];
        report.solutions += outcome != kLost ? 1 : 0;
        if (outcome != kRobust) {
          continue;
        }
        ++report.robust;
        // The sweep's neighbours; a multiple of 45 (the first eight) counts the sweep's aims
        // around it only through its grid neighbours.
        const int score = won(column - 1, row, aim) + won(column + 1, row, aim) + won(column, row - 1, aim) +
                          won(column, row + 1, aim) + (aim >= 8 ? won(column, row, aim - 1) : 0) +
                          (aim >= 8 ? won(column, row, aim + 1) : 0);
        if (!report.hint || score > report.hintScore) {
          report.hint = Shot{grid.At(column, row), grid.aims[static_cast<std::size_t>(aim)]};
          report.hintScore = score;
        }
      }
    }
  }
  report.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return report;
}

// The angle as the hint window writes it: the search's decimal, without trailing zeros ("82",
// "-95.5", "63.435").
std::string AngleText(float degrees) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f", std::round(degrees * 1000.0) / 1000.0);
  std::string out = text;
  out.erase(out.find_last_not_of('0') + 1);
  if (out.back() == '.') {
    out.pop_back();
  }
  return out == "-0" ? "0" : out;
}

// Puts the hint into the level file: the position as the marker "HintPos" (an instance of the
// HintPos prefab, inactive until shown), the angle as the hint window's `hintAngle`, an override of
// the Hud instance.
void WriteHint(const std::filesystem::path& file, const Shot& hint) {
  nlohmann::ordered_json level;
  {
    std::ifstream in(file);
    level = nlohmann::ordered_json::parse(in);
  }
  nlohmann::ordered_json& objects = level["objects"];
  for (auto it = objects.begin(); it != objects.end();) {
    const bool isMarker = it->value("name", "") == "HintPos" || it->value("prefab", "") == "HintPos";
    it = isMarker ? objects.erase(it) : it + 1;
  }
  nlohmann::ordered_json marker;
  marker["prefab"] = "HintPos";
  // Written as the decimals the search used, not as the nearest float's expansion.
  const auto decimal = [](float value, double scale) { return std::round(value * scale) / scale; };
  marker["position"] = {decimal(hint.position.x, 100), decimal(hint.position.y, 100)};
  objects.push_back(marker);
  for (nlohmann::ordered_json& object : objects) {
    if (object.value("prefab", "") != "Hud") {
      continue;
    }
    nlohmann::ordered_json& components = object["overrides"]["HintScreen"]["components"];
    if (!components.is_array()) {
      components = nlohmann::ordered_json::array();
    }
    auto window = std::find_if(components.begin(), components.end(), [](const nlohmann::ordered_json& c) {
      return c.value("type", "") == "HintScreen";
    });
    if (window == components.end()) {
      components.push_back({{"type", "HintScreen"}});
      window = components.end() - 1;
    }
    (*window)["hintAngle"] = AngleText(hint.degrees);
    (*window)["hintPos"] = "/HintPos";
  }
  std::ofstream out(file);
  out << level.dump(2) << "\n";
}

// The stored figures as one table, a blank line before each chapter's first level (11, 21, 31, ...):
// its finale, the level that pays the big reward, closes it.
void PrintCurve(const std::filesystem::path& file) {
  std::printf("level  searched  solutions  robust  win-fraction  hint(x y degrees)\n");
  for (const LevelFigures& f : ReadFigures(file)) {
    if (f.level > 1 && f.level % 10 == 1) {
      std::printf("\n");
    }
    std::printf("%5d  %8ld  %9ld  %6ld  %12.4f  %5.2f %5.2f %7.3f\n", f.level, f.searched, f.solutions,
                f.robust, f.WinFraction(), f.hintX, f.hintY, f.hintDegrees);
  }
}

std::vector<int> Levels(const Options& options) {
  if (options.level) {
    return {*options.level};
  }
  std::vector<int> levels;
  for (int n = 0; std::filesystem::exists(options.dataDir / "scenes/levels" / (std::to_string(n) + ".json"));
       ++n) {
    levels.push_back(n);
  }
  return levels;
}

}  // namespace

int main(int argc, char** argv) {
  if (ink::solver::MemoryCheckpoint::IsAvailable()) {
    ink::solver::MemoryCheckpoint::ReserveHeap(kHeapReserve);
  }
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool hasValue = i + 1 < argc;
    if (arg == "--data" && hasValue) {
      options.dataDir = argv[++i];
    } else if (arg == "--level" && hasValue) {
      options.level = std::stoi(argv[++i]);
    } else if (arg == "--screen" && hasValue) {
      char x = 0;
      char rest = 0;
      if (std::sscanf(argv[++i], "%d%c%d%c", &options.screen.width, &x, &options.screen.height, &rest) != 3 ||
          x != 'x' || options.screen.width < 1 || options.screen.height < 1) {
        std::fprintf(stderr, "--screen takes WIDTHxHEIGHT in pixels, as 1080x1920\n");
        return 2;
      }
    } else if (arg == "--step" && hasValue) {
      options.step = std::stof(argv[++i]);
    } else if (arg == "--angle-step" && hasValue) {
      options.angleStep = std::stof(argv[++i]);
    } else if (arg == "--shot" && i + 3 < argc) {
      options.shots.push_back(Shot{{std::stof(argv[i + 1]), std::stof(argv[i + 2])}, std::stof(argv[i + 3])});
      i += 3;
    } else if (arg == "--write-hints") {
      options.isWritingHints = true;
    } else if (arg == "--curve") {
      options.isPrintingCurve = true;
    } else if (arg == "--fresh") {
      options.isFresh = true;
    } else if (arg == "--jobs" && hasValue) {
      options.jobs = std::stoi(argv[++i]);
    } else if (arg == "--worker" && hasValue) {
      long k = 0;
      long j = 0;
      if (std::sscanf(argv[++i], "%ld/%ld", &k, &j) != 2 || k < 0 || j < 1 || k >= j) {
        std::fprintf(stderr, "--worker takes K/J with 0 <= K < J\n");
        return 2;
      }
      options.worker = std::pair{k, j};
    } else {
      std::fprintf(
          stderr,
          "usage: level_solver [--data DIR] [--level N] [--screen WxH] [--step UNITS] "
          "[--angle-step DEGREES] [--jobs J] [--fresh] [--write-hints] [--shot X Y DEGREES] | --curve\n");
      return 2;
    }
  }
  if (options.step <= 0 || options.angleStep <= 0 || options.jobs < 1) {
    std::fprintf(stderr, "--step, --angle-step and --jobs must be positive\n");
    return 2;
  }
  int failures = 0;
  try {
    if (options.isPrintingCurve) {
      PrintCurve(options.dataDir / kFiguresFile);
      return 0;
    }
    if (options.worker && options.level) {
      LevelPlayer player(options.dataDir, std::to_string(*options.level), options.screen);
      const Grid grid(player.SpawnArea(), options.step, options.angleStep);
      const Played played =
          PlayShare(player, grid, options.worker->first, options.worker->second, options.isFresh);
      std::printf("%ld\n%s", played.tried, played.outcomes.c_str());
      return 0;
    }
    if (!options.shots.empty()) {
      for (const int level : Levels(options)) {
        LevelPlayer player(options.dataDir, std::to_string(level), options.screen);
        for (const Shot& shot : options.shots) {
          std::printf("level %d: %s\n", level, player.Wins(shot, true) ? "won" : "lost");
        }
      }
      return 0;
    }
    std::printf(
        "level  tried  solutions  robust  win-fraction  hint(x y degrees)  score  seconds  shots/s\n");
    for (const int level : Levels(options)) {
      const Report r = Solve(options, std::to_string(level));
      const double fraction = static_cast<double>(r.solutions) / static_cast<double>(r.searched);
      std::printf("%5d  %5ld  %9ld  %6ld  %12.4f  ", level, r.tried, r.solutions, r.robust, fraction);
      if (r.hint) {
        std::printf("%5.2f %5.2f %6.1f  %5d", r.hint->position.x, r.hint->position.y, r.hint->degrees,
                    r.hintScore);
      } else {
        std::printf("%-17s  %5s", "none", "-");
      }
      std::printf("  %7.1f  %7.1f\n", r.seconds, static_cast<double>(r.tried) / r.seconds);
      std::fflush(stdout);
      failures += r.partsInTheWalls.empty() ? 0 : 1;
      if (!r.hint) {
        std::fprintf(stderr, "level %d has no robust solution\n", level);
        ++failures;
      } else if (options.isWritingHints) {
        WriteHint(options.dataDir / "scenes/levels" / (std::to_string(level) + ".json"), *r.hint);
        StoreFigures(options.dataDir / kFiguresFile, {.level = level,
                                                      .searched = r.searched,
                                                      .tried = r.tried,
                                                      .solutions = r.solutions,
                                                      .robust = r.robust,
                                                      .hintX = r.hint->position.x,
                                                      .hintY = r.hint->position.y,
                                                      .hintDegrees = r.hint->degrees,
                                                      .score = r.hintScore});
      }
    }
  } catch (const std::exception& error) {
    std::fprintf(stderr, "level_solver: %s\n", error.what());
    return 1;
  }
  return failures == 0 ? 0 : 1;
}
