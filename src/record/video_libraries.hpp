// The video encoders' libraries, opened on the first video recording: they bring about a
// hundred and thirty libraries with them, whose loading would otherwise delay every command.
// The functions are called through this table, each named as the library names it.
#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

// libavformat's, with those of libavcodec and libavutil, which it needs.
#define VGAINTRO_FORMAT_FUNCTIONS(X) \
  X(av_dict_free)                    \
  X(av_dict_set)                     \
  X(av_frame_alloc)                  \
  X(av_frame_free)                   \
  X(av_frame_get_buffer)             \
  X(av_frame_make_writable)          \
  X(av_get_pix_fmt)                  \
  X(av_image_copy_plane)             \
  X(av_interleaved_write_frame)      \
  X(av_log_set_level)                \
  X(av_opt_set)                      \
  X(av_packet_alloc)                 \
  X(av_packet_free)                  \
  X(av_packet_rescale_ts)            \
  X(av_strerror)                     \
  X(av_write_trailer)                \
  X(avcodec_alloc_context3)          \
  X(avcodec_find_encoder_by_name)    \
  X(avcodec_free_context)            \
  X(avcodec_open2)                   \
  X(avcodec_parameters_from_context) \
  X(avcodec_receive_packet)          \
  X(avcodec_send_frame)              \
  X(avformat_alloc_output_context2)  \
  X(avformat_free_context)           \
  X(avformat_new_stream)             \
  X(avformat_write_header)           \
  X(avio_closep)                     \
  X(avio_open)                       \
  X(avio_size)

#define VGAINTRO_SCALE_FUNCTIONS(X) \
  X(sws_freeContext)                \
  X(sws_getCoefficients)            \
  X(sws_getContext)                 \
  X(sws_scale)                      \
  X(sws_setColorspaceDetails)

namespace vgaintro::record {

struct VideoLibraries {
#define VGAINTRO_VIDEO_FUNCTION_POINTER(name) decltype(&::name) name = nullptr;
  VGAINTRO_FORMAT_FUNCTIONS(VGAINTRO_VIDEO_FUNCTION_POINTER)
  VGAINTRO_SCALE_FUNCTIONS(VGAINTRO_VIDEO_FUNCTION_POINTER)
#undef VGAINTRO_VIDEO_FUNCTION_POINTER
};

// Opens the libraries on the first call; every function is there afterwards. Throws
// io::MissingLibrary naming the library that is missing and what to do.
const VideoLibraries& video_libraries();

}  // namespace vgaintro::record
