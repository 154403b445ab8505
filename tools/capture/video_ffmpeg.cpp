// The video through FFmpeg's libraries: libavformat muxes, libavcodec
// encodes, libswscale turns the RGBA back buffer into the encoder's YUV and
// libswresample the 16-bit mix into the audio encoder's samples (Opus takes
// 48 kHz only). The muxer writes through our own output file, so the video is
// a temporary file until it is finished, like every other output.

#include "tools/capture/video_file.h"

#include "tools/common/output_file.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/types.h>

namespace {

constexpr int framesPerSecond = 60;

// formatFor hands out references to the two constants below, and code further down tells them
// apart by address, so a Format must not be copied on its way there.
struct Format {
    const char* muxer;
    const char* name;
    const char* videoEncoder;
    const char* audioEncoder;
};
const Format webm{"webm", "WebM (VP9 + Opus)", "libvpx-vp9", "libopus"};
const Format mp4{"mp4", "MP4 (H.264 + AAC)", "libx264", "aac"};

// Text of the latest failure, shared by every VideoFile; videoProblem returns a pointer into it,
// which holds only until the next failure is recorded.
std::string problem;

bool hasEncoders(const Format& format) {
    return avcodec_find_encoder_by_name(format.videoEncoder) &&
           avcodec_find_encoder_by_name(format.audioEncoder) &&
           av_guess_format(format.muxer, nullptr, nullptr);
}

// Only text is lowered, so end must be given in lower case: a name ending in .MP4 matches ".mp4".
bool endsWith(const std::string& text, const char* end) {
    const std::size_t length = std::strlen(end);
    if (text.size() < length) {
        return false;
    }
    for (std::size_t i = 0; i < length; ++i) {
        const char c = text[text.size() - length + i];
        if ((c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c) != end[i]) {
            return false;
        }
    }
    return true;
}

const Format& formatFor(const std::string& path) {
    return endsWith(path, ".mp4") ? mp4 : webm;
}

std::string avText(int error) {
    char text[AV_ERROR_MAX_STRING_SIZE] = "";
    av_strerror(error, text, sizeof text);
    return text;
}

} // namespace

// Everything one video needs from openVideoFile to finishVideoFile or discardVideoFile. The
// pointers start null so that freeVideo can clear up a half-built one. The muxer's io keeps this
// object's address for its callbacks, so it must stay where it was allocated.
struct VideoFile {
    OutputFile file;
    AVIOContext* io = nullptr;
    AVFormatContext* muxer = nullptr;
    AVCodecContext* video = nullptr;
    AVCodecContext* audio = nullptr;
    AVStream* videoStream = nullptr;
    AVStream* audioStream = nullptr;
    AVFrame* picture = nullptr;
    AVFrame* sound = nullptr;
    AVPacket* packet = nullptr;
    SwsContext* scaler = nullptr;
    SwrContext* resampler = nullptr;
    AVAudioFifo* fifo = nullptr; // resampled sound waiting for a whole encoder frame
    std::int64_t framesWritten = 0;
    // Samples per channel taken from the fifo for encoding, at the encoder's rate; it is the next
    // sound frame's time stamp.
    std::int64_t samplesWritten = 0;
    int width = 0, height = 0; // of the video
    int sourceWidth = 0;       // of the pictures given
    bool failed = false;
};

namespace {

// Called by io when its buffer has to go out. A short write counts as a failure, and EIO stands in
// for an errno of 0, which would otherwise not come back as an error.
int writeBytes(void* opaque, std::uint8_t* bytes, int size) {
    auto* video = static_cast<VideoFile*>(opaque);
    if (std::fwrite(bytes, 1, static_cast<std::size_t>(size), video->file.stream) !=
        static_cast<std::size_t>(size)) {
        noteWriteError(&video->file);
        return AVERROR(errno ? errno : EIO);
    }
    return size;
}

std::int64_t seekBytes(void* opaque, std::int64_t offset, int whence) {
    std::FILE* stream = static_cast<VideoFile*>(opaque)->file.stream;
    // A question about the size, not a move: the position is put back after looking at the end, or
    // the next write would land in the wrong place.
    if (whence == AVSEEK_SIZE) {
        const off_t here = ftello(stream);
        if (here < 0 || fseeko(stream, 0, SEEK_END) != 0) {
            return -1;
        }
        const off_t size = ftello(stream);
        return fseeko(stream, here, SEEK_SET) == 0 ? size : -1;
    }
    return fseeko(stream, static_cast<off_t>(offset), whence & ~AVSEEK_FORCE) == 0 ? ftello(stream)
                                                                                   : -1;
}

// Returns false so that callers can record and return a failure in one expression. An error of 0
// means there is no FFmpeg code to explain. Setting failed makes appendVideoFrame refuse more
// frames and finishVideoFile throw the file away.
bool fail(VideoFile* video, const std::string& what, int error) {
    problem = error ? what + ": " + avText(error) : what;
    video->failed = true;
    return false;
}

// Leaves the output file alone: it must have been finished or discarded before, unless it never
// opened. The streams go with the muxer.
void freeVideo(VideoFile* video) {
    avcodec_free_context(&video->video);
    avcodec_free_context(&video->audio);
    av_frame_free(&video->picture);
    av_frame_free(&video->sound);
    av_packet_free(&video->packet);
    sws_freeContext(video->scaler);
    swr_free(&video->resampler);
    if (video->fifo) {
        av_audio_fifo_free(video->fifo);
    }
    if (video->muxer) {
        avformat_free_context(video->muxer);
    }
    if (video->io) {
        // avio_context_free does not free the buffer, and libavformat may have swapped it for
        // another, so it is taken from io and not from a pointer kept since openMuxer.
        av_freep(&video->io->buffer);
        avio_context_free(&video->io);
    }
    delete video;
}

// Sends frame (null: the end) and writes every packet it gives.
bool encode(VideoFile* video, AVCodecContext* encoder, AVStream* stream, AVFrame* frame) {
    int result = avcodec_send_frame(encoder, frame);
    if (result < 0) {
        return fail(video, "encoding", result);
    }
    // One frame in may give no packet or several out. EAGAIN means the encoder wants more input,
    // EOF that it is drained after a null frame; both end the loop as success.
    for (;;) {
        result = avcodec_receive_packet(encoder, video->packet);
        if (result == AVERROR(EAGAIN) || result == AVERROR_EOF) {
            return true;
        }
        if (result < 0) {
            return fail(video, "encoding", result);
        }
        // The encoder counts in its own time base, but writing the header may have changed the
        // stream's. Picture 30 at 1/60 is half a second, so 500 in a stream that counts
        // milliseconds.
        av_packet_rescale_ts(video->packet, encoder->time_base, stream->time_base);
        video->packet->stream_index = stream->index;
        // Holds packets back until sound and pictures can go out in time order, and takes over the
        // packet's data, leaving packet blank for the next round.
        result = av_interleaved_write_frame(video->muxer, video->packet);
        if (result < 0) {
            return fail(video, "writing", result);
        }
    }
}

AVCodecContext* openEncoder(VideoFile* video, const char* name, AVStream** stream) {
    const AVCodec* codec = avcodec_find_encoder_by_name(name);
    AVCodecContext* encoder = codec ? avcodec_alloc_context3(codec) : nullptr;
    *stream = encoder ? avformat_new_stream(video->muxer, nullptr) : nullptr;
    if (!*stream) {
        fail(video, std::string("no encoder ") + name, 0);
        avcodec_free_context(&encoder);
    }
    return encoder;
}

bool startEncoder(VideoFile* video, AVCodecContext* encoder, AVStream* stream,
                  AVDictionary** options) {
    if (video->muxer->oformat->flags & AVFMT_GLOBALHEADER) {
        // Has to be set before opening: such containers keep the codec headers once in the file
        // header, and the encoder makes them while it opens.
        encoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    }
    int result = avcodec_open2(encoder, encoder->codec, options);
    av_dict_free(options);
    if (result >= 0) {
        result = avcodec_parameters_from_context(stream->codecpar, encoder);
    }
    stream->time_base = encoder->time_base;
    return result >= 0 || fail(video, std::string("starting ") + encoder->codec->name, result);
}

// Quick settings: the capture is a preview of what the program shows, and a
// long run should not take many times its own length to encode.
bool openPictureEncoder(VideoFile* video, const Format& format) {
    video->video = openEncoder(video, format.videoEncoder, &video->videoStream);
    if (!video->video) {
        return false;
    }
    AVCodecContext* encoder = video->video;
    encoder->width = video->width;
    encoder->height = video->height;
    encoder->pix_fmt = AV_PIX_FMT_YUV420P;
    encoder->time_base = AVRational{1, framesPerSecond};
    encoder->framerate = AVRational{framesPerSecond, 1};
    encoder->gop_size = 2 * framesPerSecond;
    AVDictionary* options = nullptr;
    if (&format == &webm) {
        av_dict_set(&options, "deadline", "realtime", 0);
        av_dict_set(&options, "cpu-used", "8", 0);
        av_dict_set(&options, "row-mt", "1", 0);
        av_dict_set(&options, "crf", "32", 0);
        // With libvpx a bit rate of 0 makes crf a constant quality; otherwise the rate would cap
        // it.
        av_dict_set(&options, "b", "0", 0);
    } else {
        av_dict_set(&options, "preset", "veryfast", 0);
        av_dict_set(&options, "crf", "23", 0);
    }
    av_dict_set(&options, "threads", "4", 0);
    return startEncoder(video, encoder, video->videoStream, &options);
}

bool openSoundEncoder(VideoFile* video, const Format& format, int sampleRate) {
    video->audio = openEncoder(video, format.audioEncoder, &video->audioStream);
    if (!video->audio) {
        return false;
    }
    AVCodecContext* encoder = video->audio;
    const AVCodec* codec = encoder->codec;
    encoder->sample_fmt = codec->sample_fmts ? codec->sample_fmts[0] : AV_SAMPLE_FMT_FLTP;
    // The mix's own rate where the encoder takes it, else the one nearest above.
    int rate = 0;
    for (const int* r = codec->supported_samplerates; r && *r; ++r) {
        // With 48000, 24000 and 16000 on offer and a mix at 22050, 48000 is taken first because
        // rate is 0, 24000 replaces it as a closer rate above, and 16000 changes nothing. No list
        // leaves rate at 0, and the mix's own rate is used.
        rate = *r == sampleRate || rate == 0 || (*r > sampleRate && *r < rate) ? *r : rate;
    }
    encoder->sample_rate = rate ? rate : sampleRate;
    av_channel_layout_default(&encoder->ch_layout, 2);
    encoder->bit_rate = 128000;
    encoder->time_base = AVRational{1, encoder->sample_rate};
    AVDictionary* options = nullptr;
    if (!startEncoder(video, encoder, video->audioStream, &options)) {
        return false;
    }
    // The input is interleaved stereo in 16 bits, whatever the encoder takes. The resampler is
    // built after the encoder has started, from its final settings.
    AVChannelLayout stereo;
    av_channel_layout_default(&stereo, 2);
    int result = swr_alloc_set_opts2(&video->resampler, &encoder->ch_layout, encoder->sample_fmt,
                                     encoder->sample_rate, &stereo, AV_SAMPLE_FMT_S16, sampleRate,
                                     0, nullptr);
    if (result >= 0) {
        result = swr_init(video->resampler);
    }
    video->fifo = av_audio_fifo_alloc(encoder->sample_fmt, 2, 4096);
    return (result >= 0 && video->fifo) || fail(video, "starting the resampler", result);
}

bool allocateFrames(VideoFile* video) {
    video->packet = av_packet_alloc();
    video->picture = av_frame_alloc();
    video->sound = av_frame_alloc();
    if (!video->packet || !video->picture || !video->sound) {
        return fail(video, "out of memory", 0);
    }
    video->picture->format = AV_PIX_FMT_YUV420P;
    video->picture->width = video->width;
    video->picture->height = video->height;
    // Known only once the encoder is open, so this must run after openSoundEncoder. 0 means that
    // it takes any length, and 1024 is used.
    const int frameSize = video->audio->frame_size > 0 ? video->audio->frame_size : 1024;
    video->sound->format = video->audio->sample_fmt;
    video->sound->nb_samples = frameSize;
    video->sound->sample_rate = video->audio->sample_rate;
    av_channel_layout_copy(&video->sound->ch_layout, &video->audio->ch_layout);
    const int result = av_frame_get_buffer(video->picture, 0);
    return (result >= 0 && av_frame_get_buffer(video->sound, 0) >= 0) ||
           fail(video, "out of memory", result);
}

bool openMuxer(VideoFile* video, const Format& format) {
    int result = avformat_alloc_output_context2(&video->muxer, nullptr, format.muxer, nullptr);
    if (result < 0) {
        return fail(video, std::string("no muxer for ") + format.name, result);
    }
    constexpr int bufferSize = 1 << 16;
    auto* buffer = static_cast<unsigned char*>(av_malloc(bufferSize));
    video->io =
        buffer ? avio_alloc_context(buffer, bufferSize, 1, video, nullptr, writeBytes, seekBytes)
               : nullptr;
    if (!video->io) {
        av_free(buffer);
        return fail(video, "out of memory", 0);
    }
    // A pipe cannot be rewound: the muxer then writes what needs no going back.
    video->io->seekable = ftello(video->file.stream) >= 0 ? AVIO_SEEKABLE_NORMAL : 0;
    video->muxer->pb = video->io;
    // Tells libavformat that pb is ours, so that it does not close it; freeVideo releases it.
    video->muxer->flags |= AVFMT_FLAG_CUSTOM_IO;
    return true;
}

bool writeHeader(VideoFile* video, const Format& format) {
    AVDictionary* options = nullptr;
    if (&format == &mp4 && !video->io->seekable) {
        // Without going back, a plain MP4 could not fill in its sizes and index, so an empty index
        // goes first and each key frame starts a new fragment.
        av_dict_set(&options, "movflags", "frag_keyframe+empty_moov", 0);
    }
    const int result = avformat_write_header(video->muxer, &options);
    av_dict_free(&options);
    return result >= 0 || fail(video, "writing the header", result);
}

// Encodes every whole encoder frame of the waiting sound; at the end, the
// rest too, as a shorter last frame.
bool encodeSound(VideoFile* video, bool atEnd) {
    // nb_samples carries the full frame size between calls, which is why it is put back below even
    // when encoding fails. With 800 samples a picture and a frame of 1024, the first picture only
    // fills the fifo; the second makes 1600, sends one frame and leaves 576.
    const int frameSize = video->sound->nb_samples;
    while (av_audio_fifo_size(video->fifo) >= frameSize ||
           (atEnd && av_audio_fifo_size(video->fifo) > 0)) {
        // The encoder may still hold the last frame's buffer; this then gives a fresh one, so that
        // sound waiting there is not overwritten.
        if (av_frame_make_writable(video->sound) < 0) {
            return fail(video, "out of memory", 0);
        }
        const int samples = av_audio_fifo_read(
            video->fifo, reinterpret_cast<void**>(video->sound->data), frameSize);
        video->sound->nb_samples = samples;
        video->sound->pts = video->samplesWritten;
        video->samplesWritten += samples;
        const bool encoded = encode(video, video->audio, video->audioStream, video->sound);
        video->sound->nb_samples = frameSize;
        if (!encoded) {
            return false;
        }
    }
    return true;
}

// count is per channel, so samples holds twice as many values. Null samples drain the resampler of
// the tail it holds back, which finishVideoFile needs.
bool addSound(VideoFile* video, const short* samples, int count) {
    const int room = swr_get_out_samples(video->resampler, count);
    if (room <= 0) {
        return room == 0 || fail(video, "resampling the sound", room);
    }
    // A planar format uses both pointers, an interleaved one only the first. It is a single
    // allocation either way, so freeing planes[0] frees it all.
    std::uint8_t* planes[2] = {nullptr, nullptr};
    if (av_samples_alloc(planes, nullptr, 2, room, video->audio->sample_fmt, 0) < 0) {
        return fail(video, "out of memory", 0);
    }
    const std::uint8_t* input = reinterpret_cast<const std::uint8_t*>(samples);
    const int made = swr_convert(video->resampler, planes, room, samples ? &input : nullptr,
                                 samples ? count : 0);
    const bool kept = made >= 0 && av_audio_fifo_write(
                                       video->fifo, reinterpret_cast<void**>(planes), made) == made;
    av_freep(&planes[0]);
    return kept || fail(video, "resampling the sound", made < 0 ? made : 0);
}

} // namespace

std::string videoFormatsText() {
    std::string text;
    for (const Format* format : {&webm, &mp4}) {
        if (hasEncoders(*format)) {
            text += text.empty() ? "" : ", ";
            text += std::string(format->name) +
                    (format == &webm ? " for any name" : " for a name ending in .mp4");
        }
    }
    return text.empty() ? "none: the FFmpeg libraries found have neither VP9 and Opus nor H.264 "
                          "and AAC"
                        : text;
}

const char* videoProblem() {
    return problem.c_str();
}

std::string checkVideoName(const std::string& path) {
    const Format& format = formatFor(path);
    if (!hasEncoders(format)) {
        return "--video " + path + ": the FFmpeg libraries found cannot write " + format.name +
               " (this build writes " + videoFormatsText() + ")";
    }
    return "";
}

VideoFile* openVideoFile(const std::string& path, int width, int height, int sampleRate) {
    av_log_set_level(AV_LOG_QUIET); // what fails is said in one line of our own
    auto* video = new VideoFile;
    // 4:2:0 pictures have even sides: an odd one loses its last row or column.
    video->sourceWidth = width;
    video->width = width & ~1;
    video->height = height & ~1;
    const Format& format = formatFor(path);
    if (video->width < 2 || video->height < 2) {
        problem = "a picture of " + std::to_string(width) + " x " + std::to_string(height) +
                  " pixels is too small for a video";
        freeVideo(video);
        return nullptr;
    }
    if (int error = openOutputFile(path, &video->file)) {
        problem = std::strerror(error);
        freeVideo(video);
        return nullptr;
    }
    // The order matters: encoders add their streams to the muxer, the frames are sized from the
    // open encoders, and the header needs both streams described. The first failure stops the
    // chain and its message stays.
    if (!openMuxer(video, format) || !openPictureEncoder(video, format) ||
        !openSoundEncoder(video, format, sampleRate) || !allocateFrames(video) ||
        !writeHeader(video, format)) {
        discardVideoFile(video);
        return nullptr;
    }
    video->scaler =
        sws_getContext(video->width, video->height, AV_PIX_FMT_RGBA, video->width, video->height,
                       AV_PIX_FMT_YUV420P, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!video->scaler) {
        problem = "no RGBA to YUV conversion";
        discardVideoFile(video);
        return nullptr;
    }
    return video;
}

bool appendVideoFrame(VideoFile* video, const unsigned char* rgba, const short* sound,
                      int samples) {
    if (video->failed) {
        return false;
    }
    if (av_frame_make_writable(video->picture) < 0) {
        return fail(video, "out of memory", 0);
    }
    const std::uint8_t* source[1] = {rgba};
    // Rows are stepped by the full source width: with 1367 pixels a row, the scaler reads 1366 and
    // skips the last. Stepping by the video's width would slant the picture.
    const int stride[1] = {video->sourceWidth * 4};
    sws_scale(video->scaler, source, stride, 0, video->height, video->picture->data,
              video->picture->linesize);
    video->picture->pts = video->framesWritten++;
    return encode(video, video->video, video->videoStream, video->picture) &&
           addSound(video, sound, samples) && encodeSound(video, false);
}

// Ends video in every case: it is deleted whether this succeeds or not, so the pointer must not be
// used afterwards.
bool finishVideoFile(VideoFile* video) {
    // Order counts: the resampler's tail goes into the fifo, the fifo's rest into a short last
    // frame, and only then do null frames drain the encoders, which take nothing after that.
    bool written = !video->failed && addSound(video, nullptr, 0) && encodeSound(video, true) &&
                   encode(video, video->audio, video->audioStream, nullptr) &&
                   encode(video, video->video, video->videoStream, nullptr);
    if (written) {
        const int result = av_write_trailer(video->muxer);
        written = result >= 0 || fail(video, "writing the end", result);
    }
    if (written) {
        // Pushes out what is left in io's buffer before the file is finished; a write error met on
        // the way is kept in io->error.
        avio_flush(video->io);
        written = !video->io->error || fail(video, "writing", video->io->error);
    }
    if (!written) {
        discardVideoFile(video);
        return false;
    }
    if (int error = finishOutputFile(&video->file)) {
        problem = std::strerror(error);
        freeVideo(video);
        return false;
    }
    freeVideo(video);
    return true;
}

void discardVideoFile(VideoFile* video) {
    // Comes before freeVideo, which deletes the object that holds file.
    discardOutputFile(&video->file);
    freeVideo(video);
}
