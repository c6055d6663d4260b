// Pictures from the desktop's clipboard: which of the forms other programs offer are taken, and
// their conversion to the packed DIB the clipboard hands to the program, with a refusal the user
// can read for any picture that cannot be taken.
#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/backend/host_clipboard.h"
#include "platform/backend/x11_selection.h"
#include "platform/gfx/picture_decode.h"

namespace platform::backend {

// The picture forms (MIME types) taken, most wanted first: PNG and BMP keep every pixel, JPEG
// comes last.
const std::vector<std::string>& clipboardPictureTargets();

// The largest picture taken from the clipboard.
platform::gfx::PictureLimits clipboardPictureLimits();

// The data of one of those targets as a packed DIB; a refusal for data that is no sound picture of
// the target's kind or is too large. The bytes are let go once decoded.
HostPicture pictureFromClipboardData(const std::string& target, std::vector<std::uint8_t> bytes);

// The refusal the user reads for a transfer that ended with the status (empty for Done, NoDisplay
// and NoOwner, which mean that there is no picture rather than a bad one).
std::string clipboardTransferRefusal(SelectionStatus status);

// The host's pictures on an X display (or XWayland): asked for through a selection connection of
// its own.
class X11ClipboardPictures {
 public:
  explicit X11ClipboardPictures(std::string displayName, SelectionLimits limits = {});
  // Asks the owner once for each time the clipboard changes hands and keeps its answer until the
  // next change; an owner that does not answer within the time limit is asked again at the next
  // call (a menu asks once at each opening, and waits the limit at most).
  bool hasPicture();
  HostPicture picture();

 private:
  X11Selection m_selection;
  std::mutex m_lock;
  std::optional<std::uint64_t> m_answeredOwner;  // the owner generation the answer belongs to
  bool m_answer = false;
};

}  // namespace platform::backend
