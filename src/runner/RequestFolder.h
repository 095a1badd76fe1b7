#pragma once

#include "runner/PrivateFolder.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QString>

// One run's private folder in the temporary folder, holding its request
// file: named with a fresh upper-case UUID, exactly 0700, the file exactly
// 0600. It is made, written and removed through descriptors only, so a
// folder or link swapped in under its name by someone else is never
// followed; and it is made only in a temporary folder that nobody else
// could change on the way from the root, since whoever could would be able
// to put another request in its place while the password is asked for.
class RequestFolder
{
    Q_DECLARE_TR_FUNCTIONS(RequestFolder)

public:
    // Opens the temporary folder for a request folder; error() says why
    // runs cannot be made there.
    explicit RequestFolder(const QString &temporaryDirectory);

    // Why the folder could not be opened, made or written, for a person.
    const QString &error() const { return m_error; }
    const QString &name() const { return m_name; }
    // Whether name is one a request folder is given: a UUID in its
    // upper-case 36-character form.
    static bool isName(QStringView name);
    // The request file's name in its folder.
    static constexpr char fileName[] = "request.json";
    QString requestPath() const;

    // Makes the folder and writes json into its request file; false with
    // error() set, having removed whatever it made.
    bool create(const QByteArray &json);
    // Removes the folder with its content, for a run whose keeper will not.
    void remove();

    // For the keeper, which removes the folder once the command has ended.
    int temporaryDescriptor() const { return m_temporary.folder.get(); }
    int folderDescriptor() const { return m_folder.get(); }

private:
    QString folderPath() const;

    QString m_temporaryDirectory;
    QString m_name;
    QString m_error;
    PrivateFolder::Trusted m_temporary;
    Descriptor m_folder;
};
