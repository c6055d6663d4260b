// The troop detail window: the troop's weapon described as in the weapon detail window, filled with
// the troop's own supply, plus the troop block (name, rank, experience, units, fatigue, jamming,
// position, domain) and the troops it carries. Modal; steps through own and allied lists.
#pragma once

#include <memory>
#include <optional>

#include "windows/weapons/weapon_panel.h"
#include "framework/dialog/dialog.h"
#include "windows/common/picture_window.h"
#include "windows/common/window_context.h"

class KRVCGame;
struct KRVCTroop;

// What the troop detail window reads of the troops: the game's lists, or the map editor's document.
class KRVCTroopInfoSource {
 public:
  virtual ~KRVCTroopInfoSource() = default;
  virtual const KRVCTroop& getTroop(int list, int troop) const = 0;
  virtual int getTroopCount(int list) const = 0;
  // Whether the viewer may see the list's cargo and step through it.
  virtual bool isViewersList(int list) const = 0;
  virtual bool isExperienceOn() const = 0;
  // The troop's units as the tables of that source count them.
  virtual int getUnits(const KRVCTroop& troop) const = 0;
};

class KRVCTroopInfoDialog : public qkCModalDialog {
 public:
  enum Control {
    kClose = KRVCPanelClose, kBaseForm = KRVCPanelBaseForm, kPack0 = KRVCPanelPack0, kNext = KRVCPanelNext,
    kPrevious = KRVCPanelPrevious, kNormalMove = KRVCPanelNormalMove, kFastMove = KRVCPanelFastMove
  };

  // list: the troop's list code (country 0 to 7, or 100 to 107).
  KRVCTroopInfoDialog(qkCWindow* owner, const KRVCGame& game, int list, int troop);
  // The troops are read from source, which must outlive the dialog.
  KRVCTroopInfoDialog(qkCWindow* owner, const KRVCTroopInfoSource& source, int list, int troop);
  ~KRVCTroopInfoDialog() override;

  int onInitDialog() override;
  int onMessage(qkCMessage& msg) override;
  int onCommand(qkCMessage& msg, UINT id, UINT code) override;

  int troop() const { return m_troop; }
  int weapon() const { return m_weapon; }
  int previousTroop() const { return m_prevTroop; }
  int nextTroop() const { return m_nextTroop; }

 private:
  void drawAll();
  void drawTroopBlock(HDC dc) const;
  void drawCargoBlock(HDC dc) const;
  void updateNavigation();
  void showTroop(int troop);
  void showWeapon(int weapon);
  void setMoveMode(bool highSpeed);
  bool isViewersTroop() const;
  void closeWithResult0();

  qkCWindow* m_pParent;
  std::unique_ptr<KRVCTroopInfoSource> m_pOwnedSource;
  const KRVCTroopInfoSource& m_source;
  KRVCCanvas m_canvas;
  int m_list;
  int m_troop;
  int m_pack = 0;
  int m_weapon = 0;
  int m_prevTroop = -1;
  int m_nextTroop = -1;
  std::uint8_t m_highSpeed = 0;
  std::optional<KRVCOpenDialogGuard> m_counted;
};
