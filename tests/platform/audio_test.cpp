// The sound layer: descriptions, the synthesiser, the clip library, audio players, and what the
// output really plays (recorded through OpenAL's wave back end in a child process).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/audio/audio_source.hpp"
#include "platform/audio/audio_system.hpp"
#include "platform/audio/clip_library.hpp"
#include "platform/audio/sound_description.hpp"
#include "platform/audio/synthesizer.hpp"
#include "platform/data/data_error.hpp"
#include "platform/data/object_reader.hpp"
#include "platform/scene/engine.hpp"
#include "platform/scene/scene_object.hpp"
#include "support/files.hpp"
#include "support/test_engine.hpp"
#include "support/trace_recorder.hpp"

namespace ink {
namespace {

using support::ReadFile;
using support::ScratchDir;
using support::TraceRecorder;

// The fixed step of the game clock, so a test's length in game time depends on its frame count and
// not on the machine's speed.
constexpr double kFrame = 1.0 / 60;

// Parses and reads a description in one go. Both steps get the name test.json, the prefix expected
// in the error messages below; a broken description makes this throw DataError.
SoundDescription Describe(const std::string& json) {
  return ReadSoundDescription(ParseJson(json, "test.json"), "Test", "test.json");
}

// Scales 16-bit samples so that 32767 becomes 1.0. The lowest possible sample, -32768, comes out
// just below -1.
std::vector<double> Levels(const AudioClip& clip) {
  std::vector<double> out(clip.samples.size());
  std::transform(clip.samples.begin(), clip.samples.end(), out.begin(),
                 [](std::int16_t s) { return s / 32767.0; });
  return out;
}

// Root mean square of the samples in a window given in seconds. The end is cut to the length of
// the clip, and an empty window gives 0, so a window lying past the end reads as silence.
double Rms(const std::vector<double>& x, double fromSeconds, double toSeconds) {
  const auto from = static_cast<std::size_t>(fromSeconds * kSampleRate);
  const auto to = std::min(x.size(), static_cast<std::size_t>(toSeconds * kSampleRate));
  double sum = 0;
  for (std::size_t i = from; i < to; ++i) {
    sum += x[i] * x[i];
  }
  return to > from ? std::sqrt(sum / static_cast<double>(to - from)) : 0;
}

// Counts sign changes between neighbouring samples, with 0 taken as positive. A plain tone changes
// sign twice per cycle, so the count measures its pitch: 441 Hz over 0.8 s gives about 706.
int ZeroCrossings(const std::vector<double>& x, double fromSeconds, double toSeconds) {
  const auto from = static_cast<std::size_t>(fromSeconds * kSampleRate);
  const auto to = std::min(x.size(), static_cast<std::size_t>(toSeconds * kSampleRate));
  int count = 0;
  // Starts one past the window's first sample because each step looks back at x[i - 1].
  for (std::size_t i = from + 1; i < to; ++i) {
    count += (x[i - 1] < 0) != (x[i] < 0) ? 1 : 0;
  }
  return count;
}

// ---- Descriptions --------------------------------------------------------------------------------

TEST(SoundDescriptionTest, ReadsEveryKeyAndFillsDefaults) {
  const SoundDescription sound = Describe(R"({"duration": 0.5, "peak": 0.4, "layers": [
      {"wave": "square", "frequency": [200, 400], "duty": 0.25, "gain": 0.5, "start": 0.1, "duration": 0.2,
       "envelope": {"attack": 0.01, "decay": 0.02, "sustain": 0.3, "release": 0.04},
       "filter": {"type": "bandpass", "cutoff": 900, "q": 2}},
      {"wave": "noise"}]})");
  EXPECT_EQ(sound.name, "Test");
  EXPECT_FLOAT_EQ(sound.duration, 0.5f);
  EXPECT_FLOAT_EQ(sound.peak, 0.4f);
  // An ASSERT, because both layers are indexed below.
  ASSERT_EQ(sound.layers.size(), 2u);
  const LayerDescription& a = sound.layers[0];
  EXPECT_EQ(a.wave, Waveform::Square);
  EXPECT_FLOAT_EQ(a.startFrequency, 200);
  EXPECT_FLOAT_EQ(a.endFrequency, 400);
  EXPECT_FLOAT_EQ(a.duty, 0.25f);
  EXPECT_FLOAT_EQ(a.gain, 0.5f);
  EXPECT_FLOAT_EQ(a.start, 0.1f);
  EXPECT_FLOAT_EQ(a.duration, 0.2f);
  EXPECT_FLOAT_EQ(a.envelope.sustain, 0.3f);
  EXPECT_FLOAT_EQ(a.envelope.release, 0.04f);
  EXPECT_EQ(a.filter.type, FilterType::BandPass);
  EXPECT_FLOAT_EQ(a.filter.q, 2);
  const LayerDescription& b = sound.layers[1];
  // The second layer is compared with a default-built description, so the test holds whatever the
  // default values are.
  const LayerDescription defaults;
  EXPECT_EQ(b.wave, Waveform::Noise);
  EXPECT_FLOAT_EQ(b.gain, defaults.gain);
  EXPECT_FLOAT_EQ(b.envelope.attack, defaults.envelope.attack);
  EXPECT_EQ(b.filter.type, FilterType::None);
}

TEST(SoundDescriptionTest, RejectsBrokenDescriptionsNamingFileAndKey) {
  struct Case {
    const char* json;
    const char* message;
  };
  // Each case breaks one rule, and its message is compared as a whole: file, path of the key, then
  // reason. The path carries the layer's index, as in layers[0].envelope.sustain, so a change of
  // wording or of path fails here.
  const Case cases[] = {
      {R"({"layers": [{"wave": "sine"}]})", "test.json: duration: missing"},
      {R"({"duration": 0.1, "layers": []})",
       "test.json: layers: expected a list of at least one layer, got []"},
      {R"({"duration": 0.1, "layers": [{"wave": "sine"}], "loud": 1})", "test.json: loud: unknown field"},
      {R"({"duration": 0.1, "layers": [{"wave": "organ"}]})",
       "test.json: layers[0].wave: expected one of: sine, triangle, square, saw, noise, got \"organ\""},
      {R"({"duration": 0.1, "layers": [{"wave": "sine", "frequency": 30000}]})",
       "test.json: layers[0].frequency: expected a number from 1 to 22050, got 30000"},
      {R"({"duration": 0.1, "layers": [{"wave": "sine", "frequency": [100]}]})",
       "test.json: layers[0].frequency: expected a number or [from, to], got [100]"},
      {R"({"duration": 0.1, "layers": [{"wave": "noise", "frequency": 100}]})",
       "test.json: layers[0].frequency: noise has no frequency"},
      {R"({"duration": 0.1, "layers": [{"wave": "sine", "start": 0.1}]})",
       "test.json: layers[0].start: the layer starts after the sound has ended"},
      {R"({"duration": 0.1, "layers": [{"wave": "sine", "envelope": {"sustain": 2}}]})",
       "test.json: layers[0].envelope.sustain: expected a number from 0 to 1, got 2"},
      {R"({"duration": 0.1, "layers": [{"wave": "sine", "filter": {"cutoff": 100}}]})",
       "test.json: layers[0].filter.type: missing"},
      {R"({"duration": 0.1, "layers": [{"wave": "sine", "filter": {"type": "comb"}}]})",
       "test.json: layers[0].filter.type: expected one of: lowpass, highpass, bandpass, got \"comb\""},
      {R"({"duration": 1e9, "layers": [{"wave": "sine"}]})",
       "test.json: duration: expected a number from 0.001 to 30, got 1e+09"},
      {R"({"duration": "long", "layers": [{"wave": "sine"}]})",
       "test.json: duration: expected a number, got \"long\""},
  };
  for (const Case& c : cases) {
    try {
      Describe(c.json);
      // Reached only if Describe returned normally. An exception of another type is not caught
      // here and fails the test.
      ADD_FAILURE() << "accepted " << c.json;
    } catch (const DataError& error) {
      EXPECT_EQ(std::string(error.what()), c.message) << c.json;
    }
  }
}

// ---- The synthesiser -----------------------------------------------------------------------------

TEST(SynthesizerTest, GameSoundsAreCleanDistinctAndAtTheirPeak) {
  const std::filesystem::path folder = std::filesystem::path(INK_SOURCE_DATA_DIR) / "sounds";
  const ClipLibrary library = ClipLibrary::Load(folder);
  // A missing folder loads as an empty library, and with no clips the loops below would have
  // nothing to check.
  ASSERT_GE(library.Clips().size(), 9u);
  std::vector<std::vector<double>> waves;
  for (const AudioClip& clip : library.Clips()) {
    SCOPED_TRACE(clip.name);
    // Read again from the file because the intended peak and duration are needed to judge the
    // finished clip. The clip's name is its file name without the extension, so it leads back to
    // the file.
    const SoundDescription sound = ReadSoundDescription(
        ParseJson(ReadFile(folder / (clip.name + ".json")), clip.name), clip.name, clip.name);
    const std::vector<double> x = Levels(clip);
    // A clip is a whole number of samples, so its length may differ from the description by up to
    // one sample.
    EXPECT_NEAR(clip.Duration(), sound.duration, 1.0 / kSampleRate);
    EXPECT_LE(sound.duration, 2.0f) << "a sound effect, not a tune";
    double peak = 0, sum = 0;
    for (const double v : x) {
      peak = std::max(peak, std::abs(v));
      sum += v;
    }
    // The tolerance is one step of a 16-bit sample. A peak of 0.5 would be 16383.5 steps, which
    // cannot be stored exactly.
    EXPECT_NEAR(peak, sound.peak, 1.0 / 32767);
    EXPECT_LT(peak, 1.0) << "clipped";
    // The mean of a wave that swings evenly around zero is close to 0. A larger one means the
    // whole wave is shifted.
    EXPECT_LT(std::abs(sum / static_cast<double>(x.size())), 0.002) << "DC offset";
    // A jump from silence to a high first sample, or from a high last one back to silence, is
    // heard as a click. The end has the stricter limit.
    EXPECT_LT(std::abs(x.front()), 0.01) << "starts with a click";
    EXPECT_LT(std::abs(x.back()), 0.001) << "ends with a click";
    EXPECT_GT(Rms(x, 0, sound.duration), 0.03) << "too quiet to hear";
    waves.push_back(x);
  }
  // Distinct: no two clips are alike sample by sample (normalised correlation).
  for (std::size_t a = 0; a < waves.size(); ++a) {
    // Starting at a + 1 compares each pair once and never a clip with itself.
    for (std::size_t b = a + 1; b < waves.size(); ++b) {
      // Clips differ in length, so a pair is compared over the shorter one, both from their first
      // sample and with no shift tried.
      const std::size_t n = std::min(waves[a].size(), waves[b].size());
      double ab = 0, aa = 0, bb = 0;
      for (std::size_t i = 0; i < n; ++i) {
        ab += waves[a][i] * waves[b][i];
        aa += waves[a][i] * waves[a][i];
        bb += waves[b][i] * waves[b][i];
      }
      // Dividing by the energies removes loudness: a copy at half volume gives 0.5 / sqrt(1 *
      // 0.25) = 1, as an exact copy does. The absolute value also catches an inverted copy, and
      // unrelated waves stay near 0.
      EXPECT_LT(std::abs(ab) / std::sqrt(aa * bb), 0.5)
          << library.Clips()[a].name << " sounds like " << library.Clips()[b].name;
    }
  }
}

TEST(SynthesizerTest, OscillatorsHoldTheirPitchAndGlide) {
  // These four waveforms cross zero twice per cycle, so one expected count serves them all. Noise
  // has no pitch and is left out.
  for (const char* wave : {"sine", "triangle", "square", "saw"}) {
    SCOPED_TRACE(wave);
    const std::vector<double> steady = Levels(Synthesize(Describe(
        std::string(R"({"duration": 1, "layers": [{"wave": ")") + wave +
        R"(", "frequency": 441, "envelope": {"attack": 0, "decay": 0, "sustain": 1, "release": 0.01}}]})")));
    // The envelope holds a constant level, and the window from 0.1 to 0.9 s keeps clear of the
    // start and of the release. 441 Hz makes 352.8 cycles there, so 705.6 crossings are expected.
    EXPECT_NEAR(ZeroCrossings(steady, 0.1, 0.9), 2 * 441 * 0.8, 4);
  }
  // An exponential glide from 200 to 800 Hz over 1 s runs at f(t) = 200 * 4^t: from a to b it makes
  // 200 * (4^b - 4^a) / ln 4 cycles.
  const std::vector<double> glide = Levels(Synthesize(Describe(
      R"({"duration": 1, "layers": [{"wave": "sine", "frequency": [200, 800],
          "envelope": {"attack": 0, "decay": 0, "sustain": 1, "release": 0}}]})")));
  // The integral of 200 * 4^t from a to b, which is the number of cycles completed in that time.
  const auto cycles = [](double a, double b) {
    return 200 * (std::pow(4, b) - std::pow(4, a)) / std::log(4.0);
  };
  EXPECT_NEAR(ZeroCrossings(glide, 0, 0.1), 2 * cycles(0, 0.1), 3);
  // About 74.7 cycles, so 149 crossings. A glide rising in a straight line from 200 to 800 Hz
  // would make 77 cycles and 154 crossings here, outside the tolerance of 3, so this also checks
  // the shape of the glide.
  EXPECT_NEAR(ZeroCrossings(glide, 0.9, 1.0), 2 * cycles(0.9, 1.0), 3);
}

// The layer runs from 0.2 to 0.8 s. Its attack ends at 0.3 and its decay at 0.4, it holds until
// 0.6, and the release fills the last 0.2 s within the layer's own duration. The windows below
// each sample one of these phases.
TEST(SynthesizerTest, EnvelopeShapesTheLevelAndLayersStartLate) {
  const std::vector<double> x = Levels(Synthesize(Describe(
      R"({"duration": 1, "peak": 0.5, "layers": [{"wave": "sine", "frequency": 500, "start": 0.2, "duration": 0.6,
          "envelope": {"attack": 0.1, "decay": 0.1, "sustain": 0.5, "release": 0.2}}]})")));
  // A sine with peak 0.5 has an RMS of 0.5 / sqrt(2), about 0.354. The later limits are fractions
  // of this.
  const double full = 0.5 / std::sqrt(2.0);
  // Compared with exactly 0: before the layer starts, the samples must be true zeros and not
  // merely quiet.
  EXPECT_EQ(Rms(x, 0, 0.19), 0) << "silent before the layer starts";
  EXPECT_LT(Rms(x, 0.2, 0.22), 0.2 * full) << "the attack rises from nothing";
  // A 10 ms window centred on the end of the attack holds five cycles of the 500 Hz tone, enough
  // for a steady RMS and short enough for the level to stay near full.
  EXPECT_NEAR(Rms(x, 0.295, 0.305), full, 0.05 * full) << "the attack's end is the peak";
  EXPECT_NEAR(Rms(x, 0.45, 0.55), 0.5 * full, 0.05 * full) << "sustained at half";
  EXPECT_LT(Rms(x, 0.75, 0.8), 0.1 * full) << "released";
  EXPECT_LT(Rms(x, 0.81, 1.0), 0.001) << "silent after the layer";
}

TEST(SynthesizerTest, FiltersShapeTheSpectrum) {
  // A quiet low tone under a loud high one: the lowpass leaves the low tone, the highpass the high.
  const auto mix = [](const char* filterOfHighTone) {
    // The filter belongs to the 6000 Hz layer alone, and the 200 Hz layer passes unfiltered. The
    // stronger tone decides most sign changes, so the count of zero crossings tells which of the
    // two is on top.
    return Levels(Synthesize(Describe(
        std::string(R"({"duration": 0.5, "layers": [{"wave": "sine", "frequency": 200, "gain": 0.3,
            "envelope": {"attack": 0, "decay": 0, "sustain": 1, "release": 0.01}},
          {"wave": "sine", "frequency": 6000, "filter": )") +
        filterOfHighTone + R"(, "envelope": {"attack": 0, "decay": 0, "sustain": 1, "release": 0.01}}]})")));
  };
  // The lowpass at 400 Hz weakens the 6000 Hz tone so far that the quiet one rules: 2 * 200 * 0.3
  // = 120 crossings. In the next two checks the loud tone gets through and makes about 3600.
  EXPECT_NEAR(ZeroCrossings(mix(R"({"type": "lowpass", "cutoff": 400})"), 0.1, 0.4), 2 * 200 * 0.3, 4);
  EXPECT_NEAR(ZeroCrossings(mix(R"({"type": "highpass", "cutoff": 3000})"), 0.1, 0.4), 2 * 6000 * 0.3, 40);
  EXPECT_NEAR(ZeroCrossings(mix(R"({"type": "bandpass", "cutoff": 6000, "q": 1})"), 0.1, 0.4), 2 * 6000 * 0.3,
              40);
}

TEST(SynthesizerTest, TheSameDescriptionGivesTheSameSamples) {
  // Noise is the case where repeatability could fail, since its samples are random-looking. Two
  // layers also show that their sum neither changes between runs nor vanishes.
  const SoundDescription noise =
      Describe(R"({"duration": 0.2, "layers": [{"wave": "noise"}, {"wave": "noise"}]})");
  const AudioClip a = Synthesize(noise);
  EXPECT_EQ(a.samples, Synthesize(noise).samples);
  EXPECT_GT(Rms(Levels(a), 0.01, 0.15), 0.1) << "two differently seeded layers do not cancel";
}

// ---- The clip library ----------------------------------------------------------------------------

constexpr const char* kTone = R"({"duration": 0.5, "layers": [{"wave": "sine", "frequency": 440}]})";

// The names A and A-b are a trap for lookups that rely on sorting. As files, A-b.json comes before
// A.json because '-' sorts before '.', but as bare names A comes before A-b. All three must be
// found whatever order the folder is read in.
TEST(ClipLibraryTest, ReadsEveryDescriptionOfAFolderByFileName) {
  ScratchDir dir("clips");
  dir.Write("Zap.json", R"({"duration": 0.25, "layers": [{"wave": "saw", "frequency": 300}]})");
  dir.Write("A-b.json", kTone);
  dir.Write("A.json", kTone);
  dir.Write("notes.txt", "not a sound");
  const ClipLibrary library = ClipLibrary::Load(dir.Path());
  ASSERT_EQ(library.Clips().size(), 3u);
  for (const char* name : {"A", "A-b", "Zap"}) {
    ASSERT_NE(library.Find(name), nullptr) << name;
    EXPECT_EQ(library.Find(name)->name, name);
  }
  EXPECT_NEAR(library.Find("Zap")->Duration(), 0.25, 1e-9);
  EXPECT_EQ(library.Find("zap"), nullptr) << "names are case-sensitive";
  EXPECT_EQ(library.Find("notes"), nullptr);
  // A folder that does not exist is no error and gives a library without clips.
  EXPECT_TRUE(ClipLibrary::Load(dir.Path() / "missing").Clips().empty());
}

// The trailing comma in Bad.json is a JSON syntax error. One such file fails the whole load, even
// with a good file beside it, and the message must hold the file's full path.
TEST(ClipLibraryTest, ABrokenFileFailsTheLoadNamingIt) {
  ScratchDir dir("clips");
  dir.Write("Good.json", kTone);
  dir.Write("Bad.json", R"({"duration": 0.5, "layers": [{"wave": "sine",}]})");
  try {
    ClipLibrary::Load(dir.Path());
    ADD_FAILURE() << "loaded a broken file";
  } catch (const DataError& error) {
    EXPECT_NE(std::string(error.what()).find((dir.Path() / "Bad.json").string()), std::string::npos)
        << error.what();
  }
}

// ---- Audio players -------------------------------------------------------------------------------

// An engine whose sound clips are "Tone" (0.5 s) and "Blip" (0.1 s); the fixture lends the engine
// a sound system made with `UseAudio`. The output is whatever ALSOFT_DRIVERS names (null in the tests).
class AudioEngineTest : public ::testing::Test {
 protected:
  // Writes the clips but makes no sound system. A test that uses this fixture directly therefore
  // has none until it calls UseAudio.
  AudioEngineTest() {
    dir.Write("Tone.json", kTone);
    dir.Write("Blip.json", R"({"duration": 0.1, "layers": [{"wave": "square", "frequency": 880}]})");
    engine.GetLog().SetEcho(false);
    engine.SetTrace(&trace);
  }
  // Loads the clips from the scratch folder, so the files have to be written by then. The fixture
  // keeps ownership of the system and the engine only borrows it, so this comes before the players
  // are created.
  void UseAudio(bool hasOutput) {
    audio = std::make_unique<AudioSystem>(std::make_shared<const ClipLibrary>(ClipLibrary::Load(dir.Path())),
                                          engine.GetLog(), hasOutput);
    engine.Lend(*audio);
  }

  // Each player sits on a new object named Speaker, which is where the path /Speaker in the
  // warnings comes from. The reference stays valid as long as the engine keeps that object.
  AudioSource& Player(const std::string& clip) {
    AudioSource& source = engine.CreateObject("Speaker").Add<AudioSource>();
    source.SetClip(clip);
    return source;
  }
  void RunFor(double seconds) {
    // The margin absorbs rounding in the summed steps. For 0.1 s, six steps of 1/60 could add up
    // to slightly less than 0.1, and without the margin a seventh frame would run.
    for (double t = 0; t < seconds - 1e-9; t += kFrame) {
      engine.RunFrame(kFrame);
    }
  }

  ScratchDir dir{"audio"};
  // Declared before the engine, which holds its address. Members are destroyed in reverse order,
  // so the engine is gone before its listener.
  TraceRecorder trace;
  std::unique_ptr<AudioSystem> audio;  // outlives the engine's players
  TestEngine engine{EngineDef{}};
};

// The same with a sound system that opens the output.
class AudioSourceTest : public AudioEngineTest {
 protected:
  // The base constructor has already run, so the clip files exist when UseAudio loads them.
  AudioSourceTest() { UseAudio(true); }
};

// A report carries the pitch and volume in force at the call, so the play keeps 0.5 although the
// volume drops to 0 afterwards. A one-shot at volume 0 is reported too, and after SetLabel the
// label stands in place of the clip's name.
TEST_F(AudioSourceTest, EveryPlayOneShotAndStopReachesTheTraceWithPitchAndVolume) {
  AudioSource& source = Player("Tone");
  source.SetVolume(0.5f);
  source.SetPitch(1.25f);
  source.Play();
  source.SetVolume(0);
  source.PlayOneShot();
  source.SetLabel("Beep");
  source.Stop();
  const std::vector<TraceRecorder::Sound> expected = {
      {"Tone", "play", 1.25f, 0.5f}, {"Tone", "oneshot", 1.25f, 0}, {"Beep", "stop", 1.25f, 0}};
  EXPECT_EQ(trace.sounds, expected);
  EXPECT_TRUE(trace.warnings.empty());
}

// UseAudio is not called, so there is no clip and no length to count down. The plays still reach
// the trace, and IsPlaying stays false.
TEST_F(AudioEngineTest, WithoutASoundSystemPlaysAreStillReported) {
  AudioSource& source = Player("Tone");
  source.Play();
  source.PlayOneShot();
  EXPECT_EQ(trace.sounds.size(), 2u);
  EXPECT_FALSE(source.IsPlaying()) << "no clip, nothing sounds";
  EXPECT_TRUE(trace.warnings.empty());
}

// With hasOutput false the device stays closed and no voice is counted, yet this is no reason for
// a warning and the trace gets the same reports.
TEST_F(AudioEngineTest, ASystemWithoutOutputOpensNothingAndWarnsOfNothingButPlaysAreReported) {
  UseAudio(false);
  AudioSource& source = Player("Tone");
  source.Play();
  source.PlayOneShot();
  EXPECT_EQ(trace.sounds.size(), 2u);
  EXPECT_FALSE(audio->Device().IsOpen());
  EXPECT_EQ(audio->Device().PlayingVoiceCount(), 0);
  EXPECT_TRUE(trace.warnings.empty());
}

// Frames are stepped without waiting, so half a second of game time passes in far less real time.
// IsPlaying has to follow the stepped clock and not the progress of the output.
TEST_F(AudioSourceTest, IsPlayingFollowsTheGameClock) {
  AudioSource& source = Player("Tone");  // 0.5 s
  EXPECT_FALSE(source.IsPlaying());
  source.Play();
  RunFor(0.45);
  EXPECT_TRUE(source.IsPlaying());
  RunFor(0.1);
  EXPECT_FALSE(source.IsPlaying()) << "over after its length";

  source.Play();
  RunFor(0.3);
  // Proves the restart: 0.4 s from here is 0.7 s after the first call, beyond the clip's 0.5 s,
  // yet the source must still be playing. It ends by 0.55 s after the second call.
  source.Play();  // restarts from the beginning
  RunFor(0.4);
  EXPECT_TRUE(source.IsPlaying());
  RunFor(0.15);
  EXPECT_FALSE(source.IsPlaying());

  source.SetPitch(2);  // twice as fast: 0.25 s
  source.Play();
  RunFor(0.2);
  EXPECT_TRUE(source.IsPlaying());
  RunFor(0.1);
  EXPECT_FALSE(source.IsPlaying());

  source.SetPitch(1);
  source.Play();
  RunFor(0.25);
  // A change of pitch acts on the play under way. After 0.25 s half of the clip is left, and at
  // half speed that takes 0.5 s, so the source still plays at 0.45 s and is over at 0.55 s.
  source.SetPitch(0.5f);  // the other half takes 0.5 s
  RunFor(0.45);
  EXPECT_TRUE(source.IsPlaying());
  RunFor(0.1);
  EXPECT_FALSE(source.IsPlaying());

  source.SetLoop(true);
  source.Play();
  // Six times the clip's length, so only looping can keep it playing.
  RunFor(3);
  EXPECT_TRUE(source.IsPlaying()) << "a loop plays until stopped";
  source.Stop();
  EXPECT_FALSE(source.IsPlaying());
}

TEST_F(AudioSourceTest, OneShotsOverlapAndStopTogether) {
  AudioSource& source = Player("Tone");
  AudioSource& other = Player("Blip");
  // The voice counts below come from the device, so without an open one they would mean nothing.
  ASSERT_TRUE(audio->Device().IsOpen()) << "the tests run on the null output";
  source.PlayOneShot();
  source.PlayOneShot();
  source.PlayOneShot();
  other.Play();
  EXPECT_EQ(audio->Device().PlayingVoiceCount(), 4)
      << "three one-shots over each other, and the other player";
  EXPECT_TRUE(source.IsPlaying());
  // Longer than the 0.5 s clip, so for the player the three one-shots are over by the game clock.
  RunFor(0.55);
  EXPECT_FALSE(source.IsPlaying());
  source.PlayOneShot();
  source.PlayOneShot();
  source.Stop();
  EXPECT_FALSE(source.IsPlaying());
  // Stop ends both new one-shots at once and leaves the other player alone. Its 0.1 s Blip still
  // counts as a voice after 0.55 s of game time because the frames did not wait for the output,
  // which runs in real time.
  EXPECT_EQ(audio->Device().PlayingVoiceCount(), 1) << "only the other player's play is left";
}

// Three attempts are traced as three sounds but give one warning. A missing clip does not disable
// the player: with a clip the library has, the next Play works and adds no warning.
TEST_F(AudioSourceTest, AClipTheLibraryLacksWarnsOnceAndSoundsNothing) {
  AudioSource& source = Player("Missing");
  source.Play();
  source.Play();
  source.PlayOneShot();
  EXPECT_EQ(trace.sounds.size(), 3u);
  EXPECT_EQ(trace.warnings,
            std::vector<std::string>{"AudioSource on /Speaker: there is no clip \"Missing\""});
  EXPECT_EQ(audio->Device().PlayingVoiceCount(), 0);
  source.SetClip("Blip");
  source.Play();
  EXPECT_TRUE(source.IsPlaying());
  EXPECT_EQ(trace.warnings.size(), 1u);
}

// ---- What the output plays -----------------------------------------------------------------------

// Reads the samples of a WAV file that the wave back end wrote (mono 32-bit float, as configured).
// Empty when the file is missing or not in that format.
std::vector<float> ReadFloatWav(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  // The extra parentheses around the first iterator keep this from being read as a function
  // declaration. A file that cannot be opened yields no bytes and is turned away by the size check
  // below.
  const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The values are copied out with memcpy because an offset in the file need not be aligned for
  // its type. They are taken in the machine's own byte order, so this expects a little-endian
  // host, as WAV numbers are little-endian.
  const auto u16 = [&](std::size_t at) {
    std::uint16_t v;
    std::memcpy(&v, &bytes[at], 2);
    return v;
  };
  const auto u32 = [&](std::size_t at) {
    std::uint32_t v;
    std::memcpy(&v, &bytes[at], 4);
    return v;
  };
  // The size is tested first, so neither comparison reads past the end of a short file.
  if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 ||
      std::memcmp(&bytes[8], "WAVE", 4) != 0) {
    return {};
  }
  bool isFloatMono = false;
  // Walks the chunks after the 12-byte RIFF header. Each starts with a four-letter name and a
  // 32-bit size of its body, and the condition makes sure that these 8 bytes are present.
  for (std::size_t at = 12; at + 8 <= bytes.size();) {
    const std::uint32_t size = u32(at + 4);
    if (std::memcmp(&bytes[at], "fmt ", 4) == 0 && size >= 16) {
      std::uint16_t format = u16(at + 8);
      if (format == 0xFFFE && size >= 26) {  // extensible: the sub-format's first two bytes
        format = u16(at + 8 + 24);
      }
      // Format 3 is IEEE float. The channel count is 2 bytes into the chunk's body and the bits
      // per sample 14 bytes in, which after the 8-byte header gives offsets 10 and 22.
      isFloatMono = format == 3 && u16(at + 10) == 1 && u16(at + 22) == 32;
    } else if (std::memcmp(&bytes[at], "data", 4) == 0 && isFloatMono) {
      // The size in the header may exceed what the file holds, so it is cut to the bytes present.
      // The division drops an incomplete last sample.
      const std::size_t count = std::min<std::size_t>(size, bytes.size() - at - 8) / 4;
      std::vector<float> samples(count);
      std::memcpy(samples.data(), &bytes[at + 8], count * 4);
      return samples;
    }
    // Chunks are padded to an even length and the pad byte is not part of the size: a body of 5
    // bytes moves the position on by 8 + 5 + 1 = 14.
    at += 8 + size + (size & 1);
  }
  return {};
}

// Plays a 0.3 s tone at `volume` through the wave back end writing into `dir`, lets it play out in
// real time, closes the output and measures the recording. Returns 0 when the recording is loud (or,
// `expectSilence`, silent), 1 when it is not, 2 when the output did not open.
int RecordAndMeasureIn(const ScratchDir& dir, float volume, bool expectSilence) {
  const std::filesystem::path wav = dir.Path() / "out.wav";
  // Mono and float32 must match what ReadFloatWav accepts; with another format it would return no
  // samples.
  dir.Write("alsoft.conf", "[general]\ndrivers=wave\nchannels=mono\nsample-type=float32\n[wave]\nfile=" +
                               wav.string() + "\n");
  // The variables have to be set before the sound system is made below, because OpenAL Soft reads
  // its configuration when it starts up.
  setenv("ALSOFT_CONF", (dir.Path() / "alsoft.conf").c_str(), 1);
  setenv("ALSOFT_DRIVERS", "wave", 1);
  dir.Write("Tone.json", R"({"duration": 0.3, "peak": 0.8, "layers": [{"wave": "sine", "frequency": 440}]})");
  {
    std::unique_ptr<AudioSystem> audio;  // outlives the engine's players
    TestEngine engine{EngineDef{}};
    audio = std::make_unique<AudioSystem>(std::make_shared<const ClipLibrary>(ClipLibrary::Load(dir.Path())),
                                          engine.GetLog());
    engine.Lend(*audio);
    AudioSource& source = engine.CreateObject("Speaker").Add<AudioSource>();
    source.SetClip("Tone");
    source.SetVolume(volume);
    if (!audio->Device().IsOpen()) {
      std::fprintf(stderr, "the wave output did not open\n");
      // A code of its own, so a device that did not open can be told apart from a recording with
      // the wrong loudness.
      return 2;
    }
    source.Play();
    // Twice the tone's 0.3 s, which leaves room for the whole tone and for a recording longer than
    // the 0.4 s required below.
    std::this_thread::sleep_for(std::chrono::milliseconds(600));  // the output mixes in real time
    // The player is destroyed and one more frame run before the block ends. Leaving the block then
    // closes the engine and the sound system, so the recording is finished before it is read.
    engine.Destroy(source.Object());
    engine.RunFrame(kFrame);
  }
  const std::vector<float> samples = ReadFloatWav(wav);
  double energy = 0;
  float loudest = 0;
  for (const float s : samples) {
    energy += static_cast<double>(s) * s;
    loudest = std::max(loudest, std::abs(s));
  }
  const double seconds = static_cast<double>(samples.size()) / 44100;
  const double rms = samples.empty() ? 0 : std::sqrt(energy / static_cast<double>(samples.size()));
  std::fprintf(stderr, "recorded %.3f s, rms %.5f, peak %.5f\n", seconds, rms, loudest);
  // The minimum length keeps a missing or unreadable recording, which has 0 samples, from passing
  // as silence. For the loud case, a peak of 0.8 at volume 0.8 should come out near 0.64, so it
  // stays below 1, and the RMS limit of 0.05 leaves a wide margin for the silence around the tone.
  const bool ok = seconds > 0.4 && (expectSilence ? loudest < 1e-4f : rms > 0.05 && loudest < 1);
  return ok ? 0 : 1;
}

// Runs in a child process, because the output device is chosen once per process, and exits with
// RecordAndMeasureIn's verdict once its scratch folder is removed (exiting skips the destructors).
[[noreturn]] void RecordAndMeasure(float volume, bool expectSilence) {
  int verdict = 0;
  {
    const ScratchDir dir("wave");
    verdict = RecordAndMeasureIn(dir, volume, expectSilence);
  }
  std::exit(verdict);
}

TEST(AudioRecordingTest, APlayedSoundIsHeardAndAMutedOneIsNot) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");  // the child starts afresh, with no output chosen yet
  // The child's exit code carries the verdict; its measurement is printed either way.
  EXPECT_EXIT(RecordAndMeasure(0.8f, false), ::testing::ExitedWithCode(0), "recorded .* rms");
  // The pattern is matched against the child's stderr, where RMS is printed with five decimals.
  // Together with exit code 0 it demands a long enough recording whose level rounds to zero.
  EXPECT_EXIT(RecordAndMeasure(0, true), ::testing::ExitedWithCode(0), "recorded .* rms 0\\.00000");
}

}  // namespace
}  // namespace ink
