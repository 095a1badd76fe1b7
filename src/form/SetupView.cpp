/*
 * Keeps one form window's state and turns the user's requests into background work. reset() seeds
 * field values from the selected form's rows, setFieldValue changes them one key at a time, and
 * prefill fills the address fields when discovery leaves exactly one suitable address. perform()
 * hands a snapshot of the selected id and values to the action runner on another thread, while a
 * timer polls the run's progress four times a second. The finishing callback sets the ending
 * status, the result and the busy flag back on this object. Each setter emits its signal only when
 * the value really changes.
 */
#include "form/SetupView.h"

#include "catalogue/FieldRow.h"
#include "form/SetupServices.h"
#include "runner/ActionRunner.h"
#include "runner/AddressDiscovery.h"
#include "runner/BackgroundJob.h"
#include "runner/Cancellation.h"
#include "runner/Invitation.h"
#include "runner/RunOutcome.h"
#include "runner/RunProgress.h"

#include <QDir>
#include <QLocale>
#include <QTimer>
#include <cstring>
#include <utility>

// m_selected may read m_tasks here because m_tasks is declared first and is already filled; an
// empty catalogue falls back to the setup-lan id.
SetupView::SetupView(QList<Operation> tasks, std::shared_ptr<const SetupServices> services,
                     QObject *parent)
    : QObject(parent), m_tasks(std::move(tasks)), m_services(std::move(services)),
      m_selected(m_tasks.isEmpty() ? QStringLiteral("setup-lan") : m_tasks.constFirst().id)
{}

SetupView::~SetupView()
{
    // Nobody would see the listing: its hand-back goes with the view.
    if (m_discoveries)
        m_discoveries->cancel();
}

const Operation &SetupView::task() const
{
    for (const Operation &operation : m_tasks) {
        if (operation.id == m_selected)
            return operation;
    }
    if (!m_tasks.isEmpty())
        return m_tasks.constFirst();
    // A form view is only made for a non-empty catalogue; this keeps a
    // mistaken caller from crashing.
    static const Operation none;
    return none;
}

void SetupView::setSelected(const QString &id)
{
    if (id == m_selected)
        return;
    m_selected = id;
    Q_EMIT selectedChanged();
}

void SetupView::setConfirm(bool confirm)
{
    if (confirm == m_confirm)
        return;
    m_confirm = confirm;
    Q_EMIT confirmChanged();
}

void SetupView::setAddresses(const QList<LocalAddress> &addresses)
{
    if (addresses == m_addresses)
        return;
    m_addresses = addresses;
    Q_EMIT addressesChanged();
}

void SetupView::reset()
{
    // The map is built anew, so keys of a form shown earlier are dropped. A key repeated across
    // rows keeps the last row's default, since insert replaces.
    QMap<QString, QString> seeded;
    for (const QStringList &texts : task().fields) {
        const FieldRow row(texts);
        seeded.insert(row.key(), row.defaultValue());
    }
    if (seeded != m_values) {
        m_values = std::move(seeded);
        Q_EMIT valuesReset();
    }
    // prefill runs after the defaults are in, so a non-empty default origin is never overridden.
    // Result and status are cleared so the new form shows no earlier run.
    prefill();
    setResult(QString());
    setStatus(QString(), QString());
}

QString SetupView::fieldValue(const QString &key) const
{
    return m_values.value(key);
}

void SetupView::setFieldValue(const QString &key, const QString &value)
{
    // A key that is absent so far counts as a change even when the new value is empty.
    const auto existing = m_values.constFind(key);
    if (existing != m_values.constEnd() && *existing == value)
        return;
    m_values.insert(key, value);
    Q_EMIT valueChanged(key);
}

void SetupView::prefill()
{
    // Binds written with a colon are set aside while any other address remains. For example, of
    // three addresses where two binds contain a colon, the third is the lone candidate.
    QList<LocalAddress> candidates;
    for (const LocalAddress &address : std::as_const(m_addresses)) {
        if (!address.bind.contains(u':'))
            candidates.append(address);
    }
    if (candidates.isEmpty())
        candidates = m_addresses;

    // Only the two network forms are prefilled; every other form returns here untouched.
    if (m_selected != u"setup-lan" && m_selected != u"configure-lan")
        return;
    if (!fieldValue(QStringLiteral("origin")).isEmpty())
        return;
    // Two or more candidates leave the choice to the user, and none leaves nothing to choose.
    if (candidates.size() != 1)
        return;
    chooseAddress(candidates.constFirst());
}

void SetupView::chooseAddress(const LocalAddress &address)
{
    // Each of the two fields emits its own valueChanged, origin first.
    setFieldValue(QStringLiteral("origin"), address.origin);
    setFieldValue(QStringLiteral("bind"), address.bind);
}

namespace {

// A run's length as a person reads it: minutes and seconds, 0:07, 12:30.
QString duration(qint64 milliseconds)
{
    // Seconds are truncated and minutes are not capped: 61999 ms shows 1:01, and 3725000 ms shows
    // 62:05.
    const qint64 seconds = milliseconds / 1000;
    return QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

} // namespace

QString SetupView::endingText(const RunOutcome &outcome, qint64 milliseconds)
{
    const QString took = duration(milliseconds);
    QString text;
    switch (outcome.ending) {
    case RunOutcome::Ending::NotStarted:
        text = tr("Nothing ran.");
        break;
    case RunOutcome::Ending::Exited:
        text = outcome.code == 0
                   ? tr("Finished in %1.").arg(took)
                   : tr("Ended with exit status %1 after %2.").arg(outcome.code).arg(took);
        break;
    case RunOutcome::Ending::Signalled:
        text = tr("Ended by signal %1 (%2) after %3.")
                   .arg(outcome.code)
                   .arg(QString::fromLocal8Bit(::strsignal(outcome.code)), took);
        break;
    case RunOutcome::Ending::KeeperDied:
        text = tr("Cut short after %1: the program that saw the action through ended "
                  "unexpectedly, so the rest of the output is not shown.")
                   .arg(took);
        break;
    case RunOutcome::Ending::AuthenticationCancelled:
        text = tr("Authentication was cancelled; nothing ran.");
        break;
    case RunOutcome::Ending::AuthenticationRefused:
        text = tr("Authentication failed or was refused; nothing ran.");
        break;
    case RunOutcome::Ending::NoAuthenticationAgent:
        text = tr("Nothing ran: no authentication agent was there to ask for the password. Run "
                  "the app in a desktop session, or start a polkit authentication agent, and "
                  "try again.");
        break;
    case RunOutcome::Ending::LauncherRefused:
        text = tr("The launcher refused the request; nothing ran. Its reason is in the output.");
        break;
    }
    // The MiB figure is a whole number, because the runner's limit is divided as an integer.
    if (outcome.bytesLeftOut > 0) {
        text += u' ' + tr("Cut short: only the first %1 MiB of output are shown; %2 more bytes "
                          "were left out.")
                           .arg(ActionRunner::outputLimit / (1024 * 1024))
                           .arg(QLocale().toString(outcome.bytesLeftOut));
    }
    if (outcome.lateOutputDropped) {
        text += u' ' + tr("Something the action started went on printing after it ended; what "
                          "it printed more than %1 seconds later is not shown.")
                           .arg(KeeperHandshake::lingerMilliseconds / 1000);
    }
    return text;
}

void SetupView::perform()
{
    // The request is built by value when the run starts, so edits made while it runs do not reach
    // it.
    const QJsonObject request = ActionRunner::request(m_selected, m_values);
    setBusy(true);
    setResult(QStringLiteral("Working\u2026"));
    // Each run gets a fresh progress object. The finishing callback compares its own pointer with
    // m_progress to tell whether a newer run has started since.
    m_progress = std::make_shared<RunProgress>();
    m_runClock.start();
    // The timer is made once, owned by this view, and reused by every later run.
    if (!m_progressTimer) {
        m_progressTimer = new QTimer(this);
        m_progressTimer->setInterval(250);
        connect(m_progressTimer, &QTimer::timeout, this, &SetupView::showProgress);
    }
    m_progressTimer->start();
    // Called at once so the status reads Running for 0:00 without waiting for the first tick.
    showProgress();

    BackgroundJob::start(
        this, QThread::NormalPriority,
        [request, services = m_services, temporary = QDir::tempPath(), progress = m_progress] {
            return ActionRunner::run(request, services->program, *services->elevation,
                                     services->keeper, temporary, *services->gate, progress.get());
        },
        [this, progress = m_progress](RunOutcome outcome) {
            // Only the latest run's clock and status are this view's.
            if (progress == m_progress) {
                m_progressTimer->stop();
                setStatus(endingText(outcome, m_runClock.elapsed()), QString());
            }
            // Result and busy are set for any run that finishes, an older one included; only the
            // clock and status are limited to the latest run.
            setResult(outcome.text);
            setBusy(false);
        });
}

void SetupView::showProgress()
{
    // With no new line since the last tick, the line already shown is kept.
    const std::optional<QString> line = m_progress ? m_progress->takeLatestLine() : std::nullopt;
    setStatus(tr("Running for %1").arg(duration(m_runClock.elapsed())),
              line ? *line : m_latestLine);
}

void SetupView::setStatus(const QString &status, const QString &latestLine)
{
    // Both texts are compared together, so a tick that changes neither emits nothing.
    if (status == m_status && latestLine == m_latestLine)
        return;
    m_status = status;
    m_latestLine = latestLine;
    Q_EMIT statusChanged();
}

void SetupView::discoverAddresses()
{
    // One Cancellation serves every discovery of this view, so the destructor's single cancel ends
    // them all.
    if (!m_discoveries)
        m_discoveries = std::make_shared<Cancellation>();
    BackgroundJob::start(
        this, QThread::LowPriority,
        [program = m_services->program, cancellation = m_discoveries] {
            return AddressDiscovery::run(program, *cancellation);
        },
        [this](std::optional<QList<LocalAddress>> listing) {
            // An empty optional means no listing came back, and the known addresses stay as they
            // were.
            if (!listing)
                return;
            setAddresses(*listing);
            prefill();
        });
}

void SetupView::setInvitationCopied()
{
    m_invitationCopied = true;
}

void SetupView::browse(const QStringList &texts, bool save)
{
    // The window passes whole path rows; a shorter row has no kind to go by.
    if (!m_chooser || texts.size() < 3)
        return;
    const FieldRow row(texts);
    // Saving takes precedence; otherwise the row says whether a folder or a file is opened.
    const PathChooser::Mode mode = save                ? PathChooser::Mode::Save
                                   : row.picksFolder() ? PathChooser::Mode::OpenFolder
                                                       : PathChooser::Mode::OpenFile;
    // A dismissed dialog gives nothing and leaves the value as it was.
    if (const auto path = m_chooser->choose(mode, row.label()))
        setFieldValue(row.key(), *path);
}

bool SetupView::needsConfirmation(const QString &id)
{
    // Every revoke- action asks first, and so does reinstate-person; for example, revoke-device
    // asks and reinstate-device does not.
    return id.startsWith(u"revoke-") || id == u"reinstate-person";
}

QString SetupView::confirmationMessage() const
{
    // For any other action the message is just the id field, which is empty when unset.
    if (m_selected != u"reinstate-person")
        return fieldValue(QStringLiteral("id"));
    QStringList lines;
    // Keys missing from the map are skipped rather than shown as empty lines.
    for (const QString &key :
         {QStringLiteral("id"), QStringLiteral("role"), QStringLiteral("buildings")}) {
        const auto value = m_values.constFind(key);
        if (value != m_values.constEnd())
            lines.append(*value);
    }
    return lines.join(u'\n');
}

void SetupView::setChooser(std::shared_ptr<PathChooser> chooser)
{
    m_chooser = std::move(chooser);
}

void SetupView::setResult(const QString &result)
{
    if (result == m_result)
        return;
    m_result = result;
    // Found once for each result: the window asks for it again and again,
    // and an output may be megabytes.
    if (std::optional<Invitation::Found> found = Invitation::locate(m_result)) {
        m_invitation = std::move(found->line);
        m_invitationStart = found->start;
    } else {
        m_invitation.reset();
        // Without an invitation the start is the result's length, so the whole text counts as
        // lying before it.
        m_invitationStart = m_result.size();
    }
    m_invitationCopied = false;
    Q_EMIT resultChanged();
}

void SetupView::setBusy(bool busy)
{
    if (busy == m_busy)
        return;
    m_busy = busy;
    Q_EMIT busyChanged();
}
