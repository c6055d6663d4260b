/*
 * Keeps one DirectSound buffer per sound in a table searched by id. The constructor loads the
 * library, initialize creates the device and primary buffer, and addWave copies samples into a new
 * buffer that play, setVolume, remove and getStatus later find by id. initialize must succeed
 * before sounds are added. The library handle and its user count are shared by the wrappers of the
 * whole process, while the device and the table belong to one object.
 */
#include "framework/sound/direct_sound.h"

#include <cstring>

#include "framework/sound/direct_sound_error.h"
#include "framework/sound/wave.h"

namespace {
// Shared by every wrapper: wrappers are made and destroyed on one thread.
HMODULE g_hDirectSoundModule = nullptr;
int g_nDirectSoundUsers = 0;

using DirectSoundCreateFunction = HRESULT (*)(const GUID*, IDirectSound**, IUnknown*);
}  // namespace

qkCDirectSound::qkCDirectSound() {
  if (g_nDirectSoundUsers == 0) g_hDirectSoundModule = LoadLibraryA("dsound.dll");
  // Raised in every case, so later wrappers do not try to load again and fail the same way.
  ++g_nDirectSoundUsers;
  if (!g_hDirectSoundModule) throw new qkCDirectSoundError(qkCDirectSoundError::LibraryMissing);
}

qkCDirectSound::~qkCDirectSound() {
  // The interfaces run code inside the library, so they are released before it can be freed.
  releaseAll();
  if (--g_nDirectSoundUsers == 0 && g_hDirectSoundModule) {
    FreeLibrary(g_hDirectSoundModule);
    g_hDirectSoundModule = nullptr;
  }
}

// Only forgets the pointers. releaseAll calls it after giving the interfaces back; called alone on
// live ones it would lose them.
void qkCDirectSound::reset() {
  m_pDirectSound = nullptr;
  m_pPrimaryBuffer = nullptr;
}

void qkCDirectSound::releaseAll() {
  for (Entry& entry : m_buffers) {
    DWORD status = 0;
    // A playing buffer is stopped before its release. Sound buffers go first, then the primary
    // buffer, then the device that made them.
    if (SUCCEEDED(entry.buffer->GetStatus(&status)) && (status & DSBSTATUS_PLAYING)) entry.buffer->Stop();
    entry.buffer->Release();
  }
  // Entries without a buffer would be found and used later; the callers drop the table anyway.
  m_buffers.clear();
  if (m_pPrimaryBuffer) m_pPrimaryBuffer->Release();
  if (m_pDirectSound) m_pDirectSound->Release();
  reset();
}

void qkCDirectSound::initialize(HWND window) {
  // Lets the object be initialized again, at the price of dropping the sounds already added.
  releaseAll();
  reset();
  auto create = reinterpret_cast<DirectSoundCreateFunction>(GetProcAddress(g_hDirectSoundModule, "DirectSoundCreate"));
  if (!create || FAILED(create(nullptr, &m_pDirectSound, nullptr)) || !m_pDirectSound) {
    m_pDirectSound = nullptr;
    throw new qkCDirectSoundError(qkCDirectSoundError::CreateFailed);
  }
  m_pDirectSound->SetCooperativeLevel(window, DSSCL_NORMAL);
  DSBUFFERDESC desc;
  desc.dwSize = sizeof desc;
  desc.dwFlags = DSBCAPS_PRIMARYBUFFER;
  m_pDirectSound->CreateSoundBuffer(&desc, &m_pPrimaryBuffer, nullptr);
}

void qkCDirectSound::addWaveCopy(int id, const char* fileName) {
  // The wave may end with this call because addWave copies its samples into the buffer.
  qkCWave wave(fileName);
  addWave(wave, id);
}

void qkCDirectSound::addWave(const qkCWave& wave, int id) {
  if (!m_pDirectSound) throw new qkCDirectSoundError(qkCDirectSoundError::BufferFailed);
  // The description takes a non-const format pointer, so it gets a local copy instead of the
  // wave's own.
  WAVEFORMATEX format = *wave.getFormat();
  DSBUFFERDESC desc;
  desc.dwSize = sizeof desc;
  desc.dwFlags = DSBCAPS_CTRLFREQUENCY | DSBCAPS_CTRLPAN | DSBCAPS_CTRLVOLUME;
  desc.dwBufferBytes = wave.getDataSize();
  desc.lpwfxFormat = &format;
  IDirectSoundBuffer* buffer = nullptr;
  if (FAILED(m_pDirectSound->CreateSoundBuffer(&desc, &buffer, nullptr)) || !buffer)
    throw new qkCDirectSoundError(qkCDirectSoundError::BufferFailed);
  void* part1 = nullptr;
  void* part2 = nullptr;
  DWORD bytes1 = 0;
  DWORD bytes2 = 0;
  // Lock may hand out the range in two parts. With 1000 bytes split 600 and 400, the second copy
  // starts at byte 600 of the data.
  if (FAILED(buffer->Lock(0, wave.getDataSize(), &part1, &bytes1, &part2, &bytes2, 0))) {
    buffer->Release();
    throw new qkCDirectSoundError(qkCDirectSoundError::BufferFailed);
  }
  std::memcpy(part1, wave.getData(), bytes1);
  if (part2) std::memcpy(part2, wave.getData() + bytes1, bytes2);
  buffer->Unlock(part1, bytes1, part2, bytes2);
  // Added only once filled, so a throw above leaves the table unchanged. An id already present is
  // not replaced: the new entry goes behind the old one.
  m_buffers.push_back({buffer, id});
}

HRESULT qkCDirectSound::play(int id, int mode, DWORD frequency) {
  int index = find(id);
  if (index < 0) return -1;
  IDirectSoundBuffer* buffer = m_buffers[index].buffer;
  // Set before the mode is carried out. This result survives only for an unknown mode; the four
  // known ones overwrite it.
  HRESULT result = buffer->SetFrequency(frequency);
  switch (mode) {
    case 0:
      result = buffer->Stop();
      break;
    case 1:
      // Stop leaves the play position where it was, so mode 1 carries on from there; mode 3
      // rewinds first.
      buffer->Stop();
      result = buffer->Play(0, 0, 0);
      break;
    case 2:
      result = buffer->Play(0, 0, DSBPLAY_LOOPING);
      break;
    case 3:
      buffer->Stop();
      buffer->SetCurrentPosition(0);
      result = buffer->Play(0, 0, 0);
      break;
    default:
      break;
  }
  return result;
}

void qkCDirectSound::setVolume(int id, LONG volume) {
  for (Entry& entry : m_buffers)
    if (id == -1 || entry.id == id) {
      entry.buffer->SetVolume(volume);
      // A single id affects just its first entry, the same one find returns.
      if (id != -1) return;
    }
}

int qkCDirectSound::remove(int id) {
  int index = find(id);
  if (index < 0) return -1;
  IDirectSoundBuffer* buffer = m_buffers[index].buffer;
  DWORD status = 0;
  if (SUCCEEDED(buffer->GetStatus(&status)) && (status & DSBSTATUS_PLAYING)) buffer->Stop();
  buffer->Release();
  m_buffers.erase(m_buffers.begin() + index);
  return 0;
}

DWORD qkCDirectSound::getStatus(int id) {
  int index = find(id);
  // An absent id and a failed query both give 0, which reads as not playing.
  if (index < 0) return 0;
  DWORD status = 0;
  if (FAILED(m_buffers[index].buffer->GetStatus(&status))) return 0;
  return status;
}

// Returns the oldest entry with the id. The index is good only until the table changes.
int qkCDirectSound::find(int id) const {
  for (std::size_t i = 0; i < m_buffers.size(); ++i)
    if (m_buffers[i].id == id) return static_cast<int>(i);
  return -1;
}
