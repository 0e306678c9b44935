#pragma once
#include <cstdint>
#include <string>

namespace zorvan::solver {

// A small binary encoding for what the solver's processes send each other. Both ends are the
// same executable, so values travel in the machine's own byte order.
class WireWriter {
public:
    void u32(uint32_t v) { raw(&v, sizeof v); }
    void i32(int32_t v) { raw(&v, sizeof v); }
    void u64(uint64_t v) { raw(&v, sizeof v); }
    void f64(double v) { raw(&v, sizeof v); }
    void boolean(bool v) { u32(v ? 1 : 0); }
    void str(const std::string& s) {
        u32(static_cast<uint32_t>(s.size()));
        buf_.append(s);
    }
    const std::string& bytes() const { return buf_; }

private:
    void raw(const void* p, size_t n) { buf_.append(static_cast<const char*>(p), n); }
    std::string buf_;
};

class WireReader {
public:
    explicit WireReader(const std::string& bytes) : buf_(bytes) {}
    uint32_t u32() { return get<uint32_t>(); }
    int32_t i32() { return get<int32_t>(); }
    uint64_t u64() { return get<uint64_t>(); }
    double f64() { return get<double>(); }
    bool boolean() { return u32() != 0; }
    std::string str();
    // False once any read ran past the end: the message was cut short.
    bool ok() const { return ok_; }

private:
    template <class T>
    T get() {
        T v{};
        if (pos_ + sizeof v > buf_.size()) {
            ok_ = false;
            return v;
        }
        __builtin_memcpy(&v, buf_.data() + pos_, sizeof v);
        pos_ += sizeof v;
        return v;
    }
    const std::string& buf_;
    size_t pos_ = 0;
    bool ok_ = true;
};

// Length-prefixed messages over a pipe. False when the other end closed or the write failed.
bool WriteMessage(int fd, const std::string& bytes);
bool ReadMessage(int fd, std::string& bytes);

}  // namespace zorvan::solver
