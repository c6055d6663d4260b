/*
 * Checks the Windows message calls of the platform layer: the order in which a thread's queue
 * hands out messages, filters, dead handles, sends between threads, timers, modal loops and key
 * translation. Windows come from makeWindow; their procedure logs a message in the shared
 * recorder, then asks the handler, if one is set, for an answer. A test therefore installs a
 * handler to answer, send again or throw, and reads the log afterwards. A send from another thread
 * runs while the window's own thread takes messages or waits in a send of its own, so the tests
 * with worker threads keep this thread doing one or the other.
 */
#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>

#include "platform/core/window_state.h"
#include "tests/platform/windows/recording_window.h"

using test::makeWindow;
using test::recorder;

namespace {

class MessageQueueTest : public test::WindowTest {};

// Stands still until a test changes it, so timer tests do not depend on how fast the machine runs.
// It is atomic because a test writes it while the message code reads it through fakeClock.
std::atomic<std::uint64_t> g_fakeNow{0};
std::uint64_t fakeClock() { return g_fakeNow.load(); }

// Messages sent from other threads that wait for this one.
std::size_t pendingSends() {
  // The queue lookup and the size are read under one lock, since sender threads add to the list.
  // Tests spin on this count to know that a send has really been queued before they go on.
  std::lock_guard guard(platform::detail::state().lock);
  return platform::detail::currentQueueLocked()->sent.size();
}

// Returns the message numbers in the order they were removed; the defaults 0, 0 mean no range
// filter. Sends from other threads also run inside PeekMessageA but are not in the result.
// Dispatching matters: a WM_PAINT that nobody validates would be handed out again and the loop
// would not end.
std::vector<UINT> drainMessages(HWND filter = nullptr, UINT first = 0, UINT last = 0) {
  std::vector<UINT> out;
  MSG msg;
  while (PeekMessageA(&msg, filter, first, last, PM_REMOVE)) {
    out.push_back(msg.message);
    DispatchMessageA(&msg);
  }
  return out;
}

TEST_F(MessageQueueTest, PostedMessagesKeepTheirOrderAndComeBeforeInputQuitPaintAndTimers) {
  g_fakeNow = 1000;
  platform::setMessageClockForTesting(fakeClock);
  HWND w = makeWindow(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 150);
  // Takes the messages left over from creating and showing the window, which would otherwise
  // appear in the expected order.
  drainMessages();
  SetTimer(w, 7, 50, nullptr);
  g_fakeNow += 500;  // ten periods late: still one WM_TIMER
  // Two invalidations before any paint merge into a single WM_PAINT.
  InvalidateRect(w, nullptr, TRUE);
  InvalidateRect(w, nullptr, TRUE);
  SetFocus(w);
  platform::ui::injectKey('A', true);
  // Quit is requested before the three posts yet comes out after them and after the key: it is a
  // state of the queue, reported once posted messages and input are used up.
  PostQuitMessage(3);
  for (UINT m = WM_USER + 1; m <= WM_USER + 3; ++m) PostMessageA(w, m, 0, 0);

  std::vector<UINT> order;
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    order.push_back(msg.message);
    if (msg.message == WM_QUIT) {
      EXPECT_EQ(msg.wParam, 3u);
    }
    if (msg.message == WM_TIMER) KillTimer(w, 7);
    DispatchMessageA(&msg);  // WM_PAINT is validated by the default procedure
  }
  EXPECT_EQ(order, (std::vector<UINT>{WM_USER + 1, WM_USER + 2, WM_USER + 3, WM_KEYDOWN, WM_QUIT, WM_PAINT, WM_TIMER}));
}

// A handler slower than its period keeps its timer due on every pass; the timer due longest goes
// first, so the others still fire.
TEST_F(MessageQueueTest, ASlowTimerHandlerDoesNotStarveTheTimersAfterIt) {
  g_fakeNow = 1000;
  platform::setMessageClockForTesting(fakeClock);
  HWND w = makeWindow(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 150);
  drainMessages();
  int fired[3] = {};
  recorder().setHandler([&](HWND, UINT m, WPARAM id, LPARAM) -> std::optional<LRESULT> {
    // The range check keeps id usable as an index into fired, whose slot 0 stays unused. An empty
    // answer passes the message on to the default procedure.
    if (m != WM_TIMER || id < 1 || id > 2) return std::nullopt;
    ++fired[id];
    // Timer 1 fires at 1020 and leaves the clock at 1050, so it is already due again at 1040 while
    // timer 2 has been waiting since 1020. Timer 2 has to win the next pass.
    if (id == 1) g_fakeNow += 30;  // slower than its 20 ms period
    return 0;
  });
  SetTimer(w, 1, 20, nullptr);
  SetTimer(w, 2, 20, nullptr);
  MSG msg;
  // A pass either handles one message or moves the clock by 1 ms. From 1000 to the first due time
  // at 1020 about 20 passes are spent idle, which leaves some 180 for the timers.
  for (int pass = 0; pass < 200; ++pass) {
    if (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
    else g_fakeNow += 1;
  }
  recorder().setHandler(nullptr);
  KillTimer(w, 1);
  KillTimer(w, 2);
  // Guards the comparison below, which would also hold if neither timer had fired.
  EXPECT_GE(fired[1], 20);
  // The two take turns: neither fires more than once in a row for long.
  EXPECT_GE(fired[2], fired[1] - 1);
  EXPECT_LE(fired[2], fired[1] + 1);
}

TEST_F(MessageQueueTest, GetMessageReturnsZeroWithTheQuitCode) {
  // A null window posts to the calling thread's own queue.
  PostMessageA(nullptr, WM_USER, 0, 0);
  PostQuitMessage(42);
  MSG msg;
  EXPECT_EQ(GetMessageA(&msg, nullptr, 0, 0), 1);
  EXPECT_EQ(GetMessageA(&msg, nullptr, 0, 0), 0);
  EXPECT_EQ(msg.message, WM_QUIT);
  EXPECT_EQ(msg.wParam, 42u);
}

TEST_F(MessageQueueTest, PeekMessageRemovesOnlyItsRangeAndWindow) {
  HWND a = makeWindow(WS_POPUP, 0, 0, 10, 10);
  HWND child = makeWindow(WS_CHILD, 0, 0, 5, 5, a);
  HWND b = makeWindow(WS_POPUP, 0, 0, 10, 10);
  drainMessages();
  PostMessageA(a, WM_USER + 1, 0, 0);
  PostMessageA(a, WM_MOUSEMOVE, 0, 0);
  PostMessageA(b, WM_LBUTTONDOWN, 0, 0);
  PostMessageA(child, WM_LBUTTONUP, 0, 0);
  PostMessageA(a, WM_USER + 2, 0, 0);

  // The range spans the mouse messages. WM_LBUTTONDOWN lies inside it but belongs to b, and
  // WM_USER + 1 belongs to a but lies outside. WM_LBUTTONUP is included because a window filter
  // also matches the window's children.
  EXPECT_EQ(drainMessages(a, WM_MOUSEMOVE, WM_MBUTTONDBLCLK), (std::vector<UINT>{WM_MOUSEMOVE, WM_LBUTTONUP}));
  MSG msg;
  // PM_NOREMOVE leaves the message queued, so WM_USER + 2 still appears in the drain that follows.
  EXPECT_TRUE(PeekMessageA(&msg, nullptr, WM_USER + 2, WM_USER + 2, PM_NOREMOVE));
  EXPECT_EQ(drainMessages(), (std::vector<UINT>{WM_USER + 1, WM_LBUTTONDOWN, WM_USER + 2}));
}

TEST_F(MessageQueueTest, StaleHandlesAreRefused) {
  HWND w = makeWindow(WS_POPUP, 0, 0, 10, 10);
  SetPropA(w, "w+", reinterpret_cast<HANDLE>(1));
  ASSERT_TRUE(DestroyWindow(w));
  HWND again = makeWindow(WS_POPUP, 0, 0, 10, 10);  // may take the same slot
  // Even when the slot is used again the handle value must differ, or a caller holding the old
  // handle would reach the new window.
  EXPECT_NE(again, w);
  EXPECT_FALSE(IsWindow(w));
  EXPECT_FALSE(PostMessageA(w, WM_USER, 0, 0));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
  EXPECT_EQ(SendMessageA(w, WM_USER, 0, 0), 0);
  EXPECT_EQ(GetPropA(w, "w+"), nullptr);
  EXPECT_FALSE(SetWindowTextA(w, "x"));
  EXPECT_EQ(SetTimer(w, 1, 10, nullptr), 0u);
  EXPECT_FALSE(DestroyWindow(w));
  EXPECT_EQ(recorder().count(again, WM_USER), 0);
  MSG msg;
  // A bad window filter gives -1, which is distinct from the 0 that reports a quit.
  EXPECT_EQ(GetMessageA(&msg, w, 0, 0), -1);
}

TEST_F(MessageQueueTest, CrossThreadSendsInBothDirectionsDoNotDeadlock) {
  HWND uiWindow = makeWindow(WS_POPUP, 0, 0, 10, 10);
  std::atomic<HWND> workerWindow{nullptr};
  std::atomic<LRESULT> workerGot{0};
  HANDLE workerReady = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  HANDLE uiSending = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  // Each window answers a send with a send of its own to the other thread's window.
  recorder().setHandler([&](HWND w, UINT m, WPARAM wp, LPARAM) -> std::optional<LRESULT> {
    // Traced through: the worker's send gets 100 + 2 = 102 and this thread's send gets 200 + 1 =
    // 201. Each outer answer needs an inner send to the thread that is itself waiting, so both
    // waits must keep serving incoming sends.
    if (m == WM_USER + 1 && w == uiWindow) return 100 + SendMessageA(workerWindow, WM_USER + 2, 0, 0);
    if (m == WM_USER + 1 && w == workerWindow) return 200 + SendMessageA(uiWindow, WM_USER + 2, 0, 0);
    if (m == WM_USER + 2) return w == uiWindow ? 1 : 2;
    return std::nullopt;
  });
  std::thread worker([&] {
    workerWindow = makeWindow(WS_POPUP, 0, 0, 10, 10);
    SetEvent(workerReady);
    WaitForSingleObject(uiSending, INFINITE);
    workerGot = SendMessageA(uiWindow, WM_USER + 1, 0, 0);
    DestroyWindow(workerWindow);
  });
  // The worker's window has to exist before this thread sends to it and before the handler
  // compares against it.
  WaitForSingleObject(workerReady, INFINITE);
  SetEvent(uiSending);
  LRESULT uiGot = SendMessageA(workerWindow, WM_USER + 1, 0, 0);
  worker.join();
  EXPECT_EQ(uiGot, 201);
  EXPECT_EQ(workerGot, 102);
  CloseHandle(workerReady);
  CloseHandle(uiSending);
}

TEST_F(MessageQueueTest, SentMessagesRunBeforePostedOnesAndAnExceptionStillReleasesTheSender) {
  HWND w = makeWindow(WS_POPUP, 0, 0, 10, 10);
  recorder().setHandler([&](HWND, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
    if (m == WM_USER + 9) throw std::runtime_error("handler failed");
    if (m == WM_USER + 5) return 55;
    return std::nullopt;
  });
  PostMessageA(w, WM_USER + 1, 0, 0);
  // Starts at -1 so that an answer of 0 can be told from no answer.
  std::atomic<LRESULT> sent{-1}, failed{-1};
  std::thread sender([&] {
    sent = SendMessageA(w, WM_USER + 5, 0, 0);
    failed = SendMessageA(w, WM_USER + 9, 0, 0);
  });
  // Once the send waits in this thread's queue beside the posted message, the send runs first.
  while (pendingSends() == 0) std::this_thread::yield();
  MSG msg;
  ASSERT_EQ(GetMessageA(&msg, nullptr, 0, 0), 1);
  EXPECT_EQ(msg.message, WM_USER + 1u);
  // The posted message was taken but not dispatched, so the procedure has seen just the send,
  // which ran inside GetMessageA.
  EXPECT_EQ(recorder().messagesOf(w, {WM_USER + 1, WM_USER + 5}), (std::vector<UINT>{WM_USER + 5}));
  // The procedure runs on this thread inside GetMessageA, so its exception comes out here, while
  // the sender is released with 0.
  EXPECT_THROW(GetMessageA(&msg, nullptr, 0, 0), std::runtime_error);
  sender.join();
  EXPECT_EQ(sent, 55);
  EXPECT_EQ(failed, 0);
}

// Another thread sends to a window whose thread then destroys it without taking messages again (a
// modal box that ends on a worker thread, which goes back to its own waits): the sender is answered.
TEST_F(MessageQueueTest, ASendWaitingForAWindowEndsWhenItsThreadDestroysIt) {
  HWND w = makeWindow(WS_POPUP, 0, 0, 10, 10);
  HWND other = makeWindow(WS_POPUP, 0, 0, 10, 10);
  std::atomic<bool> answered{false}, returned{false};
  std::atomic<LRESULT> result{-1};
  std::thread sender([&] {
    result = SendMessageA(w, WM_USER + 5, 0, 0);
    answered = true;
    SendMessageA(other, WM_USER + 6, 0, 0);  // waits: that window lives on
    returned = true;
  });
  while (pendingSends() == 0) std::this_thread::yield();
  DestroyWindow(w);
  // Waits at most about 500 * 10 ms = 5 s, and takes no messages meanwhile, so that the
  // destruction alone must have answered the sender.
  for (int i = 0; i < 500 && !answered; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_TRUE(answered) << "the sender waited for a window that is gone";
  // Taking messages releases the sender either way, so that the test ends.
  for (int i = 0; i < 500 && !returned; ++i) {
    drainMessages();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  sender.join();
  // The sender gets 0 and the procedure never sees the message.
  EXPECT_EQ(result, 0);
  EXPECT_TRUE(recorder().messagesOf(w, {WM_USER + 5}).empty());
  EXPECT_EQ(recorder().messagesOf(other, {WM_USER + 6}), (std::vector<UINT>{WM_USER + 6}));
}

TEST_F(MessageQueueTest, ANotifySendDoesNotWaitForTheWindowsThreadAndRunsBeforePostedMessages) {
  HWND w = makeWindow(WS_POPUP, 0, 0, 10, 10);
  drainMessages();
  recorder().clear();
  // On the window's own thread the procedure runs at once.
  EXPECT_TRUE(SendNotifyMessageA(w, WM_USER + 6, 0, 0));
  EXPECT_EQ(recorder().messagesOf(w, {WM_USER + 6}), (std::vector<UINT>{WM_USER + 6}));
  EXPECT_FALSE(SendNotifyMessageA(reinterpret_cast<HWND>(0x7777), WM_USER, 0, 0));

  // From another thread it returns while this one takes no messages.
  PostMessageA(w, WM_USER + 1, 0, 0);
  std::atomic<bool> returned{false};
  std::thread notifier([&] {
    EXPECT_TRUE(SendNotifyMessageA(w, WM_USER + 5, 0, 0));
    returned = true;
  });
  for (int i = 0; i < 500 && !returned; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_TRUE(returned) << "the sender waited for this thread";
  drainMessages();  // releases a sender that waited, so that the test ends either way
  notifier.join();
  // The notification was sent after the post but runs first, inside the PeekMessageA call that
  // then returns the posted message.
  EXPECT_EQ(recorder().messagesOf(w, {WM_USER + 1, WM_USER + 5}), (std::vector<UINT>{WM_USER + 5, WM_USER + 1}));
}

TEST_F(MessageQueueTest, PostThreadMessageNeedsAQueueAndAnyThreadMayPost) {
  std::atomic<DWORD> id{0};
  HANDLE ready = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  std::vector<UINT> received;
  std::thread worker([&] {
    MSG msg;
    PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE);  // makes the queue
    // The id is stored before the event is set, so whoever wakes from the wait reads a valid id
    // and finds the queue in place.
    id = GetCurrentThreadId();
    SetEvent(ready);
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) received.push_back(msg.message);
  });
  WaitForSingleObject(ready, INFINITE);
  std::thread other([&] { EXPECT_TRUE(PostThreadMessageA(id, WM_USER + 1, 0, 0)); });
  // Joining before the next post fixes the order of the two messages.
  other.join();
  EXPECT_TRUE(PostThreadMessageA(id, WM_USER + 2, 0, 0));
  // Makes the worker's GetMessageA return 0, which ends its loop; that is why WM_QUIT is missing
  // from received.
  EXPECT_TRUE(PostThreadMessageA(id, WM_QUIT, 0, 0));
  worker.join();
  EXPECT_EQ(received, (std::vector<UINT>{WM_USER + 1, WM_USER + 2}));
  EXPECT_FALSE(PostThreadMessageA(id, WM_USER, 0, 0));  // the thread and its queue are gone
  CloseHandle(ready);
}

TEST_F(MessageQueueTest, AWorkerThreadsTimerFiresInsideItsModalLoop) {
  HWND owner = makeWindow(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200);
  std::atomic<int> ticks{0};
  std::atomic<bool> ownerDisabledDuringLoop{false};
  std::atomic<bool> finished{false};
  std::thread gameThread([&] {
    HWND notice = makeWindow(WS_POPUP | WS_CAPTION, 10, 10, 100, 50, owner);
    platform::ui::ModalLoop loop(owner);
    ownerDisabledDuringLoop = !IsWindowEnabled(owner);
    SetTimer(notice, 1, 10, nullptr);
    recorder().setHandler([&](HWND w, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
      // The handler is shared by both threads, so the window check must come first to keep the
      // owner's messages from counting. The third tick ends the loop with IDOK.
      if (w == notice && m == WM_TIMER && ++ticks == 3) loop.end(IDOK);
      return std::nullopt;
    });
    EXPECT_EQ(loop.run(), IDOK);
    recorder().setHandler(nullptr);
    loop.restoreOwner();
    DestroyWindow(notice);
    finished = true;
    // Wakes the owner's thread, which may be blocked in GetMessageA. It must follow the store to
    // finished, or that thread could wake, still read false and block again.
    PostMessageA(owner, WM_USER, 0, 0);
  });
  // The owner's thread keeps pumping, so that the cross-thread enable messages get through.
  MSG msg;
  while (!finished) {
    GetMessageA(&msg, nullptr, 0, 0);
    DispatchMessageA(&msg);
  }
  gameThread.join();
  test::pump();
  EXPECT_EQ(ticks, 3);
  EXPECT_TRUE(ownerDisabledDuringLoop);
  EXPECT_TRUE(IsWindowEnabled(owner));
}

TEST_F(MessageQueueTest, AQuitInsideAModalLoopEndsItAndReachesTheOuterLoop) {
  HWND owner = makeWindow(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200);
  {
    platform::ui::ModalLoop loop(owner);
    EXPECT_FALSE(IsWindowEnabled(owner));
    // The quit is pending before run starts, so the loop ends without anyone calling end.
    PostQuitMessage(9);
    loop.run();
    EXPECT_TRUE(loop.quitReceived());
  }
  EXPECT_TRUE(IsWindowEnabled(owner));
  MSG msg;
  // The quit code 9 survives the inner loop, so the outer loop ends too.
  EXPECT_EQ(GetMessageA(&msg, nullptr, 0, 0), 0);
  EXPECT_EQ(msg.wParam, 9u);
}

// Counts callbacks that run on the timer's thread. Reaching stopAt signals done but does not stop
// the timer. The test closes the event itself, and a probe must outlive its timer, which holds a
// plain pointer to it.
struct MediaTimerProbe {
  std::atomic<int> calls{0};
  HANDLE done = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  int stopAt = 1;
};

void mediaTimerCallback(UINT, UINT, DWORD_PTR user, DWORD_PTR, DWORD_PTR) {
  auto* probe = reinterpret_cast<MediaTimerProbe*>(user);
  if (++probe->calls == probe->stopAt) SetEvent(probe->done);
}

TEST_F(MessageQueueTest, MultimediaTimersRunOnceOrPeriodicallyUntilKilled) {
  MediaTimerProbe once;
  UINT a = timeSetEvent(5, 5, mediaTimerCallback, reinterpret_cast<DWORD_PTR>(&once), TIME_ONESHOT);
  ASSERT_NE(a, 0u);
  MediaTimerProbe periodic;
  periodic.stopAt = 3;
  UINT b = timeSetEvent(2, 2, mediaTimerCallback, reinterpret_cast<DWORD_PTR>(&periodic), TIME_PERIODIC);
  EXPECT_EQ(WaitForSingleObject(periodic.done, 10000), WAIT_OBJECT_0);
  EXPECT_EQ(timeKillEvent(b), TIMERR_NOERROR);
  // Read after the kill, as a periodic timer may have gone beyond the three calls that set the
  // event.
  int afterKill = periodic.calls;
  EXPECT_EQ(WaitForSingleObject(once.done, 10000), WAIT_OBJECT_0);
  EXPECT_EQ(timeKillEvent(a), MMSYSERR_INVALPARAM);  // a one-shot timer ends by itself
  // The timer thread runs later timers in order; once this one fired, the killed one had its chance.
  MediaTimerProbe later;
  timeSetEvent(20, 1, mediaTimerCallback, reinterpret_cast<DWORD_PTR>(&later), TIME_ONESHOT);
  EXPECT_EQ(WaitForSingleObject(later.done, 10000), WAIT_OBJECT_0);
  EXPECT_EQ(periodic.calls, afterKill);
  EXPECT_EQ(once.calls, 1);

  HANDLE event = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  // With TIME_CALLBACK_EVENT_SET the callback argument is an event handle that the timer sets, not
  // a function to call.
  timeSetEvent(1, 1, reinterpret_cast<LPTIMECALLBACK>(event), 0, TIME_ONESHOT | TIME_CALLBACK_EVENT_SET);
  EXPECT_EQ(WaitForSingleObject(event, 10000), WAIT_OBJECT_0);
  for (auto* p : {&once, &periodic, &later}) CloseHandle(p->done);
  CloseHandle(event);
}

TEST_F(MessageQueueTest, TranslateMessageMakesCp932CharacterBytes) {
  HWND w = makeWindow(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 100);
  SetFocus(w);
  drainMessages();
  recorder().clear();
  platform::ui::injectText("aア");  // "ア" is 0x83 0x41 in CP932
  platform::ui::injectKey(VK_SHIFT, true);
  platform::ui::injectKey('B', true);
  platform::ui::injectKey(VK_SHIFT, false);
  platform::ui::injectKey(VK_CONTROL, true);
  platform::ui::injectKey('V', true);
  platform::ui::injectKey(VK_CONTROL, false);
  platform::ui::injectKey(VK_RETURN, true);
  test::pump();
  std::vector<WPARAM> chars;
  for (const auto& r : recorder().all())
    if (r.window == w && r.message == WM_CHAR) chars.push_back(r.wParam);
  // The kana arrives as two WM_CHAR messages, one for each byte. Control with V gives 0x56 - 0x40
  // = 22, and Return gives 13.
  EXPECT_EQ(chars, (std::vector<WPARAM>{'a', 0x83, 0x41, 'B', 22, 13}));
}

}  // namespace
