/*
 * Builds the Markdown class reference by running every registration step into one fresh script
 * context and, after each step, walking the context's global atoms to find what that step newly
 * defined. Native class values are described through their ClassSpec member tables and other
 * globals through GlobalDescription, while anything without a line is collected in undescribed.
 * Results are kept per library group in first-seen order. They are then assembled as a fixed
 * preamble, a contents list with anchors, and one section per non-empty group: its globals table
 * followed by its classes.
 */
#include "tools/class-pages/class_pages.h"

#include <cstring>
#include <map>

#include "compiler/engine.h"
#include "runtime/script_api.h"

namespace kelpo {
namespace {

// Display text for one library group, looked up by the group's exact name: the section title and
// where the group's globals are available.
struct GroupText {
    const char* group;
    const char* title;
    const char* where;
};

// Where each library group's globals exist.
const GroupText kGroups[] = {
    {"Engine", "The engine's own functions", "Every program that runs scripts."},
    {"Core", "The language's classes and global functions", "Every program that runs scripts."},
    {"System", "The system library", "The projector and the `kelpo` command."},
    {"Network", "The network library", "The projector and the `kelpo` command (Windows)."},
    {"Devices", "The device classes", "The projector and the `kelpo` command (Windows)."},
    {"Media", "The media library", "The projector and the `kelpo` command (Windows)."},
    {"Console", "The `kelpo` command's own functions", "The `kelpo` command only."},
    {"Player", "The player's script objects", "The projector."},
    {"Projector", "The running projector's objects", "The projector only."},
};

// Linear search with strcmp. It returns null for a group not in kGroups, and callers then use the
// raw group name as the heading and print no "where" line.
const GroupText* GroupOf(const char* group) {
    for (const auto& g : kGroups) {
        if (strcmp(g.group, group) == 0) return &g;
    }
    return nullptr;
}

// Table cells hold one line; a "|" would end the cell.
std::string Cell(const char* text) {
    std::string out;
    for (const char* p = text; *p != '\0'; ++p) {
        // Escaping the pipe keeps it literal inside the cell, and a newline becomes a blank; for
        // example "a|b\nc" becomes "a\|b c".
        if (*p == '|') {
            out += "\\|";
        } else if (*p == '\n') {
            out += ' ';
        } else {
            out += *p;
        }
    }
    return out;
}

// An empty table adds nothing, not even its header. Every entry gets a row, but one with null or
// empty text gets an empty cell and is also listed as "owner.name" in undescribed.
void AddTable(ClassPages* pages, const char* owner, const char* heading, const NameTable& table) {
    if (table.count == 0) return;
    std::string& md = pages->markdown;
    md += "\n| ";
    md += heading;
    md += " | |\n|---|---|\n";
    for (int i = 0; i < table.count; ++i) {
        const char* name = table.NameAt(i);
        const char* text = table.TextAt(i);
        if (text == nullptr || *text == '\0') {
            pages->undescribed.push_back(std::string(owner) + "." + name);
            text = "";
        }
        md += "| `";
        md += name;
        md += "` | ";
        md += Cell(text);
        md += " |\n";
    }
}

// The level-3 heading uses the global name the class was found under, which is also the anchor the
// contents list links to.
void AddClass(ClassPages* pages, const char* global, const ClassSpec& spec) {
    std::string& md = pages->markdown;
    md += "\n### ";
    md += global;
    md += "\n\n";
    if (spec.alias != nullptr) {
        md += "Also reached as `";
        // Found under its main name, the note shows the alias; found under the alias, it shows the
        // main name. The heading and the note therefore never show the same name.
        md += strcmp(global, spec.name) == 0 ? spec.alias : spec.name;
        md += "`. ";
    }
    // A period is appended here to the about text. A class with no about text is listed under its
    // global name in undescribed, but its member tables are still written.
    if (spec.about != nullptr && *spec.about != '\0') {
        md += spec.about;
        md += ".\n";
    } else {
        pages->undescribed.push_back(global);
    }
    AddTable(pages, global, "method", spec.methods);
    AddTable(pages, global, "property", spec.properties);
    AddTable(pages, global, "other member", spec.otherMembers);
}

// A heading's anchor as markdown viewers make it: lower case, blanks to
// hyphens, other punctuation dropped.
std::string Anchor(const std::string& heading) {
    std::string out;
    // For example "The engine's own functions" gives "the-engines-own-functions": the apostrophe
    // is dropped and each blank becomes one hyphen.
    for (char c : heading) {
        if (c >= 'A' && c <= 'Z') {
            out += static_cast<char>(c - 'A' + 'a');
        } else if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_') {
            out += c;
        } else if (c == ' ') {
            out += '-';
        }
    }
    return out;
}

struct Section {
    const char* group;
    std::string classes;
    std::vector<std::pair<std::string, const Value*>> others;
};

}  // namespace

ClassPages MakeClassPages(const GroupedStep* steps, int count) {
    ClassPages pages;
    SetDefaultRegistration(nullptr);
    ScriptRunner* runner = NewScriptRunner(nullptr);
    // Without a runner the result holds empty markdown and this single marker, so both --check and
    // --lines report it and fail.
    if (runner == nullptr) {
        pages.undescribed.push_back("(no script engine)");
        return pages;
    }
    ScriptContext* context = runner->context;

    // What the engine itself binds comes first; then each step adds its own.
    std::vector<std::string> order;             // groups in first-seen order
    std::map<std::string, ClassPages> byGroup;  // markdown per group
    std::map<std::string, std::vector<std::pair<std::string, std::string>>> globalsByGroup;
    std::map<std::string, std::vector<std::string>> classesByGroup;
    // Indexed by atom, this marks globals already attributed to a group, so each collect pass
    // reports only what the latest step added. It grows on demand because the atom count rises as
    // steps register.
    std::vector<bool> seen;
    // Marks each ClassSpec once written, so a class reachable under two globals gets one section,
    // under whichever name has the lower atom or was defined first.
    std::map<const ClassSpec*, bool> described;

    auto collect = [&](const char* group) {
        // The group is recorded in order before byGroup[group] creates its entry, which keeps
        // first-seen order. A group named by several steps keeps one page that each pass extends.
        if (byGroup.find(group) == byGroup.end()) order.push_back(group);
        ClassPages& page = byGroup[group];
        for (uint32_t atom = 0; atom < AtomCount(context); ++atom) {
            if (atom < seen.size() && seen[atom]) continue;
            const Value v = GlobalAt(context, static_cast<Atom>(atom));
            // Undefined atoms are not marked seen, so an atom a later step defines is still picked
            // up in that step's pass.
            if (v.tag == ValueTag::Undefined) continue;
            if (seen.size() <= atom) seen.resize(atom + 1, false);
            seen[atom] = true;
            const char* name = AtomName(context, static_cast<Atom>(atom));
            const ClassSpec* spec =
                v.tag == ValueTag::Native ? ClassSpecOf(v.native->klass) : nullptr;
            if (spec != nullptr) {
                // The alias atom is already marked seen, so it is skipped for good and never
                // reappears as a plain global.
                if (described[spec]) continue;  // an alias, described with its class
                described[spec] = true;
                AddClass(&page, name, *spec);
                classesByGroup[group].push_back(name);
                continue;
            }
            const MemberRow* row = GlobalDescription(name);
            if (row == nullptr) page.undescribed.push_back(name);
            // An undescribed global still gets a row, with an empty cell.
            globalsByGroup[group].push_back({name, row != nullptr ? Cell(row->text) : ""});
        }
    };
    // This pass runs before any step, so whatever the runner binds on its own is listed under
    // Engine.
    collect("Engine");
    for (int i = 0; i < count; ++i) {
        const GroupedStep& step = steps[i];
        // A step that raises is recorded as failed, and collect still runs, so whatever it defined
        // before raising is listed under its group.
        bool ok = CatchRaise(context, [&] { step.registerFn(context); });
        if (!ok) pages.undescribed.push_back(std::string("(step failed: ") + step.names + ")");
        collect(step.group);
    }

    // Group text lives in byGroup until the loops below, so assigning the preamble here discards
    // nothing.
    pages.markdown =
        "# Script classes and globals\n\n"
        "Every class, global function and global value that scripts see, by library, in the\n"
        "order the libraries register them. Made by `kelpo-class-pages` from the member\n"
        "tables kept next to the code (see docs/architecture.md); the test command checks that\n"
        "this page matches them and that nothing is left without a line.\n\n"
        "A method's line starts with its call form and result kind, then says what it does:\n"
        "`name(a [, b]) -> Kind: ...`, optional arguments in brackets. The kinds are Integer,\n"
        "Float, Number (either), String, Boolean, Array, Object, Null, a class name, any, or\n"
        "nothing (no result). A property's line starts with its kind, and \"read-only\" where\n"
        "a script cannot set it. A global function reads like a method.\n";
    // The contents: each library with its classes.
    pages.markdown += "\n## Contents\n\n";
    for (const std::string& group : order) {
        // Groups with neither classes nor globals are skipped, using the same test as the section
        // loop, so every contents link has a section.
        if (byGroup[group].markdown.empty() && globalsByGroup[group].empty()) continue;
        const GroupText* text = GroupOf(group.c_str());
        const std::string title = text != nullptr ? text->title : group;
        // Example line: "- [The system library](#the-system-library): [X](#x), [Y](#y)", with one
        // link per class heading in the group, in registration order.
        pages.markdown += "- [" + title + "](#" + Anchor(title) + ")";
        const auto& classes = classesByGroup[group];
        for (size_t i = 0; i < classes.size(); ++i) {
            pages.markdown += i == 0 ? ": " : ", ";
            pages.markdown += "[" + classes[i] + "](#" + Anchor(classes[i]) + ")";
        }
        pages.markdown += '\n';
    }
    for (const std::string& group : order) {
        ClassPages& page = byGroup[group];
        auto& globals = globalsByGroup[group];
        if (page.markdown.empty() && globals.empty()) continue;
        const GroupText* text = GroupOf(group.c_str());
        pages.markdown += "\n## ";
        pages.markdown += text != nullptr ? text->title : group.c_str();
        pages.markdown += "\n\n";
        if (text != nullptr) {
            pages.markdown += text->where;
            pages.markdown += '\n';
        }
        // Globals come before the group's classes, in the order their atoms were found.
        if (!globals.empty()) {
            pages.markdown += "\n| global | |\n|---|---|\n";
            for (const auto& g : globals) {
                pages.markdown += "| `" + g.first + "` | " + g.second + " |\n";
            }
        }
        pages.markdown += page.markdown;
        // Group entries are appended after any run-level markers such as failed steps, in group
        // order.
        pages.undescribed.insert(pages.undescribed.end(), page.undescribed.begin(),
                                 page.undescribed.end());
    }
    // Freed only after the last lookup through context; everything kept in pages was copied into
    // std::string.
    FreeScriptRunner(runner);
    return pages;
}

}  // namespace kelpo
