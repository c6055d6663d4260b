#include "platform/backend/host_clipboard.h"
#include "tests/framework/control/control_fixture.h"

namespace {

class EditFilter : public ControlTest {
 protected:
  std::string text() const {
    char buffer[64] = {};
    GetWindowTextA(edit->getHandle(), buffer, sizeof(buffer));
    return buffer;
  }
  void make() {
    edit = new qkCEdit(parent, 200, WS_BORDER | ES_AUTOHSCROLL);
    ASSERT_TRUE(edit->createInRect(10, 10, 120, 22));
    SetFocus(edit->getHandle());
  }
  qkCEdit* edit = nullptr;
};

TEST_F(EditFilter, DigitsOnlyRefusesLettersAndCtrlVButKeepsBackspaceAndThePasteCommand) {
  make();
  edit->setAllowedChars("0123456789");
  type('1');
  type('a');
  type('2');
  EXPECT_EQ(text(), "12");
  type(8);  // Backspace
  EXPECT_EQ(text(), "1");
  platform::backend::setHostClipboardText("34");
  type(22);  // Ctrl+V is a typed character and is refused
  EXPECT_EQ(text(), "1");
  SendMessageA(edit->getHandle(), WM_PASTE, 0, 0);  // the Paste command is not filtered
  EXPECT_EQ(text(), "134");
}

TEST_F(EditFilter, DoubleByteCharactersAreJudgedWhole) {
  make();
  // ソ is 0x83 0x5C: its trail byte is the code of "\", which the forbidden list holds.
  edit->setForbiddenChars(".\\/:;*?\"<>|");
  for (unsigned char c : std::string("ソ\\表")) type(c);
  EXPECT_EQ(text(), std::string("ソ表"));
  edit->setForbiddenChars(nullptr);
  edit->setAllowedChars("ソ");
  type(static_cast<unsigned char>("表"[0]));
  type(static_cast<unsigned char>("表"[1]));
  type(static_cast<unsigned char>("ソ"[0]));
  type(static_cast<unsigned char>("ソ"[1]));
  EXPECT_EQ(text(), std::string("ソ表ソ"));
}

}  // namespace
