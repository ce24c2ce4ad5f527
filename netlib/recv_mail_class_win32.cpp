// The RecvMail class: a POP3 client with one method per command. Replies
// that are not "+OK" go to the handler `onRecv` as kind 1 and the method
// answers its failure value; while a message is retrieved the handler
// hears how many bytes have arrived and decides whether to go on.
#include <winsock2.h>

#include <new>
#include <string>
#include <vector>

#include "netlib/classes.h"
#include "netlib/mail_class_win32.h"
#include "netlib/mail_connection_win32.h"
#include "netlib/pop3_replies.h"
#include "netlib/winsock_start_win32.h"
#include "runtime/script_api.h"

namespace kelpo {
namespace {

// A single-line reply is at most 512 bytes (RFC 1939); listings and
// messages are bounded too, so that a server that never ends its data
// cannot take all memory.
constexpr size_t kMaxLineReply = 512;
// Multi-line listings from LIST and UIDL may reach 16 << 20 = 16777216 bytes; a reply past this
// fails the exchange, and ReceiveMailReply closes the socket and tells the handler.
constexpr size_t kMaxListing = size_t{16} << 20;
// RETR and TOP replies may reach 128 << 20 = 134217728 bytes, the largest of the three limits.
constexpr size_t kMaxMessage = size_t{128} << 20;

// The enumerators follow the rows of kMethods in order, and RecvMailMethod switches on this index,
// so a new method needs a row in the same position.
enum Method { kConnect, kStat, kList, kUidl, kRetr, kTop, kDele, kNoop, kRset, kQuit, kClose };
const MemberRow kMethods[] = {
    {"connect",
     "connect() -> Boolean: opens the connection and reads the greeting; with username and "
     "password set, logs in with USER and PASS"},
    {"stat", "stat() -> String: the message count and size after \"+OK \"; Null on failure"},
    {"list",
     "list([n]) -> Array: an Array whose element m - 1 is the size of message m (holes for "
     "deleted ones), or with n the Integer size of message n; Null on failure"},
    {"uidl",
     "uidl([n]) -> Array: an Array whose element m - 1 is the unique id of message m, or with n "
     "the String id of message n; Null on failure"},
    {"retr", "retr(n) -> Mail: message n as a new Mail; Null on failure"},
    {"top",
     "top(n, lines) -> String: the header and the first lines of message n; Null on failure"},
    {"dele", "dele(n) -> Boolean: marks message n deleted"},
    {"noop", "noop() -> Boolean: true when the server answers"},
    {"rset", "rset() -> Boolean: undoes the deletions of this session"},
    {"quit",
     "quit() -> Boolean: ends the session (deletions take effect) and closes the connection"},
    {"close", "close() -> nothing: closes the connection"},
};

// The rows keep the order of MailClientMember (server, port, username, password, handler), which
// MailClientDataProperty serves for both mail classes.
const MemberRow kProperties[] = {
    {"server", "String: the POP3 server's name or dotted address (\"localhost\")"},
    {"port", "Integer: the server's port (110)"},
    {"username", "String: the user name to log in with"},
    {"password", "String: the password to log in with"},
    {"onRecv",
     "function(kind, text): 0 a socket error, 1 a reply other than \"+OK\", 3 the bytes of a "
     "message received so far (answer true to go on)"},
};

// Sends a command and reads its reply (single-line, or multi-line when
// `multi`); true only for "+OK". Other replies go to the handler.
bool Command(MailExchange& exchange, const std::string& line, bool multi, std::string* reply,
             bool message = false) {
    // Cleared first, so a call that fails before reading leaves no text from an earlier command in
    // the caller's buffer.
    reply->clear();
    // Without a connection nothing is sent; a failed send has already closed the socket and told
    // the handler.
    if (exchange.client->socket == INVALID_SOCKET || !SendMailBytes(exchange, line)) return false;
    // A single-line reply gets 512 bytes, RETR and TOP (message true) 128 MiB, LIST and UIDL 16
    // MiB.
    const size_t limit = !multi ? kMaxLineReply : message ? kMaxMessage : kMaxListing;
    // Only RETR and TOP pass progress, so only they report kind 3 and let the handler's false end
    // the transfer.
    if (!ReceiveMailReply(exchange, limit, multi ? Pop3MultiLineComplete : Pop3LineComplete, reply,
                          message))
        return false;
    // A complete reply that is not "+OK" keeps the connection open; only the handler hears it, as
    // kind 1.
    if (!Pop3Ok(*reply)) {
        ReportToHandler(exchange, kReportReply, *reply);
        return false;
    }
    return true;
}

bool Connect(MailExchange& exchange) {
    MailClient* client = exchange.client;
    int code = 0;
    if (!OpenMailSocket(client, &code)) {
        ReportSocketError(exchange, code);
        return false;
    }
    std::string reply;
    // A failed greeting read has already closed the socket and told the handler.
    if (!ReceiveMailReply(exchange, kMaxLineReply, Pop3LineComplete, &reply)) return false;
    bool ok = Pop3Ok(reply);
    if (!ok) ReportToHandler(exchange, kReportReply, reply);
    // Without both strings set, a good greeting alone makes connect succeed, with no login.
    if (ok && client->username != nullptr && client->password != nullptr) {
        // Credentials go on one command line each: a line break in them
        // would start another command.
        const std::string user = *client->username, password = *client->password;
        const bool clean = user.find_first_of("\r\n") == std::string::npos &&
                           password.find_first_of("\r\n") == std::string::npos;
        // The && chain sends PASS only after USER got "+OK"; credentials containing CR or LF are
        // never sent and simply make ok false.
        ok = clean && Command(exchange, "USER " + user + "\r\n", false, &reply) &&
             Command(exchange, "PASS " + password + "\r\n", false, &reply);
    }
    // Any failure after the socket opened closes it, so connect() returning false always leaves no
    // connection.
    if (!ok) CloseMailSocket(client);
    return ok;
}

// Accepts only Integers from 1 to kMaxPop3Message; zero, negatives and non-Integers fail before
// any command is sent.
bool MessageNumber(const Value* args, int k, int64_t* n) {
    if (!IsIntegerArg(args, k) || args[k].integer < 1 || args[k].integer > kMaxPop3Message)
        return false;
    *n = args[k].integer;
    return true;
}

Value Stat(ScriptContext* context, MailExchange& exchange) {
    std::string reply;
    if (!Command(exchange, "STAT\r\n", false, &reply)) return MakeNull();
    const std::string line = Pop3FirstLine(reply);
    // Drops the four characters "+OK " of the first line, so "+OK 2 320" gives "2 320"; a bare
    // "+OK" gives the empty String.
    return AnsiString(context, line.size() > 4 ? line.substr(4) : std::string());
}

// LIST and UIDL: the value of one message, or an Array with element m - 1
// for message m (the numbers of deleted messages are missing from it).
Value Listing(ScriptContext* context, MailExchange& exchange, const char* command, bool sizes,
              const Value* args) {
    std::string reply;
    // Sizes go through strtoll in base 10, so text that is not a number becomes 0; UIDL ids stay
    // Strings.
    auto valueOf = [&](const std::string& text) {
        return sizes ? MakeInteger(strtoll(text.c_str(), nullptr, 10)) : AnsiString(context, text);
    };
    // An Undefined argument counts as absent, so list(undefined) returns the whole listing.
    if (HasArg(args, 1) && args[1].tag != ValueTag::Undefined) {
        int64_t n = 0;
        if (!MessageNumber(args, 1, &n)) return MakeNull();
        std::string value;
        if (!Command(exchange, std::string(command) + " " + std::to_string(n) + "\r\n", false,
                     &reply) ||
            !Pop3ScanValue(reply, &value))
            return MakeNull();
        return valueOf(value);
    }
    if (!Command(exchange, std::string(command) + "\r\n", true, &reply)) return MakeNull();
    // The entries come from the data after the reply's first line.
    const std::vector<Pop3Entry> entries = Pop3Listing(Pop3ReplyData(reply));
    Value array = NewArray(context, 0);
    for (const Pop3Entry& entry : entries) {
        // Message m goes to element m - 1: with messages 1 and 3 listed, elements 0 and 2 are set,
        // the length becomes 3, and element 1 stays a hole.
        const uint64_t index = static_cast<uint64_t>(entry.number - 1);
        ArraySet(context, array, valueOf(entry.value), index);
        // ArraySet leaves the length to its caller.
        if (index >= array.array->length) array.array->length = index + 1;
    }
    return array;
}

Value Retrieve(ScriptContext* context, MailExchange& exchange, const Value* args) {
    int64_t n = 0;
    std::string reply;
    if (!MessageNumber(args, 1, &n) ||
        !Command(exchange, "RETR " + std::to_string(n) + "\r\n", true, &reply, true))
        return MakeNull();
    Value mail = NewMailValue(context);
    MailMessage* message = MailMessageOf(mail);
    // When the Mail cannot be made or the text does not load, the new Mail is dropped and Null
    // returned.
    if (message == nullptr || !LoadMailText(message, Pop3ReplyData(reply))) return MakeNull();
    return mail;
}

Value Top(ScriptContext* context, MailExchange& exchange, const Value* args) {
    int64_t n = 0;
    std::string reply;
    // A line count of 0 is allowed; the count is checked only after the message number, and
    // nothing is sent if either fails.
    if (!MessageNumber(args, 1, &n) || !IsIntegerArg(args, 2) || args[2].integer < 0 ||
        !Command(exchange,
                 "TOP " + std::to_string(n) + " " + std::to_string(args[2].integer) + "\r\n", true,
                 &reply, true))
        return MakeNull();
    return AnsiString(context, Pop3ReplyData(reply));
}

// For commands whose only result is whether the server answered "+OK".
bool Simple(MailExchange& exchange, const std::string& line) {
    std::string reply;
    return Command(exchange, line, false, &reply);
}

int RecvMailMethod(ScriptContext* context, NativeClass*, void* data, int member, Value* out,
                   Value* args) {
    MailClient* client = MailClientOf(data);
    // The class object has no client, and 0 is returned for it.
    if (client == nullptr) return 0;
    if (member == kClose) {
        CloseMailSocket(client);
        return 1;
    }
    // The failure value is set before the busy check, so a refused call or a thrown bad_alloc
    // answers false for Boolean methods and Null for the others.
    const bool booleanResult = member == kConnect || member == kDele || member == kNoop ||
                               member == kRset || member == kQuit;
    *out = booleanResult ? MakeBoolean(false) : MakeNull();
    // A handler that calls its own client while an exchange runs is refused.
    if (client->busy) return 1;
    // The instance becomes `this` of the handler for every report of this exchange.
    MailExchange exchange = {context, client, InstanceValue(data)};
    client->busy = true;
    try {
        int64_t n = 0;
        switch (member) {
            case kConnect: *out = MakeBoolean(Connect(exchange)); break;
            case kStat: *out = Stat(context, exchange); break;
            case kList: *out = Listing(context, exchange, "LIST", true, args); break;
            case kUidl: *out = Listing(context, exchange, "UIDL", false, args); break;
            case kRetr: *out = Retrieve(context, exchange, args); break;
            case kTop: *out = Top(context, exchange, args); break;
            case kDele:
                *out = MakeBoolean(MessageNumber(args, 1, &n) &&
                                   Simple(exchange, "DELE " + std::to_string(n) + "\r\n"));
                break;
            case kNoop: *out = MakeBoolean(Simple(exchange, "NOOP\r\n")); break;
            case kRset: *out = MakeBoolean(Simple(exchange, "RSET\r\n")); break;
            case kQuit:
                *out = MakeBoolean(Simple(exchange, "QUIT\r\n"));
                // The connection is closed whatever the server answered to QUIT.
                CloseMailSocket(client);
                break;
        }
    } catch (const std::bad_alloc&) {
        // Out of memory: the socket is closed, *out keeps the failure value, and busy is cleared
        // below.
        CloseMailSocket(client);
    } catch (...) {
        // Cleared before rethrowing; otherwise every later call on this client would be refused as
        // busy.
        client->busy = false;
        throw;  // a script error raised inside: it unwinds to its frame
    }
    client->busy = false;
    return 1;
}

void ConstructRecvMail(ScriptContext* context, NativeClass* klass, Value*, Value* out) {
    // Port 110 is the POP3 default; the server starts as "localhost".
    NewMailClientInstance(context, klass, 110, out);
}

void CallRecvMail(ScriptContext* context, NativeClass* klass, void*, Value* out, Value*) {
    // Calling RecvMail without new gives the same new instance as the constructor.
    NewMailClientInstance(context, klass, 110, out);
}

const ClassSpec kRecvMailClass = {
    .name = "RecvMail",
    .text = u"[object RecvMail]",
    .about = "A POP3 client with one method per command; made with new RecvMail().",
    .methods = kMethods,
    .method = RecvMailMethod,
    .properties = kProperties,
    .property = MailClientDataProperty,
    .call = CallRecvMail,
    .construct = ConstructRecvMail,
    .finalize = FinalizeMailClientData,
    .mark = MarkMailClientData,
    .instanceSize = sizeof(MailClientData),
};

}  // namespace

void RegisterRecvMailClass(ScriptContext* context) {
    // Winsock is started when the class is registered, before any instance can open a socket.
    StartWinsock();
    DefineClass(context, kRecvMailClass);
}

}  // namespace kelpo
