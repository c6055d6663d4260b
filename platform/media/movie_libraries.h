// The movie decoding libraries, opened when the first movie is opened rather than at start-up:
// linked in, they and the libraries they pull in cost every run of the programs memory and start
// time, while most runs play one movie or none.
#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/log.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <memory>
#include <string>

namespace platform::movie {

// Every function of the libraries the movie files use, by its own name.
#define KRV_MOVIE_FUNCTIONS(X)                                                                                      \
  X(avutil, av_log_set_level)                                                                                     \
  X(avutil, av_strdup)                                                                                            \
  X(avutil, av_dict_set)                                                                                          \
  X(avutil, av_dict_free)                                                                                         \
  X(avutil, av_frame_alloc)                                                                                       \
  X(avutil, av_frame_free)                                                                                        \
  X(avutil, av_frame_unref)                                                                                       \
  X(avutil, av_channel_layout_compare)                                                                            \
  X(avutil, av_channel_layout_copy)                                                                               \
  X(avutil, av_channel_layout_default)                                                                            \
  X(avutil, av_channel_layout_uninit)                                                                             \
  X(avcodec, avcodec_find_decoder)                                                                                \
  X(avcodec, avcodec_alloc_context3)                                                                              \
  X(avcodec, avcodec_parameters_to_context)                                                                       \
  X(avcodec, avcodec_open2)                                                                                       \
  X(avcodec, avcodec_free_context)                                                                                \
  X(avcodec, avcodec_send_packet)                                                                                 \
  X(avcodec, avcodec_receive_frame)                                                                               \
  X(avcodec, av_packet_alloc)                                                                                     \
  X(avcodec, av_packet_free)                                                                                      \
  X(avcodec, av_packet_unref)                                                                                     \
  X(avformat, avformat_alloc_context)                                                                             \
  X(avformat, avformat_open_input)                                                                                \
  X(avformat, avformat_find_stream_info)                                                                          \
  X(avformat, avformat_close_input)                                                                               \
  X(avformat, av_find_best_stream)                                                                                \
  X(avformat, av_read_frame)                                                                                      \
  X(swscale, sws_getCachedContext)                                                                                \
  X(swscale, sws_scale)                                                                                           \
  X(swscale, sws_freeContext)                                                                                     \
  X(swresample, swr_alloc_set_opts2)                                                                              \
  X(swresample, swr_init)                                                                                         \
  X(swresample, swr_free)                                                                                         \
  X(swresample, swr_get_out_samples)                                                                              \
  X(swresample, swr_convert)

struct MovieLibraries {
#define KRV_MOVIE_FUNCTION_POINTER(library, name) decltype(&::name) name = nullptr;
  KRV_MOVIE_FUNCTIONS(KRV_MOVIE_FUNCTION_POINTER)
#undef KRV_MOVIE_FUNCTION_POINTER
};

// The library files, one per library.
struct MovieLibraryFiles {
  std::string avutil, avcodec, avformat, swscale, swresample;
};
// The files of the major versions the headers describe: another major version has another binary
// interface, so it is never tried.
MovieLibraryFiles movieLibraryFiles();
// Opens the files and finds every function in them; the libraries are closed with the last holder
// of the result. Null with the reason in problem when a file or a function is missing.
std::shared_ptr<const MovieLibraries> openMovieLibraries(const MovieLibraryFiles& files, std::string& problem);

// The libraries of movieLibraryFiles(), shared by every open movie: opened by the first, closed
// when the last one closes, so that a run does not keep them after its movies (the opening is
// played before a game's map and pictures are loaded). Null when they cannot be opened; the
// reason is then written to the error output, once a run.
std::shared_ptr<const MovieLibraries> holdMovieLibraries();

}  // namespace platform::movie
