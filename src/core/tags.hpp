#pragma once

#include <string_view>

namespace ink {

// The scene objects' tags that the game's code looks for or gives. The data gives the same words in
// its objects' "tag" fields.
namespace tag {
inline constexpr std::string_view kPlayer = "Player";        // the ball
inline constexpr std::string_view kSpawnArea = "SpawnArea";  // where a press places the ball
inline constexpr std::string_view kWall = "Wall";            // the screen-fitted walls' colliders
// Obstacles: a static one's collider, and the roots of the kinds that move, vanish or switch.
inline constexpr std::string_view kObstacle = "Obstacle";
inline constexpr std::string_view kMovingObstacle = "MovingObstacle";
inline constexpr std::string_view kDisappearObstacle = "DisappearObstacle";
inline constexpr std::string_view kSwitchableObstacle = "SwitchableObstacle";
// The ball's splats: on an obstacle, on the floor, on a wall.
inline constexpr std::string_view kColorSplat = "ColorSplat";
inline constexpr std::string_view kFloorColorSplat = "FloorColorSplat";
inline constexpr std::string_view kWallColorSplat = "WallColorSplat";
// Colliders over the field that a press lands on instead of it: the side menu and the hint window.
inline constexpr std::string_view kMenu = "Menu";
inline constexpr std::string_view kHintScreen = "HintScreen";
inline constexpr std::string_view kSceneFader = "SceneFader";
}  // namespace tag

}  // namespace ink
