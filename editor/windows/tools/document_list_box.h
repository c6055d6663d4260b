// The owner-drawn list box of the editor's list windows: fixed-height rows drawn from the document,
// its scroll bar kept whether or not the rows fill it.
#pragma once

#include "framework/control/control.h"

class KRVMECDocument;

class KRVMECDocumentListBox : public qkCListBox {
 public:
  KRVMECDocumentListBox(qkCWindow* parent, UINT id, KRVMECDocument& document)
      : qkCListBox(parent, id, LBS_OWNERDRAWFIXED | LBS_DISABLENOSCROLL), m_document(document) {}

 protected:
  KRVMECDocument& m_document;
};
