/*
 * Reads the checked request file in full, then writes that content to a new file in a fresh
 * mode-0700 folder under /tmp, which the destructor removes again. The parent folder is opened
 * through PrivateFolder and refused when others could rename within it. The new folder is reopened
 * by name without following links, and its owner and mode are checked before anything is written.
 * Any failure leaves an error text and an empty path.
 */
#include "RequestCopy.h"

#include "runner/PrivateFolder.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr char fileName[] = "request.json";

// Reads file to its end, from its start; false with errno on failure, or
// with EFBIG past the largest request.
bool readAll(int file, std::string &content)
{
    // Opened without waiting, in case it was no regular file; it is one.
    if (!Descriptor::setWaiting(file, true))
        return false;
    // pread at a growing offset reads from the file's start, wherever its position was.
    char buffer[65536];
    off_t offset = 0;
    for (;;) {
        const ssize_t count = ::pread(file, buffer, sizeof buffer, offset);
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            return false;
        if (count == 0)
            return true;
        offset += count;
        // The limit is checked before appending, so content never exceeds largest: a file of
        // exactly 64 MiB passes, and one byte more fails with EFBIG.
        if (offset > RequestCopy::largest) {
            errno = EFBIG;
            return false;
        }
        content.append(buffer, std::size_t(count));
    }
}

} // namespace

RequestCopy::RequestCopy(int file)
{
    std::string content;
    if (!readAll(file, content)) {
        m_error = std::string("cannot read it: ") + std::strerror(errno);
        return;
    }

    // Passes user id 0 as the owner to check, where the check of the user's own file passes the
    // asking user's id.
    PrivateFolder::Trusted parent = PrivateFolder::openTrusted(parentFolder, 0);
    if (parent.exposure != PrivateFolder::Exposure::None) {
        m_error = std::string("others could rename or replace what is in the folder ") +
                  parent.exposedFolder + ", where its copy would go";
        return;
    }
    if (!parent.folder.isOpen()) {
        m_error = std::string("cannot open ") + parentFolder + ": " + std::strerror(parent.error);
        return;
    }
    m_parent = std::move(parent.folder);

    // mkdtemp picks a name nobody holds yet and makes the folder 0700.
    std::string folderPath = std::string(parentFolder) + "/tarnwick-setup-request.XXXXXX";
    if (!::mkdtemp(folderPath.data())) {
        m_error = std::string("cannot make a folder for its copy: ") + std::strerror(errno);
        return;
    }
    m_folderName = folderPath.substr(folderPath.rfind('/') + 1);
    // Opened relative to the parent's descriptor with O_NOFOLLOW, so a link put in the folder's
    // place is not followed.
    m_folder.reset(::openat(m_parent.get(), m_folderName.c_str(),
                            O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!m_folder.isOpen()) {
        m_error = std::string("cannot open the folder made for its copy: ") + std::strerror(errno);
        ::unlinkat(m_parent.get(), m_folderName.c_str(), AT_REMOVEDIR);
        return;
    }
    // On this failure the folder is open, so the destructor removes it.
    struct stat status;
    if (::fstat(m_folder.get(), &status) != 0 || status.st_uid != ::geteuid() ||
        (status.st_mode & 07777) != S_IRWXU) {
        m_error = "the folder made for its copy is not root's alone";
        return;
    }
    if (const int error =
            PrivateFolder::writeNew(m_folder.get(), fileName, content.data(), content.size())) {
        m_error = std::string("cannot copy it: ") + std::strerror(error);
        return;
    }
    // The path is set last, so it is non-empty only after the copy was written.
    m_path = folderPath + '/' + fileName;
}

RequestCopy::~RequestCopy()
{
    // Removal needs the opened folder: a failure before that either made nothing or removed the
    // folder itself.
    if (m_folder.isOpen())
        PrivateFolder::remove(m_parent.get(), m_folderName.c_str(), m_folder.get());
}
