#pragma once
// Passwords, one-time codes and bearer tokens in memory only: a buffer of
// its own that is overwritten with zeros when the text is replaced, cleared
// or destroyed, never copied, and with no stream output, so no log line or
// debug print can show it.
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace vantero {

class SecretText {
public:
    SecretText() = default;
    explicit SecretText(std::string_view text) { assign(text); }
    ~SecretText() { clear(); }
    SecretText(const SecretText&) = delete;
    SecretText& operator=(const SecretText&) = delete;
    SecretText(SecretText&& other) noexcept;
    SecretText& operator=(SecretText&& other) noexcept;

    // The old bytes are wiped before the new ones are held.
    void assign(std::string_view text);
    void clear() noexcept;
    bool empty() const noexcept { return size_ == 0; }
    // Only for handing the bytes on (a request body, a header); never log it.
    std::string_view reveal() const noexcept { return {bytes_.get(), size_}; }

private:
    std::unique_ptr<char[]> bytes_;
    std::size_t size_ = 0;
};

// Overwrites the whole buffer of text (its spare capacity included) with
// zeros and empties it.
void wipeString(std::string& text) noexcept;

}  // namespace vantero
