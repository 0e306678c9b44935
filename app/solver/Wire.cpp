/*
 * Moves whole byte strings across file descriptors: WriteMessage sends a four-byte length and then
 * the body, and ReadMessage takes them back in that order. Both rest on loops that carry on after
 * partial transfers. WireReader::str decodes a string from inside such a body.
 */
#include "app/solver/Wire.h"

#include <cerrno>

#include <unistd.h>

namespace zorvan::solver {

std::string WireReader::str() {
    const uint32_t n = u32();
    if (!ok_ || pos_ + n > buf_.size()) {
        // Nothing sets ok_ back to true, so a caller can decode a whole message and check once at
        // the end.
        ok_ = false;
        return {};
    }
    std::string s = buf_.substr(pos_, n);
    pos_ += n;
    return s;
}

namespace {
bool WriteAll(int fd, const char* p, size_t n) {
    while (n > 0) {
        ssize_t w = ::write(fd, p, n);
        // A call interrupted by a signal moved no bytes, so the same range is tried again.
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return false;
        p += w;
        n -= static_cast<size_t>(w);
    }
    return true;
}

bool ReadAll(int fd, char* p, size_t n) {
    while (n > 0) {
        ssize_t r = ::read(fd, p, n);
        if (r < 0 && errno == EINTR) continue;
        // Zero means the other end closed before all n bytes arrived.
        if (r <= 0) return false;
        p += r;
        n -= static_cast<size_t>(r);
    }
    return true;
}
}  // namespace

bool WriteMessage(int fd, const std::string& bytes) {
    const uint32_t n = static_cast<uint32_t>(bytes.size());
    return WriteAll(fd, reinterpret_cast<const char*>(&n), sizeof n) && WriteAll(fd, bytes.data(), bytes.size());
}

bool ReadMessage(int fd, std::string& bytes) {
    uint32_t n = 0;
    if (!ReadAll(fd, reinterpret_cast<char*>(&n), sizeof n)) return false;
    bytes.resize(n);
    return ReadAll(fd, bytes.data(), n);
}

}  // namespace zorvan::solver
