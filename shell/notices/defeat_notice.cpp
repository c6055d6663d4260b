/*
 * Announces a side's defeat in a popup that fades from one picture to a second and closes itself
 * once the fanfare has ended. The constructor loads both pictures for the reason, and the dialog's
 * initialisation writes the sentence on them, asks the parent for the fanfare and starts the
 * timers. From then on timer messages drive everything: one timer advances the fade, another waits
 * out a minimum time and then hands over to a third that polls the music. A click closes the
 * notice early, and its destruction asks the parent to resume the background music.
 */
#include "shell/notices/defeat_notice.h"

#include <cstring>

#include "framework/gdi/dc.h"
#include "framework/gdi/font.h"
#include "framework/sound/direct_music.h"
#include "framework/sound/sound_manager.h"
#include "platform/core/cp932.h"
#include "platform/core/paint.h"
#include "platform/core/timer.h"
#include "platform/ui/window_manager.h"
#include "shell/main/main_window.h"
#include "shell/main/window_messages.h"
#include "shell/notices/picture_blend.h"
#include "windows/common/text_cells.h"
#include "world/data/data_path.h"
#include "world/model/game.h"

namespace {

enum Timer { kCloseTimer = 1, kMusicTimer = 2, kFadeTimer = 3 };
constexpr int kWidth = 336, kHeight = 268;
constexpr int kFanfareItem = 1;
// The sentence's two rows inside the picture's text box.
constexpr int kTextLeft = 12, kTextRight = 324, kFirstRowTop = 219, kSecondRowTop = 241, kRowHeight = 16;

// The bytes of the text's head that fit the width in the dialog's font, whole characters only.
std::size_t fittingLength(HDC dc, const std::string& text, int width) {
  std::size_t fits = 0;
  while (fits < text.size()) {
    const std::size_t next = fits + cp932::charLength(text, fits);
    SIZE size{};
    GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(next), &size);
    if (size.cx > width) break;
    fits = next;
  }
  return fits;
}

}  // namespace

std::string KRVCDefeatNotice::sentence(const std::string& sideName, int reason) {
  return cp932::trimTrailingSpaces(sideName) + reasonText(reason);
}

void KRVCDefeatNotice::drawSentence(HDC dc, const std::string& text) {
  // One sentence, the reason straight after the side's name; only a name too long for the row
  // carries the rest onto the second.
  const std::size_t first = fittingLength(dc, text, kTextRight - kTextLeft);
  drawCellText(dc, text.substr(0, first).c_str(), kTextLeft, kFirstRowTop, kTextRight, kFirstRowTop + kRowHeight);
  if (first < text.size())
    drawCellText(dc, text.substr(first).c_str(), kTextLeft, kSecondRowTop, kTextRight, kSecondRowTop + kRowHeight);
}

const char* KRVCDefeatNotice::reasonText(int reason) {
  switch (reason) {
    case kCapitalTaken: return "の首都が制圧されました。";
    case kAllTroopsLost: return "の部隊が全滅しました。";
    case kKeyPointsTaken: return "が重要拠点を制圧しました。";
    default: return "が降伏しました。";
  }
}

KRVCDefeatNotice::KRVCDefeatNotice(qkCWindow* parent, const KRVCGame& world, int side, int reason, KRVCSoundAccess music)
    : KRVCNoticePopup(parent), m_world(world), m_nSide(side), m_nReason(reason), m_music(std::move(music)) {
  // An unknown reason falls back to the surrender picture, matching the default text in
  // reasonText.
  const int row = reason >= 0 && reason <= 3 ? reason : kSurrendered;
  const std::string path = makeDataPath("end_s.bmp", KRVCDataFolderBitmap);
  for (int i = 0; i < 2; ++i) {
    auto surface = std::make_unique<qkCBitmap>();
    try {
      // The sheet holds the two fade pictures side by side, one row per reason. The second picture
      // of row 2 is the rectangle from (336, 536) to (672, 804).
      surface->loadFileRect(path.c_str(), RECT{kWidth * i, kHeight * row, kWidth * i + kWidth, kHeight * row + kHeight});
      m_pSurfaces[i] = std::move(surface);
    } catch (qkCError* error) {
      // A picture that fails to load leaves its pointer null, and the later steps test for that,
      // so the notice still runs its timers.
      delete error;
    }
  }
  if (m_pSurfaces[0]) {
    m_pPicture = std::make_unique<qkCBitmap>();
    m_pPicture->createCompatible(qkCWindowDC(nullptr), kWidth, kHeight);
    m_pPicture->copyFrom(0, 0, m_pSurfaces[0]->getHandle(), RECT{0, 0, kWidth, kHeight});
  }
  // The panel and the troop list show the sides' new state.
  if (KRVCMainWindow* main = KRVCMainWindow::get()) {
    main->refreshTroopList();
    main->refreshPanelTroop();
    main->refreshPanelHex();
  }
}

KRVCDefeatNotice::~KRVCDefeatNotice() = default;

int KRVCDefeatNotice::onInitDialog() {
  placeCentred(kWidth, kHeight);
  qkCFont font(16, 400);
  std::string name;
  // A side outside the range leaves the name empty, and the sentence is then the reason alone.
  if (m_nSide >= 0 && m_nSide < KRVCGame::kCountries) {
    const auto& stored = m_world.getCountry(m_nSide).m_name;
    name.assign(stored, strnlen(stored, sizeof stored));
  }
  // Both pictures get the same sentence, so it stays steady while one blends into the other.
  for (auto& surface : m_pSurfaces) {
    if (!surface) continue;
    qkCMemoryDC dc;
    HGDIOBJ old = SelectObject(dc, surface->getHandle());
    HGDIOBJ oldFont = SelectObject(dc, font.getHandle());
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, KRVC_WHITE);
    drawSentence(dc, sentence(name, m_nReason));
    // The font is a local object, so it has to leave the DC before it is destroyed at the end of
    // the method.
    SelectObject(dc, oldFont);
    SelectObject(dc, old);
  }
  // The copy made in the constructor predates the sentence, so it is taken again here.
  if (m_pPicture && m_pSurfaces[0]) m_pPicture->copyFrom(0, 0, m_pSurfaces[0]->getHandle(), RECT{0, 0, kWidth, kHeight});
  if (m_pParentWindow && m_pParentWindow->getHandle()) PostMessageA(m_pParentWindow->getHandle(), WM_MAIN_PLAY_FANFARE, 0, 0);
  SetTimer(m_hWnd, kCloseTimer, 8000, nullptr);
  m_bCloseTimer = 1;
  SetTimer(m_hWnd, kFadeTimer, 150, nullptr);
  return 1;
}

// The music player is asked first and the sound manager only in its absence. With neither, the
// answer is true, so the notice does not close by itself and waits for a click or WM_CLOSE.
bool KRVCDefeatNotice::isFanfarePlaying() const {
  if (m_music.music) return m_music.music->isPlaying(kFanfareItem);
  if (m_music.sounds) return m_music.sounds->isPlaying(kFanfareItem);
  return true;
}

void KRVCDefeatNotice::tickFade() {
  ++m_nStep;
  // Seven ticks of the picture alone, then seventeen steps of the fade.
  if (m_nStep < 7 || m_nStep > 23 || !m_pPicture || !m_pSurfaces[0] || !m_pSurfaces[1]) return;
  // Each step is mixed afresh from the two untouched sources into the third bitmap, so rounding
  // does not build up.
  blendPictures(m_pPicture->getHandle(), m_pSurfaces[0]->getHandle(), m_pSurfaces[1]->getHandle(), m_nStep - 7,
                RECT{0, 0, kWidth, kHeight});
  InvalidateRect(m_hWnd, nullptr, FALSE);
}

int KRVCDefeatNotice::onMessage(qkCMessage& msg) {
  switch (msg.message) {
    case WM_TIMER:
      if (msg.wParam == kFadeTimer) {
        tickFade();
      } else if (msg.wParam == kCloseTimer) {
        // Windows timers repeat, so this one is stopped by hand. The fanfare is then checked once
        // a second, which puts the earliest automatic close at about 9 seconds.
        KillTimer(m_hWnd, kCloseTimer);
        m_bCloseTimer = 0;
        SetTimer(m_hWnd, kMusicTimer, 1000, nullptr);
        m_bMusicTimer = 1;
      } else if (msg.wParam == kMusicTimer && !isFanfarePlaying()) {
        KillTimer(m_hWnd, kMusicTimer);
        m_bMusicTimer = 0;
        close(1);
      }
      return 1;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN: close(1); return 1;
    case WM_CLOSE: close(0); return 1;
    case WM_DESTROY:
      KillTimer(m_hWnd, kFadeTimer);
      // The flags tell which of the two timers is still alive, since closing can come before or
      // after the handover.
      if (m_bCloseTimer) KillTimer(m_hWnd, kCloseTimer);
      if (m_bMusicTimer) KillTimer(m_hWnd, kMusicTimer);
      // Posted on destruction rather than in the close branches, so the click, WM_CLOSE and timer
      // paths share it.
      if (m_pParentWindow && m_pParentWindow->getHandle()) PostMessageA(m_pParentWindow->getHandle(), WM_MAIN_RESUME_BGM, 0, 0);
      return 0;
  }
  return KRVCNoticePopup::onMessage(msg);
}
