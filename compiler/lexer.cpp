// The lexer: separators, comments, operators, identifiers and keywords,
// numbers, string and character literals, escapes and regular expressions.
#include "compiler/lexer.h"

#include <cstdlib>
#include <cstring>

#include "compiler/diagnostics.h"
#include "runtime/errors.h"
#include "runtime/gc.h"

namespace kelpo {
namespace {

// ---- Bytes ------------------------------------------------------------------

// The next source byte; 0 for ever once a 0 was read, so that nothing behind
// the first NUL of a file is ever scanned.
int Get(ScriptContext* context, CompileState* state) {
    ScriptStream* s = state->source;
    // Pushed-back bytes are still delivered after the end was seen; the end sticks only once none
    // remain.
    if (state->inputEnded && s->pushBack.count == 0) return 0;
    int c = StreamGetByte(context, s);
    if (c == 0) state->inputEnded = 1;
    return c;
}

// Pushes a byte back; the end of input needs no push-back (Get keeps
// answering 0 after it).
void Unget(ScriptContext* context, CompileState* state, int c) {
    if (c == 0) return;
    // A failed push-back stops compilation with an error, so no byte is silently lost.
    if (!StreamPushBack(context, state->source, c)) RaiseErrorf(context, "Out of memory");
}

// The stream's line is the only line counter, and every scanner must call this for each line feed
// it consumes; tokens take their line from it.
void CountLine(CompileState* state) { ++state->source->line; }

bool IsDigit(int c) { return c >= '0' && c <= '9'; }
bool IsOctal(int c) { return c >= '0' && c <= '7'; }
// Only ASCII letters, "$" and "_" start an identifier, and digits may follow; bytes of 128 and up
// never form part of one.
bool IsIdentifierStart(int c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '$' || c == '_';
}
bool IsIdentifierPart(int c) { return IsIdentifierStart(c) || IsDigit(c); }

// Answers -1 for every byte that is not a hex digit, 0 included; callers use that as their stop
// signal.
int HexValue(int c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// ---- Literal text buffers ---------------------------------------------------

// The text of the literal or identifier being scanned, in the state's scratch
// block; TakeText copies it into the arena once it is complete, so only
// texts that outlive the scan take room there.
struct TextBuffer {
    char* bytes;
    size_t length;
    size_t capacity;
};

// One scratch block serves every literal and is created with 256 bytes on first use. Each call
// restarts at length 0, so only one buffer can be live at a time, and its text must be taken
// before the next NewText.
TextBuffer NewText(ScriptContext* context, CompileState* state) {
    if (state->scratch == nullptr) {
        state->scratchCapacity = 256;
        state->scratch = static_cast<char*>(GcAlloc(context, state->scratchCapacity));
    }
    TextBuffer t;
    t.capacity = state->scratchCapacity;
    t.length = 0;
    t.bytes = state->scratch;
    t.bytes[0] = '\0';
    return t;
}

void Grow(ScriptContext* context, CompileState* state, TextBuffer* t) {
    // Doubling the block keeps appends cheap on average. The state is updated as well, so later
    // literals start out with the larger block.
    t->capacity *= 2;
    t->bytes = static_cast<char*>(GcRealloc(context, t->bytes, t->capacity));
    state->scratch = t->bytes;
    state->scratchCapacity = t->capacity;
}

inline void Append(ScriptContext* context, CompileState* state, TextBuffer* t, int byte) {
    // This check leaves room for the byte and its terminating NUL: with capacity 256, 255 bytes
    // fit, and appending the 256th doubles the block to 512.
    if (t->length + 1 >= t->capacity) Grow(context, state, t);
    t->bytes[t->length++] = static_cast<char>(byte);
    t->bytes[t->length] = '\0';
}

const char* TakeText(ScriptContext* context, CompileState* state, const TextBuffer& t) {
    return ArenaCopyText(context, &state->arena, t.bytes, t.length);
}

// The token is allocated in the compile arena. Its value is cleared through the integer member;
// callers store a text or number afterwards.
Token* NewToken(ScriptContext* context, CompileState* state, int32_t kind, int line) {
    auto* token = static_cast<Token*>(ArenaAlloc(context, &state->arena, sizeof(Token)));
    token->kind = kind;
    token->value.integer = 0;
    token->line = line;
    return token;
}

int CurrentLine(CompileState* state) { return state->source->line; }

[[noreturn]] void Unterminated(ScriptContext* context, CompileState* state, const char* name) {
    // Reports the line where input stopped, which can be later than the line where the literal
    // began.
    CompileError(context, state, CurrentLine(state), "unterminated %s constant", name);
}

// ---- Comments -----------------------------------------------------------------

// After "/*": up to and including "*/"; the end of input simply ends it.
void SkipBlockComment(ScriptContext* context, CompileState* state) {
    int previous = 0;
    for (;;) {
        int c = Get(context, state);
        if (c == 0) return;
        if (c == '\n') CountLine(state);
        if (previous == '*' && c == '/') return;
        previous = c;
    }
}

// After "//" or "#!": up to and including the next line feed.
void SkipLineComment(ScriptContext* context, CompileState* state) {
    for (;;) {
        int c = Get(context, state);
        if (c == 0) return;
        if (c == '\n') {
            CountLine(state);
            return;
        }
    }
}

// ---- Tokens -------------------------------------------------------------------

// Longest match over the operator table, one byte of look-ahead at a time.
Token* ScanOperator(ScriptContext* context, CompileState* state, int c, int line) {
    // A single-byte operator's kind is the byte itself.
    int32_t kind = static_cast<int8_t>(c);
    // Most punctuation begins no longer operator: no look-ahead needed.
    if (!StartsOperator(c)) return NewToken(context, state, kind, line);
    char text[5] = {static_cast<char>(c), 0, 0, 0, 0};
    // Each round adds one byte and asks the table for the longer text. On the first miss, that
    // byte is pushed back and the last match stands. A longer operator is therefore reached only
    // if each shorter prefix is an operator too, and at most four bytes are matched.
    for (size_t length = 1; length < 4; ++length) {
        int n = Get(context, state);
        text[length] = static_cast<char>(n);
        // The end of input ends the match without looking up a text that holds a NUL.
        int32_t longer = n != 0 ? FindOperator(text) : 0;
        if (longer == 0) {
            Unget(context, state, n);
            break;
        }
        kind = longer;
    }
    return NewToken(context, state, kind, line);
}

// Blanks and line feeds straight from the stream's bytes, as far as they
// are at hand; Get covers the rest.
void SkipBlanks(CompileState* state) {
    ScriptStream* s = state->source;
    const unsigned char* bytes = StreamDirectBytes(s);
    // Without direct bytes, or after the end, blanks are left to ScanToken's own loop through Get.
    if (bytes == nullptr || state->inputEnded) return;
    size_t p = s->position;
    // Stops at the first byte that is neither a blank nor a line feed and leaves it for Get; line
    // feeds skipped here are counted like any others.
    for (; p < s->length; ++p) {
        unsigned char c = bytes[p];
        if (c == ' ' || c == '\t' || c == 11 || c == 12 || c == '\r') continue;
        if (c != '\n') break;
        CountLine(state);
    }
    s->position = p;
}

Token* IdentifierOrKeyword(ScriptContext* context, CompileState* state, const char* word,
                           size_t length, int line) {
    // Keywords become tokens that carry no text; only identifiers get an arena copy of the word.
    int32_t keyword = LookupKeyword(context, word, length);
    if (keyword != 0) return NewToken(context, state, keyword, line);
    const char* text = ArenaCopyText(context, &state->arena, word, length);
    Token* token = NewToken(context, state, TokenIdentifier, line);
    token->value.text = text;
    return token;
}

Token* ScanIdentifier(ScriptContext* context, CompileState* state, int c, int line) {
    // Usually the whole word is at hand in the stream's bytes, right behind
    // `c` (whichever way `c` was read, the bytes from the position on are
    // the ones that follow it).
    ScriptStream* s = state->source;
    const unsigned char* bytes = StreamDirectBytes(s);
    // The fast path is used only when the byte just before the position is c, so the word can be
    // read in place without copying it first.
    if (bytes != nullptr && s->position > 0 && bytes[s->position - 1] == c) {
        size_t start = s->position - 1;
        size_t end = s->position;
        while (end < s->length && IsIdentifierPart(bytes[end])) ++end;
        // Taken only when a non-identifier byte follows inside the buffer; a word that runs to the
        // buffer's end goes the slow way, which keeps reading through Get.
        if (end < s->length) {
            s->position = end;
            return IdentifierOrKeyword(context, state, reinterpret_cast<const char*>(bytes) + start,
                                       end - start, line);
        }
    }
    TextBuffer t = NewText(context, state);
    while (IsIdentifierPart(c)) {
        Append(context, state, &t, c);
        c = Get(context, state);
    }
    // The first non-identifier byte goes back for the next token.
    Unget(context, state, c);
    return IdentifierOrKeyword(context, state, t.bytes, t.length, line);
}

// Reads digits into the buffer; answers the first byte that is no digit.
int AppendDigits(ScriptContext* context, CompileState* state, TextBuffer* t) {
    int c = Get(context, state);
    while (IsDigit(c)) {
        Append(context, state, t, c);
        c = Get(context, state);
    }
    return c;
}

// A decimal literal starting with a digit or with "." (followed by a digit).
Token* ScanDecimal(ScriptContext* context, CompileState* state, int c, int line) {
    TextBuffer t = NewText(context, state);
    // The buffer keeps the leading digit or ".", so strtod later sees the whole literal.
    bool isFloat = c == '.';
    Append(context, state, &t, c);
    int n = AppendDigits(context, state, &t);
    // Only one fraction is read: in "1.2.3", the second "." ends the number.
    if (!isFloat && n == '.') {
        isFloat = true;
        Append(context, state, &t, n);
        n = AppendDigits(context, state, &t);
    }
    if (n == 'e' || n == 'E') {
        isFloat = true;
        Append(context, state, &t, n);
        n = Get(context, state);
        if (n == '+' || n == '-') {
            Append(context, state, &t, n);
            n = Get(context, state);
        }
        // An exponent needs at least one digit after its optional sign: "1e5" is a float, and
        // "1e+" is an error.
        if (!IsDigit(n)) {
            CompileError(context, state, CurrentLine(state),
                         "invalid exponent part in a decimal literal");
        }
        Append(context, state, &t, n);
        n = AppendDigits(context, state, &t);
    }
    // The "." that ends a number begun with "." is punctuation, not the
    // start of another number: ".5.3" is .5, ".", 3.
    if (n == '.' && c == '.') state->dotEndsNumber = 1;
    Unget(context, state, n);

    // The text holds only digits here. The test before each multiply catches overflow of the
    // 64-bit accumulator, and values above INT64_MAX also become floats: "9223372036854775808" is
    // one more than INT64_MAX and is scanned as a float.
    if (!isFloat) {
        uint64_t value = 0;
        bool overflow = false;
        for (size_t i = 0; i < t.length; ++i) {
            unsigned digit = static_cast<unsigned>(t.bytes[i] - '0');
            if (value > (UINT64_MAX - digit) / 10) overflow = true;
            value = value * 10 + digit;
        }
        if (!overflow && value <= static_cast<uint64_t>(INT64_MAX)) {
            Token* token = NewToken(context, state, TokenInteger, line);
            token->value.integer = static_cast<int64_t>(value);
            return token;
        }
    }
    Token* token = NewToken(context, state, TokenFloat, line);
    token->value.number = strtod(t.bytes, nullptr);
    return token;
}

// Numbers: hexadecimal and octal after a leading "0", otherwise decimal.
Token* ScanNumber(ScriptContext* context, CompileState* state, int c, int line) {
    // If a leading "0" is followed by ".", "e" or "E", the literal is decimal. Otherwise it is
    // hexadecimal after "x" or octal digits, and a lone "0" reads as octal 0. An 8 or 9 ends an
    // octal run.
    if (c == '0') {
        int n = Get(context, state);
        if (n != '.' && n != 'e' && n != 'E') {
            uint64_t value = 0;  // wraps on 64 bits
            if (n == 'x' || n == 'X') {
                for (int d = Get(context, state);; d = Get(context, state)) {
                    if (HexValue(d) < 0) {
                        Unget(context, state, d);
                        break;
                    }
                    value = value * 16 + static_cast<uint64_t>(HexValue(d));
                }
            } else {
                for (int d = n;; d = Get(context, state)) {
                    if (!IsOctal(d)) {
                        Unget(context, state, d);
                        break;
                    }
                    value = value * 8 + static_cast<uint64_t>(d - '0');
                }
            }
            Token* token = NewToken(context, state, TokenInteger, line);
            // The wrapped bits are reinterpreted as signed: 0xFFFFFFFFFFFFFFFF gives -1.
            token->value.integer = static_cast<int64_t>(value);
            return token;
        }
        // The byte goes back so that ScanDecimal reads the "." or exponent after the "0" itself.
        Unget(context, state, n);
    }
    return ScanDecimal(context, state, c, line);
}

// After "#'": one byte or an escape, then the closing "'".
Token* ScanCharacter(ScriptContext* context, CompileState* state, int line) {
    int c = Get(context, state);
    int value;
    if (c == '\\') {
        value = ScanEscape(context, state, "character");
    } else {
        value = c;
        // A raw line feed is taken as the character and still counted as a line.
        if (c == '\n') CountLine(state);
    }
    if (Get(context, state) != '\'') {
        CompileError(context, state, CurrentLine(state), "illegal character");
    }
    Token* token = NewToken(context, state, TokenInteger, line);
    // The value is narrowed to a signed byte: "#'\xff'" gives 255 from ScanEscape and then -1.
    token->value.integer = static_cast<int8_t>(value);
    return token;
}

// Only the opening quote kind ends the literal, so the other kind may appear inside unescaped.
Token* ScanString(ScriptContext* context, CompileState* state, int delimiter, int line) {
    const char* name = "string";
    TextBuffer t = NewText(context, state);
    // Makes the line-terminator warning appear at most once per literal, however many lines the
    // literal spans.
    bool warned = false;
    for (;;) {
        int c = Get(context, state);
        if (c == 0) Unterminated(context, state, name);
        if (c == delimiter) break;
        if (c == '\n') {
            if (!warned && (state->options & WarnLineTerminatorOption) != 0) {
                CompileWarning(context, state, CurrentLine(state),
                               "ECMAScript don't allow line terminators in %s constants", name);
                warned = true;
            }
            CountLine(state);
        } else if (c == '\\') {
            int n = Get(context, state);
            if (n == '\n') {
                // Line continuation: both bytes dropped.
                CountLine(state);
                continue;
            }
            // Any other byte after the backslash goes back, so ScanEscape reads it as the escape
            // letter.
            Unget(context, state, n);
            c = ScanEscape(context, state, name);
        }
        Append(context, state, &t, c);
    }
    Token* token = NewToken(context, state, TokenString, line);
    // Copied out of the scratch block, which the next literal reuses.
    token->value.text = TakeText(context, state, t);
    return token;
}

}  // namespace

// Called right after a backslash has been read; returns the byte the escape stands for.
int ScanEscape(ScriptContext* context, CompileState* state, const char* literalName) {
    int c = Get(context, state);
    switch (c) {
        // Unterminated does not return, so this case never falls into the next one.
        case 0: Unterminated(context, state, literalName);
        case 'a': return 7;
        case 'b': return 8;
        case 'f': return 12;
        case 'n': return 10;
        case 'r': return 13;
        case 't': return 9;
        case 'v': return 11;
        case '"':
        case '\'':
        case '?':
        case '\\': return c;
        case 'x':
        case 'u': {
            // "\x" takes two hexadecimal digits, "\u" four of which the last two
            // form the byte.
            int count = c == 'x' ? 2 : 4;
            int digits[4];
            // All digits are read before any check is made, so an error message can show the whole
            // escape.
            for (int i = 0; i < count; ++i) digits[i] = Get(context, state);
            for (int i = 0; i < count; ++i) {
                // A 0 among the digits means input ended inside the escape.
                if (digits[i] == 0) Unterminated(context, state, literalName);
            }
            for (int i = 0; i < count; ++i) {
                if (HexValue(digits[i]) >= 0) continue;
                if (c == 'x') {
                    CompileError(context, state, CurrentLine(state), "illegal character '%s%c%c'",
                                 "\\x", digits[0], digits[1]);
                }
                CompileError(context, state, CurrentLine(state),
                             "illegal unicode character '%s%c%c%c%c'", "\\u", digits[0], digits[1],
                             digits[2], digits[3]);
            }
            return HexValue(digits[count - 2]) * 16 + HexValue(digits[count - 1]);
        }
        default: break;
    }
    if (IsOctal(c)) {
        // Up to three digits; a leading "0" does not count.
        int value = c - '0';
        // "\0101" and "\101" both give 65: the leading 0 is not counted, so three more digits
        // follow it. In "\1012", the "2" stays in the input.
        int counted = c == '0' ? 0 : 1;
        while (counted < 3) {
            int d = Get(context, state);
            if (!IsOctal(d)) {
                Unget(context, state, d);
                break;
            }
            value = value * 8 + (d - '0');
            ++counted;
        }
        // Values above one byte keep only their low eight bits: "\777" is 511, which becomes 255.
        return value & 0xFF;
    }
    // Unknown escapes only warn and yield the byte itself, so "\q" gives "q".
    CompileWarning(context, state, CurrentLine(state), "unknown escape sequence '%c%c'", '\\', c);
    if (c == '\n') CountLine(state);
    return c;
}

// Loops until a token is produced. Blanks, line feeds and comments restart the loop. dotEndsNumber
// is cleared each turn, so it only affects the very next byte read here.
Token* ScanToken(ScriptContext* context, CompileState* state) {
    for (;;) {
        SkipBlanks(state);
        int c = Get(context, state);
        int line = CurrentLine(state);
        if (c == 0) return NewToken(context, state, TokenEnd, line);
        bool dotEndsNumber = state->dotEndsNumber != 0;
        state->dotEndsNumber = 0;
        switch (c) {
            case '\n': CountLine(state); continue;
            case 9:
            case 11:
            case 12:
            case 13:
            case 32: continue;
            // A regular expression is never scanned here. ScanRegExp starts after its opening "/"
            // has already been read.
            case '/': {
                int n = Get(context, state);
                if (n == '*') {
                    SkipBlockComment(context, state);
                    continue;
                }
                if (n == '/') {
                    SkipLineComment(context, state);
                    continue;
                }
                Unget(context, state, n);
                return ScanOperator(context, state, c, line);
            }
            // "#!" starts a line comment and "#'" a character constant; any other "#" is a token
            // on its own.
            case '#': {
                int n = Get(context, state);
                if (n == '!') {
                    SkipLineComment(context, state);
                    continue;
                }
                if (n == '\'') return ScanCharacter(context, state, line);
                Unget(context, state, n);
                return NewToken(context, state, '#', line);
            }
            case '"':
            case '\'': return ScanString(context, state, c, line);
            case '.': {
                // One byte of look-ahead, pushed straight back, decides between a number and a "."
                // token.
                int n = Get(context, state);
                Unget(context, state, n);
                if (IsDigit(n) && !dotEndsNumber) return ScanDecimal(context, state, c, line);
                return NewToken(context, state, '.', line);
            }
            default: break;
        }
        // Anything else, including bytes of 128 and up, is handed to the operator scanner.
        if (IsIdentifierStart(c)) return ScanIdentifier(context, state, c, line);
        if (IsDigit(c)) return ScanNumber(context, state, c, line);
        return ScanOperator(context, state, c, line);
    }
}

// Reads the pattern up to an unescaped "/", then any flag letters after it. Some escapes are
// turned into bytes here; others are kept with their backslash.
RegExpLiteral ScanRegExp(ScriptContext* context, CompileState* state) {
    const char* name = "regular expression";
    TextBuffer t = NewText(context, state);
    for (;;) {
        int c = Get(context, state);
        if (c == 0) Unterminated(context, state, name);
        if (c == '/') break;
        if (c == '\n') CountLine(state);
        if (c != '\\') {
            Append(context, state, &t, c);
            continue;
        }
        int n = Get(context, state);
        switch (n) {
            case 0: Unterminated(context, state, name);
            // An escaped line feed is counted and dropped from the pattern.
            case '\n': CountLine(state); break;
            // The letter goes back so ScanEscape decodes it as it would in a string; "\012" thus
            // yields byte 10.
            case '0':
            case 'u':
            case 'x':
                Unget(context, state, n);
                Append(context, state, &t, ScanEscape(context, state, name));
                break;
            case 'c': {
                // "\c" and the next byte as it stands.
                Append(context, state, &t, '\\');
                Append(context, state, &t, 'c');
                int m = Get(context, state);
                if (m == 0) Unterminated(context, state, name);
                if (m == '\n') CountLine(state);
                Append(context, state, &t, m);
                break;
            }
            // These escapes become their control bytes in the pattern text.
            case 'f': Append(context, state, &t, 12); break;
            case 'n': Append(context, state, &t, 10); break;
            case 'r': Append(context, state, &t, 13); break;
            case 't': Append(context, state, &t, 9); break;
            case 'v': Append(context, state, &t, 11); break;
            default:
                // The regular-expression engine sees the escape itself.
                Append(context, state, &t, '\\');
                Append(context, state, &t, n);
                break;
        }
    }
    RegExpLiteral literal = {TakeText(context, state, t), 0};
    // Flags are read until the first other byte, which goes back; a repeated letter just sets its
    // bit again.
    for (;;) {
        int c = Get(context, state);
        if (c == 'g') {
            literal.flags |= RegExpGlobal;
        } else if (c == 'i') {
            literal.flags |= RegExpIgnoreCase;
        } else if (c == 'm') {
            literal.flags |= RegExpMultiline;
        } else {
            Unget(context, state, c);
            break;
        }
    }
    return literal;
}

// One token of look-ahead: the pending token is scanned only once and kept until NextToken
// consumes it.
Token* PeekToken(ScriptContext* context, CompileState* state) {
    if (!state->hasPending) {
        state->pending = ScanToken(context, state);
        state->hasPending = 1;
    }
    return state->pending;
}

Token* NextToken(ScriptContext* context, CompileState* state) {
    // Counts consumed tokens only; a peeked token is counted when NextToken takes it.
    ++state->tokenCount;
    Token* token;
    if (state->hasPending) {
        token = state->pending;
        state->hasPending = 0;
    } else {
        token = ScanToken(context, state);
    }
    state->lastLine = token->line;
    // Testing the first byte skips the strcmp for most identifiers; each consumed "arguments"
    // identifier is counted.
    if (token->kind == TokenIdentifier && token->value.text[0] == 'a' &&
        strcmp(token->value.text, "arguments") == 0) {
        ++state->argumentsCount;
    }
    return token;
}

}  // namespace kelpo
