/*
 * Drives libvorbis and libogg by hand: samples become blocks, blocks become packets, packets
 * become pages, and append copies the pages into the result. The three header packets go first,
 * then the samples in chunks, with drain emptying the encoder after each one. A write of zero
 * samples marks the end, after which the last, partly filled page is flushed.
 */
#include "OggEncoder.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <stdexcept>

namespace {

void append(std::vector<unsigned char>& out, const ogg_page& page) {
    out.insert(out.end(), page.header, page.header + page.header_len);
    out.insert(out.end(), page.body, page.body + page.body_len);
}

} // namespace

std::vector<unsigned char> OggEncoder::encode(const std::vector<float>& samples, int rate, float quality,
                                              uint32_t serial) {
    vorbis_info info;
    vorbis_info_init(&info);
    // The 1 is the channel count. Nothing but info exists yet, so it is all that has to be cleared
    // before the throw.
    if (vorbis_encode_init_vbr(&info, 1, rate, quality) != 0) {
        vorbis_info_clear(&info);
        throw std::runtime_error("the Vorbis encoder refuses these settings");
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block block;
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, static_cast<int>(serial));

    std::vector<unsigned char> out;
    ogg_packet header, commentHeader, codeHeader;
    vorbis_analysis_headerout(&dsp, &comment, &header, &commentHeader, &codeHeader);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &commentHeader);
    ogg_stream_packetin(&stream, &codeHeader);
    ogg_page page;
    // The audio starts on a page of its own.
    while (ogg_stream_flush(&stream, &page) != 0)
        append(out, page);

    // Takes the blocks the encoder has ready and writes the full pages.
    auto drain = [&]() {
        // A chunk does not match a block: one call of drain may find no block ready or several,
        // and the encoder keeps the remainder for the next call.
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            // With a null packet the result stays in the block and goes through the bitrate
            // manager, from which vorbis_bitrate_flushpacket then takes it.
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
                ogg_stream_packetin(&stream, &packet);
                // pageout gives a page only when enough data has gathered; what remains waits in
                // the stream for later packets or for the final flush.
                while (ogg_stream_pageout(&stream, &page) != 0)
                    append(out, page);
            }
        }
    };
    const size_t chunk = 4096;
    for (size_t at = 0; at < samples.size(); at += chunk) {
        // The last chunk may be shorter: 10000 samples go in as 4096, 4096 and 1808.
        const size_t n = std::min(chunk, samples.size() - at);
        // The encoder owns this buffer, and it is asked for anew for each chunk. buffer[0] is the
        // single channel.
        float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(n));
        std::copy(samples.begin() + static_cast<long>(at), samples.begin() + static_cast<long>(at + n),
                  buffer[0]);
        vorbis_analysis_wrote(&dsp, static_cast<int>(n));
        drain();
    }
    // The end of the samples: the last packet carries the end-of-stream mark.
    vorbis_analysis_wrote(&dsp, 0);
    drain();
    while (ogg_stream_flush(&stream, &page) != 0)
        append(out, page);

    // The order matters: the block refers to dsp and dsp refers to info, so info is cleared last.
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return out;
}
