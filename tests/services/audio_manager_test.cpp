// The sound manager in the real scenes: named sounds in the trace, random pitch, star-hit overlap,
// the sound switch, missing names, delayed plays across scene loads, the single instance, and a
// game with no sound output at all.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "core/game_values.hpp"
#include "platform/audio/audio_system.hpp"
#include "platform/store/pref_store.hpp"
#include "scenario/scenario.hpp"
#include "services/audio_manager.hpp"
#include "support/shot_script.hpp"
#include "support/test_engine.hpp"

namespace ink::scenario {
namespace {

// Every sound the game plays, by the part that plays it.
const std::vector<std::string> kGameSounds = {
    "Shoot",    "Bounce",      "StarHit",     "LoadingShockwave",  "Shockwave",
    "WinCoins", "WinCoinsBig", "BuyFromShop", "EasterEggShockwave"};

// The tests call the manager directly and judge it by the session's trace, by the state of each
// record's source and by the warnings picked out here. A warning counts only when its text starts
// like one of the sound layer's. The function stands outside the fixture because the child process
// at the end has no fixture but needs it as well.
std::vector<std::string> SoundWarnings(const Scenario& game) {
  std::vector<std::string> out;
  for (const TraceRecord& r : game.Events("log")) {
    const std::string message = r["message"];
    const bool isSound = message.starts_with("Sound: ") || message.starts_with("AudioSource ") ||
                         message.starts_with("No sound");
    if (r["level"] == "warning" && isSound) {
      out.push_back(message);
    }
  }
  return out;
}

// One "sound" trace record with its fields given fixed types. The op is "play", "oneshot" or
// "stop", so a list of these holds stops as well as starts; t is on the engine's clock.
struct Played {
  std::string name, op;
  float pitch, volume;
  double t;
};

class AudioManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(game.Run("frames 1"));  // the manager's first frame: the sound switch is applied
  }

  // Throws on a missing manager because gtest's ASSERT macros can only be used in functions
  // returning void, and this one returns a reference.
  AudioManager& Manager() {
    AudioManager* manager = AudioManager::Instance(game.GetEngine());
    if (manager == nullptr) {
      throw std::runtime_error("no sound manager");
    }
    return *manager;
  }
  // Takes the first record of that name, as the manager's own lookup must. The reference points
  // into the manager's vector: changes reach the live record, and adding a record may leave it
  // dangling.
  Sound& Record(const std::string& name) {
    for (Sound& sound : Manager().sounds) {
      if (sound.name == name) {
        return sound;
      }
    }
    throw std::runtime_error("no record " + name);
  }
  std::vector<Played> Sounds() const {
    std::vector<Played> out;
    for (const TraceRecord& r : game.Events("sound")) {
      out.push_back({r["name"], r["op"], r["pitch"], r["volume"], r["t"]});
    }
    return out;
  }
  // The warnings of the sound layer (other parts of the level may warn about their own things).
  std::vector<std::string> Warnings() const { return SoundWarnings(game); }

  Scenario game;
};

TEST_F(AudioManagerTest, EveryGameSoundHasAClipAndPlaysWithItsRecordsPitchAndVolume) {
  for (const std::string& name : kGameSounds) {
    // No frame runs between the calls, so the sounds are all still playing below and record i in
    // the trace belongs to name i in the list.
    Manager().Play(name);
  }
  const std::vector<Played> played = Sounds();
  ASSERT_EQ(played.size(), kGameSounds.size());
  for (std::size_t i = 0; i < played.size(); ++i) {
    const Sound& record = Record(kGameSounds[i]);
    EXPECT_EQ(played[i].name, kGameSounds[i]);
    EXPECT_EQ(played[i].op, "play");
    EXPECT_EQ(played[i].pitch, record.pitch);
    EXPECT_EQ(played[i].volume, record.volume);
    EXPECT_GT(record.volume, 0.2f);
    EXPECT_LE(record.volume, 1.0f);
    EXPECT_TRUE(record.source->IsPlaying()) << record.name;
  }
  // The message is built only when the check fails, that is when there is a first warning to show;
  // front() on an empty list would be undefined.
  EXPECT_TRUE(Warnings().empty()) << Warnings().front();
  EXPECT_GT(game.GetEngine().Get<AudioSystem>().Device().PlayingVoiceCount(), 0)
      << "the null output mixes them";
}

TEST_F(AudioManagerTest, TheShotPlaysShoot) {
  ASSERT_TRUE(game.Run("wait 1.1\n" + support::ShotAt(60) + "expect sound Shoot"));
  const std::vector<Played> played = Sounds();
  ASSERT_EQ(played.size(), 1u);
  EXPECT_EQ(played[0].op, "play");
  EXPECT_EQ(played[0].volume, Record("Shoot").volume);
}

TEST_F(AudioManagerTest, StopAndPlayAgainRestartTheSound) {
  AudioSource& source = *Record("Shockwave").source;  // 0.9 s
  Manager().Play("Shockwave");
  ASSERT_TRUE(game.Run("wait 0.5"));
  Manager().Play("Shockwave");  // from the beginning again
  // By now 1.1 s have passed since the first play, longer than the 0.9 s clip, but only 0.6 s
  // since the second. The source can still be playing only if the second call started it from the
  // beginning.
  ASSERT_TRUE(game.Run("wait 0.6"));
  EXPECT_TRUE(source.IsPlaying());
  Manager().Stop("Shockwave");
  EXPECT_FALSE(source.IsPlaying());
  const std::vector<Played> played = Sounds();
  ASSERT_EQ(played.size(), 3u);
  EXPECT_EQ(played[2].op, "stop");
  EXPECT_EQ(played[2].name, "Shockwave");
}

TEST_F(AudioManagerTest, RandomPitchStaysInItsRangeAndLeavesTheRecordsPitch) {
  std::set<float> pitches;
  for (int i = 0; i < 300; ++i) {
    Manager().PlayRndPitch("Bounce");
  }
  for (const Played& p : Sounds()) {
    EXPECT_GE(p.pitch, 1.0f);
    EXPECT_LE(p.pitch, 1.4f);
    pitches.insert(p.pitch);
  }
  // The set drops repeated values, so its size shows the spread. The two limits below ask for a
  // pitch in the lowest and the highest eighth of the range (0.05 of 0.4), which 300 uniform draws
  // practically cannot miss.
  EXPECT_GT(pitches.size(), 250u) << "uniformly spread, not one value";
  EXPECT_LT(*pitches.begin(), 1.05f);
  EXPECT_GT(*pitches.rbegin(), 1.35f);
  EXPECT_EQ(Record("Bounce").pitch, 1.0f) << "the record keeps its pitch";
  Manager().Play("Bounce");
  EXPECT_EQ(Sounds().back().pitch, 1.0f) << "an ordinary play is at the record's pitch again";
}

TEST_F(AudioManagerTest, StarHitsInOneFrameAllSoundOverEachOther) {
  AudioDevice& output = game.GetEngine().Get<AudioSystem>().Device();
  const int before = output.PlayingVoiceCount();
  // A pitch set by hand on the source shows whether a star hit touches it: the trace must carry
  // 1.2 for each hit.
  Record("StarHit").source->SetPitch(1.2f);
  for (int i = 0; i < 3; ++i) {
    Manager().PlayStarHit();
  }
  const std::vector<Played> played = Sounds();
  ASSERT_EQ(played.size(), 3u);
  for (const Played& p : played) {
    EXPECT_EQ(p.name, "StarHit");
    EXPECT_EQ(p.op, "oneshot");
    EXPECT_EQ(p.pitch, 1.2f) << "the player's pitch is left as it is";
  }
  // Restarting the one source would add at most one voice; three more mean that each hit got its
  // own.
  EXPECT_EQ(output.PlayingVoiceCount(), before + 3) << "none cut off another";
}

TEST_F(AudioManagerTest, TheSoundSwitchMutesAndRestoresEveryPlayer) {
  struct Case {
    const char* stored;
    bool isOn;
  };
  // Only a stored 1 means on; 2 and -1 count as off like 0. The order also takes the switch from
  // off to on, so the volumes have to come back from the records after being set to 0.
  for (const Case c : {Case{"0", false}, Case{"1", true}, Case{"2", false}, Case{"-1", false}}) {
    SCOPED_TRACE(c.stored);
    ASSERT_TRUE(game.Run(std::string("pref set Sound ") + c.stored + "\n"));
    Manager().SetSoundOnOrOff();
    for (const Sound& sound : Manager().sounds) {
      EXPECT_EQ(sound.source->Volume(), c.isOn ? sound.volume : 0) << sound.name;
    }
  }
  // Muted, a sound still plays (silently); switched back on, it is heard at once at its volume.
  ASSERT_TRUE(game.Run("pref set Sound 0\n"));
  Manager().SetSoundOnOrOff();
  Manager().Play("LoadingShockwave");
  EXPECT_EQ(Sounds().back().volume, 0);
  // Half a second into a 2 s clip the sound is still running, so it can become audible without a
  // new play.
  ASSERT_TRUE(game.Run("wait 0.5\npref set Sound 1\n"));
  Manager().SetSoundOnOrOff();
  const AudioSource& source = *Record("LoadingShockwave").source;
  EXPECT_TRUE(source.IsPlaying());
  EXPECT_EQ(source.Volume(), Record("LoadingShockwave").volume);
  EXPECT_EQ(Sounds().size(), 1u) << "nothing started or stopped";
}

TEST(AudioManagerStartTest, AStoredSwitchOffSilencesEverySoundFromTheStart) {
  Scenario game;
  // The fixture is not used here because its SetUp already runs the manager's first frame, which
  // would be before the switch is stored.
  ASSERT_TRUE(game.Run("pref set Sound 0\nframes 1"));  // stored before the manager's first frame
  AudioManager::Instance(game.GetEngine())->Play("Shoot");
  const std::vector<TraceRecord> played = game.Events("sound");
  ASSERT_EQ(played.size(), 1u);
  EXPECT_EQ(played[0]["volume"], 0);
}

TEST_F(AudioManagerTest, ANameNoRecordCarriesIsWarnedAboutAndNothingElse) {
  Manager().Play("Nope");
  Manager().Stop("Nope");
  Manager().PlayRndPitch("Nope");
  // A delayed play warns as well; waiting 0.3 s, past its 0.1 s, shows that no second warning or
  // sound comes when it falls due.
  Manager().PlayWithDelay("Nope", 0.1f);
  Manager().Play("shoot");  // names are compared exactly
  ASSERT_TRUE(game.Run("wait 0.3"));
  EXPECT_EQ(Warnings(), (std::vector<std::string>{"Sound: Nope not found!", "Sound: Nope not found!",
                                                  "Sound: Nope not found!", "Sound: Nope not found!",
                                                  "Sound: shoot not found!"}));
  EXPECT_TRUE(Sounds().empty());
}

TEST_F(AudioManagerTest, ADelayedPlayComesOnTimeEvenAcrossASceneLoad) {
  const double requested = game.GetEngine().Time();
  Manager().PlayWithDelay("BuyFromShop", 0.6f);
  Manager().PlayWithDelay("BuyFromShop", 0.6f);
  // Two equal delays and a longer one must give three plays, so a pending play is neither replaced
  // by the next nor merged with it.
  Manager().PlayWithDelay("BuyFromShop", 1.0f);
  Record("BuyFromShop").source->SetPitch(1.3f);  // a delayed play is at the record's pitch
  EXPECT_TRUE(Sounds().empty());
  game.GetEngine().LoadScene("1");
  ASSERT_TRUE(game.Run("frames 1\nexpect scene 1\nwait 1.2"));
  const std::vector<Played> played = Sounds();
  ASSERT_EQ(played.size(), 3u) << "each pending play plays";
  for (std::size_t i = 0; i < played.size(); ++i) {
    EXPECT_EQ(played[i].name, "BuyFromShop");
    EXPECT_EQ(played[i].pitch, 1.0f);
    // Plays start on frame boundaries, so each may come up to one frame (1/60 s) off its due time;
    // the small extra absorbs rounding.
    EXPECT_NEAR(played[i].t - requested, i < 2 ? 0.6 : 1.0, 1 / 60.0 + 1e-6);
  }
}

TEST_F(AudioManagerTest, TheFirstManagerOutlivesSceneLoadsAndLaterCopiesRemoveThemselves) {
  AudioManager* first = &Manager();
  Manager().Play("LoadingShockwave");  // 2 s
  for (const char* scene : {"1", "2", "GameOverScene", "0"}) {
    SCOPED_TRACE(scene);
    game.GetEngine().LoadScene(scene);
    ASSERT_TRUE(game.Run(std::string("frames 2\nexpect scene ") + scene));
    EXPECT_EQ(AudioManager::Instance(game.GetEngine()), first);
    EXPECT_EQ(game.GetEngine().FindComponents<AudioManager>().size(), 1u) << "the scene's own copy is gone";
  }
  EXPECT_TRUE(first->sounds.front().source != nullptr);
  // Four loads of two frames each take about 0.13 s, far less than the 2 s clip, so a silent
  // source would mean that a load cut it off.
  EXPECT_TRUE(Record("LoadingShockwave").source->IsPlaying()) << "still sounding after four loads";
  EXPECT_EQ(Sounds().size(), 1u) << "nothing stopped it";
}

TEST(AudioManagerInstanceTest, TwoSessionsSideBySideEachReachTheirOwnManagerAndState) {
  Scenario first;
  Scenario second(SessionOptions{.firstScene = "1"});
  ASSERT_TRUE(first.Run("frames 1"));
  ASSERT_TRUE(second.Run("frames 1"));
  AudioManager* firstManager = AudioManager::Instance(first.GetEngine());
  AudioManager* secondManager = AudioManager::Instance(second.GetEngine());
  ASSERT_NE(firstManager, nullptr);
  ASSERT_NE(secondManager, nullptr);
  EXPECT_NE(firstManager, secondManager) << "each session has its own manager";
  EXPECT_EQ(&firstManager->GetEngine(), &first.GetEngine());

  secondManager->Play("Shoot");
  GameValues::Of(second.GetEngine()).menuIsUp = true;
  ASSERT_TRUE(first.Run("frames 1"));
  ASSERT_TRUE(second.Run("frames 1"));
  EXPECT_TRUE(first.Events("sound").empty()) << "a play in one session is not heard in the other";
  EXPECT_EQ(second.Events("sound").size(), 1u);
  EXPECT_FALSE(GameValues::Of(first.GetEngine()).menuIsUp);
  EXPECT_TRUE(GameValues::Of(second.GetEngine()).menuIsUp);

  first.GetEngine().LoadScene("2");
  ASSERT_TRUE(first.Run("frames 2\nexpect scene 2"));
  EXPECT_EQ(AudioManager::Instance(first.GetEngine()), firstManager) << "kept across the load";
  EXPECT_EQ(AudioManager::Instance(second.GetEngine()), secondManager);
}

TEST(AudioManagerInstanceTest, AnEngineWithoutAManagerHasNone) {
  TestEngine engine{EngineDef{}};
  EXPECT_EQ(AudioManager::Instance(engine), nullptr);
}

TEST(AudioManagerDataTest, RecordsNamedTwiceOnlyTheFirstPlays) {
  Scenario game;
  ASSERT_TRUE(game.Run("frames 1"));
  AudioManager& manager = *AudioManager::Instance(game.GetEngine());
  // A second "Shoot" record, at another pitch, after the first.
  Sound copy = manager.sounds.front();
  ASSERT_EQ(copy.name, "Shoot");
  // The different pitch tells the records apart in the trace: 1.0 is the first, 0.5 would be the
  // copy.
  copy.pitch = 0.5f;
  manager.sounds.push_back(copy);
  manager.Play("Shoot");
  manager.Stop("Shoot");
  const std::vector<TraceRecord> played = game.Events("sound");
  ASSERT_EQ(played.size(), 2u);
  EXPECT_EQ(played[0]["pitch"], 1.0f);
}

// Runs in a child process, where the output is chosen afresh: a driver that does not exist leaves
// the game without sound. Exits 0 when the game played on silently with exactly one warning.
[[noreturn]] void PlayWithoutOutput() {
  // Has to come before the Scenario, since OpenAL Soft reads this variable when it starts up and
  // picks its output driver then.
  setenv("ALSOFT_DRIVERS", "no-such-driver", 1);
  Scenario game;
  const bool ran = static_cast<bool>(game.Run("frames 1\nwait 1.1\n" + support::ShotAt(60) + "wait 0.5"));
  AudioManager::Instance(game.GetEngine())->Play("Bounce");
  AudioManager::Instance(game.GetEngine())->PlayStarHit();
  AudioManager::Instance(game.GetEngine())->Play("Shockwave");
  const std::vector<std::string> warnings = SoundWarnings(game);
  for (const std::string& warning : warnings) {
    std::fprintf(stderr, "warning: %s\n", warning.c_str());
  }
  // The four are the scripted shot and the three direct plays; sounds are traced even though no
  // output exists.
  const std::size_t sounds = game.Events("sound").size();
  std::fprintf(stderr, "ran %d, %zu sounds, %zu warnings\n", ran ? 1 : 0, sounds, warnings.size());
  std::exit(ran && sounds == 4 && warnings.size() == 1 ? 0 : 1);
}

TEST(AudioManagerNoOutputTest, WithoutASoundDeviceTheGameRunsSilentWithOneWarning) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");  // the child starts afresh, with no output chosen yet
  // The exit code and the text on the child's stderr must both match; the text also pins down
  // which warning was the single one.
  EXPECT_EXIT(
      PlayWithoutOutput(), ::testing::ExitedWithCode(0),
      "warning: No sound output could be opened: the game runs without sound\n.*4 sounds, 1 warnings");
}

}  // namespace
}  // namespace ink::scenario
