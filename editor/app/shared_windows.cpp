#include "editor/app/shared_windows.h"

#include "editor/dialogs/dialog_templates.h"
#include "editor/dialogs/map_settings_dialog.h"
#include "windows/common/window_templates.h"
#include "windows/rules/rule_setting_dialog.h"

namespace {

bool runRuleSettings(qkCWindow& parent, KRVMECDocument& document, KRVCRuleValues& rules) {
  KRVMECRuleTroops troops(document);
  KRVCRuleSettingDialog dialog(&parent, troops, rules, true);
  dialog.create();
  if (dialog.getResult() != 1) return false;
  rules = dialog.m_rules;
  return true;
}

}  // namespace

KRVMECWindowContext::KRVMECWindowContext(KRVMECDocument& document)
    : KRVCWindowContext(document.tables(), false), m_document(document) {
  setWindowContext(this);
}

KRVMECWindowContext::~KRVMECWindowContext() = default;

bool KRVMECRuleTroops::hasTroopOnMap() const {
  for (int row = 0; row < m_document.getHeight(); ++row)
    for (int col = 0; col < m_document.getWidth(); ++col)
      for (std::uint16_t list : m_document.cell(col, row).layerList)
        if (list != 0) return true;
  return false;
}

std::unique_ptr<KRVMECWindowContext> startSharedWindows(KRVMECDocument& document) {
  // The editor's own templates first: where a number is taken twice, the editor's dialog keeps it.
  registerEditorDialogTemplates();
  registerSharedWindowTemplates();
  auto context = std::make_unique<KRVMECWindowContext>(document);
  registerRuleSettingsRunner(&runRuleSettings);
  return context;
}
