// Number text without the locale (see number_text.h).
//
// Invariants kept here:
// - Number text is read by one scanner per form (integers, decimals) and
//   written by one formatter per kind, so every build reads and writes the
//   same texts: no runtime-library number grammar ("inf", "nan", hex
//   floats) and no float text of one runtime library only ("1.#INF").
// - Decimal text becomes a double through std::from_chars, which rounds
//   correctly and never depends on the process locale; integer digit runs
//   too long for 64 bits are rounded exactly (ties to even) here.
// - Doubles are written by the C99 printf, the one formatter both C
//   libraries agree on; the decimal point a locale may substitute is put
//   back to '.'.
#include "platform/number_text.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

// Float text goes through the C99 printf of both C libraries: glibc, and
// mingw-w64's own implementation, which libstdc++ selects for C++ code.
// The Microsoft runtime's printf would write "1e+006" and "1.#INF".
#if defined(__MINGW32__) && (!defined(__USE_MINGW_ANSI_STDIO) || __USE_MINGW_ANSI_STDIO == 0)
#error "number formatting must use mingw-w64's C99 printf (__USE_MINGW_ANSI_STDIO=1)"
#endif

namespace kelpo {
namespace {

template <class Char>
inline bool IsDecimalDigit(Char c) {
    return c >= Char('0') && c <= Char('9');
}

// Digit value of a character in radixes up to 36; -1 for anything else.
template <class Char>
inline int DigitValue(Char c) {
    if (c >= Char('0') && c <= Char('9')) return static_cast<int>(c - Char('0'));
    if (c >= Char('a') && c <= Char('z')) return static_cast<int>(c - Char('a')) + 10;
    if (c >= Char('A') && c <= Char('Z')) return static_cast<int>(c - Char('A')) + 10;
    return -1;
}

template <class Char>
inline bool IsDigitOf(Char c, int radix) {
    int d = DigitValue(c);
    return d >= 0 && d < radix;
}

// Two's complement reinterpretation (well defined, unlike a narrowing cast
// before C++20).
inline int64_t AsSigned(uint64_t u) {
    int64_t s;
    memcpy(&s, &u, sizeof s);
    return s;
}

// ---- Exact conversion of long digit runs ------------------------------------

// An unsigned integer big enough to decide the double nearest to any digit
// run: once it passes 2^1025 the nearest double is +infinity whatever
// follows, so accumulation stops there ("saturated").
struct BigNatural {
    static constexpr int kLimbs = 34;  // 1088 bits
    uint32_t limb[kLimbs];
    int used = 0;
    bool saturated = false;

    void MulAdd(uint32_t radix, uint32_t digit) {
        if (saturated) return;
        uint64_t carry = digit;
        for (int i = 0; i < used; ++i) {
            uint64_t t = static_cast<uint64_t>(limb[i]) * radix + carry;
            limb[i] = static_cast<uint32_t>(t);
            carry = t >> 32;
        }
        if (carry != 0) {
            if (used == kLimbs) {
                saturated = true;
                return;
            }
            limb[used++] = static_cast<uint32_t>(carry);
        }
        if (BitLength() > 1025) saturated = true;
    }

    int BitLength() const {
        if (used == 0) return 0;
        uint32_t top = limb[used - 1];
        int bits = 0;
        while (top != 0) {
            ++bits;
            top >>= 1;
        }
        return (used - 1) * 32 + bits;
    }

    bool Bit(int n) const { return n >= 0 && ((limb[n / 32] >> (n % 32)) & 1u) != 0; }

    bool AnyBitBelow(int n) const {
        for (int i = 0; i < n; ++i) {
            if (Bit(i)) return true;
        }
        return false;
    }

    // The nearest double, ties to even.
    double ToDouble() const {
        if (saturated) return HUGE_VAL;
        int length = BitLength();
        if (length == 0) return 0.0;
        uint64_t mantissa = 0;  // the top 53 bits (fewer when the value is short)
        int taken = length < 53 ? length : 53;
        for (int i = 0; i < taken; ++i)
            mantissa = (mantissa << 1) | (Bit(length - 1 - i) ? 1u : 0u);
        int shift = length - taken;  // bits below the mantissa
        if (shift > 0) {
            bool half = Bit(shift - 1);
            bool sticky = AnyBitBelow(shift - 1);
            if (half && (sticky || (mantissa & 1u) != 0)) {
                ++mantissa;
                if (mantissa == (uint64_t{1} << 53)) {
                    mantissa >>= 1;
                    ++shift;
                }
            }
        }
        return std::ldexp(static_cast<double>(mantissa), shift);
    }
};

// The digit run at p into `scan` (whose radix and sign are set); the
// scan's end is left alone when there is no digit.
template <class Char>
inline void ReadDigitRun(const Char* p, NumberScan<Char>* scan) {
    const int radix = scan->radix;
    const Char* digits = p;
    // The magnitude of the most negative integer has no positive twin.
    const uint64_t limit = scan->negative ? uint64_t{1} << 63 : (uint64_t{1} << 63) - 1;
    const uint64_t unsignedRadix = static_cast<uint64_t>(radix > 0 ? radix : 1);
    uint64_t magnitude = 0;
    bool overflow = false;
    while (IsDigitOf(*p, radix)) {
        uint64_t d = static_cast<uint64_t>(DigitValue(*p));
        if (!overflow) {
            if (magnitude > (limit - d) / unsignedRadix) {
                overflow = true;
            } else {
                magnitude = magnitude * unsignedRadix + d;
            }
        }
        ++p;
    }
    if (p == digits) {
        scan->result = 0;
        return;
    }
    scan->end = p;
    if (overflow) {
        BigNatural big;
        for (const Char* q = digits; q != p && !big.saturated; ++q) {
            big.MulAdd(static_cast<uint32_t>(radix), static_cast<uint32_t>(DigitValue(*q)));
        }
        double value = big.ToDouble();
        scan->result = 2;
        scan->number = scan->negative ? -value : value;
        return;
    }
    scan->result = 1;
    scan->integer = scan->negative ? AsSigned(0 - magnitude) : AsSigned(magnitude);
    // Below 2^63 every magnitude converts with a single rounding.
    double value = static_cast<double>(magnitude);
    scan->number = scan->negative ? -value : value;
}

// printf writes a double as a sign, digits, the locale's decimal point
// (one byte or several, never a digit or letter), digits and an exponent,
// or as "inf". Whatever follows the leading digits other than '.' or a
// letter is a locale's point: that run of bytes becomes '.'. Returns the
// new length.
int PointAsDot(char* text, int length, int point) {
    int after = point;
    while (after < length && !IsDecimalDigit(text[after])) ++after;
    text[point] = '.';
    memmove(text + point + 1, text + after, static_cast<size_t>(length - after));
    length -= after - point - 1;
    text[length] = '\0';
    return length;
}

// The length of what snprintf wrote into a buffer of `size` bytes (its
// result, cut to the buffer, the text terminated), with the point made '.'.
inline int FinishFloatText(char* buffer, size_t size, int length) {
    if (length <= 0) return 0;
    if (static_cast<size_t>(length) >= size) length = static_cast<int>(size - 1);
    int i = buffer[0] == '-' ? 1 : 0;
    while (IsDecimalDigit(buffer[i])) ++i;
    const char c = buffer[i];
    if (c == '.' || c == '\0' || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) return length;
    return PointAsDot(buffer, length, i);
}

}  // namespace

template <class Char>
NumberScan<Char> ScanDigits(const Char* text, int radix, bool negative) {
    NumberScan<Char> scan{};
    scan.radix = radix;
    scan.negative = negative;
    scan.numberStart = text;
    scan.end = text;
    ReadDigitRun(text, &scan);
    return scan;
}

template <class Char>
NumberScan<Char> ScanNumber(const Char* text, int radix) {
    NumberScan<Char> scan{};
    const Char* p = text;
    while (IsNumberSpace(*p)) ++p;
    if (*p == Char('+') || *p == Char('-')) {
        scan.negative = *p == Char('-');
        ++p;
        while (IsNumberSpace(*p)) ++p;
    }
    scan.numberStart = p;
    bool hexPrefix = p[0] == Char('0') && (p[1] == Char('x') || p[1] == Char('X'));
    if (radix == 0) {
        if (hexPrefix) {
            radix = 16;
            p += 2;
        } else {
            radix = p[0] == Char('0') ? 8 : 10;
        }
    } else if (radix == 16 && hexPrefix) {
        p += 2;
    }
    scan.radix = radix;
    scan.end = text;
    ReadDigitRun(p, &scan);
    return scan;
}

template <class Char>
bool ScanUnsignedDecimal(const Char* p, const Char** end, double* out) {
    // The significant digits are copied into a fixed buffer with an adjusted
    // exponent. Digits beyond what can influence rounding are folded into
    // one trailing non-zero digit, so any length of text fits.
    constexpr int kKeptDigits = 780;
    char buffer[kKeptDigits + 2 + 24];
    int kept = 0;
    bool droppedNonZero = false;
    int64_t exponentAdjust = 0;  // power of ten to apply to the kept digits
    bool sawDigit = false;
    bool leading = true;  // still in leading zeros

    auto takeDigit = [&](Char c, bool afterPoint) {
        sawDigit = true;
        if (leading && c == Char('0')) {
            if (afterPoint) --exponentAdjust;
            return;
        }
        leading = false;
        if (kept < kKeptDigits) {
            buffer[kept++] = static_cast<char>(c);
            if (afterPoint) --exponentAdjust;
        } else {
            if (c != Char('0')) droppedNonZero = true;
            if (!afterPoint) ++exponentAdjust;
        }
    };

    const Char* q = p;
    while (IsDecimalDigit(*q)) takeDigit(*q++, false);
    if (*q == Char('.')) {
        const Char* afterPoint = q + 1;
        if (sawDigit || IsDecimalDigit(*afterPoint)) {
            q = afterPoint;
            while (IsDecimalDigit(*q)) takeDigit(*q++, true);
        }
    }
    if (!sawDigit) {
        *end = p;
        return false;
    }
    int64_t exponent = 0;
    if (*q == Char('e') || *q == Char('E') || *q == Char('d') || *q == Char('D')) {
        const Char* e = q + 1;
        bool negativeExponent = false;
        if (*e == Char('+') || *e == Char('-')) {
            negativeExponent = *e == Char('-');
            ++e;
        }
        if (IsDecimalDigit(*e)) {
            while (IsDecimalDigit(*e)) {
                // Saturate far beyond the double range; the value is then
                // zero or infinite whatever the digits.
                if (exponent < 100000000) exponent = exponent * 10 + (*e - Char('0'));
                ++e;
            }
            if (negativeExponent) exponent = -exponent;
            q = e;
        }
    }
    *end = q;
    if (kept == 0) {
        *out = 0.0;
        return true;
    }
    if (droppedNonZero) {
        // Stands for the dropped digits: just above the kept ones.
        buffer[kept++] = '1';
        --exponentAdjust;
    }
    int64_t total = exponent + exponentAdjust;
    int length = kept;
    length += snprintf(buffer + kept, sizeof buffer - static_cast<size_t>(kept), "e%lld",
                       static_cast<long long>(total));
    double value = 0.0;
    std::from_chars_result r = std::from_chars(buffer, buffer + length, value);
    if (r.ec == std::errc::result_out_of_range) {
        // The value is kept-digits × 10^total: its decimal magnitude tells
        // overflow from underflow.
        value = total + kept - 1 > 0 ? HUGE_VAL : 0.0;
    }
    *out = value;
    return true;
}

template <class Char>
bool ParseDecimalText(const Char* text, const Char** end, double* out) {
    const Char* p = text;
    while (IsNumberSpace(*p)) ++p;
    bool negative = false;
    if (*p == Char('+') || *p == Char('-')) {
        negative = *p == Char('-');
        ++p;
    }
    double value = 0.0;
    const Char* stop = p;
    if (!ScanUnsignedDecimal(p, &stop, &value)) {
        *end = text;
        *out = 0.0;
        return false;
    }
    *end = stop;
    *out = negative ? -value : value;
    return true;
}

template NumberScan<char> ScanNumber(const char*, int);
template NumberScan<char16_t> ScanNumber(const char16_t*, int);
template NumberScan<char> ScanDigits(const char*, int, bool);
template NumberScan<char16_t> ScanDigits(const char16_t*, int, bool);
template bool ScanUnsignedDecimal(const char*, const char**, double*);
template bool ScanUnsignedDecimal(const char16_t*, const char16_t**, double*);
template bool ParseDecimalText(const char*, const char**, double*);
template bool ParseDecimalText(const char16_t*, const char16_t**, double*);

int FormatInteger(int64_t value, char* text) {
    char digits[24];
    int n = sizeof digits;
    uint64_t magnitude =
        value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    do {
        digits[--n] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (value < 0) digits[--n] = '-';
    int length = static_cast<int>(sizeof digits) - n;
    memcpy(text, digits + n, static_cast<size_t>(length));
    return length;
}

// printf writes "nan" or "-nan" depending on the library and the sign
// bit; the languages have one text for not-a-number.
int FormatFloatG(double value, char* buffer, size_t size) {
    if (size == 0) return 0;
    if (std::isnan(value)) return FinishFloatText(buffer, size, snprintf(buffer, size, "NaN"));
    return FinishFloatText(buffer, size, snprintf(buffer, size, "%g", value));
}

int FormatFloatDigits(double value, int digits, char* buffer, size_t size) {
    if (size == 0) return 0;
    if (std::isnan(value)) return FinishFloatText(buffer, size, snprintf(buffer, size, "NaN"));
    return FinishFloatText(buffer, size, snprintf(buffer, size, "%.*g", digits, value));
}

}  // namespace kelpo
