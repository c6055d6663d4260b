/*
 * Keeps the table of open movie devices and carries out MCI commands on them. Opening builds a
 * device completely before entering it in the table; each command then looks it up by id and holds
 * a shared reference while it works. Playing hands a listener to the playback, which announces
 * pictures to the display window and reports the end. One pending notify window per device is
 * swapped out under g_lock, so a play's outcome is posted once, whether it finishes, fails, is
 * stopped or is superseded.
 */
#include "platform/media/movie_device.h"

#include <strings.h>

#include <atomic>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>

#include "platform/core/window.h"
#include "platform/media/mci_devices.h"
#include "platform/media/movie_display.h"
#include "platform/media/movie_playback.h"
#include "platform/ui/window_manager.h"

namespace platform::movie {
namespace {

// Destination sides beyond this are refused.
constexpr LONG kMaxDestinationSide = 16384;

// Shared by the table and by commands in progress, so a device closed by one thread stays alive
// until a command on another lets go of it.
struct MovieDevice {
  MCIDEVICEID id = 0;
  std::string alias;
  int width = 0;
  int height = 0;
  std::shared_ptr<PictureStore> pictures = std::make_shared<PictureStore>();
  std::unique_ptr<MoviePlayback> playback;
  // The display is read by the playing thread when it announces a picture.
  std::shared_ptr<std::atomic<HWND>> display = std::make_shared<std::atomic<HWND>>(nullptr);
  // Guarded by g_lock.
  HWND notifyWindow = nullptr;
  // Parent of the present display, or null when there is none; MCI_WINDOW compares against it.
  HWND displayParent = nullptr;
  RECT destination;  // left, top, width, height
};

// Guards the device table and each device's notify window and display.
std::mutex g_lock;
// Shared by all devices and used with g_lock, so a waiter must test its own device after waking.
std::condition_variable g_playEnded;

// Callers hold g_lock while they use the map.
std::map<MCIDEVICEID, std::shared_ptr<MovieDevice>>& devices() {
  static std::map<MCIDEVICEID, std::shared_ptr<MovieDevice>> all;
  return all;
}

std::shared_ptr<MovieDevice> findDevice(MCIDEVICEID id) {
  std::lock_guard<std::mutex> guard(g_lock);
  auto it = devices().find(id);
  return it == devices().end() ? nullptr : it->second;
}

// Ignores case: for "INTRO.AVI" and ".avi" the comparison starts at 9 - 4 = 5. The size test comes
// first so that this subtraction cannot wrap.
bool endsWith(std::string_view name, std::string_view ending) {
  return name.size() >= ending.size() &&
         strncasecmp(name.data() + name.size() - ending.size(), ending.data(), ending.size()) == 0;
}

// Ends the pending notifying command, if any, with code.
void endNotify(MovieDevice& device, WPARAM code) {
  // Whoever swaps the window out posts to it; a second caller gets null, for which postNotify does
  // nothing. Posting waits until the lock is released.
  HWND window;
  {
    std::lock_guard<std::mutex> guard(g_lock);
    window = std::exchange(device.notifyWindow, nullptr);
  }
  g_playEnded.notify_all();
  platform::mci::postNotify(window, code, device.id);
}

// Replaces the display by one in parent (none for a null parent).
void showIn(MovieDevice& device, HWND parent) {
  // Emptied first, so pictures announced during the change go to null and are dropped.
  HWND old = device.display->exchange(nullptr);
  destroyDisplay(old);
  HWND made = parent ? createDisplay(parent, device.destination, device.pictures) : nullptr;
  device.display->store(made);
  std::lock_guard<std::mutex> guard(g_lock);
  // A display that could not be made leaves null here, so a later MCI_WINDOW with the same parent
  // tries again.
  device.displayParent = made ? parent : nullptr;
}

void closeDevice(const std::shared_ptr<MovieDevice>& device) {
  // The playing thread is gone before the device goes, so its listener never outlives it.
  device->playback->stop();
  endNotify(*device, MCI_NOTIFY_ABORTED);
  destroyDisplay(device->display->exchange(nullptr));
}

// A new play takes over the notify slot even without MCI_NOTIFY, and the window that was waiting
// gets MCI_NOTIFY_SUPERSEDED. FROM and TO are refused before anything changes.
MCIERROR play(const std::shared_ptr<MovieDevice>& device, DWORD_PTR flags, const MCI_PLAY_PARMS* parameters) {
  if (flags & (MCI_FROM | MCI_TO)) return MCIERR_UNSUPPORTED_FUNCTION;
  HWND window = (flags & MCI_NOTIFY) && parameters ? reinterpret_cast<HWND>(parameters->dwCallback) : nullptr;
  HWND superseded;
  {
    std::lock_guard<std::mutex> guard(g_lock);
    superseded = std::exchange(device->notifyWindow, window);
  }
  platform::mci::postNotify(superseded, MCI_NOTIFY_SUPERSEDED, device->id);
  if (device->playback->atEnd()) {
    // Played from its end there is nothing left to play.
    endNotify(*device, MCI_NOTIFY_SUCCESSFUL);
    return 0;
  }
  // The device owns the playback, which is given the listener; a strong reference here could keep
  // the device alive through itself.
  std::weak_ptr<MovieDevice> weak = device;
  MoviePlayback::Listener listener;
  // Captures the shared slot rather than a window handle, so a display replaced during play
  // receives the next picture.
  listener.newPicture = [display = device->display] { announcePicture(display->load()); };
  listener.ended = [weak](MoviePlayback::Ending ending) {
    if (auto d = weak.lock()) {
      endNotify(*d, ending == MoviePlayback::Ending::Finished ? MCI_NOTIFY_SUCCESSFUL : MCI_NOTIFY_FAILURE);
    }
  };
  device->playback->start(std::move(listener));
  if (flags & MCI_WAIT) {
    std::unique_lock<std::mutex> guard(g_lock);
    // The wait gives up g_lock while asleep, which endNotify needs in order to wake it.
    g_playEnded.wait(guard, [&] { return !device->playback->playing(); });
  }
  return 0;
}

MCIERROR status(MovieDevice& device, DWORD_PTR flags, MCI_STATUS_PARMS* parameters) {
  if (!parameters || !(flags & MCI_STATUS_ITEM)) return MCIERR_MISSING_PARAMETER;
  switch (parameters->dwItem) {
    case MCI_STATUS_MODE:
      parameters->dwReturn = device.playback->playing() ? MCI_MODE_PLAY : MCI_MODE_STOP;
      return 0;
    case MCI_STATUS_POSITION:
      // Seconds become whole milliseconds: 2.5 gives 2500.
      parameters->dwReturn = static_cast<DWORD_PTR>(device.playback->position() * 1000);
      return 0;
    case MCI_STATUS_READY:
      parameters->dwReturn = TRUE;
      return 0;
    default:
      return MCIERR_UNSUPPORTED_FUNCTION;
  }
}

MCIERROR where(MovieDevice& device, DWORD_PTR flags, MCI_DGV_RECT_PARMS* parameters) {
  if (!parameters) return MCIERR_MISSING_PARAMETER;
  if (flags & MCI_DGV_WHERE_SOURCE) {
    parameters->rc = RECT{0, 0, device.width, device.height};
  } else if (flags & MCI_DGV_WHERE_DESTINATION) {
    std::lock_guard<std::mutex> guard(g_lock);
    parameters->rc = device.destination;
  } else {
    return MCIERR_MISSING_PARAMETER;
  }
  return 0;
}

// Takes right and bottom as width and height: {10, 20, 320, 240} places a 320 by 240 picture at
// (10, 20). A side of 0 or of 16385 is out of range.
MCIERROR put(MovieDevice& device, DWORD_PTR flags, const MCI_DGV_RECT_PARMS* parameters) {
  if (flags & MCI_DGV_PUT_SOURCE) return MCIERR_UNSUPPORTED_FUNCTION;
  if (!(flags & MCI_DGV_PUT_DESTINATION) || !(flags & MCI_DGV_RECT) || !parameters) return MCIERR_MISSING_PARAMETER;
  const RECT& r = parameters->rc;
  if (r.right <= 0 || r.bottom <= 0 || r.right > kMaxDestinationSide || r.bottom > kMaxDestinationSide ||
      std::abs(r.left) > kMaxDestinationSide || std::abs(r.top) > kMaxDestinationSide) {
    return MCIERR_OUTOFRANGE;
  }
  {
    std::lock_guard<std::mutex> guard(g_lock);
    // Stored even with no display, since showIn creates the next one at this place.
    device.destination = r;
  }
  if (HWND display = device.display->load()) MoveWindow(display, r.left, r.top, r.right, r.bottom, TRUE);
  return 0;
}

MCIERROR window(MovieDevice& device, DWORD_PTR flags, const MCI_DGV_WINDOW_PARMSA* parameters) {
  if (!(flags & MCI_DGV_WINDOW_HWND)) return MCIERR_UNSUPPORTED_FUNCTION;
  if (!parameters) return MCIERR_MISSING_PARAMETER;
  HWND target = parameters->hWnd;
  if (target && !IsWindow(target)) return MCIERR_NO_WINDOW;
  HWND current;
  {
    std::lock_guard<std::mutex> guard(g_lock);
    current = device.displayParent;
  }
  // The same parent is normally left alone, but a display that has since been destroyed is made
  // anew. A null target removes the display.
  if (target != current || (target && !IsWindow(device.display->load()))) showIn(device, target);
  return 0;
}

}  // namespace

// A given type decides alone: "sequencer" with "a.avi" is not a movie. The file ending counts only
// when no type is given.
bool namesMovieDevice(DWORD_PTR flags, const MCI_OPEN_PARMSA* parameters) {
  if (!parameters) return false;
  if ((flags & MCI_OPEN_TYPE) && parameters->lpstrDeviceType) {
    return strcasecmp(parameters->lpstrDeviceType, "avivideo") == 0 ||
           strcasecmp(parameters->lpstrDeviceType, "mpegvideo") == 0;
  }
  if (!(flags & MCI_OPEN_ELEMENT) || !parameters->lpstrElementName) return false;
  std::string_view name = parameters->lpstrElementName;
  return endsWith(name, ".avi") || endsWith(name, ".mpg") || endsWith(name, ".mpeg");
}

MCIERROR openMovieDevice(DWORD_PTR flags, MCI_DGV_OPEN_PARMSA* parameters) {
  if (!parameters || !(flags & MCI_OPEN_ELEMENT) || !parameters->lpstrElementName) return MCIERR_MISSING_PARAMETER;
  std::string alias;
  if (flags & MCI_OPEN_ALIAS) {
    if (!parameters->lpstrAlias || !*parameters->lpstrAlias) return MCIERR_MISSING_PARAMETER;
    alias = parameters->lpstrAlias;
    // Takes g_lock itself, so it must be called without the lock held.
    if (movieDeviceOfAlias(alias.c_str()) != 0) return MCIERR_DUPLICATE_ALIAS;
  }
  HWND parent = (flags & MCI_DGV_OPEN_PARENT) ? parameters->hWndParent : nullptr;
  if (parent && !IsWindow(parent)) return MCIERR_NO_WINDOW;

  MCIERROR error = 0;
  std::unique_ptr<MovieFile> file = MovieFile::open(parameters->lpstrElementName, error);
  if (!file) return error;
  auto device = std::make_shared<MovieDevice>();
  device->alias = alias;
  // Read now because the file is moved into the playback below.
  device->width = file->width();
  device->height = file->height();
  device->destination = RECT{0, 0, device->width, device->height};
  device->playback = std::make_unique<MoviePlayback>(std::move(file), device->pictures);
  device->id = platform::mci::newDeviceId();
  if (parent) showIn(*device, parent);
  {
    std::lock_guard<std::mutex> guard(g_lock);
    // Entered last, so no other thread can find a half-built device.
    devices()[device->id] = device;
  }
  parameters->wDeviceID = device->id;
  if (flags & MCI_NOTIFY) {
    platform::mci::postNotify(reinterpret_cast<HWND>(parameters->dwCallback), MCI_NOTIFY_SUCCESSFUL, device->id);
  }
  return 0;
}

bool isMovieDevice(MCIDEVICEID device) { return findDevice(device) != nullptr; }

MCIERROR commandMovieDevice(MCIDEVICEID id, UINT message, DWORD_PTR flags, DWORD_PTR parameters) {
  std::shared_ptr<MovieDevice> device = findDevice(id);
  if (!device) return MCIERR_INVALID_DEVICE_ID;
  MCIERROR result = 0;
  switch (message) {
    case MCI_PLAY:
      // Returns directly: play settles its own notification, and the success posted at the end of
      // this function would come too early.
      return play(device, flags, reinterpret_cast<const MCI_PLAY_PARMS*>(parameters));
    case MCI_STOP:
      device->playback->stop();
      endNotify(*device, MCI_NOTIFY_ABORTED);
      break;
    case MCI_CLOSE: {
      {
        std::lock_guard<std::mutex> guard(g_lock);
        // Out of the table first, so new commands no longer find the device. The lock ends before
        // closeDevice, whose endNotify takes the same non-recursive mutex.
        devices().erase(id);
      }
      closeDevice(device);
      break;
    }
    case MCI_STATUS:
      result = status(*device, flags, reinterpret_cast<MCI_STATUS_PARMS*>(parameters));
      break;
    case MCI_SET: {
      auto* set = reinterpret_cast<const MCI_SET_PARMS*>(parameters);
      if (!set || !(flags & MCI_SET_TIME_FORMAT)) return MCIERR_MISSING_PARAMETER;
      if (set->dwTimeFormat != MCI_FORMAT_MILLISECONDS) return MCIERR_BAD_TIME_FORMAT;
      break;
    }
    case MCI_WHERE:
      result = where(*device, flags, reinterpret_cast<MCI_DGV_RECT_PARMS*>(parameters));
      break;
    case MCI_PUT:
      result = put(*device, flags, reinterpret_cast<const MCI_DGV_RECT_PARMS*>(parameters));
      break;
    case MCI_WINDOW:
      result = window(*device, flags, reinterpret_cast<const MCI_DGV_WINDOW_PARMSA*>(parameters));
      break;
    default:
      return MCIERR_UNRECOGNIZED_COMMAND;
  }
  // Every parameter block begins with dwCallback, so it can be read through the generic one.
  auto* generic = reinterpret_cast<const MCI_GENERIC_PARMS*>(parameters);
  if (result == 0 && (flags & MCI_NOTIFY) && generic) {
    platform::mci::postNotify(reinterpret_cast<HWND>(generic->dwCallback), MCI_NOTIFY_SUCCESSFUL, id);
  }
  return result;
}

void closeAllMovieDevices() {
  std::map<MCIDEVICEID, std::shared_ptr<MovieDevice>> closing;
  {
    std::lock_guard<std::mutex> guard(g_lock);
    // Empties the table in one step and closes outside the lock, which endNotify needs.
    closing.swap(devices());
  }
  for (auto& [id, device] : closing) closeDevice(device);
}

MCIDEVICEID movieDeviceOfAlias(const char* alias) {
  if (!alias) return 0;
  std::lock_guard<std::mutex> guard(g_lock);
  for (const auto& [id, device] : devices()) {
    // Devices opened without an alias are skipped, so an empty name matches nothing.
    if (!device->alias.empty() && strcasecmp(device->alias.c_str(), alias) == 0) return id;
  }
  return 0;
}

}  // namespace platform::movie
