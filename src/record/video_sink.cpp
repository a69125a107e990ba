/*
 * Encodes RGB frames with FFmpeg into one video or animated PNG file. The constructor opens muxer,
 * encoder, converter and output and writes the header. Each frame then passes through encode,
 * which converts it and sends it to the encoder, and drain, which moves finished packets to the
 * muxer. With web timing a WebFrameHold stands in between and hands frames on together with their
 * delay. finish has to come last: it flushes the encoder, writes the trailer, closes the file and
 * commits it.
 */
#include "record/video_sink.hpp"

#include <stdexcept>

#include "io/atomic_file.hpp"
#include "pc/video_timing.hpp"
#include "record/video_libraries.hpp"
#include "record/web_frame_hold.hpp"

namespace vgaintro::record {

namespace {

std::string error_text(const VideoLibraries& av, int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av.av_strerror(code, text, sizeof text);
  return text;
}

}  // namespace

// Owns the FFmpeg objects through raw pointers that start as null. If open() throws halfway, the
// destructor still runs, because the VideoSink already holds the finished Encoder, and the FFmpeg
// free functions accept what is still null.
struct VideoSink::Encoder {
  const VideoLibraries& av = video_libraries();  // first: nothing is made without them
  io::AtomicFile file;
  VideoSettings settings;
  AVFormatContext* format = nullptr;
  AVCodecContext* codec = nullptr;
  // Belongs to `format` and is freed with it, so the destructor does not mention it.
  AVStream* stream = nullptr;
  AVFrame* picture = nullptr;  // in the encoder's pixel format
  AVPacket* packet = nullptr;
  SwsContext* convert = nullptr;  // from packed RGB, when the encoder wants another format
  AVPixelFormat encoder_format = AV_PIX_FMT_NONE;
  // True from a successful avio_open until finish closes the file, so the destructor closes it
  // just when finish has not.
  bool io_open = false;
  std::uint64_t bytes = 0;
  WebFrameHold web_hold;

  Encoder(const std::filesystem::path& target, const VideoSettings& s)
      : file(target), settings(s) {}

  // Dropped before finish(): the muxer's state is freed without a trailer; the temporary goes
  // with `file`.
  ~Encoder() {
    av.sws_freeContext(convert);
    av.av_packet_free(&packet);
    av.av_frame_free(&picture);
    av.avcodec_free_context(&codec);
    // The I/O context hangs on `format`, so it is closed before `format` is freed.
    if (format != nullptr && io_open) av.avio_closep(&format->pb);
    av.avformat_free_context(format);
  }

  // A code of 0 means that FFmpeg gave no error number, and the message ends after `what`.
  [[noreturn]] void fail(const std::string& what, int code) const {
    throw std::runtime_error("'" + file.display_name() + "' cannot be written: " + what +
                             (code != 0 ? ": " + error_text(av, code) : std::string()));
  }

  void open() {
    const std::string temporary =
        file.temporary_path().empty() ? file.target().string() : file.temporary_path().string();
    // The container is given by name, so the muxer does not depend on the extension of the
    // temporary file.
    int result = av.avformat_alloc_output_context2(&format, nullptr, settings.container.c_str(),
                                                   temporary.c_str());
    if (result < 0 || format == nullptr) fail("no " + settings.container + " muxer", result);
    const AVCodec* encoder = av.avcodec_find_encoder_by_name(settings.codec.c_str());
    if (encoder == nullptr) fail("this libavcodec has no " + settings.codec + " encoder", 0);
    encoder_format = av.av_get_pix_fmt(settings.pixel_format.c_str());
    stream = av.avformat_new_stream(format, nullptr);
    codec = av.avcodec_alloc_context3(encoder);
    packet = av.av_packet_alloc();
    picture = av.av_frame_alloc();
    if (stream == nullptr || codec == nullptr || packet == nullptr || picture == nullptr) {
      fail("out of memory", AVERROR(ENOMEM));
    }
    codec->width = settings.width;
    codec->height = settings.height;
    codec->pix_fmt = encoder_format;
    codec->sample_aspect_ratio = AVRational{1, 1};
    if (settings.web_timing) {
      // One tick is a hundredth of a second, the unit of the timestamps and delays that web timing
      // passes to encode.
      codec->time_base = AVRational{1, 100};
      codec->framerate = AVRational{static_cast<int>(pc::kFrameRateNumerator),
                                    static_cast<int>(pc::kFrameRateDenominator * kWebKeepEvery)};
    } else {
      // One tick is one retrace, the inverse of the frame rate, so a frame number serves directly
      // as a timestamp.
      codec->time_base = AVRational{static_cast<int>(pc::kFrameRateDenominator),
                                    static_cast<int>(pc::kFrameRateNumerator)};
      codec->framerate = AVRational{static_cast<int>(pc::kFrameRateNumerator),
                                    static_cast<int>(pc::kFrameRateDenominator)};
    }
    const bool yuv = settings.pixel_format.starts_with("yuv");
    if (yuv) {
      // Computer graphics shown on today's screens: BT.709 in the usual limited range.
      codec->colorspace = AVCOL_SPC_BT709;
      codec->color_primaries = AVCOL_PRI_BT709;
      codec->color_trc = AVCOL_TRC_IEC61966_2_1;
      codec->color_range = AVCOL_RANGE_MPEG;
    }
    // The division drops the fraction: a rate of 70.09 would give 70 * 5 = 350 frames between key
    // frames, about five seconds.
    codec->gop_size = static_cast<int>(pc::kFrameRateNumerator / pc::kFrameRateDenominator) * 5;
    // Containers such as MP4 and Matroska keep the codec headers once, outside the packets. The
    // encoder must know this before it is opened.
    if (format->oformat->flags & AVFMT_GLOBALHEADER) codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    AVDictionary* options = nullptr;
    for (const auto& [key, value] : settings.codec_options) {
      av.av_dict_set(&options, key.c_str(), value.c_str(), 0);
    }
    result = av.avcodec_open2(codec, encoder, &options);
    // Freed before the result is tested, because fail() throws.
    av.av_dict_free(&options);
    if (result < 0) fail("the " + settings.codec + " encoder does not open", result);
    // Copied after the encoder is open, since opening it fills in the codec headers that the muxer
    // needs.
    result = av.avcodec_parameters_from_context(stream->codecpar, codec);
    if (result < 0) fail("the stream cannot be set up", result);
    // A wish, not a promise: avformat_write_header may choose another time base, which is why
    // drain rescales each packet.
    stream->time_base = codec->time_base;
    stream->avg_frame_rate = codec->framerate;
    stream->r_frame_rate = codec->framerate;

    picture->format = encoder_format;
    picture->width = settings.width;
    picture->height = settings.height;
    result = av.av_frame_get_buffer(picture, 0);
    if (result < 0) fail("out of memory", result);
    // Frames arrive as packed RGB. If the encoder takes just that, `convert` stays null and encode
    // copies the rows as they are.
    if (encoder_format != AV_PIX_FMT_RGB24) {
      convert = av.sws_getContext(settings.width, settings.height, AV_PIX_FMT_RGB24, settings.width,
                                  settings.height, encoder_format,
                                  SWS_AREA | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INP, nullptr,
                                  nullptr, nullptr);
      if (convert == nullptr) fail("no conversion to " + settings.pixel_format, 0);
      // Full-range RGB in, limited-range BT.709 out, in step with the tags set on the codec above;
      // if the two differed, players would show shifted colours. The last three values are
      // neutral: brightness 0, contrast and saturation 1.0 in 16.16 fixed point.
      if (yuv) {
        av.sws_setColorspaceDetails(convert, av.sws_getCoefficients(SWS_CS_DEFAULT), 1,
                                    av.sws_getCoefficients(SWS_CS_ITU709), 0, 0, 1 << 16, 1 << 16);
      }
    }

    result = av.avio_open(&format->pb, temporary.c_str(), AVIO_FLAG_WRITE);
    if (result < 0) fail("it cannot be opened", result);
    io_open = true;
    if (!settings.metadata.title.empty()) {
      av.av_dict_set(&format->metadata, "title", settings.metadata.title.c_str(), 0);
    }
    if (!settings.metadata.comment().empty()) {
      av.av_dict_set(&format->metadata, "comment", settings.metadata.comment().c_str(), 0);
    }
    AVDictionary* muxer_options = nullptr;
    // The index of an MP4 is known at the end; faststart moves it to the front so that playback
    // can begin before the whole file has arrived.
    if (settings.container == "mp4") av.av_dict_set(&muxer_options, "movflags", "+faststart", 0);
    // Zero plays means that the animation loops forever.
    if (settings.container == "apng") av.av_dict_set(&muxer_options, "plays", "0", 0);
    result = av.avformat_write_header(format, &muxer_options);
    av.av_dict_free(&muxer_options);
    if (result < 0) fail("the header cannot be written", result);
  }

  // One frame may yield no packet or several, as encoders look ahead. EAGAIN says that more input
  // is needed, EOF that a flushed encoder is empty. The single packet can be reused because
  // av_interleaved_write_frame takes over its contents and leaves it blank.
  void drain() {
    for (;;) {
      const int result = av.avcodec_receive_packet(codec, packet);
      if (result == AVERROR(EAGAIN) || result == AVERROR_EOF) return;
      if (result < 0) fail("the encoder failed", result);
      av.av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
      packet->stream_index = stream->index;
      const int written = av.av_interleaved_write_frame(format, packet);
      if (written < 0) fail("a packet cannot be written", written);
    }
  }

  // The frame must have the size in the settings, which write() checks; pts and duration are in
  // ticks of the codec's time base.
  void encode(const RecordedFrame& frame, std::int64_t pts, std::int64_t duration) {
    // The encoder may still hold a reference to the previous picture. This gives `picture` a
    // buffer of its own then, so that frame is not overwritten.
    int result = av.av_frame_make_writable(picture);
    if (result < 0) fail("out of memory", result);
    const int stride = frame.width * 3;
    if (convert != nullptr) {
      const std::uint8_t* planes[1] = {frame.pixels.data()};
      av.sws_scale(convert, planes, &stride, 0, frame.height, picture->data, picture->linesize);
    } else {
      av.av_image_copy_plane(picture->data[0], picture->linesize[0], frame.pixels.data(), stride,
                             stride, frame.height);
    }
    picture->pts = pts;
    picture->pkt_duration = duration;
    result = av.avcodec_send_frame(codec, picture);
    if (result < 0) fail("the encoder refused a frame", result);
    // Emptying the encoder after each frame keeps avcodec_send_frame from answering EAGAIN on the
    // next one.
    drain();
  }
};

// The log level is set before open() so that it covers the encoder's start as well. It applies to
// the whole process, not to this sink alone.
VideoSink::VideoSink(const std::filesystem::path& target, const VideoSettings& settings)
    : encoder_(std::make_unique<Encoder>(target, settings)) {
  // The libraries' chatter (encoder statistics) stays off stderr; failures are reported here.
  encoder_->av.av_log_set_level(AV_LOG_ERROR);
  encoder_->open();
}

// Defined here because unique_ptr needs the complete Encoder to delete it.
VideoSink::~VideoSink() = default;

FrameRequest VideoSink::request() const {
  const VideoSettings& s = encoder_->settings;
  return FrameRequest{PixelForm::rgb, s.width, s.height, s.web_timing ? kWebKeepEvery : 1};
}

void VideoSink::write(const RecordedFrame& frame) {
  if (frame.width != encoder_->settings.width || frame.height != encoder_->settings.height) {
    throw std::invalid_argument("video sink: frame of the wrong size");
  }
  if (!encoder_->settings.web_timing) {
    // Timestamps are frame numbers in units of one retrace; the muxer's own time base (the
    // milliseconds of Matroska) is reached by rounding each from its frame number, so the
    // error stays below one unit and never accumulates.
    encoder_->encode(frame, static_cast<std::int64_t>(frame.number), 1);
    return;
  }
  // The timestamp comes from the frame's number, not from a sum of delays, so rounding to
  // hundredths does not add up.
  encoder_->web_hold.add(frame, [this](const RecordedFrame& held, std::uint64_t delay) {
    encoder_->encode(held, static_cast<std::int64_t>(hundredths_at(held.number)),
                     static_cast<std::int64_t>(delay));
  });
}

void VideoSink::finish(std::uint64_t total_frames) {
  Encoder& e = *encoder_;
  // The frame still held must be encoded before the flush, after which the encoder takes no more
  // input.
  if (e.settings.web_timing) {
    std::uint64_t last_delay = 0;
    e.web_hold.finish(total_frames, [&](const RecordedFrame& held, std::uint64_t delay) {
      last_delay = delay;
      e.encode(held, static_cast<std::int64_t>(hundredths_at(held.number)),
               static_cast<std::int64_t>(delay));
    });
    // The muxer takes each delay from the next frame's timestamp; the last one is told.
    const std::string final_delay = std::to_string(last_delay) + "/100";
    e.av.av_opt_set(e.format->priv_data, "final_delay", final_delay.c_str(), 0);
  }
  // A null frame starts the flush; drain then runs until EOF and collects the packets that were
  // held back for lookahead.
  int result = e.av.avcodec_send_frame(e.codec, nullptr);
  if (result < 0) e.fail("the encoder cannot be flushed", result);
  e.drain();
  result = e.av.av_write_trailer(e.format);
  if (result < 0) e.fail("the end of the file cannot be written", result);
  // Read before closing, since avio_closep sets the pointer to null.
  e.bytes = static_cast<std::uint64_t>(e.av.avio_size(e.format->pb));
  result = e.av.avio_closep(&e.format->pb);
  // Cleared before the result is tested: the context is gone even when closing failed, and the
  // destructor must not close it again.
  e.io_open = false;
  if (result < 0) e.fail("it cannot be closed", result);
  // Reached when each step above has succeeded; a failure throws earlier and leaves the file
  // uncommitted.
  e.file.commit();
}

// Zero until finish() has measured the file.
std::uint64_t VideoSink::bytes_written() const { return encoder_->bytes; }

// For example "mp4 libx264 yuv420p 1600x1200".
std::string VideoSink::description() const {
  const VideoSettings& s = encoder_->settings;
  return s.container + " " + s.codec + " " + s.pixel_format + " " + std::to_string(s.width) + "x" +
         std::to_string(s.height);
}

}  // namespace vgaintro::record
