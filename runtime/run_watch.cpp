// The run watcher, stop and poll requests, and the interpreter's slow path.
#include "runtime/run_watch.h"

#include "runtime/context.h"

#include "runtime/errors.h"

namespace kelpo {

const char kScriptStoppedMessage[] = "script stopped";

namespace {

// The one process-wide watcher. Begin reads it once per run and keeps it, so the run's end goes to
// the watcher that saw its start, while AttendToRun's poll uses whichever watcher is current.
std::atomic<const RunWatcher*> gWatcher{nullptr};

[[noreturn]] void BudgetExhausted(ScriptContext* context) {
    // Zeroing budgetLeft before raising leaves the failed run nothing to charge against; the
    // function does not return.
    context->budgetExhausted = true;
    context->budgetLeft = 0;
    SetErrorText(context, "Instruction budget exhausted");
    RaiseError(context);
}

}  // namespace

void SetRunWatcher(const RunWatcher* watcher) { gWatcher.store(watcher); }

void RequestPoll(ScriptContext* context) {
    context->attention.fetch_or(kAttentionPoll, std::memory_order_relaxed);
}

void RequestStop(ScriptContext* context) {
    context->attention.fetch_or(kAttentionStop, std::memory_order_relaxed);
}

HostRunScope::HostRunScope(ScriptContext* context) : context_(context), watcher_(nullptr) {
    // Only a call made with runDepth 0 begins a run; nested calls leave watcher_ null, so their
    // destructor reports nothing.
    if (context->runDepth == 0) Begin();
}

void HostRunScope::Finish(bool completed) {
    if (context_->runDepth == 0) End(completed);
}

RunNameScope::RunNameScope(ScriptContext* context, const char* name)
    : context_(context), previous_(context->hostRunName) {
    context->hostRunName = name;
}

RunNameScope::~RunNameScope() { context_->hostRunName = previous_; }

void HostRunScope::Begin() {
    // A stop asked for after the last run ended is not meant for this one.
    context_->attention.fetch_and(~(kAttentionStop | kAttentionPoll), std::memory_order_relaxed);
    watcher_ = gWatcher.load();
    if (watcher_ != nullptr) watcher_->began(watcher_->user, context_);
}

void HostRunScope::End(bool completed) {
    context_->attention.fetch_and(~(kAttentionStop | kAttentionPoll), std::memory_order_relaxed);
    const RunWatcher* watcher = watcher_;
    // Clearing watcher_ makes a second Finish, or the destructor after Finish, report nothing
    // more.
    watcher_ = nullptr;
    if (watcher != nullptr) watcher->ended(watcher->user, context_, completed);
}

void AttendToRun(ScriptContext* context, uint32_t units, const uint32_t* code) {
    uint32_t bits = context->attention.load(std::memory_order_relaxed);
    if (bits & kAttentionPoll) {
        // The poll bit is cleared before the callback, so a request made during it waits for the
        // next pass; bits are reloaded after, so a stop asked meanwhile is seen now.
        context->attention.fetch_and(~kAttentionPoll, std::memory_order_relaxed);
        if (const RunWatcher* watcher = gWatcher.load(); watcher && watcher->poll)
            watcher->poll(watcher->user, context);
        bits = context->attention.load(std::memory_order_relaxed);
    }
    if (bits & kAttentionStop) {
        // A null code keeps the place saved earlier.
        if (code != nullptr) context->savedCode = code;
        SetErrorText(context, "%s", kScriptStoppedMessage);
        RaiseError(context);
    }
    if (!(bits & kAttentionBudget)) return;
    // With budgetLeft 5, units 5 leaves 0 and the run goes on; units 6 raises.
    if (context->budgetLeft < units) BudgetExhausted(context);
    context->budgetLeft -= units;
}

}  // namespace kelpo
