/*
 * Reads, writes and hashes files directly through POSIX calls and builds the data folder path of a
 * company. Each open file is held by a FileDescriptor, which closes it on every way out, and
 * failed calls become filesystem_error with the errno value and the path. Writers follow a fixed
 * order: write everything, flush the file, close it, then flush its folder so that the new entry
 * is on disk too.
 */
#include "workspace/files.hpp"

#include <fcntl.h>
#include <sodium.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <system_error>

#include "document/format_error.hpp"

namespace vantero {

namespace fs = std::filesystem;

namespace {

[[noreturn]] void fail(const char* what, const fs::path& file, int error) {
    throw fs::filesystem_error(what, file, std::error_code(error, std::generic_category()));
}

class FileDescriptor {
public:
    // A failed open throws from the constructor, so an existing object starts with a valid
    // descriptor. O_CLOEXEC keeps the descriptor from programs started with exec.
    FileDescriptor(const fs::path& file, int flags, mode_t mode = 0644) : fd_(::open(file.c_str(), flags | O_CLOEXEC, mode)) {
        if (fd_ < 0) fail("Datei kann nicht geöffnet werden", file, errno);
    }
    ~FileDescriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd_; }
    void close(const fs::path& file) {
        const int fd = fd_;
        // Cleared before closing, so the destructor does not close the same number again when this
        // throws. Writers call close themselves because the destructor cannot report an error.
        fd_ = -1;
        if (::close(fd) != 0) fail("Datei kann nicht geschlossen werden", file, errno);
    }

private:
    int fd_;
};

void writeAll(int fd, std::string_view bytes, const fs::path& file) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        // write may take fewer bytes than offered, so the loop goes on from the count reached.
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            // A signal interrupted the call before anything was written; the same piece is tried
            // again.
            if (errno == EINTR) continue;
            fail("Datei kann nicht geschrieben werden", file, errno);
        }
        done += static_cast<std::size_t>(n);
    }
}

void syncFile(int fd, const fs::path& file) {
    if (::fsync(fd) != 0) fail("Datei kann nicht gesichert werden", file, errno);
}

void syncFolder(const fs::path& folder) {
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // Flushing the folder is a best effort: its failure is not reported, since the file itself is
    // already written. An empty folder means the current one.
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// Together with the process id it gives each temporary file its own name, also across threads.
std::atomic<unsigned> temporaryCounter{0};

}  // namespace

void writeTextFile(const fs::path& file, std::string_view text) {
    // The old content is gone once the file is open; writeFileReplacing keeps it until the rename.
    FileDescriptor fd(file, O_WRONLY | O_CREAT | O_TRUNC);
    writeAll(fd.get(), text, file);
    syncFile(fd.get(), file);
    fd.close(file);
    syncFolder(file.parent_path());
}

void writeFileReplacing(const fs::path& file, std::string_view bytes) {
    fs::path temporary = file;
    temporary += ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(temporaryCounter.fetch_add(1));
    try {
        // O_EXCL refuses a name that already exists instead of writing into that file.
        FileDescriptor fd(temporary, O_WRONLY | O_CREAT | O_EXCL);
        writeAll(fd.get(), bytes, temporary);
        // Flushed before the rename, so the final name does not come to stand for content that has
        // not reached the disk.
        syncFile(fd.get(), temporary);
        fd.close(temporary);
        fs::rename(temporary, file);
    } catch (...) {
        std::error_code ignored;
        // The form with an error code does not throw, so the original error is the one passed on.
        fs::remove(temporary, ignored);
        throw;
    }
    syncFolder(file.parent_path());
}

std::string pathBaseName(std::string_view path) {
    // Without a separator the whole path is the name; a path ending in one gives an empty name.
    const auto cut = path.find_last_of("/\\");
    return std::string(cut == std::string_view::npos ? path : path.substr(cut + 1));
}

std::string readTextFile(const fs::path& file) {
    FileDescriptor fd(file, O_RDONLY);
    std::string text;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            fail("Datei kann nicht gelesen werden", file, errno);
        }
        if (n == 0) break;
        text.append(buffer, static_cast<std::size_t>(n));
    }
    return text;
}

std::string fileSha256(const fs::path& file) {
    FileDescriptor fd(file, O_RDONLY);
    crypto_hash_sha256_state state;
    crypto_hash_sha256_init(&state);
    // Hashing in pieces keeps memory use the same for every file size.
    unsigned char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            fail("Datei kann nicht gelesen werden", file, errno);
        }
        if (n == 0) break;
        crypto_hash_sha256_update(&state, buffer, static_cast<unsigned long long>(n));
    }
    unsigned char digest[crypto_hash_sha256_BYTES];
    crypto_hash_sha256_final(&state, digest);
    static constexpr char hex[] = "0123456789abcdef";
    std::string out(2 * sizeof digest, '0');
    for (std::size_t k = 0; k < sizeof digest; ++k) {
        // High half first, then low half: the byte 0x3F becomes "3f".
        out[2 * k] = hex[digest[k] >> 4];
        out[2 * k + 1] = hex[digest[k] & 0xF];
    }
    return out;
}

bool isSafeCompanyId(std::string_view companyId) {
    // Refusing a leading dot also rules out "." and "..". Slashes are not among the allowed
    // characters, so an id stays a single folder level.
    if (companyId.empty() || companyId.size() > 64 || companyId.front() == '.') return false;
    for (const char c : companyId) {
        const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                        c == '_' || c == '.';
        if (!ok) return false;
    }
    return true;
}

fs::path companyDataFolder(const fs::path& supportFolder, std::string_view companyId) {
    if (!isSafeCompanyId(companyId)) throw FormatError("Firmenkennung ist kein gültiger Ordnername.");
    return supportFolder / std::string(companyId);
}

}  // namespace vantero
