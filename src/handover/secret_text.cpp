#include "handover/secret_text.hpp"

#include <sodium.h>

#include <cstring>

namespace vantero {

SecretText::SecretText(SecretText&& other) noexcept : bytes_(std::move(other.bytes_)), size_(other.size_) {
    other.size_ = 0;
}

SecretText& SecretText::operator=(SecretText&& other) noexcept {
    if (this != &other) {
        clear();
        bytes_ = std::move(other.bytes_);
        size_ = other.size_;
        other.size_ = 0;
    }
    return *this;
}

void SecretText::assign(std::string_view text) {
    clear();
    if (text.empty()) return;
    bytes_ = std::make_unique<char[]>(text.size());
    std::memcpy(bytes_.get(), text.data(), text.size());
    size_ = text.size();
}

void SecretText::clear() noexcept {
    if (bytes_) sodium_memzero(bytes_.get(), size_);
    bytes_.reset();
    size_ = 0;
}

void wipeString(std::string& text) noexcept {
    // resize() to the capacity keeps the buffer, so the spare bytes a
    // shorter earlier content left behind are wiped too.
    text.resize(text.capacity());
    sodium_memzero(text.data(), text.size());
    text.clear();
}

}  // namespace vantero
