#pragma once
// Bytes of one network message. WireWriter appends little-endian values; WireReader takes
// them back with a bounds check on every read. The first failure of either sticks, with a fixed
// reason for the log line (and every later read fails too), so callers check once at the end.

#include <bit>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>
#include <vector>

namespace chess::net {

class WireWriter {
  public:
    void U8(uint8_t v) { bytes_.push_back(v); }
    void U32(uint32_t v) {
        for (int i = 0; i < 4; ++i)
            bytes_.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
    void U64(uint64_t v) {
        for (int i = 0; i < 8; ++i)
            bytes_.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
    void I32(int32_t v) { U32(static_cast<uint32_t>(v)); }
    void I64(int64_t v) { U64(static_cast<uint64_t>(v)); }
    void F64(double v) { U64(std::bit_cast<uint64_t>(v)); }
    void Bytes(std::string_view text) { bytes_.insert(bytes_.end(), text.begin(), text.end()); }

    // Marks the message as one that cannot be sent (a value past its limit); first reason kept.
    void Fail(const char* reason) {
        if (!error_)
            error_ = reason;
    }
    bool Ok() const { return error_ == nullptr; }
    const char* Error() const { return error_ ? error_ : ""; }

    const std::vector<uint8_t>& Data() const { return bytes_; }
    std::vector<uint8_t> Take() { return std::move(bytes_); }

  private:
    std::vector<uint8_t> bytes_;
    const char* error_ = nullptr;
};

class WireReader {
  public:
    explicit WireReader(std::span<const uint8_t> bytes) : bytes_(bytes) {}

    bool U8(uint8_t& v) {
        if (!Need(1))
            return false;
        v = bytes_[pos_++];
        return true;
    }
    bool U32(uint32_t& v) {
        if (!Need(4))
            return false;
        v = 0;
        for (int i = 0; i < 4; ++i)
            v |= static_cast<uint32_t>(bytes_[pos_++]) << (8 * i);
        return true;
    }
    bool U64(uint64_t& v) {
        if (!Need(8))
            return false;
        v = 0;
        for (int i = 0; i < 8; ++i)
            v |= static_cast<uint64_t>(bytes_[pos_++]) << (8 * i);
        return true;
    }
    bool I32(int32_t& v) {
        uint32_t u = 0;
        if (!U32(u))
            return false;
        v = static_cast<int32_t>(u);
        return true;
    }
    bool I64(int64_t& v) {
        uint64_t u = 0;
        if (!U64(u))
            return false;
        v = static_cast<int64_t>(u);
        return true;
    }
    bool F64(double& v) {
        uint64_t u = 0;
        if (!U64(u))
            return false;
        v = std::bit_cast<double>(u);
        return true;
    }
    // A view of the next `count` bytes; valid as long as the input is.
    bool Bytes(size_t count, std::string_view& out) {
        if (!Need(count))
            return false;
        out = std::string_view(reinterpret_cast<const char*>(bytes_.data() + pos_), count);
        pos_ += count;
        return true;
    }

    // Marks the message bad; the first reason is kept.
    bool Fail(const char* reason) {
        if (!error_)
            error_ = reason;
        pos_ = bytes_.size();
        return false;
    }
    bool Ok() const { return error_ == nullptr; }
    const char* Error() const { return error_ ? error_ : ""; }
    size_t Remaining() const { return Ok() ? bytes_.size() - pos_ : 0; }
    bool AtEnd() const { return pos_ == bytes_.size(); }

  private:
    bool Need(size_t count) {
        if (!Ok())
            return false;
        if (bytes_.size() - pos_ < count)
            return Fail("truncated");
        return true;
    }

    std::span<const uint8_t> bytes_;
    size_t pos_ = 0;
    const char* error_ = nullptr;
};

}  // namespace chess::net
