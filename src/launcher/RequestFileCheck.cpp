#include "RequestFileCheck.h"

#include "runner/PrivateFolder.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>

namespace {

constexpr char fileName[] = "request.json";

std::string reason(int error)
{
    return std::strerror(error);
}

bool sameFile(const struct stat &one, const struct stat &other)
{
    return one.st_dev == other.st_dev && one.st_ino == other.st_ino;
}

} // namespace

std::string RequestFileCheck::check(const std::string &path, uid_t user, Checked &checked)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos || path.compare(slash + 1, std::string::npos, fileName) != 0)
        return "the request file must be named request.json";
    const std::size_t folderSlash = slash == 0 ? std::string::npos : path.rfind('/', slash - 1);
    if (folderSlash == std::string::npos)
        return "the request file must lie in a request folder";
    const std::string folderName = path.substr(folderSlash + 1, slash - folderSlash - 1);
    if (folderName.empty() || folderName == "." || folderName == "..")
        return "the request file must lie in a request folder";
    const std::string parentPath = folderSlash == 0 ? "/" : path.substr(0, folderSlash);

    // The folders above may be reached through links (a temporary folder
    // often is); the request folder and the file may not. Every folder
    // above must be safe from others, not just the nearest: whoever may
    // rename in a folder higher up can swap the whole branch below it.
    PrivateFolder::Trusted parent = PrivateFolder::openTrusted(parentPath, user);
    if (parent.exposure != PrivateFolder::Exposure::None)
        return "others could rename or replace what is in the folder " + parent.exposedFolder;
    if (!parent.folder.isOpen())
        return "cannot open the folder " + parentPath + ": " + reason(parent.error);

    Descriptor folder(::openat(parent.folder.get(), folderName.c_str(),
                               O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!folder.isOpen()) {
        if (errno == ELOOP || errno == ENOTDIR)
            return "its folder is a link or no folder at all";
        return "cannot open its folder: " + reason(errno);
    }
    struct stat status;
    if (::fstat(folder.get(), &status) != 0)
        return "cannot read its folder: " + reason(errno);
    if (status.st_uid != user)
        return "its folder does not belong to the user who asked";
    if ((status.st_mode & 07777) != S_IRWXU)
        return "its folder is not private to its owner (mode 0700)";

    // Looked at before it is opened, so no device or pipe is ever opened as
    // root; then what was opened is checked again, being what is read.
    struct stat named;
    if (::fstatat(folder.get(), fileName, &named, AT_SYMLINK_NOFOLLOW) != 0)
        return reason(errno);
    if (S_ISLNK(named.st_mode))
        return "it is a link";
    if (!S_ISREG(named.st_mode))
        return "it is not a regular file";
    Descriptor file(::openat(folder.get(), fileName,
                             O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!file.isOpen())
        return errno == ELOOP ? "it is a link" : reason(errno);
    if (::fstat(file.get(), &status) != 0)
        return reason(errno);
    if (!S_ISREG(status.st_mode) || !sameFile(status, named))
        return "it was replaced while it was being checked";
    if (status.st_uid != user)
        return "it does not belong to the user who asked";
    if (status.st_mode & (S_IRWXG | S_IRWXO))
        return "others may read or write it";

    checked.parent = std::move(parent.folder);
    checked.folder = std::move(folder);
    checked.file = std::move(file);
    checked.folderName = folderName;
    return {};
}
