/*
 * Renders a short synthetic movie and encodes it through the FFmpeg libraries, with every frame
 * and sound sample computed from its index. writeMovie sets up the container, opens a video track
 * and, if wanted, a sound track, writes the header, and then keeps feeding whichever track is
 * behind in time. Each turn builds one frame, from drawFrame or tuneSample, and encode passes it
 * to the codec and the resulting packets to the container. A track that reaches its end drains its
 * encoder and marks itself done; the trailer follows once both are done. Errors travel back as
 * false, with the text in the caller's string.
 */
#include "tools/movies/movie_encoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/mathematics.h>
}

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>

namespace movie_tool {
namespace {

constexpr double kPi = 3.14159265358979323846;

struct CodecContextFree {
  void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct FrameFree {
  void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct PacketFree {
  void operator()(AVPacket* p) const { av_packet_free(&p); }
};
// The file is closed first because its handle lives in the context being freed. A null handle,
// from a failure before the file was opened, is accepted by avio_closep. Freeing the context also
// frees its streams.
struct OutputFree {
  void operator()(AVFormatContext* f) const {
    if (!(f->oformat->flags & AVFMT_NOFILE)) avio_closep(&f->pb);
    avformat_free_context(f);
  }
};
using CodecContext = std::unique_ptr<AVCodecContext, CodecContextFree>;
using Frame = std::unique_ptr<AVFrame, FrameFree>;
using Packet = std::unique_ptr<AVPacket, PacketFree>;
using Output = std::unique_ptr<AVFormatContext, OutputFree>;

// Rounds before clamping; the long limits match what lround returns. 254.6 gives 255 and -3 gives
// 0.
std::uint8_t clampByte(double v) { return static_cast<std::uint8_t>(std::clamp(std::lround(v), 0L, 255L)); }

// The colour is packed as 0xRRGGBB. Nothing checks the bounds, so callers keep x and y inside the
// picture. At width 640, pixel (2, 1) starts at byte (640 + 2) * 3 = 1926.
void putPixel(std::vector<std::uint8_t>& rgb, int width, int x, int y, std::uint32_t colour) {
  std::size_t at = (static_cast<std::size_t>(y) * width + x) * 3;
  rgb[at] = static_cast<std::uint8_t>(colour >> 16);
  rgb[at + 1] = static_cast<std::uint8_t>(colour >> 8);
  rgb[at + 2] = static_cast<std::uint8_t>(colour);
}

// A tune of a few plain notes, so that the movie's sound is easy to tell apart from silence.
double tuneSample(double seconds) {
  static constexpr double kNotes[] = {523.25, 659.25, 783.99, 1046.5};
  constexpr double kNoteLength = 0.25;
  // At 1.3 seconds the note number is 5, which wraps to the second pitch, and the note is 0.05
  // seconds old. The decay restarts with each note, and the 0.4 factor keeps the result well
  // inside the 16-bit range after scaling.
  int note = static_cast<int>(seconds / kNoteLength);
  double into = seconds - note * kNoteLength;
  double envelope = std::exp(-into * 8.0);
  return 0.4 * envelope * std::sin(2 * kPi * kNotes[note % 4] * seconds);
}

// The stream pointer is borrowed from the output context, while codec and frame are owned. The
// time bases chosen in writeMovie make next a count of pictures for video and of samples per
// channel for sound.
struct Track {
  AVStream* stream = nullptr;
  CodecContext codec;
  Frame frame;
  std::int64_t next = 0;  // in the codec's time base
  bool done = false;
};

// Returns false in every case, so a caller can report and leave in one statement. FFmpeg's own
// description is added only for a negative code.
bool fail(std::string& error, const std::string& what, int code = 0) {
  error = what;
  if (code < 0) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    error += std::string(": ") + text;
  }
  return false;
}

bool openTrack(AVFormatContext* out, Track& track, AVCodecID id, const std::function<void(AVCodecContext*)>& setUp,
               std::string& error) {
  const AVCodec* codec = avcodec_find_encoder(id);
  if (!codec) return fail(error, std::string("no encoder for ") + avcodec_get_name(id));
  track.codec.reset(avcodec_alloc_context3(codec));
  track.stream = avformat_new_stream(out, nullptr);
  if (!track.codec || !track.stream) return fail(error, "out of memory");
  AVCodecContext* c = track.codec.get();
  // Everything the caller configures, and the flags below, must be in place before avcodec_open2,
  // which reads them.
  setUp(c);
  c->flags |= AV_CODEC_FLAG_BITEXACT;
  // Such containers keep the codec's headers in the file header, so the encoder must supply them
  // apart from the packets.
  if (out->oformat->flags & AVFMT_GLOBALHEADER) c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  int rc = avcodec_open2(c, codec, nullptr);
  if (rc < 0) return fail(error, std::string("cannot open encoder ") + codec->name, rc);
  rc = avcodec_parameters_from_context(track.stream->codecpar, c);
  if (rc < 0) return fail(error, "cannot describe stream", rc);
  // Only a request: writing the container header may replace it, which is why encode rescales
  // every timestamp.
  track.stream->time_base = c->time_base;
  track.frame.reset(av_frame_alloc());
  if (!track.frame) return fail(error, "out of memory");
  return true;
}

// Sends one frame (null: the end) and writes every packet the encoder gives back.
bool encode(AVFormatContext* out, Track& track, AVFrame* frame, std::string& error) {
  int rc = avcodec_send_frame(track.codec.get(), frame);
  if (rc < 0) return fail(error, "cannot encode", rc);
  Packet packet(av_packet_alloc());
  if (!packet) return fail(error, "out of memory");
  while (true) {
    rc = avcodec_receive_packet(track.codec.get(), packet.get());
    // Neither code is an error: the first means the encoder wants another frame, the second that
    // it is fully drained.
    if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) return true;
    if (rc < 0) return fail(error, "cannot encode", rc);
    // Turns codec ticks into stream ticks. With a 1/25 codec base and a 1/90000 stream base,
    // picture 1 becomes 3600.
    av_packet_rescale_ts(packet.get(), track.codec->time_base, track.stream->time_base);
    packet->stream_index = track.stream->index;
    // The muxer takes over the packet's data and leaves the packet blank, so the loop can reuse
    // it.
    rc = av_interleaved_write_frame(out, packet.get());
    if (rc < 0) return fail(error, "cannot write", rc);
  }
}

bool writeVideoFrame(AVFormatContext* out, const MovieSpec& spec, Track& track, std::string& error) {
  if (track.next >= spec.frames) {
    track.done = true;
    return encode(out, track, nullptr, error);
  }
  AVFrame* f = track.frame.get();
  // The encoder may still hold the previous picture's buffer; this gives the frame a buffer of its
  // own before the pixels are overwritten.
  if (av_frame_make_writable(f) < 0) return fail(error, "out of memory");
  std::vector<std::uint8_t> rgb = drawFrame(spec, static_cast<int>(track.next));
  // BT.601 studio range, the chroma of each 2 x 2 block taken from its top-left pixel.
  for (int y = 0; y < spec.height; ++y) {
    for (int x = 0; x < spec.width; ++x) {
      const std::uint8_t* p = &rgb[(static_cast<std::size_t>(y) * spec.width + x) * 3];
      double r = p[0], g = p[1], b = p[2];
      // Rows are stepped by linesize, which can exceed the width because of padding. White gives
      // 16 + 0.859 * 255, rounded to 235; black gives 16.
      f->data[0][y * f->linesize[0] + x] = clampByte(16 + 0.257 * r + 0.504 * g + 0.098 * b);
      if (x % 2 == 0 && y % 2 == 0) {
        f->data[1][(y / 2) * f->linesize[1] + x / 2] = clampByte(128 - 0.148 * r - 0.291 * g + 0.439 * b);
        f->data[2][(y / 2) * f->linesize[2] + x / 2] = clampByte(128 + 0.439 * r - 0.368 * g - 0.071 * b);
      }
    }
  }
  f->pts = track.next++;
  return encode(out, track, f, error);
}

bool writeAudioFrame(AVFormatContext* out, const MovieSpec& spec, Track& track, std::string& error) {
  AVCodecContext* c = track.codec.get();
  // The sound lasts as long as the pictures: 100 frames at 25 a second and 44100 Hz give 176400
  // samples. Multiplying first, in 64 bits, avoids losing a fraction of a second.
  std::int64_t total = static_cast<std::int64_t>(spec.frames) * c->sample_rate / spec.framesPerSecond;
  if (track.next >= total) {
    track.done = true;
    return encode(out, track, nullptr, error);
  }
  // A codec with a fixed frame size gets its last frame padded with silence.
  int samples = c->frame_size > 0 ? c->frame_size : static_cast<int>(std::min<std::int64_t>(1024, total - track.next));
  AVFrame* f = track.frame.get();
  // Drops the last buffer and resets the fields, so format, layout and sample count must be set
  // again before av_frame_get_buffer can size a new one.
  av_frame_unref(f);
  f->format = c->sample_fmt;
  f->sample_rate = c->sample_rate;
  f->nb_samples = samples;
  if (av_channel_layout_copy(&f->ch_layout, &c->ch_layout) < 0 || av_frame_get_buffer(f, 0) < 0) {
    return fail(error, "out of memory");
  }
  // The sample format set in writeMovie is interleaved, so all channels share the first plane:
  // left, right, left, right.
  auto* pcm = reinterpret_cast<std::int16_t*>(f->data[0]);
  int channels = c->ch_layout.nb_channels;
  for (int i = 0; i < samples; ++i) {
    std::int64_t at = track.next + i;
    double v = at < total ? tuneSample(static_cast<double>(at) / c->sample_rate) : 0.0;
    for (int ch = 0; ch < channels; ++ch) pcm[i * channels + ch] = static_cast<std::int16_t>(std::lround(v * 32767));
  }
  f->pts = track.next;
  // Padding can carry this past the total, so the end test above uses >= rather than equality.
  track.next += samples;
  return encode(out, track, f, error);
}

}  // namespace

std::vector<std::uint8_t> drawFrame(const MovieSpec& spec, int index) {
  const int w = spec.width, h = spec.height;
  std::vector<std::uint8_t> rgb(static_cast<std::size_t>(w) * h * 3);
  // Runs from 0 on the first frame to 1 on the last; the lower limit of 1 avoids dividing by zero
  // in a one-frame movie.
  double t = static_cast<double>(index) / std::max(1, spec.frames - 1);
  int bars = barTop(h);
  // A dark sky that brightens as the movie goes on.
  for (int y = 0; y < bars; ++y) {
    double shade = static_cast<double>(y) / std::max(1, bars);
    std::uint32_t colour = (static_cast<std::uint32_t>(20 + 40 * t) << 16) |
                           (static_cast<std::uint32_t>(30 + 60 * shade) << 8) |
                           static_cast<std::uint32_t>(90 + 100 * shade);
    for (int x = 0; x < w; ++x) putPixel(rgb, w, x, y, colour);
  }
  // A sun that crosses the sky from left to right.
  double radius = std::max(2.0, h / 8.0);
  // The disc's edge touches the left side at the start and the right side at the end: at 640 x 480
  // the radius is 60 and the centre moves from 60 to 580. The sine below lifts it by a quarter of
  // the sky's height at mid-movie.
  double cx = radius + t * (w - 2 * radius);
  double cy = bars / 2.0 - std::sin(t * kPi) * bars / 4.0;
  // Stopping at the first bar row clips the sun, so it cannot paint over the bars.
  for (int y = 0; y < bars; ++y) {
    for (int x = 0; x < w; ++x) {
      double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
      if (dx * dx + dy * dy <= radius * radius) putPixel(rgb, w, x, y, 0xF0A020);
    }
  }
  for (int y = bars; y < h; ++y) {
    // Four equal columns: at width 640, x 159 gives bar 0 and x 160 gives bar 1.
    for (int x = 0; x < w; ++x) putPixel(rgb, w, x, y, kBarColours[std::min(3, x * 4 / w)]);
  }
  return rgb;
}

bool writeMovie(const std::string& path, const MovieSpec& spec, std::string& error) {
  // Sizes must be even because each chroma sample covers 2 x 2 pixels; the frame rate is later a
  // divisor.
  if (spec.width < 16 || spec.height < 16 || spec.width % 2 || spec.height % 2 || spec.frames < 1 ||
      spec.framesPerSecond < 1) {
    return fail(error, "unsupported movie size");
  }
  const bool mpeg = spec.container == Container::Mpeg;
  AVFormatContext* raw = nullptr;
  int rc = avformat_alloc_output_context2(&raw, nullptr, mpeg ? "mpeg" : "avi", path.c_str());
  if (rc < 0 || !raw) return fail(error, "cannot make the container", rc);
  Output out(raw);
  out->flags |= AVFMT_FLAG_BITEXACT;

  Track video;
  bool ok = openTrack(out.get(), video, mpeg ? AV_CODEC_ID_MPEG1VIDEO : AV_CODEC_ID_MPEG4,
                      [&](AVCodecContext* c) {
                        c->width = spec.width;
                        c->height = spec.height;
                        c->time_base = AVRational{1, spec.framesPerSecond};
                        c->framerate = AVRational{spec.framesPerSecond, 1};
                        c->pix_fmt = AV_PIX_FMT_YUV420P;
                        c->gop_size = 12;
                        // Without B-frames the packets leave the encoder in display order.
                        c->max_b_frames = 0;
                        // A fixed quantiser: steady quality and the same bytes on every run.
                        c->flags |= AV_CODEC_FLAG_QSCALE;
                        c->global_quality = FF_QP2LAMBDA * 3;
                      },
                      error);
  if (!ok) return false;
  // Format and size come first because av_frame_get_buffer sizes the planes from them. This one
  // frame is refilled for every picture.
  video.frame->format = AV_PIX_FMT_YUV420P;
  video.frame->width = spec.width;
  video.frame->height = spec.height;
  video.frame->quality = video.codec->global_quality;
  if (av_frame_get_buffer(video.frame.get(), 0) < 0) return fail(error, "out of memory");

  Track audio;
  // A silent movie's sound track counts as finished from the start, so the loop below never
  // touches its null codec.
  audio.done = !spec.withSound;
  if (spec.withSound) {
    ok = openTrack(out.get(), audio, mpeg ? AV_CODEC_ID_MP2 : AV_CODEC_ID_PCM_S16LE,
                   [&](AVCodecContext* c) {
                     c->sample_fmt = AV_SAMPLE_FMT_S16;
                     c->sample_rate = mpeg ? 44100 : 22050;
                     c->time_base = AVRational{1, c->sample_rate};
                     av_channel_layout_default(&c->ch_layout, 2);
                     c->bit_rate = mpeg ? 128000 : 0;
                   },
                   error);
    if (!ok) return false;
  }

  // The file is created only after both encoders have opened, so a failure there leaves an
  // existing file untouched.
  if (!(out->oformat->flags & AVFMT_NOFILE)) {
    rc = avio_open(&out->pb, path.c_str(), AVIO_FLAG_WRITE);
    if (rc < 0) return fail(error, "cannot create " + path, rc);
  }
  rc = avformat_write_header(out.get(), nullptr);
  if (rc < 0) return fail(error, "cannot write the header", rc);
  while (!video.done || !audio.done) {
    // Compares times across different bases, video winning ties. With picture 1 due at 40 ms and
    // sample 1152 at 44100 Hz due at 26 ms, sound goes next. The done checks come first, so a
    // finished track is not chosen again.
    bool videoFirst = audio.done || (!video.done && av_compare_ts(video.next, video.codec->time_base, audio.next,
                                                                  audio.codec->time_base) <= 0);
    ok = videoFirst ? writeVideoFrame(out.get(), spec, video, error) : writeAudioFrame(out.get(), spec, audio, error);
    if (!ok) return false;
  }
  rc = av_write_trailer(out.get());
  if (rc < 0) return fail(error, "cannot finish the file", rc);
  return true;
}

}  // namespace movie_tool
