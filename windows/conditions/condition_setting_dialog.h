// The condition settings of a new or resumed game: who plays each side of the loaded map, its name,
// production type, funds, troop limit, anthem, computer stance and alliances, with the day limit
// and the rule set. It edits the loaded world: participation at once, the rest on a checked OK.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>

#include "framework/dialog/dialog.h"
#include "windows/common/window_context.h"
#include "windows/conditions/condition_rules.h"
#include "windows/conditions/sound_access.h"

class KRVCConditionNetwork;
class KRVCGame;
class KRVCMapPreviewControl;
class qkCMCI;

enum KRVCConditionControl {
  KRVC_COND_MAP_NAME = 1000,
  KRVC_COND_SIZE = 1001,
  KRVC_COND_PREVIEW = 1002,
  KRVC_COND_IMAGE_RADIO = 1003,
  KRVC_COND_BUILDING_RADIO = 1004,
  KRVC_COND_DAY_LIMIT = 1006,
  KRVC_COND_DIFFICULTY = 1008,
  KRVC_COND_BUILDING_COUNT = 1009,
  KRVC_COND_COMMENT = 1013,
  KRVC_COND_SIDE_FRAME = 1014,
  KRVC_COND_SIDE_LABEL = 1022,
  KRVC_COND_PARTICIPATION = 1086,
  KRVC_COND_NAME = 1094,
  KRVC_COND_PRODUCTION = 1102,
  KRVC_COND_FUNDS = 1110,
  KRVC_COND_TROOP_LIMIT = 1118,
  KRVC_COND_ANTHEM = 1126,
  KRVC_COND_STANCE = 1134,
  KRVC_COND_ALLIANCE = 1142,
  KRVC_COND_ANTHEM_PLAY = 1206,
  KRVC_COND_OK = 1214,
  KRVC_COND_CANCEL = 1215,
  KRVC_COND_RULES = 1216,
  KRVC_COND_STATUS = 1217,
};

inline constexpr int KRVC_DLG_CONDITION_SETTING = 106;
// The item data of a production entry that keeps the map's own production type.
inline constexpr int kKeepMapProductType = 0xFFFF;

class KRVCConditionSettingDialog : public qkCModalDialog {
 public:
  // sound: the main window's engines for the anthem preview; null plays nothing.
  KRVCConditionSettingDialog(qkCWindow* parent, KRVCGame& game, bool resumed, const KRVCSoundAccess* sound);
  ~KRVCConditionSettingDialog() override;

  int onInitDialog() override;
  int onMessage(qkCMessage& msg) override;
  int onCommand(qkCMessage& msg, UINT id, UINT code) override;
  // 0 shows the sides; 1 checks the entries and, when they pass, writes them (1) or refuses (0).
  int updateData(int direction) override;

  void restoreSideControls();

  KRVCMapPreviewControl* m_pMapPreview = nullptr;
  std::int32_t m_nSidesAtStart = 0;
  std::uint8_t m_bMusicStopped = 0;
  std::uint8_t m_bResumed = 0;
  std::int32_t m_nTimer = 0;
  std::array<std::uint8_t, 8> m_savedControl{};
  std::unique_ptr<qkCMCI> m_pPreviewSequencer;
  // Network mode: the session's port (null in a single-player game) and whether the host sets the
  // sides nobody took.
  KRVCConditionNetwork* m_pNet = nullptr;
  std::uint8_t m_bHostSetsRemainingSides = 0;
  // The session has ended for this dialog: a host who goes is heard twice (his player leaves, the
  // session is lost), and is told once.
  bool m_bNetEnded = false;

 private:
  // The network mode (condition_network_mode.cpp).
  void netOpen();
  void netShowAllSides();
  void netFillParticipation(int side, bool enable);
  bool netAllianceBoxAllowed(int side) const;
  void netAfterOk();
  void netOnTimer();
  void netOnEvent(int event, std::uint32_t player);
  void netOpenRuleSettings();
  void netClosing();
  void netUpdateStatus();
  void netReleaseOtherSides(int side, int code);
  // Whether this machine sets the side now: on its turn, every side that no joined player holds;
  // while the host sets the remaining sides, each side of the map in play that nobody holds.
  bool netEditsSide(int side) const;
  void netRefreshOthersChoices();

  void createControls();
  void showAllSides();
  void showSide(int side, bool enable);
  void fillParticipation(int side, bool enable);
  void fillAnthems(int side, bool enable);
  void fillProductTypes(int side, bool enable);
  void enableSideControls(int side);
  void enableAllianceBoxes();
  void onParticipationChanged(int side);
  void onAllianceClicked(int row, int column);
  KRVCAllianceRows readAllianceRows() const;
  void writeAllianceRows(const KRVCAllianceRows& rows);
  void playAnthem(int side);
  void stopAnthemPreview();
  void openRuleSettings();
  void cancel();
  void finish(int result);
  bool isOffered(int side) const;
  int itemData(int id) const;
  int readNumber(int id) const;

  KRVCGame& m_game;
  KRVCSoundAccess m_sound;
  std::optional<KRVCOpenDialogGuard> m_counted;
};

// Registers the empty captioned template of the dialog unless the program has its own.
void registerConditionDialogTemplate();
