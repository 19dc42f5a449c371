#include "document/count_text.hpp"

#include "document/figure_text.hpp"

namespace vantero {

std::string countText(std::size_t count, std::string_view one, std::string_view many) {
    // Grouped as every count a person reads: "9.984 Module".
    std::string text = figureText(static_cast<double>(count), Figure::Count);
    text += ' ';
    text += count == 1 ? one : many;
    return text;
}

}  // namespace vantero
