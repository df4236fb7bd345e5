#include "Text.h"

#include <iconv.h>

#include <cerrno>
#include <stdexcept>

namespace platform {
namespace {

// One iconv descriptor per thread and direction, opened on first use.
class Converter {
  public:
    Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {
        if (cd_ == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error("iconv_open failed");
    }
    ~Converter() { iconv_close(cd_); }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // Converts as much of [*in, *in + *inLeft) as possible, appending to out. Returns 0 when all
    // input was used, else the errno of the stop (EILSEQ or EINVAL) with *in at the bad byte.
    int Convert(const char** in, size_t* inLeft, std::string& out) {
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        char buffer[1024];
        while (*inLeft > 0) {
            char* outPtr = buffer;
            size_t outLeft = sizeof buffer;
            size_t rc = iconv(cd_, const_cast<char**>(in), inLeft, &outPtr, &outLeft);
            int err = rc == static_cast<size_t>(-1) ? errno : 0;
            out.append(buffer, outPtr - buffer);
            if (err != 0 && err != E2BIG) return err;
        }
        return 0;
    }

  private:
    iconv_t cd_;
};

Converter& ToUtf8() {
    thread_local Converter converter("UTF-8", "WINDOWS-1252");
    return converter;
}

Converter& ToCp1252() {
    thread_local Converter converter("WINDOWS-1252", "UTF-8");
    return converter;
}

// Length of the UTF-8 sequence that starts with lead byte c, 1 for a byte that starts none.
size_t SequenceLength(unsigned char c) {
    if (c >= 0xC2 && c <= 0xDF) return 2;
    if (c >= 0xE0 && c <= 0xEF) return 3;
    if (c >= 0xF0 && c <= 0xF4) return 4;
    return 1;
}

// Whether [p, p + n) is a well-formed UTF-8 sequence of length n.
bool IsWellFormed(const unsigned char* p, size_t n) {
    for (size_t i = 1; i < n; ++i) {
        if ((p[i] & 0xC0) != 0x80) return false;
    }
    if (n == 3 && p[0] == 0xE0 && p[1] < 0xA0) return false;   // overlong
    if (n == 3 && p[0] == 0xED && p[1] >= 0xA0) return false;  // surrogate
    if (n == 4 && p[0] == 0xF0 && p[1] < 0x90) return false;   // overlong
    if (n == 4 && p[0] == 0xF4 && p[1] >= 0x90) return false;  // above U+10FFFF
    return n > 1;
}

// Keeps errno across a conversion: iconv's stops set it, and callers read the error of the system
// call before (a message built with a converted insert reports that call's error, not EILSEQ).
class SavedErrno {
  public:
    SavedErrno() : saved_(errno) {}
    ~SavedErrno() { errno = saved_; }
    SavedErrno(const SavedErrno&) = delete;
    SavedErrno& operator=(const SavedErrno&) = delete;

  private:
    int saved_;
};

}  // namespace

std::string Cp1252ToUtf8(std::string_view text) {
    SavedErrno keep;
    std::string out;
    out.reserve(text.size() + text.size() / 8);
    const char* in = text.data();
    size_t left = text.size();
    while (ToUtf8().Convert(&in, &left, out) != 0) {
        // An undefined byte: U+0080 .. U+009F in UTF-8 is C2 followed by the byte.
        out += '\xC2';
        out += *in;
        ++in;
        --left;
    }
    return out;
}

std::string Utf8ToCp1252(std::string_view text) {
    SavedErrno keep;
    std::string out;
    out.reserve(text.size());
    const char* in = text.data();
    size_t left = text.size();
    while (ToCp1252().Convert(&in, &left, out) != 0) {
        const auto* p = reinterpret_cast<const unsigned char*>(in);
        size_t n = SequenceLength(p[0]);
        if (n > left || !IsWellFormed(p, n)) n = 1;
        bool undefinedByte = n == 2 && p[0] == 0xC2 &&
                             (p[1] == 0x81 || p[1] == 0x8D || p[1] == 0x8F || p[1] == 0x90 || p[1] == 0x9D);
        out += undefinedByte ? static_cast<char>(p[1]) : '?';
        in += n;
        left -= n;
    }
    return out;
}

}  // namespace platform
