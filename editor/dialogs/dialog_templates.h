// The empty templates the editor's dialogs build their controls on, by resource number.
#pragma once

enum KRVMECDialogTemplate {
  KRVMECTemplateFilePreview = 105,
  KRVMECTemplateMapSettings = 106,
  KRVMECTemplateLabel = 107,
  KRVMECTemplateAbout = 124,
  KRVMECTemplateMapCheck = 125,
  KRVMECTemplateMapSize = 126,
  KRVMECTemplateSaveConfirm = 129,
  KRVMECTemplateRuleEdit = 130,
  KRVMECTemplateMissile = 152,
};

// Registers every template above with the layer; safe to call more than once.
void registerEditorDialogTemplates();
