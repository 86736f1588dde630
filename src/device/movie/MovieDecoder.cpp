// The movie module: any container and codec the system's video libraries decode, as
// RGB565 pictures on a frame clock, with its sound track as 44.1 kHz stereo; and the
// writer of small movies (MovieEncoder.cpp).
#include "device/OrlithMovieCodecs.h"
#include "device/movie/MovieEncoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cstring>

namespace {

constexpr int kIoBufferBytes = 32768;
// Sound decoded ahead of the clock, in ticks of a second: enough for a sound card's
// buffer, little enough to keep memory flat.
constexpr uint64_t kSoundLeadDivisor = 2;

// The sound rates files really use lie well inside these. A header claiming more would
// have the resampler build a filter of millions of taps (seconds of work for a few
// samples); one claiming less, tens of thousands of samples out for each one in. Sound
// at such a rate is left out and the movie plays silent.
constexpr int kLowestSoundRate = 1000;
constexpr int kHighestSoundRate = 384000;

bool SoundRateUsable(int rate) { return rate >= kLowestSoundRate && rate <= kHighestSoundRate; }

// The libraries' own chatter stays off standard error; failures reach us as codes.
void QuietLibraries() {
  static const bool quiet = [] {
    av_log_set_level(AV_LOG_QUIET);
    return true;
  }();
  (void)quiet;
}

std::string ErrorText(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, text, sizeof text);
  return text;
}

// One demuxer with one decoder: the video and the sound each have their own, reading
// the same source, so that however a file interleaves its streams neither has to
// hold the other's data while it waits.
class TStreamReader {
public:
  TStreamReader(std::shared_ptr<TOrlithMovieSource> source, AVMediaType type)
      : m_source(std::move(source)) {
    QuietLibraries();
    m_format = avformat_alloc_context();
    uint8_t* buffer = static_cast<uint8_t*>(av_malloc(kIoBufferBytes));
    m_io = avio_alloc_context(buffer, kIoBufferBytes, 0, this, &ReadPacket, nullptr, &Seek);
    m_packet = av_packet_alloc();
    m_frame = av_frame_alloc();
    if (!m_format || !buffer || !m_io || !m_packet || !m_frame) {
      if (!m_io) av_free(buffer);
      Free();
      throw std::bad_alloc();
    }
    m_format->pb = m_io;
    m_format->flags |= AVFMT_FLAG_CUSTOM_IO;
    // A movie is one file: a playlist or a list of parts naming others is not followed.
    m_format->io_open = [](AVFormatContext*, AVIOContext**, const char*, int, AVDictionary**) {
      return AVERROR(EPERM);
    };
    AVFormatContext* format = m_format;
    int result = avformat_open_input(&format, nullptr, nullptr, nullptr);
    if (result < 0) {
      m_format = nullptr;  // Freed by the failed open.
      Fail(result);
    }
    if ((result = avformat_find_stream_info(m_format, nullptr)) < 0) Fail(result);
    const AVCodec* codec = nullptr;
    m_stream = av_find_best_stream(m_format, type, -1, -1, &codec, 0);
    if (m_stream < 0) {
      if (type == AVMEDIA_TYPE_VIDEO)
        Fail(m_stream,
             m_stream == AVERROR_STREAM_NOT_FOUND ? EOrlithMovieError::kNoVideo : nullptr);
      Free();
      return;  // No such stream: Present() says so.
    }
    for (unsigned i = 0; i < m_format->nb_streams; ++i)
      if (int(i) != m_stream) m_format->streams[i]->discard = AVDISCARD_ALL;
    const AVCodecParameters* parameters = m_format->streams[m_stream]->codecpar;
    if (type == AVMEDIA_TYPE_VIDEO &&
        (parameters->width > TOrlithMovie::kMaxSide || parameters->height > TOrlithMovie::kMaxSide))
      Fail(0, EOrlithMovieError::kTooLarge);
    if (!codec) Fail(AVERROR_DECODER_NOT_FOUND);
    m_codec = avcodec_alloc_context3(codec);
    if (!m_codec) Fail(AVERROR(ENOMEM));
    if ((result = avcodec_parameters_to_context(m_codec, parameters)) < 0) Fail(result);
    m_codec->thread_count = 1;  // The same pictures on every run, and a fair share of the machine.
    m_codec->max_pixels = int64_t(TOrlithMovie::kMaxSide) * TOrlithMovie::kMaxSide;
    m_codec->pkt_timebase = m_format->streams[m_stream]->time_base;
    if ((result = avcodec_open2(m_codec, codec, nullptr)) < 0) Fail(result);
  }
  ~TStreamReader() { Free(); }
  TStreamReader(const TStreamReader&) = delete;
  TStreamReader& operator=(const TStreamReader&) = delete;

  bool Present() const { return m_codec != nullptr; }
  const AVStream& Stream() const { return *m_format->streams[m_stream]; }
  const AVCodecContext& Codec() const { return *m_codec; }

  // The next decoded frame in Frame(); false at the end of the stream. Packets the
  // decoder refuses are skipped: one damaged frame does not end the movie.
  bool Next() {
    if (m_ended) return false;
    for (;;) {
      const int received = avcodec_receive_frame(m_codec, m_frame);
      if (received == 0) return true;
      if (received != AVERROR(EAGAIN) || m_draining) break;
      if (av_read_frame(m_format, m_packet) < 0) {
        avcodec_send_packet(m_codec, nullptr);
        m_draining = true;
        continue;
      }
      if (m_packet->stream_index == m_stream) avcodec_send_packet(m_codec, m_packet);
      av_packet_unref(m_packet);
    }
    m_ended = true;
    return false;
  }
  AVFrame* Frame() { return m_frame; }

private:
  [[noreturn]] void Fail(int code, const char* reason = nullptr) {
    Free();
    throw EOrlithMovieError(reason ? reason : ErrorText(code));
  }
  void Free() {
    avcodec_free_context(&m_codec);
    avformat_close_input(&m_format);
    if (m_io) av_freep(&m_io->buffer);
    avio_context_free(&m_io);
    av_packet_free(&m_packet);
    av_frame_free(&m_frame);
  }

  static int ReadPacket(void* opaque, uint8_t* buffer, int size) {
    auto& self = *static_cast<TStreamReader*>(opaque);
    const size_t got = self.m_source->Read(self.m_position, buffer, size_t(std::max(size, 0)));
    if (got == 0) return AVERROR_EOF;
    self.m_position += got;
    return int(got);
  }
  static int64_t Seek(void* opaque, int64_t offset, int whence) {
    auto& self = *static_cast<TStreamReader*>(opaque);
    const int64_t size = int64_t(self.m_source->Size());
    switch (whence & ~AVSEEK_FORCE) {
    case AVSEEK_SIZE: return size;
    case SEEK_SET: break;
    case SEEK_CUR: offset += int64_t(self.m_position); break;
    case SEEK_END: offset += size; break;
    default: return AVERROR(EINVAL);
    }
    if (offset < 0) return AVERROR(EINVAL);
    self.m_position = uint64_t(offset);
    return offset;
  }

  std::shared_ptr<TOrlithMovieSource> m_source;
  uint64_t m_position = 0;
  AVFormatContext* m_format = nullptr;
  AVIOContext* m_io = nullptr;
  AVCodecContext* m_codec = nullptr;
  AVPacket* m_packet = nullptr;
  AVFrame* m_frame = nullptr;
  int m_stream = -1;
  bool m_draining = false;
  bool m_ended = false;
};

// Ticks of a clock of fps ticks a second until `value` units of `base` have passed,
// rounded up: a picture shows from the first tick at or after its time.
uint64_t TicksUntil(int64_t value, AVRational base, int fps) {
  if (value <= 0 || base.num <= 0 || base.den <= 0) return 0;
  return uint64_t(av_rescale_rnd(value, int64_t(base.num) * fps, base.den,
                                 AVRounding(AV_ROUND_UP | AV_ROUND_PASS_MINMAX)));
}

// An open movie: its readers, the picture shown and the sound handed on so far.
class TMovieState final : public TOrlithMovieDecoder {
public:
  static constexpr int kMaxSide = TOrlithMovie::kMaxSide;
  static constexpr int kSampleRate = TOrlithMovie::kSampleRate;

  TStreamReader Video;
  std::unique_ptr<TStreamReader> Sound;
  int m_width = 0, m_height = 0;
  AVRational TimeBase{0, 1};
  int64_t StartTime = 0;
  bool HaveStart = false;
  int64_t FrameDuration = 0;  // In TimeBase units, from the stream's frame rate; 0 when unknown.

  // The picture: the frame last made current and, decoded ahead, the one after it.
  struct TFrameFree {
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
  };
  std::unique_ptr<AVFrame, TFrameFree> ShownFrame{av_frame_alloc()};
  AVFrame* Shown = ShownFrame.get();
  bool ShownChanged = false;
  bool HaveNext = false;
  bool Decoded = false;
  int64_t NextTime = 0;  // The next frame's time, from StartTime.
  int64_t VideoEnd = 0;  // Where the latest decoded frame ends, from StartTime.
  bool VideoDone = false;
  SwsContext* Scaler = nullptr;
  std::vector<uint8_t>
      Rgb;  // The shown frame as blue, green, red, unused, on its way to the picture.
  std::vector<uint16_t> m_picture;

  SwrContext* Resampler = nullptr;
  AVChannelLayout ResamplerLayout{};
  int ResamplerFormat = -1, ResamplerRate = 0;
  bool Mono = false;
  std::vector<int16_t> SoundBlock;
  uint64_t SoundFrames = 0;  // Stereo frames handed on so far.
  bool SoundDone = false;

  explicit TMovieState(const std::shared_ptr<TOrlithMovieSource>& source)
      : Video(source, AVMEDIA_TYPE_VIDEO) {
    // A sound track that cannot be decoded leaves the movie silent.
    try {
      Sound = std::make_unique<TStreamReader>(source, AVMEDIA_TYPE_AUDIO);
      if (!Sound->Present()) Sound.reset();
      // A rate the header does not give yet is checked on each decoded frame instead.
      else if (Sound->Codec().sample_rate > 0 && !SoundRateUsable(Sound->Codec().sample_rate))
        Sound.reset();
    } catch (const EOrlithMovieError&) {}
    if (!Shown) throw std::bad_alloc();
    m_width = Video.Codec().width;
    m_height = Video.Codec().height;
    if (m_width <= 0 || m_height <= 0) throw EOrlithMovieError(ErrorText(AVERROR_INVALIDDATA));
    if (m_width > kMaxSide || m_height > kMaxSide)
      throw EOrlithMovieError(EOrlithMovieError::kTooLarge);
    m_picture.assign(size_t(m_width) * size_t(m_height), 0);
    TimeBase = Video.Stream().time_base;
    if (Video.Stream().start_time != AV_NOPTS_VALUE) {
      StartTime = Video.Stream().start_time;
      HaveStart = true;
    }
    AVRational rate = Video.Stream().avg_frame_rate;
    if (rate.num <= 0 || rate.den <= 0) rate = Video.Stream().r_frame_rate;
    if (rate.num > 0 && rate.den > 0 && TimeBase.num > 0)
      FrameDuration = av_rescale_q(1, av_inv_q(rate), TimeBase);
    SoundDone = !Sound;
  }
  ~TMovieState() override {
    sws_freeContext(Scaler);
    swr_free(&Resampler);
    av_channel_layout_uninit(&ResamplerLayout);
  }

  // Decodes the frame after the shown one; false at the end of the pictures.
  bool DecodeNext() {
    if (!Video.Next()) return false;
    const AVFrame* frame = Video.Frame();
    int64_t time = VideoEnd;  // Without a time stamp, right after the last picture.
    if (frame->best_effort_timestamp != AV_NOPTS_VALUE) {
      if (!HaveStart) {
        StartTime = frame->best_effort_timestamp;
        HaveStart = true;
      }
      time = frame->best_effort_timestamp - StartTime;
    }
    // Times never run backwards: a frame stamped earlier than the one before it shows
    // as soon as that one.
    NextTime = std::max(time, Decoded ? NextTime : int64_t(0));
    Decoded = true;
    int64_t duration = frame->pkt_duration > 0 ? frame->pkt_duration : FrameDuration;
    if (duration <= 0) duration = 1;
    VideoEnd = std::max(VideoEnd, NextTime + duration);
    return true;
  }

  void AdvancePicture(uint64_t tick, int fps) {
    while (!VideoDone) {
      if (!HaveNext) {
        HaveNext = DecodeNext();
        if (!HaveNext) {
          VideoDone = true;
          break;
        }
      }
      if (TicksUntil(NextTime, TimeBase, fps) > tick) break;
      av_frame_unref(Shown);
      av_frame_move_ref(Shown, Video.Frame());
      HaveNext = false;
      ShownChanged = true;
    }
    if (ShownChanged) ConvertShown();
    ShownChanged = false;
  }

  // Through 8-bit RGB, which the scaler reaches exactly from palette and RGB pictures,
  // then to RGB565 by dropping the low bits, as the board's own colours are made.
  void ConvertShown() {
    const AVFrame& frame = *Shown;
    if (frame.width <= 0 || frame.height <= 0 || frame.width > kMaxSide ||
        frame.height > kMaxSide || frame.format < 0)
      return;  // Keeps the last picture.
    Scaler = sws_getCachedContext(
        Scaler, frame.width, frame.height, AVPixelFormat(frame.format), m_width, m_height,
        AV_PIX_FMT_BGR0, SWS_POINT | SWS_ACCURATE_RND | SWS_BITEXACT, nullptr, nullptr, nullptr);
    if (!Scaler) return;
    Rgb.resize(m_picture.size() * 4);
    uint8_t* planes[4] = {Rgb.data(), nullptr, nullptr, nullptr};
    const int strides[4] = {m_width * 4, 0, 0, 0};
    if (sws_scale(Scaler, frame.data, frame.linesize, 0, frame.height, planes, strides) <= 0)
      return;
    for (size_t i = 0; i < m_picture.size(); ++i) {
      const uint8_t* bgr = Rgb.data() + 4 * i;
      m_picture[i] = uint16_t((bgr[2] >> 3) << 11 | (bgr[1] >> 2) << 5 | (bgr[0] >> 3));
    }
  }

  bool ResamplerFits(const AVFrame& frame) const {
    return Resampler && frame.format == ResamplerFormat && frame.sample_rate == ResamplerRate &&
           av_channel_layout_compare(&frame.ch_layout, &ResamplerLayout) == 0;
  }

  // False when the frame's form cannot be converted (it is then left out).
  bool PrepareResampler(const AVFrame& frame) {
    if (ResamplerFits(frame)) return true;
    swr_free(&Resampler);
    av_channel_layout_uninit(&ResamplerLayout);
    if (!SoundRateUsable(frame.sample_rate) || frame.ch_layout.nb_channels <= 0) return false;
    AVChannelLayout in{};
    if (frame.ch_layout.order == AV_CHANNEL_ORDER_UNSPEC)
      av_channel_layout_default(&in, frame.ch_layout.nb_channels);
    else if (av_channel_layout_copy(&in, &frame.ch_layout) < 0) return false;
    // Mono stays mono here and goes to both sides at its full level afterwards, as the
    // mixer plays mono sounds (the resampler would lower it by 3 dB).
    Mono = in.nb_channels == 1;
    AVChannelLayout out{};
    av_channel_layout_default(&out, Mono ? 1 : 2);
    const int result =
        swr_alloc_set_opts2(&Resampler, &out, AV_SAMPLE_FMT_S16, kSampleRate, &in,
                            AVSampleFormat(frame.format), frame.sample_rate, 0, nullptr);
    av_channel_layout_uninit(&in);
    if (result < 0 || swr_init(Resampler) < 0) {
      swr_free(&Resampler);
      return false;
    }
    av_channel_layout_copy(&ResamplerLayout, &frame.ch_layout);
    ResamplerFormat = frame.format;
    ResamplerRate = frame.sample_rate;
    return true;
  }

  // Converts `frame` (null: what the resampler still holds) and hands it on.
  void Resample(const AVFrame* frame, const TMovieSoundSink& sink) {
    if (!Resampler) return;
    const int inFrames = frame ? frame->nb_samples : 0;
    const int room = swr_get_out_samples(Resampler, inFrames);
    if (room <= 0) return;
    SoundBlock.resize(size_t(room) * 2);
    uint8_t* out[1] = {reinterpret_cast<uint8_t*>(SoundBlock.data())};
    const int made =
        swr_convert(Resampler, out, room,
                    frame ? const_cast<const uint8_t**>(frame->extended_data) : nullptr, inFrames);
    if (made <= 0) return;
    if (Mono)
      for (int i = made - 1; i >= 0; --i)
        SoundBlock[2 * size_t(i) + 1] = SoundBlock[2 * size_t(i)] = SoundBlock[size_t(i)];
    SoundFrames += uint64_t(made);
    if (sink) sink(std::span<const int16_t>(SoundBlock.data(), size_t(made) * 2));
  }

  void AdvanceSound(uint64_t tick, int fps, const TMovieSoundSink& sink) {
    const uint64_t lead = uint64_t(fps) / kSoundLeadDivisor + 1;
    const uint64_t until =
        uint64_t(av_rescale_rnd(int64_t(tick + lead), kSampleRate, fps, AV_ROUND_UP));
    while (!SoundDone && SoundFrames < until) {
      if (!Sound->Next()) {
        Resample(nullptr, sink);
        SoundDone = true;
        break;
      }
      const AVFrame& frame = *Sound->Frame();
      if (frame.nb_samples > 0 && PrepareResampler(frame)) Resample(&frame, sink);
    }
  }

  int Width() const override { return m_width; }
  int Height() const override { return m_height; }
  bool HasSound() const override { return Sound != nullptr; }
  const std::vector<uint16_t>& Picture() const override { return m_picture; }
  bool AdvanceTo(uint64_t tick, int framesPerSecond, const TMovieSoundSink& sound) override {
    const int fps = std::max(framesPerSecond, 1);
    AdvancePicture(tick, fps);
    AdvanceSound(tick, fps, sound);
    if (!VideoDone || !SoundDone) return true;
    const uint64_t pictureEnd = TicksUntil(VideoEnd, TimeBase, fps);
    const uint64_t soundEnd = TicksUntil(int64_t(SoundFrames), AVRational{1, kSampleRate}, fps);
    return tick < std::max(pictureEnd, soundEnd);
  }
};

class TFfmpegCodecs final : public TOrlithMovieCodecs {
public:
  std::unique_ptr<TOrlithMovieDecoder> Open(
      std::shared_ptr<TOrlithMovieSource> source) const override {
    return std::make_unique<TMovieState>(source);
  }
  std::vector<uint8_t> Encode(const TMovieClip& clip,
                              const TMovieEncoding& encoding) const override {
    return EncodeWithLibraries(clip, encoding);
  }
};

}  // namespace

extern "C" __attribute__((visibility("default"))) const TOrlithMovieCodecs* TalmorMovieCodecs() {
  static const TFfmpegCodecs codecs;
  return &codecs;
}
