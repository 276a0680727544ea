// The ball colour shop and the ball trail shop of the menu's player screen, played in a real level:
// the boxes from the store, the unlock screens and dialogs, the purchases with their timings, the
// recolouring and the trails, the choices carried to the next scene, and stored values the game never
// writes.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

#include "core/game_values.hpp"
#include "menu/colour_shop.hpp"
#include "menu/currency.hpp"
#include "menu/menu_handler.hpp"
#include "menu/trail_shop.hpp"
#include "platform/anim/animator.hpp"
#include "platform/render/particle_emitter.hpp"
#include "platform/render/sprite_renderer.hpp"
#include "platform/store/pref_store.hpp"
#include "platform/ui/image.hpp"
#include "platform/ui/text.hpp"
#include "platform/ui/toggle.hpp"
#include "play/goal.hpp"
#include "scenario/scenario.hpp"
#include "support/code_obstacle.hpp"
#include "support/shot_script.hpp"

namespace ink::scenario {
namespace {

// Plays a level through a Scenario: script lines store values, run frames and click, and the
// checks then read the handlers, the store, the scene's components and the trace of animation and
// sound events. Stored values go in before the first frame, because the shops set up their boxes
// from them there. A purchase changes the store at once while boxes, counters, sounds and trails
// follow in later frames, so handler calls alternate with waits. Tests that need a second balance
// start a second Scenario, with a store of its own.
constexpr const char* kLevel = "1";
// Full alpha at birth, fading to half at the end of a particle's life. Recolouring a trail must
// leave these keys as they are.
const std::vector<GradientAlphaKey> kTrailAlphas = {{1, 0}, {0.5f, 1}};

// A new fixture is built for each test, so no purchase or stored choice carries over from one test
// to the next.
class ShopsTest : public ::testing::Test {
 protected:
  // Writes `prefs` (script lines) before the level's first frame, then runs it.
  void Start(const std::string& prefs = "") { ASSERT_TRUE(game.Run(prefs + "frames 1")); }

  Engine& GetEngine() { return game.GetEngine(); }
  PrefStore& Store() { return game.Driver().Session().Store(); }
  // Looked up again on every call, so the helpers built on it still work after a scene load has
  // replaced the handlers. A reference kept across a load would dangle.
  PlayerColorsHandler& Colors() { return *GetEngine().FindComponent<PlayerColorsHandler>(); }
  PlayerTrailsHandler& Trails() { return *GetEngine().FindComponent<PlayerTrailsHandler>(); }
  MenuHandler& Menu() { return *GetEngine().FindComponent<MenuHandler>(); }
  SceneObject& ColorBox(int i) { return *Colors().colorObjects.at(static_cast<std::size_t>(i)).Get(); }
  SceneObject& TrailBox(int i) { return *Trails().trailObjects.at(static_cast<std::size_t>(i)).Get(); }
  static Toggle& ToggleOf(SceneObject& box) { return *box.Get<Toggle>(); }
  // The lock is found by its position in the box, so reordering the children of a box breaks the
  // lock checks and the clicks on locks.
  static SceneObject& LockOf(SceneObject& box) { return *box.Child(2); }
  // Not the opposite of IsOpen: a box whose toggle and lock disagree is neither locked nor open,
  // so a half-finished change fails both checks.
  static bool IsLocked(SceneObject& box) {
    return !ToggleOf(box).IsInteractable() && LockOf(box).IsActiveSelf();
  }
  static bool IsOpen(SceneObject& box) {
    return ToggleOf(box).IsInteractable() && !LockOf(box).IsActiveSelf();
  }
  SceneObject& DisplayBall() { return *Colors().displayPlayer.Get(); }
  SceneObject& Ball() { return game.Object("/Player"); }
  // Also found by position. In the frame of a trail change the old trail still sits at this index
  // and the new one comes after it, so tests run a frame before they ask for the new trail here.
  SceneObject& BallTrail() { return *Ball().Child(0)->Child(3); }
  SceneObject& DisplayTrail() { return *DisplayBall().Child(2); }
  static std::string QuestionOf(const SceneObject& screen) {
    return screen.Child(1)->Child(0)->Get<Text>()->GetText();
  }
  int Triggers(std::string_view trigger) {
    int count = 0;
    for (const TraceRecord& record : game.Events("anim")) {
      // Records without a trigger read as an empty text and are not counted; the comparison adds 1
      // or 0.
      count += record.value("trigger", "") == trigger;
    }
    return count;
  }
  // Game time of every sound of that name played so far.
  std::vector<double> SoundTimes(std::string_view name) {
    std::vector<double> times;
    for (const TraceRecord& record : game.Events("sound")) {
      if (record["name"] == name) {
        times.push_back(record["t"].get<double>());
      }
    }
    return times;
  }
  // The menu up on its player screen, as the player reaches the shops.
  void GoToShops() {
    Menu().TakeUpMenu();
    ASSERT_TRUE(game.Run("wait 1.5"));  // the slide up: 78 steps of a frame
    Menu().GoToPlayer();
    ASSERT_TRUE(game.Run("wait 1.8"));  // the slide across, and the display ball coming in
    // Later clicks rely on a menu at rest, so a slide that takes longer than the waits above stops
    // here instead of failing as a missed click.
    ASSERT_FALSE(Menu().isCurrentlyMovingMenu);
  }
  void Click(const SceneObject& object) { ASSERT_TRUE(game.Run("click " + object.Path())); }
  // The colour on the particles of a trail: its gradient's colour at birth.
  static Color TrailColor(SceneObject& trail) {
    return trail.Get<ParticleEmitter>()->colorOverLifetime.ColorKeys().front().color;
  }

  // Only built here; Start runs the first frame, which leaves room to store values before the
  // shops read them.
  Scenario game{SessionOptions{.firstScene = kLevel}};
};

::testing::AssertionResult SameRgb(Color p, Color q) {
  // Alpha is set to 1 on both sides, so only red, green and blue count, and within the tolerance
  // of Approx rather than exactly.
  if (Color::Approx({p.r, p.g, p.b, 1}, {q.r, q.g, q.b, 1})) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure()
         << "(" << p.r << ", " << p.g << ", " << p.b << ") vs (" << q.r << ", " << q.g << ", " << q.b << ")";
}

// ---- The colour shop --------------------------------------------------------------------------------

TEST_F(ShopsTest, WithNothingStoredOnlyCyanIsOpenAndChosenAndTheLevelWearsIt) {
  Start();
  EXPECT_TRUE(IsOpen(ColorBox(0)));
  EXPECT_TRUE(ToggleOf(ColorBox(0)).IsOn());
  for (int i = 1; i < 8; ++i) {
    EXPECT_TRUE(IsLocked(ColorBox(i))) << i;
    EXPECT_FALSE(ToggleOf(ColorBox(i)).IsOn()) << i;
  }
  const Color cyan = GameValues::GetColorFromNumber(0);
  // The fallback of -1 tells a stored 0 from nothing stored: the shop must have written its
  // default choice.
  EXPECT_EQ(Store().GetInt("PlayerColor", -1), 0);
  EXPECT_EQ(Colors().gameTitle->color, cyan);
  EXPECT_EQ(DisplayBall().Get<SpriteRenderer>()->GetColor(), cyan);
  // The goal wears the colour from the first frame: its particles were all zero before the shop.
  Goal& goal = game.ComponentAt<Goal>("/Goal");
  EXPECT_EQ(goal.playerColor, cyan);
  EXPECT_TRUE(
      SameRgb(goal.expandingCircle->Get<ParticleEmitter>()->colorOverLifetime.ColorKeys()[0].color, cyan));
}

TEST_F(ShopsTest, ExactlyThePriceBuysAndLeavesNothingOneCoinLessShowsTheDialogOncePerThreeSeconds) {
  Start("pref set Coins 75\n");
  GoToShops();
  SceneObject& screen = *Colors().unlockScreen.Get();
  // The click goes to the lock, not to the box, since the toggle of a locked box does not respond.
  Click(LockOf(ColorBox(2)));
  ASSERT_TRUE(screen.IsActiveSelf());
  EXPECT_EQ(QuestionOf(screen), "Unlock color <b>green</b>?");
  Colors().Unlock();
  EXPECT_EQ(Store().GetInt("Coins", -1), 0);

  // A separate game, so the purchase above leaves no trace in its store; the last check of this
  // test depends on that.
  Scenario poorer{SessionOptions{.firstScene = kLevel}};
  ASSERT_TRUE(poorer.Run("pref set Coins 74\nframes 1"));
  auto& colors = *poorer.GetEngine().FindComponent<PlayerColorsHandler>();
  const auto dialogs = [&] {
    int count = 0;
    for (const TraceRecord& record : poorer.Events("anim")) {
      count += record.value("trigger", "") == "ShowColorDialog";
    }
    return count;
  };
  colors.ActivateUnlockScreen(2);
  EXPECT_EQ(dialogs(), 1);
  EXPECT_FALSE(colors.unlockScreen->IsActiveSelf());
  // Just short of the three seconds: at 2.9 s the next request must stay silent, and 0.15 s later,
  // at 3.05 s, a request must show the dialog again.
  ASSERT_TRUE(poorer.Run("wait 2.9"));
  colors.ActivateUnlockScreen(4);  // still showing: no second dialog
  EXPECT_EQ(dialogs(), 1);
  ASSERT_TRUE(poorer.Run("wait 0.15"));
  colors.ActivateUnlockScreen(4);
  EXPECT_EQ(dialogs(), 2);
  colors.Unlock();  // no offer: nothing bought
  EXPECT_EQ(poorer.Driver().Session().Store().GetInt("Coins"), 74);
  // "absent" comes back only if the key was never written, so this also rules out a write that
  // left the unlock text unchanged.
  EXPECT_EQ(poorer.Driver().Session().Store().GetString("LockedColors", "absent"), "absent");
}

// Colour 5 for 100 coins, through the screen's own buttons: the store at once, the box and the colour
// after 0.5 s, the sound after 0.6 s, the screen gone after 0.15 s.
TEST_F(ShopsTest, BuyingPurpleStoresAtOnceOpensTheBoxAfterHalfASecondAndSoundsAfterSixTenths) {
  Start("pref set Coins 100\n");
  GoToShops();
  SceneObject& screen = *Colors().unlockScreen.Get();
  Click(LockOf(ColorBox(5)));
  ASSERT_TRUE(screen.IsActiveSelf());
  EXPECT_EQ(QuestionOf(screen), "Unlock color <b>purple</b>?");
  // Taken before the purchase, as the zero point for the sound's delay below.
  const double bought = GetEngine().Time();
  Colors().Unlock();
  // Characters 0 and 5 are "1": the first colour, open from the start, and the one just bought.
  // The price of 75 leaves 25 of the 100 coins.
  EXPECT_EQ(Store().GetString("LockedColors", ""), "10000100");
  EXPECT_EQ(Store().GetInt("PlayerColor", -1), 5);
  EXPECT_EQ(Store().GetInt("Coins", -1), 25);
  EXPECT_EQ(game.StatesPlayed(LockOf(ColorBox(5)).Path()).back(), "LockDisappearAnim");
  EXPECT_EQ(game.StatesPlayed(screen.Path()).back(), "OverlayScreenDisappearAnim");
  const Color purple = GameValues::GetColorFromNumber(5);
  // The frame counts add up from the purchase at 60 frames a second: 8, 10, 28 and 31 frames. Each
  // pair lies on either side of a deadline, 8 and 10 around 0.15 s, 28 and 31 around 0.5 s, so an
  // effect that comes early fails as well as one that comes late.
  ASSERT_TRUE(game.Run("frames 8"));  // 0.133 s
  EXPECT_TRUE(screen.IsActiveSelf());
  ASSERT_TRUE(game.Run("frames 2"));  // 0.167 s
  EXPECT_FALSE(screen.IsActiveSelf());
  ASSERT_TRUE(game.Run("frames 18"));  // 0.467 s
  EXPECT_TRUE(IsLocked(ColorBox(5)));
  EXPECT_NE(game.ComponentAt<SpriteRenderer>("/Player/PlayerSprite").GetColor(), purple);
  ASSERT_TRUE(game.Run("frames 3"));  // 0.517 s
  EXPECT_TRUE(IsOpen(ColorBox(5)));
  EXPECT_TRUE(ToggleOf(ColorBox(5)).IsOn());
  EXPECT_FALSE(ToggleOf(ColorBox(0)).IsOn());
  EXPECT_EQ(game.ComponentAt<SpriteRenderer>("/Player/PlayerSprite").GetColor(), purple);
  EXPECT_EQ(DisplayBall().Get<SpriteRenderer>()->GetColor(), purple);
  ASSERT_TRUE(game.Run("wait 0.2"));
  const std::vector<double> sounds = SoundTimes("BuyFromShop");
  ASSERT_EQ(sounds.size(), 1u);
  // A sound can only start on a frame, so it may be one frame off; the extra hundredth of a frame
  // absorbs rounding.
  EXPECT_NEAR(sounds[0] - bought, 0.6, 1.01 / 60);
}

// Every box is a choice the player can make once it is open; blue alone rings the display ball white.
TEST_F(ShopsTest, ChoosingAColourRecoloursMenuAndLevelAndOnlyBlueRingsTheDisplayBallWhite) {
  Start("pref set LockedColors \"11111111\"\n");
  GoToShops();
  // Blue, number 3, comes first and is followed by red, so the ring has to turn white and then
  // back to black. The second 3 shows that the change can be repeated, and the final 0 returns to
  // the colour chosen at the start.
  for (int colorNr : {3, 1, 7, 3, 0}) {
    Click(ColorBox(colorNr));
    const Color c = GameValues::GetColorFromNumber(colorNr);
    const Color ring = colorNr == 3 ? Color{1, 1, 1, 1} : Color{0, 0, 0, 1};
    EXPECT_EQ(Store().GetInt("PlayerColor", -1), colorNr);
    EXPECT_EQ(Colors().gameTitle->color, c) << colorNr;
    EXPECT_EQ(DisplayBall().Get<SpriteRenderer>()->GetColor(), c) << colorNr;
    EXPECT_EQ(DisplayBall().Child(0)->Get<SpriteRenderer>()->GetColor(), c) << colorNr;
    EXPECT_EQ(DisplayBall().Child(1)->Get<SpriteRenderer>()->GetColor(), ring) << colorNr;
    EXPECT_EQ(game.ComponentAt<SpriteRenderer>("/Player/CircleEdge").GetColor(), ring) << colorNr;
    const Gradient& display = DisplayTrail().Get<ParticleEmitter>()->colorOverLifetime;
    EXPECT_TRUE(SameRgb(display.ColorKeys().front().color, c)) << colorNr;
    EXPECT_EQ(display.AlphaKeys(), kTrailAlphas);
    EXPECT_EQ(game.ComponentAt<Goal>("/Goal").playerColor, c) << colorNr;
  }
}

// Level 0, whose spawn area the shot scripts aim from.
TEST(ShopsOnLevelZeroTest, AChosenColourRepaintsTheFloorWallAndObstacleSplatsAlreadyPainted) {
  Scenario game{SessionOptions{.firstScene = "0"}};
  ASSERT_TRUE(game.Run("pref set LockedColors \"11000000\"\nframes 1"));
  Engine& engine = game.GetEngine();
  // Gives the shot an obstacle to hit; without it there would be no splat with the "ColorSplat"
  // tag to repaint.
  support::AddObstacle(engine, {.position = {0, 0}, .bodyScale = {1.5f, 0.4f}});
  ASSERT_TRUE(game.Run("wait 1.1\n" + support::ShotAt(90) + "wait 2.5"));
  std::vector<SceneObject*> splats;
  for (const char* tag : {"FloorColorSplat", "WallColorSplat", "ColorSplat"}) {
    for (SceneObject* splat : engine.FindAllWithTag(tag)) {
      splats.push_back(splat);
    }
  }
  // One splat is on the obstacle and three are on floor and wall. The exact count keeps the loop
  // at the end from passing on an empty or partial list.
  ASSERT_EQ(splats.size(), 4u);
  ASSERT_EQ(engine.FindAllWithTag("ColorSplat").size(), 1u);
  // The obstacle's splat starts at alpha 0.7, while the last check expects alpha 1 on all four:
  // choosing a colour replaces the whole colour, alpha included.
  EXPECT_EQ(engine.FindAllWithTag("ColorSplat")[0]->Get<SpriteRenderer>()->GetColor().a, 0.7f);
  auto& colors = *engine.FindComponent<PlayerColorsHandler>();
  Toggle& red = *colors.colorObjects[1]->Get<Toggle>();
  // Works because the stored text "11000000" opens box 1. The handler runs inside the click, so no
  // frame is needed before the splats are checked.
  red.Click();
  for (SceneObject* splat : splats) {
    EXPECT_EQ(splat->Get<SpriteRenderer>()->GetColor(), (Color{1, 0, 0, 1})) << splat->Path();
  }
}

// ---- The trail shop ---------------------------------------------------------------------------------

TEST_F(ShopsTest, WithNothingStoredOnlyTheFirstTrailIsOpenAndBothBallsWearIt) {
  Start();
  EXPECT_TRUE(IsOpen(TrailBox(0)));
  EXPECT_TRUE(ToggleOf(TrailBox(0)).IsOn());
  for (int i = 1; i < 6; ++i) {
    EXPECT_TRUE(IsLocked(TrailBox(i))) << i;
  }
  EXPECT_EQ(Store().GetInt("PlayerTrail", -1), 0);
  ASSERT_TRUE(game.Run("frames 1"));  // the scene's own trails are gone at the end of the first frame
  EXPECT_EQ(DisplayTrail().Name(), "StreamTrail");
  EXPECT_EQ(BallTrail().Name(), "StreamTrail");
  // The counts prove that the trails placed in the scene were replaced: one left behind would make
  // four children here and five on the ball.
  EXPECT_EQ(DisplayBall().ChildCount(), 3u);
  EXPECT_EQ(Ball().Child(0)->ChildCount(), 4u);
}

TEST_F(ShopsTest, ExactlyTheTrailPriceBuysOneCoinLessPlaysTheTrailDialog) {
  Start("pref set Coins 225\n");
  Trails().ActivateUnlockScreen(4);
  ASSERT_TRUE(Trails().unlockScreen->IsActiveSelf());
  // Trails are numbered from 0 in code and from 1 on screen, so index 4 is shown as "5". The
  // stored text uses the index: its fifth character becomes "1".
  EXPECT_EQ(QuestionOf(*Trails().unlockScreen.Get()), "Unlock trail <b>5</b>?");
  Trails().UnlockTrail();
  EXPECT_EQ(Store().GetInt("Coins", -1), 0);
  EXPECT_EQ(Store().GetString("LockedTrails", ""), "100010");

  Scenario poorer{SessionOptions{.firstScene = kLevel}};
  ASSERT_TRUE(poorer.Run("pref set Coins 224\nframes 1"));
  auto& trails = *poorer.GetEngine().FindComponent<PlayerTrailsHandler>();
  trails.ActivateUnlockScreen(4);
  // Asked for in the same frame as the first, while the dialog is still showing, so the two
  // refusals give one dialog.
  trails.ActivateUnlockScreen(3);
  int dialogs = 0;
  for (const TraceRecord& record : poorer.Events("anim")) {
    dialogs += record.value("trigger", "") == "ShowTrailDialog";
  }
  EXPECT_EQ(dialogs, 1);
  EXPECT_FALSE(trails.unlockScreen->IsActiveSelf());
  EXPECT_EQ(poorer.Driver().Session().Store().GetInt("Coins"), 224);
}

// Trail 3 (the player's "4") for 300 coins: stored unlocked and paid at once; the counter counts down
// from 300 in fives after 0.5 s, when the box opens, switches on and stores the choice.
TEST_F(ShopsTest, BuyingTheFourthTrailPaysAtOnceAndIsChosenWhenItsBoxOpens) {
  Start("pref set Coins 300\n");
  GoToShops();
  Click(LockOf(TrailBox(3)));
  SceneObject& screen = *Trails().unlockScreen.Get();
  ASSERT_TRUE(screen.IsActiveSelf());
  EXPECT_EQ(QuestionOf(screen), "Unlock trail <b>4</b>?");
  Trails().UnlockTrail();
  EXPECT_EQ(Store().GetString("LockedTrails", ""), "100100");
  EXPECT_EQ(Store().GetInt("Coins", -1), 75);
  EXPECT_EQ(Store().GetInt("PlayerTrail", -1), 0) << "buying a trail does not choose it";
  Text& counter = *Trails().currency->coins.Get();
  // Just before the half second: the store has already been paid down to 75, yet the counter still
  // shows 300 and the box is still locked.
  ASSERT_TRUE(game.Run("wait 0.48"));
  EXPECT_EQ(counter.GetText(), "300");
  EXPECT_TRUE(IsLocked(TrailBox(3)));
  ASSERT_TRUE(game.Run("wait 0.05"));
  EXPECT_TRUE(IsOpen(TrailBox(3)));
  EXPECT_EQ(Store().GetInt("PlayerTrail", -1), 3);
  // Steps of five from 300 end in 0 or 5 by turns, so a 5 means an odd number of steps, as in 295.
  // The countdown has begun but has not reached its end.
  EXPECT_EQ(counter.GetText().back(), '5');
  // The old trails stay until the end of the frame, and the lookups by position would still find
  // them.
  ASSERT_TRUE(game.Run("frames 1"));
  EXPECT_EQ(DisplayTrail().Name(), "StarsTrail");
  EXPECT_EQ(BallTrail().Name(), "StarsTrail");
  ASSERT_TRUE(game.Run("wait 1"));
  // 225 coins in fives are 45 steps, which must all fit into the waits since the box opened. The
  // counter then agrees with the store.
  EXPECT_EQ(counter.GetText(), "75");
}

TEST_F(ShopsTest, ARedBallsNewTrailsFadeToHalfAndAnotherColourRecoloursBoth) {
  Start("pref set PlayerColor 1\npref set LockedColors \"11100000\"\npref set LockedTrails \"111111\"\n");
  // Called directly, without a click on a box, so both copies are made from the stored colour
  // alone.
  Trails().ChangeTrail(2);
  ASSERT_TRUE(game.Run("frames 1"));
  const Color red = GameValues::GetColorFromNumber(1);
  for (SceneObject* trail : {&DisplayTrail(), &BallTrail()}) {
    EXPECT_EQ(trail->Name(), "RingsTrail");
    const Gradient& g = trail->Get<ParticleEmitter>()->colorOverLifetime;
    // A newly made trail takes the plain colour on both balls. The lighter shade on the ball's
    // trail appears only after a later change of colour, as checked below.
    EXPECT_TRUE(SameRgb(g.ColorKeys().front().color, red));
    EXPECT_TRUE(SameRgb(g.ColorKeys().back().color, red));
    EXPECT_EQ(g.AlphaKeys(), kTrailAlphas);
  }
  Colors().SetPlayerColor(2);
  const Color green = GameValues::GetColorFromNumber(2);
  // The display trail takes green, (0, 1, 0), as it is. On the ball each channel gains 0.1 and
  // stops at 1, which gives (0.1, 1, 0.1).
  EXPECT_TRUE(SameRgb(TrailColor(DisplayTrail()), green));
  // The ball's own effects take a lighter shade of the colour.
  EXPECT_TRUE(SameRgb(TrailColor(BallTrail()), {0.1f, 1, 0.1f, 1}));
  EXPECT_EQ(BallTrail().Get<ParticleEmitter>()->colorOverLifetime.AlphaKeys(), kTrailAlphas);
}

TEST_F(ShopsTest, ChangingToTheTrailInUseStillReplacesBothByFreshCopies) {
  Start();
  ASSERT_TRUE(game.Run("frames 1"));
  // References that can tell when their object is gone: they turn false once the old trails are
  // destroyed, where plain pointers would dangle.
  const ObjectRef display = DisplayTrail().Ref();
  const ObjectRef ball = BallTrail().Ref();
  Trails().ChangeTrail(0);
  // The display ball goes from three children to four and the ball's parts from four to five until
  // the frame ends.
  EXPECT_EQ(DisplayBall().ChildCount(), 4u)
      << "the fresh copy comes last, the old one goes at the frame's end";
  EXPECT_EQ(Ball().Child(0)->ChildCount(), 5u);
  EXPECT_NE(DisplayBall().Child(3)->Ref(), display);
  ASSERT_TRUE(game.Run("frames 1"));
  EXPECT_FALSE(display);
  EXPECT_FALSE(ball);
  EXPECT_EQ(DisplayTrail().Name(), "StreamTrail");
  EXPECT_EQ(BallTrail().Name(), "StreamTrail");
  // The handler must point at the fresh copies. If it kept the old ones, the next change of trail
  // or colour would work on destroyed objects.
  EXPECT_EQ(DisplayTrail().Ref(), Trails().currrentDisplayTrail);
  EXPECT_EQ(BallTrail().Ref(), Trails().currrentPlayerTrail);
}

// Numbers no box carries: 5 and every number outside 0-5 make the sixth trail.
TEST_F(ShopsTest, TrailNumbersPastTheLastAndBelowTheFirstMakeTheSixthTrail) {
  Start();
  for (int trailNr : {5, 6, 99, -1}) {
    Trails().ChangeTrail(trailNr);
    // Lets the previous trail go first; until then the lookup by position would return the trail
    // of the round before.
    ASSERT_TRUE(game.Run("frames 1"));
    EXPECT_EQ(DisplayTrail().Name(), "CometTrail") << trailNr;
    EXPECT_EQ(BallTrail().Name(), "CometTrail") << trailNr;
  }
}

// ---- Choices carried across scenes ---------------------------------------------------------------

TEST_F(ShopsTest, TheChosenColourAndTrailArePresentAfterAReloadAndOnTheNextLevel) {
  Start("pref set Coins 1000\n");
  Colors().ActivateUnlockScreen(6);
  Colors().Unlock();
  Trails().ActivateUnlockScreen(1);
  Trails().UnlockTrail();
  // Needed for the trail: its number is stored only when its box opens after half a second. A load
  // before that would keep the purchase but lose the choice.
  ASSERT_TRUE(game.Run("wait 0.6"));
  const Color yellow = GameValues::GetColorFromNumber(6);
  // The same level is loaded again first, then another one, so the choices must come from the
  // store and not from objects that survived.
  for (const char* scene : {kLevel, "2"}) {
    GetEngine().LoadSceneNow(scene);
    // The first frame sets up the shops and swaps the trails, and the trails placed in the scene
    // are gone at its end.
    ASSERT_TRUE(game.Run("frames 2"));
    EXPECT_TRUE(ToggleOf(ColorBox(6)).IsOn()) << scene;
    EXPECT_TRUE(ToggleOf(TrailBox(1)).IsOn()) << scene;
    EXPECT_TRUE(IsOpen(ColorBox(6)) && IsOpen(TrailBox(1))) << scene;
    EXPECT_EQ(game.ComponentAt<SpriteRenderer>("/Player/PlayerSprite").GetColor(), yellow) << scene;
    EXPECT_EQ(DisplayBall().Get<SpriteRenderer>()->GetColor(), yellow) << scene;
    EXPECT_EQ(BallTrail().Name(), "SparksTrail") << scene;
    EXPECT_EQ(DisplayTrail().Name(), "SparksTrail") << scene;
    EXPECT_TRUE(SameRgb(TrailColor(BallTrail()), yellow)) << scene;
  }
}

// ---- Purchases the player cannot make twice -------------------------------------------------------

TEST_F(ShopsTest, AConfirmationPressedAgainWhileTheScreenDisappearsBuysNothingMore) {
  Start("pref set Coins 500\n");
  Colors().ActivateUnlockScreen(3);
  Colors().Unlock();
  Colors().Unlock();
  // 500 less a single 75; a second payment would leave 350.
  EXPECT_EQ(Store().GetInt("Coins"), 425);
  // The lock of a colour just bought is still there for half a second: pressing it offers nothing.
  Colors().ActivateUnlockScreen(3);
  // Longer than the 0.15 s the screen takes to disappear, so a screen still active here was opened
  // again by the press above.
  ASSERT_TRUE(game.Run("wait 0.2"));
  EXPECT_FALSE(Colors().unlockScreen->IsActiveSelf());
  Colors().Unlock();
  Trails().ActivateUnlockScreen(2);
  Trails().UnlockTrail();
  Trails().UnlockTrail();
  // 425 less one trail at 225. The two extra colour confirmations and the repeated trail
  // confirmation cost nothing.
  EXPECT_EQ(Store().GetInt("Coins"), 200);
}

TEST_F(ShopsTest, TheBackKeyClosesAnOpenUnlockScreenThroughTheMenu) {
  Start("pref set Coins 300\n");
  GoToShops();
  Click(LockOf(ColorBox(4)));
  ASSERT_TRUE(Colors().unlockScreen->IsActiveSelf());
  ASSERT_TRUE(game.Run("key escape\nwait 0.2"));
  EXPECT_FALSE(Colors().unlockScreen->IsActiveSelf());
  // Backing out pays nothing, and the untouched 300 coins are enough for the trail screen opened
  // next, which needs 225.
  EXPECT_EQ(Store().GetInt("Coins"), 300);
  Click(LockOf(TrailBox(1)));
  ASSERT_TRUE(Trails().unlockScreen->IsActiveSelf());
  ASSERT_TRUE(game.Run("key escape\nwait 0.2"));
  EXPECT_FALSE(Trails().unlockScreen->IsActiveSelf());
}

// ---- Stored values the game never writes ---------------------------------------------------------

struct StoredCase {
  const char* name;
  std::string prefs;
  std::string openColors;  // "1" where a colour box is open
  int colorOn;             // the colour box switched on
  // Written like openColors, with six characters for the six trail boxes. The test indexes both
  // texts by box, so they must not be shorter than the number of boxes.
  std::string openTrails;
  int trailOn;
};

// Takes the helpers of ShopsTest and adds the parameter, so each stored case runs in a new game.
class StoredValues : public ShopsTest, public ::testing::WithParamInterface<StoredCase> {};

// Any character but "1" is locked; texts of another length set up the boxes they reach; a chosen
// number that names no box, or a text where a number belongs, chooses the first item, as if nothing
// were stored; the choice is then stored back as the game writes it.
TEST_P(StoredValues, SetUpEveryBoxByTheStoresRuleOrAsIfNothingWereStored) {
  const StoredCase& c = GetParam();
  Start(c.prefs);
  ASSERT_TRUE(game.Run("frames 1"));
  for (int i = 0; i < 8; ++i) {
    // Open and chosen are checked apart because they are independent: in "ChosenButLocked" colour
    // 6 is switched on and worn while only box 0 is open.
    EXPECT_EQ(IsOpen(ColorBox(i)), c.openColors[static_cast<std::size_t>(i)] == '1') << "colour " << i;
    EXPECT_EQ(ToggleOf(ColorBox(i)).IsOn(), i == c.colorOn) << "colour " << i;
  }
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(IsOpen(TrailBox(i)), c.openTrails[static_cast<std::size_t>(i)] == '1') << "trail " << i;
    EXPECT_EQ(ToggleOf(TrailBox(i)).IsOn(), i == c.trailOn) << "trail " << i;
  }
  // Out-of-range numbers and texts must have been overwritten: a stored 8 or "5" for the colour
  // reads back as 0.
  EXPECT_EQ(Store().GetInt("PlayerColor", -1), c.colorOn);
  EXPECT_EQ(Store().GetInt("PlayerTrail", -1), c.trailOn);
  // The level wears the chosen colour, however the scene orders the shop before the goal and the ball.
  const Color color = GameValues::GetColorFromNumber(c.colorOn);
  EXPECT_EQ(game.ComponentAt<SpriteRenderer>("/Player/PlayerSprite").GetColor(), color);
  const Goal& goal = game.ComponentAt<Goal>("/Goal");
  EXPECT_EQ(goal.playerColor, color);
  EXPECT_TRUE(
      SameRgb(goal.expandingCircle->Get<ParticleEmitter>()->colorOverLifetime.ColorKeys()[0].color, color));
  // The same lighter shade as on a recoloured trail: 0.1 more on each channel, with 1 as the
  // limit.
  const auto lighter = [](float channel) { return std::min(channel + 0.1f, 1.0f); };
  const Color light{lighter(color.r), lighter(color.g), lighter(color.b), 1};
  EXPECT_TRUE(SameRgb(TrailColor(*Ball().Child(0)->Child(0)), light)) << "the ball's obstacle burst";
}

// The expected texts follow character by character: "1x1?1 01" opens boxes 0, 2, 4 and 7, giving
// "10101001". In "Short", "11" reaches two boxes and the other six stay locked. In "Long", trail 0
// is locked by its "0" and is still the chosen one.
INSTANTIATE_TEST_SUITE_P(
    Cases, StoredValues,
    ::testing::Values(
        StoredCase{"Short",
                   "pref set LockedColors \"11\"\npref set LockedTrails \"1\"\npref set PlayerColor 1\n",
                   "11000000", 1, "100000", 0},
        StoredCase{"Long", "pref set LockedColors \"1111111111111\"\npref set LockedTrails \"0011111111\"\n",
                   "11111111", 0, "001111", 0},
        StoredCase{
            "OtherCharacters",
            "pref set LockedColors \"1x1?1 01\"\npref set LockedTrails \"yes1-1\"\npref set PlayerTrail 3\n",
            "10101001", 0, "000101", 3},
        StoredCase{"Empty", "pref set LockedColors \"\"\npref set LockedTrails \"\"\n", "00000000", 0,
                   "000000", 0},
        StoredCase{"ChosenOutOfRange", "pref set PlayerColor 8\npref set PlayerTrail -1\n", "10000000", 0,
                   "100000", 0},
        StoredCase{"ChosenFarOutOfRange",
                   "pref set PlayerColor -2147483648\npref set PlayerTrail 2147483647\n", "10000000", 0,
                   "100000", 0},
        StoredCase{"ChosenAsText", "pref set PlayerColor \"5\"\npref set PlayerTrail \"two\"\n", "10000000",
                   0, "100000", 0},
        StoredCase{"ChosenButLocked", "pref set PlayerColor 6\npref set PlayerTrail 4\n", "10000000", 6,
                   "100000", 4}),
    [](const auto& info) { return std::string(info.param.name); });

// Negative and extreme balances: nothing is offered, nothing is paid, nothing wraps around.
TEST_F(ShopsTest, NegativeOrExtremeCoinsOfferNothing) {
  // The second balance is the smallest int. Taking 75 from it does not fit, and wrapped around it
  // would be 2147483573, a fortune; the price must be compared without such a subtraction.
  for (const char* coins : {"-5", "-2147483648"}) {
    Scenario fresh{SessionOptions{.firstScene = kLevel}};
    ASSERT_TRUE(fresh.Run(std::string("pref set Coins ") + coins + "\nframes 1"));
    auto& colors = *fresh.GetEngine().FindComponent<PlayerColorsHandler>();
    auto& trails = *fresh.GetEngine().FindComponent<PlayerTrailsHandler>();
    colors.ActivateUnlockScreen(1);
    trails.ActivateUnlockScreen(1);
    // Confirmed although no screen opened: without an offer these calls must leave the balance
    // alone.
    colors.Unlock();
    trails.UnlockTrail();
    EXPECT_FALSE(colors.unlockScreen->IsActiveSelf()) << coins;
    EXPECT_FALSE(trails.unlockScreen->IsActiveSelf()) << coins;
    EXPECT_EQ(fresh.Driver().Session().Store().GetInt("Coins"), std::stoi(coins));
  }
  Scenario rich{SessionOptions{.firstScene = kLevel}};
  // The largest int: adding anything to it would overflow, while an ordinary purchase must still
  // take exactly 75.
  ASSERT_TRUE(rich.Run("pref set Coins 2147483647\nframes 1"));
  auto& colors = *rich.GetEngine().FindComponent<PlayerColorsHandler>();
  colors.ActivateUnlockScreen(7);
  colors.Unlock();
  EXPECT_EQ(rich.Driver().Session().Store().GetInt("Coins"), INT_MAX - 75);
}

}  // namespace
}  // namespace ink::scenario
