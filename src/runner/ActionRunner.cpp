#include "runner/ActionRunner.h"

#include "runner/ChildProcess.h"
#include "runner/Descriptor.h"
#include "runner/KeeperHandshake.h"
#include "runner/PrivateFolder.h"
#include "runner/RunGate.h"
#include "runner/Utf8Decoder.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QLocale>
#include <QStringDecoder>
#include <QUuid>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A line added after the output, on a line of its own.
void addNote(QString &text, const QString &note)
{
    if (!text.isEmpty() && !text.endsWith(u'\n') && !text.endsWith(u'\r'))
        text += u'\n';
    text += note;
}

// A run's output as text, decoded as it is read, so a long output is never
// held as bytes and as text at once; past KeeperHandshake::outputLimit bytes it
// is only counted.
class KeptOutput
{
public:
    void take(QByteArrayView piece)
    {
        const qsizetype room = KeeperHandshake::outputLimit - m_kept;
        const qsizetype kept = std::min(room, piece.size());
        if (kept > 0) {
            m_decoder.feed(piece.first(kept));
            m_kept += kept;
        }
        m_leftOut += piece.size() - kept;
    }

    // The text kept, verbatim; past the limit, one more line says how much
    // was left out, counting what the keeper left out for the app.
    QString finish(qint64 leftOutByKeeper)
    {
        m_leftOut += leftOutByKeeper;
        // A character the limit cut in two is left out whole rather than
        // shown as a replacement character.
        if (m_leftOut > 0)
            m_leftOut += m_decoder.dropIncomplete();
        QString text = m_decoder.finish();
        if (m_leftOut == 0)
            return text;
        addNote(text, ActionRunner::tr("%1 more bytes of output were left out; only the first "
                                       "16 MiB are shown.")
                          .arg(QLocale().toString(m_leftOut)));
        return text;
    }

private:
    Utf8Decoder m_decoder;
    qsizetype m_kept = 0;
    qint64 m_leftOut = 0;
};

QString folderFailure(const QString &folder, int error)
{
    return ActionRunner::tr("Could not create the request folder %1: %2")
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
    const bool itself = QFile::encodeName(QDir(temporaryDirectory).canonicalPath()) ==
                        QByteArray::fromStdString(temporary.exposedFolder);
    switch (temporary.exposure) {
    case PrivateFolder::Exposure::None:
        return std::nullopt;
    case PrivateFolder::Exposure::SharedWithoutSticky:
        if (itself) {
            return ActionRunner::tr(
                       "Did not run: others could rename or replace what is in the temporary "
                       "folder %1, so the request could be swapped before it runs with "
                       "administrator rights. Set TMPDIR to a folder that only you can write to.")
                .arg(temporaryDirectory);
        }
        return ActionRunner::tr(
                   "Did not run: others could rename or replace what is in the folder %1, above "
                   "the temporary folder %2, so the request could be swapped before it runs with "
                   "administrator rights. Set TMPDIR to a folder of your own that lies only in "
                   "folders that nobody else can write to.")
            .arg(exposed, temporaryDirectory);
    case PrivateFolder::Exposure::OwnedByOther:
        if (itself) {
            return ActionRunner::tr(
                       "Did not run: the temporary folder %1 belongs to another user, who could "
                       "swap the request before it runs with administrator rights. Set TMPDIR to "
                       "a folder of your own.")
                .arg(temporaryDirectory);
        }
        return ActionRunner::tr(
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
    QStringDecoder strict(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString decoded = strict(variable);
    if (strict.hasError() && ::stat(variable.constData(), &status) == 0) {
        return ActionRunner::tr("Could not create the request folder: the name of the temporary "
                                "folder %1 is not valid UTF-8 text. Set TMPDIR to a folder whose "
                                "name is.")
            .arg(decoded);
    }
    return ActionRunner::tr(
               "Could not create the request folder: the temporary folder %1 does not exist")
        .arg(decoded);
}

// What the keeper reported, read once it has exited; nothing when it wrote
// no report, as when it was killed.
std::optional<KeeperHandshake::Report> keeperReport(int pipe)
{
    std::string text;
    char buffer[64];
    for (;;) {
        const ssize_t count = ::read(pipe, buffer, sizeof buffer);
        if (count > 0 && text.size() < 256)
            text.append(buffer, std::size_t(count));
        else if (count == 0 || (count < 0 && errno != EINTR))
            break;
    }
    return KeeperHandshake::decode(text);
}

} // namespace

QJsonObject ActionRunner::request(const QString &action, const QMap<QString, QString> &values)
{
    QJsonObject valueObject;
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        valueObject.insert(it.key(), it.value());
    return {{QStringLiteral("action"), action},
            {QStringLiteral("values"), valueObject},
            {QStringLiteral("format"), QStringLiteral("display")}};
}

QString ActionRunner::run(const QJsonObject &request, const ServerProgram &program,
                          const Elevation &elevation, const QString &keeper,
                          const QString &temporaryDirectory, RunGate &gate)
{
    // QDir::tempPath() is empty when TMPDIR names a folder that does not
    // exist, or one whose name is no text; joining the name to it would make
    // the folder at the root.
    if (temporaryDirectory.isEmpty())
        return missingTemporaryFolder();
    const QString name = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    const QByteArray nameBytes = name.toLatin1();
    const QString folderPath = temporaryDirectory + u'/' + name;
    const QString requestPath = folderPath + QStringLiteral("/request.json");

    const PrivateFolder::Trusted temporary = PrivateFolder::openTrusted(
        QFile::encodeName(temporaryDirectory).toStdString(), ::geteuid());
    if (const std::optional<QString> refusal = exposureRefusal(temporary, temporaryDirectory))
        return *refusal;
    if (!temporary.folder.isOpen())
        return folderFailure(folderPath, temporary.error);

    const QByteArray json = QJsonDocument(request).toJson(QJsonDocument::Compact);
    const QStringList command =
        elevation.command(program.node(), program.manageScript(), requestPath);
    Descriptor report;
    Descriptor reportWriteEnd;
    if (!Descriptor::makePipe(report, reportWriteEnd))
        return tr("Could not start %1: %2").arg(keeper, qt_error_string(errno));

    // From the moment the folder exists until the keeper holds it, the gate
    // keeps the app from quitting; from then on the keeper removes it.
    std::optional<ChildProcess> child;
    Descriptor folder;
    QString failure;
    const bool open = gate.pass([&] {
        const int made = PrivateFolder::make(temporary.folder.get(), nameBytes.constData());
        if (made < 0) {
            failure = folderFailure(folderPath, -made);
            return;
        }
        folder.reset(made);
        if (const int error = PrivateFolder::writeNew(folder.get(), "request.json",
                                                      json.constData(), std::size_t(json.size()))) {
            PrivateFolder::remove(temporary.folder.get(), nameBytes.constData(), folder.get());
            failure = tr("Could not write the request file %1: %2")
                          .arg(requestPath, qt_error_string(error));
            return;
        }
        // The keeper finds them at the places KeeperHandshake names.
        child.emplace(
            ChildProcess::start(QStringList{keeper, name} + command,
                                {ChildProcess::ErrorStream::SameAsOutput,
                                 std::nullopt,
                                 {temporary.folder.get(), folder.get(), reportWriteEnd.get()}}));
        if (!child->started()) {
            PrivateFolder::remove(temporary.folder.get(), nameBytes.constData(), folder.get());
            failure = child->error();
        }
    });
    // Only the keeper may hold the report's write end now, or its end never comes.
    reportWriteEnd.reset();
    if (!open)
        return tr("Did not run: the app is quitting.");
    if (!failure.isEmpty())
        return failure;

    KeptOutput output;
    child->read([&output](QByteArrayView piece) { output.take(piece); });
    child->wait();
    const std::optional<KeeperHandshake::Report> ended = keeperReport(report.get());
    if (ended && ended->kind == KeeperHandshake::Report::Kind::StartFailed)
        return tr("Could not start %1: %2")
            .arg(command.constFirst(), qt_error_string(ended->error));
    QString text = output.finish(ended ? ended->leftOut : 0);
    if (!ended) {
        // The keeper is gone: nobody else will remove the request folder. A
        // command that outlived it has a copy of its own (the installed
        // launcher makes one), or was ended with it.
        PrivateFolder::remove(temporary.folder.get(), nameBytes.constData(), folder.get());
        addNote(text, tr("The output stops here: the program that saw the action through ended "
                         "unexpectedly, so whatever the action printed afterwards is not "
                         "shown."));
    } else if (ended->lateOutputDropped) {
        addNote(text, tr("The action has ended, but something it started went on printing; what "
                         "it printed more than %1 seconds after the action ended is not shown.")
                          .arg(KeeperHandshake::lingerMilliseconds / 1000));
    }
    return text;
}
