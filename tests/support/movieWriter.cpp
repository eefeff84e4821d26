/*
 * Encodes a generated test movie into memory. movieWriter_Write sets up a Matroska muxer on a
 * growing buffer, opens the encoders and writes the header, then paints, converts and encodes one
 * picture at a time, each followed by its share of sound. Encoded packets pass through
 * Writer::Drain into the muxer. At the end the encoders are flushed, the trailer is written and
 * the buffer is copied out. A Writer on the stack owns the FFmpeg objects, so an early return
 * frees whatever exists by then.
 */
#include "support/movieWriter.h"

#include <cmath>
#include <cstring>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/log.h>
#include <libswscale/swscale.h>
}

uint32_t movieWriter_FrameColor(uint32_t i)
{
    static const uint32_t colors[] = {0xF80000, 0x00FC00, 0x0000F8, 0xF8F800, 0x00F8F8, 0xF800F8, 0x808080, 0x400000};
    // The palette repeats after eight frames: frame 9 has the colour of frame 1.
    return colors[i % (sizeof colors / sizeof colors[0])];
}

namespace {

// Owns everything allocated during one write. The stream pointers are borrowed: the streams belong
// to pFormat and go with it.
struct Writer {
    AVFormatContext* pFormat = nullptr;
    AVCodecContext* pVideo = nullptr;
    AVCodecContext* pAudio = nullptr;
    AVStream* pVideoStream = nullptr;
    AVStream* pAudioStream = nullptr;
    AVPacket* pPacket = nullptr;
    AVFrame* pFrame = nullptr;
    AVFrame* pSamples = nullptr;
    SwsContext* pSws = nullptr;

    ~Writer()
    {
        // These free calls accept null, so a Writer that was only partly set up can be destroyed.
        avcodec_free_context(&pVideo);
        avcodec_free_context(&pAudio);
        av_packet_free(&pPacket);
        av_frame_free(&pFrame);
        av_frame_free(&pSamples);
        sws_freeContext(pSws);
        if (pFormat) {
            // Freeing the format context does not release the memory buffer, so it is closed and
            // freed first. pb is null here after a completed write.
            if (pFormat->pb) {
                uint8_t* buf = nullptr;
                avio_close_dyn_buf(pFormat->pb, &buf);
                av_free(buf);
            }
            avformat_free_context(pFormat);
        }
    }

    // Moves the packets the encoder has ready into the muxer. EAGAIN (it wants more input) and EOF
    // (it is flushed) both count as success; other errors fail the write.
    bool Drain(AVCodecContext* c, AVStream* s)
    {
        for (;;) {
            int r = avcodec_receive_packet(c, pPacket);
            if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) return true;
            if (r < 0) return false;
            // The encoder counts in its own time base and the muxer may have picked another for
            // the stream. With a stream base of 1/1000, pts 1 at 10 fps becomes 100.
            av_packet_rescale_ts(pPacket, c->time_base, s->time_base);
            pPacket->stream_index = s->index;
            if (av_interleaved_write_frame(pFormat, pPacket) < 0) return false;
        }
    }
};

AVPixelFormat movieWriter_PickFormat(const AVCodec* codec, bool bMpeg4)
{
    if (bMpeg4) return AV_PIX_FMT_YUV420P;
    // An RGB format lets FFV1 store the painted colours without a YUV conversion, which would
    // round them. The first match in the encoder's own list wins.
    for (const AVPixelFormat* p = codec->pix_fmts; p && *p != AV_PIX_FMT_NONE; ++p)
        if (*p == AV_PIX_FMT_BGR0 || *p == AV_PIX_FMT_0RGB32 || *p == AV_PIX_FMT_RGB32) return *p;
    return AV_PIX_FMT_YUV444P;
}

}  // namespace

bool movieWriter_Write(const MovieWriterFormat& format, std::vector<uint8_t>& out)
{
    av_log_set_level(AV_LOG_QUIET);
    out.clear();
    Writer w;
    if (avformat_alloc_output_context2(&w.pFormat, nullptr, "matroska", nullptr) < 0) return false;
    if (avio_open_dyn_buf(&w.pFormat->pb) < 0) return false;
    // The same movie gives the same bytes every time: no random segment id,
    // no library version in the headers (the fuzz seeds are made again at will).
    w.pFormat->flags |= AVFMT_FLAG_BITEXACT;

    const AVCodec* vc = avcodec_find_encoder(format.bMpeg4 ? AV_CODEC_ID_MPEG4 : AV_CODEC_ID_FFV1);
    if (!vc) return false;
    w.pVideo = avcodec_alloc_context3(vc);
    w.pVideo->width = static_cast<int>(format.width);
    w.pVideo->height = static_cast<int>(format.height);
    w.pVideo->time_base = AVRational{1, static_cast<int>(format.fps)};
    w.pVideo->framerate = AVRational{static_cast<int>(format.fps), 1};
    w.pVideo->pix_fmt = movieWriter_PickFormat(vc, format.bMpeg4);
    // Makes every picture a key frame, decodable without the ones before it.
    w.pVideo->gop_size = 1;
    w.pVideo->thread_count = 1;
    w.pVideo->flags |= AV_CODEC_FLAG_BITEXACT;
    if (format.bMpeg4) w.pVideo->bit_rate = 2000000;
    // Must be set before the encoder opens, so that its headers go into extradata, where the
    // container expects them.
    if (w.pFormat->oformat->flags & AVFMT_GLOBALHEADER) w.pVideo->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (avcodec_open2(w.pVideo, vc, nullptr) < 0) return false;
    w.pVideoStream = avformat_new_stream(w.pFormat, nullptr);
    w.pVideoStream->time_base = w.pVideo->time_base;
    w.pVideoStream->avg_frame_rate = w.pVideo->framerate;
    avcodec_parameters_from_context(w.pVideoStream->codecpar, w.pVideo);

    if (format.bSound) {
        const AVCodec* ac = avcodec_find_encoder(AV_CODEC_ID_PCM_S16LE);
        if (!ac) return false;
        w.pAudio = avcodec_alloc_context3(ac);
        w.pAudio->sample_fmt = AV_SAMPLE_FMT_S16;
        w.pAudio->flags |= AV_CODEC_FLAG_BITEXACT;
        w.pAudio->sample_rate = static_cast<int>(format.sampleRate);
        av_channel_layout_default(&w.pAudio->ch_layout, static_cast<int>(format.channels));
        w.pAudio->time_base = AVRational{1, static_cast<int>(format.sampleRate)};
        if (avcodec_open2(w.pAudio, ac, nullptr) < 0) return false;
        w.pAudioStream = avformat_new_stream(w.pFormat, nullptr);
        w.pAudioStream->time_base = w.pAudio->time_base;
        avcodec_parameters_from_context(w.pAudioStream->codecpar, w.pAudio);
    }
    // The streams must be complete by now; this call may also change their time bases, which is
    // why Drain reads them per packet.
    if (avformat_write_header(w.pFormat, nullptr) < 0) return false;

    w.pPacket = av_packet_alloc();
    w.pFrame = av_frame_alloc();
    w.pFrame->format = w.pVideo->pix_fmt;
    w.pFrame->width = w.pVideo->width;
    w.pFrame->height = w.pVideo->height;
    if (av_frame_get_buffer(w.pFrame, 0) < 0) return false;
    // Source and target sizes are equal, so this only converts the pixel format.
    w.pSws = sws_getContext(w.pVideo->width, w.pVideo->height, AV_PIX_FMT_BGRA, w.pVideo->width, w.pVideo->height,
                            w.pVideo->pix_fmt, SWS_POINT, nullptr, nullptr, nullptr);
    if (!w.pSws) return false;

    // Whole samples only: 22050 Hz at 10 fps gives 2205, at 24 fps 918 with the fraction dropped.
    const uint32_t samplesPerFrame = format.sampleRate / format.fps;
    if (w.pAudio) {
        w.pSamples = av_frame_alloc();
        w.pSamples->format = AV_SAMPLE_FMT_S16;
        w.pSamples->sample_rate = w.pAudio->sample_rate;
        av_channel_layout_copy(&w.pSamples->ch_layout, &w.pAudio->ch_layout);
        w.pSamples->nb_samples = static_cast<int>(samplesPerFrame);
        if (av_frame_get_buffer(w.pSamples, 0) < 0) return false;
    }

    std::vector<uint8_t> bgra(static_cast<size_t>(format.width) * format.height * 4);
    for (uint32_t i = 0; i < format.numFrames; ++i) {
        for (uint32_t y = 0; y < format.height; ++y) {
            // Rows count from the top: with a height of 24, rows 0 to 11 take the frame's colour
            // and 12 to 23 the bottom one.
            const uint32_t c = y < format.height / 2 ? movieWriter_FrameColor(i) : MOVIEWRITER_BOTTOM_COLOR;
            for (uint32_t x = 0; x < format.width; ++x) {
                uint8_t* p = &bgra[(static_cast<size_t>(y) * format.width + x) * 4];
                // Stored as B, G, R, A to match AV_PIX_FMT_BGRA: 0xF80000 becomes 00 00 F8 FF.
                p[0] = c & 0xFF, p[1] = (c >> 8) & 0xFF, p[2] = (c >> 16) & 0xFF, p[3] = 255;
            }
        }
        // The encoder may still hold a reference to the previous picture's buffer; this gives the
        // frame its own copy before it is overwritten.
        if (av_frame_make_writable(w.pFrame) < 0) return false;
        const uint8_t* src[4] = {bgra.data(), nullptr, nullptr, nullptr};
        const int srcStride[4] = {static_cast<int>(format.width * 4), 0, 0, 0};
        sws_scale(w.pSws, src, srcStride, 0, static_cast<int>(format.height), w.pFrame->data, w.pFrame->linesize);
        w.pFrame->pts = i;
        if (avcodec_send_frame(w.pVideo, w.pFrame) < 0 || !w.Drain(w.pVideo, w.pVideoStream)) return false;

        if (w.pAudio) {
            if (av_frame_make_writable(w.pSamples) < 0) return false;
            int16_t* s = reinterpret_cast<int16_t*>(w.pSamples->data[0]);
            // Channels are interleaved and carry the same tone. The phase uses the sample's
            // position in the whole movie, so the wave runs on across frame borders.
            for (uint32_t n = 0; n < samplesPerFrame; ++n)
                for (uint32_t ch = 0; ch < format.channels; ++ch)
                    s[n * format.channels + ch] = static_cast<int16_t>(8000.0 * std::sin(0.05 * (i * samplesPerFrame + n)));
            w.pSamples->pts = static_cast<int64_t>(i) * samplesPerFrame;
            if (avcodec_send_frame(w.pAudio, w.pSamples) < 0 || !w.Drain(w.pAudio, w.pAudioStream)) return false;
        }
    }
    // A null frame tells the encoder that input has ended, so the drain below also gets the
    // packets it held back.
    avcodec_send_frame(w.pVideo, nullptr);
    if (!w.Drain(w.pVideo, w.pVideoStream)) return false;
    if (w.pAudio) {
        avcodec_send_frame(w.pAudio, nullptr);
        if (!w.Drain(w.pAudio, w.pAudioStream)) return false;
    }
    if (av_write_trailer(w.pFormat) < 0) return false;

    uint8_t* buf = nullptr;
    const int size = avio_close_dyn_buf(w.pFormat->pb, &buf);
    // The buffer is already closed; clearing pb keeps the destructor from closing it again.
    w.pFormat->pb = nullptr;
    if (size > 0 && buf) out.assign(buf, buf + size);
    av_free(buf);
    return !out.empty();
}
