// The production-type list: the twenty user production types as slots with a summary of each,
// edited, imported into or exported by the mode chosen from the menu.
#pragma once

#include <memory>
#include <optional>

#include "framework/control/control.h"
#include "framework/dialog/dialog.h"
#include "framework/gdi/bitmap.h"
#include "windows/common/window_context.h"
#include "world/data/product_type.h"

struct KRVCProductSlotSummary {
  char name[KRVC_PRODUCT_NAME_SIZE] = {};
  int counts[6] = {};  // all, then per domain
  int total = 0;       // sum of price x 10
};

// The summary of a type: every set bit of a weapon in the table counts.
KRVCProductSlotSummary summarizeProductType(const KRVCProductType& type, std::span<const KRVCWeapon> weapons);

class KRVCProductSlotButton : public qkCControl {
 public:
  KRVCProductSlotButton(qkCWindow* parent, UINT id, const KRVCProductSlotSummary* summary, HBITMAP background, HBITMAP skin,
                        int x, int y, bool selected);
  void drawItem(DRAWITEMSTRUCT* item) override;

  const KRVCProductSlotSummary* m_pSummary;
  HBITMAP m_background;
  HBITMAP m_skin;
  int m_x, m_y;
  std::uint8_t m_selected;
};

class KRVCProductListDialog : public qkCModalDialog {
 public:
  enum Mode { kEditMode = 0, kImportMode = 1, kExportMode = 2 };
  enum Control { kClose = 1000, kAction = 1001, kDelete = 1010, kSlot0 = 1019 };

  KRVCProductListDialog(qkCWindow* parent, int mode);
  ~KRVCProductListDialog() override;

  int onInitDialog() override;
  int onMessage(qkCMessage& msg) override;
  int onCommand(qkCMessage& msg, UINT id, UINT code) override;

  void updateSlot(int slot);
  void updateSelectButton();
  int selectedSlot() const { return m_selected; }
  const KRVCProductSlotSummary& summary(int slot) const { return m_summaries[slot]; }

 private:
  void selectSlot(int slot);
  void runAction();
  void deleteSelected();
  void repaintSlot(int slot);
  bool selectedHasName() const;

  qkCWindow* m_pParent;
  int m_mode;
  int m_selected = 0;
  std::unique_ptr<qkCBitmap> m_pBackground;
  std::unique_ptr<qkCBitmap> m_pSkin;
  KRVCProductSlotSummary m_summaries[KRVC_USER_PRODUCT_SLOTS];
  std::optional<KRVCOpenDialogGuard> m_counted;
};
