/*
 * Carries out MCI commands, sending MCI_OPEN to the movie or the MIDI side by its parameters and
 * later commands by device id. An opened MIDI device holds its whole file and gets a voice on its
 * first play; that voice is then paused and resumed until MCI_CLOSE removes it. Device state is
 * guarded by the mixer lock. However a play ends, endPlayLocked clears its state and defers the
 * wake-up and the notification until that lock is left.
 */
#include "platform/media/mci.h"

#include <strings.h>

#include <atomic>
#include <condition_variable>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/media/audio_mixer.h"
#include "platform/media/mci_devices.h"
#include "platform/media/midi_voice.h"
#include "platform/media/movie_device.h"
#include "platform/media/wave_image.h"

namespace {

using platform::audio::MidiVoice;

// MIDI files larger than this are refused rather than held in memory.
constexpr std::size_t kMaxMidiFileBytes = 16u << 20;

// The program's application object, a global of another file, installs the poster while globals
// are still being built: a global poster here could be built after it and lose it. Built on first
// use, the slot is there for whoever comes first.
struct PosterSlot {
  std::mutex lock;
  platform::MciNotifyPoster poster;
};

PosterSlot& posterSlot() {
  static PosterSlot slot;
  return slot;
}

}  // namespace

void platform::mci::postNotify(HWND window, WPARAM code, MCIDEVICEID device) {
  platform::MciNotifyPoster poster;
  {
    PosterSlot& slot = posterSlot();
    std::lock_guard<std::mutex> guard(slot.lock);
    // The poster is copied and then called outside the lock, so it may itself call
    // setMciNotifyPoster without deadlocking.
    poster = slot.poster;
  }
  if (poster && window) poster(window, MM_MCINOTIFY, code, static_cast<LPARAM>(device));
}

namespace {

// One signal serves every device, so a waiter must test its own device's state on waking. The _any
// type can wait on whatever lock type the mixer hands out.
std::condition_variable_any& playEnded() {
  static std::condition_variable_any signal;
  return signal;
}

// A MIDI device. Its state is guarded by the mixer lock, since the voice ends inside a render pass.
struct SequencerDevice {
  MCIDEVICEID id = 0;
  std::string tune;
  std::shared_ptr<MidiVoice> voice;  // null until the first play
  bool playing = false;
  // Set when the tune runs out and not cleared afterwards, so the device must be opened again to
  // hear the tune from the start.
  bool atEnd = false;
  HWND notifyWindow = nullptr;
  unsigned playCount = 0;  // tells a waiter that its play was replaced
};

std::map<MCIDEVICEID, std::shared_ptr<SequencerDevice>>& devices() {
  static std::map<MCIDEVICEID, std::shared_ptr<SequencerDevice>> all;
  return all;
}
// One counter for every kind of device, so that an id names one device.
std::atomic<MCIDEVICEID> g_nextDevice{1};

// Ends the current play with its notification (posted after the lock is left).
void endPlayLocked(SequencerDevice& device, WPARAM code) {
  device.playing = false;
  // Taking the window out of the device ensures that one play notifies at most once.
  HWND window = std::exchange(device.notifyWindow, nullptr);
  MCIDEVICEID id = device.id;
  // The values are captured by copy because the device may already be closed when the deferred
  // call runs.
  platform::audio::defer([window, code, id] {
    playEnded().notify_all();
    platform::mci::postNotify(window, code, id);
  });
}

// Call with the mixer lock held. The returned shared pointer keeps the device alive after the lock
// is left, even if it is closed meanwhile.
std::shared_ptr<SequencerDevice> findDevice(MCIDEVICEID id) {
  auto it = devices().find(id);
  return it == devices().end() ? nullptr : it->second;
}

MCIERROR openDevice(DWORD_PTR flags, MCI_OPEN_PARMSA* parms) {
  if (!parms) return MCIERR_MISSING_PARAMETER;
  if (!(flags & MCI_OPEN_ELEMENT) || !parms->lpstrElementName) return MCIERR_MISSING_PARAMETER;
  std::string type = (flags & MCI_OPEN_TYPE) && parms->lpstrDeviceType ? parms->lpstrDeviceType : "";
  std::string element = parms->lpstrElementName;
  // The name must be longer than the extension, so "a.mid" counts and a bare ".mid" does not.
  bool midiName = element.size() > 4 && strcasecmp(element.c_str() + element.size() - 4, ".mid") == 0;
  // An explicit sequencer type accepts any file name; without a type, only the extension can
  // select this device.
  if (strcasecmp(type.c_str(), "sequencer") != 0 && !(type.empty() && midiName)) return MCIERR_INVALID_DEVICE_NAME;
  auto device = std::make_shared<SequencerDevice>();
  if (!platform::readWholeFile(element.c_str(), kMaxMidiFileBytes, device->tune)) return MCIERR_FILE_NOT_FOUND;
  if (!platform::audio::isStandardMidiFile(device->tune)) return MCIERR_INVALID_FILE;
  if (platform::audio::soundFontPath().empty()) return MCIERR_HARDWARE;
  // The device is registered only after all checks have passed, so a failed open uses no id and
  // leaves nothing to undo.
  auto guard = platform::audio::lock();
  device->id = platform::mci::newDeviceId();
  devices()[device->id] = device;
  parms->wDeviceID = device->id;
  return 0;
}

MCIERROR playDevice(const std::shared_ptr<SequencerDevice>& device, DWORD_PTR flags, MCI_PLAY_PARMS* parms) {
  HWND window = (flags & MCI_NOTIFY) && parms ? reinterpret_cast<HWND>(parms->dwCallback) : nullptr;
  std::shared_ptr<MidiVoice> fresh;
  if (!device->voice) {
    // The synthesiser is made outside the mixer lock: loading its soundfont takes a moment.
    fresh = MidiVoice::create(device->tune, false);
    if (!fresh) return MCIERR_HARDWARE;
  }
  auto guard = platform::audio::lock();
  // A notification still pending belongs to the earlier play, so it goes out as superseded before
  // the new window replaces it.
  if (device->notifyWindow) endPlayLocked(*device, MCI_NOTIFY_SUPERSEDED);
  unsigned play = ++device->playCount;
  device->notifyWindow = window;
  if (device->atEnd) {
    // Played from its end there is nothing left to play.
    endPlayLocked(*device, MCI_NOTIFY_SUCCESSFUL);
    return 0;
  }
  // Tested again under the lock, because another play may have installed a voice while this one
  // was being made; the spare is then dropped.
  if (!device->voice) {
    device->voice = fresh;
    // A strong pointer here would form a cycle from device to voice to callback and back, and none
    // of them would be freed.
    std::weak_ptr<SequencerDevice> weak = device;
    device->voice->onFinished([weak] {
      if (auto d = weak.lock()) {
        d->atEnd = true;
        endPlayLocked(*d, MCI_NOTIFY_SUCCESSFUL);
      }
    });
    platform::audio::addVoice(device->voice);
  }
  device->voice->setPaused(false);
  device->playing = true;
  if (flags & MCI_WAIT) {
    // The wait releases the lock while it sleeps, so rendering can go on to the end of the tune. A
    // later play leaves playing true but raises playCount, from 3 to 4 say, hence both tests.
    playEnded().wait(guard, [&] { return !device->playing || device->playCount != play; });
  }
  return 0;
}

void stopLocked(SequencerDevice& device) {
  // The voice is paused rather than removed, so a later MCI_PLAY carries on with the same voice.
  if (device.voice) device.voice->setPaused(true);
  if (device.playing || device.notifyWindow) endPlayLocked(device, MCI_NOTIFY_ABORTED);
  device.playing = false;
}

MCIERROR commandDevice(MCIDEVICEID id, UINT message, DWORD_PTR flags, DWORD_PTR parameters) {
  std::shared_ptr<SequencerDevice> device;
  {
    auto guard = platform::audio::lock();
    device = findDevice(id);
  }
  if (!device) return MCIERR_INVALID_DEVICE_ID;
  auto* generic = reinterpret_cast<MCI_GENERIC_PARMS*>(parameters);
  HWND window = (flags & MCI_NOTIFY) && generic ? reinterpret_cast<HWND>(generic->dwCallback) : nullptr;
  switch (message) {
    case MCI_PLAY:
      // Returns directly because playDevice looks after its own notification; the shared ending
      // below would report success as soon as the play began.
      return playDevice(device, flags, reinterpret_cast<MCI_PLAY_PARMS*>(parameters));
    case MCI_STOP: {
      auto guard = platform::audio::lock();
      stopLocked(*device);
      break;
    }
    case MCI_CLOSE: {
      auto guard = platform::audio::lock();
      // Stopping first lets a pending play report that it was aborted before the device leaves the
      // map.
      stopLocked(*device);
      if (device->voice) platform::audio::removeVoice(device->voice.get());
      devices().erase(id);
      break;
    }
    case MCI_SET: {
      auto* set = reinterpret_cast<MCI_SET_PARMS*>(parameters);
      if (!set || !(flags & MCI_SET_TIME_FORMAT)) return MCIERR_MISSING_PARAMETER;
      // Milliseconds are the only format accepted, so there is no setting to store.
      if (set->dwTimeFormat != MCI_FORMAT_MILLISECONDS) return MCIERR_BAD_TIME_FORMAT;
      break;
    }
    case MCI_STATUS: {
      auto* status = reinterpret_cast<MCI_STATUS_PARMS*>(parameters);
      if (!status || !(flags & MCI_STATUS_ITEM)) return MCIERR_MISSING_PARAMETER;
      if (status->dwItem != MCI_STATUS_MODE) return MCIERR_UNSUPPORTED_FUNCTION;
      auto guard = platform::audio::lock();
      status->dwReturn = device->playing ? MCI_MODE_PLAY : MCI_MODE_STOP;
      break;
    }
    default:
      return MCIERR_UNRECOGNIZED_COMMAND;
  }
  // Commands that reach this point are already complete, so success is posted at once; the error
  // returns above post nothing.
  if (window) platform::mci::postNotify(window, MCI_NOTIFY_SUCCESSFUL, id);
  return 0;
}

void closeAllSequencers() {
  // The ids are copied first because each close erases from the map, which would invalidate an
  // iterator still walking it.
  std::vector<MCIDEVICEID> ids;
  {
    auto guard = platform::audio::lock();
    for (const auto& entry : devices()) ids.push_back(entry.first);
  }
  for (MCIDEVICEID id : ids) commandDevice(id, MCI_CLOSE, MCI_WAIT, 0);
}

}  // namespace

// Ids start at 1, and the atomic increment lets any thread take one without a lock.
MCIDEVICEID platform::mci::newDeviceId() { return g_nextDevice++; }

MCIERROR mciSendCommandA(MCIDEVICEID device, UINT message, DWORD_PTR flags, DWORD_PTR parameters) {
  if (message == MCI_OPEN) {
    auto* open = reinterpret_cast<MCI_OPEN_PARMSA*>(parameters);
    // An open has no device id yet, so its parameters must decide the side before any lookup by
    // id.
    if (platform::movie::namesMovieDevice(flags, open)) {
      return platform::movie::openMovieDevice(flags, reinterpret_cast<MCI_DGV_OPEN_PARMSA*>(parameters));
    }
    return openDevice(flags, open);
  }
  if (device == MCI_ALL_DEVICE_ID) {
    // Closing is the only command accepted for all devices at once.
    if (message != MCI_CLOSE) return MCIERR_UNSUPPORTED_FUNCTION;
    closeAllSequencers();
    platform::movie::closeAllMovieDevices();
    return 0;
  }
  if (platform::movie::isMovieDevice(device)) return platform::movie::commandMovieDevice(device, message, flags, parameters);
  return commandDevice(device, message, flags, parameters);
}

namespace platform {

MciNotifyPoster setMciNotifyPoster(MciNotifyPoster poster) {
  PosterSlot& slot = posterSlot();
  std::lock_guard<std::mutex> guard(slot.lock);
  // The previous poster is returned so that a caller can put it back later.
  return std::exchange(slot.poster, std::move(poster));
}

}  // namespace platform
