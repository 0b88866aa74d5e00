/*
 * Demuxes and decodes one video, with optional stereo sound, from bytes supplied by the caller's
 * read and seek functions. After open() succeeds, each step() reads a packet or decodes a kept
 * one, and the results go to an Output as 32-bit pictures and 16-bit samples with times counted
 * from the stream's start. Video packets are parked while the Output has no room for pictures, so
 * that sound can still be read. A false answer from the Output travels back through decode() and
 * ends the step as STOPPED. seek() discards everything pending and makes decoding drop what lies
 * before the target.
 */
#include "runtime/video/decoder/AvMedia.hpp"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <cairo.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <limits>
#include <utility>

namespace runtime {
namespace {

// What a video of the program may be: common containers and codecs only, so a stream cannot
// reach the rarer (and less tried) parsers of the libraries.
constexpr const char* kContainers = "mov,matroska,avi,flv,mpegts,ogg,mpeg";
// Names here are those of decoders, not formats, which is why one format can appear more than once
// (av1 and libdav1d). The list is given to the demuxer and again to each decoder opened by
// openDecoder().
constexpr const char* kCodecs =
    "h264,hevc,vp8,vp9,av1,libdav1d,mpeg4,mpeg1video,mpeg2video,theora,flv,h263,mjpeg,"
    "aac,aac_fixed,mp3,mp3float,mp2,mp2float,vorbis,libvorbis,opus,libopus,flac,ac3,"
    "pcm_s16le,pcm_s16be,pcm_u8,pcm_f32le";
constexpr int kIoBufferBytes = 32 * 1024;
// Timestamps closer than this are the same instant (frame times are rounded in containers).
constexpr double kSameTime = 1e-4;

std::string errorText(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, text, sizeof text);
  return text;
}

// The demuxer may open nothing itself (a playlist's entries, a movie's references).
int refuseOpen(AVFormatContext*, AVIOContext**, const char*, int, AVDictionary**) {
  // Any error code makes the demuxer give up on the extra resource; nothing is assigned to the I/O
  // pointer.
  return AVERROR(EPERM);
}

// Returns an opened decoder owned by the caller, or null with the reason in `why`.
AVCodecContext* openDecoder(const AVStream* stream, int threads, std::string* why) {
  const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
  if (!codec) {
    *why = "no decoder for its codec";
    return nullptr;
  }
  AVCodecContext* context = avcodec_alloc_context3(codec);
  if (!context) {
    *why = "out of memory";
    return nullptr;
  }
  AVDictionary* options = nullptr;
  av_dict_set(&options, "codec_whitelist", kCodecs, 0);
  int rc = avcodec_parameters_to_context(context, stream->codecpar);
  if (rc >= 0) {
    context->thread_count = threads;
    // Lets the decoder interpret packet times, which are in the stream's own units.
    context->pkt_timebase = stream->time_base;
    rc = avcodec_open2(context, codec, &options);
  }
  // Entries that avcodec_open2 did not consume are still in the dictionary, so it is freed on
  // success and failure alike.
  av_dict_free(&options);
  if (rc < 0) {
    *why = "cannot decode its codec " + std::string(codec->name) + " (" + errorText(rc) + ")";
    // This also sets the pointer to null, so the return below reports the failure.
    avcodec_free_context(&context);
  }
  return context;
}

}  // namespace

// Also cleans up after an open() that failed halfway: each of these calls accepts a null pointer.
AvMedia::~AvMedia() {
  dropParked();
  sws_freeContext(scaler_);
  swr_free(&resampler_);
  av_frame_free(&frame_);
  av_packet_free(&packet_);
  avcodec_free_context(&video_);
  avcodec_free_context(&audio_);
  avformat_close_input(&format_);  // leaves a custom I/O context to its owner
  if (io_) {
    // Freed through the context rather than from the pointer first allocated, because the library
    // may have replaced the buffer with another.
    av_freep(&io_->buffer);
    avio_context_free(&io_);
  }
}

// Returns an empty string on success, else the reason. Whatever was allocated before a failure
// stays in the members for the destructor. With `growing`, the bytes are treated as not seekable
// while the header is read.
std::string AvMedia::open(const Io& io, int audioRate, bool growing) {
  frame_ = av_frame_alloc();
  packet_ = av_packet_alloc();
  auto* buffer = static_cast<std::uint8_t*>(av_malloc(kIoBufferBytes));
  if (buffer)
    io_ = avio_alloc_context(buffer, kIoBufferBytes, 0, io.opaque, io.read, nullptr, io.seek);
  // Without a context nobody else owns the buffer; once there is one, the destructor frees it from
  // there.
  if (!io_) av_free(buffer);
  format_ = avformat_alloc_context();
  if (!frame_ || !packet_ || !io_ || !format_) return "out of memory";
  // A demuxer that may seek reads every part of the header, at the end of the bytes too.
  if (growing) io_->seekable = 0;
  format_->pb = io_;
  format_->flags |= AVFMT_FLAG_CUSTOM_IO;
  format_->io_open = refuseOpen;
  format_->interrupt_callback.callback = io.interrupted;
  format_->interrupt_callback.opaque = io.opaque;

  AVDictionary* options = nullptr;
  av_dict_set(&options, "format_whitelist", kContainers, 0);
  av_dict_set(&options, "codec_whitelist", kCodecs, 0);
  av_dict_set(&options, "protocol_whitelist", "none", 0);
  // No address: the bytes come only through the I/O context.
  int rc = avformat_open_input(&format_, nullptr, nullptr, &options);
  av_dict_free(&options);
  if (rc < 0) return "not a known container (" + errorText(rc) + ")";
  rc = avformat_find_stream_info(format_, nullptr);
  if (rc < 0) return "damaged stream (" + errorText(rc) + ")";
  // Seeking was off only for probing growing bytes; seek() needs it from here on.
  io_->seekable = AVIO_SEEKABLE_NORMAL;

  // A cover image in a sound file also counts as a video stream for the library, so it is turned
  // away by its disposition.
  videoStream_ = av_find_best_stream(format_, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
  if (videoStream_ < 0 ||
      (format_->streams[videoStream_]->disposition & AV_DISPOSITION_ATTACHED_PIC) != 0)
    return "no video stream";
  const AVStream* vs = format_->streams[videoStream_];
  const int width = vs->codecpar->width, height = vs->codecpar->height;
  if (width <= 0 || height <= 0) return "the video has no picture size";
  if (width > kMaxSide || height > kMaxSide)
    return "picture of " + std::to_string(width) + " x " + std::to_string(height) +
           " larger than " + std::to_string(kMaxSide) + " x " + std::to_string(kMaxSide);
  std::string why;
  video_ = openDecoder(vs, 2, &why);
  if (!video_) return "video: " + why;

  info_.width = width;
  info_.height = height;
  // The average rate is preferred. A rate of 25/1 gives 0.04 seconds a picture; the clamp keeps
  // odd rates between 1/240 and 1 second. If neither rate is usable, the default stays.
  for (AVRational rate : {vs->avg_frame_rate, vs->r_frame_rate}) {
    if (rate.num > 0 && rate.den > 0) {
      info_.frameSeconds = std::clamp(av_q2d(av_inv_q(rate)), 1.0 / 240, 1.0);
      break;
    }
  }
  // Containers may start at a time other than 0. A start_time of 1400000 microseconds gives 1.4,
  // which seconds() subtracts so that playback begins near 0.
  origin_ = format_->start_time != AV_NOPTS_VALUE
                ? static_cast<double>(format_->start_time) / AV_TIME_BASE
                : 0;
  if (format_->duration != AV_NOPTS_VALUE && format_->duration > 0)
    info_.length = static_cast<double>(format_->duration) / AV_TIME_BASE;
  if (vs->duration != AV_NOPTS_VALUE && vs->duration > 0)
    info_.pictureLength = static_cast<double>(vs->duration) * av_q2d(vs->time_base);
  if (format_->bit_rate > 0) {
    info_.bitRate = static_cast<double>(format_->bit_rate);
  } else {
    // Bytes still coming have no size to divide by the length: the streams' own rates then.
    for (unsigned i = 0; i < format_->nb_streams; ++i) {
      const AVCodecParameters* p = format_->streams[i]->codecpar;
      if (p->codec_type != AVMEDIA_TYPE_VIDEO && p->codec_type != AVMEDIA_TYPE_AUDIO) continue;
      const auto rate = static_cast<double>(p->bit_rate);
      // One stream of unknown rate would make the sum too low, so the total goes back to 0
      // instead.
      if (rate <= 0) {
        info_.bitRate = 0;
        break;
      }
      info_.bitRate += rate;
    }
  }

  if (audioRate > 0) {
    // Sound is optional: a failure anywhere in this block leaves the video playing silently, and
    // `why` is not reported.
    audioStream_ = av_find_best_stream(format_, AVMEDIA_TYPE_AUDIO, -1, videoStream_, nullptr, 0);
    if (audioStream_ >= 0) audio_ = openDecoder(format_->streams[audioStream_], 1, &why);
    if (audio_) {
      // Some streams give only a channel count. The resampler needs a real layout, so the usual
      // one for that count is used.
      AVChannelLayout in{};
      if (audio_->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC || audio_->ch_layout.nb_channels <= 0)
        av_channel_layout_default(&in, std::max(1, audio_->ch_layout.nb_channels));
      else
        av_channel_layout_copy(&in, &audio_->ch_layout);
      AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
      if (swr_alloc_set_opts2(&resampler_, &stereo, AV_SAMPLE_FMT_S16, audioRate, &in,
                              audio_->sample_fmt, audio_->sample_rate, 0, nullptr) < 0 ||
          swr_init(resampler_) < 0) {
        swr_free(&resampler_);
      }
      av_channel_layout_uninit(&in);
    }
    // Decoder and stream index are dropped together with the resampler, so step() ignores sound
    // packets and the stream is discarded below.
    if (!resampler_) {
      avcodec_free_context(&audio_);
      audioStream_ = -1;
    }
  }
  audioRate_ = audioRate;
  info_.sound = resampler_ != nullptr;
  // The demuxer then drops packets of unused streams itself, and step() does not see them.
  for (unsigned i = 0; i < format_->nb_streams; ++i) {
    if (static_cast<int>(i) != videoStream_ && static_cast<int>(i) != audioStream_)
      format_->streams[i]->discard = AVDISCARD_ALL;
  }
  return {};
}

// Turns a timestamp in the stream's units into seconds from the start: 216000 at 1/90000 is 2.4,
// less an origin of 1.4 gives 1.0.
double AvMedia::seconds(std::int64_t ts, int stream) const {
  return static_cast<double>(ts) * av_q2d(format_->streams[stream]->time_base) - origin_;
}

// Does one unit of work. `why` is set only for DAMAGED. Once draining has begun, every later call
// answers END until a seek.
AvMedia::Step AvMedia::step(Output& out, std::string* why) {
  if (draining_) return Step::END;
  // Kept packets come first as soon as there is room, before anything new is read.
  if (!parked_.empty() && out.roomForPicture())
    return decodeParked(out) ? Step::MORE : Step::STOPPED;
  const int rc = av_read_frame(format_, packet_);
  // The caller's interrupt function asked to stop.
  if (rc == AVERROR_EXIT) return Step::STOPPED;
  // No bytes at the moment, which is not the end: the caller may simply step again.
  if (rc == AVERROR(EAGAIN)) return Step::MORE;
  if (rc < 0) {
    // The end, or bytes that cannot be read on: what is kept and what the decoders hold still
    // comes out.
    draining_ = true;
    // Here the kept packets are decoded without asking for room, since no later step would do it.
    while (!parked_.empty())
      if (!decodeParked(out)) return Step::STOPPED;
    // A null packet tells the decoder that no more input follows, so it releases the pictures it
    // held back for reordering.
    if (!decode(video_, nullptr, out)) return Step::STOPPED;
    if (audio_ && !decode(audio_, nullptr, out)) return Step::STOPPED;
    if (rc == AVERROR_EOF) return Step::END;
    *why = "damaged or truncated data (" + errorText(rc) + ")";
    return Step::DAMAGED;
  }
  bool go = true;
  if (packet_->stream_index == videoStream_) {
    // Behind packets kept already, or while the pictures wait: kept for later, so reading goes
    // on to the sound (once the kept ones reach their cap, the decoder waits instead).
    if ((!parked_.empty() || !out.roomForPicture()) && parkedBytes_ < kMaxParkedBytes) {
      // If this allocation fails, the packet is decoded right away below instead of being lost.
      AVPacket* kept = av_packet_alloc();
      if (kept) {
        // Moves the data and leaves packet_ blank, so this path needs no unref.
        av_packet_move_ref(kept, packet_);
        parkedBytes_ += static_cast<std::size_t>(std::max(0, kept->size));
        parked_.push_back(kept);
        return Step::MORE;
      }
    }
    while (go && !parked_.empty()) go = decodeParked(out);
    if (go) go = decode(video_, packet_, out);
  } else if (audio_ && packet_->stream_index == audioStream_) {
    go = decode(audio_, packet_, out);
  }
  av_packet_unref(packet_);
  return go ? Step::MORE : Step::STOPPED;
}

// Takes the oldest kept packet off the queue and its size off the total before decoding, and frees
// it whatever the result. The queue must not be empty.
bool AvMedia::decodeParked(Output& out) {
  AVPacket* kept = parked_.front();
  parked_.pop_front();
  parkedBytes_ -= static_cast<std::size_t>(std::max(0, kept->size));
  const bool go = decode(video_, kept, out);
  av_packet_free(&kept);
  return go;
}

void AvMedia::dropParked() {
  for (AVPacket* kept : parked_) av_packet_free(&kept);
  parked_.clear();
  parkedBytes_ = 0;
}

namespace {
void count(std::atomic<std::int64_t>& total, std::chrono::steady_clock::time_point since) {
  total +=
      std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - since)
          .count();
}
}  // namespace

// Sends one packet, or null to drain, and hands on every frame that comes out. False means only
// that the Output wants to stop; decoding errors do not show here.
bool AvMedia::decode(AVCodecContext* codec, const AVPacket* packet, Output& out) {
  // Only video work is measured.
  const bool timed = codec == video_;
  auto started = std::chrono::steady_clock::now();
  // A packet the decoder refuses is skipped; the stream goes on.
  if (avcodec_send_packet(codec, packet) < 0 && packet) {
    if (timed) count(work_.nanoseconds, started);
    return true;
  }
  while (avcodec_receive_frame(codec, frame_) >= 0) {
    if (timed) count(work_.nanoseconds, started);
    const bool go = codec == video_ ? emitPicture(frame_, out) : emitSound(frame_, out);
    av_frame_unref(frame_);
    if (!go) return false;
    // The clock restarts after the frame was handed on, so time spent waiting in the Output is not
    // counted as work. emitPicture() adds its conversion time itself.
    started = std::chrono::steady_clock::now();
  }
  if (timed) count(work_.nanoseconds, started);
  return true;
}

// Converts one decoded frame and hands it on. A frame that cannot be used is skipped with true, so
// the stream continues.
bool AvMedia::emitPicture(const AVFrame* frame, Output& out) {
  const std::int64_t ts =
      frame->best_effort_timestamp != AV_NOPTS_VALUE ? frame->best_effort_timestamp : frame->pts;
  const double pts = ts != AV_NOPTS_VALUE ? seconds(ts, videoStream_) : 0;
  if (!std::isfinite(pts)) return true;
  if (skipTo_ >= 0) {
    // Drops frames that end by the target. At 0.04 seconds a frame and a seek to 1.01, the frame
    // at 0.96 ends at 1.00 and is dropped; the one at 1.00 ends at 1.04, so it is shown and ends
    // the skipping.
    if (pts + info_.frameSeconds <= skipTo_ + kSameTime) return true;  // before the seek's frame
    skipTo_ = -1;
  }
  if (frame->width <= 0 || frame->height <= 0 || frame->width > kMaxSide ||
      frame->height > kMaxSide)
    return true;
  const auto format = static_cast<AVPixelFormat>(frame->format);
  // A stream may change its size on the way; the picture keeps the first (or the size asked).
  auto [width, height] = out.pictureSize();
  // The asked size is never enlarged past the video's own. The upper limits are at least 1,
  // because open() refused empty sizes.
  width = std::clamp(width, 1, info_.width);
  height = std::clamp(height, 1, info_.height);
  // Scaled down in the same pass, with a filter that averages what it leaves out.
  scaler_ = sws_getCachedContext(scaler_, frame->width, frame->height, format, width, height,
                                 AV_PIX_FMT_RGB32, width == info_.width ? SWS_BILINEAR : SWS_AREA,
                                 nullptr, nullptr, nullptr);
  // The cached context is reused while sizes and format stay the same, and replaced when they
  // change.
  if (!scaler_) return true;
  std::shared_ptr<BitmapData> picture = out.pictureBuffer(width, height);
  cairo_surface_t* surface = picture ? picture->surface() : nullptr;
  if (!surface) return true;
  const auto started = std::chrono::steady_clock::now();
  // Cairo requires pending drawing to be finished before its pixels are accessed directly.
  cairo_surface_flush(surface);
  unsigned char* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  std::uint8_t* planes[4] = {data, nullptr, nullptr, nullptr};
  const int strides[4] = {stride, 0, 0, 0};
  sws_scale(scaler_, frame->data, frame->linesize, 0, frame->height, planes, strides);
  // The picture is opaque, whatever alpha the source had or the conversion made of it (a
  // palette's, say), so the pixels are valid premultiplied ones.
  for (int y = 0; y < height; ++y) {
    // Rows are found by the stride in bytes, which may be more than four times the width.
    auto* row = reinterpret_cast<std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
    // The alpha is the top byte of each pixel: 0x00112233 becomes 0xFF112233.
    for (int x = 0; x < width; ++x) row[x] |= 0xFF000000u;
  }
  ++work_.pictures;
  count(work_.nanoseconds, started);
  return out.picture(pts, info_.frameSeconds, std::move(picture));
}

bool AvMedia::emitSound(const AVFrame* frame, Output& out) {
  // The resampler was set up for the decoder's rate and sample format, so frames that differ are
  // skipped.
  if (!resampler_ || frame->nb_samples <= 0 || frame->sample_rate != audio_->sample_rate ||
      frame->format != audio_->sample_fmt)
    return true;
  const std::int64_t ts =
      frame->best_effort_timestamp != AV_NOPTS_VALUE ? frame->best_effort_timestamp : frame->pts;
  // A frame without a timestamp is taken to follow directly on the previous one.
  const double pts = ts != AV_NOPTS_VALUE ? seconds(ts, audioStream_) : nextSound_;
  if (!std::isfinite(pts)) return true;
  const double end = pts + static_cast<double>(frame->nb_samples) / frame->sample_rate;
  nextSound_ = end;
  if (soundSkipTo_ >= 0) {
    // Sound is dropped by whole frames. After a seek to 1.0, a frame from 0.99 to 1.01 is kept
    // entire, so the first sound may start slightly before the target.
    if (end <= soundSkipTo_) return true;
    soundSkipTo_ = -1;
  }
  // An upper bound in samples per channel, including what the resampler still holds from earlier
  // frames.
  const int room = swr_get_out_samples(resampler_, frame->nb_samples);
  if (room <= 0) return true;
  // Two values for each sample time, left and right interleaved. The resize below cuts the list to
  // what was really made.
  std::vector<std::int16_t> samples(static_cast<std::size_t>(room) * 2);
  std::uint8_t* planes[1] = {reinterpret_cast<std::uint8_t*>(samples.data())};
  const int made =
      swr_convert(resampler_, planes, room, const_cast<const std::uint8_t**>(frame->extended_data),
                  frame->nb_samples);
  if (made <= 0) return true;
  samples.resize(static_cast<std::size_t>(made) * 2);
  return out.sound(pts, std::move(samples));
}

// Moves to the given time; negative values and NaN count as 0. Pictures and sound up to the target
// are decoded but not handed on.
void AvMedia::seek(double seconds) {
  const double at = (std::max(0.0, seconds) + origin_) * AV_TIME_BASE;
  // Kept within range before the conversion, since a double too large for the integer type has no
  // defined result. A seek to 2.5 with an origin of 1.4 gives 3900000.
  const auto ts = static_cast<std::int64_t>(
      std::clamp(at, 0.0, static_cast<double>(std::numeric_limits<std::int64_t>::max() / 2)));
  // The target is also the latest position allowed, so reading resumes at or before it and the
  // decoder can work its way up. If that fails, reading restarts at byte 0.
  if (avformat_seek_file(format_, -1, std::numeric_limits<std::int64_t>::min(), ts, ts, 0) < 0)
    av_seek_frame(format_, videoStream_, 0, AVSEEK_FLAG_BACKWARD | AVSEEK_FLAG_BYTE);
  dropParked();
  // The decoders still hold frames and references from the old position, which must not mix with
  // the new packets.
  avcodec_flush_buffers(video_);
  if (audio_) avcodec_flush_buffers(audio_);
  // Initialising again empties the resampler of samples from the old position.
  if (resampler_) swr_init(resampler_);
  skipTo_ = soundSkipTo_ = std::max(0.0, seconds);
  // Allows stepping again after the end was reached.
  draining_ = false;
}

}  // namespace runtime
