#include "collection/gallery_entry.hpp"

#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>

#include "collection/frame_capture.hpp"
#include "collection/intro_texts.hpp"
#include "collection/shot_picture.hpp"
#include "host/frame_preparer.hpp"
#include "host/recorder.hpp"
#include "image/executable_form.hpp"
#include "image/fields.hpp"
#include "io/atomic_file.hpp"
#include "io/output_folder.hpp"
#include "pc/video_timing.hpp"
#include "record/gif_sink.hpp"
#include "record/recording_format.hpp"
#include "record/recording_metadata.hpp"
#include "render/mode13_scanout.hpp"
#include "render/png_writer.hpp"
#include "tools/code_identity.hpp"
#include "tools/image_report.hpp"
#include "tools/image_report_json.hpp"

namespace vgaintro::collection {

namespace fs = std::filesystem;

namespace {

// The preview: some three seconds from the poster frame on, small enough for an index of
// hundreds.
constexpr std::uint64_t kPreviewFrames = 210;
constexpr int kPreviewWidth = 320;
constexpr int kPreviewHeight = 240;
// A pass longer than this is cut: the video and the GIF are samples, not archives.
constexpr std::uint64_t kLongestVideoFrames = 60 * 70;
constexpr std::uint64_t kClosingFrames = 2 * 70;
constexpr int kVideoEncoderThreads = 2;
// The sample video is a download beside the player, not an archive copy: x264's "veryfast"
// (no trellis) takes half the time of the "fast" that record uses.
constexpr const char* kVideoPreset = "veryfast";

std::string effect_word(int value, std::initializer_list<const char*> words) {
  int n = 1;
  for (const char* word : words) {
    if (value == n++) return word;
  }
  return "setting " + std::to_string(value);
}

EntryFacts facts_of(const image::IntroImage& image, const std::string& sha256) {
  EntryFacts f;
  f.sha256 = sha256;
  f.id_text = id_text_utf8(image);
  f.message = message_utf8(image);
  f.closing = closing_screen_utf8(image);
  f.startup = effect_word(fields::startup_effect.get(image), {"none", "fade-out"});
  f.entry = effect_word(fields::intro_effect.get(image), {"show", "fade-in", "tiles", "rise"});
  f.exit = effect_word(fields::exit_effect.get(image), {"none", "fade-out", "tiles", "drop"});
  f.code = tools::code_identity(image);
  f.presentation = f.code.rfind("vgaintro presentation", 0) == 0;
  f.limits_broken = tools::limit_problems(image);
  return f;
}

nlohmann::json to_json(const EntryFacts& f, const std::string& software) {
  return {{"sha256", f.sha256},
          {"id_text", f.id_text},
          {"message", f.message},
          {"closing", f.closing},
          {"startup", f.startup},
          {"entry", f.entry},
          {"exit", f.exit},
          {"code", f.code},
          {"presentation", f.presentation},
          {"limits_broken", f.limits_broken},
          {"has_video", f.has_video},
          {"software", software}};
}

std::string dumped(const nlohmann::json& j) {
  return j.dump(1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

std::span<const std::uint8_t> text_bytes(const std::string& text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

void write_text(const fs::path& file, const std::string& text) {
  io::write_file(file, text_bytes(text), io::AtomicFile::Sync::later);
}

// The progress of a stage that is about to start, through retraces or frames, told to the
// caller of `options` (at once, and then as the run goes); nothing when nobody asks.
RetraceProgress stage_progress(const RenderOptions& options, std::string_view stage,
                               std::uint64_t total) {
  if (!options.progress) return {};
  options.progress(stage, 0, total);
  return [&options, stage, total](std::uint64_t done) { options.progress(stage, done, total); };
}

void write_preview(const image::IntroImage& image, std::uint64_t from, const fs::path& file,
                   const record::RecordingMetadata& metadata, const RenderOptions& options) {
  std::vector<std::uint64_t> retraces;
  for (std::uint64_t k = 0; k < kPreviewFrames; ++k) retraces.push_back(from + k);
  record::GifSink sink(file, kPreviewWidth, kPreviewHeight,
                       metadata.title + "\n" + metadata.comment());
  const record::FrameRequest request = sink.request();
  host::FramePreparer preparer(request);
  record::RecordedFrame frame;
  std::uint64_t k = 0;
  // Frame by frame as the run reaches them: a preview's frames are not all held at once.
  CaptureOptions capture;
  capture.progress = stage_progress(options, "preview", from + kPreviewFrames);
  for_each_frame(image, capture, retraces, [&](const CapturedFrame& shown) {
    if (k % request.keep_every == 0) {
      preparer.prepare(shown.shown, shown.dac, k, frame);
      sink.write(frame);
    }
    ++k;
  });
  sink.finish(k);
}

void write_recording(const image::IntroImage& image, std::uint64_t length, const fs::path& file,
                     record::SinkSettings settings, const RetraceProgress& progress) {
  host::RecordOptions options;
  options.frame_progress = progress;
  const std::uint8_t esc = *run::make_code_of("esc");
  options.keys = {run::KeyEvent{length, esc},
                  run::KeyEvent{length + 1, static_cast<std::uint8_t>(esc | 0x80)}};
  options.closing_frames = kClosingFrames;
  options.max_retraces = length + kLongestVideoFrames;
  options.expected_frames = length + kClosingFrames;
  const std::unique_ptr<record::FrameSink> sink = record::open_sink(file, settings);
  const host::RecordResult result = host::record_run(image, options, *sink);
  if (result.stopped_by_signal != 0) throw RenderStopped(result.stopped_by_signal);
}

}  // namespace

bool read_entry_facts(const fs::path& folder, const std::string& software, EntryFacts& facts) {
  std::ifstream in(folder / kEntryFacts);
  if (!in) return false;
  const nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
  if (j.is_discarded() || !j.is_object() || j.value("software", "") != software) return false;
  try {
    facts.sha256 = j.at("sha256");
    facts.id_text = j.at("id_text");
    facts.message = j.at("message");
    facts.closing = j.at("closing");
    facts.startup = j.at("startup");
    facts.entry = j.at("entry");
    facts.exit = j.at("exit");
    facts.code = j.at("code");
    facts.presentation = j.at("presentation");
    facts.limits_broken = j.at("limits_broken").get<std::vector<std::string>>();
    facts.has_video = j.at("has_video");
  } catch (const nlohmann::json::exception&) {
    return false;
  }
  for (const char* file : {kEntryImage, kEntryPoster, kEntryPreview, kEntryReport}) {
    if (!fs::exists(folder / file)) return false;
  }
  return true;
}

bool render_entry(const image::IntroImage& image, const std::string& sha256, const fs::path& folder,
                  const RenderOptions& options, EntryFacts& facts) {
  EntryFacts cached;
  if (read_entry_facts(folder, options.software, cached) && cached.sha256 == sha256 &&
      (cached.has_video || !options.video)) {
    facts = cached;
    return false;
  }
  io::make_folder(folder);
  facts = facts_of(image, sha256);
  const record::RecordingMetadata metadata{facts.id_text, options.software, sha256};
  io::write_file(folder / kEntryImage, image::to_executable_form(image),
                 io::AtomicFile::Sync::later);
  write_text(folder / kEntryReport, tools::image_report_json(image, std::string(kEntryImage)));
  const MessagePass pass = find_message_pass(image, run::Engine::native, options.video,
                                             stage_progress(options, "pass search", 0));
  CaptureOptions capture;
  capture.progress = stage_progress(options, "poster", pass.poster);
  const std::vector<CapturedFrame> poster = capture_frames(image, capture, {pass.poster});
  io::write_file(
      folder / kEntryPoster,
      record::with_png_metadata(
          render::encode_rgb_png(kPosterWidth, kPosterHeight,
                                 frame_picture(poster.front(), kPosterWidth, kPosterHeight),
                                 render::RowFilter::up),
          metadata),
      io::AtomicFile::Sync::later);
  write_preview(image, pass.poster, folder / kEntryPreview, metadata, options);
  if (options.video) {
    const std::uint64_t length = std::min(pass.restart.value_or(20 * 70), kLongestVideoFrames);
    record::SinkSettings video;
    video.format = record::Format::mp4;
    video.size = {kPosterWidth, kPosterHeight};
    video.metadata = metadata;
    // A gallery renders many intros at once, each on a core or so: two encoder threads each.
    video.encoder_threads = kVideoEncoderThreads;
    video.preset = kVideoPreset;
    write_recording(image, length, folder / kEntryVideo, video,
                    stage_progress(options, "video", length + kClosingFrames));
    record::SinkSettings gif;
    gif.format = record::Format::gif;
    gif.size = {render::kMode13Width, render::kMode13Rows};
    gif.metadata = metadata;
    write_recording(image, length, folder / kEntryGif, gif,
                    stage_progress(options, "GIF", length + kClosingFrames));
    facts.has_video = true;
  }
  // The files above were written without a sync each: one sync of the file system makes them
  // durable before facts.json says the entry is complete (a crash then leaves an entry that is
  // rendered again, never one that is taken whole with a missing or empty file).
  io::sync_file_system(folder, folder.string());
  io::write_file(folder / kEntryFacts, text_bytes(dumped(to_json(facts, options.software))));
  return true;
}

}  // namespace vgaintro::collection
