#include "runner/ActionRunner.h"

#include "runner/ChildProcess.h"
#include "runner/Descriptor.h"
#include "runner/KeeperHandshake.h"
#include "runner/RequestFolder.h"
#include "runner/RunGate.h"
#include "runner/RunProgress.h"
#include "runner/Utf8Decoder.h"

#include <QJsonDocument>
#include <algorithm>
#include <cerrno>
#include <optional>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// A run's output as text, decoded as it is read, so a long output is never
// held as bytes and as text at once; past KeeperHandshake::outputLimit bytes
// it is only counted.
class KeptOutput
{
public:
    explicit KeptOutput(RunProgress *progress) : m_progress(progress) {}

    void take(QByteArrayView piece)
    {
        const qsizetype room = KeeperHandshake::outputLimit - m_kept;
        const qsizetype kept = std::min(room, piece.size());
        if (kept > 0) {
            m_decoder.feed(piece.first(kept));
            m_kept += kept;
            tellProgress();
        }
        m_leftOut += piece.size() - kept;
    }

    // The text kept, verbatim, and how many bytes were left out, counting
    // what the keeper left out for the app.
    QString finish(qint64 leftOutByKeeper, qint64 &leftOut)
    {
        m_leftOut += leftOutByKeeper;
        // A character the limit cut in two is left out whole rather than
        // shown as a replacement character.
        if (m_leftOut > 0)
            m_leftOut += m_decoder.dropIncomplete();
        leftOut = m_leftOut;
        return m_decoder.finish();
    }

private:
    // The last line printed so far, found in the last few thousand
    // characters only, so neither a flood of small pieces nor one endless
    // line costs more than a little per piece read. Every piece tells it,
    // so the line shown is never one the command has printed past.
    void tellProgress()
    {
        if (!m_progress)
            return;
        const QString &text = m_decoder.text();
        qsizetype end = text.size();
        const qsizetype floor = std::max<qsizetype>(0, end - 4 * RunProgress::longestLine);
        while (end > floor && (text.at(end - 1) == u'\n' || text.at(end - 1) == u'\r'))
            --end;
        qsizetype start = end;
        while (start > floor && text.at(start - 1) != u'\n' && text.at(start - 1) != u'\r')
            --start;
        start = std::max(start, end - RunProgress::longestLine);
        m_progress->setLatestLine(text.sliced(start, end - start));
    }

    Utf8Decoder m_decoder;
    qsizetype m_kept = 0;
    qint64 m_leftOut = 0;
    RunProgress *m_progress;
};

// What the keeper reported, read once it has exited; nothing when it wrote
// no report, as when it was killed.
std::optional<KeeperHandshake::Report> keeperReport(int pipe)
{
    std::string text;
    char buffer[64];
    ssize_t count = 0;
    while ((count = Descriptor::readSome(pipe, buffer, sizeof buffer)) > 0) {
        if (text.size() < 256)
            text.append(buffer, std::size_t(count));
    }
    return KeeperHandshake::decode(text);
}

RunOutcome notStarted(const QString &why)
{
    return {why, RunOutcome::Ending::NotStarted, 0, 0, false};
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

RunOutcome ActionRunner::run(const QJsonObject &request, const ServerProgram &program,
                             const Elevation &elevation, const QString &keeper,
                             const QString &temporaryDirectory, RunGate &gate,
                             RunProgress *progress)
{
    RequestFolder folder(temporaryDirectory);
    if (!folder.error().isEmpty())
        return notStarted(folder.error());
    const QByteArray json = QJsonDocument(request).toJson(QJsonDocument::Compact);
    const QStringList command =
        elevation.command(program.node(), program.manageScript(), folder.requestPath());
    Descriptor report;
    Descriptor reportWriteEnd;
    if (!Descriptor::makePipe(report, reportWriteEnd))
        return notStarted(tr("Could not start %1: %2").arg(keeper, qt_error_string(errno)));

    // From the moment the folder exists until the keeper holds it, the gate
    // keeps the app from quitting; from then on the keeper removes it.
    std::optional<ChildProcess> child;
    QString failure;
    const bool open = gate.pass([&] {
        if (!folder.create(json)) {
            failure = folder.error();
            return;
        }
        // The keeper finds them at the places KeeperHandshake names.
        child.emplace(ChildProcess::start(
            QStringList{keeper, folder.name()} + command,
            {ChildProcess::ErrorStream::SameAsOutput,
             std::nullopt,
             {folder.temporaryDescriptor(), folder.folderDescriptor(), reportWriteEnd.get()}}));
        if (!child->started()) {
            folder.remove();
            failure = child->error();
        }
    });
    // Only the keeper may hold the report's write end now, or its end never comes.
    reportWriteEnd.reset();
    if (!open)
        return notStarted(tr("Did not run: the app is quitting."));
    if (!failure.isEmpty())
        return notStarted(failure);
    return seeThrough(*child, report.get(), folder, elevation, command.constFirst(), progress);
}

RunOutcome ActionRunner::seeThrough(ChildProcess &keeper, int reportPipe, RequestFolder &folder,
                                    const Elevation &elevation, const QString &commandName,
                                    RunProgress *progress)
{
    KeptOutput output(progress);
    keeper.read([&output](QByteArrayView piece) { output.take(piece); });
    keeper.wait();
    const std::optional<KeeperHandshake::Report> report = keeperReport(reportPipe);
    if (report && report->kind == KeeperHandshake::Report::Kind::StartFailed) {
        return notStarted(
            tr("Could not start %1: %2").arg(commandName, qt_error_string(report->error)));
    }

    RunOutcome outcome;
    outcome.text = output.finish(report ? report->leftOut : 0, outcome.bytesLeftOut);
    if (!report) {
        // The keeper is gone: nobody else will remove the request folder. A
        // command that outlived it has a copy of its own (the installed
        // launcher makes one), or was ended with it.
        folder.remove();
        outcome.ending = RunOutcome::Ending::KeeperDied;
        return outcome;
    }
    outcome.lateOutputDropped = report->lateOutputDropped;
    const int status = report->waitStatus;
    if (WIFSIGNALED(status)) {
        outcome.ending = RunOutcome::Ending::Signalled;
        outcome.code = WTERMSIG(status);
    } else {
        outcome.ending = RunOutcome::Ending::Exited;
        outcome.code = WIFEXITED(status) ? WEXITSTATUS(status) : 0;
        if (const auto refused = elevation.refusal(outcome.code, outcome.text))
            outcome.ending = *refused;
    }
    return outcome;
}
