// JPEG pictures from outside. The decoder reports errors by longjmp, so this file keeps every frame
// that setjmp returns to free of locals that change afterwards (built with -Werror=clobbered).
#include <csetjmp>
#include <cstddef>
#include <cstdio>

// After the headers that declare the size_t and FILE it uses.
#include <jpeglib.h>

#include "platform/gfx/picture_decode.h"

namespace platform::gfx {

namespace {

// A file of thousands of progressive scans, each a pass over the whole picture, is sound JPEG but
// keeps the decoder busy for as long as its sender likes: past this many the picture is refused.
// Encoders write about ten.
constexpr int kMaxScans = 100;

// The decoder's buffer of the whole picture's coefficients, which a file of several scans (a
// progressive one) needs beside the picture while it decodes: one block of 64 coefficients for
// each 8 x 8 samples of each component, its rows and columns padded to the component's sampling.
std::int64_t coefficientBufferBytes(jpeg_decompress_struct& info) {
  if (!jpeg_has_multiple_scans(&info)) return 0;
  auto roundUp = [](std::int64_t n, std::int64_t step) { return step > 0 ? (n + step - 1) / step * step : n; };
  std::int64_t bytes = 0;
  for (int c = 0; c < info.num_components; ++c) {
    const jpeg_component_info& component = info.comp_info[c];
    bytes += roundUp(component.width_in_blocks, component.h_samp_factor) *
             roundUp(component.height_in_blocks, component.v_samp_factor) * static_cast<std::int64_t>(sizeof(JBLOCK));
  }
  return bytes;
}

struct ErrorExit {
  jpeg_error_mgr base;
  std::jmp_buf jump;
  jpeg_progress_mgr progress;
  bool tooManyScans = false;
};

// Called by the decoder as it goes, among other times before each piece of a scan it reads.
void onJpegProgress(j_common_ptr info) {
  auto* decompress = reinterpret_cast<j_decompress_ptr>(info);
  if (decompress->input_scan_number <= kMaxScans) return;
  auto* errors = reinterpret_cast<ErrorExit*>(info->err);
  errors->tooManyScans = true;
  std::longjmp(errors->jump, 1);
}

[[noreturn]] void onJpegError(j_common_ptr info) {
  std::longjmp(reinterpret_cast<ErrorExit*>(info->err)->jump, 1);
}

// Warnings (a truncated stream among them) make the picture incomplete: refuse it.
void onJpegMessage(j_common_ptr info, int level) {
  if (level < 0) std::longjmp(reinterpret_cast<ErrorExit*>(info->err)->jump, 1);
}

// Runs the decoder; kept apart from the caller so that nothing with a destructor lives in the
// frame that longjmp leaves.
PictureRefusal decode(jpeg_decompress_struct& info, const std::uint8_t* bytes, std::size_t size,
                      const PictureLimits& limits, Picture& out, std::vector<std::uint8_t>& rowBuffer) {
  jpeg_mem_src(&info, bytes, static_cast<unsigned long>(size));
  if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK) return PictureRefusal::Malformed;
  const std::int64_t w = info.image_width, h = info.image_height;
  if (w < 1 || h < 1) return PictureRefusal::Malformed;
  if (w > limits.maxSide || h > limits.maxSide || w * h > limits.maxPixels) return PictureRefusal::TooLarge;
  // What decoding holds at once (the file, the decoder's coefficients, the picture) stays within two
  // copies of the largest picture accepted: a file of several scans near the limit is refused
  // before its buffer is taken.
  const std::int64_t coefficients = coefficientBufferBytes(info);
  const std::int64_t budget = 2 * 4 * limits.maxPixels;
  if (coefficients > 0 && static_cast<std::int64_t>(size) + coefficients + 4 * w * h > budget)
    return PictureRefusal::TooLarge;
  info.out_color_space = JCS_RGB;
  jpeg_start_decompress(&info);
  if (info.output_components != 3 || info.output_width != w || info.output_height != h)
    return PictureRefusal::Unsupported;
  out.width = static_cast<int>(w);
  out.height = static_cast<int>(h);
  out.pixels.assign(static_cast<std::size_t>(w * h), 0);
  rowBuffer.assign(static_cast<std::size_t>(w) * 3, 0);
  while (info.output_scanline < info.output_height) {
    const int y = static_cast<int>(info.output_scanline);
    JSAMPROW row = rowBuffer.data();
    if (jpeg_read_scanlines(&info, &row, 1) != 1) return PictureRefusal::Malformed;
    std::uint32_t* target = out.pixels.data() + static_cast<std::size_t>(y) * out.width;
    for (int x = 0; x < out.width; ++x)
      target[x] = (std::uint32_t{row[3 * x]} << 16) | (std::uint32_t{row[3 * x + 1]} << 8) | row[3 * x + 2];
  }
  jpeg_finish_decompress(&info);
  return PictureRefusal::None;
}

// The one frame that setjmp returns to twice: no local of it changes after setjmp, so none is
// read clobbered after a decoding error.
PictureRefusal decodeGuarded(jpeg_decompress_struct& info, ErrorExit& errors, const std::uint8_t* bytes,
                             std::size_t size, const PictureLimits& limits, Picture& out,
                             std::vector<std::uint8_t>& rowBuffer) {
  if (setjmp(errors.jump) != 0) return errors.tooManyScans ? PictureRefusal::Unsupported : PictureRefusal::Malformed;
  jpeg_create_decompress(&info);
  // Set after the creation, which clears every hook but the error handler.
  info.progress = &errors.progress;
  return decode(info, bytes, size, limits, out, rowBuffer);
}

}  // namespace

PictureRefusal decodeJpeg(const std::uint8_t* bytes, std::size_t size, const PictureLimits& limits, Picture& out) {
  if (!bytes || size < 4) return PictureRefusal::Malformed;
  Picture picture;
  std::vector<std::uint8_t> rowBuffer;
  jpeg_decompress_struct info{};
  ErrorExit errors{};
  info.err = jpeg_std_error(&errors.base);
  errors.base.error_exit = onJpegError;
  errors.base.emit_message = onJpegMessage;
  errors.progress.progress_monitor = onJpegProgress;
  const PictureRefusal result = decodeGuarded(info, errors, bytes, size, limits, picture, rowBuffer);
  jpeg_destroy_decompress(&info);
  if (result != PictureRefusal::None) return result;
  out = std::move(picture);
  return PictureRefusal::None;
}

}  // namespace platform::gfx
