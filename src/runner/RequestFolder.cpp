/*
 * Opens the temporary folder once, in the constructor, through PrivateFolder::openTrusted, and
 * turns any reason no request folder can go there into text for a person: TMPDIR missing or not
 * UTF-8, a folder on the way that others could change, or a failed open. create() then makes the
 * upper-case-UUID folder under that descriptor and writes the request file, taking the folder away
 * again if the write fails. Once m_error is set, create() refuses, so every later step relies on
 * the constructor's check. remove() undoes create() for a run that no keeper will clean up.
 */
#include "runner/RequestFolder.h"

#include <QDir>
#include <QFile>
#include <QStringDecoder>
#include <QUuid>
#include <cerrno>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Turns the errno of a failed open, make or write into the message error() shows, naming the
// folder's intended path.
QString folderFailure(const QString &folder, int error)
{
    return RequestFolder::tr("Could not create the request folder %1: %2")
        .arg(folder, qt_error_string(error));
}

// Why runs cannot start in the temporary folder, or nothing when they can.
// Whoever can rename entries of the temporary folder, or of any folder
// above it, could put another request in place of this one while the
// password is asked for.
std::optional<QString> exposureRefusal(const PrivateFolder::Trusted &temporary,
                                       const QString &temporaryDirectory)
{
    const QString exposed = QFile::decodeName(temporary.exposedFolder.c_str());
    // Compared as bytes because exposedFolder is a prefix of realpath's result, and canonicalPath
    // resolves links likewise; equal means the temporary folder itself is exposed, not a folder
    // above it.
    const bool itself = QFile::encodeName(QDir(temporaryDirectory).canonicalPath()) ==
                        QByteArray::fromStdString(temporary.exposedFolder);
    switch (temporary.exposure) {
    case PrivateFolder::Exposure::None:
        return std::nullopt;
    case PrivateFolder::Exposure::SharedWithoutSticky:
        if (itself) {
            return RequestFolder::tr(
                       "Did not run: others could rename or replace what is in the temporary "
                       "folder %1, so the request could be swapped before it runs with "
                       "administrator rights. Set TMPDIR to a folder that only you can write to.")
                .arg(temporaryDirectory);
        }
        return RequestFolder::tr(
                   "Did not run: others could rename or replace what is in the folder %1, above "
                   "the temporary folder %2, so the request could be swapped before it runs with "
                   "administrator rights. Set TMPDIR to a folder of your own that lies only in "
                   "folders that nobody else can write to.")
            .arg(exposed, temporaryDirectory);
    case PrivateFolder::Exposure::OwnedByOther:
        if (itself) {
            return RequestFolder::tr(
                       "Did not run: the temporary folder %1 belongs to another user, who could "
                       "swap the request before it runs with administrator rights. Set TMPDIR to "
                       "a folder of your own.")
                .arg(temporaryDirectory);
        }
        return RequestFolder::tr(
                   "Did not run: the folder %1, above the temporary folder %2, belongs to another "
                   "user, who could swap the request before it runs with administrator rights. "
                   "Set TMPDIR to a folder of your own that lies only in folders that nobody else "
                   "can write to.")
            .arg(exposed, temporaryDirectory);
    }
    return std::nullopt;
}

// Why the temporary folder could not be found, for a person to read.
QString missingTemporaryFolder()
{
    const QByteArray variable = qgetenv("TMPDIR");
    struct stat status;
    // Stateless, so the variable is decoded on its own; hasError then says its bytes are not
    // UTF-8.
    QStringDecoder strict(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString decoded = strict(variable);
    // The name is blamed only when its bytes are not UTF-8 yet stat finds something at them;
    // otherwise the folder is reported missing.
    if (strict.hasError() && ::stat(variable.constData(), &status) == 0) {
        return RequestFolder::tr("Could not create the request folder: the name of the temporary "
                                 "folder %1 is not valid UTF-8 text. Set TMPDIR to a folder whose "
                                 "name is.")
            .arg(decoded);
    }
    return RequestFolder::tr(
               "Could not create the request folder: the temporary folder %1 does not exist")
        .arg(decoded);
}

} // namespace

RequestFolder::RequestFolder(const QString &temporaryDirectory)
    : m_temporaryDirectory(temporaryDirectory),
      m_name(QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper())
{
    // QDir::tempPath() is empty when TMPDIR names a folder that does not
    // exist, or one whose name is no text; joining the name to it would make
    // the folder at the root.
    if (temporaryDirectory.isEmpty()) {
        m_error = missingTemporaryFolder();
        return;
    }
    // The effective user is the one whose folders count as trusted beside root's, and the one
    // make() requires to own the new folder.
    m_temporary = PrivateFolder::openTrusted(QFile::encodeName(temporaryDirectory).toStdString(),
                                             ::geteuid());
    // Exposure goes first: an exposed walk returns with the folder closed and error still 0, so
    // checking isOpen first would report an error string for 0.
    if (const std::optional<QString> refusal = exposureRefusal(m_temporary, temporaryDirectory))
        m_error = *refusal;
    else if (!m_temporary.folder.isOpen())
        m_error = folderFailure(folderPath(), m_temporary.error);
}

bool RequestFolder::isName(QStringView name)
{
    // The length rules out the braced and other forms QUuid::fromString also accepts; the
    // upper-case comparison rules out lower-case hex digits.
    return name.size() == 36 && !QUuid::fromString(name).isNull() &&
           name == name.toString().toUpper();
}

QString RequestFolder::folderPath() const
{
    return m_temporaryDirectory + u'/' + m_name;
}

QString RequestFolder::requestPath() const
{
    return folderPath() + u'/' + QLatin1StringView(fileName);
}

bool RequestFolder::create(const QByteArray &json)
{
    if (!m_error.isEmpty())
        return false;
    // The name holds only the UUID's hex digits and hyphens, so Latin-1 keeps it exactly.
    const QByteArray name = m_name.toLatin1();
    // make() returns a descriptor, or errno negated, hence -made below.
    const int made = PrivateFolder::make(m_temporary.folder.get(), name.constData());
    if (made < 0) {
        m_error = folderFailure(folderPath(), -made);
        return false;
    }
    // Held before writing so that remove() below, which acts only on an open m_folder, can take
    // the folder away if the write fails.
    m_folder.reset(made);
    if (const int error = PrivateFolder::writeNew(m_folder.get(), fileName, json.constData(),
                                                  std::size_t(json.size()))) {
        remove();
        m_error = tr("Could not write the request file %1: %2")
                      .arg(requestPath(), qt_error_string(error));
        return false;
    }
    return true;
}

void RequestFolder::remove()
{
    // Nothing was made when create() failed before make() or never ran; the reset below makes a
    // second call do nothing too.
    if (!m_folder.isOpen())
        return;
    PrivateFolder::remove(m_temporary.folder.get(), m_name.toLatin1().constData(), m_folder.get());
    m_folder.reset();
}
