// Reads the input as a scene file, with the engine's component types and a few fixed prefabs, and
// builds it when it loads. A DataError is the expected answer to bad data; anything else (a crash, an
// uncaught exception, a sanitizer report) is a finding.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "app/component_types.hpp"
#include "app/engine_systems.hpp"
#include "platform/data/data_library.hpp"
#include "platform/data/instantiate.hpp"
#include "platform/data/registry.hpp"
#include "platform/scene/engine.hpp"

namespace {

ink::Registry PlatformRegistry() {
  ink::Registry registry;
  ink::RegisterPlatformComponents(registry);
  return registry;
}

struct Fixture {
  ink::Registry registry = PlatformRegistry();
  ink::DataLibrary library{INK_FUZZ_DATA_DIR, registry};  // its prefabs are read once, for every input
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Fixture& fixture = *new Fixture;  // never destroyed: lives to the end of the run
  try {
    const ink::SceneDef scene =
        fixture.library.ParseScene(std::string_view(reinterpret_cast<const char*>(data), size), "fuzz.json");
    ink::Engine engine{ink::EngineDef{}};
    ink::InstallPlatformSystems(engine);
    engine.GetLog().SetEcho(false);
    ink::InstantiateScene(engine, scene);
  } catch (const ink::DataError&) {
  }
  return 0;
}
