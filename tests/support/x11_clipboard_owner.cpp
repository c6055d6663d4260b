// Another program on the X display that holds the CLIPBOARD selection, for the tests of the
// clipboard's pictures. It prints "owning" once it holds the selection and serves requests until it
// is ended by a signal or loses the selection. Options:
//   --offer <target>      a target it lists in TARGETS and answers (repeatable)
//   --data <file>         the data of every offered target but the text ones
//   --text <utf-8>        the data of UTF8_STRING and STRING
//   --incr <bytes>        data longer than this goes incrementally, in pieces of this size
//   --announce <bytes>    the size an incremental transfer announces (default: the real size)
//   --stall-after <n>     an incremental transfer stops after n pieces, without its end
//   --silent              never answers any request
//   --refuse-data         answers TARGETS but refuses every other target
//   --bogus-targets       TARGETS also lists atom numbers that no atom has
//   --log <file>          appends the target of each request to the file, one a line
//   --retake-after <n>    takes the clipboard anew (as a program does when the user copies again)
//                         after n requests, then appends "retaken" to the log
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>
#include <signal.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

volatile sig_atomic_t g_stop = 0;
void onSignal(int) { g_stop = 1; }

// A requestor that went away meanwhile makes our writes fail: that is its business, not an end.
int ignoreErrors(Display*, XErrorEvent*) { return 0; }

struct Transfer {
  Window requestor = 0;
  Atom property = None;
  Atom type = None;
  std::string data;
  std::size_t offset = 0;
  int pieces = 0;
  bool active = false;
};

struct Options {
  std::vector<std::string> offers;
  std::string data;
  std::string text;
  std::size_t incr = 0;
  long announce = -1;
  int stallAfter = -1;
  bool silent = false;
  bool refuseData = false;
  bool bogusTargets = false;
  std::string log;
  int retakeAfter = -1;
};

bool parse(int argc, char** argv, Options& o) {
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    const bool more = i + 1 < argc;
    if (a == "--offer" && more) o.offers.push_back(argv[++i]);
    else if (a == "--data" && more) {
      std::ifstream in(argv[++i], std::ios::binary);
      if (!in) return false;
      o.data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    } else if (a == "--text" && more) o.text = argv[++i];
    else if (a == "--incr" && more) o.incr = std::strtoul(argv[++i], nullptr, 10);
    else if (a == "--announce" && more) o.announce = std::strtol(argv[++i], nullptr, 10);
    else if (a == "--stall-after" && more) o.stallAfter = std::atoi(argv[++i]);
    else if (a == "--silent") o.silent = true;
    else if (a == "--refuse-data") o.refuseData = true;
    else if (a == "--bogus-targets") o.bogusTargets = true;
    else if (a == "--log" && more) o.log = argv[++i];
    else if (a == "--retake-after" && more) o.retakeAfter = std::atoi(argv[++i]);
    else return false;
  }
  return true;
}

void sendPiece(Display* d, Transfer& t, std::size_t chunk) {
  const std::size_t n = std::min(chunk, t.data.size() - t.offset);
  XChangeProperty(d, t.requestor, t.property, t.type, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(t.data.data() + t.offset), static_cast<int>(n));
  t.offset += n;
  ++t.pieces;
  if (n == 0) t.active = false;  // the empty piece that ends it
  XFlush(d);
}

void appendLine(const std::string& file, const std::string& line) {
  if (file.empty()) return;
  if (FILE* f = std::fopen(file.c_str(), "a")) {
    std::fprintf(f, "%s\n", line.c_str());
    std::fclose(f);
  }
}

// Takes the selection with a timestamp of the server's: a zero-length change of our own property
// reports one.
bool takeSelection(Display* d, Window window, Atom clipboard) {
  XChangeProperty(d, window, XA_WM_NAME, XA_STRING, 8, PropModeAppend, nullptr, 0);
  XEvent event;
  do XWindowEvent(d, window, PropertyChangeMask, &event);
  while (event.type != PropertyNotify);
  XSetSelectionOwner(d, clipboard, window, event.xproperty.time);
  return XGetSelectionOwner(d, clipboard) == window;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  if (!parse(argc, argv, o)) {
    std::fprintf(stderr, "x11_clipboard_owner: bad arguments\n");
    return 2;
  }
  signal(SIGTERM, onSignal);
  signal(SIGINT, onSignal);
  Display* d = XOpenDisplay(nullptr);
  if (!d) {
    std::fprintf(stderr, "x11_clipboard_owner: no display\n");
    return 2;
  }
  XSetErrorHandler(ignoreErrors);
  const Window window = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
  const Atom clipboard = XInternAtom(d, "CLIPBOARD", False);
  const Atom targets = XInternAtom(d, "TARGETS", False);
  const Atom incr = XInternAtom(d, "INCR", False);
  const Atom utf8 = XInternAtom(d, "UTF8_STRING", False);
  std::vector<Atom> offered{targets};
  for (const std::string& name : o.offers) offered.push_back(XInternAtom(d, name.c_str(), False));
  if (o.bogusTargets) {
    offered.push_back(static_cast<Atom>(0x1FFFFFFF));
    offered.push_back(static_cast<Atom>(0x0FFFFFF0));
  }

  XSelectInput(d, window, PropertyChangeMask);
  if (!takeSelection(d, window, clipboard)) {
    std::fprintf(stderr, "x11_clipboard_owner: the selection was not taken\n");
    return 2;
  }
  std::printf("owning\n");
  std::fflush(stdout);

  std::vector<Transfer> transfers;
  XEvent event;
  int requests = 0;
  while (!g_stop) {
    if (XPending(d) == 0) {
      pollfd ready{ConnectionNumber(d), POLLIN, 0};
      poll(&ready, 1, 100);
      continue;
    }
    XNextEvent(d, &event);
    if (event.type == SelectionClear) break;
    if (event.type == PropertyNotify && event.xproperty.state == PropertyDelete) {
      for (Transfer& t : transfers) {
        if (!t.active || t.requestor != event.xproperty.window || t.property != event.xproperty.atom) continue;
        if (o.stallAfter >= 0 && t.pieces >= o.stallAfter) continue;
        sendPiece(d, t, o.incr);
      }
      continue;
    }
    if (event.type != SelectionRequest) continue;
    const XSelectionRequestEvent& r = event.xselectionrequest;
    if (!o.log.empty()) {
      char* name = XGetAtomName(d, r.target);
      appendLine(o.log, name ? name : "?");
      if (name) XFree(name);
    }
    if (++requests == o.retakeAfter) {
      if (!takeSelection(d, window, clipboard)) break;
      appendLine(o.log, "retaken");
    }
    if (o.silent) continue;
    XSelectionEvent reply{};
    reply.type = SelectionNotify;
    reply.display = d;
    reply.requestor = r.requestor;
    reply.selection = r.selection;
    reply.target = r.target;
    reply.time = r.time;
    reply.property = None;
    const Atom property = r.property == None ? r.target : r.property;
    const bool listed = std::find(offered.begin(), offered.end(), r.target) != offered.end();
    if (r.target == targets) {
      XChangeProperty(d, r.requestor, property, XA_ATOM, 32, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(offered.data()), static_cast<int>(offered.size()));
      reply.property = property;
    } else if (listed && !o.refuseData) {
      const bool text = r.target == utf8 || r.target == XA_STRING;
      const std::string& data = text ? o.text : o.data;
      if (o.incr > 0 && data.size() > o.incr) {
        Transfer t;
        t.requestor = r.requestor;
        t.property = property;
        t.type = r.target;
        t.data = data;
        t.active = true;
        XSelectInput(d, r.requestor, PropertyChangeMask);
        const long announced = o.announce >= 0 ? o.announce : static_cast<long>(data.size());
        XChangeProperty(d, r.requestor, property, incr, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&announced), 1);
        transfers.push_back(std::move(t));
      } else {
        XChangeProperty(d, r.requestor, property, r.target, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(data.data()), static_cast<int>(data.size()));
      }
      reply.property = property;
    }
    XSendEvent(d, r.requestor, False, NoEventMask, reinterpret_cast<XEvent*>(&reply));
    XFlush(d);
  }
  XDestroyWindow(d, window);
  XCloseDisplay(d);
  return 0;
}
