// Number text without the locale: integers of any radix and decimal numbers
// read from text, integers and doubles written as text. The script engine
// and the movie player (a DLL inside programs that may set any locale) both
// read and write numbers here, so every build and every host gives the
// same texts.
//
// Reading works on NUL-terminated text of bytes (char) or of UTF-16 code
// units (char16_t); only ASCII characters ever belong to a number. Writing
// gives ASCII bytes.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kelpo {

// White space before a number: space, and tab to carriage return.
template <class Char>
inline bool IsNumberSpace(Char c) {
    return c == Char(' ') || (c >= Char('\t') && c <= Char('\r'));
}

// What ScanNumber or ScanDigits found at the front of a text.
template <class Char>
struct NumberScan {
    int result;  // 0 no digits, 1 a magnitude that fits 64 bits, 2 a longer one
    int radix;   // the radix actually used
    bool negative;
    const Char* numberStart;  // after white space and sign, before any "0x"
    const Char* end;          // first character not consumed; the text when no digits
    int64_t integer;          // result 1: the signed value
    double number;            // results 1 and 2: the nearest double, sign included
};

// An integer at the front of a text: white space, one optional sign, white
// space; radix 0 picks 16 after "0x"/"0X" (skipped), 8 after a leading
// '0', else 10, and radix 16 also skips "0x"; then the longest run of
// digits of the radix ('a'-'z' and 'A'-'Z' are 10 to 35). A run whose
// magnitude fits 64 bits (2^63 included when negative) gives result 1; a
// longer one result 2 with the nearest double, ties to even, in every radix.
template <class Char>
NumberScan<Char> ScanNumber(const Char* text, int radix);

// Only the run of digits of the radix (2 to 36) at `text`, of the given
// sign: no white space, sign or prefix is read.
template <class Char>
NumberScan<Char> ScanDigits(const Char* text, int radix, bool negative);

// Unsigned decimal text at `text`: digits with an optional point (at least
// one digit on either side), then an optional exponent whose letter is e,
// E, d or D followed by an optional sign and at least one digit (an
// incomplete exponent is not consumed). The value is correctly rounded;
// beyond the double range it is infinity or 0. False, with *end = text,
// when there is no digit.
template <class Char>
bool ScanUnsignedDecimal(const Char* text, const Char** end, double* out);

// White space, an optional sign, then ScanUnsignedDecimal. False (with
// *end = text and *out = 0) when nothing was consumed.
template <class Char>
bool ParseDecimalText(const Char* text, const Char** end, double* out);

// The decimal text of an integer into a buffer of at least 24 bytes (no
// terminator); returns its length.
int FormatInteger(int64_t value, char* text);

// The "%.<digits>g" text of a double, with '.' as its decimal point
// whatever the locale, and "NaN" for every not-a-number. Writes a
// terminated text into a buffer of `size` bytes (at least 32 holds every
// double) and returns its length.
int FormatFloatDigits(double value, int digits, char* buffer, size_t size);

// FormatFloatDigits with the "%g" precision, 6: the script language's text
// of a Float.
int FormatFloatG(double value, char* buffer, size_t size);

}  // namespace kelpo
