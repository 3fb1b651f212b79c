#include "libav_flic.h"

#include <cstring>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/log.h>
}

LibavFlic::LibavFlic(std::span<const std::uint8_t> file_header, int width, int height, const char** why) {
    av_log_set_level(AV_LOG_QUIET);
    const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_FLIC);
    if (!codec) {
        *why = "libavcodec has no flic decoder";
        return;
    }
    AVCodecContext* context = avcodec_alloc_context3(codec);
    picture_ = av_frame_alloc();
    if (!context || !picture_) {
        avcodec_free_context(&context);
        *why = "out of memory";
        return;
    }
    context->width = width;
    context->height = height;
    const auto size = static_cast<int>(file_header.size());
    context->extradata = static_cast<std::uint8_t*>(av_mallocz(file_header.size() + AV_INPUT_BUFFER_PADDING_SIZE));
    if (context->extradata) {
        std::memcpy(context->extradata, file_header.data(), file_header.size());
        context->extradata_size = size;
    }
    if (!context->extradata || avcodec_open2(context, codec, nullptr) < 0) {
        avcodec_free_context(&context);
        *why = "libavcodec's flic decoder will not open";
        return;
    }
    context_ = context;
}

LibavFlic::~LibavFlic() {
    av_frame_free(&picture_);
    for (AVPacket*& p : packets_)
        av_packet_free(&p);
    avcodec_free_context(&context_);
}

bool LibavFlic::load(const std::vector<std::span<const std::uint8_t>>& frames) {
    for (auto frame : frames) {
        AVPacket* p = av_packet_alloc();
        if (!p || av_new_packet(p, static_cast<int>(frame.size())) < 0) {
            av_packet_free(&p);
            return false;
        }
        std::memcpy(p->data, frame.data(), frame.size());
        packets_.push_back(p);
    }
    return true;
}

bool LibavFlic::decode(std::size_t index) {
    if (avcodec_send_packet(context_, packets_[index]) < 0) return false;
    av_frame_unref(picture_);
    return avcodec_receive_frame(context_, picture_) == 0;
}

const std::uint8_t* LibavFlic::pixels() const {
    return picture_->data[0];
}

int LibavFlic::stride() const {
    return picture_->linesize[0];
}
