// Recording the built-in demo (Esc at 20 s, the exit, the closing screen held 4 s), side by
// side: the whole recording (emulation, frame preparation and encoding overlapped) against the
// encoder alone fed the same frames prepared beforehand, for GIF at 640x400 and lossless
// Matroska at 320x400; and the whole recording to MP4 at 1600x1200 with the PSNR of its decoded
// frames against the exact ones. frames_per_second counts retraces of the recording.
#include <benchmark/benchmark.h>
#include <unistd.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <vector>

#include "demo/demo_intro.hpp"
#include "host/recorder.hpp"
#include "pc/video_timing.hpp"
#include "record/recording_format.hpp"

namespace {

using namespace vgaintro;
namespace fs = std::filesystem;

// The same run serves each recording benchmark, so their frame rates and file sizes can be
// compared. The keys reach the program as raw keyboard bytes.
host::RecordOptions demo_options() {
  host::RecordOptions options;
  const std::uint64_t esc_frame = 1402;  // 20 s
  // 0x01 is the scan code for Esc pressed and 0x81, the same code with bit 7 set, for Esc released
  // one retrace later.
  options.keys = {{esc_frame, 0x01}, {esc_frame + 1, 0x81}};
  options.closing_frames = 280;  // 4 s
  // The bound falls at retrace 5608, about a minute at 70 Hz after Esc, which leaves room for the
  // exit and the closing screen and still stops a run that does not end by itself.
  options.max_retraces = esc_frame + 4206;
  return options;
}

// The process id in the name keeps two benchmark processes running at once from writing over each
// other's files. Within one process the name must differ per use, hence the suffixes the callers
// add.
fs::path output(const std::string& name) {
  return fs::temp_directory_path() / ("record_bench_" + std::to_string(getpid()) + "_" + name);
}

record::SinkSettings settings_for(record::Format format, int width, int height) {
  record::SinkSettings s;
  s.format = format;
  s.aspect = record::default_aspect(format);
  s.size = {width, height};
  return s;
}

// Keeps copies of the frames a real sink would be given.
class CollectingSink : public record::FrameSink {
 public:
  explicit CollectingSink(record::FrameRequest request) : request_(request) {}
  [[nodiscard]] record::FrameRequest request() const override { return request_; }
  // Each kept frame is a copy, so memory grows with the length of the run. With keep off nothing
  // is stored, which leaves only the cost of producing the frames.
  void write(const record::RecordedFrame& frame) override {
    if (keep) frames.push_back(frame);
  }
  // This is the only place total_frames is set, so the count stays 0 until the producer finishes
  // the sink.
  void finish(std::uint64_t total) override { total_frames = total; }
  [[nodiscard]] std::uint64_t bytes_written() const override { return 0; }
  [[nodiscard]] std::string description() const override { return "frames in memory"; }

  std::vector<record::RecordedFrame> frames;
  std::uint64_t total_frames = 0;
  bool keep = true;

 private:
  record::FrameRequest request_;
};

// The demo is built before the timed loop, while opening the sink, recording and destroying the
// sink fall inside it. Every iteration reuses the same path, and file_bytes reports the last one.
void whole_recording(benchmark::State& state, record::Format format, int width, int height) {
  const auto demo = demo::make_demo_intro();
  const fs::path out = output(std::string(record::format_name(format)));
  std::uint64_t frames = 0;
  std::uint64_t bytes = 0;
  for (auto _ : state) {
    auto sink = record::open_sink(out, settings_for(format, width, height));
    frames += host::record_run(demo, demo_options(), *sink).frames;
    bytes = sink->bytes_written();
  }
  fs::remove(out);
  state.counters["frames_per_second"] =
      benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
  state.counters["file_bytes"] = static_cast<double>(bytes);
}

// The emulation and the frame preparation alone, the frames dropped at the sink.
void preparation_alone(benchmark::State& state, record::Format format, int width, int height) {
  const fs::path out = output(std::string(record::format_name(format)) + "_prepare");
  // A real sink is opened just to learn which frames it asks for, so that the preparation does the
  // same work as for a real file. The temporary sink is gone at the end of this statement, before
  // its file is removed.
  const auto request = record::open_sink(out, settings_for(format, width, height))->request();
  fs::remove(out);
  const auto demo = demo::make_demo_intro();
  std::uint64_t frames = 0;
  for (auto _ : state) {
    CollectingSink dropped(request);
    dropped.keep = false;
    frames += host::record_run(demo, demo_options(), dropped).frames;
  }
  state.counters["frames_per_second"] =
      benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
}

void BM_PreparationAloneMkv320x400(benchmark::State& state) {
  preparation_alone(state, record::Format::mkv, 320, 400);
}

// The whole recording and the encoder alone in turn, pair by pair (the machine's speed drifts
// less within a pair): the median ratio of their times is the recording's overhead.
void overhead(benchmark::State& state, record::Format format, int width, int height) {
  const auto demo = demo::make_demo_intro();
  const fs::path out = output(std::string(record::format_name(format)) + "_pair");
  const auto settings = settings_for(format, width, height);
  // The request comes from a short-lived real sink on the same path, which is closed before the
  // loop opens that path again. The recording that fills prepared runs outside the timed loop.
  CollectingSink prepared(record::open_sink(out, settings)->request());
  host::record_run(demo, demo_options(), prepared);
  std::vector<double> ratios;
  double whole_seconds = 0, alone_seconds = 0;
  std::uint64_t bytes = 0;
  for (auto _ : state) {
    // Timed by hand, because each iteration holds two measurements. The inner blocks make each
    // sink's destruction, and any work it still does on closing, count towards its own half.
    const auto t0 = std::chrono::steady_clock::now();
    {
      auto sink = record::open_sink(out, settings);
      host::record_run(demo, demo_options(), *sink);
      bytes = sink->bytes_written();
    }
    const auto t1 = std::chrono::steady_clock::now();
    {
      auto sink = record::open_sink(out, settings);
      for (const auto& frame : prepared.frames) sink->write(frame);
      // No record_run drives this sink, so the total has to be passed on by hand after the last
      // frame.
      sink->finish(prepared.total_frames);
    }
    const auto t2 = std::chrono::steady_clock::now();
    const double whole = std::chrono::duration<double>(t1 - t0).count();
    const double alone = std::chrono::duration<double>(t2 - t1).count();
    whole_seconds += whole;
    alone_seconds += alone;
    // A ratio of 1.2 means that the whole recording took 20% longer than encoding alone in the
    // same pair.
    ratios.push_back(whole / alone);
  }
  fs::remove(out);
  std::sort(ratios.begin(), ratios.end());
  const auto runs = static_cast<double>(ratios.size());
  const auto frames = static_cast<double>(prepared.total_frames);
  state.counters["record_fps"] = frames * runs / whole_seconds;
  state.counters["encoder_alone_fps"] = frames * runs / alone_seconds;
  // With 5 iterations this is index 2 of the sorted ratios, the true middle, so one disturbed pair
  // does not shift the result.
  state.counters["overhead_median"] = ratios[ratios.size() / 2];
  state.counters["file_bytes"] = static_cast<double>(bytes);
}

void BM_RecordVsEncoderAloneGif640x400(benchmark::State& state) {
  overhead(state, record::Format::gif, 640, 400);
}
void BM_RecordVsEncoderAloneLosslessMkv320x400(benchmark::State& state) {
  overhead(state, record::Format::mkv, 320, 400);
}

// Mean PSNR (over RGB) of the MP4's decoded frames against the exact frames of the same size.
double mp4_psnr(const fs::path& mp4, const std::vector<record::RecordedFrame>& exact) {
  AVFormatContext* format = nullptr;
  if (avformat_open_input(&format, mp4.c_str(), nullptr, nullptr) < 0) return 0;
  avformat_find_stream_info(format, nullptr);
  const int index = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
  const AVCodec* decoder = avcodec_find_decoder(format->streams[index]->codecpar->codec_id);
  AVCodecContext* codec = avcodec_alloc_context3(decoder);
  avcodec_parameters_to_context(codec, format->streams[index]->codecpar);
  avcodec_open2(codec, decoder, nullptr);
  AVPacket* packet = av_packet_alloc();
  AVFrame* frame = av_frame_alloc();
  SwsContext* to_rgb = nullptr;
  std::vector<std::uint8_t> rgb;
  double squared_error = 0;
  std::size_t samples = 0, decoded = 0;
  const auto take = [&] {
    while (avcodec_receive_frame(codec, frame) == 0) {
      // Surplus decoded frames are skipped with continue rather than a break, so the decoder is
      // still drained.
      if (decoded >= exact.size()) continue;
      const auto& want = exact[decoded++];
      to_rgb = sws_getCachedContext(
          to_rgb, frame->width, frame->height, static_cast<AVPixelFormat>(frame->format),
          frame->width, frame->height, AV_PIX_FMT_RGB24, SWS_POINT, nullptr, nullptr, nullptr);
      const int* coefficients = sws_getCoefficients(SWS_CS_ITU709);
      // The source is read as BT.709 in limited range (0) and written as full-range RGB (1), with
      // neutral brightness, contrast and saturation (1 << 16 is 1.0 in fixed point). A wrong
      // matrix or range would show up as coding error. It is set per frame because the cached
      // context may have been replaced.
      sws_setColorspaceDetails(to_rgb, coefficients, 0, coefficients, 1, 0, 1 << 16, 1 << 16);
      rgb.resize(want.pixels.size());
      std::uint8_t* planes[1] = {rgb.data()};
      // Rows are packed without padding, so that rgb lines up byte for byte with want.pixels.
      const int stride = frame->width * 3;
      sws_scale(to_rgb, frame->data, frame->linesize, 0, frame->height, planes, &stride);
      for (std::size_t i = 0; i < rgb.size(); ++i) {
        const double d = static_cast<double>(rgb[i]) - want.pixels[i];
        squared_error += d * d;
      }
      samples += rgb.size();
    }
  };
  while (av_read_frame(format, packet) >= 0) {
    if (packet->stream_index == index) avcodec_send_packet(codec, packet);
    av_packet_unref(packet);
    // Taking out the finished frames after each packet leaves the decoder room to accept the next
    // one.
    take();
  }
  // A null packet starts the flush: the decoder hands over the frames it held back for reordering,
  // which the last take collects.
  avcodec_send_packet(codec, nullptr);
  take();
  sws_freeContext(to_rgb);
  av_frame_free(&frame);
  av_packet_free(&packet);
  avcodec_free_context(&codec);
  avformat_close_input(&format);
  const double mse = samples ? squared_error / static_cast<double>(samples) : 0;
  // A mean squared error of 1 gives 10 * log10(65025), about 48.1 dB. Identical frames would give
  // infinity, so 99 stands in for it.
  return mse > 0 ? 10 * std::log10(255.0 * 255.0 / mse) : 99.0;
}

void BM_RecordMp41600x1200(benchmark::State& state) {
  whole_recording(state, record::Format::mp4, 1600, 1200);
}

void BM_Mp4Psnr1600x1200(benchmark::State& state) {
  // The loop is empty because the result is the psnr_db counter; the time reported for this
  // benchmark means nothing.
  for (auto _ : state) {
  }
  // PSNR over the first seconds (the exact frames of the whole run would not fit in memory).
  host::RecordOptions options = demo_options();
  // 210 retraces are about 3 s, well before the Esc at 1402. One RGB frame at this size takes 1600
  // * 1200 * 3 = 5,760,000 bytes.
  options.max_retraces = 210;
  const fs::path out = output("psnr.mp4");
  auto settings = settings_for(record::Format::mp4, 1600, 1200);
  // The benchmark argument, 420 or 444, becomes the chroma setting as text.
  settings.chroma = std::to_string(state.range(0));
  auto sink = record::open_sink(out, settings);
  host::record_run(demo::make_demo_intro(), options, *sink);
  // The second run uses the same options and the MP4 sink's own request, so its frames match the
  // encoded ones one to one.
  CollectingSink exact(sink->request());
  host::record_run(demo::make_demo_intro(), options, exact);
  state.counters["psnr_db"] = mp4_psnr(out, exact.frames);
  fs::remove(out);
}

BENCHMARK(BM_RecordVsEncoderAloneGif640x400)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_RecordVsEncoderAloneLosslessMkv320x400)->Unit(benchmark::kMillisecond)->Iterations(5);
// UseRealTime makes the rate counter divide by elapsed time; processor time of the benchmark
// thread would leave out work done on other threads. The paired benchmarks above take their own
// clock readings and do not need it.
BENCHMARK(BM_PreparationAloneMkv320x400)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);
BENCHMARK(BM_RecordMp41600x1200)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_Mp4Psnr1600x1200)->Arg(420)->Arg(444)->Iterations(1);

}  // namespace
