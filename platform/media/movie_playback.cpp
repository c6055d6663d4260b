#include "platform/media/movie_playback.h"

#include <algorithm>
#include <chrono>

#include "platform/media/audio_mixer.h"

namespace platform::movie {
namespace {

// Pictures decoded before their moment; enough to keep the sound, which the file interleaves with
// them, a little ahead of the clock. Each is a whole screen of pixels, so they are few.
constexpr std::size_t kPicturesAhead = 4;
// Seconds of sound decoded ahead of the clock before decoding waits.
constexpr double kSoundAhead = 2.0;
// Sound held at most, in samples: a file whose sound runs far ahead of its pictures loses the excess.
constexpr std::size_t kMaxHeldSamples = static_cast<std::size_t>(audio::kOutputRate) * 2 * 10;

double secondsBetween(std::chrono::steady_clock::time_point from, std::chrono::steady_clock::time_point to) {
  return std::chrono::duration<double>(to - from).count();
}

}  // namespace

// The movie's sound as a voice of the mixer. Its samples and state are guarded by the mixer lock.
class MovieSound : public audio::Voice {
 public:
  void push(const std::vector<float>& samples) {
    auto guard = audio::lock();
    std::size_t room = kMaxHeldSamples - std::min(kMaxHeldSamples, m_samples.size());
    m_samples.insert(m_samples.end(), samples.begin(), samples.begin() + std::min(room, samples.size()));
  }
  void setRunning(bool running) {
    auto guard = audio::lock();
    m_running = running;
    if (running) audio::voiceActivated();
  }
  bool mixInto(float* out, int frames) override {
    if (!m_running) return true;
    std::size_t take = std::min(m_samples.size(), static_cast<std::size_t>(frames) * 2);
    for (std::size_t i = 0; i < take; ++i) out[i] += m_samples[i];
    m_samples.erase(m_samples.begin(), m_samples.begin() + static_cast<std::ptrdiff_t>(take));
    return true;
  }
  bool active() const override { return m_running; }

 private:
  std::deque<float> m_samples;
  bool m_running = false;
};

void PictureStore::put(Picture& picture) {
  std::lock_guard<std::mutex> guard(m_mutex);
  std::swap(m_picture, picture);
  m_has = true;
}

bool PictureStore::read(const std::function<void(const Picture&)>& show) const {
  std::lock_guard<std::mutex> guard(m_mutex);
  if (!m_has) return false;
  show(m_picture);
  return true;
}

MoviePlayback::MoviePlayback(std::unique_ptr<MovieFile> file, std::shared_ptr<PictureStore> pictures)
    : m_file(std::move(file)), m_pictures(std::move(pictures)) {
  if (m_file->hasSound()) {
    m_sound = std::make_shared<MovieSound>();
    audio::addVoice(m_sound);
  }
}

MoviePlayback::~MoviePlayback() {
  stop();
  if (m_sound) audio::removeVoice(m_sound.get());
}

void MoviePlayback::start(Listener listener) {
  std::lock_guard<std::mutex> guard(m_mutex);
  if (m_playing || m_atEnd || m_thread.joinable()) return;
  m_listener = std::move(listener);
  m_playing = true;
  m_stopRequested = false;
  m_startedAt = std::chrono::steady_clock::now();
  if (m_sound) m_sound->setRunning(true);
  m_thread = std::thread([this] { run(); });
}

void MoviePlayback::stop() {
  {
    std::lock_guard<std::mutex> guard(m_mutex);
    if (!m_thread.joinable()) return;
    m_stopRequested = true;
  }
  m_wake.notify_all();
  m_thread.join();
  std::lock_guard<std::mutex> guard(m_mutex);
  m_played = clock();
  m_playing = false;
  if (m_sound) m_sound->setRunning(false);
}

bool MoviePlayback::playing() const {
  std::lock_guard<std::mutex> guard(m_mutex);
  return m_playing;
}

bool MoviePlayback::atEnd() const {
  std::lock_guard<std::mutex> guard(m_mutex);
  return m_atEnd;
}

double MoviePlayback::position() const {
  std::lock_guard<std::mutex> guard(m_mutex);
  return clock();
}

double MoviePlayback::clock() const {
  if (!m_playing) return m_played;
  return m_played + secondsBetween(m_startedAt, std::chrono::steady_clock::now());
}

bool MoviePlayback::decodeAhead(std::unique_lock<std::mutex>& guard) {
  // The picture shown last lends its memory: a movie's pictures are all of one size.
  Picture picture = std::move(m_spare);
  m_spare = {};
  std::vector<float> sound;
  // Only this thread touches the file while playing, so it decodes without the lock.
  guard.unlock();
  MovieFile::Step step = m_file->next(picture, sound);
  if (step == MovieFile::Step::Sound && m_sound) m_sound->push(sound);
  guard.lock();
  switch (step) {
    case MovieFile::Step::Picture:
      m_lastPictureEnd = std::max(m_lastPictureEnd, picture.time + m_file->pictureLength());
      m_queued.push_back(std::move(picture));
      break;
    case MovieFile::Step::Sound:
      m_spare = std::move(picture);
      m_soundEnd += static_cast<double>(sound.size() / 2) / audio::kOutputRate;
      break;
    case MovieFile::Step::Failed:
      m_failed = true;
      m_endOfFile = true;
      break;
    case MovieFile::Step::End:
      m_endOfFile = true;
      break;
    case MovieFile::Step::Nothing:
      m_spare = std::move(picture);
      break;
  }
  return true;
}

void MoviePlayback::run() {
  std::unique_lock<std::mutex> guard(m_mutex);
  while (!m_stopRequested) {
    double now = clock();
    if (!m_queued.empty() && m_queued.front().time <= now) {
      Picture due = std::move(m_queued.front());
      m_queued.pop_front();
      guard.unlock();
      m_pictures->put(due);
      if (m_listener.newPicture) m_listener.newPicture();
      guard.lock();
      m_spare = std::move(due);
      continue;
    }
    if (!m_endOfFile && m_queued.size() < kPicturesAhead && m_soundEnd - now < kSoundAhead) {
      decodeAhead(guard);
      continue;
    }
    double end = std::max(m_lastPictureEnd, m_soundEnd);
    if (m_endOfFile && m_queued.empty() && (m_failed || now >= end)) break;
    // Pacing, not synchronisation: sleep until the next picture or the end is due, or a stop.
    double due = !m_queued.empty() ? m_queued.front().time : m_endOfFile ? end : now + 0.02;
    auto wakeAt = m_startedAt + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                    std::chrono::duration<double>(due - m_played));
    m_wake.wait_until(guard, wakeAt, [this] { return m_stopRequested; });
  }
  if (m_stopRequested) return;
  m_played = clock();
  m_playing = false;
  m_atEnd = true;
  Ending ending = m_failed ? Ending::Failed : Ending::Finished;
  guard.unlock();
  if (m_listener.ended) m_listener.ended(ending);
}

}  // namespace platform::movie
