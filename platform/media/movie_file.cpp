#include "platform/media/movie_file.h"

#include <sys/stat.h>

#include <cmath>

#include "platform/core/paths.h"
#include "platform/media/audio_mixer.h"
#include "platform/media/movie_libraries.h"

namespace platform::movie {
namespace {

// The containers the game's movies come in; anything else is refused before it is parsed.
constexpr const char* kContainers = "avi,mpeg,mpegvideo";
constexpr int kMaxSoundRate = 384000;
constexpr int kMaxSoundChannels = 8;
// A picture that claims to come later than this after the one before is shown this much later.
constexpr double kMaxPictureGap = 5.0;

// Damaged movies are expected input; the decoders' complaints would only fill the log. Set on each
// open: the libraries may have been closed and opened afresh since the last movie.
void quietLibraries(const MovieLibraries& av) { av.av_log_set_level(AV_LOG_FATAL); }

AVCodecContext* openDecoder(const MovieLibraries& av, const AVStream* stream) {
  const AVCodec* codec = av.avcodec_find_decoder(stream->codecpar->codec_id);
  if (!codec) return nullptr;
  AVCodecContext* context = av.avcodec_alloc_context3(codec);
  if (!context) return nullptr;
  context->thread_count = 1;
  if (av.avcodec_parameters_to_context(context, stream->codecpar) < 0 || av.avcodec_open2(context, codec, nullptr) < 0) {
    av.avcodec_free_context(&context);
    return nullptr;
  }
  return context;
}

}  // namespace

struct MovieFile::Decoder {
  explicit Decoder(std::shared_ptr<const MovieLibraries> held) : libraries(std::move(held)), av(*libraries) {}
  // Declared first, so the libraries are closed after everything below is freed with them.
  std::shared_ptr<const MovieLibraries> libraries;
  const MovieLibraries& av;
  AVFormatContext* format = nullptr;
  AVCodecContext* video = nullptr;
  AVCodecContext* audio = nullptr;
  int videoIndex = -1;
  int audioIndex = -1;
  SwsContext* scaler = nullptr;
  SwrContext* resampler = nullptr;
  int resamplerFormat = -1;
  int resamplerRate = 0;
  AVChannelLayout resamplerLayout{};
  AVPacket* packet = nullptr;
  AVFrame* frame = nullptr;
  int width = 0;
  int height = 0;
  double origin = 0;         // seconds of the container's clock at the movie's start
  double frameLength = 0.04;  // seconds a picture stays when the file does not say
  double lastPicture = -1;
  bool flushed = false;
  bool videoDone = false;
  bool audioDone = true;

  ~Decoder() {
    av.av_frame_free(&frame);
    av.av_packet_free(&packet);
    av.sws_freeContext(scaler);
    av.swr_free(&resampler);
    av.av_channel_layout_uninit(&resamplerLayout);
    av.avcodec_free_context(&video);
    av.avcodec_free_context(&audio);
    av.avformat_close_input(&format);
  }

  // 0 when the decoder gave a frame, else its code (EAGAIN: wants input; EOF: finished).
  int receive(AVCodecContext* codec, bool& done) {
    int rc = av.avcodec_receive_frame(codec, frame);
    if (rc == AVERROR_EOF) done = true;
    return rc;
  }

  bool toPicture(Picture& picture) {
    if (frame->width <= 0 || frame->height <= 0 || frame->width > kMaxPictureSide || frame->height > kMaxPictureSide ||
        frame->format < 0) {
      return false;
    }
    scaler = av.sws_getCachedContext(scaler, frame->width, frame->height, static_cast<AVPixelFormat>(frame->format), width,
                                  height, AV_PIX_FMT_BGR0, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!scaler) return false;
    picture.width = width;
    picture.height = height;
    picture.pixels.assign(static_cast<std::size_t>(width) * height, 0);
    std::uint8_t* planes[4] = {reinterpret_cast<std::uint8_t*>(picture.pixels.data()), nullptr, nullptr, nullptr};
    int strides[4] = {width * 4, 0, 0, 0};
    if (av.sws_scale(scaler, frame->data, frame->linesize, 0, frame->height, planes, strides) <= 0) return false;
    // XRGB in memory is B, G, R, X on this platform; the fourth byte is left undefined by the scaler.
    for (std::uint32_t& pixel : picture.pixels) pixel &= 0x00FFFFFFu;

    double time = lastPicture < 0 ? 0 : lastPicture + frameLength;
    if (frame->best_effort_timestamp != AV_NOPTS_VALUE) {
      double stamped = frame->best_effort_timestamp * av_q2d(format->streams[videoIndex]->time_base) - origin;
      if (std::isfinite(stamped)) time = stamped;
    }
    if (lastPicture >= 0) time = std::min(std::max(time, lastPicture), lastPicture + kMaxPictureGap);
    picture.time = lastPicture = std::max(0.0, time);
    return true;
  }

  bool prepareResampler() {
    bool same = resampler && resamplerFormat == frame->format && resamplerRate == frame->sample_rate &&
                av.av_channel_layout_compare(&resamplerLayout, &frame->ch_layout) == 0;
    if (same) return true;
    av.swr_free(&resampler);
    av.av_channel_layout_uninit(&resamplerLayout);
    AVChannelLayout in{};
    if (frame->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC) {
      av.av_channel_layout_default(&in, frame->ch_layout.nb_channels);
    } else if (av.av_channel_layout_copy(&in, &frame->ch_layout) < 0) {
      return false;
    }
    AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
    int rc = av.swr_alloc_set_opts2(&resampler, &stereo, AV_SAMPLE_FMT_FLT, audio::kOutputRate, &in,
                                 static_cast<AVSampleFormat>(frame->format), frame->sample_rate, 0, nullptr);
    av.av_channel_layout_uninit(&in);
    if (rc < 0 || av.swr_init(resampler) < 0) {
      av.swr_free(&resampler);
      return false;
    }
    resamplerFormat = frame->format;
    resamplerRate = frame->sample_rate;
    return av.av_channel_layout_copy(&resamplerLayout, &frame->ch_layout) == 0;
  }

  bool toSound(std::vector<float>& sound) {
    int channels = frame->ch_layout.nb_channels;
    if (frame->nb_samples <= 0 || frame->sample_rate <= 0 || frame->sample_rate > kMaxSoundRate || channels <= 0 ||
        channels > kMaxSoundChannels || frame->format < 0 || !prepareResampler()) {
      return false;
    }
    int room = av.swr_get_out_samples(resampler, frame->nb_samples);
    if (room <= 0) return false;
    sound.resize(static_cast<std::size_t>(room) * 2);
    std::uint8_t* out = reinterpret_cast<std::uint8_t*>(sound.data());
    int made = av.swr_convert(resampler, &out, room, const_cast<const std::uint8_t**>(frame->extended_data),
                           frame->nb_samples);
    if (made <= 0) return false;
    sound.resize(static_cast<std::size_t>(made) * 2);
    return true;
  }
};

std::unique_ptr<MovieFile> MovieFile::open(const std::string& storedPath, MCIERROR& error) {
  error = MCIERR_FILE_NOT_FOUND;
  std::string host = platform::hostPath(storedPath);
  struct stat info {};
  if (host.empty() || ::stat(host.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return nullptr;

  std::shared_ptr<const MovieLibraries> libraries = holdMovieLibraries();
  if (!libraries) {
    error = MCIERR_CANNOT_LOAD_DRIVER;
    return nullptr;
  }
  const MovieLibraries& av = *libraries;
  quietLibraries(av);

  error = MCIERR_INVALID_FILE;
  std::unique_ptr<MovieFile> file(new MovieFile);
  file->m_decoder = std::make_unique<Decoder>(std::move(libraries));
  Decoder& d = *file->m_decoder;
  d.format = av.avformat_alloc_context();
  if (!d.format) return nullptr;
  d.format->format_whitelist = av.av_strdup(kContainers);
  AVDictionary* options = nullptr;
  av.av_dict_set(&options, "protocol_whitelist", "file", 0);
  // The "file:" prefix keeps a colon in the name from being read as another protocol.
  int rc = av.avformat_open_input(&d.format, ("file:" + host).c_str(), nullptr, &options);
  av.av_dict_free(&options);
  if (rc < 0) return nullptr;  // the context is freed by the failed open
  if (av.avformat_find_stream_info(d.format, nullptr) < 0) return nullptr;

  d.videoIndex = av.av_find_best_stream(d.format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
  if (d.videoIndex < 0) return nullptr;
  const AVStream* picture = d.format->streams[d.videoIndex];
  d.width = picture->codecpar->width;
  d.height = picture->codecpar->height;
  if (d.width <= 0 || d.height <= 0 || d.width > kMaxPictureSide || d.height > kMaxPictureSide) return nullptr;
  d.video = openDecoder(av, picture);
  if (!d.video) return nullptr;
  AVRational rate = picture->avg_frame_rate.num > 0 ? picture->avg_frame_rate : picture->r_frame_rate;
  if (rate.num > 0 && rate.den > 0 && av_q2d(rate) >= 1 && av_q2d(rate) <= 240) d.frameLength = 1 / av_q2d(rate);
  if (d.format->start_time != AV_NOPTS_VALUE) d.origin = static_cast<double>(d.format->start_time) / AV_TIME_BASE;

  // A movie whose sound cannot be decoded still plays, silently.
  d.audioIndex = av.av_find_best_stream(d.format, AVMEDIA_TYPE_AUDIO, -1, d.videoIndex, nullptr, 0);
  if (d.audioIndex >= 0) d.audio = openDecoder(av, d.format->streams[d.audioIndex]);
  if (!d.audio) d.audioIndex = -1;
  d.audioDone = !d.audio;

  d.packet = av.av_packet_alloc();
  d.frame = av.av_frame_alloc();
  if (!d.packet || !d.frame) return nullptr;
  error = 0;
  return file;
}

MovieFile::~MovieFile() = default;

int MovieFile::width() const { return m_decoder->width; }
int MovieFile::height() const { return m_decoder->height; }
bool MovieFile::hasSound() const { return m_decoder->audio != nullptr; }
double MovieFile::pictureLength() const { return m_decoder->frameLength; }

MovieFile::Step MovieFile::next(Picture& picture, std::vector<float>& sound) {
  Decoder& d = *m_decoder;
  const MovieLibraries& av = d.av;
  // Whatever the decoders hold comes out before more of the file is read.
  int videoCode = AVERROR(EAGAIN);
  if (!d.videoDone && (videoCode = d.receive(d.video, d.videoDone)) == 0) {
    bool made = d.toPicture(picture);
    av.av_frame_unref(d.frame);
    return made ? Step::Picture : Step::Nothing;
  }
  int soundCode = AVERROR(EAGAIN);
  if (!d.audioDone && (soundCode = d.receive(d.audio, d.audioDone)) == 0) {
    bool made = d.toSound(sound);
    av.av_frame_unref(d.frame);
    return made ? Step::Sound : Step::Nothing;
  }
  if (d.flushed) {
    // After the end of input a decoder gives its last frames, then EOF; one that fails is done too.
    if (videoCode != 0) d.videoDone = true;
    if (soundCode != 0) d.audioDone = true;
    return d.videoDone && d.audioDone ? Step::End : Step::Nothing;
  }

  int rc = av.av_read_frame(d.format, d.packet);
  if (rc == AVERROR_EOF) {
    av.avcodec_send_packet(d.video, nullptr);
    if (d.audio) av.avcodec_send_packet(d.audio, nullptr);
    d.flushed = true;
    return Step::Nothing;
  }
  if (rc < 0) return Step::Failed;
  // A packet the decoder refuses is skipped: the pictures after it may still be whole.
  if (d.packet->stream_index == d.videoIndex) {
    av.avcodec_send_packet(d.video, d.packet);
  } else if (d.packet->stream_index == d.audioIndex) {
    av.avcodec_send_packet(d.audio, d.packet);
  }
  av.av_packet_unref(d.packet);
  return Step::Nothing;
}

}  // namespace platform::movie
