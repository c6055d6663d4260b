/*
 * Picks up to five cue numbers for each side from its unit category and fire effect, loads the
 * matching wave files into DirectSound buffers and plays them during the scene. The device has to
 * be started before loading, since loading and playing both give up without one. Loading hands out
 * consecutive slots and stores the first slot of each cue in the side's soundCues, which playback
 * reads to find a buffer. Releasing the sounds empties the slots, so slot numbers stored earlier
 * no longer play.
 */
#include "battle/skirmex_sound.h"

#include <cstring>
#include <vector>

#include "battle/skirmex_data.h"
#include "platform/media/direct_sound.h"

namespace {

constexpr std::size_t kCueFileMaxBytes = 16u << 20;

bool in(int v, std::initializer_list<int> values) {
  for (int x : values)
    if (v == x) return true;
  return false;
}
bool between(int v, int a, int b) { return v >= a && v <= b; }

}  // namespace

// Each index is decided on its own, and -1 leaves it silent. Category 4 with effect 1, for
// example, gives 0, 7, -1, -1, 16.
void chooseSceneCues(const KRVCSkirmexSide& side, const KRVCSkirmexSide& other, int cues[5]) {
  const int c = side.category, e = side.effect, oe = other.effect;
  cues[0] = in(c, {0, 2, 3, 4, 9}) ? 0 : in(c, {1, 8, 36, 37}) ? 1 : in(c, {6, 7}) ? 2 : in(c, {5, 38, 39}) ? 3 : -1;
  // For category 20 and 22 to 26 the last cue depends on the other side's effect, not on this
  // side's own.
  if (between(c, 0, 19) || c == 30 || c == 32 || between(c, 36, 39)) cues[4] = 16;
  else if (c == 20 || between(c, 22, 26)) cues[4] = in(oe, {13, 72, 73, 76, 77}) ? 14 : 16;
  else if (in(c, {21, 27, 28, 29})) cues[4] = 15;
  else cues[4] = -1;
  if (between(e, 1, 3) || between(e, 6, 9) || in(e, {31, 32, 53, 54, 81, 62, 72, 73}) || between(e, 36, 45) ||
      between(e, 56, 59) || between(e, 66, 71))
    cues[1] = 7;
  else if (in(e, {11, 12})) cues[1] = 9;
  else if (in(e, {16, 17, 18})) cues[1] = 6;
  else if (in(e, {19, 21, 22, 26, 61})) cues[1] = 4;
  else if (in(e, {23, 24, 25})) cues[1] = 5;
  else if (in(e, {51, 52})) cues[1] = 8;
  else if (between(e, 74, 80)) cues[1] = 10;
  else cues[1] = -1;
  cues[2] = in(e, {72, 73}) ? 12 : in(e, {74, 75, 78, 79, 80}) ? 11 : -1;
  if (in(e, {51, 52})) cues[3] = 13;
  else if (e == 62) cues[3] = other.background == kSkirmexBackgroundUnderwater ? -1 : 13;
  else if (e == 75) cues[3] = 12;
  else cues[3] = -1;
}

bool KRVCSkirmexSound::startSceneSound(HWND owner) {
  // Starting again first drops the old device and buffers, which would otherwise leak when the
  // pointers are overwritten.
  stopSceneSound();
  if (DirectSoundCreate(nullptr, &m_device, nullptr) != DS_OK || !m_device) {
    m_device = nullptr;
    return false;
  }
  if (m_device->SetCooperativeLevel(owner, DSSCL_NORMAL) != DS_OK) {
    m_device->Release();
    m_device = nullptr;
    return false;
  }
  DSBUFFERDESC desc;
  desc.dwSize = sizeof(DSBUFFERDESC);
  desc.dwFlags = DSBCAPS_PRIMARYBUFFER;
  if (m_device->CreateSoundBuffer(&desc, &m_primary, nullptr) != DS_OK) {
    m_primary = nullptr;
    m_device->Release();
    m_device = nullptr;
    return true;
  }
  releaseSceneSounds();
  return true;
}

void KRVCSkirmexSound::stopSceneSound() {
  releaseSceneSounds();
  if (m_primary) m_primary->Release();
  if (m_device) m_device->Release();
  m_primary = nullptr;
  m_device = nullptr;
}

void KRVCSkirmexSound::releaseSceneSounds() {
  // The reference lets the loop clear the slot itself, not a copy of the pointer.
  for (IDirectSoundBuffer*& b : m_slots) {
    if (b) {
      b->Stop();
      b->Release();
    }
    b = nullptr;
  }
  m_nextFree = 0;
  for (int& r : m_rotation) r = 0;
}

int KRVCSkirmexSound::loadSceneSound(const std::string& storedPath, int copies) {
  // One side needs at most 1 + 5 + 1 + 5 + 5 = 17 slots, so two full sides use exactly the 34
  // available.
  if (!m_device || copies < 1 || m_nextFree + copies > kSkirmexSoundSlots) return -1;
  std::string bytes;
  if (!readSkirmexFile(storedPath, kCueFileMaxBytes, bytes)) return -1;
  // The chunks are walked with every size checked against the image.
  platform::WaveLayout layout;
  if (!platform::parseWaveImage(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), layout, nullptr) ||
      layout.dataSize == 0)
    return -1;
  const int first = m_nextFree;
  for (int copy = 0; copy < copies; ++copy) {
    DSBUFFERDESC desc;
    desc.dwSize = sizeof(DSBUFFERDESC);
    desc.dwFlags = DSBCAPS_CTRLVOLUME | DSBCAPS_STATIC;
    desc.dwBufferBytes = layout.dataSize;
    desc.lpwfxFormat = &layout.format;
    IDirectSoundBuffer* buffer = nullptr;
    void *part1 = nullptr, *part2 = nullptr;
    DWORD bytes1 = 0, bytes2 = 0;
    bool ok = m_device->CreateSoundBuffer(&desc, &buffer, nullptr) == DS_OK && buffer &&
              buffer->Lock(0, layout.dataSize, &part1, &bytes1, &part2, &bytes2, DSBLOCK_ENTIREBUFFER) == DS_OK;
    if (ok) {
      const char* data = bytes.data() + layout.dataOffset;
      std::memcpy(part1, data, bytes1);
      // A lock may come back in two pieces; the second continues the wave data where the first
      // ended.
      if (part2) std::memcpy(part2, data + bytes1, bytes2);
      buffer->Unlock(part1, bytes1, part2, bytes2);
      m_slots[m_nextFree++] = buffer;
      continue;
    }
    if (buffer) buffer->Release();
    // A copy that fails takes the whole sound back.
    while (m_nextFree > first) {
      // Stepping back to the first slot also restores m_nextFree, so a failed load uses up no
      // slots.
      m_slots[--m_nextFree]->Release();
      m_slots[m_nextFree] = nullptr;
    }
    return -1;
  }
  return first;
}

bool KRVCSkirmexSound::loadSceneSounds(const std::string& dataFolder, KRVCSkirmexSide sides[kSkirmexSides]) {
  for (int s = 0; s < kSkirmexSides; ++s) {
    int cues[5];
    chooseSceneCues(sides[s], sides[1 - s], cues);
    for (int index = 0; index < 5; ++index) {
      if (cues[index] < 0) continue;
      char name[16];
      // Cue 7 becomes "07a.wav" for the attacker and "07b.wav" for the defender.
      std::snprintf(name, sizeof name, "%02d%c.wav", cues[index], s == 0 ? 'a' : 'b');
      const int slot = loadSceneSound(dataFolder + name, kSkirmexCueCopies[index]);
      sides[s].soundCues[index] = slot;
      if (slot < 0) return false;
    }
  }
  return true;
}

void KRVCSkirmexSound::playSceneCue(const KRVCSkirmexSide& side, int cue) {
  if (cue < 0 || cue >= 5 || side.soundCues[cue] < 0) return;
  int slot = side.soundCues[cue];
  if (kSkirmexCueCopies[cue] > 1) {
    // Moving to the next copy lets a new shot sound over the previous one. With first slot 1 and
    // five copies, plays use slots 2, 3, 4, 5, then 1. Both sides advance the same counter.
    m_rotation[cue] = (m_rotation[cue] + 1) % kSkirmexCueCopies[cue];
    slot += m_rotation[cue];
  }
  playSceneSlot(slot);
}

bool KRVCSkirmexSound::playSceneSlot(int slot) {
  if (!m_device || slot < 0 || slot >= kSkirmexSoundSlots || !m_slots[slot]) return false;
  IDirectSoundBuffer* b = m_slots[slot];
  if (b->Stop() != DS_OK) return false;
  // Stop keeps the play position, so without this rewind a repeated cue would resume midway.
  b->SetCurrentPosition(0);
  // Zero is DirectSound's full volume, used when no volume source is set.
  b->SetVolume(m_volume ? m_volume() : 0);
  if (m_observer) m_observer(slot);
  return b->Play(0, 0, 0) == DS_OK;
}
