// Downloads and HTTP header queries through WinINet. Every session opens
// with the same agent text and the system's proxy settings, and gets time
// limits for connecting, sending and receiving, so that a peer that stops
// answering cannot hold the user-interface thread for ever. Header texts
// come from the peer: they are read within the sizes WinINet reports, and
// numbers in them are parsed strictly.
#include <windows.h>
#include <wininet.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/calendar.h"
#include "netlib/http_text.h"
#include "netlib/inet_win32.h"
#include "netlib/wininet_binding_win32.h"

namespace kelpo {
namespace {

const char kAgent[] = "Mozilla/4.0 (compatible; MSIE 5.00; Windows 98)";
// Starting room for a canonical URL. A longer result is retried once with the size WinINet
// reports, but only up to kMaxUrlText.
constexpr DWORD kCanonicalBuffer = 2084;
constexpr DWORD kBrowserMode = 0x2000000;     // ICU_BROWSER_MODE
constexpr DWORD kDecode = 0x10000000;         // ICU_DECODE
constexpr DWORD kReloadNoCache = 0x84000000;  // reload, no cache write
constexpr DWORD kRequestFlags = 0x84400000;   // and keep the connection
constexpr DWORD kSecureFlag = 0x00800000;
// Size of the stack buffer for each read in DownloadUrl. Progress is reported after each block is
// written.
constexpr DWORD kBlockSize = 512;
// Connecting, sending and each wait for data.
constexpr DWORD kTimeLimitMs = 30000;
// No URL, header name or header value is taken longer than this.
constexpr DWORD kMaxUrlText = 1 << 16;
// Caps the retry buffer in QueryText and HttpHeader, and the length of the header name HttpHeader
// accepts.
constexpr DWORD kMaxHeaderText = 1 << 20;

// Closes a WinINet handle when the scope ends.
class InternetHandle {
public:
    // Takes ownership of handle, which may be null. api must outlive the object, because the
    // destructor closes through it.
    InternetHandle(const WinInetApi* api, HINTERNET handle) : api_(api), handle_(handle) {}
    ~InternetHandle() {
        if (handle_ != nullptr) api_->closeHandle(handle_);
    }
    // Copying is deleted so that each handle is closed only once.
    InternetHandle(const InternetHandle&) = delete;
    InternetHandle& operator=(const InternetHandle&) = delete;
    HINTERNET get() const { return handle_; }

private:
    const WinInetApi* api_;
    HINTERNET handle_;
};

// Tries the fixed buffer first. Only ERROR_INSUFFICIENT_BUFFER with a reported size from 1 to
// kMaxUrlText leads to one retry, with a buffer one byte larger; every other failure gives false.
bool Canonicalize(const WinInetApi* api, const std::string& url, std::string* out) {
    std::vector<char> buffer(kCanonicalBuffer);
    DWORD size = kCanonicalBuffer;
    if (!api->canonicalizeUrl(url.c_str(), buffer.data(), &size, kBrowserMode)) {
        if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || size == 0 || size > kMaxUrlText)
            return false;
        buffer.assign(size + 1, '\0');
        size = static_cast<DWORD>(buffer.size());
        if (!api->canonicalizeUrl(url.c_str(), buffer.data(), &size, kBrowserMode)) return false;
    }
    // Clamps to one less than the buffer, so the terminator is never copied: for example, a
    // reported size of 2084 in the 2084-byte buffer keeps 2083 characters.
    out->assign(buffer.data(), size < buffer.size() ? size : buffer.size() - 1);
    return true;
}

// Returns null when open fails; otherwise the caller must close the handle. Failures of setOption
// are ignored, and a binding without setOption gets no limits.
HINTERNET OpenSession(const WinInetApi* api) {
    HINTERNET internet = api->open(kAgent, INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0);
    if (internet != nullptr && api->setOption != nullptr) {
        DWORD limit = kTimeLimitMs;
        // The same 30-second value is passed for all three options; WinINet reads it during each
        // call.
        for (DWORD option : {INTERNET_OPTION_CONNECT_TIMEOUT, INTERNET_OPTION_SEND_TIMEOUT,
                             INTERNET_OPTION_RECEIVE_TIMEOUT})
            api->setOption(internet, option, &limit, sizeof limit);
    }
    return internet;
}

// A header of the response as text; false when it is missing or too long.
bool QueryText(const WinInetApi* api, HINTERNET request, DWORD level, std::string* text) {
    // 256 bytes serves most headers in one query. Longer ones are retried once, within
    // kMaxHeaderText.
    std::vector<char> buffer(256);
    DWORD size = static_cast<DWORD>(buffer.size());
    if (!api->queryInfo(request, level, buffer.data(), &size, nullptr)) {
        if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || size == 0 || size > kMaxHeaderText)
            return false;
        buffer.assign(size + 1, '\0');
        size = static_cast<DWORD>(buffer.size());
        if (!api->queryInfo(request, level, buffer.data(), &size, nullptr)) return false;
    }
    // The length WinINet reports is clamped to the buffer size.
    text->assign(buffer.data(), size < buffer.size() ? size : buffer.size());
    return true;
}

// The system's message for a failure, WinINet's own codes included.
std::string ErrorMessage(const WinInetApi* api, DWORD code) {
    // A message too long for 512 bytes makes FormatMessageA return 0, which leads to the numeric
    // fallback.
    char text[512];
    const DWORD langId = 0x800;  // the system's default language
    DWORD written = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                   nullptr, code, langId, text, sizeof text, nullptr);
    // Codes missing from the system table are looked up in the message table of the loaded WinINet
    // module.
    if (written == 0)
        written = FormatMessageA(FORMAT_MESSAGE_FROM_HMODULE | FORMAT_MESSAGE_IGNORE_INSERTS,
                                 api->module, code, langId, text, sizeof text, nullptr);
    if (written == 0) {
        // For example, code 42 with no message anywhere gives "Error 42".
        std::snprintf(text, sizeof text, "Error %lu", static_cast<unsigned long>(code));
        return text;
    }
    std::string message(text, written);
    // Strips the line break that FormatMessageA leaves at the end of a message.
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r'))
        message.pop_back();
    return message;
}

// A GET of an http or https URL, sent; the handles close with it.
class HttpGet {
public:
    // Send fills the handles in the order session, connection, request. The destructor closes them
    // in reverse order and skips any that Send never opened.
    explicit HttpGet(const WinInetApi* api) : api_(api) {}
    ~HttpGet() {
        for (HINTERNET handle : {request_, connection_, internet_})
            if (handle != nullptr) api_->closeHandle(handle);
    }
    HttpGet(const HttpGet&) = delete;
    HttpGet& operator=(const HttpGet&) = delete;

    bool Send(const std::string& url) {
        std::string canonical;
        if (!Canonicalize(api_, url, &canonical)) return false;
        // A component is never longer than the URL it is cut from.
        const DWORD room = static_cast<DWORD>(canonical.size() + 1);
        std::vector<char> host(room), user(room), password(room), path(room), extra(room),
            scheme(room);
        URL_COMPONENTSA parts = {};
        parts.dwStructSize = sizeof parts;
        parts.lpszScheme = scheme.data();
        parts.dwSchemeLength = room;
        parts.lpszHostName = host.data();
        parts.dwHostNameLength = room;
        parts.lpszUserName = user.data();
        parts.dwUserNameLength = room;
        parts.lpszPassword = password.data();
        parts.dwPasswordLength = room;
        parts.lpszUrlPath = path.data();
        parts.dwUrlPathLength = room;
        parts.lpszExtraInfo = extra.data();
        parts.dwExtraInfoLength = room;
        if (!api_->crackUrl(canonical.c_str(), static_cast<DWORD>(canonical.size()), kDecode,
                            &parts))
            return false;
        // Only http and https pass. An ftp or file URL gives false before any session is opened.
        if (parts.nScheme != INTERNET_SCHEME_HTTP && parts.nScheme != INTERNET_SCHEME_HTTPS)
            return false;
        // The secure flag goes only to the request; connect gets kRequestFlags alone.
        const DWORD flags =
            kRequestFlags | (parts.nScheme == INTERNET_SCHEME_HTTPS ? kSecureFlag : 0);
        internet_ = OpenSession(api_);
        if (internet_ == nullptr) return false;
        connection_ = api_->connect(internet_, host.data(), parts.nPort, nullptr, nullptr,
                                    INTERNET_SERVICE_HTTP, kRequestFlags, 0);
        if (connection_ == nullptr) return false;
        // The request target is the path followed by the extra information, which is the part from
        // "?" or "#" on.
        const std::string object = std::string(path.data()) + extra.data();
        // openRequest needs its accept list ended by a null pointer.
        const char* accept[] = {"*/*", nullptr};
        request_ = api_->openRequest(connection_, "GET", object.c_str(), nullptr, nullptr, accept,
                                     flags, 0);
        // On any failure the handles opened so far still close in the destructor.
        return request_ != nullptr && api_->sendRequest(request_, nullptr, 0, nullptr, 0);
    }

    HINTERNET request() const { return request_; }

private:
    const WinInetApi* api_;
    HINTERNET internet_ = nullptr;
    HINTERNET connection_ = nullptr;
    HINTERNET request_ = nullptr;
};

// Each call loads its own binding and sends its own GET. *value is written even when the parsed
// result is negative, which counts as failure.
bool QueryDecimal(const std::string& url, DWORD level, int64_t* value) {
    WinInetReference binding;
    if (binding.api() == nullptr) return false;
    HttpGet get(binding.api());
    std::string text;
    if (!get.Send(url) || !QueryText(binding.api(), get.request(), level, &text)) return false;
    *value = ParseHeaderDecimal(text);
    return *value >= 0;
}

// An HTTP response with an error status is no download: its body is the
// server's error page. Other schemes have no status and pass.
bool RefusedStatus(const WinInetApi* api, HINTERNET url, std::string* message) {
    std::string code;
    // No status header, as with a non-HTTP response, counts as not refused.
    if (!QueryText(api, url, HTTP_QUERY_STATUS_CODE, &code)) return false;
    const int64_t status = ParseHeaderDecimal(code);
    // A status that does not parse as a decimal comes back negative and is treated like an error
    // status.
    if (status >= 0 && status < 400) return false;
    std::string reason;
    // The reason is optional: the message is "HTTP status 404 Not Found" when it is read, or "HTTP
    // status 404" when not.
    QueryText(api, url, HTTP_QUERY_STATUS_TEXT, &reason);
    *message = "HTTP status " + code + (reason.empty() ? "" : " " + reason);
    return true;
}

}  // namespace

// Reports use kind 0 for an error message and kind 1 for the byte count written so far. A report
// that returns false stops the loop, and the download then returns false. Session and file
// failures return false without a report.
bool DownloadUrl(const std::string& url, const std::string& path,
                 const DownloadProgress& progress) {
    WinInetReference binding;
    const WinInetApi* api = binding.api();
    if (api == nullptr) return false;
    // With no report function set, every report counts as going on.
    auto report = [&](int kind, const std::string& text) {
        return progress.report == nullptr || progress.report(progress.owner, kind, text);
    };
    std::string canonical;
    if (!Canonicalize(api, url, &canonical)) {
        // GetLastError is read right after the failing call, before anything else can change it.
        report(0, ErrorMessage(api, GetLastError()));
        return false;
    }
    InternetHandle internet(api, OpenSession(api));
    if (internet.get() == nullptr) return false;
    InternetHandle source(
        api, api->openUrl(internet.get(), canonical.c_str(), nullptr, 0, kReloadNoCache, 0));
    if (source.get() == nullptr) {
        report(0, ErrorMessage(api, GetLastError()));
        return false;
    }
    std::string refusal;
    if (RefusedStatus(api, source.get(), &refusal)) {
        report(0, refusal);
        return false;
    }
    // When the response states its length, fewer bytes mean a cut transfer.
    std::string lengthText;
    // The value is -1 when the header is missing, and negative when it does not parse; either way
    // no length check is made.
    const int64_t expected = QueryText(api, source.get(), HTTP_QUERY_CONTENT_LENGTH, &lengthText)
                                 ? ParseHeaderDecimal(lengthText)
                                 : -1;
    // The file is created only after the status check passes, so a refused response leaves no
    // file. CREATE_ALWAYS empties an existing file, and share mode 0 keeps others out while it is
    // written.
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    bool complete = false;
    int64_t written = 0;
    for (;;) {
        char block[kBlockSize];
        DWORD got = 0;
        // A failed read, including one past the receive time limit, leaves complete false and
        // keeps the bytes already written.
        if (!api->readFile(source.get(), block, sizeof block, &got)) break;
        if (got == 0) {
            // For example, Content-Length 1000 with 1000 bytes written gives true; 900 bytes at
            // the end gives false.
            complete = expected < 0 || written == expected;
            break;
        }
        DWORD put = 0;
        if (!WriteFile(file, block, got, &put, nullptr) || put != got) break;
        written += got;
        // The count is cumulative: after two full blocks the text is "1024".
        if (!report(1, std::to_string(written))) break;
    }
    CloseHandle(file);
    return complete;
}

bool HttpStatusCode(const std::string& url, int64_t* status) {
    return QueryDecimal(url, HTTP_QUERY_STATUS_CODE, status);
}

bool HttpContentLength(const std::string& url, int64_t* length) {
    return QueryDecimal(url, HTTP_QUERY_CONTENT_LENGTH, length);
}

// The Last-Modified header is read as a SYSTEMTIME. Its month counts from 1, so it is passed one
// lower, and a result outside InTimeRange gives false.
bool HttpLastModified(const std::string& url, double* time) {
    WinInetReference binding;
    if (binding.api() == nullptr) return false;
    HttpGet get(binding.api());
    if (!get.Send(url)) return false;
    SYSTEMTIME when = {};
    DWORD size = sizeof when;
    if (!binding.api()->queryInfo(get.request(),
                                  HTTP_QUERY_LAST_MODIFIED | HTTP_QUERY_FLAG_SYSTEMTIME, &when,
                                  &size, nullptr))
        return false;
    *time = ComposeTime(when.wYear, when.wMonth - 1, when.wDay, when.wHour, when.wMinute,
                        when.wSecond, when.wMilliseconds);
    return InTimeRange(*time);
}

// With HTTP_QUERY_CUSTOM, WinINet reads the header name from the buffer and writes the value over
// it.
bool HttpHeader(const std::string& url, const std::string& name, std::string* value) {
    WinInetReference binding;
    const WinInetApi* api = binding.api();
    if (api == nullptr || name.empty() || name.size() >= kMaxHeaderText) return false;
    HttpGet get(api);
    if (!get.Send(url)) return false;
    // The name goes in the buffer the value comes back in.
    std::vector<char> buffer(name.size() + 1 < 20 ? 20 : name.size() + 1, '\0');
    name.copy(buffer.data(), name.size());
    DWORD size = static_cast<DWORD>(buffer.size());
    if (!api->queryInfo(get.request(), HTTP_QUERY_CUSTOM, buffer.data(), &size, nullptr)) {
        if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || size == 0 || size > kMaxHeaderText)
            return false;
        // The retry buffer must fit both the reported value plus one byte and the name with its
        // terminator.
        buffer.assign(size + 1 > name.size() + 1 ? size + 1 : name.size() + 1, '\0');
        name.copy(buffer.data(), name.size());
        size = static_cast<DWORD>(buffer.size());
        if (!api->queryInfo(get.request(), HTTP_QUERY_CUSTOM, buffer.data(), &size, nullptr))
            return false;
    }
    // As in QueryText, the reported length is clamped to the buffer size.
    value->assign(buffer.data(), size < buffer.size() ? size : buffer.size());
    return true;
}

}  // namespace kelpo
