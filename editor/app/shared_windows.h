// The game's shared windows in the editor: the window context built on the document, and the
// runners through which the editor's dialogs open them.
#pragma once

#include <memory>

#include "editor/document/document.h"
#include "windows/common/window_context.h"
#include "windows/rules/rule_troop_state.h"

class KRVMECWindowContext : public KRVCWindowContext {
 public:
  explicit KRVMECWindowContext(KRVMECDocument& document);
  ~KRVMECWindowContext() override;
  KRVMECDocument& document() { return m_document; }
  std::string bitmapPath(const char* fileName) const override;

  // The shared windows' requests go to the main window as its own open and close messages.
  void openWeaponInfo(int weapon) override;
  void closeWeaponInfo(int slot) override;
  void updateWeaponInfoSlot(int slot, int weapon) override;
  void closeWeaponList() override;
  void closeLandWindow(int kind) override;
  // The editor's palettes float over the main window.
  bool terrainTablesFloat() const override { return true; }

 private:
  KRVMECDocument& m_document;
};

// The rule settings dialog asks the document's troops.
class KRVMECRuleTroops : public KRVCRuleTroops {
 public:
  explicit KRVMECRuleTroops(KRVMECDocument& document) : m_document(document) {}
  bool hasStoredTroop() const override { return !m_document.hasNoStoredTroop(); }
  bool hasTroopOnMap() const override;
  void collapseStacks() override { m_document.collapseStacks(); }
  void spreadStacks() override { m_document.spreadStacks(); }
  bool locksStacking() const override { return false; }

 private:
  KRVMECDocument& m_document;
};

// Makes the context current and registers the runners and the factories of the shared windows the
// editor opens (terrain tables, weapon list and detail, arm change); the context lives until the
// result goes.
std::unique_ptr<KRVMECWindowContext> startSharedWindows(KRVMECDocument& document);
