#pragma once
// A count written with its noun, in the singular for exactly one thing:
// "1 Modul", but "0 Module" and "2 Module". The noun may carry words that
// agree with it ("offener Hinweis" / "offene Hinweise").
#include <cstddef>
#include <string>
#include <string_view>

namespace vantero {

std::string countText(std::size_t count, std::string_view one, std::string_view many);

}  // namespace vantero
