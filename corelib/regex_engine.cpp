// The regular-expression adapter over Boost.Regex (see regex_engine.h).
//
// Flags translate as the library's own POSIX wrapper translates them:
// extended syntax, icase, collation switched off by kRegNoCollate, escapes
// in bracket lists enabled by kRegEscapeInLists, and kRegNewline keeping
// '.' off line ends at search time. Every library exception stops here.
#include "corelib/regex_engine.h"

#include <array>
#include <cstring>
#include <memory>
#include <new>

#include "corelib/regex_unit_traits.h"

namespace kelpo {

// ---- Code-unit traits ---------------------------------------------------

namespace {

// Line ends for the unit traits: LF, FF, CR, NEL and the two Unicode line and paragraph
// separators. The vertical tab 0x0B is not among them, so isctype adds it by hand for the vertical
// class and ComputeClasses lets it count as blank.
bool IsLineSeparator(char16_t c) {
    return c == 0x0A || c == 0x0C || c == 0x0D || c == 0x85 || c == 0x2028 || c == 0x2029;
}

// Space units are the C0 range 0x09 to 0x0D, the ASCII space, NEL, no-break space and the wider
// Unicode spaces, taken one unit at a time.
bool IsSpaceUnit(char16_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
           c == 0x205F || c == 0x3000;
}

// Letters without a case partner in the unit case mapping.
bool IsUncasedLetter(char16_t c) {
    // These four Latin-1 letters are listed singly because the rest of 0xA1 to 0xBF counts as
    // punctuation in IsPunctUnit.
    if (c == 0xAA || c == 0xB5 || c == 0xBA || c == 0xDF) return true;
    if (c >= 0x100 && c <= 0x24F) return true;                    // Latin extended
    if (c >= 0x388 && c <= 0x3FF) return true;                    // Greek
    // The range 0x482 to 0x489 inside the Cyrillic block is excluded, so those units never get
    // kAlpha from this test.
    if (c >= 0x400 && c <= 0x52F) return c < 0x482 || c > 0x489;  // Cyrillic letters
    if (c >= 0x5D0 && c <= 0x5EA) return true;                    // Hebrew
    if (c >= 0x620 && c <= 0x64A) return true;                    // Arabic
    if (c >= 0x3041 && c <= 0x3096) return true;                  // Hiragana
    if (c >= 0x30A1 && c <= 0x30FA) return true;                  // Katakana
    if (c >= 0x3400 && c <= 0x4DBF) return true;                  // CJK extension A
    if (c >= 0x4E00 && c <= 0x9FFF) return true;                  // CJK ideographs
    if (c >= 0xAC00 && c <= 0xD7A3) return true;                  // Hangul syllables
    if (c >= 0xF900 && c <= 0xFAFF) return true;                  // CJK compatibility
    if (c >= 0xFF66 && c <= 0xFF9D) return true;                  // half-width Katakana
    return false;
}

bool IsPunctUnit(char16_t c) {
    // Below 0x80 this is exactly the ASCII graphic characters that are neither letters nor digits,
    // for example '!' (0x21) through '/' (0x2F).
    if (c < 0x80) {
        return (c >= 0x21 && c <= 0x2F) || (c >= 0x3A && c <= 0x40) || (c >= 0x5B && c <= 0x60) ||
               (c >= 0x7B && c <= 0x7E);
    }
    // 0xAA, 0xB5 and 0xBA are left out here because IsUncasedLetter makes them letters; a unit
    // should not be both.
    if (c >= 0xA1 && c <= 0xBF) return c != 0xAA && c != 0xB5 && c != 0xBA;
    if (c == 0xD7 || c == 0xF7) return true;
    if (c >= 0x2010 && c <= 0x2027) return true;
    if (c >= 0x2030 && c <= 0x205E) return true;
    if (c >= 0x3001 && c <= 0x3003) return true;
    if (c >= 0x3008 && c <= 0x3011) return true;
    if (c >= 0xFF01 && c <= 0xFF0F) return true;
    return false;
}

}  // namespace

namespace {

// Builds the class bit set for one UTF-16 unit from the helpers above and the unit case mapping.
// Surrogate halves are tested alone, with no pairing.
uint32_t ComputeClasses(char16_t c) {
    using T = RegexUnitTraits;
    uint32_t classes = 0;
    bool space = IsSpaceUnit(c);
    bool cntrl = c < 0x20 || (c >= 0x7F && c <= 0x9F);
    if (space) classes |= T::kSpace;
    // Control units get kCntrl and never kPrint. Surrogate halves 0xD800 to 0xDFFF get neither.
    if (cntrl)
        classes |= T::kCntrl;
    else if (!(c >= 0xD800 && c <= 0xDFFF))
        classes |= T::kPrint;
    if (c >= u'0' && c <= u'9') classes |= T::kDigit | T::kXdigit;
    if ((c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F')) classes |= T::kXdigit;
    char16_t lower = LowerUnit(c);
    char16_t upper = UpperUnit(c);
    // A unit that changes under lowering is taken as an upper-case letter. For example 'A' lowers
    // to 'a', so 'A' gets kUpper and kAlpha.
    if (lower != c) classes |= T::kUpper | T::kAlpha;
    // 0xDF is named because it has no single-unit upper case, so UpperUnit leaves it unchanged,
    // yet it must still count as lower case.
    if (upper != c || c == 0xDF) classes |= T::kLower | T::kAlpha;
    if (IsUncasedLetter(c)) classes |= T::kAlpha;
    if (IsPunctUnit(c)) classes |= T::kPunct;
    // Blank means space but not a line end, so TAB, SPACE and 0x0B are blank while LF and CR are
    // not.
    if (space && !IsLineSeparator(c)) classes |= T::kBlank;
    if (c > 0xFF) classes |= T::kUnicode;
    return classes;
}

}  // namespace

// Matching asks for the classes of every unit it tests against a class;
// those of the first 256 units are computed once.
uint32_t RegexUnitTraits::ClassesOf(char16_t c) {
    // A function-local static, so the language initializes the 256-entry table once, on the first
    // call, even with several threads.
    static const std::array<uint32_t, 256> kLatin1 = [] {
        std::array<uint32_t, 256> table{};
        for (size_t i = 0; i < table.size(); ++i)
            table[i] = ComputeClasses(static_cast<char16_t>(i));
        return table;
    }();
    return c < kLatin1.size() ? kLatin1[c] : ComputeClasses(c);
}

bool RegexUnitTraits::isctype(char_type c, char_class_type mask) {
    uint32_t classes = ClassesOf(c);
    // kWord, kHorizontal and kVertical are never set by ComputeClasses. They are masked off here
    // and decided by the tests below.
    if (classes & mask & ~(kWord | kHorizontal | kVertical)) return true;
    // A word unit is '_' or any unit carrying a kAlnum bit.
    if ((mask & kWord) && (c == u'_' || (classes & kAlnum))) return true;
    if ((mask & kVertical) && (IsLineSeparator(c) || c == 0x0B)) return true;
    // Horizontal space is any space unit that is not vertical. 0x09, 0x20 and 0xA0 qualify; 0x0A
    // and 0x0B do not.
    if ((mask & kHorizontal) && (classes & kSpace) && !IsLineSeparator(c) && c != 0x0B) return true;
    return false;
}

RegexUnitTraits::char_class_type RegexUnitTraits::lookup_classname(const char_type* p1,
                                                                   const char_type* p2) {
    // Indexed by the library's class-name id plus one (0: unknown name).
    static const char_class_type masks[] = {
        0,           kAlnum, kAlpha,    kBlank,         kCntrl,         kDigit,  kDigit, kGraph,
        kHorizontal, kLower, kLower,    kPrint,         kPunct,         kSpace,  kSpace, kUpper,
        kUnicode,    kUpper, kVertical, kAlnum | kWord, kAlnum | kWord, kXdigit,
    };
    // Tried first with the name exactly as written.
    int id = boost::BOOST_REGEX_DETAIL_NS::get_default_class_id(p1, p2);
    if (id < 0) {
        // If that fails, the name is lowered and tried again, so "ALPHA" finds the same entry as
        // "alpha".
        string_type lowered(p1, p2);
        for (char16_t& c : lowered) c = LowerUnit(c);
        id = boost::BOOST_REGEX_DETAIL_NS::get_default_class_id(lowered.data(),
                                                                lowered.data() + lowered.size());
    }
    // An id past the end of masks gives 0, like an unknown name, so a library id with no row never
    // reads outside the table.
    if (id < 0 || static_cast<size_t>(id) + 1 >= sizeof masks / sizeof masks[0]) return 0;
    return masks[id + 1];
}

RegexUnitTraits::string_type RegexUnitTraits::lookup_collatename(const char_type* p1,
                                                                 const char_type* p2) {
    std::string name;
    for (const char_type* p = p1; p != p2; ++p) {
        // Any unit at or above 0x80 ends the lookup. A lone such unit stands for itself; a longer
        // name containing one gives the empty string, which marks it as unknown.
        if (*p >= 0x80) return p2 - p1 == 1 ? string_type(p1, p2) : string_type();
        name += static_cast<char>(*p);
    }
    // An all-ASCII name is looked up among the library's default collating-element names.
    std::string found = boost::BOOST_REGEX_DETAIL_NS::lookup_default_collate_name(name);
    if (!found.empty()) return string_type(found.begin(), found.end());
    // A single ASCII unit with no named entry also stands for itself.
    if (p2 - p1 == 1) return string_type(p1, p2);
    return string_type();
}

// The digit value of c in the given radix, or -1. With radix 16, 'f' gives 15, while 'g' gives 16,
// which is not below 16, so it gives -1.
int RegexUnitTraits::value(char_type c, int radix) {
    int v;
    if (c >= u'0' && c <= u'9')
        v = c - u'0';
    else if (c >= u'a' && c <= u'z')
        v = c - u'a' + 10;
    else if (c >= u'A' && c <= u'Z')
        v = c - u'A' + 10;
    else
        return -1;
    return v < radix ? v : -1;
}

// ---- Adapter ------------------------------------------------------------

typedef boost::basic_regex<char16_t, RegexUnitTraits> UnitRegex;

// Pairs the compiled expression with the search flags chosen at compile time, so RegexExecute
// needs only the program.
struct RegexProgram {
    UnitRegex expression;
    boost::regex_constants::match_flag_type searchFlags;
};

namespace {

// Error codes are the library's error_type values; anything it throws
// without a code counts as "unknown".
int CodeOf(const boost::regex_error& e) {
    // OK and no-match are replaced by error_unknown, so a thrown error is never read as success or
    // as a failed search.
    int code = static_cast<int>(e.code());
    return code == kRegOk || code == kRegNoMatch
               ? static_cast<int>(boost::regex_constants::error_unknown)
               : code;
}

}  // namespace

int RegexCompile(const char16_t* pattern, size_t length, int flags, RegexProgram** program) {
    namespace rc = boost::regex_constants;
    *program = nullptr;
    // Each kReg flag maps onto one syntax bit.
    rc::syntax_option_type syntax = (flags & kRegExtended) ? rc::extended : rc::basic;
    // Clearing rc::collate turns off locale collation in ranges.
    if (flags & kRegNoCollate) syntax &= ~rc::collate;
    if (flags & kRegIgnoreCase) syntax |= rc::icase;
    // Clearing no_escape_in_lists lets backslash escape inside bracket lists.
    if (flags & kRegEscapeInLists) syntax &= ~rc::no_escape_in_lists;
    static const char16_t kEmpty[] = u"";
    // A null pattern is swapped for a static string, so the range handed to assign never starts at
    // a null pointer.
    if (pattern == nullptr) pattern = kEmpty;
    try {
        // The unique_ptr deletes the partly built program if assign throws. It is released to the
        // caller only after a successful compile.
        std::unique_ptr<RegexProgram> compiled(new RegexProgram);
        compiled->searchFlags =
            (flags & kRegNewline) ? rc::match_not_dot_newline : rc::match_default;
        compiled->expression.assign(pattern, pattern + length, syntax);
        *program = compiled.release();
        return kRegOk;
    } catch (const boost::regex_error& e) {
        return CodeOf(e);
    } catch (const std::bad_alloc&) {
        return static_cast<int>(rc::error_space);
    } catch (...) {
        return static_cast<int>(rc::error_unknown);
    }
}

size_t RegexGroupCount(const RegexProgram* program) {
    // A null program reports zero groups.
    return program != nullptr ? program->expression.mark_count() : 0;
}

int RegexExecute(const RegexProgram* program, const char16_t* text, size_t length,
                 int32_t* positions, size_t pairs) {
    namespace rc = boost::regex_constants;
    // Every byte 0xFF makes every position -1.
    memset(positions, 0xFF, 2 * pairs * sizeof(int32_t));
    // Even with a null program, every position has already been set to -1.
    if (program == nullptr) return kRegNoMatch;
    static const char16_t kEmpty[] = u"";
    if (text == nullptr) {
        text = kEmpty;
        length = 0;
    }
    try {
        // Kept between searches: its vector of groups is then allocated
        // once per thread instead of once per search.
        thread_local boost::match_results<const char16_t*> m;
        // Searches anywhere in text. The program's searchFlags carry kRegNewline's
        // match_not_dot_newline.
        if (!boost::regex_search(text, text + length, m, program->expression,
                                 program->searchFlags)) {
            return kRegNoMatch;
        }
        // Only as many groups as both the match and the caller's pairs allow are written; the rest
        // stay -1.
        size_t n = m.size() < pairs ? m.size() : pairs;
        for (size_t i = 0; i < n; ++i) {
            // A group that took no part keeps -1 in both slots.
            if (!m[i].matched) continue;
            // Offsets are in code units from the start of text. For "a(b)" searched in "xaby", the
            // slots become 1, 3 for the whole match and 2, 3 for group 1.
            positions[2 * i] = static_cast<int32_t>(m[i].first - text);
            positions[2 * i + 1] = static_cast<int32_t>(m[i].second - text);
        }
        return kRegOk;
    } catch (const boost::regex_error& e) {
        return CodeOf(e);
    } catch (const std::bad_alloc&) {
        return static_cast<int>(rc::error_space);
    } catch (...) {
        return static_cast<int>(rc::error_unknown);
    }
}

const char* RegexErrorText(int code) {
    // Hands the code to the library's default message table; codes from RegexCompile and
    // RegexExecute are that table's error_type values.
    return boost::BOOST_REGEX_DETAIL_NS::get_default_error_string(
        static_cast<boost::regex_constants::error_type>(code));
}

// Deleting a null program does nothing, so callers may pass a failed compile's null.
void RegexFree(RegexProgram* program) { delete program; }

}  // namespace kelpo
