// Start-up cost of the game's sounds: reading data/sounds and synthesising every clip, as each game
// session does once before its first scene; and each sound alone, to find the expensive ones.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "platform/audio/clip_library.hpp"
#include "platform/audio/sound_description.hpp"
#include "platform/audio/synthesizer.hpp"
#include "platform/data/json_reader.hpp"
#include "support/files.hpp"

namespace ink {
namespace {

const std::filesystem::path kSoundDir = std::filesystem::path(INK_SOURCE_DATA_DIR) / "sounds";

void BM_LoadAllSounds(benchmark::State& state) {
  std::size_t samples = 0;
  for (auto _ : state) {
    const ClipLibrary clips = ClipLibrary::Load(kSoundDir);
    samples = 0;
    for (const AudioClip& clip : clips.Clips()) {
      samples += clip.samples.size();
    }
    benchmark::DoNotOptimize(samples);
  }
  state.counters["audio_seconds"] = static_cast<double>(samples) / kSampleRate;
  state.counters["samples_per_second"] =
      benchmark::Counter(static_cast<double>(samples), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_LoadAllSounds)->Unit(benchmark::kMillisecond);

void BM_SynthesizeSound(benchmark::State& state, const std::string& name) {
  const std::filesystem::path path = kSoundDir / (name + ".json");
  const SoundDescription sound =
      ReadSoundDescription(ParseJson(support::ReadFile(path), path.string()), name, path.string());
  for (auto _ : state) {
    benchmark::DoNotOptimize(Synthesize(sound));
  }
}

// One benchmark per description in the folder.
const bool kRegistered = [] {
  for (const auto& entry : std::filesystem::directory_iterator(kSoundDir)) {
    if (entry.path().extension() == ".json") {
      const std::string name = entry.path().stem().string();
      benchmark::RegisterBenchmark(("BM_Synthesize/" + name).c_str(), BM_SynthesizeSound, name)
          ->Unit(benchmark::kMicrosecond);
    }
  }
  return true;
}();

}  // namespace
}  // namespace ink

BENCHMARK_MAIN();
