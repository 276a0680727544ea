#include "solver/level_search.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <utility>

#include "level/obstacle_manager.hpp"
#include "level/set_up_background_and_wall.hpp"
#include "platform/audio/clip_library.hpp"
#include "platform/input/input.hpp"
#include "platform/physics/collider.hpp"
#include "platform/physics/rigidbody.hpp"
#include "platform/render/camera.hpp"
#include "platform/render/sprite_renderer.hpp"
#include "play/goal.hpp"
#include "play/player_handler.hpp"

namespace ink::solver {
namespace {

constexpr float kMargin = 0.15f;       // world units kept clear of the spawn area's edges
constexpr double kFirstPressAt = 1.1;  // seconds after the level starts; presses count from 1 s
constexpr double kShotLimit = 12;      // seconds of flight before a shot counts as lost
constexpr float kAimLength = 1;        // world units dragged from the press point
// Degrees beyond a snap window's edges that the sweep also leaves out: an aim is kept rounded to a
// thousandth of a degree, and the game measures it again from a drag turned into screen pixels and
// back, so an aim this close to a window could still snap.
constexpr float kSnapEdgeMargin = 1e-3f;
constexpr float kRobustDegrees = 0.5f;  // the aim error a robust shot survives
constexpr float kRobustOffset = 0.05f;  // the position error (x and y) a robust shot survives
constexpr double kTrackSeconds = 0.25;  // between two positions of a tracked shot

}  // namespace

LevelPlayer::LevelPlayer(std::filesystem::path dataDir, std::string level, ink::ScreenSize screen)
    : options_{.dataDir = std::move(dataDir),
               .screen = screen,
               .firstScene = std::move(level),
               .hasSoundOutput = false} {
  // Made once: every fresh session shares them (the sessions run one after the other).
  options_.clips =
      std::make_shared<const ink::ClipLibrary>(ink::ClipLibrary::Load(options_.dataDir / "sounds"));
  options_.data = std::make_shared<ink::SessionData>(options_.dataDir);
  Open();
  for (const ink::ObstacleManager* obstacle : Obstacles()) {
    hasMotion_ = hasMotion_ || obstacle->spinningObject || obstacle->movingObject;
  }
  const ink::Rect area = Engine().FindPath("/SpawnArea")->Get<ink::SpriteRenderer>()->Bounds();
  spawnArea_ = {area.min + ink::Vec2{kMargin, kMargin}, area.max - ink::Vec2{kMargin, kMargin}};
  // The field inside the walls where they come to rest: each wall's box moved to its resting place.
  const auto& walls = *Engine().FindPath("/Walls")->Get<ink::SetUpBackgroundAndWall>();
  const auto resting = [&](const ink::ObjectRef& wall, const ink::Vec3& place) {
    const ink::Rect box = wall->Get<ink::Collider2D>()->Bounds();
    const ink::Vec2 shift{place.x - wall->Position().x, place.y - wall->Position().y};
    return ink::Rect{box.min + shift, box.max + shift};
  };
  field_ = {{resting(walls.leftWall, walls.leftPos).max.x, resting(walls.bottomWall, walls.bottomPos).max.y},
            {resting(walls.rightWall, walls.rightPos).min.x, resting(walls.topWall, walls.topPos).min.y}};
  const float ballRadius = Engine().FindPath("/Player")->Get<ink::Collider2D>()->Bounds().Size().x / 2;
  ballField_ = {field_.min + ink::Vec2{ballRadius, ballRadius},
                field_.max - ink::Vec2{ballRadius, ballRadius}};
}

std::vector<std::string> LevelPlayer::PartsInTheWalls() {
  const auto inside = [&](const ink::Rect& r) {
    return r.min.x >= field_.min.x && r.min.y >= field_.min.y && r.max.x <= field_.max.x &&
           r.max.y <= field_.max.y;
  };
  std::vector<std::string> parts;
  const auto check = [&](const char* path) {
    const ink::SceneObject* object = Engine().FindPath(path);
    if (object != nullptr && !inside(object->Get<ink::SpriteRenderer>()->Bounds())) {
      parts.emplace_back(path);
    }
  };
  check("/Goal");
  check("/SpawnArea");
  if (ink::SceneObject* stars = Engine().FindPath("/Stars")) {
    for (std::size_t i = 0; i < stars->ChildCount(); ++i) {
      if (!inside(stars->Child(i)->Get<ink::SpriteRenderer>()->Bounds())) {
        parts.push_back("/Stars/" + stars->Child(i)->Name());
      }
    }
  }
  for (const ink::ObstacleManager* obstacle : Obstacles()) {
    const ink::SceneObject& root = obstacle->Object();
    const ink::SceneObject& body = *root.FindChild("Body");
    // Where the obstacle starts: a moving one has already set off.
    const ink::Vec3 start = obstacle->movingObject ? obstacle->startPos : root.Position();
    const ink::Rect now = body.Get<ink::SpriteRenderer>()->Bounds();
    const ink::Vec2 back{start.x - root.Position().x, start.y - root.Position().y};
    ink::Rect reach{now.min + back, now.max + back};
    if (obstacle->spinningObject) {
      // Any turn: the circle through the drawn rectangle's corners about the obstacle's position.
      const ink::Vec2 centre{start.x, start.y};
      const ink::Vec3 scale = body.LossyScale();
      const ink::Vec2 size = body.Get<ink::SpriteRenderer>()->Size();
      const float radius = 0.5f * std::hypot(size.x * scale.x, size.y * scale.y);
      reach = {centre - ink::Vec2{radius, radius}, centre + ink::Vec2{radius, radius}};
    }
    if (obstacle->movingObject) {
      const ink::Vec3 travel = obstacle->movePos - obstacle->startPos;
      const ink::Rect far{reach.min + ink::Vec2{travel.x, travel.y},
                          reach.max + ink::Vec2{travel.x, travel.y}};
      reach = {{std::min(reach.min.x, far.min.x), std::min(reach.min.y, far.min.y)},
               {std::max(reach.max.x, far.max.x), std::max(reach.max.y, far.max.y)}};
    }
    if (!inside(reach)) {
      parts.push_back("/Obstacles/" + root.Name());
    }
  }
  return parts;
}

char* LevelPlayer::Park(std::size_t keptBytes) {
  checkpoint_.reset();
  if (!MemoryCheckpoint::IsAvailable()) {
    return nullptr;
  }
  Open();
  checkpoint_ = std::make_unique<MemoryCheckpoint>(keptBytes);
  checkpoint_->Capture();
  return checkpoint_->Kept();
}

bool LevelPlayer::Wins(const Shot& shot, bool track) {
  if (checkpoint_ != nullptr) {
    checkpoint_->Rewind();
  } else {
    Open();
  }
  for (const double pressAt = Engine().Time() + shot.delay; Engine().Time() < pressAt;) {
    Frame();
  }
  ink::Input& input = Engine().Get<ink::Input>();
  const ink::Camera& camera = *Engine().MainCamera();
  const float radians = shot.degrees * ink::kPi / 180;
  input.FeedPointerDown(camera.WorldToScreen(shot.position));
  Frame();
  input.FeedPointerMove(camera.WorldToScreen(
      shot.position + ink::Vec2{kAimLength * std::cos(radians), kAimLength * std::sin(radians)}));
  Frame();
  input.FeedPointerUp();
  Frame();
  const ink::Goal& goal = *Engine().FindPath("/Goal")->Get<ink::Goal>();
  ink::SceneObject& ball = *Engine().FindPath("/Player");
  const ink::Rigidbody2D& body = *ball.Get<ink::Rigidbody2D>();
  for (double t = 0; t < kShotLimit; t += session_->FrameSeconds()) {
    Frame();
    if (track && std::fmod(t, kTrackSeconds) < session_->FrameSeconds()) {
      std::printf("  %5.2f s  %6.2f %6.2f\n", t, ball.Position().x, ball.Position().y);
    }
    if (goal.winPhase != ink::Goal::WinPhase::None) {
      return true;
    }
    // Out of the field: the walls are still sliding in at the first press, and the same shot fired
    // later would meet them.
    if (!ball.IsActiveInHierarchy() || body.Velocity() == ink::Vec2{0, 0} ||
        !ballField_.Contains({ball.Position().x, ball.Position().y})) {
      return false;
    }
  }
  return false;
}

void LevelPlayer::Open() {
  session_.reset();
  session_ = std::make_unique<ink::GameSession>(options_);
  while (Engine().Time() < kFirstPressAt) {
    Frame();
  }
}

std::vector<const ink::ObstacleManager*> LevelPlayer::Obstacles() {
  std::vector<const ink::ObstacleManager*> found;
  if (ink::SceneObject* obstacles = Engine().FindPath("/Obstacles")) {
    for (std::size_t i = 0; i < obstacles->ChildCount(); ++i) {
      if (const auto* manager = obstacles->Child(i)->Get<ink::ObstacleManager>()) {
        found.push_back(manager);
      }
    }
  }
  return found;
}

// The aims of the search, in order: the multiples of 45, then the sweep outside the snap windows.
std::vector<float> Aims(float step) {
  std::vector<float> aims;
  for (int k = -3; k <= 4; ++k) {
    aims.push_back(45.0f * k);
  }
  const auto maySnap = [](float aim) {
    return std::any_of(ink::AimSnapWindow::kAll.begin(), ink::AimSnapWindow::kAll.end(),
                       [&](const ink::AimSnapWindow& window) {
                         return aim >= window.low - kSnapEdgeMargin && aim <= window.high + kSnapEdgeMargin;
                       });
  };
  for (float a = -180 + step; a < 180 + 1e-3f; a += step) {
    if (!maySnap(a)) {
      aims.push_back(std::round(a * 1000) / 1000);
    }
  }
  return aims;
}

// Plays the grid shots k = first, first + stride, ... and checks each winner's robustness: it must
// still win with the aim kRobustDegrees off and the press kRobustOffset off along x or y, and on a
// level with motion also when the press comes 0.1 or 0.2 s later. With `isFresh` every shot builds
// its own session, else the player is parked and rewinds for each: nothing below keeps anything on
// the heap across a shot, the outcomes go to the player's kept bytes and the count to the stack.
Played PlayShare(LevelPlayer& player, const Grid& grid, long first, long stride, bool isFresh) {
  const long count = first < grid.Size() ? (grid.Size() - first + stride - 1) / stride : 0;
  std::string fresh;
  if (isFresh) {
    player.Unpark();
  }
  char* outcomes = isFresh ? nullptr : player.Park(static_cast<std::size_t>(count));
  if (outcomes == nullptr) {
    fresh.resize(static_cast<std::size_t>(count));
    outcomes = fresh.data();
  }
  long tried = 0;
  for (long i = 0; i < count; ++i) {
    const Shot shot = grid.ShotAt(first + i * stride);
    ++tried;
    if (!player.Wins(shot)) {
      outcomes[i] = kLost;
      continue;
    }
    const std::array<Shot, 8> near{Shot{shot.position, shot.degrees - kRobustDegrees},
                                   Shot{shot.position, shot.degrees + kRobustDegrees},
                                   Shot{shot.position + ink::Vec2{-kRobustOffset, 0}, shot.degrees},
                                   Shot{shot.position + ink::Vec2{kRobustOffset, 0}, shot.degrees},
                                   Shot{shot.position + ink::Vec2{0, -kRobustOffset}, shot.degrees},
                                   Shot{shot.position + ink::Vec2{0, kRobustOffset}, shot.degrees},
                                   Shot{shot.position, shot.degrees, 0.1},
                                   Shot{shot.position, shot.degrees, 0.2}};
    const std::size_t nearCount = player.HasMotion() ? 8 : 6;
    bool isRobust = true;
    for (std::size_t k = 0; k < nearCount; ++k) {
      ++tried;
      if (!player.Wins(near[k])) {
        isRobust = false;
        break;
      }
    }
    outcomes[i] = isRobust ? kRobust : kWon;
  }
  return Played{.outcomes = std::string(outcomes, static_cast<std::size_t>(count)), .tried = tried};
}

}  // namespace ink::solver
