// One typed insert of a numbered message: a text, a signed or an unsigned 32-bit integer.
// Inserts carry their kind so that a text given for a number (or the reverse) is a formatting
// failure the formatter can see, never undefined behaviour.
// Plain value type; no shared state.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

class CResArg {
  public:
    enum class Kind { Text, Signed, Unsigned };

    CResArg(const char* text) : kind_(Kind::Text), text_(text ? text : "") {}
    CResArg(std::string text) : kind_(Kind::Text), text_(std::move(text)) {}
    CResArg(std::string_view text) : kind_(Kind::Text), text_(text) {}

    // Any integer but bool and the character types; the kind follows its signedness.
    template <typename T,
              typename = std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool> &&
                                          !std::is_same_v<T, char> && !std::is_same_v<T, wchar_t> &&
                                          !std::is_same_v<T, char16_t> && !std::is_same_v<T, char32_t>>>
    CResArg(T value)
        : kind_(std::is_signed_v<T> ? Kind::Signed : Kind::Unsigned),
          number_(std::is_signed_v<T> ? static_cast<std::uint64_t>(static_cast<std::int64_t>(value))
                                      : static_cast<std::uint64_t>(value)) {}

    bool IsText() const { return kind_ == Kind::Text; }
    const std::string& GetText() const { return text_; }
    // The number as a "%n!d!" insert shows it: its low 32 bits, signed.
    std::int32_t AsInt32() const { return static_cast<std::int32_t>(static_cast<std::uint32_t>(number_)); }
    // The number as a "%n!u!" insert shows it: its low 32 bits, unsigned.
    std::uint32_t AsUInt32() const { return static_cast<std::uint32_t>(number_); }

  private:
    Kind kind_;                 // which of the two members holds the value
    std::string text_;          // the text of a Text insert
    std::uint64_t number_ = 0;  // the integer, sign-extended for Signed
};

// The argument list of a message, insert 1 first.
using CResArgs = std::vector<CResArg>;
