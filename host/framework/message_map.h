// Message maps: each window class declares, in one table next to it, which
// messages (and which command IDs) it answers. A table names its base
// class's table, so lookups walk from the most derived class upwards.
#pragma once

#include <windows.h>

#include <cstddef>

namespace kelpo::framework {

class Window;

using MessageHandler = LRESULT (Window::*)(WPARAM wParam, LPARAM lParam);
using CommandHandler = void (Window::*)(UINT id);
// A handler that may let the message pass: true with the answer in
// `*result` when it took the message; false hands the message on to the
// next entry for it (the base class's) or the default procedure.
using PassingHandler = bool (Window::*)(WPARAM wParam, LPARAM lParam, LRESULT* result);

struct MessageEntry {
    UINT message;  // the message, or WM_COMMAND for command entries
    UINT firstId;  // command entries: the range of IDs they take
    UINT lastId;
    MessageHandler onMessage;
    CommandHandler onCommand;
    PassingHandler onMessageOrPass;
};

struct MessageMap {
    const MessageMap* base;
    const MessageEntry* entries;
    size_t count;
};

// A handler for one message: LRESULT T::Handler(WPARAM, LPARAM).
template <class T>
constexpr MessageEntry OnMessage(UINT message, LRESULT (T::*handler)(WPARAM, LPARAM)) {
    return MessageEntry{message, 0, 0, static_cast<MessageHandler>(handler), nullptr, nullptr};
}

// A handler that answers only some of its messages:
// bool T::Handler(WPARAM, LPARAM, LRESULT* result), false to pass it on.
template <class T>
constexpr MessageEntry OnMessageOrPass(UINT message,
                                       bool (T::*handler)(WPARAM, LPARAM, LRESULT*)) {
    return MessageEntry{message, 0, 0, nullptr, nullptr, static_cast<PassingHandler>(handler)};
}

// A handler for a range of command IDs (menu items, accelerators, buttons):
// void T::Handler(UINT id).
template <class T>
constexpr MessageEntry OnCommandRange(UINT firstId, UINT lastId, void (T::*handler)(UINT)) {
    return MessageEntry{WM_COMMAND, firstId, lastId, nullptr, static_cast<CommandHandler>(handler),
                        nullptr};
}

template <class T>
constexpr MessageEntry OnCommand(UINT id, void (T::*handler)(UINT)) {
    return OnCommandRange(id, id, handler);
}

template <size_t N>
constexpr MessageMap MakeMessageMap(const MessageMap* base, const MessageEntry (&entries)[N]) {
    return MessageMap{base, entries, N};
}

// Whether an entry is one for that message (and command ID).
bool EntryTakes(const MessageEntry& entry, UINT message, WPARAM wParam);

// Finds the first entry for a message in a map chain, the most derived
// table first; null when nobody answers it.
const MessageEntry* FindMessageEntry(const MessageMap* map, UINT message, WPARAM wParam);

}  // namespace kelpo::framework
