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

 private:
  KRVMECDocument& m_document;
};

// Makes the context current and registers the runners; the context lives until the result goes.
std::unique_ptr<KRVMECWindowContext> startSharedWindows(KRVMECDocument& document);
