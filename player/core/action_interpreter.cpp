// The action interpreter: one dispatch loop over an action block. Every
// record is checked against the block before it is read; a record that does
// not fit, a jump outside the block or an exhausted budget ends the block
// (and, for the budget, everything the outside request started).
#include "player/core/action_interpreter.h"

#include <cctype>
#include <cmath>

#include "player/core/action_codes.h"
#include "player/core/bit_reader.h"
#include "player/core/clip_classes.h"
#include "player/core/clip_events.h"
#include "player/core/display_list.h"
#include "player/core/action_operators.h"
#include "player/core/array_elements.h"
#include "player/core/properties.h"
#include "player/core/targets.h"
#include "player/core/try_blocks.h"
#include "player/core/utf16_text.h"

namespace kelpo::player {

namespace {

Value Pop(CallFrame& frame) {
    if (frame.stack.empty()) return Undefined();
    Value v = std::move(frame.stack.back());
    frame.stack.pop_back();
    return v;
}

// Charges the length-based steps before the size check, so even a refused push is paid for.
// Refusing at kMaxStack sets aborted, which stops this block's loop and every enclosing one, and
// the false return lets callers such as Enumerate stop at once.
bool Push(Interpreter& in, CallFrame& frame, Value v) {
    // Long strings cost steps by their length, so copying them cannot outlast the budget.
    in.steps += v.text.size() / 64;
    if (frame.stack.size() >= kMaxStack) {
        in.aborted = true;
        return false;
    }
    frame.stack.push_back(std::move(v));
    return true;
}


// Pops an argument count and that many values (first popped is first argument).
std::vector<Value> PopArguments(CallFrame& frame, int version) {
    // Accepts the count only when it is positive and no larger than what is left on the stack
    // after the count itself is popped; NaN, zero, negatives and oversized counts give no
    // arguments and pop nothing more. Example: a count of 2.7 with three values left gives two
    // arguments.
    double n = ToNumber(Pop(frame), version);
    size_t count =
        n > 0 && n < static_cast<double>(frame.stack.size()) + 1 ? static_cast<size_t>(n) : 0;
    std::vector<Value> args;
    args.reserve(count);
    for (size_t i = 0; i < count; ++i) args.push_back(Pop(frame));
    return args;
}

// Compares without regard to case, so "FSCommand:quit" matches. `sizeof kPrefix - 1` leaves out
// the terminating NUL, so the prefix is ten characters. A string shorter than the prefix never
// matches.
bool IsFsCommand(const std::string& url) {
    static const char kPrefix[] = "fscommand:";
    if (url.size() < sizeof kPrefix - 1) return false;
    for (size_t i = 0; i < sizeof kPrefix - 1; ++i)
        if (std::tolower(static_cast<unsigned char>(url[i])) != kPrefix[i]) return false;
    return true;
}

void GetUrl(Player& player, const std::string& url, const std::string& target) {
    // substr(10) drops the ten-character prefix, so the host's command callback receives only the
    // command name, with the target string as its argument. Either host callback may be unset, and
    // then the request is simply dropped.
    if (IsFsCommand(url)) {
        if (player.host.fsCommand) player.host.fsCommand(player.host.user, url.substr(10), target);
    } else if (player.host.getUrl) {
        player.host.getUrl(player.host.user, url, target);
    }
}

// A clip value resolves directly. Any other value is turned into text and resolved as a path
// relative to the scope clip, and empty text means the scope clip itself. The result is null when
// the path names no clip, and every caller checks for that.
Instance* TargetOf(Interpreter& in, CallFrame& frame, const Value& v) {
    if (v.type == ValueType::Clip) return ClipOf(in.player, v);
    std::string path = ToString(v, in.player.version);
    if (path.empty()) return ScopeClip(frame);
    return ResolveTarget(in.player, ScopeClip(frame), path);
}

// GetProperty's and SetProperty's property number, toward zero; text
// counts only as plain decimal digits ("013" is 13, "0x13" none). -1 for none.
int PropertyNumber(Interpreter& in, const Value& v) {
    // Starting at NaN means a string that is not plain decimal stays NaN. trunc keeps it NaN and
    // the range test below rejects it, so such a string names no property.
    double n = NAN;
    if (v.type == ValueType::String) {
        const std::string& text = v.text;
        size_t i = 0;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
        // One optional fractional part is allowed: "12.5" is accepted and truncated to 12. "1e2"
        // stops at the 'e', so i falls short of the size and the text is rejected.
        if (i < text.size() && text[i] == '.')
            for (++i; i < text.size() && text[i] >= '0' && text[i] <= '9';) ++i;
        // The empty string is excluded here explicitly, so it names no property.
        if (!text.empty() && i == text.size()) n = NumberOf(in, v);
    } else {
        n = NumberOf(in, v);
    }
    n = std::trunc(n);
    return n >= 0 && n < kPropertyCount ? static_cast<int>(n) : -1;
}

// SetTarget: the empty path goes back to the code's own clip; a path that
// names no clip leaves the target at the root of the code's level.
void TellTarget(Player& player, CallFrame& frame, const std::string& path) {
    // With no original clip there is nothing to resolve against, so the target is reset to that
    // null original.
    if (path.empty() || !frame.original) {
        frame.target = frame.original;
        return;
    }
    Instance* found = ResolveTarget(player, frame.original, path);
    frame.target = found ? found : LevelRoot(*frame.original);
}

// Does nothing for a null clip or one without a timeline. The value GotoFrameOf returns is added
// to the step budget, so repeated long seeks count against the same limit as ordinary records. The
// playing state is set after the seek.
void Goto(Interpreter& in, Instance* clip, int frame, bool play) {
    if (!clip || !clip->timeline) return;
    in.steps += GotoFrameOf(in.player, *clip, frame);
    clip->playing = play;
}

// GotoFrame2 and Call name a frame as text: a number (1-based), a label,
// or "target:frame". A number is read as its text, so 4.5 names no frame.
bool FrameOfValue(Interpreter& in, CallFrame& frame, const Value& v, Instance*& clip, int& index) {
    // The text before the last colon is resolved as a target path relative to the scope clip, and
    // the rest is the frame. Example: "menu:intro" looks up label or number "intro" on the clip
    // that "menu" resolves to. Text without a colon names a frame on the scope clip.
    clip = ScopeClip(frame);
    std::string text = TextOf(in, v);
    size_t colon = text.rfind(':');
    if (colon != std::string::npos) {
        clip = ResolveTarget(in.player, ScopeClip(frame), text.substr(0, colon));
        text = text.substr(colon + 1);
    }
    // A target path that resolves to nothing makes the frame unknown. Call and GotoFrame2 then do
    // nothing, and WaitForFrame2 treats the frame as not loaded.
    if (!clip) return false;
    index = FrameOfText(*clip, text);
    return index >= 0;
}

// Builds the object that carries a script function: class name Function, proto the shared function
// prototype, and a fresh prototype object that points back to it through a hidden constructor
// member. Returns null when the first allocation fails. When only the second allocation fails, the
// function object is returned without a prototype member.
Object* MakeFunctionObject(Interpreter& in) {
    Object* fn = NewObject(in.player);
    if (!fn) return nullptr;
    fn->className = "Function";
    fn->proto = in.player.functionPrototype;
    if (Object* prototype = NewObject(in.player)) {
        prototype->proto = in.player.objectPrototype;
        Property& constructor = prototype->members.Insert("constructor");
        constructor.second = ObjectValue(fn);
        constructor.flags = kDontEnum;
        Property& p = fn->members.Insert("prototype");
        p.second = ObjectValue(prototype);
        // The prototype member can be neither enumerated nor deleted. The prototype's own
        // constructor member is only hidden from enumeration.
        p.flags = kDontEnum | kDontDelete;
    }
    return fn;
}

// StringExtract: positions count from 1 in UTF-16 units, both numbers
// become 32-bit integers; a start before 1 is 1, a negative count is all.
std::string Substring(const std::string& s, double index1, double count) {
    // Example: Substring("hello", 2, 3) starts at unit index 1 and takes three units, giving
    // "ell". Substring("hello", 0, -1) clamps the start to 1 and uses the byte size as the count,
    // so everything from the start onward is taken.
    int64_t start = ToInt32(index1), n = ToInt32(count);
    if (start < 1) start = 1;
    if (n < 0) n = static_cast<int64_t>(s.size());
    return UnitSlice(s, static_cast<size_t>(start - 1), static_cast<size_t>(n));
}

// CharToAscii: the first unit's code; a surrogate alone reads as U+FFFD.
double FirstUnitCode(const std::string& s) {
    // Only the first UTF-16 unit is converted. Empty text gives 0, and "A..." gives 65.
    std::u16string units = ToUnits(UnitSlice(s, 0, 1));
    if (units.empty()) return 0;
    return units[0] >= 0xD800 && units[0] <= 0xDFFF ? 0xFFFD : units[0];
}

// Used by WaitForFrame to step over `count` records. It reads the same layout as ExecuteBlock:
// opcodes below 0x80 are one byte, and the others carry a little-endian 16-bit data length after
// the opcode. A header cut off by the block's end sends pc to length. A length running past the
// end also leaves pc at or beyond length, so the block then ends.
void SkipActions(const uint8_t* code, size_t length, size_t& pc, int count) {
    for (int i = 0; i < count && pc < length; ++i) {
        uint8_t op = code[pc];
        if (op < 0x80) {
            ++pc;
        } else if (pc + 3 <= length) {
            pc += 3 + static_cast<size_t>(code[pc + 1] | code[pc + 2] << 8);
        } else {
            pc = length;
        }
    }
}

// True when a prototype implements, itself or through the interfaces its
// interfaces implement, the interface whose prototype is `target`.
bool Implements(Interpreter& in, const Object* prototype, const Object* target, int depth) {
    // The depth cap of 8 ends the search on interface graphs that loop or nest very deeply. Each
    // interface is compared by the object found in its prototype member; interfaces whose
    // prototype is not an object are skipped.
    if (depth > 8) return false;
    for (Object* interface : prototype->interfaces) {
        Value ip = GetMemberValue(in, ObjectValue(interface), "prototype");
        if (ip.type != ValueType::Object) continue;
        if (ip.object == target || Implements(in, ip.object, target, depth + 1)) return true;
    }
    return false;
}

// True when the constructor's prototype is on the object's prototype chain,
// or a prototype on it implements the constructor as an interface (searched
// at most 256 links deep, so a cyclic chain ends).
bool InheritsFrom(Interpreter& in, const Value& object, const Value& constructor) {
    // Primitives never inherit. For a clip the walk starts at the prototype ClipPrototype gives.
    // For an object it starts at the object's proto, not the object itself, so an object is never
    // counted as its own constructor's instance through identity alone.
    if (object.type != ValueType::Object && object.type != ValueType::Clip) return false;
    Value prototype = GetMemberValue(in, constructor, "prototype");
    if (prototype.type != ValueType::Object) return false;
    Object* start = nullptr;
    if (object.type == ValueType::Object) start = object.object->proto;
    else if (Instance* clip = ClipOf(in.player, object)) start = ClipPrototype(in.player, *clip);
    int hops = 0;
    for (Object* o = start; o && hops < 256; o = o->proto, ++hops) {
        if (o == prototype.object) return true;
        // The interface search runs only for links that declare interfaces, so ordinary prototype
        // chains cost one comparison per link.
        if (!o->interfaces.empty() && Implements(in, o, prototype.object, 0)) return true;
    }
    return false;
}

// Calls, but not a method call on no object (undefined or null), which the
// original player does not attempt.
bool MakesCall(uint8_t op, const CallFrame& frame) {
    // CallFunction and NewObject always count. For CallMethod and NewMethod the top of the stack
    // is the name and the slot below it is the object, so the object's type is read without
    // popping. Fewer than two values counts as no call. The result is used both before and after
    // the record runs.
    if (op == kActionCallFunction || op == kActionNewObject) return true;
    if (op != kActionCallMethod && op != kActionNewMethod) return false;
    if (frame.stack.size() < 2) return false;
    ValueType object = frame.stack[frame.stack.size() - 2].type;
    return object != ValueType::Undefined && object != ValueType::Null;
}

bool OwnClipRemoved(const CallFrame& frame) { return frame.original && frame.original->removed; }

// The clip a function's code runs on: before version 6 the clip it is
// called on; after, the clip that defined it, or when that is gone the clip
// it is called on, else the root.
Instance* FunctionBaseClip(Player& player, const ScriptFunction& script, const Value& self) {
    // Example: in version 5 a function called on clip a runs on a. In version 6 it runs on the
    // clip whose absolute path was stored when it was defined. That path is resolved with no base
    // clip. If it no longer resolves, the clip it is called on is used, and otherwise the root of
    // level 0.
    Instance* clip = player.version < 6 ? ClipOf(player, self) : nullptr;
    if (!clip) clip = ResolveTarget(player, nullptr, script.clipPath);
    if (!clip) clip = ClipOf(player, self);
    return clip ? clip : RootOf(player, 0);
}

}  // namespace

// Names are looked up on the nearest clip still in place: code whose clip
// was removed sees the clip that held it.
Instance* ScopeClip(const CallFrame& frame) {
    // The SetTarget target takes precedence over the code's own clip. The walk climbs parents
    // while the clip is removed. A removed clip with no parent is returned as it is.
    Instance* clip = frame.target ? frame.target : frame.original;
    while (clip && clip->removed && clip->parent) clip = clip->parent;
    return clip;
}

// Both clips start equal. SetTarget later changes only target, and TellTarget goes back to
// original.
CallFrame FrameOn(Instance* clip) {
    CallFrame frame;
    frame.original = clip;
    frame.target = clip;
    return frame;
}

// Looks in the frame's own registers first; a DefineFunction2 call has registerCount of them. Any
// index beyond that size falls through to the registers lent by the outermost timeline block. When
// neither covers the index the result is null, and reads and writes of that register are ignored.
Value* RegisterOf(Interpreter& in, CallFrame& frame, size_t index) {
    if (index < frame.registers.size()) return &frame.registers[index];
    if (in.globalRegisters && index < in.globalRegisters->size()) return &(*in.globalRegisters)[index];
    return nullptr;
}

namespace {

// The first timeline block of a request lends its registers to the functions it calls.
struct GlobalRegisters {
    // Lends this frame's registers only when nothing is lent yet and the frame has no locals, that
    // is, when it is not a function call. The destructor restores the previous pointer, so nested
    // blocks undo their loans in order. Old-style functions clear their own registers, so every
    // index they use reaches the lent ones.
    GlobalRegisters(Interpreter& in, CallFrame& frame) : in(in), saved(in.globalRegisters) {
        if (!saved && !frame.locals) in.globalRegisters = &frame.registers;
    }
    ~GlobalRegisters() { in.globalRegisters = saved; }
    Interpreter& in;
    std::vector<Value>* saved;
};

}  // namespace

// Rejects a block that does not lie inside its byte buffer. The length is compared with size minus
// offset rather than offset plus length, so the test cannot overflow.
void ExecuteBlock(Interpreter& in, CallFrame& frame, const ActionBlock& block) {
    if (!block.bytes || block.offset > block.bytes->size() ||
        block.length > block.bytes->size() - block.offset)
        return;
    GlobalRegisters lent(in, frame);
    Player& player = in.player;
    const int version = player.version;
    const uint8_t* code = block.bytes->data() + block.offset;
    const size_t length = block.length;
    // Try handlers belong to this call of ExecuteBlock only, in the order their Try records ran. A
    // throw that none of them takes leaves the block.
    std::vector<TryHandler> handlers;
    size_t pc = 0;
    while (!in.aborted) {
        // When no handler here takes a pending throw, the block returns with throwing still set.
        // The enclosing loop meets the throw at its next iteration, or CallFrameActions clears it
        // for a timeline block.
        if (in.throwing && !CatchThrow(in, frame, handlers, pc)) return;
        if (!handlers.empty()) {
            // Settles pc when it leaves a try, catch or finally region. Both Return and Unwind end
            // this block.
            TryFlow flow = FlowThroughTry(in, frame, handlers, pc);
            if (flow == TryFlow::Return) return;
            if (flow == TryFlow::Unwind) return;
        }
        // pc equal to length is the normal end. A jump may land exactly there.
        if (pc >= length) break;
        if (!CountStep(in)) return;
        while (!frame.withs.empty() && pc >= frame.withs.back().end) frame.withs.pop_back();
        uint8_t op = code[pc];
        size_t dataLength = 0, data = pc + 1;
        // Records at 0x80 and above carry a 16-bit little-endian length after the opcode. The two
        // checks keep both the header and the data inside the block, and a truncated record ends
        // the block.
        if (op >= 0x80) {
            if (pc + 3 > length) return;
            dataLength = code[pc + 1] | code[pc + 2] << 8;
            data = pc + 3;
            if (dataLength > length - data) return;
        }
        size_t next = data + dataLength;
        // The reader is bounded to this record's data. Reading past it sets r.failed instead of
        // touching the next record.
        ByteReader r = MakeReader(code + data, dataLength);
        // Taken before dispatch, so a SetTarget record affects only the records after it.
        Instance* target = frame.target;
        // Code whose own clip was removed ends at its next call, or as the
        // call that removed it returns.
        bool calls = MakesCall(op, frame);
        if (calls && OwnClipRemoved(frame)) return;

        switch (op) {
            case kActionEnd: return;
            case kActionNextFrame:
                if (target) Goto(in, target, target->frame + 1, false);
                break;
            case kActionPrevFrame:
                if (target) Goto(in, target, target->frame - 1, false);
                break;
            case kActionPlay:
                if (target) target->playing = true;
                break;
            case kActionStop:
                if (target) target->playing = false;
                break;
            case kActionToggleQuality: player.highQuality = !player.highQuality; break;
            // Accepted and ignored, with no operands consumed.
            case kActionStopSounds:
            case kActionEndDrag: break;
            case kActionGotoFrame: {
                int frameIndex = ReadU16(r);
                if (target) Goto(in, target, frameIndex, false);
                break;
            }
            case kActionGotoLabel: {
                std::string label = ReadString(r);
                // An unknown label gives -1, and no seek happens.
                int frameIndex = target ? FindLabel(*target, label) : -1;
                if (frameIndex >= 0) Goto(in, target, frameIndex, false);
                break;
            }
            case kActionGetUrl: {
                std::string url = ReadString(r);
                std::string window = ReadString(r);
                GetUrl(player, url, window);
                break;
            }
            case kActionGetUrl2: {
                ReadU8(r);  // method and load flags: the host decides what a URL does
                // The window was pushed last, so it is popped before the URL.
                std::string window = TextOf(in, Pop(frame));
                std::string url = TextOf(in, Pop(frame));
                GetUrl(player, url, window);
                break;
            }
            case kActionSetTarget: TellTarget(player, frame, ReadString(r)); break;
            case kActionSetTarget2: {
                // A clip is named by its path, so the first clip of that name answers.
                Value v = Pop(frame);
                TellTarget(player, frame, v.type == ValueType::Clip ? v.text : TextOf(in, v));
                break;
            }
            case kActionWaitForFrame: {
                int frameIndex = ReadU16(r);
                int skip = ReadU8(r);
                Instance* clip = ScopeClip(frame);
                // pc moves past this record before skipping, so the skip count covers the records
                // that follow. The continue bypasses the ordinary advance at the bottom of the
                // loop. Example: frame 10 not loaded with skip 2 steps over the next two records.
                pc = next;
                if (!clip || !FrameIsLoaded(*clip, frameIndex)) SkipActions(code, length, pc, skip);
                continue;
            }
            case kActionWaitForFrame2: {
                int skip = ReadU8(r);
                Value f = Pop(frame);
                Instance* clip = nullptr;
                int frameIndex = 0;
                bool known = FrameOfValue(in, frame, f, clip, frameIndex);
                pc = next;
                // An unknown frame or target counts as not loaded, so the records are skipped.
                if (!known || !FrameIsLoaded(*clip, frameIndex)) SkipActions(code, length, pc, skip);
                continue;
            }
            case kActionPush:
                // One Push record can hold several values, each led by a type byte. They are
                // pushed in record order, so the last value ends on top.
                while (Remaining(r) > 0 && !r.failed) {
                    uint8_t type = ReadU8(r);
                    Value v;
                    switch (type) {
                        case 0: v = String(ReadString(r)); break;
                        case 1: v = Number(ReadFloat(r)); break;
                        case 2: v = Null(); break;
                        case 3: v = Undefined(); break;
                        case 4: {
                            size_t reg = ReadU8(r);
                            // A register that does not exist pushes a default-constructed Value.
                            if (Value* held = RegisterOf(in, frame, reg)) v = *held;
                            break;
                        }
                        case 5: v = Bool(ReadU8(r) != 0); break;
                        case 6: v = Number(ReadActionDouble(r)); break;
                        // The 32-bit word is read as signed, so 0xFFFFFFFF pushes -1.
                        case 7: v = Number(static_cast<int32_t>(ReadU32(r))); break;
                        case 8:
                        case 9: {
                            size_t index = type == 8 ? ReadU8(r) : ReadU16(r);
                            // Without a pool, or with an index past its end, a default-constructed
                            // Value is pushed.
                            if (frame.constants && index < frame.constants->size())
                                v = String((*frame.constants)[index]);
                            break;
                        }
                        default: return;  // an unknown type: the rest cannot be read
                    }
                    // A value cut off by the end of the record ends the block instead of pushing a
                    // partial value.
                    if (r.failed) return;
                    if (!Push(in, frame, std::move(v))) return;
                }
                break;
            case kActionPop: Pop(frame); break;
            case kActionAdd:
            case kActionSubtract:
            case kActionMultiply:
            case kActionDivide: {
                // The right operand was pushed last, so it is popped first.
                Value right = Pop(frame), left = Pop(frame);
                // The original converted Subtract's and Divide's right operand first.
                bool rightFirst = op == kActionSubtract || op == kActionDivide;
                double b = rightFirst ? NumberOf(in, right) : 0;
                double a = NumberOf(in, left);
                if (!rightFirst) b = NumberOf(in, right);
                // Before version 5 a NaN operand counts as 0, so NaN + 4 gives 4.
                if (version < 5) {
                    if (std::isnan(a)) a = 0;
                    if (std::isnan(b)) b = 0;
                }
                // Before version 5, division by zero pushes the string "#ERROR#" instead of a
                // number. From version 5 on the division itself yields an infinity or NaN.
                if (op == kActionDivide && b == 0 && version < 5) {
                    Push(in, frame, String("#ERROR#"));
                    break;
                }
                double result = op == kActionAdd        ? a + b
                                : op == kActionSubtract ? a - b
                                : op == kActionMultiply ? a * b
                                                        : a / b;
                Push(in, frame, Number(result));
                break;
            }
            case kActionEquals:
            case kActionLess: {
                Value right = Pop(frame), left = Pop(frame);
                // Equals converts the right operand first and Less the left one, the same split as
                // the arithmetic records.
                double b = op == kActionEquals ? NumberOf(in, right) : 0;
                double a = NumberOf(in, left);
                if (op == kActionLess) b = NumberOf(in, right);
                Push(in, frame, Bool(op == kActionEquals ? a == b : a < b));
                break;
            }
            case kActionAnd:
            case kActionOr: {
                // Both operands are popped and converted; nothing short-circuits, since both
                // values are already on the stack. b is popped first.
                bool b = ToBoolean(Pop(frame), version), a = ToBoolean(Pop(frame), version);
                Push(in, frame, Bool(op == kActionAnd ? a && b : a || b));
                break;
            }
            case kActionNot: Push(in, frame, Bool(!ToBoolean(Pop(frame), version))); break;
            case kActionStringEquals:
            case kActionStringLess:
            case kActionStringGreater: {
                Value right = Pop(frame), left = Pop(frame);
                // The comparison is std::string's byte-wise ordering of the converted texts.
                std::string b = TextOf(in, right), a = TextOf(in, left);
                bool result = op == kActionStringEquals ? a == b
                              : op == kActionStringLess ? a < b
                                                        : a > b;
                Push(in, frame, Bool(result));
                break;
            }
            case kActionStringLength:
            case kActionMBStringLength:
                // Counts UTF-16 units, so a character outside the BMP counts as 2. The plain and
                // MB variants share this code.
                Push(in, frame, Number(static_cast<double>(UnitLength(TextOf(in, Pop(frame))))));
                break;
            case kActionStringAdd: {
                Value right = Pop(frame), left = Pop(frame);
                std::string b = TextOf(in, right), a = TextOf(in, left);
                Push(in, frame, String(a + b));
                break;
            }
            case kActionStringExtract:
            case kActionMBStringExtract: {
                // The values come off in the reverse of their push order: count, then index, then
                // the string.
                double count = NumberOf(in, Pop(frame)), index = NumberOf(in, Pop(frame));
                std::string s = TextOf(in, Pop(frame));
                Push(in, frame, String(Substring(s, index, count)));
                break;
            }
            case kActionToInteger: {
                Push(in, frame, Number(ToInt32(NumberOf(in, Pop(frame)))));
                break;
            }
            case kActionCharToAscii:
            case kActionMBCharToAscii:
                Push(in, frame, Number(FirstUnitCode(TextOf(in, Pop(frame)))));
                break;
            case kActionAsciiToChar:
            case kActionMBAsciiToChar: {
                // Only the low 16 bits are used: 65601 masks to 65 and gives "A". Code 0 gives the
                // empty string.
                char16_t unit = static_cast<char16_t>(ToInt32(NumberOf(in, Pop(frame))) & 0xFFFF);
                Push(in, frame, String(unit == 0 ? std::string() : UnitText(unit)));
                break;
            }
            case kActionJump:
            case kActionIf: {
                // The offset is signed and counted from the next record. Example: a five-byte Jump
                // at pc 10 has next 15, and an offset of -15 lands at 0. A failed read ends the
                // block before anything is popped.
                int offset = ReadS16(r);
                if (r.failed) return;
                // Only If pops a condition; Jump pops nothing.
                bool taken = op == kActionJump || ToBoolean(Pop(frame), version);
                if (taken) {
                    long destination = static_cast<long>(next) + offset;
                    // A destination outside the block ends the block. A destination exactly at
                    // length ends it normally.
                    if (destination < 0 || static_cast<size_t>(destination) > length) return;
                    pc = static_cast<size_t>(destination);
                    continue;
                }
                break;
            }
            case kActionCall: {
                Instance* clip = nullptr;
                int frameIndex = 0;
                // The named frame's actions run now, as a nested call. CallFrameActions checks the
                // frame range and the call depth.
                if (FrameOfValue(in, frame, Pop(frame), clip, frameIndex))
                    CallFrameActions(in, *clip, frameIndex);
                break;
            }
            case kActionGetVariable: {
                std::string name = TextOf(in, Pop(frame));
                Push(in, frame, GetVariableValue(in, frame, name));
                break;
            }
            case kActionSetVariable: {
                Value value = Pop(frame);
                // The value is on top, with the variable name beneath it.
                SetVariableValue(in, frame, TextOf(in, Pop(frame)), value);
                break;
            }
            case kActionGotoFrame2: {
                uint8_t flags = ReadU8(r);
                // Flag bit 2 adds a bias read from the record to the resolved frame, and bit 1
                // makes the clip play after the seek. Example: text "5" with bias 2 seeks to
                // FrameOfText's index for "5" plus 2.
                int bias = (flags & 2) ? ReadU16(r) : 0;
                Instance* clip = nullptr;
                int frameIndex = 0;
                if (FrameOfValue(in, frame, Pop(frame), clip, frameIndex))
                    Goto(in, clip, frameIndex + bias, flags & 1);
                break;
            }
            case kActionGetProperty: {
                // The property number is on top, with the target beneath it. An unknown number or
                // target pushes undefined.
                int index = PropertyNumber(in, Pop(frame));
                Instance* clip = TargetOf(in, frame, Pop(frame));
                Push(in, frame,
                     clip && index >= 0 ? GetProperty(player, *clip, index) : Undefined());
                break;
            }
            case kActionSetProperty: {
                Value value = Pop(frame);
                int index = PropertyNumber(in, Pop(frame));
                Instance* clip = TargetOf(in, frame, Pop(frame));
                if (clip && index >= 0) SetProperty(player, *clip, index, value);
                break;
            }
            case kActionCloneSprite: {
                // The values come off in the reverse of their push order. A non-finite depth
                // duplicates nothing.
                double depth = NumberOf(in, Pop(frame));
                std::string name = TextOf(in, Pop(frame));
                Instance* source = TargetOf(in, frame, Pop(frame));
                // The depth comes as kept (the compiler adds the offset).
                if (source && std::isfinite(depth))
                    DuplicateClip(player, *source, name,
                                  InternalDepth(depth - kDepthOffset));
                break;
            }
            case kActionRemoveSprite: {
                Instance* clip = TargetOf(in, frame, Pop(frame));
                // ScriptMayRemove decides whether script may remove the clip; a refused clip
                // stays.
                if (clip && ScriptMayRemove(*clip)) RemoveInstance(player, *clip);
                break;
            }
            case kActionTrace: {
                Value v = Pop(frame);
                std::string text =
                    v.type == ValueType::Undefined ? "undefined" : TextOf(in, v);
                if (player.host.trace) player.host.trace(player.host.user, HostText(text));
                break;
            }
            case kActionStartDrag: {
                // The drag itself is not performed, but its operands are consumed: two values,
                // then a flag, and four more values when the flag is true. The stack therefore
                // stays in step with the records that follow.
                Pop(frame);
                Pop(frame);
                if (ToBoolean(Pop(frame), version))
                    for (int i = 0; i < 4; ++i) Pop(frame);
                break;
            }
            case kActionRandomNumber: {
                double max = NumberOf(in, Pop(frame));
                // The state is player-wide, so each RandomNumber advances one shared xorshift
                // sequence.
                uint64_t& s = player.randomState;
                s ^= s << 13;
                s ^= s >> 7;
                s ^= s << 17;
                // The top 53 bits divided by 2^53 give a value in [0, 1).
                double unit = static_cast<double>(s >> 11) / 9007199254740992.0;
                Push(
                    in, frame,
                    Number(std::isfinite(max) && max > 0 ? std::floor(unit * std::trunc(max)) : 0));
                break;
            }
            case kActionGetTime: {
                Push(in, frame, Number(std::floor(ElapsedMilliseconds(player))));
                break;
            }
            case kActionThrow:
                // Only records the pending throw and advances. The top of the next iteration hands
                // it to CatchThrow.
                in.thrown = Pop(frame);
                in.throwing = true;
                pc = next;
                continue;
            case kActionTry: {
                TryHandler h;
                uint8_t flags = ReadU8(r);
                // The three region sizes follow the flags. Flag bit 4 stores the caught value in a
                // register instead of under a name.
                size_t trySize = ReadU16(r), catchSize = ReadU16(r), finallySize = ReadU16(r);
                h.catchInRegister = flags & 4;
                if (h.catchInRegister)
                    h.catchRegister = ReadU8(r);
                else
                    h.catchName = ReadString(r);
                // All three regions must fit after this record. Example: next 20 with try 10,
                // catch 5 and finally 0 needs a block length of at least 35.
                if (r.failed || trySize + catchSize + finallySize > length - next) return;
                // More than 64 open handlers in one block ends the block.
                if (handlers.size() >= 64) return;
                h.hasCatch = flags & 1;
                h.hasFinally = flags & 2;
                h.start = next;
                // The regions lie back to back: try from start to tryEnd, catch up to catchEnd,
                // finally up to finallyEnd.
                h.tryEnd = next + trySize;
                h.catchEnd = h.tryEnd + catchSize;
                h.finallyEnd = h.catchEnd + finallySize;
                // Records the stack depth at the point the try starts.
                h.stackHeight = frame.stack.size();
                handlers.push_back(std::move(h));
                break;
            }
            case kActionCastOp: {
                Value object = Pop(frame);
                Value constructor = Pop(frame);
                // The object is on top with the constructor beneath it. The result is the object
                // itself when it inherits and null when it does not.
                bool is = InheritsFrom(in, object, constructor);
                Push(in, frame, is ? object : Null());
                break;
            }
            case kActionImplementsOp: {
                Value constructor = Pop(frame);
                // The interface list is popped even when the constructor turns out to have no
                // object prototype, so the stack stays consistent.
                std::vector<Value> interfaces = PopArguments(frame, version);
                Value prototype = GetMemberValue(in, constructor, "prototype");
                if (prototype.type != ValueType::Object) break;
                // The prototype's interface list is replaced, not extended. Values that are not
                // objects are dropped.
                prototype.object->interfaces.clear();
                for (const Value& i : interfaces)
                    if (i.type == ValueType::Object) prototype.object->interfaces.push_back(i.object);
                break;
            }
            case kActionDelete: {
                std::string name = TextOf(in, Pop(frame));
                Value object = Pop(frame);
                // The member name is on top with the object beneath it.
                Push(in, frame, Bool(DeleteMember(in, object, name)));
                break;
            }
            case kActionDelete2:
                Push(in, frame, Bool(DeleteVariable(in, frame, TextOf(in, Pop(frame)))));
                break;
            case kActionDefineLocal: {
                Value value = Pop(frame);
                DefineLocalValue(in, frame, TextOf(in, Pop(frame)), value);
                break;
            }
            case kActionDefineLocal2: {
                std::string name = TextOf(in, Pop(frame));
                // Inside a function the local is created as undefined only when absent, so
                // redeclaring keeps its value.
                if (frame.locals) {
                    if (!frame.locals->members.count(name))
                        frame.locals->members[name] = Undefined();
                } else {
                    // Outside a function a variable is set to undefined only when the lookup finds
                    // none, so an existing value survives.
                    bool found = false;
                    GetVariableValue(in, frame, name, &found);
                    if (!found) SetVariableValue(in, frame, name, Undefined());
                }
                break;
            }
            case kActionCallFunction: {
                std::string name = TextOf(in, Pop(frame));
                std::vector<Value> args = PopArguments(frame, version);
                Instance* clip = ScopeClip(frame);
                // `this` is the scope clip, given as a clip value by its dot path. With no scope
                // clip it is undefined.
                Value self = clip ? ClipValue(DotPath(*clip)) : Undefined();
                Value function = GetCalleeValue(in, frame, name, self);
                Push(in, frame, CallFunctionValue(in, function, self, args));
                break;
            }
            case kActionCallMethod: {
                Value nameValue = Pop(frame);
                Value object = Pop(frame);
                std::vector<Value> args = PopArguments(frame, version);
                std::string name = TextOf(in, nameValue);
                Value result;
                // An undefined or empty method name calls the object itself as a function, with
                // `this` undefined.
                if (nameValue.type == ValueType::Undefined || name.empty()) {
                    result = CallFunctionValue(in, object, Undefined(), args);
                } else {
                    Object* home = nullptr;
                    // GetMethodValue also reports the prototype the method was found on. Passing
                    // it to the call lets super inside the method continue the lookup above it.
                    Value method = GetMethodValue(in, object, name, &home);
                    // super.method() runs on the `this` that super keeps.
                    Value self = object.type == ValueType::Object && object.object->superOf
                                     ? object.object->superOf->thisValue
                                     : object;
                    result = CallMethodValue(in, method, self, args, home);
                }
                Push(in, frame, std::move(result));
                break;
            }
            case kActionReturn:
                // The result is stored before any finally runs. When ReturnThroughFinally has
                // moved pc into a finally, the loop continues there instead of returning.
                frame.result = Pop(frame);
                if (!handlers.empty() && ReturnThroughFinally(handlers, frame.result, pc)) continue;
                return;
            case kActionModulo: {
                Value right = Pop(frame), left = Pop(frame);
                double a = NumberOf(in, left), b = NumberOf(in, right);
                // fmod keeps the dividend's sign: -7 modulo 3 gives -1.
                Push(in, frame, Number(std::fmod(a, b)));
                break;
            }
            case kActionNewObject: {
                std::string name = TextOf(in, Pop(frame));
                std::vector<Value> args = PopArguments(frame, version);
                Push(in, frame, Construct(in, GetVariableValue(in, frame, name), args));
                break;
            }
            case kActionNewMethod: {
                Value nameValue = Pop(frame);
                Value object = Pop(frame);
                std::vector<Value> args = PopArguments(frame, version);
                std::string name = TextOf(in, nameValue);
                // Uses the same name rule as CallMethod: an undefined or empty name constructs
                // from the object itself.
                Value constructor = nameValue.type == ValueType::Undefined || name.empty()
                                        ? object
                                        : GetMemberValue(in, object, name);
                Push(in, frame, Construct(in, constructor, args));
                break;
            }
            case kActionInitArray: {
                // A count beyond the stack makes no array, and takes nothing.
                double count = frame.stack.empty() ? 0 : ToNumber(frame.stack.back(), version);
                if (!(count <= static_cast<double>(frame.stack.size()) - 1)) {
                    Pop(frame);
                    Push(in, frame, Undefined());
                    break;
                }
                std::vector<Value> elements = PopArguments(frame, version);
                Object* array = NewArray(player);
                if (array)
                    for (const Value& e : elements) AppendElement(array, e);
                Push(in, frame, ObjectValue(array));
                break;
            }
            case kActionInitObject: {
                double n = NumberOf(in, Pop(frame));
                // Each pair needs two stack slots, so a count above half the stack gives an empty
                // object, and only the count is consumed.
                size_t count = n > 0 && n <= static_cast<double>(frame.stack.size()) / 2
                                   ? static_cast<size_t>(n)
                                   : 0;
                Object* object = NewObject(player);
                if (object) object->proto = player.objectPrototype;
                for (size_t i = 0; i < count; ++i) {
                    // In each pair the value is on top and its name beneath it.
                    Value value = Pop(frame);
                    std::string name = TextOf(in, Pop(frame));
                    if (object) SetMemberValue(in, ObjectValue(object), name, value);
                }
                Push(in, frame, ObjectValue(object));
                break;
            }
            case kActionTypeOf: {
                Value v = Pop(frame);
                // A button is an object, not a movie clip.
                Instance* named = v.type == ValueType::Clip ? ClipOf(player, v) : nullptr;
                bool button = named && named->kind == InstanceKind::Button;
                Push(in, frame, String(button ? "object" : TypeName(v)));
                break;
            }
            case kActionTargetPath: {
                // A value that names no clip gives undefined.
                Instance* clip = ClipOf(player, Pop(frame));
                Push(in, frame, clip ? String(DotPath(*clip)) : Undefined());
                break;
            }
            case kActionEnumerate:
            case kActionEnumerate2: {
                Value object = Pop(frame);
                // Enumerate takes a variable name and looks it up; Enumerate2 takes the object
                // itself.
                if (op == kActionEnumerate)
                    object = GetVariableValue(in, frame, TextOf(in, object));
                std::vector<std::string> names = MemberNames(in, object);
                // The names sit on an undefined that ends them (for-in stops at it).
                if (!Push(in, frame, Undefined())) return;
                for (auto& name : names)
                    if (!Push(in, frame, String(name))) return;
                break;
            }
            case kActionAdd2: {
                Value b = Pop(frame), a = Pop(frame);
                Push(in, frame, AddValues(in, a, b));
                break;
            }
            case kActionLess2:
            case kActionGreater: {
                Value b = Pop(frame), a = Pop(frame);
                Push(in, frame,
                     op == kActionLess2 ? LessThan(in, a, b) : LessThan(in, b, a, true));
                break;
            }
            case kActionEquals2: {
                Value b = Pop(frame), a = Pop(frame);
                Push(in, frame, Bool(LooseEquals(in, a, b)));
                break;
            }
            case kActionStrictEquals: {
                Value b = Pop(frame), a = Pop(frame);
                Push(in, frame, Bool(StrictEquals(a, b)));
                break;
            }
            case kActionToNumber: Push(in, frame, Number(NumberOf(in, Pop(frame)))); break;
            case kActionToString: Push(in, frame, String(TextOf(in, Pop(frame)))); break;
            case kActionPushDuplicate: {
                // On an empty stack undefined is pushed as the duplicate.
                Value top = frame.stack.empty() ? Undefined() : frame.stack.back();
                Push(in, frame, std::move(top));
                break;
            }
            case kActionStackSwap: {
                // Missing operands come back as undefined, so a swap on a short stack still pushes
                // two values.
                Value b = Pop(frame), a = Pop(frame);
                Push(in, frame, std::move(b));
                Push(in, frame, std::move(a));
                break;
            }
            case kActionGetMember: {
                std::string name = TextOf(in, Pop(frame));
                Value object = Pop(frame);
                Push(in, frame, GetMemberValue(in, object, name));
                break;
            }
            case kActionSetMember: {
                Value value = Pop(frame);
                std::string name = TextOf(in, Pop(frame));
                // The object was pushed first, so it is popped last.
                SetMemberValue(in, Pop(frame), name, value);
                break;
            }
            case kActionIncrement:
            case kActionDecrement:
                Push(in, frame,
                     Number(NumberOf(in, Pop(frame)) + (op == kActionIncrement ? 1 : -1)));
                break;
            case kActionInstanceOf: {
                Value constructor = Pop(frame);
                Value object = Pop(frame);
                bool is = InheritsFrom(in, object, constructor);
                Push(in, frame, Bool(is));
                break;
            }
            case kActionExtends: {
                Value superclass = Pop(frame);
                Value subclass = Pop(frame);
                // Gives the subclass a fresh prototype that links to the superclass's prototype
                // when that is an object. It also stores the superclass in a hidden
                // __constructor__ member, which CallSuperConstructor reads later. A subclass that
                // is not an object is left unchanged.
                Value superPrototype = GetMemberValue(in, superclass, "prototype");
                if (subclass.type == ValueType::Object) {
                    if (Object* prototype = NewObject(player)) {
                        if (superPrototype.type == ValueType::Object)
                            prototype->proto = superPrototype.object;
                        Property& made_by = prototype->members.Insert("__constructor__");
                        made_by.second = superclass;
                        made_by.flags = kDontEnum;
                        SetMemberValue(in, subclass, "prototype", ObjectValue(prototype));
                    }
                }
                break;
            }
            case kActionBitAnd:
            case kActionBitOr:
            case kActionBitXor:
            case kActionBitLShift:
            case kActionBitRShift:
            case kActionBitURShift: {
                int32_t b = ToInt32(NumberOf(in, Pop(frame))),
                        a = ToInt32(NumberOf(in, Pop(frame)));
                // Shift counts use only the low five bits, so a shift by 33 acts as a shift by 1.
                // The left shift is done unsigned and then read back as signed, and the unsigned
                // right shift gives -1 >>> 0 = 4294967295.
                uint32_t ua = static_cast<uint32_t>(a), shift = static_cast<uint32_t>(b) & 31;
                double result = 0;
                switch (op) {
                    case kActionBitAnd: result = a & b; break;
                    case kActionBitOr: result = a | b; break;
                    case kActionBitXor: result = a ^ b; break;
                    case kActionBitLShift: result = static_cast<int32_t>(ua << shift); break;
                    case kActionBitRShift: result = a >> shift; break;
                    default: result = ua >> shift; break;
                }
                Push(in, frame, Number(result));
                break;
            }
            case kActionStoreRegister: {
                size_t reg = ReadU8(r);
                // The top value is copied, not popped. An empty stack stores undefined, and a
                // register that does not exist is ignored.
                if (Value* held = RegisterOf(in, frame, reg))
                    *held = frame.stack.empty() ? Undefined() : frame.stack.back();
                break;
            }
            case kActionConstantPool: {
                // The new pool replaces the frame's previous one. A truncated string stops the
                // loop, and the strings read so far are kept. Functions defined afterwards share
                // this pool.
                size_t count = ReadU16(r);
                auto pool = std::make_shared<std::vector<std::string>>();
                for (size_t i = 0; i < count && !r.failed; ++i) {
                    std::string s = ReadString(r);
                    if (!r.failed) pool->push_back(std::move(s));
                }
                frame.constants = std::move(pool);
                break;
            }
            case kActionDefineFunction:
            case kActionDefineFunction2: {
                auto function = std::make_unique<ScriptFunction>();
                std::string name = ReadString(r);
                size_t params = ReadU16(r);
                // Only DefineFunction2 carries a register count and flags. Its parameters each
                // name a register, while the old kind always uses 0 and so binds parameters by
                // name.
                if (op == kActionDefineFunction2) {
                    function->second = true;
                    function->registerCount = ReadU8(r);
                    function->flags = ReadU16(r);
                }
                for (size_t i = 0; i < params && !r.failed; ++i) {
                    uint8_t reg = op == kActionDefineFunction2 ? ReadU8(r) : 0;
                    function->paramRegisters.push_back(reg);
                    function->params.push_back(ReadString(r));
                }
                size_t bodyLength = ReadU16(r);
                // The body must fit inside the block after this record. It is recorded as a range
                // of the same shared bytes, with an absolute offset.
                if (r.failed || bodyLength > length - next) return;
                function->code = ActionBlock{block.bytes, block.offset + next, bodyLength};
                function->constants = frame.constants;
                Instance* clip = ScopeClip(frame);
                function->clipPath = clip ? DotPath(*clip) : "";
                // The function keeps the current locals as its scope parent. The flag tells
                // CallMethodValue not to return those locals to the arena.
                function->closure = frame.locals;
                frame.localsCaptured = frame.locals != nullptr;
                Object* fn = MakeFunctionObject(in);
                if (fn) fn->function = std::move(function);
                // An anonymous function is pushed as a value; a named one is defined as a local.
                if (name.empty())
                    Push(in, frame, ObjectValue(fn));
                else
                    DefineLocalValue(in, frame, name, ObjectValue(fn));
                // Skips the body, which runs only when the function is called.
                pc = next + bodyLength;
                continue;
            }
            case kActionWith: {
                // The object is popped before the size is checked, so a bad record still consumes
                // it. The scope lasts until pc reaches next plus size, and more than 16 nested
                // scopes end the block.
                size_t size = ReadU16(r);
                Value object = Pop(frame);
                if (r.failed || size > length - next) return;
                if (frame.withs.size() >= 16) return;
                frame.withs.push_back(WithScope{object, next + size});
                break;
            }
            default: break;  // not supported: skipped by its length
        }
        if (calls && OwnClipRemoved(frame)) return;
        pc = next;
    }
}

// Frame numbers are 0-based, and a frame out of range does nothing. Each block gets a fresh
// CallFrame, so a SetTarget or a stored register does not carry over to the next block.
void CallFrameActions(Interpreter& in, Instance& clip, int frame) {
    if (!clip.timeline || frame < 0 || static_cast<size_t>(frame) >= clip.timeline->frames.size())
        return;
    // Too deep a nesting aborts the whole request, not only this call.
    if (CallTooDeep(in)) {
        in.aborted = true;
        return;
    }
    auto timeline = clip.timeline;  // the clip may be replaced while its frame runs
    ++in.depth;
    for (const ActionBlock& block : timeline->frames[static_cast<size_t>(frame)].actions) {
        // Stops between blocks once the clip is removed or the request is aborted.
        if (in.aborted || clip.removed) break;
        CallFrame callFrame = FrameOn(&clip);
        ExecuteBlock(in, callFrame, block);
        in.throwing = false;  // a throw nothing caught ends its own block only
    }
    --in.depth;
}

Value CallFunctionValue(Interpreter& in, const Value& function, const Value& self,
                        std::vector<Value>& args) {
    return CallMethodValue(in, function, self, args, nullptr);
}

// When the binding's depth is known, the home is recomputed by walking that many links up from
// this. A super made earlier therefore follows the current chain. Example: depth 2 sets home to
// this.proto.proto, and super's proto becomes home's proto.
void RefreshSuper(Object* super) {
    SuperBinding& binding = *super->superOf;
    if (binding.depth > 0 && binding.thisValue.type == ValueType::Object) {
        Object* home = binding.thisValue.object;
        for (int i = 0; i < binding.depth && home; ++i) home = home->proto;
        binding.home = home;
    }
    super->proto = binding.home ? binding.home->proto : nullptr;
}

// One super object is made per frame and cached. depth counts links from this to the home:
// this.proto equal to home gives 1. Depth stays 0 when the home is not found within 256 links or
// this is not an object, and RefreshSuper then keeps the stored home.
Value SuperValue(Interpreter& in, CallFrame& frame) {
    if (!frame.superObject) {
        Object* super = NewObject(in.player);
        if (!super) return Undefined();
        super->className = "Super";
        int depth = 0;
        if (frame.thisValue.type == ValueType::Object && frame.home) {
            int hops = 1;
            for (Object* o = frame.thisValue.object->proto; o && hops <= 256; o = o->proto, ++hops)
                if (o == frame.home) {
                    depth = hops;
                    break;
                }
        }
        super->superOf =
            std::make_unique<SuperBinding>(SuperBinding{frame.thisValue, frame.home, depth});
        super->proto = frame.home ? frame.home->proto : nullptr;
        frame.superObject = super;
    }
    return ObjectValue(frame.superObject);
}

namespace {

// super(...): the constructor the home prototype was extended from, on the same `this`.
Value CallSuperConstructor(Interpreter& in, Object* super, std::vector<Value>& args) {
    // The binding is refreshed first, so the current prototype chain decides which constructor
    // runs. A missing home or constructor gives undefined.
    RefreshSuper(super);
    const SuperBinding& binding = *super->superOf;
    if (!binding.home) return Undefined();
    Value constructor = GetMemberValue(in, ObjectValue(binding.home), "__constructor__");
    if (constructor.type != ValueType::Object) return Undefined();
    Value prototype = GetMemberValue(in, constructor, "prototype");
    Object* home = prototype.type == ValueType::Object ? prototype.object : nullptr;
    Value thisValue = binding.thisValue;
    NativeFunction native = constructor.object->native;
    if (!native) return CallMethodValue(in, constructor, thisValue, args, home);
    // A built-in constructor makes `this` its kind of object, as `new` would.
    bool constructing = in.constructing;
    in.constructing = true;
    Value result = native(in, thisValue, args);
    in.constructing = constructing;
    return result;
}

// Registers of a DefineFunction2 call in the order the flags preload them.
void PreloadRegisters(Interpreter& in, CallFrame& frame, const ScriptFunction& script,
                      Instance* clip, const Value& self, Object* arguments) {
    // Register 0 is never preloaded. Each flag that is set takes the next free register in the
    // order below. Example: flags 0x01, 0x04 and 0x100 with a registerCount of 4 give r1 this, r2
    // arguments and r3 the global object. Values that do not fit are dropped.
    Player& player = in.player;
    frame.registers.assign(static_cast<size_t>(script.registerCount), Undefined());
    size_t reg = 1;
    auto preload = [&](uint16_t bit, Value value) {
        if ((script.flags & bit) && reg < frame.registers.size())
            frame.registers[reg++] = std::move(value);
    };
    preload(0x01, self);  // a call on nothing keeps `this` undefined
    preload(0x04, ObjectValue(arguments));
    // The flag is checked before calling SuperValue, so no super object is made unless it is
    // wanted.
    if (script.flags & 0x10) preload(0x10, SuperValue(in, frame));
    preload(0x40, clip ? ClipValue(DotPath(*LevelRoot(*clip))) : Undefined());
    // A clip without a parent takes no register for it.
    if (clip && clip->parent) preload(0x80, ClipValue(DotPath(*clip->parent)));
    preload(0x100, ObjectValue(player.global));
}

}  // namespace

Value CallMethodValue(Interpreter& in, const Value& function, const Value& self,
                      std::vector<Value>& args, Object* home) {
    // A value that is not an object, or an aborted request, gives undefined without any call.
    if (function.type != ValueType::Object || in.aborted) return Undefined();
    Object* fn = function.object;
    if (CallTooDeep(in)) {
        in.aborted = true;
        return Undefined();
    }
    // Calling a super object as a function runs the superclass constructor on the same this.
    if (fn->superOf) {
        ++in.depth;
        Value result = CallSuperConstructor(in, fn, args);
        --in.depth;
        return result;
    }
    if (fn->native) {
        // A native reached through a plain call sees constructing as false; the caller's state is
        // restored afterwards.
        bool constructing = in.constructing;
        in.constructing = false;
        ++in.depth;
        Value result = fn->native(in, self, args);
        --in.depth;
        in.constructing = constructing;
        return result;
    }
    if (!fn->function) return Undefined();
    const ScriptFunction& script = *fn->function;
    Player& player = in.player;
    Instance* clip = FunctionBaseClip(player, script, self);
    CallFrame frame = FrameOn(clip);
    frame.thisValue = self;
    frame.home = home;
    // Without an explicit home, an object's own proto serves, or for a clip the prototype
    // ClipPrototype gives, so super still resolves.
    if (!frame.home && self.type == ValueType::Object) frame.home = self.object->proto;
    if (!frame.home && self.type == ValueType::Clip)
        if (Instance* selfClip = ClipOf(player, self)) frame.home = ClipPrototype(player, *selfClip);
    frame.constants = script.constants;
    frame.locals = NewObject(player);
    if (!frame.locals) return Undefined();
    // Lookups that miss the locals continue in the locals captured at definition.
    frame.locals->scopeParent = script.closure;
    Object* arguments = NewArray(player);
    if (arguments) {
        for (const Value& a : args) AppendElement(arguments, a);
        Property& callee = arguments->members.Insert("callee");
        callee.second = function;
        callee.flags = kDontEnum;
    }
    if (script.second) {
        // this stays reachable by name unless flag 0x01 or 0x02 is set, and super unless 0x10 or
        // 0x20 is set.
        frame.thisByName = !(script.flags & 0x03);
        frame.superByName = !(script.flags & 0x30);
        PreloadRegisters(in, frame, script, clip, self, arguments);
        // The arguments local is defined only when neither 0x04 nor 0x08 is set.
        if (!(script.flags & 0x0C)) frame.locals->members["arguments"] = ObjectValue(arguments);
        for (size_t i = 0; i < script.params.size(); ++i) {
            Value arg = i < args.size() ? args[i] : Undefined();
            uint8_t target = script.paramRegisters[i];
            // A parameter whose register is 0 or beyond the register count becomes a named local.
            // Missing arguments are undefined.
            if (target != 0 && target < frame.registers.size())
                frame.registers[target] = arg;
            else
                frame.locals->members[script.params[i]] = arg;
        }
    } else {
        frame.registers.clear();  // the old kind of function uses the timeline's registers
        frame.superByName = true;
        frame.locals->members["arguments"] = ObjectValue(arguments);
        for (size_t i = 0; i < script.params.size(); ++i)
            frame.locals->members[script.params[i]] = i < args.size() ? args[i] : Undefined();
    }
    ActionBlock code = script.code;  // the function object outlives nothing it needs
    bool outerConstructing = in.scriptConstructing;
    // Only the call that Construct announced runs as constructing. The announcement is cleared at
    // once, so calls nested inside the constructor are ordinary.
    in.scriptConstructing = in.nextCallConstructs;
    in.nextCallConstructs = false;
    ++in.depth;
    ExecuteBlock(in, frame, code);
    --in.depth;
    in.scriptConstructing = outerConstructing;
    // What only this call could reach goes back to the arena at once.
    if (!frame.localsCaptured) {
        // The arguments array survives when it was reached by name or placed in a register by flag
        // 0x04. Otherwise it is released together with the locals.
        bool argumentsKept = frame.argumentsNamed || (script.second && (script.flags & 0x04));
        if (!argumentsKept) ReleaseObject(player, arguments);
        ReleaseObject(player, frame.locals);
    }
    // A function that never reaches Return gives the frame's default result.
    return frame.result;
}

// Builds the new object with the constructor's prototype as proto and a hidden __constructor__
// member, plus a hidden constructor member before version 7. An object returned by the constructor
// replaces the new one; any other result is ignored.
Value Construct(Interpreter& in, const Value& constructor, std::vector<Value>& args) {
    if (constructor.type != ValueType::Object) return Undefined();
    Object* fn = constructor.object;
    if (!fn->native && !fn->function) return Undefined();
    Object* made = NewObject(in.player);
    if (!made) return Undefined();
    Value prototype = GetMemberValue(in, constructor, "prototype");
    Object* home = prototype.type == ValueType::Object ? prototype.object : nullptr;
    made->proto = home;
    Property& made_by = made->members.Insert("__constructor__");
    made_by.second = constructor;
    made_by.flags = kDontEnum;
    if (in.player.version < 7) {
        Property& c = made->members.Insert("constructor");
        c.second = constructor;
        c.flags = kDontEnum;
    }
    if (fn->native) {
        // Natives see that they construct; those that make their own object return it.
        if (CallTooDeep(in) || in.aborted) return Undefined();
        bool constructing = in.constructing;
        in.constructing = true;
        ++in.depth;
        Value result = fn->native(in, ObjectValue(made), args);
        --in.depth;
        in.constructing = constructing;
        return result.type == ValueType::Object ? result : ObjectValue(made);
    }
    in.nextCallConstructs = true;
    Value result = CallMethodValue(in, constructor, ObjectValue(made), args, home);
    in.nextCallConstructs = false;
    return result.type == ValueType::Object ? result : ObjectValue(made);
}

// A fresh Interpreter per run means the step budget, call depth and abort state start over.
void RunActionBlock(Player& player, Instance* clip, const ActionBlock& block) {
    if (!clip || clip->removed) return;
    Interpreter in{player};
    CallFrame frame = FrameOn(clip);
    ExecuteBlock(in, frame, block);
}

namespace {

// A queued block or handler. Unload events run on clips already removed,
// which stay in the graveyard until the outside call ends.
void RunQueuedItem(Player& player, const QueuedActions& item) {
    // A removed clip runs only its unload items; every other item for it is dropped.
    Instance* clip = item.clip;
    if (!clip || (clip->removed && !item.unloading)) return;
    Interpreter in{player};
    if (item.construct) {
        ConstructClip(in, *clip);
    } else if (item.handler) {
        CallClipHandler(in, *clip, item.handler);
    } else {
        CallFrame frame = FrameOn(clip);
        ExecuteBlock(in, frame, item.block);
        ReportUncaught(in);
    }
}

}  // namespace

// The sizes are read again on every pass, so items queued while running are run in the same call.
// Each item is copied before it runs because running it can add to the queues. After
// kMaxQueuedBlocks items, or once the player's limits disable it, the rest are discarded by the
// clears.
void RunQueuedActions(Player& player) {
    size_t ran = 0;
    size_t i = 0, init = 0;
    while (init < player.initQueue.size() || i < player.queue.size()) {
        if (ran++ >= kMaxQueuedBlocks || player.limits.disabled) break;
        // Init actions go before every block not yet started.
        QueuedActions item =
            init < player.initQueue.size() ? player.initQueue[init++] : player.queue[i++];
        RunQueuedItem(player, item);
    }
    player.queue.clear();
    player.initQueue.clear();
}

}  // namespace kelpo::player
