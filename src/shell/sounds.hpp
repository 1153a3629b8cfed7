// The game's nine sounds by name in the code (`SoundId`) instead of by string: the table of their
// files, and `SoundSet`, the set start-up loads and owns the sounds of. A sound that could not be
// loaded is absent from the set and plays nothing.
#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <optional>

#include "platform/audio.hpp"

namespace tr::shell {

enum class SoundId {
  button,
  wrongBuzzer,
  rightBuzzer,
  countDown,
  tileCollision,
  tileBounce,
  tileSnapIn,
  sonar1,
  sonar2
};
inline constexpr std::size_t kSoundCount = 9;

struct SoundAsset {
  SoundId id;
  const char* key;   // the sound's name in traces
  const char* path;  // under the assets folder
};
inline constexpr std::array<SoundAsset, kSoundCount> kSoundAssets{{
    {SoundId::button, "button", "nav_sounds/button.mp3"},
    {SoundId::wrongBuzzer, "wrongBuzzer", "nav_sounds/WrongBuzzer.wav"},
    {SoundId::rightBuzzer, "rightBuzzer", "nav_sounds/RightBuzzer.wav"},
    {SoundId::countDown, "countDown", "nav_sounds/CountDown.wav"},
    {SoundId::tileCollision, "tileCollision", "nav_sounds/tileCollision.mp3"},
    {SoundId::tileBounce, "tileBounce", "nav_sounds/tileBounce.mp3"},
    {SoundId::tileSnapIn, "tileSnapIn", "nav_sounds/snapIn.mp3"},
    {SoundId::sonar1, "sonar1", "nav_sounds/sonar1.wav"},
    {SoundId::sonar2, "sonar2", "nav_sounds/sonar2.wav"},
}};

class SoundSet {
 public:
  void set(SoundId id, std::shared_ptr<platform::Sound> sound) { sounds_[index(id)] = std::move(sound); }
  // Null when the sound is not loaded.
  const std::shared_ptr<platform::Sound>& get(SoundId id) const { return sounds_[index(id)]; }
  bool has(SoundId id) const { return get(id) != nullptr; }
  std::size_t loaded() const {
    std::size_t n = 0;
    for (const auto& s : sounds_) n += s ? 1 : 0;
    return n;
  }
  // Which of the set a sound object is (the driver's trace names sounds by it).
  std::optional<SoundId> idOf(const platform::Sound& sound) const {
    for (const SoundAsset& a : kSoundAssets)
      if (get(a.id).get() == &sound) return a.id;
    return std::nullopt;
  }

 private:
  static std::size_t index(SoundId id) { return static_cast<std::size_t>(id); }
  std::array<std::shared_ptr<platform::Sound>, kSoundCount> sounds_;
};

// The key of a sound ("button").
inline const char* soundKey(SoundId id) { return kSoundAssets[static_cast<std::size_t>(id)].key; }

}  // namespace tr::shell
