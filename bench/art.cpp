// Start-up cost of the procedural art: reading data/art and rasterising every shape, as the game
// does once before its first frame; and each shape alone, to find the expensive ones.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/data/json_reader.hpp"
#include "platform/render/art_library.hpp"
#include "platform/render/art_raster.hpp"
#include "platform/render/art_shape.hpp"
#include "support/files.hpp"

namespace ink {
namespace {

const std::filesystem::path kArtDir = std::filesystem::path(INK_SOURCE_DATA_DIR) / "art";

void BM_LoadAllArt(benchmark::State& state) {
  std::size_t pixels = 0;
  for (auto _ : state) {
    const ArtLibrary art = ArtLibrary::Load(kArtDir);
    // Reset on each pass, so the counter reports the pixels of one load rather than a sum over all
    // iterations.
    pixels = 0;
    for (const ArtImage& image : art.Images()) {
      // Four rgba entries make a pixel: 16384 entries count as 4096 pixels.
      pixels += image.rgba.size() / 4;
    }
    benchmark::DoNotOptimize(pixels);
  }
  state.counters["pixels"] = static_cast<double>(pixels);
}
BENCHMARK(BM_LoadAllArt)->Unit(benchmark::kMillisecond);

std::vector<ArtShapeDef> ReadAllShapes() {
  std::vector<ArtShapeDef> shapes;
  // Each entry is parsed whatever its extension, so the folder must hold nothing but shape files.
  // The order is whatever the file system gives.
  for (const auto& entry : std::filesystem::directory_iterator(kArtDir)) {
    // One file can yield several shapes; each is moved out of the temporary list.
    for (ArtShapeDef& shape : ReadArtShapes(
             ParseJson(support::ReadFile(entry.path()), entry.path().filename()), entry.path().filename())) {
      shapes.push_back(std::move(shape));
    }
  }
  return shapes;
}

}  // namespace
}  // namespace ink

int main(int argc, char** argv) {
  // The lambdas below keep references to these elements, so the vector must stay alive and
  // unchanged until the benchmarks have run.
  static const std::vector<ink::ArtShapeDef> shapes = ink::ReadAllShapes();
  for (const ink::ArtShapeDef& shape : shapes) {
    benchmark::RegisterBenchmark(("BM_RasteriseShape/" + shape.name).c_str(), [&shape](
                                                                                  benchmark::State& state) {
      for (auto _ : state) {
        benchmark::DoNotOptimize(ink::RasteriseArt(shape));
      }
    })->Unit(benchmark::kMicrosecond);
  }
  // The shapes are registered by now, so a name filter on the command line can select a single
  // one.
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
