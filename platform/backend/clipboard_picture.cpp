/*
 * Turns what another program offers on the clipboard into a packed DIB or a readable refusal.
 * X11ClipboardPictures asks the selection owner which of the accepted targets it has, reads the
 * first one returned, and hands the bytes to pictureFromClipboardData, which picks the decoder by
 * target name. hasPicture stops after the first question and remembers the answer per owner
 * generation, while picture asks afresh.
 */
#include "platform/backend/clipboard_picture.h"

namespace platform::backend {

namespace {

using platform::gfx::PictureRefusal;

// Malformed shares the final return with any value the switch does not name.
std::string refusalText(PictureRefusal refusal) {
  switch (refusal) {
    case PictureRefusal::None: return std::string();
    case PictureRefusal::TooLarge: return "画像が大きすぎます。";
    case PictureRefusal::Unsupported: return "この種類の画像は読み込めません。";
    case PictureRefusal::Malformed: break;
  }
  return "画像のデータが壊れています。";
}

// These names must match the BMP entries of clipboardPictureTargets: one listed there but absent
// here would be read and then refused as unsupported.
bool isBmpTarget(const std::string& target) {
  return target == "image/bmp" || target == "image/x-bmp" || target == "image/x-MS-bmp";
}

}  // namespace

const std::vector<std::string>& clipboardPictureTargets() {
  static const std::vector<std::string> targets{"image/png", "image/bmp", "image/x-bmp", "image/x-MS-bmp",
                                                "image/jpeg"};
  return targets;
}

platform::gfx::PictureLimits clipboardPictureLimits() { return platform::gfx::PictureLimits(); }

HostPicture pictureFromClipboardData(const std::string& target, std::vector<std::uint8_t> bytes) {
  platform::gfx::Picture picture;
  // Stays as it is when no branch below matches, so an unknown target is refused as an unsupported
  // kind.
  PictureRefusal refusal = PictureRefusal::Unsupported;
  const platform::gfx::PictureLimits limits = clipboardPictureLimits();
  if (target == "image/png") refusal = platform::gfx::decodePng(bytes.data(), bytes.size(), limits, picture);
  else if (isBmpTarget(target)) refusal = platform::gfx::decodeBmp(bytes.data(), bytes.size(), limits, picture);
  else if (target == "image/jpeg") refusal = platform::gfx::decodeJpeg(bytes.data(), bytes.size(), limits, picture);
  // Each stage is let go before the next is made: a picture at the size limit is held twice at most.
  std::vector<std::uint8_t>().swap(bytes);
  HostPicture out;
  if (refusal == PictureRefusal::None) out.dib = platform::gfx::packedDibOf(picture);
  else out.refusal = refusalText(refusal);
  return out;
}

// Refused and Malformed share the general text at the end. An empty result tells the caller that
// there is nothing to explain.
std::string clipboardTransferRefusal(SelectionStatus status) {
  switch (status) {
    case SelectionStatus::Done:
    case SelectionStatus::NoDisplay:
    case SelectionStatus::NoOwner: return std::string();
    case SelectionStatus::TimedOut: return "クリップボードを持つプログラムが応答しません。";
    case SelectionStatus::TooLarge: return "画像が大きすぎます。";
    case SelectionStatus::Refused:
    case SelectionStatus::Malformed: break;
  }
  return "クリップボードの画像を受け取れませんでした。";
}

X11ClipboardPictures::X11ClipboardPictures(std::string displayName, SelectionLimits limits)
    : m_selection(std::move(displayName), limits) {}

bool X11ClipboardPictures::hasPicture() {
  // Taken before asking: a change while the owner answers makes the next call ask again.
  const std::optional<std::uint64_t> owner = m_selection.ownerGeneration();
  {
    std::lock_guard guard(m_lock);
    // Without a known generation the stored answer cannot be matched to an owner, so the question
    // is always asked.
    if (owner && m_answeredOwner == owner) return m_answer;
  }
  std::vector<std::string> offered;
  // Asked without holding m_lock, which guards only the two remembered values, so a slow owner
  // does not block another caller there.
  const SelectionStatus status = m_selection.offered(clipboardPictureTargets(), offered);
  const bool has = status == SelectionStatus::Done && !offered.empty();
  std::lock_guard guard(m_lock);
  // An owner that did not answer in time may only have been busy: its silence holds for this asking
  // alone, and the next asks again.
  if (owner && status != SelectionStatus::TimedOut) {
    m_answeredOwner = owner;
    m_answer = has;
  } else {
    m_answeredOwner.reset();
  }
  return has;
}

HostPicture X11ClipboardPictures::picture() {
  std::vector<std::string> offered;
  SelectionStatus status = m_selection.offered(clipboardPictureTargets(), offered);
  HostPicture out;
  // Done with nothing offered means that the clipboard holds no accepted form; the refusal is then
  // empty, as it is when there is no owner.
  if (status != SelectionStatus::Done || offered.empty()) {
    out.refusal = clipboardTransferRefusal(status);
    return out;
  }
  std::vector<std::uint8_t> bytes;
  // A second exchange with the owner, which can fail although the first succeeded, so its status
  // is checked separately.
  status = m_selection.read(offered.front(), bytes);
  if (status != SelectionStatus::Done) {
    out.refusal = clipboardTransferRefusal(status);
    return out;
  }
  return pictureFromClipboardData(offered.front(), std::move(bytes));
}

}  // namespace platform::backend
