// The notice of a side's defeat: its picture with the side's name and the reason, a fanfare, and a
// cross-fade to the second picture about a second after it opens. It closes itself once eight
// seconds have passed and the fanfare has ended, or at a click.
#pragma once

#include <string>

#include "shell/notices/notice_dialog.h"
#include "windows/conditions/sound_access.h"

class KRVCDefeatNotice : public KRVCNoticePopup {
 public:
  enum Reason { kCapitalTaken = 0, kAllTroopsLost = 1, kKeyPointsTaken = 2, kSurrendered = 3 };
  // music: the main window's engines, asked whether the fanfare still plays (none: wait for a click).
  KRVCDefeatNotice(qkCWindow* parent, const KRVCGame& world, int side, int reason, KRVCSoundAccess music);
  ~KRVCDefeatNotice() override;
  int onInitDialog() override;
  int onMessage(qkCMessage& msg) override;
  int getBlendStep() const { return m_nStep; }
  static const char* reasonText(int reason);
  // What the notice says: the side's name and the reason as one sentence.
  static std::string sentence(const std::string& sideName, int reason);

 private:
  bool isFanfarePlaying() const;
  void tickFade();
  static void drawSentence(HDC dc, const std::string& text);

  const KRVCGame& m_world;
  int m_nSide, m_nReason;
  KRVCSoundAccess m_music;
  std::unique_ptr<qkCBitmap> m_pSurfaces[2];
  int m_nStep = 0;
  BYTE m_bCloseTimer = 0, m_bMusicTimer = 0;
};
