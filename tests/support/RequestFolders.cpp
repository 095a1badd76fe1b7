/*
 * Recognises the runner's request folders in a temporary folder by name alone, through
 * RequestFolder::isName, either for one file path or for each listed entry.
 */
#include "RequestFolders.h"

#include "runner/RequestFolder.h"

#include <QDir>

bool RequestFolders::holdsRequestFile(const QString &path, const QString &temporary)
{
    const QString prefix = temporary + u'/';
    const QString suffix = u'/' + QLatin1StringView(RequestFolder::fileName);
    if (!path.startsWith(prefix) || !path.endsWith(suffix))
        return false;
    // Only the part between prefix and suffix is checked, e.g. "X" for temporary + "/X/" +
    // fileName.
    return RequestFolder::isName(
        QStringView(path).sliced(prefix.size(), path.size() - prefix.size() - suffix.size()));
}

QStringList RequestFolders::in(const QString &temporary)
{
    QStringList folders;
    for (const QString &name :
         QDir(temporary).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)) {
        if (RequestFolder::isName(name))
            folders.append(name);
    }
    return folders;
}
