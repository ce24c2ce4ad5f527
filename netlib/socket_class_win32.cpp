// The Socket class (Windows only): non-blocking TCP and UDP sockets whose
// readiness (data to read, room to write, out-of-band data, a connection to
// accept, a finished connect, the peer's close) reaches scripts through six
// handler properties. Bytes move between sockets and StringStreams.
//
// Every instance holds a ScriptSocket. Its system socket selects its events
// for the hidden notification window (socket_window_win32.h), which calls
// back into the ScriptSocket while the thread's messages are dispatched. A
// handler runs with `this` the instance; an error inside it ends only that
// handler. Collecting the instance closes its socket, and no handler of it
// runs afterwards.
//
// The class keeps the error code of the last failed socket call itself:
// between a failed call and the script's read of `error` the engine makes
// system calls of its own, which may overwrite the thread's last error.
#include <winsock2.h>
#include <ws2tcpip.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "runtime/script_api.h"
#include "netlib/classes.h"
#include "netlib/socket_window_win32.h"
#include "netlib/winsock_start_win32.h"
#include "syslib/engine_entry.h"
#include "syslib/string_stream.h"

namespace kelpo {
namespace {

// The handlers in the order the socket keeps them.
enum Handler { kOnAccept, kOnClose, kOnConnect, kOnSend, kOnReceive, kOnOOBData, kHandlerCount };

struct ScriptSocket {
    // INVALID_SOCKET while no system socket is open: before create, after close, or after a create
    // that failed once the old socket was closed.
    SOCKET handle;
    // The context whose LastError is written and in which handlers are called.
    ScriptContext* context;
    Value handlers[kHandlerCount];  // each a Function or Undefined
    Value self;                     // the instance, `this` of its handlers
    // Always a subset of kAllEvents, stored only after WSAAsyncSelect succeeds. NotifySocket drops
    // events outside it, so notifications posted before a narrower asyncSelect never reach a
    // handler.
    long events;                    // the events selected for notification
    // Taken from NextSocketMessage by create and kept by asyncSelect, so the listener registered
    // in Adopt keeps matching. An accepted socket shares its listening socket's value. It is 0
    // while no socket is open.
    UINT message;                   // the message they are selected with
};

struct SocketData {
    // Null once FinalizeSocket has deleted the ScriptSocket. The class object itself has no
    // record, so the callbacks check both the record and this pointer.
    ScriptSocket* socket;
};

// The values SocketMethod switches on. The four conversions must stay first, because Conversion
// treats every member above kNtohs as not its own.
enum Method {
    kHtonl,
    kHtons,
    kNtohl,
    kNtohs,
    kCreate,
    kBind,
    kListen,
    kAccept,
    kConnect,
    kAsyncSelect,
    kSend,
    kReceive,
    kSendTo,
    kReceiveFrom,
    kGetPeerName,
    kGetSockName,
    kGetSockOpt,
    kSetSockOpt,
    kIoctl,
    kShutDown,
    kClose,
};
// The rows follow the order of Method. Each text gives the script-visible signature and the
// defaults used below.
const MemberRow kMethods[] = {
    {"htonl",
     "htonl(n) -> Integer: the low 32 bits of n in network order, unsigned; also on the "
     "class"},
    {"htons", "htons(n) -> Integer: the low 16 bits of n in network order; also on the class"},
    {"ntohl",
     "ntohl(n) -> Integer: the low 32 bits of n in host order, unsigned; also on the "
     "class"},
    {"ntohs", "ntohs(n) -> Integer: the low 16 bits of n in host order; also on the class"},
    {"create",
     "create([port [, type [, events [, address]]]]) -> Boolean: makes the socket "
     "($SOCK_STREAM or $SOCK_DGRAM), binds it to port and address (any) and selects the "
     "$FD_ events (all); an open one is closed first"},
    {"bind", "bind([port [, address]]) -> Boolean: binds to the port (0, any) and address (any)"},
    {"listen", "listen([backlog]) -> Boolean: waits for connections (backlog 5)"},
    {"accept",
     "accept() -> Socket: a new Socket for a waiting connection, without handlers; "
     "undefined when none"},
    {"connect",
     "connect(host, port) -> Boolean: starts connecting to a dotted address or host "
     "name; normally false with error 10035, onConnect tells the outcome"},
    {"asyncSelect",
     "asyncSelect([events]) -> Boolean: selects the $FD_ events to be notified of; "
     "without an Integer true and no change"},
    {"send",
     "send(stream [, length [, flags]]) -> Integer: sends up to length bytes (0) from the "
     "StringStream's read position, which advances by the bytes sent; -1 on error"},
    {"receive",
     "receive(stream [, length [, flags]]) -> Integer: appends up to length received "
     "bytes to the StringStream; 0 when the peer closed, -1 on error"},
    {"sendTo",
     "sendTo(stream, length [, port [, address [, flags]]]) -> Integer: as send, as one "
     "datagram to the port and address"},
    {"receiveFrom",
     "receiveFrom(stream [, length [, flags]]) -> Object: as receive; the sender's "
     "address and port and the length received; null on error"},
    {"getPeerName", "getPeerName() -> Object: address and port of the peer; null on failure"},
    {"getSockName", "getSockName() -> Object: address and port of the local end; null on failure"},
    {"getSockOpt",
     "getSockOpt(option [, level]) -> Integer: a 4-byte option value (level 0xFFFF, "
     "the socket); 0 on failure"},
    {"setSockOpt", "setSockOpt(option, value [, level]) -> Boolean: writes a 4-byte option value"},
    {"ioctl",
     "ioctl(command [, value]) -> Integer: the socket control call on value (0); the "
     "value after it, -1 on failure (turning blocking on is refused)"},
    {"shutDown",
     "shutDown([how]) -> Boolean: ends sending (1, the default), receiving (0) or both "
     "(2)"},
    {"close", "close() -> nothing: closes the system socket; create makes a new one"},
};

// The order differs from Handler's, and kHandlerOfProperty bridges the two. kError has no handler
// and is answered before that table is read.
enum Property {
    kError,
    kOnAcceptProperty,
    kOnCloseProperty,
    kOnConnectProperty,
    kOnOOBDataProperty,
    kOnReceiveProperty,
    kOnSendProperty
};
const MemberRow kProperties[] = {
    {"error",
     "Integer, read-only: the error code of the last failed socket call; also on the "
     "class"},
    {"onAccept", "Function: called with an error code (0) when a connection waits to be accepted"},
    {"onClose", "Function: called with an error code when the peer closed the connection"},
    {"onConnect", "Function: called with 0 when connect finished, or with the failure's code"},
    {"onOOBData", "Function: called with an error code when out-of-band data arrived"},
    {"onReceive", "Function: called with an error code when data waits to be received"},
    {"onSend", "Function: called with an error code when the socket can send again"},
};
// The handler each handler property reads and writes, by property index.
const Handler kHandlerOfProperty[] = {kHandlerCount, kOnAccept,  kOnClose, kOnConnect,
                                      kOnOOBData,    kOnReceive, kOnSend};

// The event bits of $FD_READ ... $FD_CLOSE are Winsock's own.
constexpr long kAllEvents = FD_READ | FD_WRITE | FD_OOB | FD_ACCEPT | FD_CONNECT | FD_CLOSE;

// One receive takes at most this much; a stream socket gives the rest to
// the next receive, and no datagram is this long.
constexpr int64_t kMaxReceive = 1 << 20;

// Host names and dotted addresses are short; longer texts are no address.
constexpr size_t kMaxHostText = 255;

// The code of the last failed socket call, per context: Socket.error.
struct SocketState {
    // Written only by NoteFailure and NoteRefusal. A successful call leaves the previous code in
    // place.
    int lastError;
};
const LibraryStateSpec kSocketState = {sizeof(SocketState), nullptr, nullptr};

int& LastError(ScriptContext* context) {
    // One value per context, shared by all of its instances and the class object, so error reads
    // the same on any Socket of the context.
    return LibraryStateOf<SocketState>(context, kSocketState)->lastError;
}

// Remembers the thread's error code after a failed call.
void NoteFailure(ScriptContext* context) {
    // Reads the thread's code at once, before later engine calls can replace it. Without a context
    // nothing is kept.
    if (context != nullptr) LastError(context) = WSAGetLastError();
}

// A call refused before it reached the system, with its reason.
void NoteRefusal(ScriptContext* context, int code) {
    if (context != nullptr) LastError(context) = code;
    // Also set as the thread's code, so a caller reading WSAGetLastError sees the same reason that
    // error shows.
    WSASetLastError(code);
}

// Maps a single FD_ bit to its handler slot. A value with several bits or an unknown bit gives
// kHandlerCount, which NotifySocket ignores.
Handler HandlerOfEvent(int event) {
    switch (event) {
        case FD_READ: return kOnReceive;
        case FD_WRITE: return kOnSend;
        case FD_OOB: return kOnOOBData;
        case FD_ACCEPT: return kOnAccept;
        case FD_CONNECT: return kOnConnect;
        case FD_CLOSE: return kOnClose;
    }
    return kHandlerCount;
}

// Runs the handler of an event, from the notification window.
void NotifySocket(void* owner, int event, int errorCode) {
    auto* socket = static_cast<ScriptSocket*>(owner);
    const Handler index = HandlerOfEvent(event);
    // An event that is no longer selected is dropped here, and a slot without a Function is
    // skipped, so no call is made for either.
    if (index == kHandlerCount || (socket->events & event) == 0) return;
    if (socket->handlers[index].tag != ValueTag::Function) return;
    // Copies: the handler may close the socket, replace itself, or let the
    // instance go; on the value stack both stay alive through the call.
    ScriptContext* context = socket->context;
    Value handler = socket->handlers[index];
    Value self = socket->self;
    Value args[2] = {MakeInteger(1), MakeInteger(errorCode)};
    // Counted as a script call: a close of the projector waits for it.
    EngineEntryScope entry;
    // CatchRaise keeps a raise inside this handler. CallbackRoots keeps the copied handler and
    // instance reachable by the collector for the length of the call.
    CatchRaise(context, [&] {
        CallbackRoots roots(context);
        roots.Push(handler);
        roots.Push(self);
        CallValue(context, &self, &handler, 2, args);
    });
}

// Records the handle's selection and registers NotifySocket, with this socket as owner, for its
// message. It is only called once the instance and self exist, so a notification never reaches a
// half-built socket.
void Adopt(ScriptSocket* socket, SOCKET handle, long events, UINT message) {
    socket->handle = handle;
    socket->events = events;
    socket->message = message;
    SocketListener listener;
    listener.notify = NotifySocket;
    listener.owner = socket;
    listener.message = message;
    ListenToSocket(handle, listener);
}

// Does nothing when no socket is open, so close, create and finalization can each call it. The
// listener is removed before closesocket, so the window holds no entry for a handle value the
// system may hand out again.
void CloseScriptSocket(ScriptSocket* socket) {
    if (socket->handle == INVALID_SOCKET) return;
    StopListening(socket->handle);
    closesocket(socket->handle);
    socket->handle = INVALID_SOCKET;
    // With events at 0, NotifySocket ignores any notification still routed to this socket.
    socket->events = 0;
    socket->message = 0;
}

// A new instance around `handle` (INVALID_SOCKET: none yet); Null when it
// cannot be allocated.
Value NewSocketInstance(ScriptContext* context, NativeClass* klass, SOCKET handle, long events,
                        UINT message) {
    // With nothrow, an allocation failure gives Null instead of an exception crossing into the
    // engine.
    auto* socket = new (std::nothrow) ScriptSocket;
    if (socket == nullptr) return MakeNull();
    socket->handle = INVALID_SOCKET;
    socket->context = context;
    // Every slot starts Undefined, which NotifySocket skips and MarkSocket can mark.
    for (Value& handler : socket->handlers) handler = MakeUndefined();
    socket->events = 0;
    socket->message = 0;
    Value out = MakeNull();
    // A raise while the instance is built is caught here. The ScriptSocket, not yet owned by any
    // record, is then deleted so it does not leak.
    if (!CatchRaise(context, [&] {
            auto* data = NewInstanceOf<SocketData>(context, klass, &out);
            data->socket = socket;
        })) {
        delete socket;
        return MakeNull();
    }
    socket->self = out;
    // An instance built around INVALID_SOCKET keeps events and message at 0 and is not listened to
    // until create.
    if (handle != INVALID_SOCKET) Adopt(socket, handle, events, message);
    return out;
}

// Port 0 is accepted; a bind to it lets the system choose the port.
bool ValidPort(int64_t port) { return port >= 0 && port <= 65535; }

// An IPv4 address from a dotted text or a host name the system resolves;
// an empty text is any local address when `emptyIsAny`. Answers 0, or the
// reason it found none.
int ResolveAddress(const std::string& text, bool emptyIsAny, in_addr* address) {
    // Empty and over-long texts both land here. Only an empty text with emptyIsAny becomes
    // INADDR_ANY: create(80) binds on every local address, while an over-long text gets WSAEINVAL.
    if (text.empty() || text.size() > kMaxHostText) {
        if (!emptyIsAny || !text.empty()) return WSAEINVAL;
        address->s_addr = htonl(INADDR_ANY);
        return 0;
    }
    const unsigned long dotted = inet_addr(text.c_str());
    if (dotted != INADDR_NONE || text == "255.255.255.255") {
        address->s_addr = dotted;
        return 0;
    }
    const hostent* host = gethostbyname(text.c_str());
    if (host == nullptr) {
        const int code = WSAGetLastError();
        // A failed lookup that leaves no thread code is still reported, as WSAHOST_NOT_FOUND, so a
        // failure never returns 0.
        return code != 0 ? code : WSAHOST_NOT_FOUND;
    }
    // Only an IPv4 entry with at least one address is used. Of several addresses, the first is
    // taken.
    if (host->h_addrtype != AF_INET || host->h_length != 4 || host->h_addr_list == nullptr ||
        host->h_addr_list[0] == nullptr)
        return WSANO_DATA;
    memcpy(&address->s_addr, host->h_addr_list[0], 4);
    return 0;
}

// The socket address of an address argument and a port; false (with the
// reason noted) when either is no address.
bool SocketAddress(ScriptContext* context, const std::string& text, bool emptyIsAny, int64_t port,
                   sockaddr_in* out) {
    if (!ValidPort(port)) {
        NoteRefusal(context, WSAEINVAL);
        return false;
    }
    *out = {};
    out->sin_family = AF_INET;
    // The port was checked above, so the cast loses nothing: 65535 stays 65535, and 65536 was
    // already refused with WSAEINVAL.
    out->sin_port = htons(static_cast<u_short>(port));
    const int code = ResolveAddress(text, emptyIsAny, &out->sin_addr);
    if (code != 0) {
        NoteRefusal(context, code);
        return false;
    }
    return true;
}

// An argument given as Undefined counts as missing.
bool Given(const Value* args, int k) {
    // So that f(undefined, 5) treats that argument like a missing one and takes its default.
    return HasArg(args, k) && args[k].tag != ValueTag::Undefined;
}

std::string AddressArg(ScriptContext* context, const Value* args, int k) {
    // Reads at most one character more than ResolveAddress accepts, so a text that is too long
    // still arrives too long and is refused, instead of being cut to a shorter name.
    return Given(args, k) ? AnsiOfValue(context, args[k], kMaxHostText + 1) : std::string();
}

bool Create(ScriptContext* context, ScriptSocket* socket, const Value* args) {
    const int64_t port = IntegerArg(args, 1, 0);
    const int64_t type = IntegerArg(args, 2, SOCK_STREAM);
    // Bits outside the six FD_ events are dropped: events 0xFF selects 0x3F, the six events.
    const long events = static_cast<long>(IntegerArg(args, 3, kAllEvents) & kAllEvents);
    sockaddr_in local;
    // All argument checks and the window lookup come before CloseScriptSocket. A create refused
    // for its arguments therefore leaves an open socket as it was.
    if (!SocketAddress(context, AddressArg(context, args, 4), true, port, &local)) return false;
    HWND window = SocketNotifyWindow();
    if (window == nullptr) {
        NoteRefusal(context, WSAENOBUFS);
        return false;
    }
    // From here on the old socket is gone, so any later failure leaves the instance with no socket
    // at all.
    CloseScriptSocket(socket);
    SOCKET handle = ::socket(AF_INET, static_cast<int>(type), 0);
    if (handle == INVALID_SOCKET) {
        NoteFailure(context);
        return false;
    }
    // Non-blocking from the start, also when no event is selected.
    u_long nonBlocking = 1;
    const UINT message = NextSocketMessage();
    // Each step must succeed. At the first failure its code is noted, and the new handle is closed
    // without ever being adopted or listened to.
    if (ioctlsocket(handle, FIONBIO, &nonBlocking) != 0 ||
        WSAAsyncSelect(handle, window, message, events) != 0 ||
        bind(handle, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) {
        NoteFailure(context);
        closesocket(handle);
        // closesocket may change the thread's code, so the noted failure is put back for callers
        // reading WSAGetLastError.
        WSASetLastError(LastError(context));
        return false;
    }
    Adopt(socket, handle, events, message);
    return true;
}

bool Bind(ScriptContext* context, ScriptSocket* socket, const Value* args) {
    sockaddr_in local;
    if (!SocketAddress(context, AddressArg(context, args, 2), true, IntegerArg(args, 1, 0),
                       &local))
        return false;
    // Binding an unopened or already bound socket fails in the system call and is noted like any
    // other failure.
    if (bind(socket->handle, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) {
        NoteFailure(context);
        return false;
    }
    return true;
}

bool Connect(ScriptContext* context, ScriptSocket* socket, const Value* args) {
    std::string host;
    // Wrong argument types, or an over-long or empty host, answer false without touching error,
    // which keeps its previous code.
    if (!IsStringArg(args, 1) || !IsIntegerArg(args, 2) ||
        !BoundedAnsi(context, args[1], kMaxHostText, host) || host.empty())
        return false;
    sockaddr_in peer;
    // Since the host is non-empty, emptyIsAny is false and a name must resolve. An Integer port
    // outside 0..65535 is refused with WSAEINVAL.
    if (!SocketAddress(context, host, false, args[2].integer, &peer)) return false;
    // The socket is non-blocking, so a connection that has started normally fails here with
    // WSAEWOULDBLOCK. That code is noted in error, and the outcome comes later through onConnect.
    if (connect(socket->handle, reinterpret_cast<const sockaddr*>(&peer), sizeof peer) != 0) {
        NoteFailure(context);
        return false;
    }
    return true;
}

bool AsyncSelect(ScriptSocket* socket, const Value* args) {
    if (!IsIntegerArg(args, 1)) return true;
    const long events = static_cast<long>(args[1].integer & kAllEvents);
    HWND window = SocketNotifyWindow();
    if (window == nullptr) {
        NoteRefusal(socket->context, WSAENOBUFS);
        return false;
    }
    // The socket's own message is reused so the listener registered in Adopt still matches. events
    // is stored only after the system accepts the new selection.
    if (WSAAsyncSelect(socket->handle, window, socket->message, events) != 0) {
        NoteFailure(socket->context);
        return false;
    }
    socket->events = events;
    return true;
}

Value Accept(ScriptContext* context, NativeClass* klass, ScriptSocket* socket) {
    sockaddr_in from;
    int size = sizeof from;
    // The peer's address is filled in but not kept; getPeerName reports it later.
    SOCKET handle = accept(socket->handle, reinterpret_cast<sockaddr*>(&from), &size);
    if (handle == INVALID_SOCKET) {
        NoteFailure(context);
        return MakeUndefined();
    }
    // The new socket selects what the listening one selects, with its
    // message.
    Value accepted = NewSocketInstance(context, klass, handle, socket->events, socket->message);
    if (accepted.tag == ValueTag::Null) {
        // With no instance to own it, the handle is closed here and the failure is reported as
        // WSAENOBUFS.
        closesocket(handle);
        NoteRefusal(context, WSAENOBUFS);
        return MakeUndefined();
    }
    return accepted;
}

// The bytes of a StringStream from its read position, at most `length`.
size_t SendableBytes(const ByteStream* stream, int64_t length) {
    // Zero means nothing to send: a non-positive length, a stream not open for reading, a failed
    // stream, or one already read to its end.
    if (length <= 0 || !(stream->mode & kStreamIn) || stream->fail ||
        stream->readPos >= stream->length)
        return 0;
    uint64_t count = stream->length - stream->readPos;
    // For example, 100 bytes with readPos 10 and length 50 give 50; with length 500 they give 90.
    if (count > static_cast<uint64_t>(length)) count = static_cast<uint64_t>(length);
    // send and sendto take an int count, so larger counts are cut to INT_MAX and the rest is left
    // for the next call.
    if (count > INT_MAX) count = INT_MAX;
    return static_cast<size_t>(count);
}

int64_t SendBytes(ScriptSocket* socket, ByteStream* stream, size_t count, int flags,
                  const sockaddr_in* to) {
    const char* from = reinterpret_cast<const char*>(stream->bytes + stream->readPos);
    const int sent = to != nullptr ? sendto(socket->handle, from, static_cast<int>(count), flags,
                                            reinterpret_cast<const sockaddr*>(to), sizeof *to)
                                   : send(socket->handle, from, static_cast<int>(count), flags);
    if (sent == SOCKET_ERROR) {
        NoteFailure(socket->context);
        return -1;
    }
    // Only the bytes the system took are consumed. On a non-blocking stream socket fewer than
    // count may go; the remainder stays readable in the stream for a later send, for instance from
    // onSend.
    stream->readPos += static_cast<uint64_t>(sent);
    return sent;
}

int64_t Send(ScriptSocket* socket, const Value* args) {
    ByteStream* stream = HasArg(args, 1) ? StringStreamOf(args[1]) : nullptr;
    if (stream == nullptr) return 0;
    const size_t count = SendableBytes(stream, IntegerArg(args, 2, 0));
    // With nothing to send, the answer is 0 without any system call, and error is left unchanged.
    if (count == 0) return 0;
    return SendBytes(socket, stream, count, static_cast<int>(IntegerArg(args, 3, 0)), nullptr);
}

int64_t SendTo(ScriptContext* context, ScriptSocket* socket, const Value* args) {
    ByteStream* stream = HasArg(args, 1) ? StringStreamOf(args[1]) : nullptr;
    if (stream == nullptr) return 0;
    const size_t count = SendableBytes(stream, IntegerArg(args, 2, 0));
    // The length check comes first, so sendTo with nothing to send answers 0 even when no address
    // is given.
    if (count == 0) return 0;
    std::string address;
    if (!IsStringArg(args, 4) || !BoundedAnsi(context, args[4], kMaxHostText, address) ||
        address.empty()) {
        // A missing, non-String, over-long or empty address counts as no destination.
        NoteRefusal(context, WSAEDESTADDRREQ);
        return -1;
    }
    sockaddr_in to;
    // The port defaults to 0, which passes ValidPort, so a missing port reaches sendto as port 0.
    if (!SocketAddress(context, address, false, IntegerArg(args, 3, 0), &to)) return -1;
    return SendBytes(socket, stream, count, static_cast<int>(IntegerArg(args, 5, 0)), &to);
}

// Receives into the stream at its write position. The stream must be able
// to keep what arrives: bytes taken from the socket are never dropped, so a
// stream that cannot take them (read-only, failed, full) refuses the
// receive with WSAENOBUFS before anything is taken.
int64_t ReceiveInto(ScriptSocket* socket, ByteStream* stream, int64_t length, int flags,
                    sockaddr_in* from) {
    // This cap also keeps the int casts below in range.
    if (length > kMaxReceive) length = kMaxReceive;
    // Space is reserved before anything is received. Once recv has taken bytes from the system,
    // the only refusal left is a failed write.
    if (!(stream->mode & kStreamOut) || stream->fail || stream->writePos >= stream->limit ||
        !ReserveByteStream(stream,
                           static_cast<size_t>(std::min<uint64_t>(
                               stream->writePos + static_cast<uint64_t>(length), stream->limit)))) {
        NoteRefusal(socket->context, WSAENOBUFS);
        return -1;
    }
    // Never negative, because writePos < limit was checked above. For example, limit 100, writePos
    // 90 and length 50 reserve up to 100 and cut length to 10.
    const uint64_t room = stream->limit - stream->writePos;
    if (static_cast<uint64_t>(length) > room) length = static_cast<int64_t>(room);
    std::vector<char> buffer(static_cast<size_t>(length));
    // sizeof does not evaluate from, so this line also holds when from is null.
    int fromSize = sizeof *from;
    const int got = from != nullptr
                        ? recvfrom(socket->handle, buffer.data(), static_cast<int>(length), flags,
                                   reinterpret_cast<sockaddr*>(from), &fromSize)
                        : recv(socket->handle, buffer.data(), static_cast<int>(length), flags);
    if (got == SOCKET_ERROR) {
        NoteFailure(socket->context);
        return -1;
    }
    // A result of 0 writes nothing and is returned as is; on a stream socket it means the peer
    // closed.
    if (got > 0 && !WriteByteStream(stream, reinterpret_cast<const uint8_t*>(buffer.data()), got)) {
        NoteRefusal(socket->context, WSAENOBUFS);
        return -1;
    }
    return got;
}

int64_t Receive(ScriptSocket* socket, const Value* args) {
    ByteStream* stream = HasArg(args, 1) ? StringStreamOf(args[1]) : nullptr;
    const int64_t length = IntegerArg(args, 2, 0);
    // With no stream or a non-positive length, the answer is 0 without touching the socket: the
    // same value as a peer's close.
    if (stream == nullptr || length <= 0) return 0;
    return ReceiveInto(socket, stream, length, static_cast<int>(IntegerArg(args, 3, 0)), nullptr);
}

// {address, port} of a socket address, with `length` when it is not
// negative.
Value AddressObject(ScriptContext* context, const sockaddr_in& address, int64_t length) {
    ScriptObject* object = NewObject(context);
    Value result = MakeObject(object);
    PutProperty(context, object, InternAtom(context, "address"),
                AnsiString(context, inet_ntoa(address.sin_addr)));
    PutProperty(context, object, InternAtom(context, "port"), MakeInteger(ntohs(address.sin_port)));
    // getPeerName and getSockName pass -1, so their objects have no length property.
    if (length >= 0)
        PutProperty(context, object, InternAtom(context, "length"), MakeInteger(length));
    return result;
}

Value ReceiveFrom(ScriptContext* context, ScriptSocket* socket, const Value* args) {
    ByteStream* stream = HasArg(args, 1) ? StringStreamOf(args[1]) : nullptr;
    const int64_t length = IntegerArg(args, 2, 0);
    // Unlike receive, bad arguments here answer null, just as any failure in ReceiveInto does.
    if (stream == nullptr || length <= 0) return MakeNull();
    sockaddr_in from = {};
    const int64_t got =
        ReceiveInto(socket, stream, length, static_cast<int>(IntegerArg(args, 3, 0)), &from);
    if (got < 0) return MakeNull();
    // A zero-length datagram still gives an object, with length 0.
    return AddressObject(context, from, got);
}

Value EndName(ScriptContext* context, ScriptSocket* socket, bool peer) {
    sockaddr_in address = {};
    int size = sizeof address;
    const int status =
        peer ? getpeername(socket->handle, reinterpret_cast<sockaddr*>(&address), &size)
             : getsockname(socket->handle, reinterpret_cast<sockaddr*>(&address), &size);
    if (status != 0) {
        NoteFailure(context);
        return MakeNull();
    }
    // Only IPv4 ends are reported; any other family is refused with WSAEAFNOSUPPORT.
    if (address.sin_family != AF_INET) {
        NoteRefusal(context, WSAEAFNOSUPPORT);
        return MakeNull();
    }
    return AddressObject(context, address, -1);
}

int64_t GetSockOpt(ScriptSocket* socket, const Value* args) {
    if (!IsIntegerArg(args, 1)) return 0;
    // SOL_SOCKET is the 0xFFFF level named in the method's text.
    const int level = static_cast<int>(IntegerArg(args, 2, SOL_SOCKET));
    int32_t value = 0;
    int size = sizeof value;
    if (getsockopt(socket->handle, level, static_cast<int>(args[1].integer),
                   reinterpret_cast<char*>(&value), &size) != 0) {
        NoteFailure(socket->context);
        // A stored value of 0 and a failure both answer 0; error is updated only on failure.
        return 0;
    }
    return value;
}

bool SetSockOpt(ScriptSocket* socket, const Value* args) {
    if (!IsIntegerArg(args, 1) || !IsIntegerArg(args, 2)) return false;
    const int level = static_cast<int>(IntegerArg(args, 3, SOL_SOCKET));
    // Only the low 32 bits of the script value are written: 0x100000001 becomes 1.
    const int32_t value = static_cast<int32_t>(args[2].integer);
    if (setsockopt(socket->handle, level, static_cast<int>(args[1].integer),
                   reinterpret_cast<const char*>(&value), sizeof value) != 0) {
        NoteFailure(socket->context);
        return false;
    }
    return true;
}

int64_t Ioctl(ScriptSocket* socket, const Value* args) {
    if (!IsIntegerArg(args, 1)) return -1;
    const long command = static_cast<long>(args[1].integer);
    u_long value = static_cast<u_long>(IntegerArg(args, 2, 0));
    // The notifications need a non-blocking socket, and a blocking call
    // would hold the user-interface thread.
    if (command == static_cast<long>(FIONBIO) && value == 0) {
        NoteRefusal(socket->context, WSAEINVAL);
        return -1;
    }
    if (ioctlsocket(socket->handle, command, &value) != 0) {
        NoteFailure(socket->context);
        return -1;
    }
    // The value is read as unsigned 32 bits, so it is never negative and -1 always means failure.
    // For FIONREAD it is the number of bytes waiting.
    return static_cast<int64_t>(static_cast<uint32_t>(value));
}

bool ShutDown(ScriptSocket* socket, const Value* args) {
    // how is not range-checked here: a value outside 0..2 is refused by the system and noted.
    if (shutdown(socket->handle, static_cast<int>(IntegerArg(args, 1, SD_SEND))) != 0) {
        NoteFailure(socket->context);
        return false;
    }
    return true;
}

bool Conversion(int member, const Value* args, Value* out) {
    // Members past kNtohs belong to SocketMethod; answering false hands them on.
    if (member > kNtohs) return false;
    if (!IsIntegerArg(args, 1)) return true;  // Undefined
    // Only the low 32 bits count. htonl(1) gives 16777216 on little-endian Windows, and the
    // uint32_t cast keeps results such as htonl(255) = 4278190080 positive.
    const uint32_t n = static_cast<uint32_t>(args[1].integer);
    switch (member) {
        case kHtonl: *out = MakeInteger(static_cast<uint32_t>(htonl(n))); break;
        // Takes the low 16 bits: htons(0x12345) swaps 0x2345 into 0x4523.
        case kHtons: *out = MakeInteger(htons(static_cast<u_short>(n))); break;
        case kNtohl: *out = MakeInteger(static_cast<uint32_t>(ntohl(n))); break;
        case kNtohs: *out = MakeInteger(ntohs(static_cast<u_short>(n))); break;
    }
    return true;
}

int SocketMethod(ScriptContext* context, NativeClass* klass, void* data, int member, Value* out,
                 Value* args) {
    // The conversions run before the record is looked at, so they work on the class object as well
    // as on instances.
    if (Conversion(member, args, out)) return 1;
    ScriptSocket* socket = data != nullptr ? static_cast<SocketData*>(data)->socket : nullptr;
    if (socket == nullptr) return 0;  // the class object has only the conversions
    switch (member) {
        case kCreate: *out = MakeBoolean(Create(context, socket, args)); break;
        case kBind: *out = MakeBoolean(Bind(context, socket, args)); break;
        case kListen:
            // Listening on an unbound or datagram socket fails in the system, and the code lands
            // in error.
            if (listen(socket->handle, static_cast<int>(IntegerArg(args, 1, 5))) != 0) {
                NoteFailure(context);
                *out = MakeBoolean(false);
            } else {
                *out = MakeBoolean(true);
            }
            break;
        case kAccept: *out = Accept(context, klass, socket); break;
        case kConnect: *out = MakeBoolean(Connect(context, socket, args)); break;
        case kAsyncSelect: *out = MakeBoolean(AsyncSelect(socket, args)); break;
        case kSend: *out = MakeInteger(Send(socket, args)); break;
        case kReceive: *out = MakeInteger(Receive(socket, args)); break;
        case kSendTo: *out = MakeInteger(SendTo(context, socket, args)); break;
        case kReceiveFrom: *out = ReceiveFrom(context, socket, args); break;
        case kGetPeerName: *out = EndName(context, socket, true); break;
        case kGetSockName: *out = EndName(context, socket, false); break;
        case kGetSockOpt: *out = MakeInteger(GetSockOpt(socket, args)); break;
        case kSetSockOpt: *out = MakeBoolean(SetSockOpt(socket, args)); break;
        case kIoctl: *out = MakeInteger(Ioctl(socket, args)); break;
        case kShutDown: *out = MakeBoolean(ShutDown(socket, args)); break;
        case kClose: CloseScriptSocket(socket); break;
    }
    return 1;
}

// `error` is read-only (writes are ignored); a handler property keeps only
// Functions written to it.
int SocketProperty(ScriptContext* context, NativeClass*, void* data, int member, int isSet,
                   Value* io) {
    // Answered for the class object as well, since it reads per-context state and needs no record.
    if (member == kError) {
        if (!isSet) *io = MakeInteger(LastError(context));
        return 1;
    }
    ScriptSocket* socket = data != nullptr ? static_cast<SocketData*>(data)->socket : nullptr;
    if (socket == nullptr) return 0;
    // member is 1..6 here, and kHandlerOfProperty maps each to its Handler slot.
    Value& handler = socket->handlers[kHandlerOfProperty[member]];
    if (!isSet) {
        *io = handler;
    } else if (io->tag == ValueTag::Function) {
        handler = *io;
    }
    return 1;
}

// new Socket() gives an instance with no system socket yet, or Null when allocation fails.
void ConstructSocket(ScriptContext* context, NativeClass* klass, Value*, Value* out) {
    *out = NewSocketInstance(context, klass, INVALID_SOCKET, 0, 0);
}

// Calling Socket() without new builds the same unopened instance.
void CallSocket(ScriptContext* context, NativeClass* klass, void*, Value* out, Value*) {
    *out = NewSocketInstance(context, klass, INVALID_SOCKET, 0, 0);
}

void FinalizeSocket(ScriptContext* context, NativeClass*, void* data) {
    auto* record = static_cast<SocketData*>(data);
    if (record == nullptr || record->socket == nullptr) return;
    // Closing first unregisters the listener, so the window cannot call NotifySocket with the
    // freed ScriptSocket.
    CloseScriptSocket(record->socket);
    delete record->socket;
    // Cleared so that a repeated finalize returns early instead of deleting twice.
    record->socket = nullptr;
}

void MarkSocket(ScriptContext* context, NativeClass*, void* data) {
    auto* record = static_cast<SocketData*>(data);
    if (record == nullptr || record->socket == nullptr) return;
    // The handlers live only in native memory, so marking them keeps their Functions from being
    // collected while the instance lives.
    for (const Value& handler : record->socket->handlers) GcMarkValue(context, handler);
}

// Ties the tables and callbacks together. instanceSize gives each instance a SocketData record,
// which the callbacks receive as data.
const ClassSpec kSocketClass = {
    .name = "Socket",
    .text = u"[object Socket]",
    .about =
        "A non-blocking TCP or UDP socket: new Socket(), then create(...); readiness is "
        "reported to the on... handlers from the message loop, data moves through "
        "StringStreams; failures show in error",
    .methods = kMethods,
    .method = SocketMethod,
    .properties = kProperties,
    .property = SocketProperty,
    .call = CallSocket,
    .construct = ConstructSocket,
    .finalize = FinalizeSocket,
    .mark = MarkSocket,
    .instanceSize = sizeof(SocketData),
};

struct SocketGlobal {
    const char* name;
    int64_t value;
};
// The values come straight from the Winsock headers, so scripts can pass them to create and
// asyncSelect unchanged.
const SocketGlobal kGlobals[] = {
    {"$FD_READ", FD_READ},         {"$FD_WRITE", FD_WRITE},     {"$FD_OOB", FD_OOB},
    {"$FD_ACCEPT", FD_ACCEPT},     {"$FD_CONNECT", FD_CONNECT}, {"$FD_CLOSE", FD_CLOSE},
    {"$SOCK_STREAM", SOCK_STREAM}, {"$SOCK_DGRAM", SOCK_DGRAM},
};
const MemberRow kGlobalRows[] = {
    {"$FD_READ", "Integer 1: the Socket event of data to read (onReceive)"},
    {"$FD_WRITE", "Integer 2: the Socket event of being able to send (onSend)"},
    {"$FD_OOB", "Integer 4: the Socket event of out-of-band data (onOOBData)"},
    {"$FD_ACCEPT", "Integer 8: the Socket event of a connection to accept (onAccept)"},
    {"$FD_CONNECT", "Integer 16: the Socket event of a finished connect (onConnect)"},
    {"$FD_CLOSE", "Integer 32: the Socket event of the peer closing (onClose)"},
    {"$SOCK_STREAM", "Integer 1: the Socket type of a TCP stream"},
    {"$SOCK_DGRAM", "Integer 2: the Socket type of UDP datagrams"},
};

}  // namespace

// Winsock is started before any member can make a socket or name-lookup call.
void RegisterSocketClass(ScriptContext* context) {
    StartWinsock();
    DefineClass(context, kSocketClass);
    DescribeGlobals(kGlobalRows);
    for (const auto& global : kGlobals) SetGlobal(context, global.name, MakeInteger(global.value));
}

}  // namespace kelpo
