#include "planner/snapshot_compression.hpp"

#include <zlib.h>

#include <stdexcept>

namespace vantero {

namespace {

constexpr int kLevel = 6;
constexpr int kWindowBits = 15;
constexpr int kMemoryLevel = 8;

}  // namespace

namespace {

// One deflate state per thread, reset for every piece: setting one up
// costs more than deflating a short piece.
class PieceDeflater {
public:
    PieceDeflater() {
        // Negative window bits: raw deflate, the header and trailer come
        // with the assembled stream.
        if (deflateInit2(&stream_, kLevel, Z_DEFLATED, -kWindowBits, kMemoryLevel, Z_DEFAULT_STRATEGY) != Z_OK) {
            throw std::runtime_error("deflateInit2 failed");
        }
    }
    ~PieceDeflater() { deflateEnd(&stream_); }
    PieceDeflater(const PieceDeflater&) = delete;
    PieceDeflater& operator=(const PieceDeflater&) = delete;

    CompressedBytes deflateText(std::string_view text) {
        if (deflateReset(&stream_) != Z_OK) throw std::runtime_error("deflateReset failed");
        CompressedBytes bytes(deflateBound(&stream_, static_cast<uLong>(text.size())) + 16);
        stream_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
        stream_.avail_in = static_cast<uInt>(text.size());
        stream_.next_out = bytes.data();
        stream_.avail_out = static_cast<uInt>(bytes.size());
        // The full flush ends the piece on a byte boundary with an empty window.
        const int status = deflate(&stream_, Z_FULL_FLUSH);
        if (status != Z_OK || stream_.avail_in != 0) throw std::runtime_error("deflate failed");
        bytes.resize(bytes.size() - stream_.avail_out);
        return bytes;
    }

private:
    z_stream stream_{};
};

}  // namespace

DeflatedPiece deflatePiece(std::string_view text) {
    thread_local PieceDeflater deflater;
    DeflatedPiece piece;
    piece.length = text.size();
    piece.bytes = deflater.deflateText(text);
    piece.adler = adler32(1L, reinterpret_cast<const Bytef*>(text.data()), static_cast<uInt>(text.size()));
    return piece;
}

CompressedBytes assembleZlibStream(const std::vector<std::shared_ptr<const DeflatedPiece>>& pieces) {
    CompressedBytes out;
    std::size_t size = 2 + 2 + 4;
    for (const auto& piece : pieces) size += piece->bytes.size();
    out.reserve(size);
    // CMF 0x78: deflate with a 32 KiB window; FLG 0x9C: default level, check bits.
    out.push_back(0x78);
    out.push_back(0x9C);
    uLong adler = 1L;
    for (const auto& piece : pieces) {
        out.insert(out.end(), piece->bytes.begin(), piece->bytes.end());
        adler = adler32_combine(adler, piece->adler, static_cast<z_off_t>(piece->length));
    }
    // An empty final block with fixed codes ends the deflate data.
    out.push_back(0x03);
    out.push_back(0x00);
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<unsigned char>((adler >> shift) & 0xFF));
    return out;
}

std::string inflateZlibStream(const CompressedBytes& bytes) {
    z_stream stream{};
    if (inflateInit2(&stream, kWindowBits) != Z_OK) throw std::runtime_error("inflateInit2 failed");
    std::string text;
    char buffer[65536];
    stream.next_in = const_cast<Bytef*>(bytes.data());
    stream.avail_in = static_cast<uInt>(bytes.size());
    int status = Z_OK;
    while (status == Z_OK) {
        stream.next_out = reinterpret_cast<Bytef*>(buffer);
        stream.avail_out = sizeof buffer;
        status = inflate(&stream, Z_NO_FLUSH);
        text.append(buffer, sizeof buffer - stream.avail_out);
        if (status == Z_BUF_ERROR && stream.avail_in == 0) break;
    }
    inflateEnd(&stream);
    if (status != Z_STREAM_END) throw std::runtime_error("undo snapshot damaged");
    return text;
}

}  // namespace vantero
