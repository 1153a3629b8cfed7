// Sound through SDL_mixer. The mixer reports a finished channel on its audio thread; we only note
// it there and hand it to the game from deliverCompletions() on the event thread.
//
// The device may still be opening when the game starts (finding that there is no sound server can
// take a tenth of a second): loading or playing a sound waits for it, the rest does not, and what
// was set meanwhile (volumes) applies once it is open. A device that cannot be opened at all leaves
// a game that plays nothing.
#pragma once

#include <atomic>
#include <deque>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "backends/sdl/mixer_device.hpp"
#include "platform/audio.hpp"

namespace tr::platform::sdl {

class MixerAudio : public Audio {
 public:
  static constexpr int kChannels = 32;

  struct OpenedDevice {
    std::shared_ptr<MixerDevice> device;  // null when it could not be opened
    std::string error;
  };

  // The mixer's finish callback carries no user pointer, so only one MixerAudio may be live at a
  // time; nullptr (and `error`) when one already is. Made on the event thread.
  static std::unique_ptr<MixerAudio> create(std::unique_ptr<MixerDevice> device, std::string* error);
  static std::unique_ptr<MixerAudio> create(std::shared_future<OpenedDevice> opening, std::string* error);
  static std::shared_future<OpenedDevice> alreadyOpened(OpenedDevice device);
  ~MixerAudio() override;

  std::shared_ptr<Sound> load(const std::string& path, std::string* error = nullptr) override;
  int play(const std::shared_ptr<Sound>& sound, PlayOptions options = {}) override;
  void stop(int channel) override;
  void fadeOut(int channel, double ms) override;
  void setVolume(int channel, double volume) override;
  double volume(int channel) const override;
  bool isPlaying(int channel) const override;
  int channelCount() const override { return kChannels; }
  void deliverCompletions() override;

 private:
  struct Playing {
    std::shared_ptr<Sound> sound;  // keeps the chunk alive while the mixer reads it
    std::function<void(bool)> onComplete;
    bool interrupted = false;  // faded out, or cut short by its duration limit
  };
  struct Finished {
    int channel;               // the mixer's 0-based channel
    bool haltedByEventThread;  // stopped by us: the mixer calls back inside Mix_HaltChannel
  };

  explicit MixerAudio(std::shared_future<OpenedDevice> opening);
  static void onChannelFinished(int channel);
  bool validChannel(int channel) const { return channel >= 1 && channel <= kChannels; }
  // Waits for the device (once, from any thread) and sets the mixer up; false when there is none.
  bool open() const;
  // The same without waiting: false while the device is still opening.
  bool openNow() const;

  std::shared_future<OpenedDevice> opening_;
  mutable std::once_flag opened_;
  mutable std::atomic<bool> settled_{false};  // open() has run
  mutable std::shared_ptr<MixerDevice> device_;
  bool owner_ = false;  // registered as the mixer's callback target
  std::thread::id eventThread_;
  // One queue of plays per channel: the mixer finishes a channel's plays in the order they began.
  std::vector<std::deque<Playing>> playing_;
  mutable std::mutex volumesMutex_;  // the volumes may be set while another thread opens the device
  std::vector<double> volumes_;
  double master_ = 1;

  std::mutex finishedMutex_;
  std::vector<Finished> finished_;  // written on the audio thread, read on the event thread
};

}  // namespace tr::platform::sdl
