#pragma once

#include "runner/Descriptor.h"

#include <cstddef>
#include <string>
#include <sys/stat.h>
#include <sys/types.h>

// A run's request folder, made, filled and removed through descriptors only.
// Other users may share the temporary folder it lies in; working from the
// folder's own descriptor means a link or folder swapped in under its name is
// never followed, so nothing outside what the run made is changed or removed.
// Plain POSIX and no Qt: the run keeper and the launcher use it as well.
namespace PrivateFolder {

// Why a folder is no place for request folders: someone other than its owner
// and root could rename or replace entries in it.
enum class Exposure
{
    None,
    // Group or others may write into it, and the sticky bit does not stop
    // them from renaming entries they do not own.
    SharedWithoutSticky,
    // Someone else owns it, so they could rename what is in it at will.
    OwnedByOther
};

// How exposed the folder with this status is, for a process running as user.
Exposure exposure(const struct stat &status, uid_t user);

// A folder opened by openTrusted, or why it was not.
struct Trusted
{
    // The folder, open for use as the folder of openat, mkdirat and the
    // like, and for fstat (close-on-exec); closed when it was not opened.
    Descriptor folder;
    // The errno when the path could not be resolved or opened.
    int error = 0;
    // The first folder on the way that someone else could change, and how.
    Exposure exposure = Exposure::None;
    std::string exposedFolder;
};

// Opens the folder at path, which may be reached through links, for a
// process running as user: every folder from the root down to it, itself
// included, must be root's or the user's, and not open to others' renames.
// Otherwise someone else could swap a folder on the way, and what was checked
// there would no longer be what is used. The path is resolved once, then
// walked one folder at a time without following a link, so what is opened is
// what was checked.
Trusted openTrusted(const std::string &path, uid_t user);

// Makes the folder name in the folder open at parent, exactly 0700 whatever
// the umask, and returns a descriptor of it (close-on-exec); or -errno. What
// was already there under that name is left alone.
int make(int parent, const char *name);

// Writes a new file name into the folder open at folder, owner read and
// write only; 0, or errno. Fails with EEXIST rather than follow or replace
// anything already there.
int writeNew(int folder, const char *name, const void *data, std::size_t size);

// Removes the folder open at folder, found as name in the folder open at
// parent, with everything in it; links inside are removed, never followed.
// When name no longer leads to that very folder, only its content goes.
void remove(int parent, const char *name, int folder);

} // namespace PrivateFolder
