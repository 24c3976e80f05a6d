#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

// An 8-bit text: the bytes of a cell or a record field, in Windows-1251 as the table files
// hold them. Nothing here knows an encoding; two texts are equal when their bytes are.
class AnsiString {
  public:
    AnsiString() = default;
    AnsiString(const char* text) : bytes_(text) {}               // NOLINT: literals read as texts
    AnsiString(std::string bytes) : bytes_(std::move(bytes)) {}  // NOLINT
    AnsiString(std::string_view bytes) : bytes_(bytes) {}        // NOLINT

    // The decimal digits of value, as "%u" formats it.
    explicit AnsiString(std::uint32_t value);

    const std::string& str() const { return bytes_; }
    const char* c_str() const { return bytes_.c_str(); }
    int Length() const { return static_cast<int>(bytes_.size()); }
    bool IsEmpty() const { return bytes_.empty(); }

    // Byte i (from 0), read as unsigned so that letters from 0x80 up compare above controls.
    unsigned char byteAt(std::size_t i) const { return static_cast<unsigned char>(bytes_[i]); }

    AnsiString& operator+=(const AnsiString& other) {
        bytes_ += other.bytes_;
        return *this;
    }
    friend AnsiString operator+(AnsiString left, const AnsiString& right) {
        left += right;
        return left;
    }
    friend bool operator==(const AnsiString&, const AnsiString&) = default;

  private:
    std::string bytes_;
};

template <>
struct std::hash<AnsiString> {
    std::size_t operator()(const AnsiString& text) const noexcept {
        return std::hash<std::string>{}(text.str());
    }
};
