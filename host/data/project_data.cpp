// The process-wide project record.
#include "host/data/project_data.h"

#include "host/data/additional_files.h"

namespace kelpo {

ProjectData& TheProject() {
    // A function-local static, built on the first call and kept until exit, so every caller shares
    // one record.
    static ProjectData project;
    return project;
}

std::string GetAdditionalFile(const std::string& request) {
    const ProjectData& project = TheProject();
    return GetAdditionalFile(project.exePath, project.instanceFolder, request);
}

}  // namespace kelpo
