#include "platform/backend/x11_selection.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>
#include <poll.h>

#include <algorithm>
#include <climits>

namespace platform::backend {

namespace {

using Clock = std::chrono::steady_clock;

// The most a TARGETS answer may hold: a list of atoms, which no owner needs thousands of.
constexpr std::size_t kMaxTargetsBytes = 64 * 1024;

Clock::time_point earlier(Clock::time_point a, Clock::time_point b) { return a < b ? a : b; }

struct Property {
  Atom type = None;
  int format = 0;
  std::vector<std::uint8_t> bytes;      // format 8
  std::vector<unsigned long> items32;  // format 32, as Xlib hands them out
};

}  // namespace

struct X11Selection::Connection {
  Display* display = nullptr;
  Window window = 0;
  Atom clipboard = None, targets = None, incr = None, property = None;
  bool followsOwners = false;  // the display reports each change of the clipboard's owner
  int fixesEventBase = 0;
  std::uint64_t ownerChanges = 0;

  ~Connection() {
    if (!display) return;
    if (window) XDestroyWindow(display, window);
    XCloseDisplay(display);
  }

  // A window that is never shown: the owner writes its answers into a property of it.
  void makeWindow() {
    window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
    XSelectInput(display, window, PropertyChangeMask);
  }

  // Counts a change of the clipboard's owner.
  void note(const XEvent& event) {
    if (followsOwners && event.type == fixesEventBase + XFixesSelectionNotify) ++ownerChanges;
  }

  // The events the display has sent so far, each noted and dropped: outside a request none is an
  // answer to anything still asked.
  void drain() {
    XEvent event;
    while (XPending(display) > 0) {
      XNextEvent(display, &event);
      note(event);
    }
  }

  // The next event of this connection that matches, or false once the deadline has passed. Events
  // that do not match (answers to an abandoned request, our own property deletions) are dropped.
  template <typename Match>
  bool waitFor(Clock::time_point deadline, Match match, XEvent& event) {
    for (;;) {
      while (XPending(display) > 0) {
        XNextEvent(display, &event);
        note(event);
        if (match(event)) return true;
      }
      const Clock::time_point now = Clock::now();
      if (now >= deadline) return false;
      const auto wait = std::chrono::ceil<std::chrono::milliseconds>(deadline - now).count();
      pollfd ready{ConnectionNumber(display), POLLIN, 0};
      poll(&ready, 1, static_cast<int>(std::min<long long>(wait, INT_MAX)));
    }
  }

  // The whole request for one target, up to the data in out: ask, wait for the answer, read it,
  // follow an incremental transfer to its end.
  SelectionStatus request(const SelectionLimits& limits, Atom target, std::size_t room, Property& out);

  // Reads our property whole (deleting it when remove is set); TooLarge, with the property deleted,
  // when it holds more than room bytes. A missing property reads as type None.
  SelectionStatus readProperty(std::size_t room, bool remove, Property& out) {
    out = Property();
    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, window, property, 0, 0, False, AnyPropertyType, &type, &format, &items, &after,
                           &data) != Success)
      return SelectionStatus::Malformed;
    if (data) XFree(data);
    if (type == None) return SelectionStatus::Done;
    if (after > room) {
      XDeleteProperty(display, window, property);
      return SelectionStatus::TooLarge;
    }
    data = nullptr;
    const long length = static_cast<long>((after + 3) / 4);
    if (XGetWindowProperty(display, window, property, 0, length, remove ? True : False, AnyPropertyType, &type,
                           &format, &items, &after, &data) != Success)
      return SelectionStatus::Malformed;
    out.type = type;
    out.format = format;
    if (data && format == 8) {
      out.bytes.assign(data, data + items);
    } else if (data && format == 32) {
      const auto* values = reinterpret_cast<const unsigned long*>(data);
      out.items32.assign(values, values + items);
    }
    if (data) XFree(data);
    // A property that grew between the two reads is not taken in part.
    if (after != 0 || (format != 8 && format != 32 && items != 0)) return SelectionStatus::Malformed;
    return SelectionStatus::Done;
  }
};

X11Selection::X11Selection(std::string displayName, SelectionLimits limits)
    : m_displayName(std::move(displayName)), m_limits(limits) {}

X11Selection::~X11Selection() = default;

SelectionStatus X11Selection::offered(const std::vector<std::string>& wanted, std::vector<std::string>& out) {
  out.clear();
  std::lock_guard guard(m_lock);
  if (!connect()) return SelectionStatus::NoDisplay;
  Property answer;
  SelectionStatus status = finish(
      m_connection->request(m_limits, m_connection->targets, std::min(kMaxTargetsBytes, m_limits.maxBytes), answer));
  if (status != SelectionStatus::Done) return status;
  if (answer.format != 32) return SelectionStatus::Malformed;
  for (const std::string& name : wanted) {
    const Atom atom = XInternAtom(m_connection->display, name.c_str(), False);
    if (std::find(answer.items32.begin(), answer.items32.end(), atom) != answer.items32.end()) out.push_back(name);
  }
  return SelectionStatus::Done;
}

SelectionStatus X11Selection::read(const std::string& target, std::vector<std::uint8_t>& out) {
  out.clear();
  std::lock_guard guard(m_lock);
  if (!connect()) return SelectionStatus::NoDisplay;
  const Atom atom = XInternAtom(m_connection->display, target.c_str(), False);
  Property answer;
  SelectionStatus status = finish(m_connection->request(m_limits, atom, m_limits.maxBytes, answer));
  if (status != SelectionStatus::Done) return status;
  if (answer.format != 8) return SelectionStatus::Malformed;
  out = std::move(answer.bytes);
  return SelectionStatus::Done;
}

std::optional<std::uint64_t> X11Selection::ownerGeneration() {
  std::lock_guard guard(m_lock);
  if (!connect() || !m_connection->followsOwners) return std::nullopt;
  // The round trip brings every change the display made before it.
  XSync(m_connection->display, False);
  m_connection->drain();
  return m_connection->ownerChanges;
}

bool X11Selection::connect() {
  if (m_connection) return true;
  Display* display = XOpenDisplay(m_displayName.empty() ? nullptr : m_displayName.c_str());
  if (!display) return false;
  auto c = std::make_unique<Connection>();
  c->display = display;
  c->makeWindow();
  c->clipboard = XInternAtom(display, "CLIPBOARD", False);
  c->targets = XInternAtom(display, "TARGETS", False);
  c->incr = XInternAtom(display, "INCR", False);
  c->property = XInternAtom(display, "KRV_CLIPBOARD_DATA", False);
  int errorBase = 0, major = 0, minor = 0;
  if (XFixesQueryExtension(display, &c->fixesEventBase, &errorBase) && XFixesQueryVersion(display, &major, &minor) &&
      major >= 1) {
    // Asked of the root window, which outlives the windows the answers come to.
    XFixesSelectSelectionInput(display, DefaultRootWindow(display), c->clipboard,
                               XFixesSetSelectionOwnerNotifyMask | XFixesSelectionWindowDestroyNotifyMask |
                                   XFixesSelectionClientCloseNotifyMask);
    c->followsOwners = true;
  }
  m_connection = std::move(c);
  return true;
}

SelectionStatus X11Selection::finish(SelectionStatus status) {
  // An abandoned transfer leaves answers and pieces on their way to our window: a new window next
  // time keeps them from being taken for the answers to a later request. The connection stays, and
  // with it the count of owner changes.
  if (status == SelectionStatus::TimedOut || status == SelectionStatus::TooLarge || status == SelectionStatus::Malformed) {
    Connection& c = *m_connection;
    XDestroyWindow(c.display, c.window);
    c.makeWindow();
  }
  return status;
}

SelectionStatus X11Selection::Connection::request(const SelectionLimits& limits, Atom target, std::size_t room,
                                                  Property& out) {
  const Clock::time_point whole = Clock::now() + limits.whole;
  if (XGetSelectionOwner(display, clipboard) == None) return SelectionStatus::NoOwner;
  XDeleteProperty(display, window, property);
  XConvertSelection(display, clipboard, target, property, window, CurrentTime);
  XFlush(display);
  XEvent event;
  const auto answered = [this](const XEvent& e) {
    return e.type == SelectionNotify && e.xselection.requestor == window && e.xselection.selection == clipboard;
  };
  if (!waitFor(earlier(Clock::now() + limits.answer, whole), answered, event)) return SelectionStatus::TimedOut;
  if (event.xselection.property == None) return SelectionStatus::Refused;
  if (event.xselection.property != property || event.xselection.target != target) return SelectionStatus::Malformed;
  SelectionStatus status = readProperty(room, true, out);
  if (status != SelectionStatus::Done) return status;
  if (out.type == None) return SelectionStatus::Refused;
  if (out.type != incr) return SelectionStatus::Done;

  // Incremental: the value is a lower bound of the size; deleting the property (done by the read)
  // asks for each next piece, and an empty piece ends the transfer.
  if (out.format != 32 || out.items32.size() != 1) return SelectionStatus::Malformed;
  if (out.items32[0] > room) return SelectionStatus::TooLarge;
  const auto pieceCame = [this](const XEvent& e) {
    return e.type == PropertyNotify && e.xproperty.window == window && e.xproperty.atom == property &&
           e.xproperty.state == PropertyNewValue;
  };
  Property data;
  for (;;) {
    if (!waitFor(earlier(Clock::now() + limits.answer, whole), pieceCame, event)) return SelectionStatus::TimedOut;
    Property piece;
    status = readProperty(room - std::min(room, data.bytes.size() + data.items32.size() * 4), true, piece);
    if (status != SelectionStatus::Done) return status;
    if (piece.type == None) continue;  // already taken with the piece before
    if (data.format == 0) {
      data.type = piece.type;
      data.format = piece.format;
    } else if (piece.format != data.format) {
      return SelectionStatus::Malformed;
    }
    if (piece.bytes.empty() && piece.items32.empty()) break;
    data.bytes.insert(data.bytes.end(), piece.bytes.begin(), piece.bytes.end());
    data.items32.insert(data.items32.end(), piece.items32.begin(), piece.items32.end());
  }
  out = std::move(data);
  return SelectionStatus::Done;
}

}  // namespace platform::backend
