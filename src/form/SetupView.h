#pragma once

#include "catalogue/LocalAddress.h"
#include "catalogue/Operation.h"
#include "form/PathChooser.h"

#include <QElapsedTimer>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <memory>
#include <optional>

class Cancellation;
class QTimer;
class RunProgress;
struct RunOutcome;
struct SetupServices;

// The state of one form window: the catalogue, the form on screen, its field
// values, the discovered addresses, the result text and the busy and confirm
// flags, with the operations on them. It is the only thing the window draws
// from; every change emits a signal naming what changed, so the window can
// update just that. Lives and is used on the GUI thread only. What it runs
// things with (SetupServices) stays behind a pointer to a type declared
// here only, so the window, which draws it, never sees the runner.
class SetupView : public QObject
{
    Q_OBJECT

public:
    SetupView(QList<Operation> tasks, std::shared_ptr<const SetupServices> services,
              QObject *parent = nullptr);
    ~SetupView() override;

    const QList<Operation> &tasks() const { return m_tasks; }
    const QList<LocalAddress> &addresses() const { return m_addresses; }
    const QString &selected() const { return m_selected; }
    const QMap<QString, QString> &values() const { return m_values; }
    const QString &result() const { return m_result; }
    bool busy() const { return m_busy; }
    // Beside the result: while a run is under way, how long it has run; once
    // it has ended, how it ended, in plain words. Empty before a run.
    const QString &status() const { return m_status; }
    // The latest line the run under way printed; empty once it has ended.
    const QString &latestLine() const { return m_latestLine; }
    bool confirm() const { return m_confirm; }

    // The form on screen: the first form whose id is selected, else the first form.
    const Operation &task() const;

    void setSelected(const QString &id);
    void setConfirm(bool confirm);
    void setAddresses(const QList<LocalAddress> &addresses);

    // Seeds the values of the form on screen from its rows' defaults.
    void reset();
    QString fieldValue(const QString &key) const;
    void setFieldValue(const QString &key, const QString &value);
    // Fills "origin" and "bind" for the two network forms when exactly one
    // suitable address is known and no origin is set.
    void prefill();
    // Takes a discovered address for the form: its origin, then its bind.
    void chooseAddress(const LocalAddress &address);

    // Starts the selected action with administrator rights in the background.
    void perform();
    // Starts listing the machine's network addresses in the background; a
    // listing still under way when the view goes is ended.
    void discoverAddresses();
    // The personal invitation line of the result, when it has one.
    const std::optional<QString> &invitation() const { return m_invitation; }
    // Where that line starts in the result; the result's length without one.
    qsizetype invitationStart() const { return m_invitationStart; }
    // Whether the invitation of the result has been copied; each new result
    // starts uncopied. The server keeps no copy an invitation could be
    // shown from again, so one that was not copied is not given up silently.
    bool invitationCopied() const { return m_invitationCopied; }
    void setInvitationCopied();
    // Lets the user pick a path for a path row and stores it under the row's key.
    void browse(const QStringList &row, bool save);

    // How a run that took milliseconds ended, in plain words.
    static QString endingText(const RunOutcome &outcome, qint64 milliseconds);

    // Whether the run button asks before running this action.
    static bool needsConfirmation(const QString &id);
    QString confirmationMessage() const;

    // The window's file dialog, or a test's answer.
    void setChooser(std::shared_ptr<PathChooser> chooser);

Q_SIGNALS:
    void addressesChanged();
    void selectedChanged();
    // values was replaced as a whole.
    void valuesReset();
    // One key of values was added or given another text.
    void valueChanged(const QString &key);
    void resultChanged();
    void busyChanged();
    // status or latestLine changed; while a run is under way, a few times a
    // second at most.
    void statusChanged();
    void confirmChanged();

private:
    void setResult(const QString &result);
    void setBusy(bool busy);
    void setStatus(const QString &status, const QString &latestLine);
    void showProgress();

    const QList<Operation> m_tasks;
    const std::shared_ptr<const SetupServices> m_services;
    QList<LocalAddress> m_addresses;
    QString m_selected;
    QMap<QString, QString> m_values;
    QString m_result;
    bool m_busy = false;
    bool m_confirm = false;
    std::optional<QString> m_invitation;
    qsizetype m_invitationStart = 0;
    bool m_invitationCopied = false;

    std::shared_ptr<PathChooser> m_chooser;
    // Ends this view's discoveries under way; made with the first one.
    std::shared_ptr<Cancellation> m_discoveries;
    // The run under way: its latest line, its clock, and what looks at both.
    std::shared_ptr<RunProgress> m_progress;
    QElapsedTimer m_runClock;
    QTimer *m_progressTimer = nullptr;
    QString m_status;
    QString m_latestLine;
};
