/*
 * Exercises the weapon list window through the notifications its controls would send, then reads
 * the rows back from the list box. Sort key, direction and filter live in the context's weapon
 * list state, so each case checks both that state and the rows shown. The cases cover sorting by
 * header, snapping the height while the frame is dragged, and filtering by a user product type
 * that is later cleared.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "platform/backend/compositor.h"
#include "platform/controls/controls.h"
#include "platform/core/paint.h"
#include "platform/ui/dialog.h"
#include "tests/windows/window_fixture.h"
#include "windows/weapons/weapon_list_window.h"

namespace {

using WeaponList = WindowTest;

// Collects each row's item data, top to bottom; the values index the weapon table, so order and
// content can be compared without reading text.
std::vector<int> rows(HWND window) {
  HWND list = GetDlgItem(window, KRVCWeaponListWindow::kList);
  std::vector<int> out;
  LRESULT n = SendMessageA(list, LB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < n; ++i) out.push_back(static_cast<int>(SendMessageA(list, LB_GETITEMDATA, static_cast<WPARAM>(i), 0)));
  return out;
}

// SendMessageA returns only after the window has handled the notification, so callers can read the
// rows straight away.
void command(HWND window, int id, int code) {
  SendMessageA(window, WM_COMMAND, MAKEWPARAM(id, code), reinterpret_cast<LPARAM>(GetDlgItem(window, id)));
}

TEST_F(WeaponList, HeadersSortBothWaysAndKeyStaysInTheContext) {
  auto* window = new KRVCWeaponListWindow(nullptr);  // deletes itself with its window
  HWND w = window->getHandle();
  ASSERT_NE(w, nullptr);
  std::vector<int> ascending = rows(w);
  ASSERT_FALSE(ascending.empty());
  EXPECT_EQ(ascending, context->weaponList().displayOrder());

  int key = context->weaponList().key;
  command(w, KRVCWeaponListWindow::kHeader0 + key, BN_CLICKED);  // the latched key: descending
  std::vector<int> descending = rows(w);
  // Read backwards, the descending rows must match exactly, so weapons with equal keys have to
  // swap places too.
  EXPECT_EQ(std::vector<int>(descending.rbegin(), descending.rend()), ascending);
  command(w, KRVCWeaponListWindow::kHeader0 + key, BN_CLICKED);
  EXPECT_EQ(rows(w), ascending);

  command(w, KRVCWeaponListWindow::kHeader0 + 3, BN_CLICKED);  // price, ascending
  std::vector<int> byPrice = rows(w);
  // Prices compare as unsigned, so a stored -1 would rank as 4294967295, at the expensive end;
  // equal neighbours pass.
  for (std::size_t i = 1; i < byPrice.size(); ++i)
    EXPECT_LE(static_cast<std::uint32_t>(tables->weapons[byPrice[i - 1]].price), static_cast<std::uint32_t>(tables->weapons[byPrice[i]].price));
  EXPECT_EQ(context->weaponList().key, 3);
  EXPECT_EQ(context->weaponList().descending, 0);
  ShowWindow(w, SW_SHOW);  // the main window shows it in the program
  UpdateWindow(w);
  EXPECT_TRUE(platform::backend::writeWindowPng(w, picturePath("weapon_list.png")));
  DestroyWindow(w);
}

// A drag of the frame leaves the list whole rows high: the dragged edge moves, the other stays.
TEST_F(WeaponList, ResizingSnapsTheHeightToWholeRows) {
  auto* window = new KRVCWeaponListWindow(nullptr);  // deletes itself with its window
  HWND w = window->getHandle();
  ASSERT_NE(w, nullptr);
  RECT frame, client;
  GetWindowRect(w, &frame);
  GetClientRect(w, &client);
  // A client rectangle starts at 0, so client.bottom is its height. The sum is the window height
  // with no rows, and each row adds 18.
  const int fixed = (frame.bottom - frame.top) - client.bottom + 48;  // caption, borders and headers
  struct Case {
    WPARAM edge;
    int dragged;  // height the drag asks for
    int rows;     // whole rows kept
    bool topMoves;
  };
  // The height left over is dropped, not rounded: 18 * 5 + 17 = 107 keeps 5 rows, and 5 keeps
  // none.
  const Case cases[] = {{WMSZ_BOTTOM, 18 * 5 + 17, 5, false}, {WMSZ_BOTTOMRIGHT, 18 * 3, 3, false},
                        {WMSZ_TOP, 18 * 7 + 1, 7, true},      {WMSZ_TOPLEFT, 18 * 2 + 9, 2, true},
                        {WMSZ_TOPRIGHT, 18 * 4, 4, true},     {WMSZ_BOTTOM, 5, 0, false}};
  for (const Case& c : cases) {
    RECT r{100, 200, 300, 200 + fixed + c.dragged};
    const RECT before = r;
    // WM_SIZING passes the proposed rectangle by pointer, and the window corrects it in place.
    SendMessageA(w, WM_SIZING, c.edge, reinterpret_cast<LPARAM>(&r));
    EXPECT_EQ(r.bottom - r.top, fixed + 18 * c.rows) << "edge " << c.edge << " height " << c.dragged;
    EXPECT_EQ(c.topMoves ? r.bottom : r.top, c.topMoves ? before.bottom : before.top) << "edge " << c.edge;
  }
  DestroyWindow(w);
}

TEST_F(WeaponList, FilterOfAnUnnamedTypeFallsBackToAllWeapons) {
  const int slot = 4;
  KRVCProductType type{};
  std::strcpy(type.name, "絞込");
  // Taken before any filter is set, this is the full order that the fallback must bring back.
  std::vector<int> all = context->weaponList().displayOrder();
  type.setWeapon(all[0], true);
  type.setWeapon(all[1], true);
  // Stored before the window is made, so that its name can be found in the filter box.
  tables->products.setUserProductType(slot, type);

  auto* window = new KRVCWeaponListWindow(nullptr);
  HWND w = window->getHandle();
  HWND box = GetDlgItem(w, KRVCWeaponListWindow::kFilter);
  LRESULT entry = SendMessageA(box, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("絞込"));
  ASSERT_GE(entry, 0);
  SendMessageA(box, CB_SETCURSEL, static_cast<WPARAM>(entry), 0);
  // CB_SETCURSEL does not notify the parent, so the selection change is sent by hand.
  command(w, KRVCWeaponListWindow::kFilter, CBN_SELCHANGE);
  EXPECT_EQ(rows(w), (std::vector<int>{all[0], all[1]}));
  // The filter holds the product type's id plus one, here base + 4 + 1, which leaves 0 to mean all
  // weapons.
  EXPECT_EQ(context->weaponList().filter, KRVC_USER_PRODUCT_ID_BASE + slot + 1);

  window->refresh();  // still named: kept
  EXPECT_EQ(rows(w).size(), 2u);
  tables->products.clearProductType(KRVC_USER_PRODUCT_ID_BASE + slot);
  // With the type cleared, a refresh has to reset the stored filter, the box's selection and the
  // rows together.
  window->refresh();
  EXPECT_EQ(context->weaponList().filter, 0);
  EXPECT_EQ(SendMessageA(box, CB_GETCURSEL, 0, 0), 0);
  EXPECT_EQ(rows(w), all);
  DestroyWindow(w);
}

}  // namespace
