/*
 * Tests PrivateFolder's calls that make a 0700 folder and write new files relative to an open
 * parent descriptor, remove such a folder without following links, and judge whether a folder is
 * exposed to other users. init opens the test's temporary folder as m_parent, and make, writeNew
 * and remove take that descriptor plus a bare name. As the comparisons show, make returns a new
 * descriptor or a negative errno, and writeNew returns 0 or a positive errno. exposure is checked
 * on hand-built stat records and openTrusted on real folders and links.
 */
#include "runner/PrivateFolder.h"

#include "Umask.h"
#include "runner/Descriptor.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

class PrivateFolderTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void makesExactlyPrivateFolder_data();
    void makesExactlyPrivateFolder();
    void makeLeavesWhatIsAlreadyThere_data();
    void makeLeavesWhatIsAlreadyThere();
    void writeNewRefusesWhatIsAlreadyThere_data();
    void writeNewRefusesWhatIsAlreadyThere();
    void removeTakesContentWithoutFollowingLinks();
    void removeLeavesWhatWasSwappedIn_data();
    void removeLeavesWhatWasSwappedIn();
    void exposure_data();
    void exposure();
    void openTrustedChecksEveryFolderOnTheWay_data();
    void openTrustedChecksEveryFolderOnTheWay();

private:
    // Owns the folder each test works in; a new one is made by every init.
    std::unique_ptr<QTemporaryDir> m_temporary;
    // Descriptor open on m_temporary's folder, the parent passed to make, writeNew and remove.
    Descriptor m_parent;
};

namespace {

int modeOf(const QString &path)
{
    struct stat status;
    // lstat, so a link reports its own mode rather than its target's.
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0)
        return -1;
    // Permission, setuid, setgid and sticky bits only, e.g. 0700 for a private folder or 01777 for
    // a sticky one; -1 when nothing is at the path.
    return int(status.st_mode & 07777);
}

bool writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    // True only when every byte was written.
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    // Empty when unreadable, so a missing file reads like an empty one.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Plants what the kind names at path; links point at target.
bool plant(const QString &kind, const QString &path, const QString &target)
{
    // Kinds: "folder", "link" to target, "dangling" to target plus ".nowhere", which is never
    // made, and anything else a file holding "planted".
    if (kind == u"folder")
        return QDir().mkdir(path);
    if (kind == u"link")
        return QFile::link(target, path);
    if (kind == u"dangling")
        return QFile::link(target + u".nowhere"_s, path);
    return writeFile(path, "planted");
}

} // namespace

void PrivateFolderTest::init()
{
    m_temporary = std::make_unique<QTemporaryDir>();
    QVERIFY(m_temporary->isValid());
    // O_DIRECTORY makes the open fail unless the path is a folder.
    m_parent.reset(::open(QFile::encodeName(m_temporary->path()).constData(),
                          O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    QVERIFY(m_parent.isOpen());
}

void PrivateFolderTest::makesExactlyPrivateFolder_data()
{
    QTest::addColumn<int>("mask");

    QTest::newRow("umask 000") << 0;
    QTest::newRow("umask 022") << 022;
    QTest::newRow("umask 077") << 077;
    // A umask that takes the owner's own rights must not leave a folder the
    // run cannot write its request into.
    QTest::newRow("umask 277") << 0277;
}

void PrivateFolderTest::makesExactlyPrivateFolder()
{
    QFETCH(int, mask);
    int folder = -1;
    {
        // Umask restores the old mask when the block ends; make is called under each mask, yet the
        // folder must come out 0700 every time.
        const Umask scoped{mode_t(mask)};
        folder = PrivateFolder::make(m_parent.get(), "run");
    }
    // A negative result is minus errno, so -folder gives the error to print.
    QVERIFY2(folder >= 0, qPrintable(qt_error_string(-folder)));
    // Closes the descriptor when the test ends.
    const Descriptor owned(folder);
    QCOMPARE(modeOf(m_temporary->filePath(u"run"_s)), 0700);
    // Close-on-exec keeps the descriptor out of any program started later.
    QCOMPARE(::fcntl(folder, F_GETFD) & FD_CLOEXEC, FD_CLOEXEC);

    {
        const Umask scoped{mode_t(mask)};
        // Last argument is the byte count, 2 for "{}"; 0 means written.
        QCOMPARE(PrivateFolder::writeNew(folder, "request.json", "{}", 2), 0);
    }
    // 0600 whatever the umask was, even 0277.
    QCOMPARE(modeOf(m_temporary->filePath(u"run/request.json"_s)), 0600);
    QCOMPARE(readFile(m_temporary->filePath(u"run/request.json"_s)), QByteArray("{}"));
}

void PrivateFolderTest::makeLeavesWhatIsAlreadyThere_data()
{
    QTest::addColumn<QString>("kind");

    QTest::newRow("folder") << u"folder"_s;
    QTest::newRow("link to a folder") << u"link"_s;
    QTest::newRow("dangling link") << u"dangling"_s;
    QTest::newRow("file") << u"file"_s;
}

void PrivateFolderTest::makeLeavesWhatIsAlreadyThere()
{
    QFETCH(QString, kind);
    const QString path = m_temporary->filePath(u"run"_s);
    const QString target = m_temporary->filePath(u"target"_s);
    QVERIFY(QDir().mkdir(target));
    QCOMPARE(::chmod(QFile::encodeName(target).constData(), 0755), 0);
    QVERIFY(plant(kind, path, target));

    // -EEXIST for each planted kind; nothing already at the name is reused.
    QCOMPARE(PrivateFolder::make(m_parent.get(), "run"), -EEXIST);
    // Nothing was followed or taken over: the link's target keeps its mode,
    // a dangling link's target is not made, and what was there stays.
    QCOMPARE(modeOf(target), 0755);
    QVERIFY(!QFileInfo::exists(target + u".nowhere"_s));
    // A dangling link makes exists() false, so the link check keeps that row passing.
    QVERIFY(QFileInfo(path).isSymLink() || QFileInfo::exists(path));
}

void PrivateFolderTest::writeNewRefusesWhatIsAlreadyThere_data()
{
    QTest::addColumn<QString>("kind");

    QTest::newRow("file") << u"file"_s;
    QTest::newRow("link to a file") << u"link"_s;
    QTest::newRow("dangling link") << u"dangling"_s;
    QTest::newRow("folder") << u"folder"_s;
}

void PrivateFolderTest::writeNewRefusesWhatIsAlreadyThere()
{
    QFETCH(QString, kind);
    const QString path = m_temporary->filePath(u"request.json"_s);
    const QString target = m_temporary->filePath(u"target"_s);
    QVERIFY(writeFile(target, "planted"));
    QVERIFY(plant(kind, path, target));

    // writeNew reports EEXIST as a positive value, unlike make's negative one.
    QCOMPARE(PrivateFolder::writeNew(m_parent.get(), "request.json", "{}", 2), EEXIST);
    // Neither followed nor overwritten.
    QCOMPARE(readFile(target), QByteArray("planted"));
    QVERIFY(!QFileInfo::exists(target + u".nowhere"_s));
    // Only a planted file can be read back at the path itself.
    if (kind == u"file")
        QCOMPARE(readFile(path), QByteArray("planted"));
}

void PrivateFolderTest::removeTakesContentWithoutFollowingLinks()
{
    QTemporaryDir yours;
    QVERIFY(yours.isValid());
    QVERIFY(writeFile(yours.filePath(u"precious"_s), "keep me"));

    // isOpen is false if make returned an error.
    const Descriptor folder(PrivateFolder::make(m_parent.get(), "run"));
    QVERIFY(folder.isOpen());
    const QString run = m_temporary->filePath(u"run"_s);
    QVERIFY(writeFile(run + u"/request.json"_s, "{}"));
    QVERIFY(QDir().mkpath(run + u"/made/by/the/script"_s));
    QVERIFY(writeFile(run + u"/made/by/the/script/notes"_s, "x"));
    // Links inside the folder lead outside it; remove must delete the links, not what they point
    // to.
    QVERIFY(QFile::link(yours.path(), run + u"/link to a folder"_s));
    QVERIFY(QFile::link(yours.filePath(u"precious"_s), run + u"/made/link to a file"_s));

    // remove gets both the name and the folder's open descriptor.
    PrivateFolder::remove(m_parent.get(), "run", folder.get());
    // exists() follows links, so a leftover link is checked for separately.
    QVERIFY(!QFileInfo::exists(run) && !QFileInfo(run).isSymLink());
    QCOMPARE(readFile(yours.filePath(u"precious"_s)), QByteArray("keep me"));
}

void PrivateFolderTest::removeLeavesWhatWasSwappedIn_data()
{
    QTest::addColumn<QString>("kind");

    QTest::newRow("link to a folder of yours") << u"link"_s;
    QTest::newRow("another folder") << u"folder"_s;
}

void PrivateFolderTest::removeLeavesWhatWasSwappedIn()
{
    QFETCH(QString, kind);
    QTemporaryDir yours;
    QVERIFY(yours.isValid());
    QVERIFY(writeFile(yours.filePath(u"precious"_s), "keep me"));

    const Descriptor folder(PrivateFolder::make(m_parent.get(), "run"));
    QVERIFY(folder.isOpen());
    QCOMPARE(PrivateFolder::writeNew(folder.get(), "request.json", "{}", 2), 0);
    // Someone renames the folder away and puts something else in its place.
    QVERIFY(QDir(m_temporary->path()).rename(u"run"_s, u"moved"_s));
    const QString run = m_temporary->filePath(u"run"_s);
    if (kind == u"link") {
        QVERIFY(QFile::link(yours.path(), run));
    } else {
        QVERIFY(QDir().mkdir(run));
        QVERIFY(writeFile(run + u"/theirs"_s, "x"));
    }

    // The descriptor still points at the folder now called "moved", while the name "run" belongs
    // to something else.
    PrivateFolder::remove(m_parent.get(), "run", folder.get());
    // The run's own request went; nothing that took its name was touched.
    QVERIFY(!QFileInfo::exists(m_temporary->filePath(u"moved/request.json"_s)));
    QCOMPARE(readFile(yours.filePath(u"precious"_s)), QByteArray("keep me"));
    if (kind == u"link")
        QVERIFY(QFileInfo(run).isSymLink());
    else
        QCOMPARE(readFile(run + u"/theirs"_s), QByteArray("x"));
}

void PrivateFolderTest::exposure_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("owner");
    QTest::addColumn<int>("user");
    QTest::addColumn<int>("exposure");

    // The enum values are compared as ints.
    const int none = int(PrivateFolder::Exposure::None);
    const int shared = int(PrivateFolder::Exposure::SharedWithoutSticky);
    const int other = int(PrivateFolder::Exposure::OwnedByOther);
    // Rows trace the rule: group or all write without the sticky bit gives SharedWithoutSticky
    // (0770 or 0777); root's 01777 gives None; an owner other than the user and root gives
    // OwnedByOther even at 0700, and as root (user 0) a user's folder counts as another's.
    QTest::newRow("own, private") << 0700 << 1000 << 1000 << none;
    QTest::newRow("own, readable by all") << 0755 << 1000 << 1000 << none;
    QTest::newRow("own, group may write") << 0770 << 1000 << 1000 << shared;
    QTest::newRow("own, all may write") << 0777 << 1000 << 1000 << shared;
    QTest::newRow("root's, all may write, sticky, as /tmp") << 01777 << 0 << 1000 << none;
    QTest::newRow("root's, all may write, not sticky") << 0777 << 0 << 1000 << shared;
    QTest::newRow("root's, read only") << 0755 << 0 << 1000 << none;
    QTest::newRow("another user's, private") << 0700 << 1001 << 1000 << other;
    QTest::newRow("another user's, sticky") << 01777 << 1001 << 1000 << other;
    QTest::newRow("a user's, as root") << 0700 << 1000 << 0 << other;
}

void PrivateFolderTest::exposure()
{
    QFETCH(int, mode);
    QFETCH(int, owner);
    QFETCH(int, user);
    QFETCH(int, exposure);
    // Zero-initialised; only mode and owner are filled in.
    struct stat status = {};
    // S_IFDIR marks the record as a folder.
    status.st_mode = S_IFDIR | mode_t(mode);
    status.st_uid = uid_t(owner);
    QCOMPARE(int(PrivateFolder::exposure(status, uid_t(user))), exposure);
}

void PrivateFolderTest::openTrustedChecksEveryFolderOnTheWay_data()
{
    // Folders under the test's own: "open" may be written by all, not
    // sticky; "safe" is the owner's alone; "link" leads to another folder.
    QTest::addColumn<QStringList>("folders");
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("opened");
    QTest::addColumn<QString>("exposed");

    QTest::newRow("the owner's alone")
        << QStringList{u"safe"_s, u"safe/inner"_s} << QString() << u"safe/inner"_s << QString();
    QTest::newRow("itself exposed")
        << QStringList{u"open"_s} << QString() << u"open"_s << u"open"_s;
    QTest::newRow("a folder above exposed")
        << QStringList{u"open"_s, u"open/inner"_s} << QString() << u"open/inner"_s << u"open"_s;
    // A link is resolved first; what counts is where it leads.
    QTest::newRow("reached through a link")
        << QStringList{u"safe"_s, u"safe/inner"_s} << u"safe/inner"_s << u"link"_s << QString();
    QTest::newRow("a link into an exposed folder")
        << QStringList{u"open"_s, u"open/inner"_s} << u"open/inner"_s << u"link"_s << u"open"_s;
}

void PrivateFolderTest::openTrustedChecksEveryFolderOnTheWay()
{
    QFETCH(QStringList, folders);
    QFETCH(QString, link);
    QFETCH(QString, opened);
    QFETCH(QString, exposed);
    const QString base = m_temporary->path();
    for (const QString &folder : folders) {
        const QString path = base + u'/' + folder;
        QVERIFY(QDir().mkdir(path));
        // "open" becomes 0777 without the sticky bit; every other folder is 0700.
        const mode_t mode = folder == u"open" ? 0777 : 0700;
        QCOMPARE(::chmod(QFile::encodeName(path).constData(), mode), 0);
    }
    if (!link.isEmpty())
        QVERIFY(QFile::link(base + u'/' + link, base + u"/link"_s));

    // Judged against the test's own effective uid, so its own folders count as the user's.
    const PrivateFolder::Trusted trusted = PrivateFolder::openTrusted(
        QFile::encodeName(base + u'/' + opened).toStdString(), ::geteuid());
    // exposedFolder names the resolved path, so the expected value is built from the canonical
    // base.
    const QString real = QFileInfo(base).canonicalFilePath();
    if (exposed.isEmpty()) {
        QCOMPARE(int(trusted.exposure), int(PrivateFolder::Exposure::None));
        QVERIFY(trusted.folder.isOpen());
        // What was opened is where the path leads.
        struct stat there;
        struct stat openedStatus;
        QCOMPARE(::stat(QFile::encodeName(base + u'/' + opened).constData(), &there), 0);
        QCOMPARE(::fstat(trusted.folder.get(), &openedStatus), 0);
        // Same inode: the descriptor is the folder the path, link included, leads to.
        QCOMPARE(openedStatus.st_ino, there.st_ino);
    } else {
        // An exposed folder anywhere on the way gives no descriptor.
        QCOMPARE(int(trusted.exposure), int(PrivateFolder::Exposure::SharedWithoutSticky));
        QVERIFY(!trusted.folder.isOpen());
        // Names the first exposed folder: for "open/inner" it is "open", not the inner one.
        QCOMPARE(QFile::decodeName(trusted.exposedFolder.c_str()), real + u'/' + exposed);
    }
}

QTEST_GUILESS_MAIN(PrivateFolderTest)
#include "PrivateFolderTest.moc"
