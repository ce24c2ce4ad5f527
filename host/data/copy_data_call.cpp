// Parsing inter-process call blocks and writing their replies.
#include "host/data/copy_data_call.h"

#include <cstring>

#include "compiler/engine.h"
#include "runtime/script_api.h"

namespace kelpo {

namespace {

// The string at `position`, stopping at a NUL or the end of the block.
std::string TakeString(const uint8_t* bytes, size_t size, size_t& position) {
    // Stops at a NUL or at the block's end, so a string missing its NUL ends at the end of the
    // block with position equal to size.
    size_t start = position;
    while (position < size && bytes[position] != 0) ++position;
    std::string text(reinterpret_cast<const char*>(bytes) + start, position - start);
    if (position < size) ++position;  // past the NUL
    return text;
}

}  // namespace

bool ParseCopyDataCall(const uint8_t* bytes, size_t size, CopyDataCall& call) {
    // Reset first so that a rejected block leaves an empty call.
    call = CopyDataCall{};
    if (!bytes || size == 0) return false;
    size_t position = 0;
    call.mappingName = TakeString(bytes, size, position);
    call.function = TakeString(bytes, size, position);
    if (call.function.empty()) return false;
    // Example: "m\0f\0a\0\0" gives mapping "m", function "f" and arguments ["a"]. The mapping name
    // may itself be empty.
    while (position < size) {
        std::string argument = TakeString(bytes, size, position);
        if (argument.empty()) break;  // the empty string ends the list
        call.arguments.push_back(argument);
    }
    return true;
}

std::string RunCopyDataCall(ScriptRunner* engine, const CopyDataCall& call) {
    ScriptContext* context = engine->context;
    std::vector<Value> args(call.arguments.size() + 1);
    // The function receives the argument count as an Integer first, then each argument as a
    // String.
    args[0] = MakeInteger(static_cast<int64_t>(call.arguments.size()));
    bool built = CatchRaise(context, [&] {
        for (size_t i = 0; i < call.arguments.size(); ++i)
            args[i + 1] =
                NewStringFromAnsi(context, call.arguments[i].data(), call.arguments[i].size());
    });
    // A raise while building the strings, or a failed call, leaves Undefined as the result, so the
    // reply reads "undefined".
    if (!built || !CallFunction(context, call.function.c_str(), nullptr,
                                static_cast<int>(args.size()), args.data()))
        SetContextResult(context, MakeUndefined());
    std::string reply = "undefined";
    // If converting the result raises, the preset "undefined" is kept. The ANSI copy is freed
    // after being copied into reply.
    CatchRaise(context, [&] {
        Value text = ToString(context, ContextResult(context));
        char* ansi = StringToAnsi(context, text);
        reply = ansi;
        ContextFree(ansi);
    });
    return reply;
}

void WriteCallReply(uint8_t* mapping, size_t mappingSize, const std::string& text) {
    size_t limit = mappingSize < kCallReplySize ? mappingSize : kCallReplySize;
    if (!mapping || limit < kCallReplyOffset + 4) return;
    // Offset 4 plus the text plus its NUL needs text.size() + 5 bytes. In a 65536-byte mapping a
    // 65531-character text fits, and a 65532-character text gets the zero u32.
    if (text.size() + 5 <= limit) {
        std::memcpy(mapping + kCallReplyOffset, text.c_str(), text.size() + 1);
    } else {
        std::memset(mapping + kCallReplyOffset, 0, 4);
    }
}

}  // namespace kelpo
