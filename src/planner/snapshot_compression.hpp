#pragma once
// zlib streams of the planner's undo snapshots (deflate level 6, window bits
// 15, memory level 8), built from pieces: a long piece that stays the same
// over many snapshots (the project text) is deflated once and reused, each
// piece ending on a full flush so that it needs nothing of its neighbours.
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vantero {

using CompressedBytes = std::vector<unsigned char>;

// One piece of text, deflated without header and trailer.
struct DeflatedPiece {
    CompressedBytes bytes;
    unsigned long adler = 1;  // Adler-32 of the piece's text
    std::size_t length = 0;   // bytes of text
};

DeflatedPiece deflatePiece(std::string_view text);

// The zlib stream of the pieces' texts joined in order.
CompressedBytes assembleZlibStream(const std::vector<std::shared_ptr<const DeflatedPiece>>& pieces);

// The whole text of one zlib stream; throws on a damaged stream.
std::string inflateZlibStream(const CompressedBytes& bytes);

}  // namespace vantero
