// Reading the project out of the executable at start-up.
#include "host/data/project_loading_win32.h"

#include "host/data/failure_report.h"
#include "host/data/host_exceptions.h"
#include "host/data/instance_folder.h"
#include "host/data/resources_win32.h"
#include "host/data/saved_options_win32.h"
#include "host/data/settings_stream.h"
#include "host/data/shape_masks.h"
#include "platform/files.h"

namespace kelpo {

namespace {

std::string ExecutablePath() {
    char path[MAX_PATH] = "";
    // GetModuleFileNameA returns 0 on failure and the buffer size when it truncated the path; both
    // give an empty string.
    DWORD length = GetModuleFileNameA(nullptr, path, sizeof path);
    return length > 0 && length < sizeof path ? std::string(path, length) : std::string();
}

// The name of the application: the executable's name without extension.
std::string ApplicationName(const std::string& exePath) {
    // With no separator find_last_of gives npos and npos + 1 wraps to 0, so the whole string is
    // kept; for example C:\Apps\Show.exe gives Show and a.b.exe gives a.b.
    std::string name = exePath.substr(exePath.find_last_of("\\/") + 1);
    size_t dot = name.find_last_of('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

// Reads a settings stream into the record; false (record zeroed) when the
// stream is damaged.
bool ReadSettings(const std::vector<uint8_t>& stream, ProjectData& project) {
    // Starting from a zeroed record means fields the stream does not set read as 0 or empty rather
    // than as an earlier load's values.
    project.settings = EmptyProjectSettings();
    ByteReader reader = MakeByteReader(stream);
    try {
        ReadSettingsStream(reader, project.settings, project.instanceFolder);
        return true;
    } catch (const CTopBaseException& failure) {
        ReportFailure(failure.what());
        project.settings = EmptyProjectSettings();
        return false;
    }
}

void LoadPackagedSettings(ProjectData& project) {
    std::vector<uint8_t> stream;
    try {
        stream = LoadPackedResource("QANTOR", "ST");
    } catch (const CTopBaseException& failure) {
        ReportFailure(failure.what());
        project.settings = EmptyProjectSettings();
        return;
    }
    // Only packaged settings that read without failure are written back as the saved options.
    if (ReadSettings(stream, project)) SaveProjectSettings(project);
}

}  // namespace

bool LoadProjectIdentity(ProjectData& project) {
    // exePath is filled before the resource check, so it is set even when this returns false.
    project.exePath = ExecutablePath();
    std::vector<uint8_t> bytes;
    if (!ReadRawResource("QANTOR", "ID", bytes)) return false;
    return ReadIdResource(bytes.data(), bytes.size(), ApplicationName(project.exePath),
                          project.identity);
}

bool PrepareInstanceFolder(ProjectData& project) {
    // Stale folders are cleared before this run's folder is made; an empty path from
    // CreateInstanceFolder means failure.
    RemoveStaleInstanceFolders();
    project.instanceFolder = CreateInstanceFolder();
    return !project.instanceFolder.empty();
}

void LoadProjectSettings(ProjectData& project) {
    project.settings = EmptyProjectSettings();
    std::vector<uint8_t> identity, savedIdentity, saved;
    // Saved options apply only when the packaged CS resource exists and the saved crc value equals
    // it byte for byte.
    bool packagedIdentity = ReadRawResource("QANTOR", "CS", identity);
    bool apply = packagedIdentity && ReadSavedValue(project.identity, "crc", savedIdentity) &&
                 savedIdentity == identity;
    // A missing or different saved crc is replaced now, so the options that LoadPackagedSettings
    // saves below match this identity on the next run.
    if (!apply && packagedIdentity) WriteSavedValue(project.identity, "crc", identity);
    if (apply) apply = ReadSavedValue(project.identity, "Options", saved);
    // Saved options that no longer read fall back to the packaged ones.
    if (apply) apply = ReadSettings(saved, project);
    project.savedOptionsApplied = apply;
    // Without a CS resource the saved options are never used; the packaged ST is read and saved
    // again on every run.
    if (!apply) LoadPackagedSettings(project);
}

bool SaveProjectSettings(const ProjectData& project) {
    ByteWriter stream;
    WriteSettingsStream(stream, project.settings);
    return WriteSavedValue(project.identity, "Options", stream);
}

void LoadProjectMasks(ProjectData& project) {
    try {
        std::vector<uint8_t> stream = LoadPackedResource("QANTOR", "RG");
        ReadShapeMasks(stream.data(), stream.size(), project.instanceFolder, project.maskNames);
    } catch (const CTopBaseException& failure) {
        ReportFailure(failure.what());
    }
}

void LoadProjectMovies(ProjectData& project) {
    // An already filled list is kept, so a second call neither re-reads ML nor extracts its files
    // again.
    if (!project.movies.paths.empty()) return;
    try {
        std::vector<uint8_t> stream = LoadPackedResource("QANTOR", "ML");
        ReadMovieList(stream.data(), stream.size(), project.instanceFolder,
                      FolderOfPath(project.exePath), project.movies);
    } catch (const CTopBaseException& failure) {
        ReportFailure(failure.what());
    }
}

HBITMAP LoadAboutPicture(ProjectData& project) {
    // The picture is written to the instance folder on the first call only; later calls reload the
    // file at the stored path.
    if (project.aboutPicturePath.empty()) {
        try {
            std::vector<uint8_t> picture = LoadPackedResource("QANTOR", "BK");
            std::string path = project.instanceFolder + "Qantor.BK";
            if (!WriteWholeFile(path, picture.data(), picture.size())) throw LastErrorException();
            project.aboutPicturePath = path;
        } catch (const CTopBaseException& failure) {
            ReportFailure(failure.what());
            return nullptr;
        }
    }
    // LoadImageA reads the file as a DIB section; it gives null when the file is not a loadable
    // bitmap, and the caller owns the returned handle.
    return static_cast<HBITMAP>(LoadImageA(nullptr, project.aboutPicturePath.c_str(), IMAGE_BITMAP,
                                           0, 0, LR_LOADFROMFILE | LR_CREATEDIBSECTION));
}

void RemoveInstanceFolder(ProjectData& project) {
    // Extracted movies go first, then the unlock, then the folder tree; an empty instanceFolder
    // skips only the last step.
    DeleteEmbeddedMovies(project.movies);
    UnlockInstanceFolder();
    if (!project.instanceFolder.empty()) RemoveFolderTree(project.instanceFolder);
}

std::string MessageTitle(const ProjectData& project) {
    // A caption counts when its first byte is non-zero; otherwise the product name is used, then
    // the executable's name without extension.
    if (project.settings.appearance.caption[0]) return project.settings.appearance.caption;
    if (!project.settings.version.productName.empty()) return project.settings.version.productName;
    return ApplicationName(project.exePath);
}

}  // namespace kelpo
