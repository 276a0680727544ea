#pragma once

#include <filesystem>
#include <string_view>
#include <vector>

#include "platform/audio/audio_clip.hpp"

namespace ink {

// The game's clips, synthesised when the library is made from the descriptions in one folder: each
// NAME.json there describes the sound NAME (see sound_description.hpp). Clips never move once made,
// so pointers to them stay valid for the library's life.
class ClipLibrary {
 public:
  ClipLibrary() = default;
  // Reads and renders every description in `folder`; a folder that does not exist
  // gives no clips. Throws DataError for a file that cannot be read or described.
  static ClipLibrary Load(const std::filesystem::path& folder);

  // The clip of that name (exact, case-sensitive), or null.
  const AudioClip* Find(std::string_view name) const;
  const std::vector<AudioClip>& Clips() const { return clips_; }

 private:
  std::vector<AudioClip> clips_;  // sorted by name
};

}  // namespace ink
