// Not a test by itself: the Python suites (tests/desktop, tests/wayland) run
// the app against the tests' fake server program through it, so that program
// has one definition, FakeProgram. Given a folder that does not exist yet, it
// makes the program there and answers for it, one JSON line for each line it
// reads; when its input ends it removes the program as a test does, waiting
// for whatever still runs from it, and exits 0 only if the folder is gone.
//
// Each line read is a JSON array, a command and its arguments:
//   ["manage", SH]                 the management script
//   ["server", SH]                 the server script
//   ["hold-manage", OUTPUT, FIRST] a management script held until "release"
//   ["release"]
//   ["calls", SCRIPT]              the recorded calls of manage.mjs or tarnwick.mjs
//   ["held-effects"]               the requests that held scripts copied
//   ["held-was-terminated"]
// Each answer is {"value": …}, or {"error": TEXT} for a command it does not
// know. The first line it writes, {"value": FOLDER}, says the program is made.
#include "FakeProgram.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cstdio>
#include <iostream>
#include <string>

namespace {

void answer(const QJsonObject &object)
{
    std::fputs(QJsonDocument(object).toJson(QJsonDocument::Compact).constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

QJsonArray strings(const QStringList &list)
{
    return QJsonArray::fromStringList(list);
}

QJsonValue calls(const FakeProgram &program, const QString &script)
{
    QJsonArray found;
    for (const FakeProgram::Call &call : program.recordedCalls(script)) {
        found.append(QJsonObject{
            {QStringLiteral("arguments"), strings(call.arguments)},
            {QStringLiteral("environment"), strings(call.environment)},
            {QStringLiteral("user"), call.user},
            {QStringLiteral("request"), call.request.isNull()
                                            ? QJsonValue(QJsonValue::Null)
                                            : QJsonValue(QString::fromUtf8(call.request))},
            {QStringLiteral("request_folder_mode"), call.requestFolderMode},
            {QStringLiteral("stray_descriptors"), strings(call.strayDescriptors)},
        });
    }
    return found;
}

QJsonValue heldEffects(const FakeProgram &program)
{
    QJsonArray effects;
    for (const QByteArray &effect : program.heldEffects())
        effects.append(QString::fromUtf8(effect));
    return effects;
}

// Carries out one command; an error text when it is not one.
QJsonObject carryOut(FakeProgram &program, const QJsonArray &command)
{
    const QString name = command.at(0).toString();
    const auto text = [&](int at) { return command.at(at).toString().toUtf8(); };
    QJsonValue value = true;
    if (name == u"manage" && command.size() == 2)
        program.setManageScript(text(1));
    else if (name == u"server" && command.size() == 2)
        program.setServerScript(text(1));
    else if (name == u"hold-manage" && command.size() == 3)
        program.holdManageScript(text(1), text(2));
    else if (name == u"release" && command.size() == 1)
        value = program.release();
    else if (name == u"calls" && command.size() == 2)
        value = calls(program, command.at(1).toString());
    else if (name == u"held-effects" && command.size() == 1)
        value = heldEffects(program);
    else if (name == u"held-was-terminated" && command.size() == 1)
        value = program.heldWasTerminated();
    else
        return {{QStringLiteral("error"),
                 QStringLiteral("no such command: ") +
                     QString::fromUtf8(QJsonDocument(command).toJson(QJsonDocument::Compact))}};
    return {{QStringLiteral("value"), value}};
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 2) {
        std::fputs("usage: tarnwick-fake-program FOLDER\n", stderr);
        return 2;
    }
    const QString folder = arguments.at(1);
    {
        FakeProgram program(FakeProgram::Exactly{folder});
        if (!program.isValid())
            return 1;
        answer({{QStringLiteral("value"), program.directory()}});
        std::string line;
        while (std::getline(std::cin, line)) {
            QJsonParseError error;
            const QJsonDocument command =
                QJsonDocument::fromJson(QByteArray::fromStdString(line), &error);
            if (!command.isArray() || command.array().isEmpty())
                answer({{QStringLiteral("error"),
                         QStringLiteral("not a JSON array: ") + error.errorString()}});
            else
                answer(carryOut(program, command.array()));
        }
    }
    if (QFileInfo::exists(folder)) {
        std::fprintf(stderr, "tarnwick-fake-program: %s is left in place\n", qPrintable(folder));
        return 1;
    }
    return 0;
}
