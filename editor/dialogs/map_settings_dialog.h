// The map settings dialog: the map's name, difficulty, day limit and message, and for each of the
// eight sides whether and how it takes part, its name, production type, funds, troop limit, anthem,
// computer stance and alliances. A button leads to the map's rule settings.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "editor/document/document.h"
#include "framework/dialog/dialog.h"
#include "framework/sound/sound_manager.h"

// Runs the rule settings on a copy of the map's rules with the dialog as parent; true when the
// user confirmed, the copy then holds the new rules. The application supplies it (the shared rule
// windows); until then the button is greyed.
using KRVMECRuleSettingsRunner = bool (*)(qkCWindow& parent, KRVMECDocument& document, KRVCRuleValues& rules);
void registerRuleSettingsRunner(KRVMECRuleSettingsRunner runner);

class KRVMECMapSettingsDialog : public qkCModalDialog {
 public:
  explicit KRVMECMapSettingsDialog(qkCWindow* parent);
  ~KRVMECMapSettingsDialog() override;

  int onMessage(qkCMessage& msg) override;
  int onCommand(qkCMessage& msg, UINT id, UINT code) override;
  int onInitDialog() override;
  int updateData(int direction) override;

  void enableSideControls(int side);
  void enableAllianceBoxes();
  void saveParticipation();
  void restoreParticipation();
  void dropSideAlliances(int side);
  void onAllianceClicked(int id);

 private:
  void createSideControls(int side);
  void fillProductionList(int side);
  void fillAnthemList(int side);
  void playAnthem(int side);
  void runRuleSettings();
  std::array<std::uint8_t, 8> readAllianceMasks() const;
  void writeAllianceMasks(const std::array<std::uint8_t, 8>& masks);
  int countTakingPart() const;

  KRVMECDocument* m_pDocument;
  std::unique_ptr<qkCSoundManager> m_pSoundManager;
  std::array<std::uint8_t, 8> m_savedParticipation{};
};
