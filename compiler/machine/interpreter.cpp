// The interpreter's dispatch loop and its machine instructions.
#include "compiler/machine/interpreter.h"

#include <cstdio>
#include <cstring>
#include <iterator>

#include "compiler/machine/dispatch_slots.h"
#include "compiler/machine/fast_arithmetic.h"
#include "compiler/machine/fused_instructions.h"
#include "compiler/machine/opcodes.h"
#include "platform/assertions.h"
#include "runtime/array.h"
#include "runtime/array_index.h"
#include "runtime/atoms.h"
#include "runtime/call.h"
#include "runtime/convert.h"
#include "runtime/errors.h"
#include "runtime/function.h"
#include "runtime/gc.h"
#include "runtime/member.h"
#include "runtime/native.h"
#include "runtime/member_hints.h"
#include "runtime/object.h"
#include "runtime/operators.h"
#include "runtime/run_watch.h"
#include "runtime/strings.h"
#include "runtime/trace.h"
#include "runtime/with_scopes.h"

namespace kelpo {
namespace {

// Free slots every frame push and jump must leave below the stack pointer.
constexpr int kStackMargin = 10;

// Registers of one Interpret call. Try handlers of the run point at it.
// `pc` sits between `frame` and `sp`: the loop stores the three one by one
// when it returns, and two adjacent pointers read back together would be
// fetched with one 16-byte load that cannot be forwarded from two stores.
struct RunState {
    ScriptContext* context;
    Value* frame;
    const uint32_t* pc;
    Value* sp;
    Value* firstArgsEnd;  // just past the first frame's arguments
};

inline Value FrameSlot(ValueTag tag, void* payload) {
    Value v;
    v.tag = tag;
    v.bits = 0;
    v.pointer = payload;
    return v;
}

inline Value FrameInfoSlot(int32_t slotsBefore, int32_t added) {
    Value v;
    v.tag = ValueTag::FrameInfo;
    v.bits = (static_cast<uint64_t>(static_cast<uint32_t>(added)) << 32) |
             static_cast<uint32_t>(slotsBefore);
    return v;
}
inline int32_t InfoSlotsBefore(const Value& v) {
    return static_cast<int32_t>(v.bits & 0xFFFFFFFFu);
}
inline int32_t InfoAdded(const Value& v) { return static_cast<int32_t>(v.bits >> 32); }

[[noreturn]] void StackOverflow(ScriptContext* context) {
    SetErrorText(context, "stack overflow");
    RaiseError(context);
}

[[noreturn]] void BadBytecode(ScriptContext* context) {
    SetErrorText(context, "Unimplemented Kelpo Script bytecode");
    RaiseError(context);
}

// Raises "stack overflow" unless `needed` slots plus the margin (and the
// reserve for straight-line pushes) are free below sp.
inline void CheckStack(ScriptContext* context, Value* sp, int64_t needed) {
    // (sp - stackBase) + 1 < needed + margin + reserve, with the reserve's
    // end kept as a pointer; as addresses, so nothing points outside the
    // stack.
    uintptr_t lowest = reinterpret_cast<uintptr_t>(context->reserveFloor) +
                       static_cast<uintptr_t>(needed + kStackMargin - 1) * sizeof(Value);
    if (reinterpret_cast<uintptr_t>(sp) < lowest) StackOverflow(context);
}

// The argument list of a call starts at the count slot; code that did not
// push a proper count (a damaged image) must not send natives reading past
// the stack.
inline void CheckArgList(ScriptContext* context, const Value* countSlot) {
    const Value* last = context->stackBase + context->stackSlots - 1;
    // Array literals pass their element count negated.
    int64_t count =
        countSlot <= last && countSlot->tag == ValueTag::Integer ? countSlot->integer : -1;
    if (count < 0 && count != INT64_MIN) count = -count;
    if (countSlot > last || countSlot->tag != ValueTag::Integer || count < 0 ||
        count > last - countSlot) {
        SetErrorText(context, "Unimplemented Kelpo Script bytecode");
        RaiseError(context);
    }
}

// The instruction budget, polls and stops (run_watch.h). Straight-line code
// is bounded by the size of its unit, so only the ways back to code already
// run are charged: a backward jump by the span it jumps over (one unit per
// word, at least as many as the instructions the loop ran through), a call
// by one. Without a budget or a request this is one load.
inline void ChargeBudget(ScriptContext* context, uint32_t units, const uint32_t* code = nullptr) {
    if (context->attention.load(std::memory_order_relaxed) != 0) AttendToRun(context, units, code);
}

// Backward jumps only: a forward jump cannot repeat anything.
inline void ChargeJump(ScriptContext* context, int32_t displacement, const uint32_t* code) {
    if (displacement < 0)
        ChargeBudget(context, static_cast<uint32_t>(-int64_t{displacement}), code);
}

// Collection checkpoint: collect when enough was handed out since the last
// sweep, then give the debug hook its chance to stop the run.
void CollectAtCheckpoint(ScriptContext* context, Value* frame, Value* sp, const uint32_t* pc) {
    context->stackPointer = sp;
    context->savedCode = pc;
    CollectGarbage(context, frame, sp);
    if (context->debugHook != nullptr) {
        int answer = context->debugHook(2, context->debugHookArgument);
        if (answer != 0) RaiseErrorf(context, "hook break %d", answer);
    }
}

// The collector stress build collects at every checkpoint, so a value left
// unrooted across one is freed at once and the sanitizer sees its use.
#ifdef KELPO_GC_STRESS
constexpr bool kCollectAtEveryCheckpoint = true;
#else
constexpr bool kCollectAtEveryCheckpoint = false;
#endif

inline void Checkpoint(ScriptContext* context, Value* frame, Value* sp, const uint32_t* pc) {
    if (kCollectAtEveryCheckpoint || GcCollectionDue(context)) {
        CollectAtCheckpoint(context, frame, sp, pc);
    }
}

void WarnUndefinedVariable(ScriptContext* context, Atom atom) {
    if (context->options & kWarnUndefinedVariableOption) {
        TraceLinef("Warning: using undefined variable \"%s\"", AtomName(context, atom));
    }
}

inline Value ReadGlobal(ScriptContext* context, Atom atom) {
    Value v = context->atomValues[atom];
    if (v.tag == ValueTag::Undefined) {
        WarnUndefinedVariable(context, atom);
        return MakeUndefined();
    }
    return v;
}

inline void WriteGlobal(ScriptContext* context, Atom atom, const Value& value) {
    Value& slot = context->atomValues[atom];
    slot = value;
    if (slot.tag == ValueTag::Undefined) slot.bits = 0;
}

WithScopeBlock* WithScopesOf(Value* frame) {
    return static_cast<WithScopeBlock*>(frame[-2].pointer);
}

// DELGLOBAL, DELLOCAL, DELARG: a variable holding a host object releases it
// at once; other values are left alone.
void DeleteVariable(ScriptContext* context, Value* variable) {
    if (variable->tag != ValueTag::Native) return;
    NativeInstance* instance = variable->native;
    NativeClass* klass = instance->klass;
    if (klass != nullptr && klass->finalize != nullptr) klass->finalize(context, klass, instance->data);
    instance->data = nullptr;
    *variable = MakeUndefined();
}

// THROW: a try handler receives the value; an entry frame receives its text.
[[noreturn]] void ThrowValue(ScriptContext* context, const Value& thrown) {
    ErrorFrame* frame = context->errorFrames;
    if (frame != nullptr && frame->onHeap && frame->owner != nullptr) {
        frame->error = thrown;
    } else {
        Value text = ToString(context, thrown);
        char* ansi = StringToAnsi(context, text);
        snprintf(context->errorText, sizeof context->errorText, "%s", ansi);
        ContextFree(ansi);
    }
    JumpToErrorFrame(context);
}

// Unlinks and frees the run's own try handlers from the top of the chain.
void DropHandlersOf(ScriptContext* context, const RunState* run, int limit) {
    while (limit-- > 0) {
        ErrorFrame* h = context->errorFrames;
        if (h == nullptr || !h->onHeap || h->owner != run) return;
        context->errorFrames = h->previous;
        ContextFree(h);
    }
}

// A frame that returns takes along the try handlers it installed and did
// not leave (only a crafted image does that): resuming at one would run a
// frame that no longer exists. Deeper frames lie at lower addresses.
void DropHandlersOfFrame(ScriptContext* context, const RunState* run, const Value* frame) {
    for (;;) {
        ErrorFrame* h = context->errorFrames;
        if (h == nullptr || !h->onHeap || h->owner != run || h->savedFrame > frame) return;
        context->errorFrames = h->previous;
        ContextFree(h);
    }
}

// Whether a try handler of this run protects code of the given frame.
bool FrameHasHandler(ScriptContext* context, const RunState* run, const Value* frame) {
    ErrorFrame* h = context->errorFrames;
    return h != nullptr && h->onHeap && h->owner == run && h->savedFrame == frame;
}

// The loop's helpers take its registers (F, sp, pc) by reference: unless
// they are inlined, those registers would live in memory for the whole loop.
#if defined(__GNUC__)
#define LOOP_HELPER __attribute__((always_inline)) inline
#else
#define LOOP_HELPER inline
#endif

// The node of an existing element below the length of an array that has a
// dense index, for an Integer key (taken modulo 2^32, as element keys are);
// null for anything the general element access must handle.
inline ElementNode* DenseElementNode(const Value& target, const Value& key) {
    if (target.tag != ValueTag::Array || key.tag != ValueTag::Integer) return nullptr;
    const ScriptArray* array = target.array;
    const ArrayIndex* dense = array->index;
    uint64_t index = static_cast<uint32_t>(key.integer);
    if (dense == nullptr || index >= dense->capacity || index >= array->length) return nullptr;
    return dense->nodes[index];
}

// Pushes a frame for a script function whose receiver slot is sp + 1.
LOOP_HELPER void EnterFrame(ScriptContext* ctx, Value*& F, Value*& sp, const uint32_t*& pc,
                            const Value& callee) {
    ChargeBudget(ctx, 1, pc);
    CheckStack(ctx, sp, 4);
    Value* link = sp;
    link[0] = FrameSlot(ValueTag::FrameLink, F);
    link[-1] = FrameInfoSlot(0, 0);
    link[-2] = FrameSlot(ValueTag::FrameLink, nullptr);
    link[-3] = FrameSlot(ValueTag::FrameLink, const_cast<uint32_t*>(pc));
    F = link;
    sp = F - 4;
    pc = callee.function->code->words;
}

// CALL: the value on top is called with the receiver Null; a native's
// answer is pushed, a script function gets a frame.
LOOP_HELPER void CallTop(ScriptContext* ctx, Value*& F, Value*& sp, const uint32_t*& pc) {
    CheckArgList(ctx, sp + 2);
    Value callee = sp[1];
    sp[1] = MakeNull();  // the callee slot becomes the receiver slot
    if (callee.tag == ValueTag::Function) {
        EnterFrame(ctx, F, sp, pc, callee);
        return;
    }
    ChargeBudget(ctx, 1);
    Value out = MakeUndefined();
    if (!CallNative(ctx, callee, sp + 2, &out)) TraceLine("Warning: call a undefined function");
    *sp-- = out;
    Checkpoint(ctx, F, sp, pc);
}

// Whether the dispatch table's slot expansion lists 0, 1, 2, ... in order.
constexpr bool SlotsInOrder(const std::array<int, kDispatchSlots>& slots) {
    for (int i = 0; i < kDispatchSlots; ++i) {
        if (slots[i] != i) return false;
    }
    return true;
}

// Runs the loop until the run's first frame returns. Raises propagate to
// Interpret, which resumes at a try handler of this run or passes them on.
void Execute(RunState* run) {
    ScriptContext* const ctx = run->context;
    Value* F = run->frame;
    Value* sp = run->sp;
    const uint32_t* pc = run->pc;

#define TOP (sp[1])
// The verifier bounds every unit's depth and calls check the room for it,
// so a push never passes the stack's base.
#define PUSH(v)                             \
    do {                                    \
        Value pushed_ = (v);                \
        KELPO_ASSERT(sp >= ctx->stackBase); \
        *sp-- = pushed_;                    \
    } while (0)
#define SYNC() (ctx->stackPointer = sp, ctx->savedCode = pc)
#define JUMP_BY(d) (pc += static_cast<int32_t>(d))
#define CHECKPOINT() Checkpoint(ctx, F, sp, pc)
// The two operands on top are replaced by their result: `fast` computes it
// for plain numbers, `slow` (which may run script code) for anything else.
// A plain block, not do/while: NEXT() may be the switch's break.
#define BINARY_WITH_FAST_PATH(fast, slow) \
    {                                     \
        Value r_;                         \
        if (fast(sp[2], sp[1], &r_)) {    \
            STORE_BINARY_RESULT(r_)       \
        }                                 \
        SYNC();                           \
        r_ = slow(ctx, sp[2], sp[1]);     \
        sp[2] = r_;                       \
        ++sp;                             \
        NEXT();                           \
    }

    // Threaded dispatch where the compiler has label addresses: every
    // handler ends in its own indirect jump, which branch predictors serve
    // far better than the one shared jump of a switch. Elsewhere NEXT() is
    // the switch's break. The loader writes every opcode word from one
    // image byte (and fused numbers stay below 256), so only the low byte
    // is read: any other word still lands inside the table.
#if defined(__GNUC__)
#define CASE(name) \
    case name:     \
        op_##name
#define NEXT()               \
    do {                     \
        op = *pc++ & 0xFF;   \
        goto* kDispatch[op]; \
    } while (0)
    // The table is expanded from dispatch_slots.h. HALT has no handler of
    // its own: the verifier refuses it, so running it means bad code, like
    // any unknown opcode.
#define op_OP_HALT op_default
#define HANDLER_ADDRESS(name, ...) &&op_OP_##name,
    static const void* const kHandlers[] = {&&op_default,
                                            KELPO_DISPATCHED_OPCODES(HANDLER_ADDRESS)};
#undef HANDLER_ADDRESS
#undef op_OP_HALT
    static_assert(std::size(kHandlers) == kDispatchedOpcodeCount + 1);
    // Slot by slot in order (the compilers fold each lookup into a
    // constant, so the table is plain data as if written out by hand).
#define SLOTS4(n) SLOT(n), SLOT(n + 1), SLOT(n + 2), SLOT(n + 3)
#define SLOTS16(n) SLOTS4(n), SLOTS4(n + 4), SLOTS4(n + 8), SLOTS4(n + 12)
#define SLOTS64(n) SLOTS16(n), SLOTS16(n + 16), SLOTS16(n + 32), SLOTS16(n + 48)
#define ALL_SLOTS SLOTS64(0), SLOTS64(64), SLOTS64(128), SLOTS64(192)
#define SLOT(n) kHandlers[kHandlerOfSlot[n]]
    static const void* const kDispatch[kDispatchSlots] = {ALL_SLOTS};
#undef SLOT
#define SLOT(n) n
    static_assert(SlotsInOrder({ALL_SLOTS}));
#undef SLOT
#undef ALL_SLOTS
#undef SLOTS64
#undef SLOTS16
#undef SLOTS4
#else
#define CASE(name) \
    case name:     \
        op_##name
#define NEXT() break
#endif

    // A frame's receiver, count and argument slots lie above its record and
    // end where the caller's record begins (for the run's first frame, at
    // the function value Interpret pushed above them). Argument and local
    // operands come from the image: a wild one must neither read a frame
    // record onto the operand stack nor overwrite one.
#define ARGS_END() (F[0].frame != nullptr ? F[0].frame - 3 : run->firstArgsEnd)
    // Each is one unsigned comparison of distances: a slot before the
    // range's first end is a negative distance, so a huge one. (Neither
    // range is ever negative: the verifier keeps sp at or below F - 4, and
    // a frame's arguments end at or after its receiver slot.)
#define IS_ARG(slot) \
    (static_cast<uint64_t>((slot) - (F + 1)) < static_cast<uint64_t>(ARGS_END() - (F + 1)))
#define IS_LOCAL(slot) \
    (static_cast<uint64_t>((F - 4) - (slot)) < static_cast<uint64_t>((F - 4) - sp))

    // A result computed on the fast path that the next instruction stores
    // into a local (SETLOCAL) goes there at once: the pair runs as one
    // dispatch. Otherwise it replaces the two operands.
#define STORE_BINARY_RESULT(r)                                  \
    {                                                           \
        if (*pc == OP_SETLOCAL) {                               \
            Value* slot_ = F - 4 - static_cast<int32_t>(pc[1]); \
            sp += 2;                                            \
            if (IS_LOCAL(slot_)) *slot_ = (r);                  \
            pc += 2;                                            \
            NEXT();                                             \
        }                                                       \
        sp[2] = (r);                                            \
        ++sp;                                                   \
        NEXT();                                                 \
    }
    // A truth value on the fast path that the next instruction branches on
    // (JFALSEB, JTRUEB) is consumed there at once, as the jump would.
#define BRANCH_OR_PUSH_TRUTH(holds)                      \
    {                                                    \
        uint32_t next_ = *pc;                            \
        if (next_ == OP_JFALSEB || next_ == OP_JTRUEB) { \
            int32_t d_ = static_cast<int32_t>(pc[1]);    \
            pc += 2;                                     \
            sp += 2;                                     \
            if ((holds) == (next_ == OP_JTRUEB)) {       \
                ChargeJump(ctx, d_, pc);                 \
                JUMP_BY(d_);                             \
            }                                            \
            CheckStack(ctx, sp, 0);                      \
            NEXT();                                      \
        }                                                \
        sp[2] = MakeBoolean(holds);                      \
        ++sp;                                            \
        NEXT();                                          \
    }

    // The operands and the operator word of a fused run (see
    // fused_instructions.h), handed from its handler to the shared part.
    const Value* fusedX = nullptr;
    const Value* fusedY = nullptr;
    const uint32_t* fusedQ = nullptr;
    Value fusedSmall;
    Value fusedR;
    bool fusedHolds = false;

    uint32_t op;
    for (;;) {
        op = *pc++;
        switch (op) {
            CASE(OP_PUSH0) : PUSH(MakeInteger(0));
            NEXT();
            CASE(OP_PUSH1) : PUSH(MakeInteger(1));
            NEXT();
            CASE(OP_PUSH2) : PUSH(MakeInteger(2));
            NEXT();
            CASE(OP_PUSH3) : PUSH(MakeInteger(3));
            NEXT();
            CASE(OP_PUSHINT) : PUSH(MakeInteger(static_cast<int32_t>(*pc++)));
            NEXT();
            CASE(OP_PUSHUNDEF) : PUSH(MakeUndefined());
            NEXT();
            CASE(OP_PUSHNULL) : PUSH(MakeNull());
            NEXT();
            CASE(OP_PUSHTRUE) : PUSH(MakeBoolean(true));
            NEXT();
            CASE(OP_PUSHFALSE) : PUSH(MakeBoolean(false));
            NEXT();
            CASE(OP_PUSHCONST) : PUSH(ctx->constants[*pc++]);
            NEXT();

            CASE(OP_FUSED_PROLOGUE) : {
                // Words from pc: 1, ADD2, ARGPAD, n.
                Value* count = F + 2;
                if (IS_ARG(count) && count->tag == ValueTag::Integer) {
                    int64_t given = static_cast<int64_t>(static_cast<uint64_t>(count->integer) + 2);
                    if (given < 0 || given >= static_cast<int32_t>(pc[3])) {
                        pc += 4;
                        NEXT();
                    }
                }
                goto op_OP_GETARG;
            }
            // Fused runs (see fused_instructions.h). Each opcode names where
            // its operands come from and which operator applies, so a handler
            // reads its operands and goes straight to that operator's code.
            // Decoding leaves fusedX and fusedY at the operands, fusedQ at the
            // operator word and the stack as if both operands were popped;
            // the unfused_* labels undo that for operands the fast paths
            // leave to the general operators.
#define FUSED_FAMILY(V, DECODE)           \
    CASE(OP_FUSED_##V##_ADD) : DECODE(V); \
    FUSED_ADD(unfused_##V);               \
    CASE(OP_FUSED_##V##_SUB) : DECODE(V); \
    FUSED_SUB(unfused_##V);               \
    CASE(OP_FUSED_##V##_MUL) : DECODE(V); \
    FUSED_MUL(unfused_##V);               \
    CASE(OP_FUSED_##V##_MOD) : DECODE(V); \
    FUSED_MOD(unfused_##V);               \
    CASE(OP_FUSED_##V##_LT) : DECODE(V);  \
    FUSED_REL(OP_LT, unfused_##V);        \
    CASE(OP_FUSED_##V##_GT) : DECODE(V);  \
    FUSED_REL(OP_GT, unfused_##V);        \
    CASE(OP_FUSED_##V##_LE) : DECODE(V);  \
    FUSED_REL(OP_LE, unfused_##V);        \
    CASE(OP_FUSED_##V##_GE) : DECODE(V);  \
    FUSED_REL(OP_GE, unfused_##V);
#define FUSED_ADD(undo)                                                                   \
    {                                                                                     \
        const Value& a = *fusedX;                                                         \
        const Value& b = *fusedY;                                                         \
        if (a.tag == ValueTag::Integer && b.tag == ValueTag::Integer) {                   \
            fusedR = MakeInteger(static_cast<int64_t>(static_cast<uint64_t>(a.integer) +  \
                                                      static_cast<uint64_t>(b.integer))); \
            goto fused_store;                                                             \
        }                                                                                 \
        /* A Float sum allocates nothing: no collection checkpoint. */                    \
        if (!FloatAdd(a, b, &fusedR)) goto undo;                                          \
        goto fused_store;                                                                 \
    }
#define FUSED_SUB(undo)                                                                   \
    {                                                                                     \
        const Value& a = *fusedX;                                                         \
        const Value& b = *fusedY;                                                         \
        if (a.tag == ValueTag::Integer && b.tag == ValueTag::Integer) {                   \
            fusedR = MakeInteger(static_cast<int64_t>(static_cast<uint64_t>(a.integer) -  \
                                                      static_cast<uint64_t>(b.integer))); \
            goto fused_store;                                                             \
        }                                                                                 \
        if (!FloatSub(a, b, &fusedR)) goto undo;                                          \
        goto fused_store;                                                                 \
    }
#define FUSED_MUL(undo)                                       \
    {                                                         \
        if (!NumberMul(*fusedX, *fusedY, &fusedR)) goto undo; \
        goto fused_store;                                     \
    }
#define FUSED_MOD(undo)                                        \
    {                                                          \
        if (!IntegerMod(*fusedX, *fusedY, &fusedR)) goto undo; \
        goto fused_store;                                      \
    }
#define FUSED_REL(relation, undo)                                                        \
    {                                                                                    \
        if (!NumberRelate(relation, OP_LT, OP_GT, OP_LE, *fusedX, *fusedY, &fusedHolds)) \
            goto undo;                                                                   \
        goto fused_branch;                                                               \
    }
            // Words from pc: x, second read (opcode, operand?), operator.
#define DECODE_TWO_READS(V)                                                               \
    {                                                                                     \
        const Value* x;                                                                   \
        bool inRange = true;                                                              \
        if (OP_FUSED_##V##_ADD == OP_FUSED_LOCAL_ADD) {                                   \
            Value* slot = F - 4 - static_cast<int32_t>(pc[0]);                            \
            inRange = IS_LOCAL(slot);                                                     \
            x = slot;                                                                     \
        } else if (OP_FUSED_##V##_ADD == OP_FUSED_ARG_ADD) {                              \
            Value* slot = F + 1 + static_cast<int32_t>(pc[0]);                            \
            inRange = IS_ARG(slot);                                                       \
            x = slot;                                                                     \
        } else {                                                                          \
            x = &ctx->constants[pc[0]];                                                   \
        }                                                                                 \
        uint32_t second = pc[1];                                                          \
        if (second == OP_GETLOCAL || second == OP_GETARG) {                               \
            Value* slot = second == OP_GETLOCAL ? F - 4 - static_cast<int32_t>(pc[2])     \
                                                : F + 1 + static_cast<int32_t>(pc[2]);    \
            /* Stricter than the instruction's own check (which sees one more       \
               value pushed): edge cases run unfused. */     \
            inRange = inRange && (second == OP_GETLOCAL ? IS_LOCAL(slot) : IS_ARG(slot)); \
            fusedY = slot;                                                                \
            fusedQ = pc + 3;                                                              \
        } else if (second == OP_PUSHCONST) {                                              \
            fusedY = &ctx->constants[pc[2]];                                              \
            fusedQ = pc + 3;                                                              \
        } else if (second >= OP_PUSH3 && second <= OP_PUSH0) {                            \
            fusedSmall = MakeInteger(OP_PUSH0 - second);                                  \
            fusedY = &fusedSmall;                                                         \
            fusedQ = pc + 2;                                                              \
        } else {                                                                          \
            inRange = false;                                                              \
        }                                                                                 \
        if (!inRange) goto unfused_##V;                                                   \
        fusedX = x;                                                                       \
    }
            // Words from pc: c, operator. The left operand is on top.
#define DECODE_TOP_LOCAL(V)                                \
    {                                                      \
        Value* slot = F - 4 - static_cast<int32_t>(pc[0]); \
        if (!IS_LOCAL(slot)) goto op_OP_GETLOCAL;          \
        fusedX = sp + 1;                                   \
        fusedY = slot;                                     \
        fusedQ = pc + 1;                                   \
        ++sp;                                              \
    }
#define DECODE_TOP_ARG(V)                                  \
    {                                                      \
        Value* slot = F + 1 + static_cast<int32_t>(pc[0]); \
        if (!IS_ARG(slot)) goto op_OP_GETARG;              \
        fusedX = sp + 1;                                   \
        fusedY = slot;                                     \
        fusedQ = pc + 1;                                   \
        ++sp;                                              \
    }
#define DECODE_TOP_CONST(V)              \
    {                                    \
        fusedX = sp + 1;                 \
        fusedY = &ctx->constants[pc[0]]; \
        fusedQ = pc + 1;                 \
        ++sp;                            \
    }
            // Both reads proven in range by the loader: nothing to check.
#define DECODE_LL(V)                                  \
    {                                                 \
        fusedX = F - 4 - static_cast<int32_t>(pc[0]); \
        fusedY = F - 4 - static_cast<int32_t>(pc[2]); \
        fusedQ = pc + 3;                              \
    }
#define DECODE_TOP_LL(V)                              \
    {                                                 \
        fusedX = sp + 1;                              \
        fusedY = F - 4 - static_cast<int32_t>(pc[0]); \
        fusedQ = pc + 1;                              \
        ++sp;                                         \
    }
#define DECODE_LK(V)                                  \
    {                                                 \
        fusedX = F - 4 - static_cast<int32_t>(pc[0]); \
        fusedY = &ctx->constants[pc[2]];              \
        fusedQ = pc + 3;                              \
    }
#define DECODE_LN(V)                                  \
    {                                                 \
        fusedX = F - 4 - static_cast<int32_t>(pc[0]); \
        fusedSmall = MakeInteger(OP_PUSH0 - pc[1]);   \
        fusedY = &fusedSmall;                         \
        fusedQ = pc + 2;                              \
    }
#define DECODE_KL(V)                                  \
    {                                                 \
        fusedX = &ctx->constants[pc[0]];              \
        fusedY = F - 4 - static_cast<int32_t>(pc[2]); \
        fusedQ = pc + 3;                              \
    }
            FUSED_FAMILY(LL, DECODE_LL)
            FUSED_FAMILY(LK, DECODE_LK)
            FUSED_FAMILY(LN, DECODE_LN)
            FUSED_FAMILY(KL, DECODE_KL)
            FUSED_FAMILY(TOP_LL, DECODE_TOP_LL)
            FUSED_FAMILY(LOCAL, DECODE_TWO_READS)
            FUSED_FAMILY(ARG, DECODE_TWO_READS)
            FUSED_FAMILY(CONST, DECODE_TWO_READS)
            FUSED_FAMILY(TOP_LOCAL, DECODE_TOP_LOCAL)
            FUSED_FAMILY(TOP_ARG, DECODE_TOP_ARG)
            FUSED_FAMILY(TOP_CONST, DECODE_TOP_CONST)
#undef FUSED_FAMILY
#undef FUSED_ADD
#undef FUSED_SUB
#undef FUSED_MUL
#undef FUSED_MOD
#undef FUSED_REL
#undef DECODE_TWO_READS
#undef DECODE_TOP_LOCAL
#undef DECODE_TOP_ARG
#undef DECODE_TOP_CONST
#undef DECODE_LL
#undef DECODE_LK
#undef DECODE_LN
#undef DECODE_KL
#undef DECODE_TOP_LL

        fused_store : {
            // An arithmetic result, stored at once by a following
            // SETLOCAL, else pushed.
            const uint32_t* q = fusedQ + 1;
            if (*q == OP_SETLOCAL) {
                Value* slot = F - 4 - static_cast<int32_t>(q[1]);
                if (IS_LOCAL(slot)) *slot = fusedR;
                pc = q + 2;
                NEXT();
            }
            PUSH(fusedR);
            pc = q;
            NEXT();
        }
        fused_branch : {
            // A truth value: a following JFALSEB or JTRUEB consumes it at
            // once (it is pushed and popped: only the jump remains).
            const uint32_t* q = fusedQ + 1;
            uint32_t after = *q;
            if (after == OP_JFALSEB || after == OP_JTRUEB) {
                int32_t d = static_cast<int32_t>(q[1]);
                pc = q + 2;
                if (fusedHolds == (after == OP_JTRUEB)) {
                    ChargeJump(ctx, d, pc);
                    JUMP_BY(d);
                }
                CheckStack(ctx, sp, 0);
                NEXT();
            }
            PUSH(MakeBoolean(fusedHolds));
            pc = q;
            NEXT();
        }
        // Operands the fast paths leave to the general operators: the
        // run's first instruction runs as written; the rest follows.
        unfused_LL:
        unfused_LK:
        unfused_LN:
        unfused_LOCAL:
            goto op_OP_GETLOCAL;
        unfused_ARG:
            goto op_OP_GETARG;
        unfused_KL:
        unfused_CONST:
            goto op_OP_PUSHCONST;
        unfused_TOP_LL:
        unfused_TOP_LOCAL:
            --sp;
            goto op_OP_GETLOCAL;
        unfused_TOP_ARG:
            --sp;
            goto op_OP_GETARG;
        unfused_TOP_CONST:
            --sp;
            goto op_OP_PUSHCONST;
            CASE(OP_GETLOCAL) : {
                Value* slot = F - 4 - static_cast<int32_t>(*pc++);
                PUSH(IS_LOCAL(slot) ? *slot : MakeUndefined());
                NEXT();
            }
            CASE(OP_SETLOCAL) : {
                Value* slot = F - 4 - static_cast<int32_t>(*pc++);
                Value v = TOP;
                ++sp;
                if (IS_LOCAL(slot)) *slot = v;
                NEXT();
            }
            CASE(OP_GETARG) : {
                Value* slot = F + 1 + static_cast<int32_t>(*pc++);
                PUSH(IS_ARG(slot) ? *slot : MakeUndefined());
                NEXT();
            }
            CASE(OP_SETARG) : {
                Value* slot = F + 1 + static_cast<int32_t>(*pc++);
                Value v = TOP;
                ++sp;
                if (IS_ARG(slot)) *slot = v;
                NEXT();
            }
            CASE(OP_ARGAT) : {
                Value& top = TOP;
                int64_t i = top.tag == ValueTag::Integer ? top.integer : -1;
                int64_t available = ARGS_END() - (F + 1);
                top = (i >= 0 && i < available) ? F[1 + i] : MakeUndefined();
                NEXT();
            }
            CASE(OP_GETGLOBAL) : {
                Atom atom = static_cast<Atom>(*pc++);
                Value v = ctx->atomValues[atom];
                if (v.tag == ValueTag::Undefined) {
                    SYNC();
                    v = ReadGlobal(ctx, atom);
                }
                PUSH(v);
                NEXT();
            }
            CASE(OP_SETGLOBAL) : {
                Atom atom = static_cast<Atom>(*pc++);
                WriteGlobal(ctx, atom, TOP);
                ++sp;
                NEXT();
            }

            CASE(OP_ADD) : {
                const Value& a = sp[2];
                const Value& b = sp[1];
                Value r;
                if (a.tag == ValueTag::Integer && b.tag == ValueTag::Integer) {
                    r = MakeInteger(static_cast<int64_t>(static_cast<uint64_t>(a.integer) +
                                                         static_cast<uint64_t>(b.integer)));
                    STORE_BINARY_RESULT(r)
                }
                // Numbers allocate nothing: only a concatenation or a
                // conversion needs the collection checkpoint.
                if (FloatAdd(a, b, &r)) STORE_BINARY_RESULT(r)
                SYNC();
                r = OpAdd(ctx, a, b);
                sp[2] = r;
                ++sp;
                CHECKPOINT();
                NEXT();
            }
            CASE(OP_SUB) : {
                const Value& a = sp[2];
                const Value& b = sp[1];
                if (a.tag == ValueTag::Integer && b.tag == ValueTag::Integer) {
                    Value r = MakeInteger(static_cast<int64_t>(static_cast<uint64_t>(a.integer) -
                                                               static_cast<uint64_t>(b.integer)));
                    STORE_BINARY_RESULT(r)
                }
                BINARY_WITH_FAST_PATH(FloatSub, OpSub)
            }
            CASE(OP_LT) : CASE(OP_GT) : CASE(OP_LE) : CASE(OP_GE) : {
                const Value& a = sp[2];
                const Value& b = sp[1];
                bool t;
                if (NumberRelate(op, OP_LT, OP_GT, OP_LE, a, b, &t)) BRANCH_OR_PUSH_TRUTH(t)
                SYNC();
                Value r = op == OP_LT   ? OpLess(ctx, a, b)
                          : op == OP_GT ? OpGreater(ctx, a, b)
                          : op == OP_LE ? OpLessEqual(ctx, a, b)
                                        : OpGreaterEqual(ctx, a, b);
                sp[2] = r;
                ++sp;
                NEXT();
            }
            CASE(OP_MUL)
                : BINARY_WITH_FAST_PATH(NumberMul, OpMul) CASE(OP_DIV)
                : BINARY_WITH_FAST_PATH(NumberDiv, OpDiv) CASE(OP_MOD)
                : BINARY_WITH_FAST_PATH(IntegerMod, OpMod) CASE(OP_EQ) : CASE(OP_NE) : {
                bool same;
                if (!PlainLooseEquals(sp[2], sp[1], &same)) goto general_binary;
                BRANCH_OR_PUSH_TRUTH(op == OP_EQ ? same : !same)
            }
            CASE(OP_BITAND)
                : CASE(OP_BITOR) : CASE(OP_BITXOR) : CASE(OP_SHL) : CASE(OP_SHR) : CASE(OP_USHR) : {
            general_binary:
                SYNC();
                const Value& a = sp[2];
                const Value& b = sp[1];
                Value r;
                switch (op) {
                    case OP_BITAND: r = OpBitAnd(ctx, a, b); break;
                    case OP_BITOR: r = OpBitOr(ctx, a, b); break;
                    case OP_BITXOR: r = OpBitXor(ctx, a, b); break;
                    case OP_SHL: r = OpShiftLeft(ctx, a, b); break;
                    case OP_SHR: r = OpShiftRight(ctx, a, b); break;
                    case OP_USHR: r = OpShiftRightUnsigned(ctx, a, b); break;
                    case OP_EQ: r = MakeBoolean(LooseEquals(ctx, a, b)); break;
                    default: r = MakeBoolean(!LooseEquals(ctx, a, b)); break;
                }
                sp[2] = r;
                ++sp;
                NEXT();
            }
            CASE(OP_STRICTEQ) : CASE(OP_STRICTNE) : {
                bool same = StrictEquals(sp[2], sp[1]);
                BRANCH_OR_PUSH_TRUTH(op == OP_STRICTEQ ? same : !same)
            }
            CASE(OP_NOT) : TOP = MakeBoolean(!ToBoolean(ctx, TOP));
            NEXT();
            CASE(OP_NEG) : {
                SYNC();
                Value r = OpNeg(ctx, TOP);
                TOP = r;
                NEXT();
            }
            CASE(OP_TYPEOF) : {
                SYNC();
                Value r = TypeOf(ctx, TOP);
                TOP = r;
                CHECKPOINT();
                NEXT();
            }
            CASE(OP_ADD2) : CASE(OP_INC1) : {
                // Generated code applies these to argument counts only; any
                // other value takes the general addition.
                int32_t n = op == OP_ADD2 ? 2 : 1;
                if (TOP.tag == ValueTag::Integer) {
                    TOP.integer = static_cast<int64_t>(static_cast<uint64_t>(TOP.integer) + n);
                    NEXT();
                }
                SYNC();
                Value r = OpAdd(ctx, TOP, MakeInteger(n));
                TOP = r;
                NEXT();
            }

            CASE(OP_JMP) : {
                int32_t d = static_cast<int32_t>(*pc++);
                ChargeJump(ctx, d, pc);
                JUMP_BY(d);
                CheckStack(ctx, sp, 0);
                NEXT();
            }
            CASE(OP_JTRUEB) : CASE(OP_JFALSEB) : {
                int32_t d = static_cast<int32_t>(*pc++);
                bool set = static_cast<uint32_t>(TOP.bits) != 0;
                ++sp;
                if (set == (op == OP_JTRUEB)) {
                    ChargeJump(ctx, d, pc);
                    JUMP_BY(d);
                }
                CheckStack(ctx, sp, 0);
                NEXT();
            }
            CASE(OP_JTRUE) : CASE(OP_JFALSE) : {
                int32_t d = static_cast<int32_t>(*pc++);
                bool truthy = ToBoolean(ctx, TOP) != 0;
                ++sp;
                if (truthy == (op == OP_JTRUE)) {
                    ChargeJump(ctx, d, pc);
                    JUMP_BY(d);
                }
                CheckStack(ctx, sp, 0);
                NEXT();
            }

            CASE(OP_ROT) : {
                int32_t n = static_cast<int32_t>(*pc++);
                if (n >= 2) {
                    Value top = sp[1];
                    MoveValues(&sp[1], &sp[2], static_cast<size_t>(n - 1));
                    sp[n] = top;
                } else if (n <= -2) {
                    int32_t depth = -n - 1;
                    Value deep = sp[1 + depth];
                    MoveValues(&sp[2], &sp[1], static_cast<size_t>(depth));
                    sp[1] = deep;
                }
                NEXT();
            }
            CASE(OP_SWAP) : {
                Value t = sp[1];
                sp[1] = sp[2];
                sp[2] = t;
                NEXT();
            }
            CASE(OP_SLIDE) : {
                int32_t n = static_cast<int32_t>(*pc++);
                sp[1 + n] = sp[1];
                sp += n;
                NEXT();
            }
            CASE(OP_POPN) : sp += static_cast<int32_t>(*pc++);
            NEXT();
            CASE(OP_POP) : ++sp;
            NEXT();
            CASE(OP_DUP) : {
                Value v = TOP;
                PUSH(v);
                NEXT();
            }
            CASE(OP_NOP) : NEXT();

            CASE(OP_GETMEMBER) : {
                Atom atom = static_cast<Atom>(*pc++);
                // An object's own member where the name was last found is
                // read here; everything else takes the general lookup.
                if (TOP.tag == ValueTag::Object) {
                    if (PropertySlot* slot = HintedSlot(ctx, TOP.object, atom)) {
                        TOP = slot->value;
                        NEXT();
                    }
                }
                SYNC();
                Value r = ReadMember(ctx, TOP, atom);
                TOP = r;
                NEXT();
            }
            CASE(OP_SETMEMBER) : {
                Atom atom = static_cast<Atom>(*pc++);
                SYNC();
                PropertySlot* slot =
                    sp[1].tag == ValueTag::Object ? HintedSlot(ctx, sp[1].object, atom) : nullptr;
                if (slot != nullptr) {
                    slot->value = sp[2];
                } else {
                    WriteMember(ctx, sp[1], atom, sp[2]);
                }
                sp += 2;
                CHECKPOINT();
                NEXT();
            }
            CASE(OP_GETELEM) : {
                if (ElementNode* node = DenseElementNode(sp[2], sp[1])) {
                    sp[2] = *node->box;
                    ++sp;
                    NEXT();
                }
                SYNC();
                Value r = ReadElement(ctx, sp[2], sp[1]);
                sp[2] = r;
                ++sp;
                NEXT();
            }
            CASE(OP_SETELEM) : {
                SYNC();
                if (ElementNode* node = DenseElementNode(sp[2], sp[1])) {
                    *node->box = sp[3];
                } else {
                    WriteElement(ctx, sp[2], sp[1], sp[3]);
                }
                sp += 3;
                CHECKPOINT();
                NEXT();
            }
            CASE(OP_DELMEMBER) : {
                Atom atom = static_cast<Atom>(*pc++);
                SYNC();
                DeleteMember(ctx, TOP, atom);
                TOP = MakeUndefined();
                NEXT();
            }
            CASE(OP_DELELEM) : {
                SYNC();
                DeleteElementOf(ctx, sp[2], sp[1]);
                sp[2] = MakeUndefined();
                ++sp;
                NEXT();
            }
            CASE(OP_DELGLOBAL) : {
                Atom atom = static_cast<Atom>(*pc++);
                SYNC();
                DeleteVariable(ctx, &ctx->atomValues[atom]);
                TOP = MakeUndefined();
                NEXT();
            }
            CASE(OP_DELLOCAL) : {
                Value* slot = F - 4 - static_cast<int32_t>(*pc++);
                SYNC();
                if (slot > sp + 1 && slot <= F - 4) DeleteVariable(ctx, slot);
                TOP = MakeUndefined();
                NEXT();
            }
            CASE(OP_DELARG) : {
                Value* slot = F + 1 + static_cast<int32_t>(*pc++);
                SYNC();
                if (IS_ARG(slot)) DeleteVariable(ctx, slot);
                TOP = MakeUndefined();
                NEXT();
            }
            CASE(OP_FORINSTEP) : {
                SYNC();
                Value item;
                const Value& index = sp[1];
                bool more = index.tag == ValueTag::Integer &&
                            IterationStep(ctx, sp[2], index.integer, &item);
                if (!more) item = MakeUndefined();
                sp[2] = item;
                sp[1] = MakeBoolean(more);
                NEXT();
            }

            CASE(OP_WITH) : {
                Value scope = TOP;
                WithScopeBlock* block = WithScopesOf(F);
                uint32_t count = block == nullptr ? 0 : block->count;
                SYNC();
                block = static_cast<WithScopeBlock*>(
                    GcRealloc(ctx, block, sizeof(WithScopeBlock) + (count + 1) * sizeof(Value)));
                WithScopeEntries(block)[count] = scope;
                block->count = count + 1;
                F[-2].pointer = block;
                ++sp;
                NEXT();
            }
            CASE(OP_LEAVEWITH) : {
                uint32_t n = *pc++;
                WithScopeBlock* block = WithScopesOf(F);
                if (block != nullptr && block->count >= n) block->count -= n;
                NEXT();
            }
            CASE(OP_WITHGET) : {
                Atom atom = static_cast<Atom>(*pc++);
                SYNC();
                WithScopeBlock* block = WithScopesOf(F);
                Value v;
                bool found = false;
                for (uint32_t i = 0; block != nullptr && i < block->count && !found; ++i) {
                    found = GetMember(ctx, WithScopeEntries(block)[i], atom, &v) != 0;
                }
                if (!found) v = ReadGlobal(ctx, atom);
                PUSH(v);
                NEXT();
            }
            CASE(OP_WITHSET) : {
                Atom atom = static_cast<Atom>(*pc++);
                SYNC();
                Value v = TOP;
                if (v.tag == ValueTag::Undefined) v.bits = 0;
                WithScopeBlock* block = WithScopesOf(F);
                bool stored = false;
                for (uint32_t i = 0; block != nullptr && i < block->count && !stored; ++i) {
                    stored = SetMemberIfPresent(ctx, WithScopeEntries(block)[i], atom, v) != 0;
                    if (!stored) CHECKPOINT();
                    block = WithScopesOf(F);
                }
                if (!stored) WriteGlobal(ctx, atom, v);
                ++sp;
                NEXT();
            }
            CASE(OP_WITHDELETE) : {
                Atom atom = static_cast<Atom>(*pc++);
                SYNC();
                WithScopeBlock* block = WithScopesOf(F);
                Value found;
                for (uint32_t i = 0; block != nullptr && i < block->count; ++i) {
                    const Value& scope = WithScopeEntries(block)[i];
                    if (scope.tag == ValueTag::Object &&
                        GetProperty(ctx, scope.object, atom, &found)) {
                        DeleteProperty(ctx, scope.object, atom);
                        break;
                    }
                }
                TOP = MakeUndefined();
                NEXT();
            }

            CASE(OP_CALL) : SYNC();
            CallTop(ctx, F, sp, pc);
            NEXT();
            CASE(OP_CALLMETHOD) : {
                Atom method = static_cast<Atom>(*pc++);
                SYNC();
                CheckArgList(ctx, sp + 2);
                Value target = TOP;
                Value out, function;
                switch (FindMethod(ctx, target, method, sp + 2, &out, &function)) {
                    case MethodKind::Answered:
                        ChargeBudget(ctx, 1);
                        PUSH(out);
                        CHECKPOINT();
                        break;
                    case MethodKind::Script: EnterFrame(ctx, F, sp, pc, function); break;
                    case MethodKind::Missing:
                        TraceLinef("Warning: unknown method \"%s\"", AtomName(ctx, method));
                        PUSH(MakeUndefined());
                        break;
                }
                NEXT();
            }
            CASE(OP_WITHCALL) : {
                Atom method = static_cast<Atom>(*pc++);
                SYNC();
                CheckArgList(ctx, sp + 2);
                WithScopeBlock* block = WithScopesOf(F);
                bool done = false;
                for (uint32_t i = 0; block != nullptr && i < block->count && !done; ++i) {
                    Value scope = WithScopeEntries(block)[i];
                    Value out, function;
                    if (scope.tag == ValueTag::Object) {
                        if (GetProperty(ctx, scope.object, method, &function) &&
                            function.tag == ValueTag::Function) {
                            TOP = scope;
                            EnterFrame(ctx, F, sp, pc, function);
                            done = true;
                        }
                        continue;
                    }
                    MethodKind kind = FindMethod(ctx, scope, method, sp + 2, &out, &function);
                    if (kind == MethodKind::Answered) {
                        ChargeBudget(ctx, 1);
                        PUSH(out);
                        CHECKPOINT();
                        done = true;
                    } else if (kind == MethodKind::Script && scope.tag != ValueTag::Native) {
                        TOP = scope;
                        EnterFrame(ctx, F, sp, pc, function);
                        done = true;
                    }
                }
                if (!done) CallTop(ctx, F, sp, pc);
                NEXT();
            }
            CASE(OP_NEW) : {
                SYNC();
                CheckArgList(ctx, sp + 2);
                Value callee = TOP;
                if (callee.tag == ValueTag::Function) {
                    TOP = NewInstanceOf(ctx, callee);
                    EnterFrame(ctx, F, sp, pc, callee);
                    CHECKPOINT();
                    NEXT();
                }
                ChargeBudget(ctx, 1);
                if (ConstructNative(ctx, callee, sp + 2, &sp[1])) {
                    PUSH(MakeUndefined());
                } else {
                    TraceLine("Warning: invalid constructor");
                    PUSH(MakeNull());
                }
                CHECKPOINT();
                NEXT();
            }

            CASE(OP_ARGPAD) : {
                int32_t n = static_cast<int32_t>(*pc++);
                Value c = TOP;
                ++sp;
                int64_t given = c.tag == ValueTag::Integer ? c.integer : n;
                if (given >= 0 && given < n) {
                    // Padding moves the frame: it happens once, before any
                    // try handler points at the frame, and only over slots
                    // the frame has.
                    if (InfoAdded(F[-1]) != 0 || FrameHasHandler(ctx, run, F) ||
                        given >= ARGS_END() - F) {
                        SYNC();
                        BadBytecode(ctx);
                    }
                    int32_t added = n - static_cast<int32_t>(given);
                    CheckStack(ctx, sp, added);
                    // Move the frame record and the given arguments down to
                    // make room for the missing parameters.
                    size_t moved = static_cast<size_t>((F + given) - sp);
                    MoveValues(sp + 1 - added, sp + 1, moved);
                    F -= added;
                    sp -= added;
                    for (int64_t k = given; k < n; ++k) F[1 + k] = MakeUndefined();
                    F[-1] = FrameInfoSlot(static_cast<int32_t>(given), added);
                }
                NEXT();
            }
            CASE(OP_LOCALS) : {
                int32_t n = static_cast<int32_t>(*pc++);
                if (n < 0) n = 0;
                CheckStack(ctx, sp, n);
                for (int32_t i = 0; i < n; ++i) PUSH(MakeUndefined());
                NEXT();
            }

            CASE(OP_RETURN) : CASE(OP_END) : {
                if (F[0].frame == nullptr) {
                    run->frame = F;
                    run->sp = sp;
                    run->pc = pc;
                    return;
                }
                DropHandlersOfFrame(ctx, run, F);
                // The frame record the call built: caller, sizes, with-scope
                // block, return position; the result above the stack pointer.
                KELPO_ASSERT(F[0].tag == ValueTag::FrameLink && F[-1].tag == ValueTag::FrameInfo &&
                             F[-2].tag == ValueTag::FrameLink && F[-3].tag == ValueTag::FrameLink);
                KELPO_ASSERT(sp + 1 < F - 3);
                Value result = TOP;
                Value* caller = F[0].frame;
                const uint32_t* back = static_cast<const uint32_t*>(F[-3].pointer);
                int32_t added = InfoAdded(F[-1]);
                if (added > 0) {
                    int32_t before = InfoSlotsBefore(F[-1]);
                    MoveValues(F + 1 + added, F + 1, static_cast<size_t>(before));
                    F += added;
                }
                *F = result;
                sp = F - 1;
                F = caller;
                pc = back;
                NEXT();
            }

            CASE(OP_TRY) : {
                int32_t d = static_cast<int32_t>(*pc++);
                auto* handler = static_cast<ErrorFrame*>(ContextCalloc(ctx, 1, sizeof(ErrorFrame)));
                handler->onHeap = true;
                handler->storeAsValue = 1;
                handler->error = MakeUndefined();
                handler->savedStackPointer = sp;
                handler->savedFrame = F;
                handler->resumeCode = pc;
                handler->handlerDisplacement = d;
                handler->owner = run;
                handler->previous = ctx->errorFrames;
                ctx->errorFrames = handler;
                NEXT();
            }
            CASE(OP_LEAVETRY) : DropHandlersOf(ctx, run, static_cast<int32_t>(*pc++));
            NEXT();
            CASE(OP_THROW) : {
                SYNC();
                ThrowValue(ctx, TOP);
            }

            default:
            op_default:
                SYNC();
                BadBytecode(ctx);
        }
    }

#undef TOP
#undef PUSH
#undef SYNC
#undef JUMP_BY
#undef CHECKPOINT
#undef BINARY_WITH_FAST_PATH
#undef STORE_BINARY_RESULT
#undef BRANCH_OR_PUSH_TRUTH
#undef ARGS_END
#undef IS_ARG
#undef IS_LOCAL
#undef CASE
#undef NEXT
}

// Keeps the run depth and frees the run's leftover try handlers on exit.
struct RunScope {
    ScriptContext* context;
    RunState* run;
    RunScope(ScriptContext* c, RunState* r) : context(c), run(r) { context->runDepth++; }
    ~RunScope() {
        DropHandlersOf(context, run, INT32_MAX);
        context->runDepth--;
    }
};

}  // namespace

void Interpret(ScriptContext* context, const Value* receiver, CompiledFunction* function,
               int argCount, Value* args) {
    const Value* entering = context->enteringFunction;
    context->enteringFunction = nullptr;
    if (argCount < 0) argCount = 0;
    if (context->runDepth == 0) {
        context->budgetLeft = context->instructionBudget;
        context->budgetExhausted = false;
        if (context->instructionBudget != 0) {
            context->attention.fetch_or(kAttentionBudget, std::memory_order_relaxed);
        } else if (context->attention.load(std::memory_order_relaxed) & kAttentionBudget) {
            context->attention.fetch_and(~kAttentionBudget, std::memory_order_relaxed);
        }
    }
    // A run started by a native (a callback) is a call too.
    ChargeBudget(context, 1);
    Value* sp = context->stackPointer;
    CheckStack(context, sp, int64_t{argCount} + 6);

    // The function value keeps the unit alive; below it the arguments from
    // the last to the count, then the receiver. A caller's own value of the
    // function serves as well as a new one, and costs no allocation (a sort
    // comparator or a timer runs here thousands of times).
    Value self = entering != nullptr && entering->tag == ValueTag::Function &&
                         entering->function->code == function
                     ? *entering
                     : NewFunctionValue(context, function);
    Value* selfSlot = sp;
    *sp-- = self;
    for (int i = argCount - 1; i >= 0; --i) *sp-- = args[i];
    *sp-- = receiver != nullptr ? *receiver : MakeNull();

    // The first frame's return position records where the code that
    // started this run stands, so its unit stays alive too.
    Value* F = sp;
    F[0] = FrameSlot(ValueTag::FrameLink, nullptr);
    F[-1] = FrameInfoSlot(0, 0);
    F[-2] = FrameSlot(ValueTag::FrameLink, nullptr);
    F[-3] = FrameSlot(ValueTag::FrameLink, const_cast<uint32_t*>(context->savedCode));

    RunState run{context, F, function->words, F - 4, selfSlot};
    RunScope scope(context, &run);
    for (;;) {
        try {
            Execute(&run);
            break;
        } catch (const ScriptRaise&) {
            ErrorFrame* handler = context->errorFrames;
            // A spent budget ends the run whatever handlers the script set.
            if (handler == nullptr || !handler->onHeap || handler->owner != &run ||
                context->budgetExhausted) {
                throw;
            }
            // Resume at the handler: the raised value replaces whatever the
            // protected code had pushed.
            Value* slot = handler->savedStackPointer;
            *slot = handler->error;
            // Code that popped below the handler's depth before raising
            // (never generated) may have let calls write frame records over
            // the slots that come back into use: a record there would
            // mislead the collector's walk, so none survives.
            for (Value* v = slot + 1; v <= handler->savedFrame - 4; ++v) {
                if (v->tag == ValueTag::FrameLink || v->tag == ValueTag::FrameInfo)
                    *v = MakeUndefined();
            }
            run.frame = handler->savedFrame;
            run.sp = slot - 1;
            run.pc = handler->resumeCode + handler->handlerDisplacement;
            context->errorFrames = handler->previous;
            ContextFree(handler);
        }
    }

    // End of the run: the outermost run collects; nested ones only when the
    // heap asks for it, so callbacks stay cheap.
    context->stackPointer = run.sp;
    context->savedCode = run.pc;
    if (context->runDepth == 1) {
        CollectGarbage(context, run.frame, run.sp);
    } else {
        Checkpoint(context, run.frame, run.sp, run.pc);
    }
    context->result = run.sp[1];
}

const char* FunctionNameAt(ScriptContext* context, const uint32_t* code) {
    CompiledFunction* f = FindCompiledFunction(context, code);
    return f != nullptr && f->name != nullptr ? f->name : ".main";
}

const char* SourceLineAt(ScriptContext* context, int* line) {
    CompiledFunction* f = FindCompiledFunction(context, context->savedCode);
    if (f == nullptr || f->lineCount == 0) return nullptr;
    uint32_t position = static_cast<uint32_t>(context->savedCode - f->words);
    const LineEntry* best = nullptr;
    for (uint32_t i = 0; i < f->lineCount; ++i) {
        if (f->lines[i].word <= position) best = &f->lines[i];
    }
    if (best == nullptr) return nullptr;
    if (line != nullptr) *line = static_cast<int>(best->line);
    return f->sourceName;
}

void InstallInterpreter() { SetDefaultInterpreterEntry(Interpret, FunctionNameAt, SourceLineAt); }

}  // namespace kelpo
