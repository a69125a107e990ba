/*
 * Opens a file, picks its best video stream and pushes that stream's packets through the decoder,
 * collecting each resulting frame as packed RGB with its timestamp. One lambda drains the decoder
 * after every packet read and again after the final flush, so delayed frames are kept too.
 */
#include "decoded_video.hpp"

#include <cstring>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

namespace vgaintro::testing {

Decoded decode(const std::filesystem::path& file) {
  Decoded out;
  AVFormatContext* format = nullptr;
  // A failed open frees the context itself, so nothing is left to close here.
  if (avformat_open_input(&format, file.c_str(), nullptr, nullptr) < 0) return out;
  avformat_find_stream_info(format, nullptr);
  const int index = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
  if (index < 0) {
    avformat_close_input(&format);
    return out;
  }
  AVStream* stream = format->streams[index];
  out.time_base = stream->time_base;
  out.frame_rate = stream->r_frame_rate;
  out.stream_duration = stream->duration;
  const AVCodec* decoder = avcodec_find_decoder(stream->codecpar->codec_id);
  AVCodecContext* codec = avcodec_alloc_context3(decoder);
  avcodec_parameters_to_context(codec, stream->codecpar);
  avcodec_open2(codec, decoder, nullptr);
  AVPacket* packet = av_packet_alloc();
  AVFrame* frame = av_frame_alloc();
  SwsContext* to_rgb = nullptr;
  // A packet may yield no frame or several, so this receives until the decoder has none ready.
  const auto take = [&] {
    while (avcodec_receive_frame(codec, frame) == 0) {
      out.width = frame->width;
      out.height = frame->height;
      // Reuses the scaler until the frame size or pixel format changes.
      to_rgb = sws_getCachedContext(
          to_rgb, frame->width, frame->height, static_cast<AVPixelFormat>(frame->format),
          frame->width, frame->height, AV_PIX_FMT_RGB24, SWS_POINT, nullptr, nullptr, nullptr);
      std::vector<std::uint8_t> rgb(static_cast<std::size_t>(frame->width * frame->height * 3));
      std::uint8_t* planes[1] = {rgb.data()};
      const int stride = frame->width * 3;
      sws_scale(to_rgb, frame->data, frame->linesize, 0, frame->height, planes, &stride);
      out.frames.push_back(std::move(rgb));
      // The second plane of a paletted frame is its table of 256 four-byte colours, 1024 bytes.
      if (frame->format == AV_PIX_FMT_PAL8) {
        std::array<std::uint32_t, 256>& colours = out.palettes.emplace_back();
        std::memcpy(colours.data(), frame->data[1], sizeof colours);
      }
      out.pts.push_back(frame->best_effort_timestamp);
    }
  };
  while (av_read_frame(format, packet) >= 0) {
    if (packet->stream_index == index) {
      // Recorded in packet order, which can differ from the order of the frames.
      out.durations.push_back(packet->duration);
      avcodec_send_packet(codec, packet);
    }
    av_packet_unref(packet);
    take();
  }
  // A null packet tells the decoder that input has ended, releasing the frames it still holds.
  avcodec_send_packet(codec, nullptr);
  take();
  out.opened = true;
  sws_freeContext(to_rgb);
  av_frame_free(&frame);
  av_packet_free(&packet);
  avcodec_free_context(&codec);
  avformat_close_input(&format);
  return out;
}

}  // namespace vgaintro::testing
