// Plays a movie file at its own pace: a thread decodes a little ahead, shows each picture when its
// moment comes and feeds the sound to the mixer as a voice. The clock is the wall clock, which the
// mixer's outputs also follow.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/media/movie_file.h"

namespace platform::movie {

// The picture to show now, shared by the playing thread and the window that paints it.
class PictureStore {
 public:
  // Takes the picture and hands back the one it held (empty at first), whose memory the next
  // decoded picture reuses.
  void put(Picture& picture);
  // Calls show with the current picture (under the store's lock); false when there is none yet.
  bool read(const std::function<void(const Picture&)>& show) const;

 private:
  mutable std::mutex m_mutex;
  Picture m_picture;
  bool m_has = false;
};

class MovieSound;

class MoviePlayback {
 public:
  enum class Ending { Finished, Failed };
  // newPicture runs on the playing thread after each picture is stored; ended runs there once when
  // the movie has played to its end or cannot be read further.
  struct Listener {
    std::function<void()> newPicture;
    std::function<void(Ending)> ended;
  };

  MoviePlayback(std::unique_ptr<MovieFile> file, std::shared_ptr<PictureStore> pictures);
  ~MoviePlayback();
  MoviePlayback(const MoviePlayback&) = delete;
  MoviePlayback& operator=(const MoviePlayback&) = delete;

  // Plays from where it stopped. Does nothing while playing or after the end.
  void start(Listener listener);
  // Halts and keeps the position; returns when the playing thread is gone. Not from the listener.
  void stop();
  bool playing() const;
  bool atEnd() const;
  // Seconds of the movie played so far.
  double position() const;

 private:
  void run();
  bool decodeAhead(std::unique_lock<std::mutex>& guard);
  double clock() const;  // with m_mutex held

  std::unique_ptr<MovieFile> m_file;
  std::shared_ptr<PictureStore> m_pictures;
  std::shared_ptr<MovieSound> m_sound;

  mutable std::mutex m_mutex;
  std::condition_variable m_wake;
  std::thread m_thread;
  Listener m_listener;
  bool m_playing = false;
  bool m_stopRequested = false;
  bool m_atEnd = false;
  bool m_endOfFile = false;
  bool m_failed = false;
  std::deque<Picture> m_queued;
  Picture m_spare;  // a shown picture whose memory the next decode fills; the playing thread's own
  double m_lastPictureEnd = 0;  // when the last decoded picture stops being shown
  double m_soundEnd = 0;        // movie time when the sound decoded so far runs out
  double m_played = 0;          // movie time at the last stop
  std::chrono::steady_clock::time_point m_startedAt;
};

}  // namespace platform::movie
