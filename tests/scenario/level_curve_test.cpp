// The shipped levels as data: each obstacle is sized once, and the difficulty curve that the level
// solver's stored figures (scenes/levels/solver_figures.tsv, refreshed by `level_solver
// --write-hints`) describe keeps its rules. From level 31 on the levels come in chapters of ten
// (31-40, 41-50, ...), each closed by its finale on the multiple of ten: within a chapter the win
// fraction (winning shots of the solver's search grid) falls from level to level, and a chapter's
// first level is easier than the level before it, the previous chapter's finale.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "solver/solver_figures.hpp"
#include "support/game_data.hpp"

namespace ink::scenario {
namespace {

constexpr int kFirstChapterLevel = 31;
constexpr int kChapterLength = 10;

using Figures = solver::LevelFigures;

// The stored figures in file order; a row that does not read throws, naming its line.
std::vector<Figures> StoredFigures() {
  return solver::ReadFigures(support::kGameDataDir / solver::kFiguresFile);
}

// Each break of the curve's rules, naming the level that breaks it; `rows` in level order.
std::vector<std::string> CurveBreaks(const std::vector<Figures>& rows) {
  std::vector<std::string> breaks;
  for (std::size_t i = 1; i < rows.size(); ++i) {
    const Figures& level = rows[i];
    const Figures& before = rows[i - 1];
    if (level.level < kFirstChapterLevel) {
      continue;
    }
    const bool isChapterStart = (level.level - kFirstChapterLevel) % kChapterLength == 0;
    std::ostringstream why;
    why << "level " << level.level << ": win fraction " << level.WinFraction();
    if (isChapterStart && !(level.WinFraction() > before.WinFraction())) {
      why << " opens a chapter, so must be above the finale level " << before.level << "'s "
          << before.WinFraction();
      breaks.push_back(why.str());
    } else if (!isChapterStart && !(level.WinFraction() < before.WinFraction())) {
      why << " must be below level " << before.level << "'s " << before.WinFraction()
          << ": the chapter gets harder to its finale";
      breaks.push_back(why.str());
    }
  }
  return breaks;
}

TEST(LevelCurveTest, EveryLevelHasItsStoredFiguresAndTheHintTheyName) {
  const std::vector<Figures> rows = StoredFigures();
  ASSERT_EQ(static_cast<int>(rows.size()), support::LevelFileCount()) << "one row per level";
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const Figures& f = rows[i];
    SCOPED_TRACE("level " + std::to_string(i));
    ASSERT_EQ(f.level, static_cast<int>(i)) << "rows in level order";
    EXPECT_GE(f.robust, 1) << "a robust solution at least";
    EXPECT_LE(f.robust, f.solutions);
    EXPECT_LE(f.solutions, f.searched);
    std::ifstream in(support::LevelFile(support::kGameDataDir, f.level));
    const nlohmann::json level = nlohmann::json::parse(in);
    bool hasMarker = false;
    bool hasAngle = false;
    for (const nlohmann::json& object : level["objects"]) {
      if (object.value("prefab", "") == "HintPos") {
        hasMarker = true;
        EXPECT_NEAR(object["position"][0].get<double>(), f.hintX, 1e-6) << "the figures are the hint's";
        EXPECT_NEAR(object["position"][1].get<double>(), f.hintY, 1e-6);
      }
      if (object.value("prefab", "") == "Hud") {
        for (const nlohmann::json& component : object["overrides"]["HintScreen"]["components"]) {
          if (component.value("type", "") == "HintScreen") {
            hasAngle = true;
            EXPECT_NEAR(std::stod(component["hintAngle"].get<std::string>()), f.hintDegrees, 1e-6);
          }
        }
      }
    }
    EXPECT_TRUE(hasMarker);
    EXPECT_TRUE(hasAngle) << "the hint window's hintAngle";
  }
}

TEST(LevelCurveTest, EachChapterGetsHarderToItsFinaleAndTheNextOpensEasier) {
  const std::vector<Figures> rows = StoredFigures();
  for (const std::string& why : CurveBreaks(rows)) {
    ADD_FAILURE() << why;
  }
}

TEST(LevelCurveTest, TheCheckNamesALevelThatRisesInItsChapterAndAChapterWithoutABreather) {
  // Levels 29-42 by their winning shots out of 1000: 33 is easier than 32, and 41 than 40 is missing.
  const long wins[] = {9, 4, 50, 40, 45, 30, 20, 18, 15, 12, 10, 8, 6, 5};
  std::vector<Figures> rows;
  for (int i = 0; i < static_cast<int>(std::size(wins)); ++i) {
    rows.push_back(Figures{.level = 29 + i, .searched = 1000, .solutions = wins[i], .robust = 1});
  }
  const std::vector<std::string> breaks = CurveBreaks(rows);
  ASSERT_EQ(breaks.size(), 2u);
  EXPECT_EQ(breaks[0].rfind("level 33: ", 0), 0u) << breaks[0];
  EXPECT_EQ(breaks[1].rfind("level 41: ", 0), 0u) << breaks[1];
  // Level 30 (below 29, and before the first chapter) and 31 (above 30: a breather) break nothing.
}

TEST(LevelCurveTest, NoObstaclePartIsSizedApartFromItsObstacle) {
  for (int n = 0; n < support::LevelFileCount(); ++n) {
    std::ifstream in(support::LevelFile(support::kGameDataDir, n));
    const nlohmann::json level = nlohmann::json::parse(in);
    for (const nlohmann::json& object : level["objects"]) {
      if (object.value("name", "") != "Obstacles" || !object.contains("children")) {
        continue;
      }
      for (const nlohmann::json& obstacle : object["children"]) {
        for (const char* part : {"Body", "Companion", "Edge", "OffLook"}) {
          EXPECT_FALSE(obstacle.contains("overrides") && obstacle["overrides"].contains(part) &&
                       obstacle["overrides"][part].contains("scale"))
              << "level " << n << ": " << obstacle.value("name", "?") << ": " << part
              << " has a scale of its own: the ObstacleManager's size sizes it";
        }
      }
    }
  }
}

}  // namespace
}  // namespace ink::scenario
