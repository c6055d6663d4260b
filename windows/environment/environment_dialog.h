// The player's settings: how fights, the map and troops are shown, sound and music, autosave,
// history, network options and the display method, on a caption-less shaped dialog drawn on its
// background picture. OK writes every control into the world's settings; the volume sliders also
// take effect while they move.
#pragma once

#include <memory>
#include <optional>

#include "framework/dialog/dialog.h"
#include "framework/gdi/bitmap.h"
#include "windows/common/window_context.h"
#include "windows/conditions/sound_access.h"

class KRVCGame;
class qkCToolTip;

inline constexpr int KRVC_DLG_ENVIRONMENT = 116;

class KRVCEnvironmentDialog : public qkCModalDialog {
 public:
  KRVCEnvironmentDialog(qkCWindow* parent, KRVCGame& game, const KRVCSoundAccess* sound);
  ~KRVCEnvironmentDialog() override;

  int onInitDialog() override;
  int onMessage(qkCMessage& msg) override;
  int onCommand(qkCMessage& msg, UINT id, UINT code) override;
  int updateData(int direction) override;

  // Slider position (0-3000) and volume (hundredths of a decibel, -10000 silent).
  static int volumeOfPosition(int position) { return position > 0 ? position - 3000 : -10000; }
  static int positionOfVolume(int volume) { return volume == -10000 ? 0 : volume + 3000; }

 private:
  void createControls();
  void applyDependencies();
  void applyLiveVolume(HWND slider);
  void setShape();

  KRVCGame& m_game;
  KRVCSoundAccess m_sound;
  std::unique_ptr<qkCBitmap> m_pBackground;
  HBRUSH m_hBackgroundBrush = nullptr;
  qkCToolTip* m_pToolTip = nullptr;
  std::optional<KRVCOpenDialogGuard> m_counted;
};

void registerEnvironmentDialogTemplate();
