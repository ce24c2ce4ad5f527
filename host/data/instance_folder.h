// The instance folder: a fresh folder per run, named by a GUID, inside the
// temporary folder (TMP, else TEMP, else the Windows directory). Everything
// the projector extracts goes into it; it is removed at exit.
#pragma once

#include <string>

namespace kelpo {

// The folder path for a run: the first usable base (not empty, at most 259
// characters), a backslash when the base does not end in one (a trailing
// slash becomes a backslash), the GUID text and a final backslash.
std::string ComposeInstanceFolder(const std::string& tmp, const std::string& temp,
                                  const std::string& windowsFolder, const std::string& guidText);
// The folder instance folders are made in, with its final backslash.
std::string InstanceFolderBase(const std::string& tmp, const std::string& temp,
                               const std::string& windowsFolder);

// Whether a folder name has the form of an instance folder's: a GUID in its
// registry text form, "{8-4-4-4-12}" in hexadecimal digits.
bool IsInstanceFolderName(const std::string& name);

// The file every running projector keeps open, undeletable, in its instance
// folder: a folder whose lock file can be deleted belongs to a projector
// that no longer runs.
constexpr char kInstanceLockName[] = "~kelpo-instance.lock";

#ifdef _WIN32
// Composes the folder from the environment and a new GUID, creates it and
// locks it for this process; "" when it cannot be created.
std::string CreateInstanceFolder();
// Lets go of this process's lock, so that the folder can be removed.
void UnlockInstanceFolder();
// Removes the instance folders left behind by projectors that no longer run
// (killed, or crashed): those whose lock file can be deleted. Folders of
// running projectors, and folders without a lock file (another program's,
// or a projector's that is being set up), are never touched. Returns how
// many were removed.
int RemoveStaleInstanceFolders();
#endif

}  // namespace kelpo
