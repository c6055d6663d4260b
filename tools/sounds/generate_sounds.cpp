// Writes the program's sound effects (WAVE) and music (WAVE and MIDI), all synthesised here, into
// the program folder given on the command line. The output is the same on every run.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Samples per second of the rendered sounds; times in seconds are multiplied by it to give sample
// positions.
constexpr int kRate = 22050;
constexpr double kPi = 3.14159265358979323846;

using Samples = std::vector<double>;

// A fixed generator, so that the noise of every run is the same.
struct Noise {
  std::uint32_t state = 0x12345678u;
  // Steps a linear congruential generator that wraps at 32 bits and scales its upper 24 bits to
  // the range from -1 up to, but not including, 1: an upper part of 12582912 gives 1.5 - 1 = 0.5.
  double next() {
    state = state * 1664525u + 1013904223u;
    return static_cast<double>(state >> 8) / 8388608.0 - 1.0;
  }
};

// Little-endian, as WAVE files need; the MIDI numbers go through putBig instead.
void putU32(std::string& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
void putU16(std::string& out, std::uint16_t v) {
  out.push_back(static_cast<char>(v & 0xFF));
  out.push_back(static_cast<char>(v >> 8));
}
// Writes the lowest bytes of v with the highest first: 500000 in 3 bytes becomes 07 A1 20.
void putBig(std::string& out, std::uint32_t v, int bytes) {
  for (int i = bytes - 1; i >= 0; --i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

bool writeFile(const std::filesystem::path& path, const std::string& bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::FILE* f = std::fopen(path.string().c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // Closing flushes the buffered bytes and can fail by itself, so its result counts too; it stands
  // first so that the file is closed even after a short write.
  return std::fclose(f) == 0 && ok;
}

// Scales the loudest sample to 80 % of the 16-bit range, so the levels given to tones and noise
// matter only relative to each other within one sound. With a peak of 2.0, a sample of 1.0 becomes
// 13107. Silence gets scale 0, which avoids dividing by zero.
std::string waveFile(const Samples& samples) {
  double peak = 0;
  for (double s : samples) peak = std::max(peak, std::fabs(s));
  double scale = peak > 0 ? 0.8 * 32767 / peak : 0;
  std::string data;
  for (double s : samples) putU16(data, static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(s * scale))));
  std::string out = "RIFF";
  // The RIFF size leaves out its own 8 bytes: 4 for "WAVE", 24 for the format chunk and 8 for the
  // data chunk's header make 36.
  putU32(out, static_cast<std::uint32_t>(36 + data.size()));
  out += "WAVEfmt ";
  // The format chunk: 16 bytes long, PCM, one channel, the rate, bytes per second, bytes per
  // sample frame and bits per sample. A change to stereo or another depth has to change these
  // together.
  putU32(out, 16);
  putU16(out, 1);
  putU16(out, 1);
  putU32(out, kRate);
  putU32(out, kRate * 2);
  putU16(out, 2);
  putU16(out, 16);
  out += "data";
  putU32(out, static_cast<std::uint32_t>(data.size()));
  return out + data;
}

// Key 69 is the A at 440 Hz and 12 keys make an octave, so key 81 gives 880 Hz.
double frequencyOf(int key) { return 440.0 * std::pow(2.0, (key - 69) / 12.0); }

enum class Shape { Sine, Square, Saw };

// The phase counts whole cycles and only its fraction is used, so it may grow without limit. The
// square stays at 0.6 while the other shapes reach 1.
double wave(Shape shape, double phase) {
  double x = phase - std::floor(phase);
  switch (shape) {
    case Shape::Square: return x < 0.5 ? 0.6 : -0.6;
    case Shape::Saw: return 2 * x - 1;
    default: return std::sin(2 * kPi * x);
  }
}

// Adds a tone gliding from f0 to f1 with a short attack and an exponential decay.
void addTone(Samples& out, double start, double length, double f0, double f1, Shape shape, double level,
             double decay = 4.0) {
  // The buffer only ever grows and the tone is added to what it holds, so overlapping tones mix.
  // Positions are cut to whole samples: 0.25 s is 5512.
  auto first = static_cast<std::size_t>(start * kRate);
  auto count = static_cast<std::size_t>(length * kRate);
  if (out.size() < first + count) out.resize(first + count, 0.0);
  double phase = 0;
  for (std::size_t i = 0; i < count; ++i) {
    double t = static_cast<double>(i) / kRate;
    double f = f0 + (f1 - f0) * t / length;
    // The phase is summed up sample by sample because the frequency changes; multiplying the
    // current frequency by the time would make the glide overshoot f1.
    phase += f / kRate;
    // The attack reaches full level after 5 ms, which avoids a click. The decay is relative to the
    // length: with 4 the tone ends at about 2 % whatever its duration.
    double envelope = std::min(1.0, t * 200) * std::exp(-decay * t / length);
    out[first + i] += level * envelope * wave(shape, phase);
  }
}

// Adds low-passed noise with a decay: explosions, shots and engines.
void addNoise(Samples& out, double start, double length, double smoothing, double level, Noise& noise) {
  auto first = static_cast<std::size_t>(start * kRate);
  auto count = static_cast<std::size_t>(length * kRate);
  if (out.size() < first + count) out.resize(first + count, 0.0);
  double filtered = 0;
  for (std::size_t i = 0; i < count; ++i) {
    double t = static_cast<double>(i) / kRate;
    // Moves part of the way towards each new random value: a smoothing of 1 would pass the noise
    // unchanged, and smaller values make it duller.
    filtered += (noise.next() - filtered) * smoothing;
    out[first + i] += level * filtered * std::exp(-5.0 * t / length) * std::min(1.0, t * 500);
  }
}

struct Note {
  int key;  // 0 is a rest
  double beats;
};

struct Tune {
  const char* name;
  int tempo;  // beats a minute
  // The instrument of the melody channel in midiFile; renderTune does not read it.
  int program;
  std::vector<Note> melody;
};

Samples renderTune(const Tune& tune, Shape shape) {
  Samples out;
  double beat = 60.0 / tune.tempo;
  double at = 0;
  for (const Note& n : tune.melody) {
    if (n.key) {
      // The tone fills 95 % of the note's time, leaving a gap that separates repeated keys. A sine
      // an octave lower is laid under it.
      addTone(out, at, n.beats * beat * 0.95, frequencyOf(n.key), frequencyOf(n.key), shape, 0.5, 2.0);
      addTone(out, at, n.beats * beat * 0.95, frequencyOf(n.key - 12), frequencyOf(n.key - 12), Shape::Sine, 0.3, 2.0);
    }
    // Rests advance the time as well, so the next note leaves silence behind it.
    at += n.beats * beat;
  }
  out.resize(out.size() + kRate / 4, 0.0);
  return out;
}

// Splits v into groups of 7 bits and writes the highest first, with the top bit set on all but the
// last: 480 is 3 * 128 + 96 and becomes 83 60. The four bytes hold 28 bits, so v has to stay below
// 2^28.
void putVariable(std::string& out, std::uint32_t v) {
  char bytes[4];
  int n = 0;
  bytes[n++] = static_cast<char>(v & 0x7F);
  while ((v >>= 7) != 0) bytes[n++] = static_cast<char>(0x80 | (v & 0x7F));
  while (n > 0) out.push_back(bytes[--n]);
}

// A format-0 Standard MIDI File: the melody on channel 0 and its octave below on channel 1.
std::string midiFile(const Tune& tune) {
  constexpr int kTicks = 480;
  std::string track;
  // MIDI states the tempo as microseconds a beat: 120 beats a minute give 500000. It has to fit
  // the three bytes written below, so a tempo under 4 would not work.
  std::uint32_t microseconds = 60000000u / static_cast<std::uint32_t>(tune.tempo);
  putVariable(track, 0);
  track += "\xFF\x51\x03";
  putBig(track, microseconds, 3);
  for (int channel = 0; channel < 2; ++channel) {
    putVariable(track, 0);
    track.push_back(static_cast<char>(0xC0 | channel));
    track.push_back(static_cast<char>(channel == 0 ? tune.program : 32));
  }
  // Ticks of rest gathered since the last note ended; they become the delay before the next event.
  int pending = 0;
  for (const Note& n : tune.melody) {
    int length = static_cast<int>(n.beats * kTicks);
    if (!n.key) {
      pending += length;
      continue;
    }
    for (int channel = 0; channel < 2; ++channel) {
      // Each event's time counts from the event before it, so the second channel gets 0 to start
      // together with the first.
      putVariable(track, static_cast<std::uint32_t>(channel == 0 ? pending : 0));
      track.push_back(static_cast<char>(0x90 | channel));
      track.push_back(static_cast<char>(channel == 0 ? n.key : n.key - 12));
      track.push_back(static_cast<char>(channel == 0 ? 96 : 72));
    }
    pending = 0;
    for (int channel = 0; channel < 2; ++channel) {
      // Only the first note-off waits for the note's length; the second follows at once, and both
      // channels end together.
      putVariable(track, static_cast<std::uint32_t>(channel == 0 ? length : 0));
      track.push_back(static_cast<char>(0x80 | channel));
      track.push_back(static_cast<char>(channel == 0 ? n.key : n.key - 12));
      track.push_back(64);
    }
  }
  putVariable(track, static_cast<std::uint32_t>(pending));
  // The length is given because the text ends in a zero byte, which would otherwise be taken as
  // its terminator and lost.
  track += std::string("\xFF\x2F\x00", 3);
  std::string out = "MThd";
  // The header's 6 bytes hold format 0, one track and the ticks per beat.
  putBig(out, 6, 4);
  putBig(out, 0, 2);
  putBig(out, 1, 2);
  putBig(out, kTicks, 2);
  out += "MTrk";
  putBig(out, static_cast<std::uint32_t>(track.size()), 4);
  return out + track;
}

// Our own melodies (C4 = 60).
const Tune kStart{"START", 112, 56, {{60, 1}, {64, 1}, {67, 1}, {72, 2}, {67, 1}, {72, 3}}};
const Tune kOpening{"OPENING", 84, 48, {{57, 2}, {60, 1}, {64, 1}, {62, 2}, {60, 1}, {59, 1}, {57, 4}}};
const Tune kVictory{"VICTORY", 126, 56, {{67, 0.5}, {67, 0.5}, {67, 0.5}, {72, 2.5}, {71, 1}, {72, 3}}};
const Tune kDefeat{"DEFEAT", 66, 42, {{64, 2}, {63, 2}, {62, 2}, {60, 4}}};
const Tune kEnding{"ENDING", 76, 48, {{65, 2}, {69, 1}, {72, 1}, {70, 2}, {69, 1}, {67, 1}, {65, 4}}};
const Tune kFanfare{"FANFARE", 132, 56, {{60, 0.5}, {64, 0.5}, {67, 0.5}, {72, 1.5}, {67, 0.5}, {72, 2}}};
const Tune kAnthem{"Japan1", 96, 48, {{62, 1}, {60, 1}, {62, 1}, {64, 1}, {67, 1}, {64, 1}, {62, 2},
                                       {64, 1}, {67, 1}, {69, 1}, {67, 1}, {69, 0.5}, {74, 0.5}, {71, 1}, {69, 2}}};
const Tune kMidiTunes[] = {
    {"theme", 100, 0, {{60, 1}, {62, 1}, {64, 1}, {65, 1}, {67, 2}, {65, 1}, {64, 1}, {62, 2}, {60, 2}}},
    {"march", 120, 56, {{67, 1}, {67, 0.5}, {69, 0.5}, {71, 1}, {67, 1}, {72, 2}, {71, 1}, {69, 1}, {67, 2}}},
    {"nocturne", 70, 48, {{69, 2}, {72, 1}, {76, 1}, {74, 2}, {72, 1}, {71, 1}, {69, 4}}},
};

Samples effect(int kind, Noise& noise) {
  Samples s;
  switch (kind) {
    case 0: addTone(s, 0, 0.08, 1400, 1400, Shape::Square, 0.5); break;                       // button
    // Each stroke lasts 1.2 s but the next starts after 0.6 s, so they ring into each other for
    // 2.4 s in all.
    case 1: for (int i = 0; i < 3; ++i) addTone(s, i * 0.6, 1.2, 880, 880, Shape::Sine, 0.6, 5); break;  // chime
    case 2: for (int i = 0; i < 2; ++i) addTone(s, i * 0.25, 0.2, 1200, 1200, Shape::Square, 0.5); break;  // call
    case 3: for (int i = 0; i < 4; ++i) addTone(s, i * 0.2, 0.15, 1000, 700, Shape::Saw, 0.5); break;      // alert
    case 4: addTone(s, 0, 0.15, 988, 988, Shape::Sine, 0.6); addTone(s, 0.12, 0.5, 1319, 1319, Shape::Sine, 0.6); break;  // income
    default: break;
  }
  return s;
}

// A noise burst over a tone that falls from 90 to 40 Hz during the first 60 % of the length.
Samples explosion(double length, double smoothing, Noise& noise) {
  Samples s;
  addNoise(s, 0, length, smoothing, 1.0, noise);
  addTone(s, 0, length * 0.6, 90, 40, Shape::Sine, 0.6);
  return s;
}

// Unit and battle cues: a family of short shots, engines and blasts chosen by number.
Samples cue(int number, bool defender, Noise& noise) {
  Samples s;
  // Lowers the tones of the defender's cue; the noise part keeps the same filter and length.
  double pitch = defender ? 0.85 : 1.0;
  if (number < 4) {
    addNoise(s, 0, 0.6, 0.05 + 0.03 * number, 0.6, noise);  // movement: rumble of feet, tracks, wheels
    addTone(s, 0, 0.6, 70 * pitch * (number + 1), 60 * pitch * (number + 1), Shape::Saw, 0.2);
  } else if (number < 14) {
    // Number 6 gives 1 + 6 % 4 = 3 shots of 0.16 s each, starting 0.09 s apart, so that they
    // overlap.
    int shots = 1 + number % 4;
    for (int i = 0; i < shots; ++i) addNoise(s, i * 0.09, 0.12 + 0.02 * (number - 4), 0.3 + 0.05 * (number % 3), 0.9, noise);
    addTone(s, 0, 0.1, 600 * pitch, 200 * pitch, Shape::Square, 0.2);
  } else {
    addNoise(s, 0, 0.5 + 0.2 * (number - 14), 0.08, 1.0, noise);  // hits
    addTone(s, 0, 0.3, 120 * pitch, 50 * pitch, Shape::Sine, 0.5);
  }
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: generate_sounds <program folder>\n");
    return 2;
  }
  const std::filesystem::path root = argv[1];
  // One generator serves the whole run, so adding, removing or reordering sounds that use noise
  // changes the noise of those made after them.
  Noise noise;
  bool ok = true;
  // A file that cannot be opened or fully written is reported and the rest are still tried; the
  // exit status then tells of the failure.
  auto save = [&](const std::filesystem::path& path, const std::string& bytes) {
    if (!writeFile(path, bytes)) {
      std::fprintf(stderr, "generate_sounds: cannot write %s\n", path.string().c_str());
      ok = false;
    }
  };
  const std::filesystem::path wave = root / "wave";
  for (int i = 0; i < 8; ++i) {
    Samples s;
    addTone(s, 0, 0.25, 300.0 + 60 * i, 500.0 + 90 * i, i % 2 ? Shape::Square : Shape::Saw, 0.5);
    char name[16];
    std::snprintf(name, sizeof name, "krse%02d.wav", i);
    save(wave / name, waveFile(s));
  }
  save(wave / "exp0.wav", waveFile(explosion(0.6, 0.15, noise)));
  save(wave / "exp1.wav", waveFile(explosion(1.0, 0.08, noise)));
  save(wave / "exp2.wav", waveFile(explosion(1.8, 0.04, noise)));
  save(wave / "button.wav", waveFile(effect(0, noise)));
  save(wave / "chime00.wav", waveFile(effect(1, noise)));
  save(wave / "call00.wav", waveFile(effect(2, noise)));
  save(wave / "alert00.wav", waveFile(effect(3, noise)));
  save(wave / "Krse11.wav", waveFile(effect(4, noise)));
  for (const Tune* tune : {&kStart, &kOpening, &kVictory, &kDefeat, &kEnding, &kFanfare})
    save(wave / (std::string(tune->name) + ".wav"), waveFile(renderTune(*tune, Shape::Square)));
  // The anthem every side plays while the anthem list is empty lives in the program folder itself.
  save(root / "Japan1.wav", waveFile(renderTune(kAnthem, Shape::Saw)));
  for (const Tune& tune : kMidiTunes) save(root / "bgm" / (std::string(tune.name) + ".mid"), midiFile(tune));
  // The anthems of the anthem list, one a side: the anthem's melody in another key and tempo each.
  for (int side = 0; side < 8; ++side) {
    // Works on a copy, so that each side starts from the unchanged melody. Side 0 is moved down 6
    // semitones at tempo 84, side 3 keeps the key at 102 and side 7 goes up 8 at 126. Rests stay
    // 0, or they would turn into notes.
    Tune anthem = kAnthem;
    for (Note& note : anthem.melody)
      if (note.key != 0) note.key += side * 2 - 6;
    anthem.tempo = 84 + side * 6;
    char name[16];
    std::snprintf(name, sizeof name, "Anthem%d.wav", side + 1);
    save(root / "bgm" / name, waveFile(renderTune(anthem, side % 2 ? Shape::Square : Shape::Saw)));
  }
  // Each number gets two files, such as 06a.wav and 06b.wav, with b as the defender's.
  for (int number = 0; number <= 16; ++number)
    for (char side : {'a', 'b'}) {
      char name[16];
      std::snprintf(name, sizeof name, "%02d%c.wav", number, side);
      save(root / "sx" / name, waveFile(cue(number, side == 'b', noise)));
    }
  return ok ? 0 : 1;
}
