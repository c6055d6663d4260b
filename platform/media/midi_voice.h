// Standard MIDI files rendered by a software synthesiser with a General MIDI soundfont, as a voice
// of the mixer.
#pragma once

#include <memory>
#include <string>

#include "platform/media/audio_mixer.h"

namespace platform::audio {

// True when bytes hold a Standard MIDI File whose header and track chunks lie inside it.
bool isStandardMidiFile(const std::string& bytes);

// The soundfont used for every tune: $KRV_SOUNDFONT when set, else the first General MIDI font of
// the Debian packages that is present. Empty when there is none.
std::string soundFontPath();

class MidiVoice : public Voice {
 public:
  // Null when the tune is not a valid MIDI file or no synthesiser or soundfont can be had.
  static std::shared_ptr<MidiVoice> create(const std::string& smf, bool loop);
  ~MidiVoice() override;

  // Renders nothing while paused; the tune keeps its position.
  void setPaused(bool paused);
  void setGain(float gain) { m_gain = gain; }
  // The gain is read from here on every block when set (an audio path's volume).
  void followGain(std::shared_ptr<const float> gain) { m_sharedGain = std::move(gain); }
  bool finished() const { return m_finished; }
  // Called once, inside a render pass, when the tune has played to its end.
  void onFinished(std::function<void()> action) { m_onFinished = std::move(action); }
  void stop();
  bool mixInto(float* out, int frames) override;
  bool active() const override { return !m_paused || m_finished; }
  bool loopsUntilStopped() const override { return m_loop; }

 private:
  MidiVoice() = default;
  struct Synth;
  std::unique_ptr<Synth> m_synth;
  float m_gain = 1.0f;
  std::shared_ptr<const float> m_sharedGain;
  bool m_paused = false;
  bool m_finished = false;
  bool m_loop = false;
  int m_tailFrames = 0;
  std::function<void()> m_onFinished;
};

}  // namespace platform::audio
