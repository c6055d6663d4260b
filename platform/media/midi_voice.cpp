/*
 * Checks a MIDI file held in memory, finds a soundfont and renders the tune block by block into
 * the mixer's buffer through FluidSynth. Creation builds settings, synthesiser and player in that
 * order and gives up with null at the first step that fails. After that mixInto drives everything:
 * the player advances only as samples are rendered, so a pause simply stops rendering. The
 * finished flag, set by stop or by the end of the tune, makes later passes return false.
 */
#include "platform/media/midi_voice.h"

#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <vector>

#include "platform/media/synth_library.h"

namespace platform::audio {
namespace {

// Notes still sounding after the last event ring for at most this long.
constexpr int kMaxTailFrames = kOutputRate / 2;

// Reads four bytes, highest first: 00 00 01 02 gives 258. The casts to unsigned char keep a byte
// such as 0x80 from being sign-extended. The caller makes sure that at + 3 is inside the string.
std::uint32_t bigU32(const std::string& s, std::size_t at) {
  return (static_cast<std::uint32_t>(static_cast<unsigned char>(s[at])) << 24) |
         (static_cast<std::uint32_t>(static_cast<unsigned char>(s[at + 1])) << 16) |
         (static_cast<std::uint32_t>(static_cast<unsigned char>(s[at + 2])) << 8) |
         static_cast<std::uint32_t>(static_cast<unsigned char>(s[at + 3]));
}

bool fileExists(const std::string& path) {
  struct stat st{};
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

// Walks the chunks by their stated sizes. Sizes are compared with the bytes left, by subtraction,
// so a huge size cannot wrap the sum. With a header size of 6 the first chunk starts at 14. Chunks
// of other types are stepped over, and one MTrk is enough whatever count the header states.
bool isStandardMidiFile(const std::string& bytes) {
  if (bytes.size() < 14 || bytes.compare(0, 4, "MThd") != 0) return false;
  std::uint32_t headerSize = bigU32(bytes, 4);
  if (headerSize < 6 || headerSize > bytes.size() - 8) return false;
  int tracks = (static_cast<unsigned char>(bytes[10]) << 8) | static_cast<unsigned char>(bytes[11]);
  if (tracks == 0) return false;
  std::size_t pos = 8 + headerSize;
  int found = 0;
  while (pos + 8 <= bytes.size()) {
    std::uint32_t size = bigU32(bytes, pos + 4);
    if (size > bytes.size() - pos - 8) return false;
    if (bytes.compare(pos, 4, "MTrk") == 0) ++found;
    pos += 8 + size;
  }
  return found > 0;
}

std::string soundFontPath() {
  // A variable naming a missing file or a directory is passed over and the list below is tried.
  if (const char* chosen = std::getenv("KRV_SOUNDFONT"); chosen && fileExists(chosen)) return chosen;
  for (const char* path : {"/usr/share/sounds/sf2/TimGM6mb.sf2", "/usr/share/sounds/sf2/default-GM.sf2",
                           "/usr/share/sounds/sf2/FluidR3_GM.sf2", "/usr/share/sounds/sf3/default-GM.sf3"})
    if (fileExists(path)) return path;
  return {};
}

struct MidiVoice::Synth {
  explicit Synth(const SynthLibrary& library) : fl(library) {}
  const SynthLibrary& fl;  // the synthesiser's functions
  fluid_settings_t* settings = nullptr;
  fluid_synth_t* synth = nullptr;
  fluid_player_t* player = nullptr;
  std::vector<float> left, right;
  bool loop = false;
  // Tears down in reverse order of creation, since the player uses the synthesiser and that uses
  // the settings. The null tests let create return early at any step.
  ~Synth() {
    if (player) fl.delete_fluid_player(player);
    if (synth) fl.delete_fluid_synth(synth);
    if (settings) fl.delete_fluid_settings(settings);
  }
};

std::shared_ptr<MidiVoice> MidiVoice::create(const std::string& smf, bool loop) {
  if (!isStandardMidiFile(smf)) return nullptr;
  std::string font = soundFontPath();
  if (font.empty()) return nullptr;
  const SynthLibrary* library = synthLibrary();
  if (!library) return nullptr;
  const SynthLibrary& fl = *library;
  auto synth = std::make_unique<Synth>(fl);
  synth->settings = fl.new_fluid_settings();
  if (!synth->settings) return nullptr;
  fl.fluid_settings_setnum(synth->settings, "synth.sample-rate", kOutputRate);
  // The player must follow the rendered samples, not the wall clock, so that the mixer keeps time.
  fl.fluid_settings_setstr(synth->settings, "player.timing-source", "sample");
  fl.fluid_settings_setint(synth->settings, "synth.lock-memory", 0);
  synth->synth = fl.new_fluid_synth(synth->settings);
  if (!synth->synth || fl.fluid_synth_sfload(synth->synth, font.c_str(), 1) == FLUID_FAILED) return nullptr;
  synth->player = fl.new_fluid_player(synth->synth);
  if (!synth->player || fl.fluid_player_add_mem(synth->player, smf.data(), smf.size()) != FLUID_OK) return nullptr;
  // The player does not notice the end of a tune when it follows the samples, so the voice
  // watches the ticks itself and loops by seeking back.
  synth->loop = loop;
  if (fl.fluid_player_play(synth->player) != FLUID_OK) return nullptr;
  // The constructor is private, so make_shared could not reach it.
  auto voice = std::shared_ptr<MidiVoice>(new MidiVoice);
  voice->m_synth = std::move(synth);
  voice->m_loop = loop;
  return voice;
}

// Defined here because unique_ptr needs the complete Synth type to delete it.
MidiVoice::~MidiVoice() = default;

void MidiVoice::setPaused(bool paused) {
  auto guard = lock();
  // Silences every channel (-1) on the change to paused, so notes held at that moment do not sound
  // on when rendering resumes.
  if (paused && !m_paused) m_synth->fl.fluid_synth_all_sounds_off(m_synth->synth, -1);
  m_paused = paused;
  if (!paused) voiceActivated();
}

void MidiVoice::stop() {
  auto guard = lock();
  m_finished = true;
  voiceActivated();
}

// Adds to what other voices have already put into out, as interleaved stereo: frame 3 goes to
// out[6] and out[7].
bool MidiVoice::mixInto(float* out, int frames) {
  if (m_finished) return false;
  if (m_paused) return true;
  Synth& s = *m_synth;
  s.left.assign(static_cast<std::size_t>(frames), 0.0f);
  s.right.assign(static_cast<std::size_t>(frames), 0.0f);
  s.fl.fluid_synth_write_float(s.synth, frames, s.left.data(), 0, 1, s.right.data(), 0, 1);
  float gain = m_sharedGain ? *m_sharedGain * m_gain : m_gain;
  for (int i = 0; i < frames; ++i) {
    out[2 * i] += s.left[static_cast<std::size_t>(i)] * gain;
    out[2 * i + 1] += s.right[static_cast<std::size_t>(i)] * gain;
  }
  bool atEnd = s.fl.fluid_player_get_status(s.player) != FLUID_PLAYER_PLAYING ||
               s.fl.fluid_player_get_current_tick(s.player) >= s.fl.fluid_player_get_total_ticks(s.player);
  // The end is checked once per block, so a loop restarts with the next block.
  if (atEnd && s.loop) {
    s.fl.fluid_player_seek(s.player, 0);
    atEnd = false;
  }
  if (atEnd) {
    // The whole block in which the end is seen counts towards the tail.
    m_tailFrames += frames;
    if (m_tailFrames >= kMaxTailFrames || s.fl.fluid_synth_get_active_voice_count(s.synth) == 0) {
      m_finished = true;
      if (m_onFinished) m_onFinished();
      return false;
    }
  }
  return true;
}

}  // namespace platform::audio
