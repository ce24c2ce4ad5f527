// The print loop (see print_loop.h).
#include "medialib/print_loop.h"

#include <algorithm>

namespace kelpo {

void ValidatePageRange(PrintInfo& info) {
    info.minPage = std::max<int32_t>(info.minPage, 0);
    info.maxPage = std::clamp<int32_t>(info.maxPage, info.minPage, kOpenLastPage);
    info.fromPage = std::clamp(info.fromPage, info.minPage, info.maxPage);
    info.toPage = std::clamp(info.toPage, info.minPage, info.maxPage);
}

bool RunPrintLoop(PrintInfo& info, const PrintLoopDevice& device) {
    device.event(device.user, PrintEvent::kPrepare, 0);
    ValidatePageRange(info);
    if (!device.open(device.user, info)) return false;
    // The dialog may have chosen pages outside the range.
    info.fromPage = std::clamp(info.fromPage, info.minPage, info.maxPage);
    info.toPage = std::clamp(info.toPage, info.minPage, info.maxPage);
    device.event(device.user, PrintEvent::kBegin, 0);
    if (device.startDocument(device.user)) {
        const bool lastKnown = info.maxPage != kOpenLastPage;
        const int32_t first = info.fromPage, last = info.toPage;
        const int32_t step = last < first ? -1 : 1;
        bool aborted = false;
        for (int32_t page = first;; page += step) {
            // A handler cleared the flag during the page before: the job ends.
            if (!info.continuePrinting) break;
            info.currentPage = page;
            // Without a known last page only the first page prints, unless
            // onNewPage keeps the flag set.
            info.continuePrinting = lastKnown || page == first;
            device.event(device.user, PrintEvent::kNewPage, page);
            if (!info.continuePrinting) break;
            if (!device.startPage(device.user, page)) {
                aborted = true;
                break;
            }
            device.event(device.user, PrintEvent::kPrint, page);
            if (!device.endPage(device.user) || device.cancelled(device.user)) {
                aborted = true;
                break;
            }
            if (page == last) break;
        }
        device.endDocument(device.user, aborted);
    }
    device.finish(device.user);
    device.event(device.user, PrintEvent::kEnd, 0);
    device.release(device.user);
    return true;
}

}  // namespace kelpo
