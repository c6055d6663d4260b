// The game's small modal popups: borderless dialogs on the empty template whose client area is
// one picture. Each counts itself as an open dialog of the game for its whole life, and closes by
// itself on a timer or at a click.
#pragma once

#include <memory>

#include "framework/dialog/dialog.h"
#include "framework/gdi/bitmap.h"
#include "windows/common/window_context.h"

struct KRVCBuilding;
struct KRVCPillbox;
class KRVCGame;

class KRVCNoticePopup : public qkCModalDialog {
 public:
  explicit KRVCNoticePopup(qkCWindow* parent);
  ~KRVCNoticePopup() override;
  int onMessage(qkCMessage& msg) override;
  HBITMAP picture() const { return m_pPicture ? m_pPicture->getHandle() : nullptr; }

 protected:
  // Centres the popup's client area of the size over the parent's client area, in the work area.
  void placeCentred(int width, int height);
  void close(int result);
  void drawText(const char* text, int left, int top, int right, int bottom, HFONT font, UINT align = DT_LEFT);

  qkCWindow* m_pParentWindow;
  std::unique_ptr<qkCBitmap> m_pPicture;

 private:
  KRVCOpenDialogGuard m_counted;
};

// A troop crashed for lack of fuel (kind 0) or fired on its own side (kind 1).
class KRVCEventNotice : public KRVCNoticePopup {
 public:
  KRVCEventNotice(qkCWindow* parent, KRVCGame& world, int kind, int list, int index);
  int onInitDialog() override;
  int onMessage(qkCMessage& msg) override;

 private:
  KRVCGame& m_world;
  int m_nKind, m_nList, m_nIndex;
};

// The income of the last six game hours, the side's money and its market rate.
class KRVCIncomeDialog : public KRVCNoticePopup {
 public:
  KRVCIncomeDialog(qkCWindow* parent, KRVCGame& world, int side, int income);
  int onInitDialog() override;
  int onMessage(qkCMessage& msg) override;
  int onCommand(qkCMessage& msg, UINT id, UINT code) override;

 private:
  KRVCGame& m_world;
  int m_nSide, m_nIncome;
};

// The building notices: a band of the notice sheet with a durability bar that runs from the value
// before the event to the value after it, 40 ms a step, and closes three seconds after.
class KRVCNoticeDialog : public KRVCNoticePopup {
 public:
  int onInitDialog() override;
  int onMessage(qkCMessage& msg) override;
  int getBarStep() const { return m_nStep; }
  bool isBarRunning() const { return m_bBarTimer != 0; }
  bool isCloseTimerArmed() const { return m_bCloseTimer != 0; }
  int getShownValue() const { return m_nShown; }
  // The value the bar shows after the next step.
  virtual int nextBarValue() const;
  // Advances the bar one step, or to its end.
  void drawBar(BYTE toEnd);

 protected:
  KRVCNoticeDialog(qkCWindow* parent, const char* sheet, int band);
  virtual void drawPicture();
  virtual void startTimers();
  void paintBar(int value);

  std::unique_ptr<qkCBitmap> m_pBarSheet;
  std::unique_ptr<qkCBitmap> m_pBarBackground;
  int m_nStep = 0;
  BYTE m_bCloseTimer = 0;
  BYTE m_bBarTimer = 0;
  // The bar: value before and after, its maximum, the bar sheet's row, and whether it animates.
  int m_nBefore = 0, m_nAfter = 0, m_nMaximum = 1, m_nBarRow = 64;
  bool m_bAnimated = true;
  int m_nShown = 0;
};

class KRVCOccupationNotice : public KRVCNoticeDialog {
 public:
  KRVCOccupationNotice(qkCWindow* parent, const KRVCGame& world, const KRVCBuilding& after, const KRVCBuilding& before, int newOwner);
};

class KRVCDestructionNotice : public KRVCNoticeDialog {
 public:
  KRVCDestructionNotice(qkCWindow* parent, const KRVCGame& world, const KRVCBuilding& after, const KRVCBuilding& before, int repairMode);
};

class KRVCRepairNotice : public KRVCDestructionNotice {
 public:
  KRVCRepairNotice(qkCWindow* parent, const KRVCGame& world, const KRVCBuilding& after, const KRVCBuilding& before)
      : KRVCDestructionNotice(parent, world, after, before, 1) {}
};

class KRVCPillboxDestructionNotice : public KRVCNoticeDialog {
 public:
  KRVCPillboxDestructionNotice(qkCWindow* parent, const KRVCGame& world, const KRVCPillbox& after, const KRVCPillbox& before);
};

// The band row of the notice sheets for a building-kind number (destruction: the row for the
// terrain's category too).
int occupationBandOf(int kind);
int destructionBandOf(int kind, int category);
