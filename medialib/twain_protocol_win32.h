// The few TWAIN 1.x records, codes and the entry point the session uses,
// laid out as the source manager expects them (2-byte packing).
#pragma once

#include <windows.h>

#include <cstdint>

namespace kelpo::twain {

#pragma pack(push, 2)
// Fixed 34-byte text fields. Name fills them with at most 33 characters and a terminating zero.
typedef char Str32[34];
struct Version {
    uint16_t majorNum, minorNum, language, country;
    Str32 info;
};
struct Identity {
    uint32_t id;
    Version version;
    uint16_t protocolMajor, protocolMinor;
    uint32_t supportedGroups;
    Str32 manufacturer, productFamily, productName;
};
// A nonzero showUI asks the source to show its own interface, and parent is the window it belongs
// to.
struct UserInterface {
    uint16_t showUI, modalUI;
    HANDLE parent;
};
// After each end-of-transfer call, the source writes into count the number of pictures still
// pending.
struct PendingTransfers {
    uint16_t count;
    uint32_t reserved;
};
// event carries the window message in, and message carries the source's notification code out.
struct Event {
    void* event;  // the MSG
    uint16_t message;
};
// container is a global memory handle that holds a OneValue.
struct Capability {
    uint16_t cap, conType;
    HANDLE container;
};
struct OneValue {
    uint16_t itemType;
    uint32_t item;
};
#pragma pack(pop)

using Entry = uint16_t(WINAPI*)(Identity* origin, Identity* destination, uint32_t group,
                                uint16_t data, uint16_t message, void* pointer);

// Group bits, combined with OR in Identity.supportedGroups.
enum : uint32_t { kControl = 1, kImage = 2 };
enum : uint16_t {
    kDatCapability = 1,
    kDatEvent = 2,
    kDatIdentity = 3,
    kDatParent = 4,
    kDatPendingXfers = 5,
    kDatUserInterface = 9,
    kDatImageNativeXfer = 0x0104
};
enum : uint16_t {
    kMsgGet = 1,
    kMsgGetDefault = 3,
    kMsgReset = 7,
    kMsgSet = 6,
    kMsgXferReady = 0x0101,
    kMsgCloseDsReq = 0x0102,
    kMsgCloseDsOk = 0x0103,
    kMsgOpenDsm = 0x0301,
    kMsgCloseDsm = 0x0302,
    kMsgOpenDs = 0x0401,
    kMsgCloseDs = 0x0402,
    kMsgUserSelect = 0x0403,
    kMsgDisableDs = 0x0501,
    kMsgEnableDs = 0x0502,
    kMsgProcessEvent = 0x0601,
    kMsgEndXfer = 0x0701
};
// Return codes. kDsEvent means the message belonged to the source, and kXferDone means a native
// transfer delivered its block.
enum : uint16_t {
    kSuccess = 0,
    kFailure = 1,
    kCancel = 3,
    kDsEvent = 4,
    kNotDsEvent = 5,
    kXferDone = 6
};
enum : uint16_t { kCapXferCount = 1, kOneValue = 5, kTypeInt16 = 1 };

}  // namespace kelpo::twain
