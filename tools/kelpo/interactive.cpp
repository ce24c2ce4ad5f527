/*
 * Runs a read-evaluate-print loop over the runner's single context, so globals made by one entry
 * stay for the next. Lines are joined into an entry until IsUnfinishedSource says the text is
 * complete. The entry is then recorded in the reader's history and run. Its value goes to standard
 * output and any error goes to standard error, with carriage returns removed.
 */
#include "tools/kelpo/interactive.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "tools/kelpo/line_reader.h"
#include "tools/kelpo/result_text.h"
#include "tools/kelpo/source_completeness.h"

namespace kelpo {
namespace {

const char kBanner[] = "Kelpo Script " KELPO_VERSION_TEXT
                       ". Statements run as you type them; an unfinished one continues on the\n"
                       "next line. \".exit\" or the end of input (Ctrl-D) leaves.\n";

// Compile messages and error texts use CR LF line ends; print plain lines.
void PrintPlain(FILE* to, const char* text) {
    // Every carriage return is dropped, so "a\r\nb" prints as "a\nb\n". A line feed is added only
    // when the text is not empty, so an empty error text prints nothing.
    std::string out;
    for (const char* p = text; *p != '\0'; ++p) {
        if (*p != '\r') out += *p;
    }
    if (!out.empty() && out.back() != '\n') out += '\n';
    fputs(out.c_str(), to);
    fflush(to);
}

void PrintError(ScriptContext* context) { PrintPlain(stderr, ContextErrorText(context)); }

// Prints the value the entry left, unless it left none.
void PrintResult(ScriptContext* context) {
    // RunInteractive stores Undefined before each run, so an entry that leaves no value prints
    // nothing.
    if (ContextResult(context).tag == ValueTag::Undefined) return;
    std::string text;
    if (ResultText(context, &text)) {
        text += '\n';
        fputs(text.c_str(), stdout);
        fflush(stdout);
    } else {
        PrintError(context);
    }
}

}  // namespace

int RunInteractive(ScriptRunner* runner) {
    ScriptContext* context = runner->context;
    LineReader* reader = NewLineReader();
    if (IsInteractive(reader)) fputs(kBanner, stdout);
    std::string entry;
    std::string line;
    // The "... " prompt shows that the entry so far is unfinished.
    while (ReadLine(reader, entry.empty() ? "> " : "... ", &line)) {
        // These words end the session only as the first line of an entry; inside an unfinished
        // entry they become source text.
        if (entry.empty() && (line == ".exit" || line == ".quit")) break;
        entry += line;
        entry += '\n';
        if (IsUnfinishedSource(entry)) continue;
        // The history gets the entry without its last line feed.
        RememberEntry(reader, entry.substr(0, entry.size() - 1));
        // Resetting both stops an earlier entry's value or error from being shown for this one.
        SetContextResult(context, MakeUndefined());
        ClearContextError(context);
        if (RunSource(runner, entry.c_str())) {
            PrintResult(context);
        } else {
            PrintError(context);
        }
        entry.clear();
    }
    // Input that ends inside an unfinished entry still runs, so the compiler
    // can say what is missing.
    if (!entry.empty()) {
        ClearContextError(context);
        if (!RunSource(runner, entry.c_str())) PrintError(context);
    }
    if (IsInteractive(reader)) fputs("\n", stdout);
    FreeLineReader(reader);
    return 0;
}

}  // namespace kelpo
