#include "platform/platMovie.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/platTime.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/log.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

namespace {

constexpr int PLATMOVIE_IO_BUFFER = 32 * 1024;
constexpr uint32_t PLATMOVIE_DEFAULT_FRAME_MS = 33;
// Packets the decoder may refuse in a row before the rest of the file counts as lost.
constexpr uint32_t PLATMOVIE_MAX_BAD_PACKETS = 64;

PlatMovieSoundSystem platMovie_sound;

}  // namespace

struct PlatMovie {
    PlatMovieSource source;
    std::vector<uint8_t> preload;
    int64_t preloadPos = 0;
    bool bPreloaded = false;

    AVIOContext* pIo = nullptr;
    AVFormatContext* pFormat = nullptr;
    // The demuxer the first open found: starting again reads the same bytes,
    // so it is not looked for again among every format.
    const AVInputFormat* pInputFormat = nullptr;
    AVCodecContext* pVideo = nullptr;
    AVCodecContext* pAudio = nullptr;
    int videoIndex = -1;
    int audioIndex = -1;
    double msPerTick = 0.0;       // presentation time units of the video stream
    uint32_t frameMs = PLATMOVIE_DEFAULT_FRAME_MS;
    AVPacket* pPacket = nullptr;
    bool bInputEnded = false;

    AVFrame* pCur = nullptr;
    AVFrame* pNext = nullptr;
    bool bHaveNext = false;
    uint32_t frameNum = 1;
    uint32_t width = 0;
    uint32_t height = 0;

    bool bStarted = false;
    uint32_t dueMs = 0;           // when the current frame is to be shown

    SwsContext* pSws = nullptr;
    std::vector<uint8_t> bgra;    // the current frame converted, top row first
    bool bBgraValid = false;

    PlatMovieSoundSystem sound;
    void* pStream = nullptr;
    SwrContext* pSwr = nullptr;
    uint32_t outChannels = 0;
    std::vector<int16_t> pcm;
    AVFrame* pAudioFrame = nullptr;
};

namespace {

int platMovie_IoRead(void* opaque, uint8_t* buf, int size)
{
    PlatMovie* m = static_cast<PlatMovie*>(opaque);
    if (size <= 0) return 0;
    if (m->bPreloaded) {
        const int64_t left = static_cast<int64_t>(m->preload.size()) - m->preloadPos;
        if (left <= 0) return AVERROR_EOF;
        const int n = static_cast<int>(std::min<int64_t>(left, size));
        std::memcpy(buf, m->preload.data() + m->preloadPos, static_cast<size_t>(n));
        m->preloadPos += n;
        return n;
    }
    const int n = m->source.pfnRead(m->source.pUser, buf, size);
    if (n < 0) return AVERROR(EIO);
    if (n == 0) return AVERROR_EOF;
    return std::min(n, size);
}

int64_t platMovie_IoSeek(void* opaque, int64_t offset, int whence)
{
    PlatMovie* m = static_cast<PlatMovie*>(opaque);
    whence &= ~AVSEEK_FORCE;
    if (m->bPreloaded) {
        const int64_t size = static_cast<int64_t>(m->preload.size());
        if (whence == AVSEEK_SIZE) return size;
        int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? m->preloadPos : whence == SEEK_END ? size : -1;
        if (base < 0) return -1;
        const int64_t to = base + offset;
        if (to < 0 || to > size) return -1;
        m->preloadPos = to;
        return to;
    }
    if (whence == AVSEEK_SIZE) return m->source.size >= 0 ? m->source.size : -1;
    if (!m->source.pfnSeek) return -1;
    return m->source.pfnSeek(m->source.pUser, offset, whence);
}

// No demuxer may open a further file or address named inside a movie (a
// playlist, a reference movie): everything is read from the one source.
int platMovie_RefuseOpen(AVFormatContext*, AVIOContext**, const char*, int, AVDictionary**)
{
    return AVERROR(EPERM);
}

void platMovie_CloseStreams(PlatMovie* m)
{
    avcodec_free_context(&m->pVideo);
    avcodec_free_context(&m->pAudio);
    if (m->pFormat) avformat_close_input(&m->pFormat);
    if (m->pIo) {
        av_freep(&m->pIo->buffer);
        avio_context_free(&m->pIo);
    }
    swr_free(&m->pSwr);
    m->videoIndex = m->audioIndex = -1;
    m->bInputEnded = false;
}

AVCodecContext* platMovie_OpenDecoder(AVStream* pStream)
{
    const AVCodec* pCodec = avcodec_find_decoder(pStream->codecpar->codec_id);
    if (!pCodec) return nullptr;
    AVCodecContext* c = avcodec_alloc_context3(pCodec);
    if (!c) return nullptr;
    if (avcodec_parameters_to_context(c, pStream->codecpar) < 0) {
        avcodec_free_context(&c);
        return nullptr;
    }
    c->thread_count = 1;  // the game runs on one thread
    // A stream may give a picture size of its own past the header's: the
    // decoder refuses one too large before it sets up buffers of that size,
    // where the frame would be refused after it was decoded.
    c->max_pixels = static_cast<int64_t>(PLATMOVIE_MAX_SIZE) * PLATMOVIE_MAX_SIZE;
    c->pkt_timebase = pStream->time_base;
    if (avcodec_open2(c, pCodec, nullptr) < 0) avcodec_free_context(&c);
    return c;
}

bool platMovie_OpenSound(PlatMovie* m)
{
    AVCodecContext* a = m->pAudio;
    const int inChannels = a->ch_layout.nb_channels;
    if (a->sample_rate < 4000 || a->sample_rate > 192000 || inChannels < 1 || inChannels > 8) return false;
    m->outChannels = inChannels == 1 ? 1 : 2;
    AVChannelLayout out;
    av_channel_layout_default(&out, static_cast<int>(m->outChannels));
    int r = swr_alloc_set_opts2(&m->pSwr, &out, AV_SAMPLE_FMT_S16, a->sample_rate, &a->ch_layout, a->sample_fmt,
                                a->sample_rate, 0, nullptr);
    av_channel_layout_uninit(&out);
    if (r < 0 || swr_init(m->pSwr) < 0) {
        swr_free(&m->pSwr);
        return false;
    }
    if (!m->pStream) {
        m->pStream = m->sound.pfnOpenStream(m->sound.pUser, static_cast<uint32_t>(a->sample_rate), m->outChannels);
    }
    return m->pStream != nullptr;
}

bool platMovie_OpenStreams(PlatMovie* m)
{
    uint8_t* ioBuffer = static_cast<uint8_t*>(av_malloc(PLATMOVIE_IO_BUFFER));
    if (!ioBuffer) return false;
    const bool bSeekable = m->bPreloaded || m->source.pfnSeek;
    m->pIo = avio_alloc_context(ioBuffer, PLATMOVIE_IO_BUFFER, 0, m, platMovie_IoRead, nullptr,
                                bSeekable ? platMovie_IoSeek : nullptr);
    if (!m->pIo) {
        av_free(ioBuffer);
        return false;
    }
    m->pFormat = avformat_alloc_context();
    if (!m->pFormat) return false;
    m->pFormat->pb = m->pIo;
    m->pFormat->flags |= AVFMT_FLAG_CUSTOM_IO;
    m->pFormat->io_open = platMovie_RefuseOpen;
    if (avformat_open_input(&m->pFormat, nullptr, m->pInputFormat, nullptr) < 0) {
        m->pFormat = nullptr;  // freed by the failed open
        return false;
    }
    m->pInputFormat = m->pFormat->iformat;
    if (avformat_find_stream_info(m->pFormat, nullptr) < 0) return false;

    m->videoIndex = av_find_best_stream(m->pFormat, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (m->videoIndex < 0) return false;
    AVStream* v = m->pFormat->streams[m->videoIndex];
    // A picture the header already gives as too large is refused before its
    // decoder sets up buffers of that size for frames that would be refused.
    if (v->codecpar->width > static_cast<int>(PLATMOVIE_MAX_SIZE) ||
        v->codecpar->height > static_cast<int>(PLATMOVIE_MAX_SIZE))
        return false;
    m->pVideo = platMovie_OpenDecoder(v);
    if (!m->pVideo) return false;
    m->msPerTick = v->time_base.den > 0 && v->time_base.num > 0 ? 1000.0 * v->time_base.num / v->time_base.den : 0.0;
    const AVRational rate = v->avg_frame_rate.num > 0 ? v->avg_frame_rate : v->r_frame_rate;
    if (rate.num > 0 && rate.den > 0) {
        const double ms = 1000.0 * rate.den / rate.num;
        if (ms >= 1.0 && ms <= PLATMOVIE_MAX_FRAME_MS) m->frameMs = static_cast<uint32_t>(ms + 0.5);
    }

    if (m->sound.pfnOpenStream && m->sound.pfnQueue) {
        m->audioIndex = av_find_best_stream(m->pFormat, AVMEDIA_TYPE_AUDIO, -1, m->videoIndex, nullptr, 0);
        if (m->audioIndex >= 0) {
            m->pAudio = platMovie_OpenDecoder(m->pFormat->streams[m->audioIndex]);
            if (!m->pAudio || !platMovie_OpenSound(m)) {
                avcodec_free_context(&m->pAudio);
                swr_free(&m->pSwr);
                m->audioIndex = -1;
            }
        }
    }
    return true;
}

void platMovie_QueueSound(PlatMovie* m, const AVPacket* pkt)
{
    if (avcodec_send_packet(m->pAudio, pkt) < 0) return;
    while (avcodec_receive_frame(m->pAudio, m->pAudioFrame) == 0) {
        AVFrame* f = m->pAudioFrame;
        // A stream whose layout changes midway is not converted with the old settings.
        if (f->format == m->pAudio->sample_fmt && f->sample_rate == m->pAudio->sample_rate &&
            f->ch_layout.nb_channels == m->pAudio->ch_layout.nb_channels && f->nb_samples > 0) {
            const int room = swr_get_out_samples(m->pSwr, f->nb_samples);
            if (room > 0) {
                m->pcm.resize(static_cast<size_t>(room) * m->outChannels);
                uint8_t* out = reinterpret_cast<uint8_t*>(m->pcm.data());
                const int n = swr_convert(m->pSwr, &out, room, const_cast<const uint8_t**>(f->extended_data),
                                          f->nb_samples);
                if (n > 0) m->sound.pfnQueue(m->pStream, m->pcm.data(), static_cast<uint32_t>(n));
            }
        }
        av_frame_unref(f);
    }
}

bool platMovie_FrameUsable(const AVFrame* f)
{
    return f->width > 0 && f->height > 0 && static_cast<uint32_t>(f->width) <= PLATMOVIE_MAX_SIZE &&
           static_cast<uint32_t>(f->height) <= PLATMOVIE_MAX_SIZE && f->format >= 0 && f->data[0];
}

// Decodes the next picture into out; false at the end of the movie or where
// the rest of it cannot be decoded.
bool platMovie_Decode(PlatMovie* m, AVFrame* out)
{
    av_frame_unref(out);
    uint32_t badPackets = 0;
    for (;;) {
        int r = avcodec_receive_frame(m->pVideo, out);
        if (r == 0) {
            if (platMovie_FrameUsable(out)) return true;
            av_frame_unref(out);
            return false;
        }
        if (r != AVERROR(EAGAIN)) return false;  // the end, or a decoder that gave up
        if (m->bInputEnded) return false;
        r = av_read_frame(m->pFormat, m->pPacket);
        if (r < 0) {
            // The file is over: let the decoder give up the pictures it holds.
            m->bInputEnded = true;
            avcodec_send_packet(m->pVideo, nullptr);
            continue;
        }
        if (m->pPacket->stream_index == m->videoIndex) {
            r = avcodec_send_packet(m->pVideo, m->pPacket);
            if (r < 0 && r != AVERROR(EAGAIN) && ++badPackets > PLATMOVIE_MAX_BAD_PACKETS) {
                av_packet_unref(m->pPacket);
                return false;
            }
            if (r >= 0) badPackets = 0;
        } else if (m->pPacket->stream_index == m->audioIndex && m->pAudio) {
            platMovie_QueueSound(m, m->pPacket);
        }
        av_packet_unref(m->pPacket);
    }
}

int64_t platMovie_Pts(const AVFrame* f)
{
    return f->best_effort_timestamp != AV_NOPTS_VALUE ? f->best_effort_timestamp : f->pts;
}

// How long the current frame stays before the next one.
uint32_t platMovie_FrameLength(const PlatMovie* m)
{
    if (m->bHaveNext && m->msPerTick > 0.0) {
        const int64_t a = platMovie_Pts(m->pCur), b = platMovie_Pts(m->pNext);
        if (a != AV_NOPTS_VALUE && b != AV_NOPTS_VALUE && b > a) {
            const double ms = static_cast<double>(b - a) * m->msPerTick;
            return ms >= PLATMOVIE_MAX_FRAME_MS ? PLATMOVIE_MAX_FRAME_MS : static_cast<uint32_t>(ms + 0.5);
        }
    }
    return m->frameMs;
}

// Opens the streams from the start and decodes the first two pictures.
bool platMovie_Start(PlatMovie* m)
{
    if (!platMovie_OpenStreams(m)) return false;
    if (!platMovie_Decode(m, m->pCur)) return false;
    m->bHaveNext = platMovie_Decode(m, m->pNext);
    m->frameNum = 1;
    m->bBgraValid = false;
    return true;
}

// Starts again from the first picture. The current picture is kept until the
// first one is decoded, so a failure leaves the movie on its last frame.
bool platMovie_Rewind(PlatMovie* m)
{
    platMovie_CloseStreams(m);
    if (m->bPreloaded) {
        m->preloadPos = 0;
    } else if (!m->source.pfnSeek || m->source.pfnSeek(m->source.pUser, 0, SEEK_SET) != 0) {
        return false;
    }
    if (!platMovie_OpenStreams(m) || !platMovie_Decode(m, m->pNext)) {
        platMovie_CloseStreams(m);
        return false;
    }
    std::swap(m->pCur, m->pNext);
    m->bHaveNext = platMovie_Decode(m, m->pNext);
    m->frameNum = 1;
    return true;
}

}  // namespace

void platMovie_SetSoundSystem(const PlatMovieSoundSystem* pSound)
{
    platMovie_sound = pSound ? *pSound : PlatMovieSoundSystem{};
}

PlatMovie* platMovie_Open(const PlatMovieSource& source, uint32_t flags)
{
    if (!source.pfnRead) return nullptr;
    av_log_set_level(AV_LOG_QUIET);
    PlatMovie* m = new PlatMovie;
    m->source = source;
    m->sound = platMovie_sound;
    m->pPacket = av_packet_alloc();
    m->pCur = av_frame_alloc();
    m->pNext = av_frame_alloc();
    m->pAudioFrame = av_frame_alloc();
    bool ok = m->pPacket && m->pCur && m->pNext && m->pAudioFrame;

    if (ok && (flags & PLATMOVIE_OPEN_PRELOAD)) {
        // Read in steps, so a size the source gets wrong cannot make one huge allocation.
        uint8_t chunk[64 * 1024];
        for (;;) {
            const int n = source.pfnRead(source.pUser, chunk, sizeof chunk);
            if (n < 0) ok = false;
            if (n <= 0) break;
            if (m->preload.size() + static_cast<size_t>(n) > PLATMOVIE_MAX_PRELOAD) {
                ok = false;
                break;
            }
            m->preload.insert(m->preload.end(), chunk, chunk + n);
        }
        m->bPreloaded = true;
    }
    if (ok) ok = platMovie_Start(m);
    if (!ok) {
        platMovie_Close(m);
        return nullptr;
    }
    m->width = static_cast<uint32_t>(m->pCur->width);
    m->height = static_cast<uint32_t>(m->pCur->height);
    return m;
}

void platMovie_Close(PlatMovie* m)
{
    if (!m) return;
    platMovie_CloseStreams(m);
    if (m->pStream && m->sound.pfnCloseStream) m->sound.pfnCloseStream(m->pStream);
    av_packet_free(&m->pPacket);
    av_frame_free(&m->pCur);
    av_frame_free(&m->pNext);
    av_frame_free(&m->pAudioFrame);
    sws_freeContext(m->pSws);
    delete m;
}

uint32_t platMovie_GetWidth(const PlatMovie* m)
{
    return m ? m->width : 0;
}

uint32_t platMovie_GetHeight(const PlatMovie* m)
{
    return m ? m->height : 0;
}

uint32_t platMovie_GetFrameNum(const PlatMovie* m)
{
    return m ? m->frameNum : 0;
}

int platMovie_Wait(PlatMovie* m)
{
    if (!m || !m->bStarted) return 0;
    return static_cast<int32_t>(platTime_GetMilliseconds() - m->dueMs) < 0;
}

void platMovie_DoFrame(PlatMovie* m)
{
    if (!m || m->bStarted) return;
    m->bStarted = true;
    m->dueMs = platTime_GetMilliseconds();
}

int platMovie_CopyToBuffer(PlatMovie* m, void* pBuffer, uint32_t pitch, uint32_t width, uint32_t height, uint32_t x,
                           uint32_t y, uint32_t format, uint32_t copyFlags)
{
    if (!m || !pBuffer || width == 0 || height == 0) return 0;
    const uint32_t bpp = format == PLATMOVIE_FORMAT_32 ? 4 : format == PLATMOVIE_FORMAT_565 ? 2 : 0;
    if (!bpp || width > UINT32_MAX / bpp || pitch < width * bpp) return 0;

    AVFrame* f = m->pCur;
    const int w = f->width, h = f->height;
    if (w <= 0 || h <= 0 || !f->data[0]) return 0;
    // The scaler writes whole vector lanes: every row gets a stride rounded up
    // to 64 bytes and the buffer a spare row, so its last lane of a row or of
    // the picture lands inside what we own.
    const size_t stride = (static_cast<size_t>(w) * 4 + 63) & ~static_cast<size_t>(63);
    if (!m->bBgraValid) {
        m->pSws = sws_getCachedContext(m->pSws, w, h, static_cast<AVPixelFormat>(f->format), w, h, AV_PIX_FMT_BGRA,
                                       SWS_BILINEAR, nullptr, nullptr, nullptr);
        if (!m->pSws) return 0;
        m->bgra.assign(stride * (static_cast<size_t>(h) + 1), 0);
        uint8_t* dst[4] = {m->bgra.data(), nullptr, nullptr, nullptr};
        int dstStride[4] = {static_cast<int>(stride), 0, 0, 0};
        if (sws_scale(m->pSws, f->data, f->linesize, 0, h, dst, dstStride) != h) return 0;
        m->bBgraValid = true;
    }
    if (x >= width || y >= height) return 1;  // nothing of the frame falls inside

    const uint32_t cols = std::min<uint32_t>(static_cast<uint32_t>(w), width - x);
    const uint32_t rows = std::min<uint32_t>(static_cast<uint32_t>(h), height - y);
    uint8_t* base = static_cast<uint8_t*>(pBuffer);
    for (uint32_t r = 0; r < rows; ++r) {
        const uint32_t dy = y + r;
        const uint32_t line = (copyFlags & PLATMOVIE_COPY_BOTTOMUP) ? height - 1 - dy : dy;
        uint8_t* d = base + static_cast<size_t>(line) * pitch + static_cast<size_t>(x) * bpp;
        const uint8_t* s = m->bgra.data() + static_cast<size_t>(r) * stride;
        if (bpp == 4) {
            std::memcpy(d, s, static_cast<size_t>(cols) * 4);
            continue;
        }
        for (uint32_t c = 0; c < cols; ++c, s += 4) {
            const uint16_t v = static_cast<uint16_t>(((s[2] >> 3) << 11) | ((s[1] >> 2) << 5) | (s[0] >> 3));
            d[c * 2] = static_cast<uint8_t>(v);
            d[c * 2 + 1] = static_cast<uint8_t>(v >> 8);
        }
    }
    return 1;
}

int platMovie_IsLastFrame(PlatMovie* m)
{
    return !m || !m->bHaveNext;
}

void platMovie_NextFrame(PlatMovie* m)
{
    if (!m) return;
    const uint32_t length = platMovie_FrameLength(m);
    if (m->bHaveNext) {
        std::swap(m->pCur, m->pNext);
        ++m->frameNum;
        m->bHaveNext = platMovie_Decode(m, m->pNext);
        m->bBgraValid = false;
    } else if (platMovie_Rewind(m)) {
        m->bBgraValid = false;
    }  // else it cannot start again and stays on its last picture
    if (m->bStarted) {
        m->dueMs += length;
        const uint32_t now = platTime_GetMilliseconds();
        if (static_cast<int32_t>(now - m->dueMs) > static_cast<int32_t>(PLATMOVIE_MAX_LATE_MS)) m->dueMs = now;
    }
}
