/*
 * Converts between the text of movie variables and script values: the words true, false and
 * undefined become those values, a text that scans wholly as an integer becomes an Integer and one
 * that scans wholly as a decimal a Float, and anything else stays a String; the other helpers move
 * UTF-16 text in and out of String values.
 */
#include "hostobjects/movie_text.h"

#include "runtime/script_api.h"

namespace kelpo {

Value MovieTextToValue(ScriptContext* context, const std::u16string& text) {
    if (text == u"true") return MakeBoolean(true);
    if (text == u"false") return MakeBoolean(false);
    if (text == u"undefined") return MakeUndefined();
    if (!text.empty()) {
        const char16_t* begin = text.c_str();  // NUL-terminated for the scanners
        const char16_t* textEnd = begin + text.size();
        const char16_t* end = begin;
        double floating = 0;
        int64_t integer = 0;
        // A result of 1 with all text consumed gives an Integer; otherwise the decimal scan is
        // tried, and text with trailing characters such as "12a" fails both and stays a String.
        if (ParseNumberText(context, begin, &end, 10, &floating, &integer) == 1 && end == textEnd) {
            return MakeInteger(integer);
        }
        if (ParseDecimalText(begin, &end, &floating) && end == textEnd) return MakeFloat(floating);
    }
    return NewText(context, text);
}

std::u16string TextOf(const Value& string) {
    // An empty String and any non-String value both give empty text.
    if (string.tag != ValueTag::String || string.string->length == 0) return std::u16string();
    return std::u16string(string.string->chars, string.string->length);
}

std::u16string TextOfValue(ScriptContext* context, const Value& value) {
    return TextOf(value.tag == ValueTag::String ? value : ToString(context, value));
}

Value NewText(ScriptContext* context, const std::u16string& text) {
    return NewString(context, text.data(), static_cast<uint32_t>(text.size()));
}

}  // namespace kelpo
