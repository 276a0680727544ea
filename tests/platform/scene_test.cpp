/*
 * Checks the scene engine from outside: the order of component hooks, lookups, deferred
 * destruction, handles and scene loads. Recorders write their hooks as "name.Hook" lines to one
 * shared log, and their callbacks let a test act from inside a running hook. Some calls, such as
 * activation, log at once, while others, such as destruction, take effect when Frames reaches the
 * end of a frame. Tests therefore often check twice, right after the call and again after a frame.
 * The lookup and scene load fixtures build on the same base and add a fixed object tree or a set
 * of named scenes.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/scene/engine.hpp"
#include "platform/scene/scene_object.hpp"
#include "scene_test_support.hpp"

namespace ink::test {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

// A component that only marks its object, for lookups by type.
class Marker : public Component {};

class SceneTest : public ::testing::Test, public EngineFixture {
 protected:
  // A detached object carrying a Recorder, for building trees before they are attached.
  std::unique_ptr<SceneObject> Detached(const std::string& name, bool isActive = true) {
    auto object = engine.NewObject(name);
    // Set before the object is attached, so an inactive one enters the scene without running its
    // Create or Enable hooks.
    object->SetActive(isActive);
    object->Add<Recorder>(log, name);
    return object;
  }
};

// ---- Lifecycle -------------------------------------------------------------------------------------

TEST_F(SceneTest, AttachedRootsAllCreateBeforeAnyStartAndStartBeforeUpdate) {
  auto a = Detached("A");
  a->Add<Recorder>(log, "A+");
  engine.Attach(Detached("A1"), a.get());  // under a detached parent: waits for it
  EXPECT_THAT(log, IsEmpty());
  std::vector<std::unique_ptr<SceneObject>> roots;
  roots.push_back(std::move(a));
  roots.push_back(Detached("B"));
  // Both roots go in with a single call, which is what lets their hooks run as one group.
  engine.Attach(std::move(roots));

  // Object by object: its creation steps, then its enables.
  EXPECT_THAT(log, ElementsAre("A.Create", "A+.Create", "A.Enable", "A+.Enable", "A1.Create", "A1.Enable",
                               "B.Create", "B.Enable"));
  log.clear();
  Frames(1);
  // Start runs for the whole scene before the first Update, so an Update may rely on objects later
  // in the order having started. Within both passes a parent comes before its child, and
  // components follow the order in which they were added.
  EXPECT_THAT(log, ElementsAre("A.Start", "A+.Start", "A1.Start", "B.Start", "A.Update", "A+.Update",
                               "A1.Update", "B.Update"));
  log.clear();
  Frames(1);
  EXPECT_THAT(log, ElementsAre("A.Update", "A+.Update", "A1.Update", "B.Update"));
}

TEST_F(SceneTest, CreationStepFindsObjectsAttachedWithIt) {
  auto first = Detached("First");
  SceneObject* foundSecond = nullptr;
  SceneObject* foundChild = nullptr;
  // The hook belongs to the first root and looks for the second, whose own creation steps have not
  // run yet.
  first->Get<Recorder>()->onCreate = [&] {
    foundSecond = engine.Find("Second");
    foundChild = engine.Find("SecondChild");
  };
  auto second = Detached("Second");
  engine.Attach(Detached("SecondChild"), second.get());
  // Kept for the comparison below, as the owning pointer is about to be moved away.
  SceneObject* secondPtr = second.get();
  std::vector<std::unique_ptr<SceneObject>> roots;
  roots.push_back(std::move(first));
  roots.push_back(std::move(second));
  engine.Attach(std::move(roots));

  // Finding it proves that all the roots are in the scene before the first Create hook runs.
  EXPECT_EQ(foundSecond, secondPtr);
  ASSERT_NE(foundChild, nullptr);
  EXPECT_EQ(foundChild->Parent(), secondPtr);
}

TEST_F(SceneTest, ComponentAddedAtRunTimeCreatesAtOnceAndStartsNextFrame) {
  Recorder& host = MakeRecorded("Host");
  Frames(1);
  log.clear();
  host.onUpdate = [&] {
    host.Object().Add<Recorder>(log, "Added");
    // Makes the callback act once; otherwise each frame would add another component.
    host.onUpdate = nullptr;
  };
  Frames(1);
  // Creation and enabling happen inside the Add call, but the new component gets neither Start nor
  // Update in the frame that added it.
  EXPECT_THAT(log, ElementsAre("Host.Update", "Added.Create", "Added.Enable"));
  log.clear();
  Frames(1);
  // The added component's Start precedes even the host's Update, as the starting pass comes before
  // the updates.
  EXPECT_THAT(log, ElementsAre("Added.Start", "Host.Update", "Added.Update"));
}

TEST_F(SceneTest, DisabledComponentStartsOnlyOnceEnabled) {
  auto object = engine.NewObject("Late");
  Recorder& late = object->Add<Recorder>(log, "Late");
  // Disabling from within Create comes before the enabling step, which is why the log below has no
  // Enable line.
  late.onCreate = [&] { late.SetEnabled(false); };
  engine.Attach(std::move(object));
  Frames(3);
  EXPECT_THAT(log, ElementsAre("Late.Create"));

  log.clear();
  late.SetEnabled(true);
  EXPECT_THAT(log, ElementsAre("Late.Enable"));
  Frames(1);
  EXPECT_THAT(log, ElementsAre("Late.Enable", "Late.Start", "Late.Update"));

  log.clear();
  late.SetEnabled(false);
  Frames(2);
  late.SetEnabled(true);
  Frames(1);
  // The two frames while disabled leave no line, and enabling again leads straight to Update
  // without a second Start.
  EXPECT_THAT(log, ElementsAre("Late.Disable", "Late.Enable", "Late.Update"));  // starts once only
}

TEST_F(SceneTest, InactiveObjectCreatesOnFirstActivationOnly) {
  SceneObject& parent = engine.CreateObject("Parent");
  Recorder& sleeper = MakeRecorded("Sleeper", &parent, /*isActive=*/false);
  Frames(2);
  EXPECT_THAT(log, IsEmpty());

  sleeper.Object().SetActive(true);
  // Activation runs the creation steps within the call, without waiting for a frame. An object
  // that has never been active has had no hooks at all.
  EXPECT_THAT(log, ElementsAre("Sleeper.Create", "Sleeper.Enable"));
  Frames(1);
  parent.SetActive(false);  // the child is inactive in the hierarchy now
  EXPECT_FALSE(sleeper.Object().IsActiveInHierarchy());
  Frames(1);
  parent.SetActive(true);
  Frames(1);
  // Turning the parent off and on reaches the child as Disable and Enable. Create and Start are
  // not repeated, and the frame run while the parent was inactive adds nothing.
  EXPECT_THAT(log, ElementsAre("Sleeper.Create", "Sleeper.Enable", "Sleeper.Start", "Sleeper.Update",
                               "Sleeper.Disable", "Sleeper.Enable", "Sleeper.Update"));
}

TEST_F(SceneTest, SetParentFollowsTheNewParentsActivity) {
  SceneObject& awake = engine.CreateObject("Awake");
  SceneObject& asleep = engine.CreateObject("Asleep");
  asleep.SetActive(false);
  Recorder& mover = MakeRecorded("Mover", &awake);
  Frames(1);
  log.clear();

  // The object's own active flag doesn't change here; its place under an inactive parent is what
  // disables it. The hook runs inside the call, so no frame is needed.
  mover.Object().SetParent(&asleep);
  EXPECT_THAT(log, ElementsAre("Mover.Disable"));
  mover.Object().SetParent(&awake);
  EXPECT_THAT(log, ElementsAre("Mover.Disable", "Mover.Enable"));
}

TEST_F(SceneTest, StepsThatCreateManyObjectsDoNotDisturbTheFrame) {
  Recorder& spawner = MakeRecorded("Spawner");
  Recorder& after = MakeRecorded("After");
  Frames(1);
  log.clear();
  spawner.onUpdate = [&] {
    for (int i = 0; i < 40; ++i) {  // enough to move the roots' and the children's storage
      MakeRecorded("Root" + std::to_string(i));
      MakeRecorded("Child" + std::to_string(i), &spawner.Object());
    }
    spawner.onUpdate = nullptr;
  };
  // This component comes later in the same frame's update, so it shows that objects made by an
  // earlier step can be found at once, before they have started.
  after.onUpdate = [&] { EXPECT_NE(engine.Find("Root39"), nullptr); };
  Frames(1);
  // The existing components all stepped; the new ones stepped not yet.
  EXPECT_EQ(std::count(log.begin(), log.end(), "After.Update"), 1);
  // New objects wait for the next frame even though they were added while the update was under
  // way.
  EXPECT_EQ(std::count(log.begin(), log.end(), "Root0.Update"), 0);
  log.clear();
  Frames(1);
  EXPECT_EQ(std::count(log.begin(), log.end(), "Root39.Start"), 1);
  // Checks the last child too, so that the pass after the growth covers the spawner's children as
  // well as the roots.
  EXPECT_EQ(std::count(log.begin(), log.end(), "Child39.Update"), 1);
}

// A subtree of components without a per-frame step is passed by once seen; every change that can
// bring a step into it brings it back into the update, in scene order.
TEST_F(SceneTest, SubtreesWithoutStepsAreSkippedUntilAStepComesBackIntoThem) {
  SceneObject& quiet = engine.CreateObject("Quiet");
  for (int i = 0; i < 3; ++i) {
    engine.CreateObject("Leaf" + std::to_string(i), &quiet).Add<Marker>();
  }
  MakeRecorded("After");
  // The middle leaf, with a quiet sibling on both sides.
  SceneObject& leaf = *quiet.Child(1);
  // The cases build on one another, so their order matters: each starts from the tree left by the
  // one before. "the leaf active again", for example, expects both Added and Child because two
  // earlier cases put them there.
  const struct {
    const char* what;
    std::function<void()> change;      // brings a step into the quiet subtree (or leaves it out)
    std::vector<std::string> updates;  // the frame after the change, then one more frame
  } cases[] = {
      {"nothing changed", [] {}, {"After.Update", "After.Update"}},
      {"a component with a step added",
       [&] { leaf.Add<Recorder>(log, "Added"); },
       {"Added.Update", "After.Update", "Added.Update", "After.Update"}},
      {"a child with a step attached",
       [&] { MakeRecorded("Child", &leaf); },
       {"Added.Update", "Child.Update", "After.Update", "Added.Update", "Child.Update", "After.Update"}},
      {"the leaf deactivated", [&] { leaf.SetActive(false); }, {"After.Update", "After.Update"}},
      {"the leaf active again",
       [&] { leaf.SetActive(true); },
       {"Added.Update", "Child.Update", "After.Update", "Added.Update", "Child.Update", "After.Update"}},
      {"the recorder disabled",
       [&] { leaf.Get<Recorder>()->SetEnabled(false); },
       {"Child.Update", "After.Update", "Child.Update", "After.Update"}},
      {"and enabled again",
       [&] { leaf.Get<Recorder>()->SetEnabled(true); },
       {"Added.Update", "Child.Update", "After.Update", "Added.Update", "Child.Update", "After.Update"}},
      {"the stepping child moved under another quiet object",
       [&] { leaf.FindChild("Child")->SetParent(quiet.Child(2)); },
       {"Added.Update", "Child.Update", "After.Update", "Added.Update", "Child.Update", "After.Update"}},
  };
  Frames(3);  // created, started, and seen without steps
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    c.change();
    // Cleared after the change, so hooks run by the change itself are not part of the comparison.
    log.clear();
    // The second frame catches a step that runs once after the change and is then wrongly skipped
    // again.
    Frames(2);
    // The first frame may also log Start lines, which this test doesn't compare.
    std::erase_if(log, [](const std::string& line) { return !line.ends_with(".Update"); });
    EXPECT_THAT(log, ElementsAreArray(c.updates));
  }
}

TEST_F(SceneTest, ApplicationPauseReachesActiveEnabledComponentsInSceneOrder) {
  Recorder& a = MakeRecorded("A");
  MakeRecorded("A1", &a.Object());
  Recorder& disabled = MakeRecorded("Disabled");
  disabled.SetEnabled(false);
  MakeRecorded("Inactive", nullptr, /*isActive=*/false);
  MakeRecorded("B");
  Frames(1);
  log.clear();

  engine.SetApplicationPaused(true);
  EXPECT_TRUE(engine.IsApplicationPaused());
  engine.SetApplicationPaused(true);  // no change, no hooks
  // Neither the disabled component nor the one on the inactive object is told, and a child follows
  // its parent.
  EXPECT_THAT(log, ElementsAre("A.Pause", "A1.Pause", "B.Pause"));

  log.clear();
  a.onPause = [&](bool) { engine.Destroy(a.Object()); };  // a hook may destroy: deferred
  engine.SetApplicationPaused(false);
  // A1 still gets its Resume although its parent was marked for destruction a moment earlier; the
  // pair goes at the end of the next frame.
  EXPECT_THAT(log, ElementsAre("A.Resume", "A1.Resume", "B.Resume"));
  Frames(1);
  EXPECT_EQ(engine.Find("A"), nullptr);
}

// ---- Lookups ---------------------------------------------------------------------------------------

class LookupTest : public SceneTest {
 protected:
  // /World (active)            tag Level
  //   /Player (active)         tag Player, Marker
  //   /Stars (active)
  //     /Star0, /Star1         tag Star, Marker on Star1
  //     /Star2 (inactive)      tag Star, Marker
  // /Shelf (inactive)
  //   /Player                  tag Player
  //   /Hidden (active self)    tag Star
  void SetUp() override {
    world = &engine.CreateObject("World");
    world->SetTag("Level");
    player = &engine.CreateObject("Player", world);
    player->SetTag("Player");
    player->Add<Marker>();
    SceneObject& stars = engine.CreateObject("Stars", world);
    for (int i = 0; i < 3; ++i) {
      SceneObject& star = engine.CreateObject("Star" + std::to_string(i), &stars);
      star.SetTag("Star");
      if (i > 0) {
        star.Add<Marker>();
      }
    }
    // Deactivated after its tag and Marker are set, so it would match the lookups if they ignored
    // activity.
    stars.Child(2)->SetActive(false);
    shelf = &engine.CreateObject("Shelf");
    shelf->SetActive(false);
    engine.CreateObject("Player", shelf).SetTag("Player");
    // Its own flag stays on; the inactive shelf above it is what hides it from lookups.
    engine.CreateObject("Hidden", shelf).SetTag("Star");
  }

  // Plain pointers into objects that the engine owns; they are good until the object in question
  // is removed.
  SceneObject* world = nullptr;
  SceneObject* player = nullptr;
  SceneObject* shelf = nullptr;
};

TEST_F(LookupTest, ByNameCountsActiveObjectsOnly) {
  // Two objects bear this name, but the one on the shelf is inactive, so the answer is the one in
  // the world.
  EXPECT_EQ(engine.Find("Player"), player);
  EXPECT_EQ(engine.Find("Hidden"), nullptr);  // active itself, but under an inactive parent
  EXPECT_EQ(engine.Find("Shelf"), nullptr);
  EXPECT_EQ(engine.Find("Star2"), nullptr);
  EXPECT_EQ(engine.Find("Nobody"), nullptr);
  player->SetActive(false);
  // With the active one switched off, the lookup gives null and does not fall back to its namesake
  // on the shelf.
  EXPECT_EQ(engine.Find("Player"), nullptr);
}

TEST_F(LookupTest, ByTagOneOrAllInSceneOrder) {
  EXPECT_EQ(engine.FindWithTag("Player"), player);
  const std::vector<SceneObject*> stars = engine.FindAllWithTag("Star");
  // Three objects under Stars and the one on the shelf carry the tag, and two of those four are
  // inactive.
  ASSERT_EQ(stars.size(), 2u);
  EXPECT_EQ(stars[0]->Name(), "Star0");
  EXPECT_EQ(stars[1]->Name(), "Star1");
  EXPECT_EQ(engine.FindWithTag("Wall"), nullptr);
  EXPECT_THAT(engine.FindAllWithTag("Wall"), IsEmpty());
  EXPECT_TRUE(world->CompareTag("Level"));
  // World and Player were given tags, which makes Stars the first active object in scene order
  // that still has the default.
  EXPECT_EQ(engine.FindWithTag("Untagged"), world->FindChild("Stars"));  // the default tag
}

TEST_F(LookupTest, ByComponentTypeOnActiveObjects) {
  // The player comes before the stars in scene order, so its Marker is the first found.
  EXPECT_EQ(&engine.FindComponent<Marker>()->Object(), player);
  const std::vector<Marker*> markers = engine.FindComponents<Marker>();
  // Star2 has a Marker too, but it is inactive.
  ASSERT_EQ(markers.size(), 2u);
  EXPECT_EQ(markers[1]->Object().Name(), "Star1");
  // This fixture's objects are made without Recorders, so the type has no match and the result is
  // null.
  EXPECT_EQ(engine.FindComponent<Recorder>(), nullptr);
}

TEST_F(LookupTest, ChildrenByIndexNameAndPath) {
  SceneObject* stars = world->FindChild("Stars");
  ASSERT_NE(stars, nullptr);
  EXPECT_EQ(stars->Parent(), world);
  EXPECT_EQ(stars->ChildCount(), 3u);
  EXPECT_EQ(stars->Child(1)->Name(), "Star1");
  // An index one past the last child gives null rather than being an error.
  EXPECT_EQ(stars->Child(3), nullptr);
  // The inactive child keeps its index and counts among the siblings.
  EXPECT_EQ(stars->Child(2)->SiblingIndex(), 2u);
  EXPECT_EQ(world->FindChild("Stars/Star2"), stars->Child(2));  // inactive objects count here
  EXPECT_EQ(world->FindChild("Stars/Star9"), nullptr);
  EXPECT_EQ(world->FindChild("Star0"), nullptr);  // direct children only, unless a path says more
  EXPECT_EQ(stars->Child(2)->Path(), "/World/Stars/Star2");
}

TEST_F(LookupTest, FindPathReachesInactiveObjects) {
  struct Case {
    const char* path;
    const char* expected;  // the found object's full path; null when none
  };
  // The leading slash is optional and the search begins at the roots. "/Shelf/Player" must not end
  // at the world's Player, and a path that goes on past an existing object finds nothing.
  const Case cases[] = {
      {"/World", "/World"},
      {"World/Stars/Star1", "/World/Stars/Star1"},
      {"/Shelf/Hidden", "/Shelf/Hidden"},
      {"/World/Stars/Star2", "/World/Stars/Star2"},
      {"/Shelf/Player", "/Shelf/Player"},
      {"/Nowhere", nullptr},
      {"/World/Nowhere", nullptr},
      {"/World/Stars/Star1/Deeper", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    SceneObject* found = engine.FindPath(c.path);
    if (c.expected == nullptr) {
      EXPECT_EQ(found, nullptr);
    } else {
      ASSERT_NE(found, nullptr);
      EXPECT_EQ(found->Path(), c.expected);
    }
  }
}

TEST_F(LookupTest, RemovedObjectsAreNotFound) {
  engine.Destroy(*player);
  EXPECT_EQ(engine.Find("Player"), player);  // still there until the end of the frame
  Frames(1);
  EXPECT_EQ(engine.Find("Player"), nullptr);
  EXPECT_EQ(engine.FindPath("/World/Player"), nullptr);
  EXPECT_EQ(engine.FindWithTag("Player"), nullptr);
  // With the player's Marker gone, the lookup moves on to the next active one in scene order.
  EXPECT_EQ(engine.FindComponent<Marker>()->Object().Name(), "Star1");
}

// ---- Destruction and handles -------------------------------------------------------------------------

TEST_F(SceneTest, DestroyRemovesAtTheEndOfTheFrame) {
  Recorder& doomed = MakeRecorded("Doomed");
  MakeRecorded("DoomedChild", &doomed.Object());
  Recorder& killer = MakeRecorded("Killer");
  Recorder& witness = MakeRecorded("Witness");
  // Handles are taken while the objects are alive, so that the end of the test can show them
  // turning empty.
  const ObjectRef doomedRef = doomed.Object().Ref();
  const ObjectRef childRef = doomed.Object().Child(0)->Ref();
  const Ref<Recorder> component = doomed.Object().GetRef<Recorder>();
  Frames(1);
  log.clear();

  killer.onUpdate = [&] {
    engine.Destroy(doomed.Object());
    killer.onUpdate = nullptr;
  };
  bool witnessSaw = false;
  // Runs after the killer in the same frame, so it shows that a doomed object can still be found
  // and its handle still holds.
  witness.onUpdate = [&] { witnessSaw = engine.Find("Doomed") != nullptr && doomedRef; };
  Frames(1);
  EXPECT_TRUE(witnessSaw);
  // The whole subtree is disabled before any of it is destroyed, parent first in both passes. Both
  // come after the last Update of the frame.
  EXPECT_THAT(log,
              ElementsAre("Doomed.Update", "DoomedChild.Update", "Killer.Update", "Witness.Update",
                          "Doomed.Disable", "DoomedChild.Disable", "Doomed.Destroy", "DoomedChild.Destroy"));
  EXPECT_FALSE(doomedRef);
  EXPECT_FALSE(childRef);
  EXPECT_EQ(component.Get(), nullptr);
  // Killer and Witness remain; the child was never a root.
  EXPECT_EQ(engine.Roots().size(), 2u);
}

TEST_F(SceneTest, DelayedDestroyFallsDueAfterItsGameTime) {
  Recorder& doomed = MakeRecorded("Doomed");
  const ObjectRef ref = doomed.Object().Ref();
  // Moves the clock on first, so the delay has to be measured from the call and not from time
  // zero.
  Frames(3);
  engine.Destroy(doomed.Object(), 0.5f);
  // 29 frames of 1/60 s make about 0.483 s, just short of the delay.
  Frames(29);
  EXPECT_TRUE(ref);
  Frames(1);  // 30 frames of 1/60 s
  EXPECT_FALSE(ref);
}

TEST_F(SceneTest, DelayedDestroyOfAChildWhoseParentWentFirst) {
  Recorder& parent = MakeRecorded("Parent");
  MakeRecorded("Child", &parent.Object());
  SceneObject& child = *parent.Object().Child(0);
  engine.Destroy(child, 0.5f);
  // A second request for the same child, so two are still pending when the parent goes.
  engine.Destroy(child, 0.25f);
  // Due first, after about 6 frames, and takes the child with it. The child's own requests then
  // fall due at 0.25 s and 0.5 s for an object that no longer exists, and must do nothing.
  engine.Destroy(parent.Object(), 0.1f);
  // One second of game time, beyond all three delays.
  Frames(60);
  EXPECT_EQ(std::count(log.begin(), log.end(), "Child.Destroy"), 1);
  EXPECT_EQ(std::count(log.begin(), log.end(), "Parent.Destroy"), 1);
  EXPECT_TRUE(engine.Roots().empty());
}

TEST_F(SceneTest, DestroyingParentAndChildInOneFrameInEitherOrder) {
  for (const bool childFirst : {true, false}) {
    SCOPED_TRACE(childFirst ? "child first" : "parent first");
    // Both passes count the same lines, so what the first pass logged has to go.
    log.clear();
    Recorder& parent = MakeRecorded("Parent");
    MakeRecorded("Child", &parent.Object());
    SceneObject& child = *parent.Object().Child(0);
    if (childFirst) {
      engine.Destroy(child);
    }
    engine.Destroy(parent.Object());
    if (!childFirst) {
      engine.Destroy(child);
    }
    Frames(1);
    // The child is doomed twice, by its own request and through its parent, yet its hook runs once
    // whichever request came first.
    EXPECT_EQ(std::count(log.begin(), log.end(), "Child.Destroy"), 1);
    EXPECT_TRUE(engine.Roots().empty());
  }
}

TEST_F(SceneTest, OnDestroyMayMakeAndDestroyObjects) {
  Recorder& doomed = MakeRecorded("Doomed");
  // Runs during the removal at the end of the frame, so it adds roots, and children of the dying
  // object, while the engine is taking objects out.
  doomed.onDestroy = [&] {
    for (int i = 0; i < 20; ++i) {
      MakeRecorded("Debris" + std::to_string(i));
      MakeRecorded("Inner" + std::to_string(i), &doomed.Object());  // goes with its parent
    }
    engine.Destroy(*engine.Find("Debris0"));  // next frame's removal
  };
  engine.Destroy(doomed.Object());
  Frames(1);
  // Doomed is gone and all 20 pieces of debris stand. Debris0 is still among them, because a
  // request made during the removal isn't served by that same removal.
  EXPECT_EQ(engine.Roots().size(), 20u);
  EXPECT_EQ(std::count(log.begin(), log.end(), "Inner19.Create"), 0);  // never alive under a dying parent
  Frames(1);
  // The following frame takes Debris0 away: 20 less 1.
  EXPECT_EQ(engine.Roots().size(), 19u);
  EXPECT_EQ(engine.Find("Debris0"), nullptr);
}

TEST_F(SceneTest, HandlesOutliveTheirObjectsAndMissReusedSlots) {
  SceneObject& first = engine.CreateObject("First");
  const ObjectRef firstRef = first.Ref();
  ASSERT_TRUE(firstRef);
  EXPECT_EQ(firstRef.Get(), &first);
  EXPECT_EQ(firstRef->Name(), "First");
  EXPECT_TRUE(firstRef == first.Ref());
  // A handle that was never given an object is empty.
  EXPECT_FALSE(ObjectRef());

  engine.Destroy(first);
  Frames(1);
  EXPECT_FALSE(firstRef);
  // Several objects are made so that a freed slot has a chance of being used again. The old handle
  // must neither come back to life nor equal the new object's handle.
  for (int i = 0; i < 5; ++i) {
    SceneObject& other = engine.CreateObject("Other");  // may reuse the freed slot
    EXPECT_FALSE(firstRef);
    EXPECT_FALSE(other.Ref() == firstRef);
  }
}

// ---- Scenes ----------------------------------------------------------------------------------------

class SceneLoadTest : public SceneTest {
 protected:
  void SetUp() override {
    engine.SetSceneSource(&source);
    // Adding a scene just stores its builder; the objects are made when that scene is loaded.
    source.Add("One", [this](Engine&) {
      Recorder& manager = MakeRecorded("Manager");
      MakeRecorded("ManagerChild", &manager.Object());
      engine.KeepAcrossLoads(*manager.Object().Child(0));  // keeps the whole root
      Recorder& level = MakeRecorded("Level1");
      // Makes an object while the old scene is being taken down, to see whether it slips through
      // into the next one.
      level.onDestroy = [this] { MakeRecorded("MadeInTeardown"); };
    });
    source.Add("Two", [this](Engine&) { MakeRecorded("Level2"); });
    source.Add("Three", [this](Engine&) { MakeRecorded("Level3"); });
  }

  CodeSceneSource source;
};

TEST_F(SceneLoadTest, KeptObjectsSurviveAndTheRestGoes) {
  engine.LoadSceneNow("One");
  EXPECT_EQ(engine.ActiveSceneName(), "One");
  EXPECT_EQ(engine.SceneCount(), 3);
  EXPECT_TRUE(engine.CanLoadScene("Two"));
  EXPECT_FALSE(engine.CanLoadScene("Four"));
  Frames(2);
  // Taken before the load, so that it later proves the very same object survived and not a new one
  // of that name.
  const ObjectRef manager = engine.Find("Manager")->Ref();
  EXPECT_TRUE(manager->IsKeptAcrossLoads());
  log.clear();

  // The request comes from an object of the scene to be replaced, so the load has to wait until
  // the frame's steps are over.
  engine.Find("Level1")->Get<Recorder>()->onUpdate = [this] { engine.LoadScene("Two"); };
  Frames(1);
  EXPECT_EQ(engine.ActiveSceneName(), "Two");
  EXPECT_THAT(capture.scenes, ElementsAre("One", "Two"));
  ASSERT_TRUE(manager);
  EXPECT_NE(manager->FindChild("ManagerChild"), nullptr);
  EXPECT_EQ(engine.FindPath("/Level1"), nullptr);
  EXPECT_EQ(engine.FindPath("/MadeInTeardown"), nullptr);  // made by the old scene, gone with it
  EXPECT_NE(engine.Find("Level2"), nullptr);
  EXPECT_EQ(std::count(log.begin(), log.end(), "Manager.Destroy"), 0);
  // Counted together with the line below: the level and the object its destroy hook made are both
  // properly destroyed, not merely dropped.
  EXPECT_EQ(std::count(log.begin(), log.end(), "Level1.Destroy"), 1);
  EXPECT_EQ(std::count(log.begin(), log.end(), "MadeInTeardown.Destroy"), 1);
  // Manager, which was kept, and Level2 from the new scene.
  EXPECT_EQ(engine.Roots().size(), 2u);
}

TEST_F(SceneLoadTest, DelayedDestroyOfAKeptObjectStillFallsDue) {
  engine.LoadSceneNow("One");
  SceneObject* manager = engine.Find("Manager");
  const ObjectRef ref = manager->Ref();
  // Due after 30 frames, with the scene load falling in between.
  engine.Destroy(*manager, 0.5f);
  Frames(10);
  engine.LoadScene("Two");
  Frames(10);
  // 20 frames have passed, 10 on each side of the request to load. The last 10 reach the 30, so
  // the load neither drops the request nor restarts its delay.
  EXPECT_TRUE(ref);
  Frames(10);
  EXPECT_FALSE(ref);
}

TEST_F(SceneLoadTest, LoadAskedForWhileLoadingWaitsForTheNextFrameEnd) {
  source.Add("Chain", [this](Engine&) {
    MakeRecorded("Chain");
    // Loading at once would tear down the scene that this builder is still filling.
    engine.LoadScene("Three");  // asked for while "Chain" is being built
  });
  engine.LoadSceneNow("One");
  engine.LoadScene("Chain");
  Frames(1);
  // The first frame ends with Chain in place; the request made by its builder is served at the end
  // of the second.
  EXPECT_EQ(engine.ActiveSceneName(), "Chain");
  Frames(1);
  EXPECT_EQ(engine.ActiveSceneName(), "Three");
  EXPECT_THAT(source.instantiated, ElementsAre("One", "Chain", "Three"));
}

TEST_F(SceneLoadTest, LoadNowFromInsideAStepWaitsForTheFrameEnd) {
  // Called outside a step, it loads before returning, so the lookup on the next line already finds
  // the object.
  engine.LoadSceneNow("Two");
  Recorder& level = *engine.Find("Level2")->Get<Recorder>();
  level.onUpdate = [&] {
    engine.LoadSceneNow("Three");
    EXPECT_EQ(level.Object().Name(), "Level2");  // the caller still exists
  };
  Frames(1);
  // By the end of the frame the load that was put off has been done.
  EXPECT_EQ(engine.ActiveSceneName(), "Three");
  EXPECT_NE(engine.Find("Level3"), nullptr);
}

TEST_F(SceneLoadTest, UnknownSceneIsLoggedAndTheSceneStays) {
  engine.LoadSceneNow("Two");
  engine.LoadScene("Nope");
  // The request is carried out, and here refused, at the end of this frame.
  Frames(1);
  // The refusal comes before the current scene is touched, so its name and objects stay as they
  // were.
  EXPECT_EQ(engine.ActiveSceneName(), "Two");
  EXPECT_NE(engine.Find("Level2"), nullptr);
  EXPECT_THAT(capture.lines,
              ElementsAre("error: Scene 'Nope' couldn't be loaded because it is not in the build"));
}

}  // namespace
}  // namespace ink::test
