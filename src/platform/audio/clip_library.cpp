/*
 * Turns a folder of JSON sound descriptions into rendered clips, then serves them by name through
 * binary search. Load does all the parsing and synthesis up front, so Find only reads.
 */
#include "platform/audio/clip_library.hpp"

#include <algorithm>

#include "platform/audio/sound_description.hpp"
#include "platform/audio/synthesizer.hpp"
#include "platform/data/data_file.hpp"
#include "platform/data/json_reader.hpp"

namespace ink {

ClipLibrary ClipLibrary::Load(const std::filesystem::path& folder) {
  ClipLibrary library;
  if (!std::filesystem::is_directory(folder)) {
    return library;
  }
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.is_regular_file() && entry.path().extension() == ".json") {
      files.push_back(entry.path());
    }
  }
  for (const auto& path : files) {
    const std::string file = path.string();
    const SoundDescription sound =
        ReadSoundDescription(ParseJson(ReadDataFile(path, file), file), path.stem().string(), file);
    library.clips_.push_back(Synthesize(sound));
  }
  // Directory order is unspecified and Find needs name order. Sorting also moves clips about, so
  // no pointer to one may be taken before this.
  std::sort(library.clips_.begin(), library.clips_.end(),
            [](const AudioClip& a, const AudioClip& b) { return a.name < b.name; });
  return library;
}

const AudioClip* ClipLibrary::Find(std::string_view name) const {
  const auto it = std::lower_bound(clips_.begin(), clips_.end(), name,
                                   [](const AudioClip& clip, std::string_view n) { return clip.name < n; });
  // lower_bound yields the first name not less than the one sought, which may be a different,
  // later name.
  return it != clips_.end() && it->name == name ? &*it : nullptr;
}

}  // namespace ink
