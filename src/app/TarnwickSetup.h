#pragma once

#include "catalogue/Operation.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QTranslator>
#include <memory>

class MainWindow;
struct Installation;
struct SetupServices;

// The application: reads the shipped catalogue once at start and opens
// windows over it, each with a form state of its own. Runs still under way
// when it quits are left to their keepers, which see them to their end. Its
// own captions and Qt's follow the system locale, from the moment it exists.
class TarnwickSetup : public QObject
{
    Q_OBJECT

public:
    // Reads the installation's catalogue and takes its translations; every
    // window runs things with services (the app's are installation.services()).
    TarnwickSetup(const Installation &installation, std::shared_ptr<const SetupServices> services,
                  QObject *parent = nullptr);
    ~TarnwickSetup() override;

    const QList<Operation> &tasks() const { return m_tasks; }

    MainWindow *openWindow();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void installTranslators(const QString &translations);

    const QList<Operation> m_tasks;
    const std::shared_ptr<const SetupServices> m_services;
    // The windows it opened, deleted when it goes: a signal ends the app
    // without closing them, and they must not outlive it.
    QList<QPointer<MainWindow>> m_windows;
    // Each removes itself from the application when the app object goes.
    QTranslator m_qtTranslator;
    QTranslator m_translator;
};
