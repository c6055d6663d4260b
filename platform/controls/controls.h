// The system controls: window classes of the platform with the names, styles, messages and
// notifications that dialog templates and CreateWindowExA expect. registerAll() makes them known.
#pragma once

#include "platform/core/message_queue.h"
#include "platform/core/window.h"
#include "platform/ui/control_structs.h"
#include "platform/ui/dialog.h"

namespace platform::controls {
// Registers every system control class once; later calls do nothing.
void registerAll();
}  // namespace platform::controls

// Windows are created by these strings, so registration and creation must use the same spelling.
// The combo box registers itself under WC_COMBOBOXA and makes its list from WC_LISTBOXA.
constexpr const char* WC_BUTTONA = "Button";
constexpr const char* WC_STATICA = "Static";
constexpr const char* WC_EDITA = "Edit";
constexpr const char* WC_COMBOBOXA = "ComboBox";
constexpr const char* WC_LISTBOXA = "ListBox";
constexpr const char* WC_SCROLLBARA = "ScrollBar";
constexpr const char* WC_LISTVIEWA = "SysListView32";
constexpr const char* WC_HEADERA = "SysHeader32";
constexpr const char* TOOLTIPS_CLASSA = "tooltips_class32";
constexpr const char* WC_TABCONTROLA = "SysTabControl32";
constexpr const char* TRACKBAR_CLASSA = "msctls_trackbar32";
constexpr const char* PROGRESS_CLASSA = "msctls_progress32";

// Registers the basic classes such as Button along with the common controls, and may be called
// repeatedly.
inline void InitCommonControls() { platform::controls::registerAll(); }

// Tells an owner, through CtlType, that the item to draw belongs to a list view.
constexpr UINT ODT_LISTVIEW = 102;
// ComboBox::paint() sets this bit when the parent is to draw the face. relayDrawItem() doesn't add
// it for rows of the list, so an owner can draw the two differently.
constexpr UINT ODS_COMBOBOXEDIT = 0x1000;

// ---- Button ----------------------------------------------------------------------------------
constexpr DWORD BS_PUSHBUTTON = 0x0;
// The button kinds up to BS_OWNERDRAW are numbers, not flags: 0x3 has the bits of 0x1 and 0x2 but
// is a kind of its own.
constexpr DWORD BS_DEFPUSHBUTTON = 0x1;
constexpr DWORD BS_CHECKBOX = 0x2;
constexpr DWORD BS_AUTOCHECKBOX = 0x3;
constexpr DWORD BS_RADIOBUTTON = 0x4;
constexpr DWORD BS_3STATE = 0x5;
constexpr DWORD BS_AUTO3STATE = 0x6;
constexpr DWORD BS_GROUPBOX = 0x7;
constexpr DWORD BS_AUTORADIOBUTTON = 0x9;
constexpr DWORD BS_OWNERDRAW = 0xB;
// Cuts the kind out of the style before it is compared. A style of 0x1003 gives 0x3, an automatic
// check box, with BS_PUSHLIKE as a separate flag.
constexpr DWORD BS_TYPEMASK = 0xF;
constexpr DWORD BS_LEFTTEXT = 0x20;
constexpr DWORD BS_LEFT = 0x100;
constexpr DWORD BS_RIGHT = 0x200;
// Both alignment bits together mean centred, so a test for BS_LEFT or BS_RIGHT has to look at the
// two bits as one field.
constexpr DWORD BS_CENTER = 0x300;
constexpr DWORD BS_PUSHLIKE = 0x1000;
constexpr DWORD BS_NOTIFY = 0x4000;

constexpr UINT BM_GETCHECK = 0x00F0;
constexpr UINT BM_SETCHECK = 0x00F1;
constexpr UINT BM_GETSTATE = 0x00F2;
constexpr UINT BM_SETSTATE = 0x00F3;
constexpr UINT BM_SETSTYLE = 0x00F4;
constexpr UINT BM_CLICK = 0x00F5;

constexpr WPARAM BST_UNCHECKED = 0;
constexpr WPARAM BST_CHECKED = 1;
constexpr WPARAM BST_INDETERMINATE = 2;
// This bit and BST_FOCUS stand beside the check state in the answer to BM_GETSTATE: 5 is checked
// and pushed.
constexpr LRESULT BST_PUSHED = 4;
constexpr LRESULT BST_FOCUS = 8;

// Notice codes travel in the high word of wParam with WM_COMMAND. They are unique only within one
// control class: 5 is also LBN_KILLFOCUS, so the sender has to be known first.
constexpr WORD BN_DOUBLECLICKED = 5;
constexpr WORD BN_SETFOCUS = 6;
constexpr WORD BN_KILLFOCUS = 7;

// ---- Static ----------------------------------------------------------------------------------
constexpr DWORD SS_LEFT = 0x0;
constexpr DWORD SS_CENTER = 0x1;
constexpr DWORD SS_RIGHT = 0x2;
constexpr DWORD SS_BLACKRECT = 0x4;
constexpr DWORD SS_GRAYRECT = 0x5;
constexpr DWORD SS_WHITERECT = 0x6;
constexpr DWORD SS_BLACKFRAME = 0x7;
constexpr DWORD SS_GRAYFRAME = 0x8;
constexpr DWORD SS_WHITEFRAME = 0x9;
constexpr DWORD SS_SIMPLE = 0xB;
constexpr DWORD SS_LEFTNOWORDWRAP = 0xC;
constexpr DWORD SS_OWNERDRAW = 0xD;
constexpr DWORD SS_BITMAP = 0xE;
constexpr DWORD SS_ETCHEDHORZ = 0x10;
constexpr DWORD SS_ETCHEDVERT = 0x11;
constexpr DWORD SS_ETCHEDFRAME = 0x12;
// The low five bits hold the kind of static control. SS_BITMAP with SS_NOTIFY and SS_CENTERIMAGE
// is 0x30E, and the mask brings back 0xE.
constexpr DWORD SS_TYPEMASK = 0x1F;
constexpr DWORD SS_NOPREFIX = 0x80;
constexpr DWORD SS_NOTIFY = 0x100;
constexpr DWORD SS_CENTERIMAGE = 0x200;
constexpr DWORD SS_SUNKEN = 0x1000;

constexpr UINT STM_SETIMAGE = 0x0172;
constexpr UINT STM_GETIMAGE = 0x0173;
// Goes in wParam of STM_SETIMAGE and STM_GETIMAGE to name the kind of image.
constexpr WPARAM IMAGE_BITMAP = 0;
constexpr WORD STN_CLICKED = 0;
constexpr WORD STN_DBLCLK = 1;

// ---- Edit ------------------------------------------------------------------------------------
constexpr DWORD ES_LEFT = 0x0;
// ES_LEFT is zero and can't be tested as a bit: text is left-aligned when neither this nor
// ES_RIGHT is set.
constexpr DWORD ES_CENTER = 0x1;
constexpr DWORD ES_RIGHT = 0x2;
constexpr DWORD ES_MULTILINE = 0x4;
constexpr DWORD ES_UPPERCASE = 0x8;
constexpr DWORD ES_LOWERCASE = 0x10;
constexpr DWORD ES_PASSWORD = 0x20;
constexpr DWORD ES_AUTOVSCROLL = 0x40;
constexpr DWORD ES_AUTOHSCROLL = 0x80;
constexpr DWORD ES_NOHIDESEL = 0x100;
constexpr DWORD ES_READONLY = 0x800;
constexpr DWORD ES_WANTRETURN = 0x1000;
constexpr DWORD ES_NUMBER = 0x2000;

constexpr UINT EM_GETSEL = 0x00B0;
constexpr UINT EM_SETSEL = 0x00B1;
constexpr UINT EM_GETRECT = 0x00B2;
constexpr UINT EM_SCROLLCARET = 0x00B7;
constexpr UINT EM_GETMODIFY = 0x00B8;
constexpr UINT EM_SETMODIFY = 0x00B9;
constexpr UINT EM_GETLINECOUNT = 0x00BA;
constexpr UINT EM_LINEINDEX = 0x00BB;
constexpr UINT EM_LINEFROMCHAR = 0x00C9;
constexpr UINT EM_REPLACESEL = 0x00C2;
constexpr UINT EM_LIMITTEXT = 0x00C5;
// Two names for one message, so a switch can have only one of them as a case.
constexpr UINT EM_SETLIMITTEXT = EM_LIMITTEXT;
constexpr UINT EM_GETFIRSTVISIBLELINE = 0x00CE;
constexpr UINT EM_SETREADONLY = 0x00CF;
constexpr UINT EM_GETLIMITTEXT = 0x00D5;

constexpr UINT WM_CUT = 0x0300;
constexpr UINT WM_COPY = 0x0301;
constexpr UINT WM_PASTE = 0x0302;
// Deletes the selected text without putting it on the clipboard, unlike WM_CUT.
constexpr UINT WM_CLEAR = 0x0303;

constexpr WORD EN_SETFOCUS = 0x0100;
constexpr WORD EN_KILLFOCUS = 0x0200;
constexpr WORD EN_CHANGE = 0x0300;
constexpr WORD EN_UPDATE = 0x0400;
constexpr WORD EN_MAXTEXT = 0x0501;
constexpr WORD EN_VSCROLL = 0x0602;

// ---- List box --------------------------------------------------------------------------------
constexpr DWORD LBS_NOTIFY = 0x0001;
constexpr DWORD LBS_SORT = 0x0002;
constexpr DWORD LBS_MULTIPLESEL = 0x0008;
constexpr DWORD LBS_OWNERDRAWFIXED = 0x0010;
constexpr DWORD LBS_OWNERDRAWVARIABLE = 0x0020;
constexpr DWORD LBS_HASSTRINGS = 0x0040;
constexpr DWORD LBS_USETABSTOPS = 0x0080;
constexpr DWORD LBS_NOINTEGRALHEIGHT = 0x0100;
constexpr DWORD LBS_MULTICOLUMN = 0x0200;
constexpr DWORD LBS_EXTENDEDSEL = 0x0800;
constexpr DWORD LBS_DISABLENOSCROLL = 0x1000;
constexpr DWORD LBS_NOSEL = 0x4000;

constexpr UINT LB_ADDSTRING = 0x0180;
constexpr UINT LB_INSERTSTRING = 0x0181;
constexpr UINT LB_DELETESTRING = 0x0182;
constexpr UINT LB_RESETCONTENT = 0x0184;
constexpr UINT LB_SETSEL = 0x0185;
// The combo box sends this with -1 when it has no chosen item, to take the mark off the rows.
constexpr UINT LB_SETCURSEL = 0x0186;
constexpr UINT LB_GETSEL = 0x0187;
constexpr UINT LB_GETCURSEL = 0x0188;
// The message carries no buffer size, so the caller must provide the length from LB_GETTEXTLEN
// plus one byte for the terminating zero.
constexpr UINT LB_GETTEXT = 0x0189;
constexpr UINT LB_GETTEXTLEN = 0x018A;
constexpr UINT LB_GETCOUNT = 0x018B;
constexpr UINT LB_GETTOPINDEX = 0x018E;
constexpr UINT LB_FINDSTRING = 0x018F;
constexpr UINT LB_GETSELCOUNT = 0x0190;
constexpr UINT LB_GETSELITEMS = 0x0191;
constexpr UINT LB_SETTABSTOPS = 0x0192;
constexpr UINT LB_SETCOLUMNWIDTH = 0x0195;
constexpr UINT LB_SETTOPINDEX = 0x0197;
constexpr UINT LB_GETITEMRECT = 0x0198;
constexpr UINT LB_GETITEMDATA = 0x0199;
constexpr UINT LB_SETITEMDATA = 0x019A;
constexpr UINT LB_SETCARETINDEX = 0x019E;
constexpr UINT LB_GETCARETINDEX = 0x019F;
constexpr UINT LB_SETITEMHEIGHT = 0x01A0;
constexpr UINT LB_GETITEMHEIGHT = 0x01A1;
constexpr UINT LB_FINDSTRINGEXACT = 0x01A2;
// The index comes back in the low 16 bits of the answer, so a row number above 65535 doesn't fit.
constexpr UINT LB_ITEMFROMPOINT = 0x01A9;
constexpr LRESULT LB_OKAY = 0;
constexpr LRESULT LB_ERR = -1;

constexpr WORD LBN_SELCHANGE = 1;
constexpr WORD LBN_DBLCLK = 2;
constexpr WORD LBN_SELCANCEL = 3;
constexpr WORD LBN_SETFOCUS = 4;
constexpr WORD LBN_KILLFOCUS = 5;

// ---- Combo box -------------------------------------------------------------------------------
constexpr DWORD CBS_SIMPLE = 0x0001;
constexpr DWORD CBS_DROPDOWN = 0x0002;
// The three kinds are the numbers 1 to 3, and this one has the bits of both others. ComboBox
// doesn't read them and acts as a drop-down list for each.
constexpr DWORD CBS_DROPDOWNLIST = 0x0003;
constexpr DWORD CBS_OWNERDRAWFIXED = 0x0010;
constexpr DWORD CBS_AUTOHSCROLL = 0x0040;
// As list box styles the same bits mean something else: 0x100 is LBS_NOINTEGRALHEIGHT, and the
// 0x200 of CBS_HASSTRINGS is LBS_MULTICOLUMN. They must not be copied to the list unchanged.
constexpr DWORD CBS_SORT = 0x0100;
constexpr DWORD CBS_HASSTRINGS = 0x0200;

constexpr UINT CB_ADDSTRING = 0x0143;
constexpr UINT CB_DELETESTRING = 0x0144;
constexpr UINT CB_GETCOUNT = 0x0146;
constexpr UINT CB_GETCURSEL = 0x0147;
constexpr UINT CB_GETLBTEXT = 0x0148;
constexpr UINT CB_GETLBTEXTLEN = 0x0149;
constexpr UINT CB_INSERTSTRING = 0x014A;
constexpr UINT CB_RESETCONTENT = 0x014B;
constexpr UINT CB_FINDSTRING = 0x014C;
constexpr UINT CB_SETCURSEL = 0x014E;
constexpr UINT CB_SHOWDROPDOWN = 0x014F;
constexpr UINT CB_GETITEMDATA = 0x0150;
constexpr UINT CB_SETITEMDATA = 0x0151;
constexpr UINT CB_GETDROPPEDCONTROLRECT = 0x0152;
constexpr UINT CB_SETITEMHEIGHT = 0x0153;
constexpr UINT CB_GETITEMHEIGHT = 0x0154;
constexpr UINT CB_GETDROPPEDSTATE = 0x0157;
constexpr UINT CB_FINDSTRINGEXACT = 0x0158;
constexpr UINT CB_GETDROPPEDWIDTH = 0x015F;
constexpr UINT CB_SETDROPPEDWIDTH = 0x0160;
// CB_OKAY and CB_ERR equal LB_OKAY and LB_ERR, which lets the combo box return its list's answers
// as its own.
constexpr LRESULT CB_OKAY = 0;
constexpr LRESULT CB_ERR = -1;

// A new choice from the dropped list sends CBN_SELENDOK, CBN_CLOSEUP and then this. Arrow keys on
// the closed box send this alone.
constexpr WORD CBN_SELCHANGE = 1;
constexpr WORD CBN_DBLCLK = 2;
constexpr WORD CBN_SETFOCUS = 3;
constexpr WORD CBN_KILLFOCUS = 4;
constexpr WORD CBN_DROPDOWN = 7;
constexpr WORD CBN_CLOSEUP = 8;
constexpr WORD CBN_SELENDOK = 9;
constexpr WORD CBN_SELENDCANCEL = 10;

// ---- Scroll bars -----------------------------------------------------------------------------
constexpr DWORD SBS_HORZ = 0x0;
constexpr DWORD SBS_VERT = 0x1;

constexpr int SB_HORZ = 0;
constexpr int SB_VERT = 1;
constexpr int SB_CTL = 2;
// Names both bars at once for ShowScrollBar(); calls that read or set a position need a single
// bar.
constexpr int SB_BOTH = 3;

constexpr WORD SB_LINEUP = 0;
// Horizontal and vertical requests share their values, and WM_HSCROLL or WM_VSCROLL tells them
// apart. A switch can therefore name only one of each pair.
constexpr WORD SB_LINELEFT = 0;
constexpr WORD SB_LINEDOWN = 1;
constexpr WORD SB_LINERIGHT = 1;
constexpr WORD SB_PAGEUP = 2;
constexpr WORD SB_PAGELEFT = 2;
constexpr WORD SB_PAGEDOWN = 3;
constexpr WORD SB_PAGERIGHT = 3;
constexpr WORD SB_THUMBPOSITION = 4;
// Arrives repeatedly while the thumb is dragged, whereas SB_THUMBPOSITION reports where it was let
// go.
constexpr WORD SB_THUMBTRACK = 5;
constexpr WORD SB_TOP = 6;
constexpr WORD SB_LEFT = 6;
constexpr WORD SB_BOTTOM = 7;
constexpr WORD SB_RIGHT = 7;
constexpr WORD SB_ENDSCROLL = 8;

constexpr UINT SIF_RANGE = 0x1;
constexpr UINT SIF_PAGE = 0x2;
constexpr UINT SIF_POS = 0x4;
constexpr UINT SIF_DISABLENOSCROLL = 0x8;
constexpr UINT SIF_TRACKPOS = 0x10;
// Comes to 0x17. SIF_DISABLENOSCROLL is left out because it asks for a behaviour and names no
// field.
constexpr UINT SIF_ALL = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_TRACKPOS;

// fMask names the fields that take part in a call; the others are ignored or left alone. nMax is
// itself a valid value: with a range of 0 to 99 and a page of 10, nPos can reach 90.
struct SCROLLINFO {
  UINT cbSize = sizeof(SCROLLINFO);
  UINT fMask = 0;
  int nMin = 0;
  int nMax = 0;
  UINT nPage = 0;
  int nPos = 0;
  // The thumb's place during a drag. It is read with SIF_TRACKPOS and has no effect when values
  // are set.
  int nTrackPos = 0;
};

constexpr UINT SBM_SETPOS = 0x00E0;
constexpr UINT SBM_GETPOS = 0x00E1;
constexpr UINT SBM_SETRANGE = 0x00E2;
constexpr UINT SBM_GETRANGE = 0x00E3;
constexpr UINT SBM_SETSCROLLINFO = 0x00E9;
constexpr UINT SBM_GETSCROLLINFO = 0x00EA;

// The scroll bars of a window (SB_HORZ, SB_VERT, from WS_HSCROLL and WS_VSCROLL) or of a scroll-bar
// control (SB_CTL). The position always stays within min .. max - max(page - 1, 0).
int SetScrollInfo(HWND window, int bar, const SCROLLINFO* info, BOOL redraw);
BOOL GetScrollInfo(HWND window, int bar, SCROLLINFO* info);
int SetScrollPos(HWND window, int bar, int pos, BOOL redraw);
int GetScrollPos(HWND window, int bar);
BOOL SetScrollRange(HWND window, int bar, int min, int max, BOOL redraw);
BOOL GetScrollRange(HWND window, int bar, int* min, int* max);
BOOL ShowScrollBar(HWND window, int bar, BOOL show);

// ---- Common-control notifications ------------------------------------------------------------
constexpr UINT NM_CLICK = static_cast<UINT>(-2);
// These codes are negative numbers stored as unsigned, so -3 is 0xFFFFFFFD. The cast lets them be
// compared with the unsigned code in NMHDR. They come with WM_NOTIFY, not WM_COMMAND.
constexpr UINT NM_DBLCLK = static_cast<UINT>(-3);

// ---- List view -------------------------------------------------------------------------------
constexpr DWORD LVS_ICON = 0x0000;
constexpr DWORD LVS_REPORT = 0x0001;
// LVS_ICON is zero, so the view has to be compared after masking: a style of 0x0005 is a report
// view with LVS_SINGLESEL.
constexpr DWORD LVS_TYPEMASK = 0x0003;
constexpr DWORD LVS_SINGLESEL = 0x0004;
constexpr DWORD LVS_SHOWSELALWAYS = 0x0008;
constexpr DWORD LVS_OWNERDRAWFIXED = 0x0400;
constexpr DWORD LVS_NOCOLUMNHEADER = 0x4000;
constexpr DWORD LVS_NOSORTHEADER = 0x8000;

constexpr UINT LVM_FIRST = 0x1000;
// List view, header and tab control messages start at 0x1000, 0x1200 and 0x1300, so their numbers
// don't overlap.
constexpr UINT LVM_GETITEMCOUNT = LVM_FIRST + 4;
constexpr UINT LVM_GETITEMA = LVM_FIRST + 5;
constexpr UINT LVM_SETITEMA = LVM_FIRST + 6;
constexpr UINT LVM_INSERTITEMA = LVM_FIRST + 7;
constexpr UINT LVM_DELETEITEM = LVM_FIRST + 8;
constexpr UINT LVM_DELETEALLITEMS = LVM_FIRST + 9;
// The search begins after the index in wParam, so -1 starts at the first item. Feeding each answer
// back in with LVNI_SELECTED walks through the selection until -1 comes back.
constexpr UINT LVM_GETNEXTITEM = LVM_FIRST + 12;
constexpr UINT LVM_GETITEMRECT = LVM_FIRST + 14;
constexpr UINT LVM_HITTEST = LVM_FIRST + 18;
constexpr UINT LVM_ENSUREVISIBLE = LVM_FIRST + 19;
constexpr UINT LVM_GETCOLUMNA = LVM_FIRST + 25;
constexpr UINT LVM_SETCOLUMNA = LVM_FIRST + 26;
constexpr UINT LVM_INSERTCOLUMNA = LVM_FIRST + 27;
constexpr UINT LVM_DELETECOLUMN = LVM_FIRST + 28;
constexpr UINT LVM_GETCOLUMNWIDTH = LVM_FIRST + 29;
constexpr UINT LVM_SETCOLUMNWIDTH = LVM_FIRST + 30;
constexpr UINT LVM_GETHEADER = LVM_FIRST + 31;
constexpr UINT LVM_GETTOPINDEX = LVM_FIRST + 39;
constexpr UINT LVM_GETCOUNTPERPAGE = LVM_FIRST + 40;
constexpr UINT LVM_SETITEMSTATE = LVM_FIRST + 43;
constexpr UINT LVM_GETITEMSTATE = LVM_FIRST + 44;
constexpr UINT LVM_GETITEMTEXTA = LVM_FIRST + 45;
constexpr UINT LVM_SETITEMTEXTA = LVM_FIRST + 46;
constexpr UINT LVM_GETSELECTEDCOUNT = LVM_FIRST + 50;
constexpr UINT LVM_GETSUBITEMRECT = LVM_FIRST + 56;

constexpr UINT LVCF_FMT = 0x1;
constexpr UINT LVCF_WIDTH = 0x2;
constexpr UINT LVCF_TEXT = 0x4;
constexpr UINT LVCF_SUBITEM = 0x8;
// The alignment values equal the HDF_ ones, so a column's alignment means the same in a header
// item.
constexpr int LVCFMT_LEFT = 0;
constexpr int LVCFMT_RIGHT = 1;
constexpr int LVCFMT_CENTER = 2;

constexpr UINT LVIF_TEXT = 0x1;
constexpr UINT LVIF_PARAM = 0x4;
constexpr UINT LVIF_STATE = 0x8;
constexpr UINT LVIS_FOCUSED = 0x1;
constexpr UINT LVIS_SELECTED = 0x2;
constexpr UINT LVNI_ALL = 0x0;
constexpr UINT LVNI_FOCUSED = 0x1;
constexpr UINT LVNI_SELECTED = 0x2;
constexpr int LVIR_BOUNDS = 0;
constexpr int LVIR_LABEL = 2;
// Covers three bits, one for each part of an item, so flags are tested with & and not for
// equality.
constexpr UINT LVHT_ONITEM = 0xE;
constexpr UINT LVHT_NOWHERE = 0x1;

constexpr UINT LVN_ITEMCHANGED = static_cast<UINT>(-101);
constexpr UINT LVN_COLUMNCLICK = static_cast<UINT>(-108);

// mask says which fields count. The text pointer refers to the caller's memory: text to read when
// setting, a buffer to fill when getting.
struct LVCOLUMNA {
  UINT mask = 0;
  int fmt = 0;
  int cx = 0;
  LPSTR pszText = nullptr;
  int cchTextMax = 0;
  int iSubItem = 0;
};
struct LVITEMA {
  UINT mask = 0;
  int iItem = 0;
  // 0 is the item itself; the further columns count from 1.
  int iSubItem = 0;
  UINT state = 0;
  // Names the bits of state that apply. With LVIS_SELECTED here and a state of 0, the item is
  // deselected and its focus bit stays as it was.
  UINT stateMask = 0;
  LPSTR pszText = nullptr;
  // The size of the buffer at pszText including the terminating zero, used when text is fetched.
  int cchTextMax = 0;
  int iImage = 0;
  LPARAM lParam = 0;
};
struct LVHITTESTINFO {
  POINT pt;
  UINT flags = 0;
  // Stays -1 when the point hits no item.
  int iItem = -1;
  int iSubItem = 0;
};
// The header comes first, so the NMHDR pointer that arrives with WM_NOTIFY can be cast to this
// record once the code is known.
struct NMLISTVIEW {
  NMHDR hdr;
  int iItem = -1;
  int iSubItem = 0;
  UINT uNewState = 0;
  // Together with uNewState this shows the direction of a change: an item has just been selected
  // if LVIS_SELECTED is in uNewState but not here.
  UINT uOldState = 0;
  UINT uChanged = 0;
  POINT ptAction;
  LPARAM lParam = 0;
};

// ---- Header ----------------------------------------------------------------------------------
constexpr UINT HDM_FIRST = 0x1200;
constexpr UINT HDM_GETITEMCOUNT = HDM_FIRST + 0;
constexpr UINT HDM_INSERTITEMA = HDM_FIRST + 1;
constexpr UINT HDM_DELETEITEM = HDM_FIRST + 2;
constexpr UINT HDM_GETITEMA = HDM_FIRST + 3;
constexpr UINT HDM_SETITEMA = HDM_FIRST + 4;
constexpr UINT HDM_GETITEMRECT = HDM_FIRST + 7;

// These mask bits differ from the LVCF_ ones: a width is 0x1 here and 0x2 there. A column's mask
// can't be handed to a header as it is.
constexpr UINT HDI_WIDTH = 0x1;
constexpr UINT HDI_TEXT = 0x2;
constexpr UINT HDI_FORMAT = 0x4;
constexpr UINT HDI_LPARAM = 0x8;
constexpr int HDF_LEFT = 0;
constexpr int HDF_RIGHT = 1;
constexpr int HDF_CENTER = 2;

constexpr UINT HDN_ITEMCHANGEDA = static_cast<UINT>(-301);
constexpr UINT HDN_ITEMCLICKA = static_cast<UINT>(-302);
constexpr UINT HDN_ENDTRACKA = static_cast<UINT>(-307);

struct HDITEMA {
  UINT mask = 0;
  int cxy = 0;
  LPSTR pszText = nullptr;
  HBITMAP hbm = nullptr;
  int cchTextMax = 0;
  int fmt = 0;
  LPARAM lParam = 0;
};
struct NMHEADERA {
  NMHDR hdr;
  int iItem = -1;
  int iButton = 0;
  // Null by default, so a receiver checks it before reading the item.
  HDITEMA* pitem = nullptr;
};

// ---- Tooltip ---------------------------------------------------------------------------------
constexpr DWORD TTS_ALWAYSTIP = 0x1;
constexpr DWORD TTS_NOPREFIX = 0x2;

constexpr UINT TTF_IDISHWND = 0x1;
constexpr UINT TTF_CENTERTIP = 0x2;
// Lets the tooltip watch the tool's mouse messages itself. Without it the owner has to pass them
// on with TTM_RELAYEVENT.
constexpr UINT TTF_SUBCLASS = 0x10;

// Tooltips, trackbars and progress bars all number their messages from WM_USER. WM_USER + 1 is
// also TBM_GETRANGEMIN and PBM_SETRANGE, so the class of the receiving window decides the meaning.
constexpr UINT TTM_ACTIVATE = WM_USER + 1;
constexpr UINT TTM_SETDELAYTIME = WM_USER + 3;
constexpr UINT TTM_ADDTOOLA = WM_USER + 4;
constexpr UINT TTM_DELTOOLA = WM_USER + 5;
constexpr UINT TTM_NEWTOOLRECTA = WM_USER + 6;
constexpr UINT TTM_RELAYEVENT = WM_USER + 7;
constexpr UINT TTM_GETTOOLINFOA = WM_USER + 8;
constexpr UINT TTM_UPDATETIPTEXTA = WM_USER + 12;
constexpr UINT TTM_GETTOOLCOUNT = WM_USER + 13;
constexpr UINT TTM_ENUMTOOLSA = WM_USER + 14;
constexpr UINT TTM_GETCURRENTTOOLA = WM_USER + 15;
constexpr UINT TTM_POP = WM_USER + 28;

// Sets the three other delays together from one value.
constexpr WPARAM TTDT_AUTOMATIC = 0;
constexpr WPARAM TTDT_RESHOW = 1;
constexpr WPARAM TTDT_AUTOPOP = 2;
constexpr WPARAM TTDT_INITIAL = 3;

constexpr UINT TTN_SHOW = static_cast<UINT>(-521);
constexpr UINT TTN_POP = static_cast<UINT>(-522);

// The tool record. Its cbSize is sizeof(TOOLINFOA) on this platform: the pointer-sized fields make
// it larger than on the 32-bit platform the numbers come from.
struct TOOLINFOA {
  UINT cbSize = sizeof(TOOLINFOA);
  UINT uFlags = 0;
  HWND hwnd = nullptr;
  // With TTF_IDISHWND this is a window handle instead of a number, which is why it is as wide as a
  // pointer.
  UINT_PTR uId = 0;
  // The tool's area in client coordinates of hwnd, used when the tool is not a whole window.
  RECT rect;
  HINSTANCE hinst = nullptr;
  LPSTR lpszText = nullptr;
  LPARAM lParam = 0;
};

// ---- Tab control -----------------------------------------------------------------------------
constexpr DWORD TCS_FOCUSNEVER = 0x8000;

constexpr UINT TCM_FIRST = 0x1300;
constexpr UINT TCM_GETITEMCOUNT = TCM_FIRST + 4;
constexpr UINT TCM_GETITEMA = TCM_FIRST + 5;
constexpr UINT TCM_SETITEMA = TCM_FIRST + 6;
constexpr UINT TCM_INSERTITEMA = TCM_FIRST + 7;
constexpr UINT TCM_DELETEITEM = TCM_FIRST + 8;
constexpr UINT TCM_DELETEALLITEMS = TCM_FIRST + 9;
constexpr UINT TCM_GETITEMRECT = TCM_FIRST + 10;
constexpr UINT TCM_GETCURSEL = TCM_FIRST + 11;
constexpr UINT TCM_SETCURSEL = TCM_FIRST + 12;
// Converts between the control's rectangle and the area inside it for pages; wParam chooses the
// direction.
constexpr UINT TCM_ADJUSTRECT = TCM_FIRST + 40;

constexpr UINT TCIF_TEXT = 0x1;
constexpr UINT TCIF_PARAM = 0x8;

constexpr UINT TCN_SELCHANGE = static_cast<UINT>(-551);
// Comes before the change, and a nonzero answer from the parent keeps the old tab. TCN_SELCHANGE
// follows once the new tab is selected.
constexpr UINT TCN_SELCHANGING = static_cast<UINT>(-552);

struct TCITEMA {
  UINT mask = 0;
  DWORD dwState = 0;
  DWORD dwStateMask = 0;
  LPSTR pszText = nullptr;
  int cchTextMax = 0;
  // -1 means the tab has no image.
  int iImage = -1;
  LPARAM lParam = 0;
};

// ---- Trackbar --------------------------------------------------------------------------------
constexpr DWORD TBS_HORZ = 0x0;
// TBS_HORZ is zero, so a trackbar is horizontal whenever this bit is absent.
constexpr DWORD TBS_VERT = 0x2;
constexpr DWORD TBS_NOTICKS = 0x10;

constexpr UINT TBM_GETPOS = WM_USER;
constexpr UINT TBM_GETRANGEMIN = WM_USER + 1;
constexpr UINT TBM_GETRANGEMAX = WM_USER + 2;
// The position goes in lParam; wParam only says whether to redraw.
constexpr UINT TBM_SETPOS = WM_USER + 5;
// Packs both ends into the two 16-bit halves of lParam. Larger values need TBM_SETRANGEMIN and
// TBM_SETRANGEMAX.
constexpr UINT TBM_SETRANGE = WM_USER + 6;
constexpr UINT TBM_SETRANGEMIN = WM_USER + 7;
constexpr UINT TBM_SETRANGEMAX = WM_USER + 8;
constexpr UINT TBM_SETPAGESIZE = WM_USER + 21;
constexpr UINT TBM_GETPAGESIZE = WM_USER + 22;
constexpr UINT TBM_SETLINESIZE = WM_USER + 23;

// The TB_ codes have the same numbers as the SB_ ones and arrive the same way, through WM_HSCROLL
// or WM_VSCROLL.
constexpr WORD TB_LINEUP = 0;
constexpr WORD TB_LINEDOWN = 1;
constexpr WORD TB_PAGEUP = 2;
constexpr WORD TB_PAGEDOWN = 3;
constexpr WORD TB_THUMBPOSITION = 4;
constexpr WORD TB_THUMBTRACK = 5;
constexpr WORD TB_TOP = 6;
constexpr WORD TB_BOTTOM = 7;
constexpr WORD TB_ENDTRACK = 8;

// ---- Progress bar ----------------------------------------------------------------------------
constexpr UINT PBM_SETRANGE = WM_USER + 1;
constexpr UINT PBM_SETPOS = WM_USER + 2;
constexpr UINT PBM_DELTAPOS = WM_USER + 3;
// Sets the amount by which each PBM_STEPIT moves the bar, while PBM_DELTAPOS carries its own
// amount.
constexpr UINT PBM_SETSTEP = WM_USER + 4;
constexpr UINT PBM_STEPIT = WM_USER + 5;
// Takes the ends as two full numbers in wParam and lParam, where PBM_SETRANGE packs them into 16
// bits each.
constexpr UINT PBM_SETRANGE32 = WM_USER + 6;
constexpr UINT PBM_GETRANGE = WM_USER + 7;
constexpr UINT PBM_GETPOS = WM_USER + 8;
