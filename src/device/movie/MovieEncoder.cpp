// Writing small movies with the system's video encoders, for the asset generator and
// the tests: the player's own pictures and sound in the forms games carry.
#include "device/movie/MovieEncoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cstring>
#include <string>

#include "device/OrlithMovie.h"

namespace {

// Size of the buffer handed to the libraries' I/O layer; they gather writes in it before calling
// TMemoryOutput::Write.
constexpr int kIoBufferBytes = 32768;
constexpr int kPcmFrameSamples = 1024;

// The libraries' own chatter stays off standard error; failures reach us as codes.
void QuietLibraries() {
  // A function-local static is initialised only once, so the log level is set on the first call
  // and later calls do nothing.
  static const bool quiet = [] {
    av_log_set_level(AV_LOG_QUIET);
    return true;
  }();
  (void)quiet;
}

// The libraries report failure as a negative code; this turns it into an EOrlithMovieError whose
// text is "what: " followed by the libraries' own message for that code.
void Check(int result, const char* what) {
  if (result >= 0) return;
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(result, text, sizeof text);
  throw EOrlithMovieError(std::string(what) + ": " + text);
}

// Wraps the allocators that report failure by returning null, so each set-up step either yields a
// pointer or throws.
template <typename T>
T* Need(T* pointer, const char* what) {
  if (!pointer) throw EOrlithMovieError(std::string(what) + ": cannot be made");
  return pointer;
}

// The output file in memory; the muxers seek back to complete their headers.
struct TMemoryOutput {
  std::vector<uint8_t> Bytes;
  size_t Position = 0;

  // Writes at Position rather than appending, so bytes rewritten after a seek back replace old
  // ones. Writing past the end grows the vector first: with 100 bytes held and Position 90, a
  // 20-byte write resizes to 110, copies at 90 and leaves Position at 110.
  static int Write(void* opaque, uint8_t* data, int size) {  // The library declares it writable.
    auto& self = *static_cast<TMemoryOutput*>(opaque);
    if (size <= 0) return 0;
    if (self.Bytes.size() < self.Position + size_t(size))
      self.Bytes.resize(self.Position + size_t(size));
    std::memcpy(self.Bytes.data() + self.Position, data, size_t(size));
    self.Position += size_t(size);
    return size;
  }
  // AVSEEK_FORCE is masked off, so forced seeks are handled like plain ones. AVSEEK_SIZE asks only
  // for the total length and moves nothing. Otherwise the offset is made absolute: at Position 10,
  // SEEK_CUR with -4 gives 6, and a result below zero is refused.
  static int64_t Seek(void* opaque, int64_t offset, int whence) {
    auto& self = *static_cast<TMemoryOutput*>(opaque);
    switch (whence & ~AVSEEK_FORCE) {
    case AVSEEK_SIZE: return int64_t(self.Bytes.size());
    case SEEK_SET: break;
    case SEEK_CUR: offset += int64_t(self.Position); break;
    case SEEK_END: offset += int64_t(self.Bytes.size()); break;
    default: return AVERROR(EINVAL);
    }
    if (offset < 0) return AVERROR(EINVAL);
    self.Position = size_t(offset);
    return offset;
  }
};

const char* VideoEncoderName(TMovieVideoCodec codec) {
  switch (codec) {
  case TMovieVideoCodec::Mpeg1: return "mpeg1video";
  case TMovieVideoCodec::Mjpeg: return "mjpeg";
  case TMovieVideoCodec::Cinepak: return "cinepak";
  case TMovieVideoCodec::MsVideo1: return "msvideo1";
  case TMovieVideoCodec::Raw: return "rawvideo";
  }
  return "";
}

const char* SoundEncoderName(TMovieSoundCodec codec) {
  switch (codec) {
  case TMovieSoundCodec::None: return "";
  case TMovieSoundCodec::Pcm16: return "pcm_s16le";
  case TMovieSoundCodec::Pcm8: return "pcm_u8";
  case TMovieSoundCodec::ImaAdpcm: return "adpcm_ima_wav";
  case TMovieSoundCodec::MsAdpcm: return "adpcm_ms";
  case TMovieSoundCodec::Mp2: return "mp2";
  }
  return "";
}

// Everything the writer allocates, freed together however it ends.
struct TWriter {
  TMemoryOutput Output;
  AVFormatContext* Format = nullptr;
  AVIOContext* Io = nullptr;
  AVCodecContext* Video = nullptr;
  AVCodecContext* Sound = nullptr;
  AVStream* VideoStream = nullptr;
  AVStream* SoundStream = nullptr;
  AVFrame* Frame = nullptr;
  AVPacket* Packet = nullptr;
  SwsContext* Scaler = nullptr;
  SwrContext* Resampler = nullptr;

  // The I/O context was attached as the format's custom pb, so it is released here on its own. Its
  // buffer is freed through Io->buffer because avio_context_free leaves the buffer to the caller.
  ~TWriter() {
    avcodec_free_context(&Video);
    avcodec_free_context(&Sound);
    av_frame_free(&Frame);
    av_packet_free(&Packet);
    sws_freeContext(Scaler);
    swr_free(&Resampler);
    avformat_free_context(Format);
    if (Io) av_freep(&Io->buffer);
    avio_context_free(&Io);
  }

  // Sends one frame (null: the end) and writes what the encoder gives back.
  void Encode(AVCodecContext* codec, AVStream* stream, const AVFrame* frame) {
    // A null frame puts the encoder into draining. The loop then collects packets until the
    // encoder needs more input (EAGAIN) or is fully drained (EOF).
    Check(avcodec_send_frame(codec, frame), "encode");
    for (;;) {
      const int result = avcodec_receive_packet(codec, Packet);
      if (result == AVERROR(EAGAIN) || result == AVERROR_EOF) return;
      Check(result, "encode");
      // Packets carry the encoder's time base, but the muxer may set a different stream time base
      // when the header is written, so timestamps are converted before writing.
      av_packet_rescale_ts(Packet, codec->time_base, stream->time_base);
      Packet->stream_index = stream->index;
      Check(av_interleaved_write_frame(Format, Packet), "write");
    }
  }
};

}  // namespace

std::vector<uint8_t> EncodeWithLibraries(const TMovieClip& clip, const TMovieEncoding& encoding) {
  QuietLibraries();
  TWriter w;
  // Any container other than Mpeg is written as AVI.
  const char* container = encoding.Container == TMovieContainer::Mpeg ? "mpeg" : "avi";
  Check(avformat_alloc_output_context2(&w.Format, nullptr, container, nullptr), "container");
  // Bit-exact mode keeps version strings out of the output, so the same clip gives the same bytes.
  w.Format->flags |= AVFMT_FLAG_BITEXACT;
  // Until avio_alloc_context succeeds, the buffer belongs to this function, and it is freed here
  // if that call fails. After that, the I/O context holds it and the destructor frees it.
  uint8_t* buffer = Need(static_cast<uint8_t*>(av_malloc(kIoBufferBytes)), "buffer");
  w.Io = avio_alloc_context(buffer, kIoBufferBytes, 1, &w.Output, nullptr, &TMemoryOutput::Write,
                            &TMemoryOutput::Seek);
  if (!w.Io) av_free(buffer);
  Need(w.Io, "output");
  // Marking the output seekable lets the muxers go back through TMemoryOutput::Seek and fill in
  // sizes in headers they wrote earlier.
  w.Io->seekable = AVIO_SEEKABLE_NORMAL;
  w.Format->pb = w.Io;
  w.Frame = Need(av_frame_alloc(), "frame");
  w.Packet = Need(av_packet_alloc(), "packet");

  const AVCodec* videoCodec =
      Need(avcodec_find_encoder_by_name(VideoEncoderName(encoding.Video)), "video encoder");
  w.Video = Need(avcodec_alloc_context3(videoCodec), "video encoder");
  w.Video->width = clip.Width;
  w.Video->height = clip.Height;
  w.Video->time_base = AVRational{1, clip.FramesPerSecond};
  w.Video->framerate = AVRational{clip.FramesPerSecond, 1};
  // The encoder's first listed pixel format is used, with BGR24 when the encoder lists none.
  w.Video->pix_fmt = videoCodec->pix_fmts ? videoCodec->pix_fmts[0] : AV_PIX_FMT_BGR24;
  if (encoding.Video == TMovieVideoCodec::Raw) w.Video->pix_fmt = AV_PIX_FMT_BGR24;
  w.Video->thread_count = 1;
  w.Video->flags |= AV_CODEC_FLAG_BITEXACT;
  w.Video->gop_size = 12;
  w.Video->max_b_frames =
      0;  // Every frame in the order it shows, so a cut file keeps its first ones.
  w.Video->qmin = w.Video->qmax = 2;  // High quality: the tests look at pixels.
  w.Video->color_range = AVCOL_RANGE_JPEG;
  w.Video->strict_std_compliance = FF_COMPLIANCE_UNOFFICIAL;
  // Some containers want codec headers once in the stream parameters rather than in each packet.
  if (w.Format->oformat->flags & AVFMT_GLOBALHEADER) w.Video->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  // The video stream's parameters are copied only after the encoder is open, since opening fills
  // in fields the muxer needs.
  Check(avcodec_open2(w.Video, videoCodec, nullptr), "video encoder");
  w.VideoStream = Need(avformat_new_stream(w.Format, nullptr), "video stream");
  w.VideoStream->time_base = w.Video->time_base;
  Check(avcodec_parameters_from_context(w.VideoStream->codecpar, w.Video), "video stream");

  // Sound is written only when a codec is asked for and the clip gives a channel count and a rate
  // above zero.
  const bool withSound =
      encoding.Sound != TMovieSoundCodec::None && clip.Channels > 0 && clip.SampleRate > 0;
  AVChannelLayout layout{};
  // A valid layout is built even without sound, with one channel as the floor, because it is
  // released unconditionally at the end.
  av_channel_layout_default(&layout, clip.Channels > 0 ? clip.Channels : 1);
  if (withSound) {
    const AVCodec* soundCodec =
        Need(avcodec_find_encoder_by_name(SoundEncoderName(encoding.Sound)), "sound encoder");
    w.Sound = Need(avcodec_alloc_context3(soundCodec), "sound encoder");
    w.Sound->sample_rate = clip.SampleRate;
    // The encoder's first listed sample format is used, with interleaved 16-bit when it lists
    // none.
    w.Sound->sample_fmt = soundCodec->sample_fmts ? soundCodec->sample_fmts[0] : AV_SAMPLE_FMT_S16;
    Check(av_channel_layout_copy(&w.Sound->ch_layout, &layout), "sound encoder");
    w.Sound->time_base = AVRational{1, clip.SampleRate};
    w.Sound->bit_rate =
        encoding.Sound == TMovieSoundCodec::Mp2 ? 96000 : 0;  // Allowed at every MPEG audio rate.
    w.Sound->flags |= AV_CODEC_FLAG_BITEXACT;
    w.Sound->thread_count = 1;
    Check(avcodec_open2(w.Sound, soundCodec, nullptr), "sound encoder");
    w.SoundStream = Need(avformat_new_stream(w.Format, nullptr), "sound stream");
    w.SoundStream->time_base = w.Sound->time_base;
    Check(avcodec_parameters_from_context(w.SoundStream->codecpar, w.Sound), "sound stream");
    // Layout and rate match on both sides, so the resampler only changes the sample format, from
    // the clip's interleaved 16-bit samples to what the encoder takes.
    Check(swr_alloc_set_opts2(&w.Resampler, &layout, w.Sound->sample_fmt, clip.SampleRate, &layout,
                              AV_SAMPLE_FMT_S16, clip.SampleRate, 0, nullptr),
          "sound conversion");
    Check(swr_init(w.Resampler), "sound conversion");
  }
  // The header can only be written once every stream exists, and before any packet.
  Check(avformat_write_header(w.Format, nullptr), "header");

  // Source and target sizes are equal, so the scaler only converts RGB24 to the encoder's pixel
  // format. Point sampling and bit-exact flags keep the result repeatable.
  w.Scaler = Need(sws_getContext(clip.Width, clip.Height, AV_PIX_FMT_RGB24, clip.Width, clip.Height,
                                 w.Video->pix_fmt, SWS_POINT | SWS_ACCURATE_RND | SWS_BITEXACT,
                                 nullptr, nullptr, nullptr),
                  "picture conversion");
  std::vector<uint8_t> rgb(size_t(clip.Width) * size_t(clip.Height) * 3);
  const auto writePicture = [&](size_t index) {
    const std::vector<uint32_t>& pixels = clip.Frames[index];
    for (size_t i = 0; i < pixels.size() && 3 * i + 2 < rgb.size(); ++i) {
      // Pixels are packed as 0xRRGGBB and the top byte is ignored: 0x00FF8000 becomes 255, 128, 0.
      rgb[3 * i] = uint8_t(pixels[i] >> 16);
      rgb[3 * i + 1] = uint8_t(pixels[i] >> 8);
      rgb[3 * i + 2] = uint8_t(pixels[i]);
    }
    // av_frame_get_buffer needs a frame without buffers, and the encoder may still hold the
    // previous one, so each picture gets a fresh buffer.
    av_frame_unref(w.Frame);
    w.Frame->format = w.Video->pix_fmt;
    w.Frame->width = clip.Width;
    w.Frame->height = clip.Height;
    Check(av_frame_get_buffer(w.Frame, 0), "picture");
    const uint8_t* planes[1] = {rgb.data()};
    const int strides[1] = {clip.Width * 3};
    sws_scale(w.Scaler, planes, strides, 0, clip.Height, w.Frame->data, w.Frame->linesize);
    // With a time base of 1/FramesPerSecond, the frame index is the presentation time.
    w.Frame->pts = int64_t(index);
    w.Encode(w.Video, w.VideoStream, w.Frame);
  };

  // Sound holds interleaved samples, so this counts frames per channel: 88200 samples in 2
  // channels are 44100 frames.
  const int64_t soundFrames = clip.Channels > 0 ? int64_t(clip.Sound.size()) / clip.Channels : 0;
  // PCM encoders report a frame size of 0 and take any length, so they are fed in 1024-frame
  // blocks.
  const int blockFrames =
      w.Sound && w.Sound->frame_size > 0 ? w.Sound->frame_size : kPcmFrameSamples;
  int64_t soundDone = 0;
  const auto writeSound = [&] {
    // The encoders with fixed blocks get a last block padded with silence.
    const int count = int(std::min<int64_t>(blockFrames, soundFrames - soundDone));
    const bool fixed = !(w.Sound->codec->capabilities & AV_CODEC_CAP_VARIABLE_FRAME_SIZE) &&
                       w.Sound->frame_size > 0;
    std::vector<int16_t> block(size_t(fixed ? blockFrames : count) * size_t(clip.Channels), 0);
    std::copy_n(clip.Sound.begin() + std::ptrdiff_t(soundDone * clip.Channels),
                size_t(count) * size_t(clip.Channels), block.begin());
    av_frame_unref(w.Frame);
    w.Frame->format = w.Sound->sample_fmt;
    w.Frame->sample_rate = clip.SampleRate;
    w.Frame->nb_samples = int(block.size()) / clip.Channels;
    Check(av_channel_layout_copy(&w.Frame->ch_layout, &layout), "sound");
    Check(av_frame_get_buffer(w.Frame, 0), "sound");
    const uint8_t* in[1] = {reinterpret_cast<const uint8_t*>(block.data())};
    Check(swr_convert(w.Resampler, w.Frame->extended_data, w.Frame->nb_samples, in,
                      w.Frame->nb_samples),
          "sound");
    w.Frame->pts = soundDone;
    // Only the real frames are counted, so soundDone stops at exactly soundFrames and the loop
    // ends even after padding.
    soundDone += count;
    w.Encode(w.Sound, w.SoundStream, w.Frame);
  };

  // Pictures and sound in the order of their times, as a player reads them.
  size_t picture = 0;
  while (picture < clip.Frames.size() || (w.Sound && soundDone < soundFrames)) {
    const bool soundLeft = w.Sound && soundDone < soundFrames;
    // Times are compared by cross-multiplying, which needs no division. At 15 fps and 22050 Hz,
    // picture 1 (22050) waits while soundDone is 1024 (15360) and goes once it reaches 2048
    // (30720). On a tie the picture goes first.
    const bool pictureFirst =
        picture < clip.Frames.size() &&
        (!soundLeft || int64_t(picture) * clip.SampleRate <= soundDone * clip.FramesPerSecond);
    if (pictureFirst) writePicture(picture++);
    else writeSound();
  }
  // Draining both encoders writes the packets they still hold before the trailer.
  w.Encode(w.Video, w.VideoStream, nullptr);
  if (w.Sound) w.Encode(w.Sound, w.SoundStream, nullptr);
  av_channel_layout_uninit(&layout);
  // The trailer seeks back to complete the headers.
  Check(av_write_trailer(w.Format), "trailer");
  // Flushing moves bytes still held in the I/O buffer into Output.Bytes before they are returned.
  avio_flush(w.Io);
  return std::move(w.Output.Bytes);
}
