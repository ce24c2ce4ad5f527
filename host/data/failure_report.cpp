// The process-wide failure reporter.
#include "host/data/failure_report.h"

namespace kelpo {

namespace {
// Null until SetFailureReporter is called, and ReportFailure drops messages while it is null.
FailureReporter currentReporter = nullptr;
}

void SetFailureReporter(FailureReporter reporter) { currentReporter = reporter; }

void ReportFailure(const char* message) {
    if (currentReporter) currentReporter(message);
}

}  // namespace kelpo
