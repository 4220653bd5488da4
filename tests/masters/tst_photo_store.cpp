/*
 * Checks the photo store. It covers the names of item photos, identity proofs and the staging
 * folder, and the state a PhotoSlot moves through as it is loaded, chosen and cleared. It also
 * checks what Save_Image_Photo and Save_ID_Photo leave on disk, and how PhotoFilesRemoval moves
 * files aside and puts them back. init gives every test a fresh TestShop and rewrites four fake
 * "pictures" outside the shop; their contents are plain bytes, so checks compare bytes, never
 * images. cleanup fails any test that leaves a reported error behind, so a test that expects
 * errors must clear them itself.
 */
#include "maintenance/general_settings.h"
#include "masters/photo_store.h"

#include "support/scripted_dialogs.h"
#include "support/test_shop.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTest>

using namespace kestrano;
using test::TestShop;

namespace {

// Creates missing parent folders. Truncate makes sure that overwriting with shorter content leaves
// no old tail. A failed QVERIFY returns only from this helper; the test is marked failed but goes
// on.
void writeFile(const QString& path, const QByteArray& content) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(content);
}

QByteArray readFile(const QString& path) {
    QFile f(path);
    // An unreadable or absent file yields a marker, so a comparison against expected content fails
    // visibly instead of matching an empty file.
    if (!f.open(QIODevice::ReadOnly)) return QByteArray("<missing>");
    return f.readAll();
}

// Sorted by code point, like a sorted QStringList.
QStringList filesIn(const QString& folder) {
    // Hidden files are listed too, so nothing left behind can escape the emptiness checks.
    QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    names.sort();
    return names;
}

}  // namespace

class TestPhotoStore : public QObject {
    Q_OBJECT

    std::unique_ptr<TestShop> m_shop;
    Context& ctx() { return m_shop->context(); }
    // The reports the shop has collected. cleanup requires this list to be empty.
    QStringList& errors() { return m_shop->errors().shown; }
    QString photos() const { return m_shop->folder() + QStringLiteral("/Photos"); }
    QString misc() const { return m_shop->folder() + QStringLiteral("/Misc"); }
    // Pictures the operator picks from, outside the shop.
    QString picked(const QString& name) const { return m_picks.filePath(name); }

    // One temporary folder serves the whole test object. init rewrites its four files before every
    // test, so a test may overwrite them safely.
    QTemporaryDir m_picks;

  private slots:
    void initTestCase() { test::isolateSettings(); }
    // Runs before every test function and before every data row, so files and rows from one test
    // never reach the next.
    void init() {
        m_shop = std::make_unique<TestShop>();
        Set_General_Settings(ctx());
        writeFile(picked(QStringLiteral("red.jpg")), "red picture");
        writeFile(picked(QStringLiteral("blue.jpg")), "blue picture");
        writeFile(picked(QStringLiteral("green.png")), "green picture");
        writeFile(picked(QStringLiteral("IMG_0042.JPG")), "camera picture");
    }
    // Runs after every test. The shop is destroyed only after its error list has been checked.
    void cleanup() {
        QVERIFY2(errors().isEmpty(), qPrintable(errors().join(u'\n')));
        m_shop.reset();
    }

    void fileNames() {
        // An item photo is named <id>_<slot>.jpg in Photos; for example, item 12, slot 2 gives
        // 12_2.jpg. Identity proofs use <id>.jpg under IDs, and staging happens in Misc.
        QCOMPARE(itemPhotoPath(ctx(), 12, 1), photos() + QStringLiteral("/12_1.jpg"));
        QCOMPARE(itemPhotoPath(ctx(), 12, 2), photos() + QStringLiteral("/12_2.jpg"));
        QCOMPARE(idPhotoPath(ctx(), 7), m_shop->folder() + QStringLiteral("/IDs/7.jpg"));
        QCOMPARE(stagingFolder(ctx()), misc());
    }

    // Only a nonzero id together with marker 1 yields a path. A zero id or marker 0 yields an
    // empty string.
    void rowPhotoFileOpensOnlyAMarkedRow_data() {
        QTest::addColumn<qint64>("id");
        QTest::addColumn<int>("marker");
        QTest::addColumn<QString>("expected");
        QTest::newRow("marked") << qint64(12) << 1 << QStringLiteral("/12_1.jpg");
        QTest::newRow("no photo") << qint64(12) << 0 << QString();
        QTest::newRow("no item") << qint64(0) << 1 << QString();
    }
    void rowPhotoFileOpensOnlyAMarkedRow() {
        QFETCH(qint64, id);
        QFETCH(int, marker);
        QFETCH(QString, expected);
        QCOMPARE(rowPhotoFile(ctx(), id, marker),
                 expected.isEmpty() ? expected : photos() + expected);
    }

    void choosingClearingAndChoosingAgain() {
        const QString stored = photos() + QStringLiteral("/12_1.jpg");
        writeFile(stored, "stored picture");
        PhotoSlot slot;
        // With the flag set and the file present, loading raises the save flag and records the
        // stored path.
        slot.loadStored(true, stored);
        QVERIFY(slot.flagToSave());
        QCOMPARE(slot.shownFile(), stored);

        slot.choose(picked(QStringLiteral("red.jpg")));
        QCOMPARE(slot.shownFile(), picked(QStringLiteral("red.jpg")));
        QCOMPARE(slot.storedPath, stored);  // kept until the save replaces the file

        // Clearing drops the flag and the file to show, but keeps chosenFile.
        slot.clearPicture();
        QVERIFY(!slot.flagToSave());
        QVERIFY(slot.shownFile().isEmpty());  // nothing to view either
        QCOMPARE(slot.chosenFile, picked(QStringLiteral("red.jpg")));

        slot.choose(picked(QStringLiteral("blue.jpg")));
        QVERIFY(slot.flagToSave());
        // The new choice raises the flag again, and the save copies blue.jpg over the stored file.
        QVERIFY(Save_Image_Photo(ctx(), 12, 1, slot));
        QCOMPARE(readFile(stored), QByteArray("blue picture"));
    }

    void aClearedPhotoIsRemovedBySave() {
        const QString stored = photos() + QStringLiteral("/12_1.jpg");
        writeFile(stored, "stored picture");
        // Only the owner may read the file, with no write permission.
        QFile::setPermissions(stored, QFileDevice::ReadOwner);  // even a read-only one
        PhotoSlot slot;
        slot.loadStored(true, stored);
        slot.choose(picked(QStringLiteral("red.jpg")));
        slot.clearPicture();  // the chosen file stays, but no picture is shown
        QVERIFY(Save_Image_Photo(ctx(), 12, 1, slot));
        QVERIFY(!QFile::exists(stored));
        // No other file is left behind in Photos.
        QVERIFY(filesIn(photos()).isEmpty());
    }

    // A slot shows a picture only when the flag is set and the file exists.
    void loadingNeedsTheFlagAndTheFile_data() {
        QTest::addColumn<bool>("flag");
        QTest::addColumn<bool>("fileThere");
        QTest::addColumn<bool>("shown");
        QTest::newRow("flag and file") << true << true << true;
        QTest::newRow("flag, file missing") << true << false << false;
        QTest::newRow("file, no flag") << false << true << false;
    }
    void loadingNeedsTheFlagAndTheFile() {
        QFETCH(bool, flag);
        QFETCH(bool, fileThere);
        QFETCH(bool, shown);
        const QString stored = photos() + QStringLiteral("/12_1.jpg");
        if (fileThere) writeFile(stored, "stored picture");
        PhotoSlot slot;
        // Stale values are set first, so the rows that end up showing nothing prove that
        // loadStored resets both storedPath and hasPicture.
        slot.storedPath = QStringLiteral("/elsewhere/old.jpg");
        slot.hasPicture = true;
        slot.loadStored(flag, stored);
        QCOMPARE(slot.flagToSave(), shown);
        QCOMPARE(slot.storedPath, shown ? stored : QString());
        // Saving it as loaded neither copies nor removes anything.
        QVERIFY(Save_Image_Photo(ctx(), 12, 1, slot));
        QCOMPARE(QFile::exists(stored), fileThere && shown);
    }

    void anUntouchedPhotoIsLeftAlone() {
        const QString stored = photos() + QStringLiteral("/12_1.jpg");
        writeFile(stored, "stored picture");
        // A fixed old time is set; if the save rewrote the file, its modification time would
        // change.
        const QDateTime old(QDate(2020, 1, 2), QTime(3, 4, 5));
        QFile file(stored);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(old, QFileDevice::FileModificationTime));
        file.close();
        PhotoSlot slot;
        slot.loadStored(true, stored);
        QVERIFY(Save_Image_Photo(ctx(), 12, 1, slot));
        QCOMPARE(QFileInfo(stored).lastModified(), old);
        // Misc may not exist at all. Either way, nothing may be staged in it.
        QVERIFY(!QFileInfo::exists(misc()) || filesIn(misc()).isEmpty());
    }

    void aChosenFileIsStoredUnderTheItemsName_data() {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("storedAs");
        QTest::addColumn<QByteArray>("content");
        // The stored name keeps the chosen file's extension in lower case. IMG_0042.JPG becomes
        // 12_1.jpg, and green.png becomes 12_1.png.
        QTest::newRow("jpg") << QStringLiteral("red.jpg") << QStringLiteral("12_1.jpg")
                             << QByteArray("red picture");
        QTest::newRow("own extension") << QStringLiteral("green.png") << QStringLiteral("12_1.png")
                                       << QByteArray("green picture");
        QTest::newRow("upper-case extension")
            << QStringLiteral("IMG_0042.JPG") << QStringLiteral("12_1.jpg")
            << QByteArray("camera picture");
    }
    void aChosenFileIsStoredUnderTheItemsName() {
        QFETCH(QString, chosen);
        QFETCH(QString, storedAs);
        QFETCH(QByteArray, content);
        // The folders are made when missing.
        QVERIFY(QDir(photos()).removeRecursively());
        QVERIFY(QDir(misc()).removeRecursively());
        PhotoSlot slot;
        slot.choose(picked(chosen));
        QVERIFY(Save_Image_Photo(ctx(), 12, 1, slot));
        // Photos holds exactly one file, so the removed folder was made again.
        QCOMPARE(filesIn(photos()), QStringList{storedAs});
        QCOMPARE(readFile(photos() + QLatin1Char('/') + storedAs), content);
        QCOMPARE(readFile(picked(chosen)), content);  // the source is copied, not moved
        QVERIFY(filesIn(misc()).isEmpty());           // nothing left behind in staging
    }

    void aNewPictureReplacesTheOldOne_data() {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("storedAs");
        QTest::newRow("same extension") << QStringLiteral("red.jpg") << QStringLiteral("12_1.jpg");
        // The older .jpg would otherwise be shown in place of the new picture.
        QTest::newRow("other extension")
            << QStringLiteral("green.png") << QStringLiteral("12_1.png");
    }
    void aNewPictureReplacesTheOldOne() {
        QFETCH(QString, chosen);
        QFETCH(QString, storedAs);
        writeFile(photos() + QStringLiteral("/12_1.jpg"), "old picture");
        writeFile(photos() + QStringLiteral("/12_2.jpg"), "second slot");
        // Only slot 1 of item 12 is replaced. 12_2.jpg and 12_10.jpg must survive, although
        // 12_10.jpg begins with "12_1".
        writeFile(photos() + QStringLiteral("/12_10.jpg"), "another item");
        PhotoSlot slot;
        slot.loadStored(true, photos() + QStringLiteral("/12_1.jpg"));
        slot.choose(picked(chosen));
        QVERIFY(Save_Image_Photo(ctx(), 12, 1, slot));
        QStringList expected{QStringLiteral("12_10.jpg"), storedAs, QStringLiteral("12_2.jpg")};
        // Sorted the same way as filesIn, so the lists compare in order.
        expected.sort();
        QCOMPARE(filesIn(photos()), expected);
        QCOMPARE(readFile(photos() + QLatin1Char('/') + storedAs), readFile(picked(chosen)));
    }

    void choosingTheStoredFileAgainKeepsIt() {
        const QString stored = photos() + QStringLiteral("/12_1.jpg");
        writeFile(stored, "stored picture");
        PhotoSlot slot;
        slot.loadStored(true, stored);
        // The choice is the stored file itself. The save must not remove it and then copy it from
        // where it no longer is.
        slot.choose(stored);
        QVERIFY(Save_Image_Photo(ctx(), 12, 1, slot));
        QCOMPARE(readFile(stored), QByteArray("stored picture"));
        QVERIFY(filesIn(misc()).isEmpty());
    }

    void aChosenFileThatIsGoneStoresNothing() {
        writeFile(photos() + QStringLiteral("/12_1.jpg"), "old picture");
        PhotoSlot slot;
        // gone.jpg is never written. The save still succeeds and leaves the existing 12_1.jpg as
        // it was.
        slot.choose(picked(QStringLiteral("gone.jpg")));
        QVERIFY(Save_Image_Photo(ctx(), 12, 1, slot));
        QCOMPARE(readFile(photos() + QStringLiteral("/12_1.jpg")), QByteArray("old picture"));
    }

    void identityProofsGoToTheirOwnFolder() {
        PhotoSlot slot;
        slot.choose(picked(QStringLiteral("red.jpg")));
        // The proof goes to IDs/7.jpg, and the Photos folder stays empty. Clearing the slot and
        // saving again removes the proof.
        QVERIFY(Save_ID_Photo(ctx(), 7, slot));
        QCOMPARE(readFile(idPhotoPath(ctx(), 7)), QByteArray("red picture"));
        QVERIFY(filesIn(photos()).isEmpty());
        slot.clearPicture();
        QVERIFY(Save_ID_Photo(ctx(), 7, slot));
        QVERIFY(!QFile::exists(idPhotoPath(ctx(), 7)));
    }

    void aFailedStoreKeepsTheOldPictureAndIsReported_data() {
        QTest::addColumn<QString>("procedure");
        QTest::addColumn<QString>("blocker");  // a path that is made unusable
        // "Misc" is replaced by a plain file, so staging cannot use it. "Photos/12_1.png" is made
        // a folder, so green.png cannot be stored under that name.
        QTest::newRow("staging folder unusable")
            << QStringLiteral("Save_Image_Photo") << QStringLiteral("Misc");
        QTest::newRow("target taken by a folder")
            << QStringLiteral("Save_Image_Photo") << QStringLiteral("Photos/12_1.png");
        QTest::newRow("identity proof")
            << QStringLiteral("Save_ID_Photo") << QStringLiteral("Misc");
    }
    void aFailedStoreKeepsTheOldPictureAndIsReported() {
        QFETCH(QString, procedure);
        QFETCH(QString, blocker);
        const bool idPhoto = procedure == QStringLiteral("Save_ID_Photo");
        // The identity-proof row uses 12 as the proof's id, so both rows test the same number.
        const QString stored = idPhoto ? idPhotoPath(ctx(), 12) : itemPhotoPath(ctx(), 12, 1);
        writeFile(stored, "old picture");
        const QString blocked = m_shop->folder() + QLatin1Char('/') + blocker;
        // Anything already at the blocker path is removed first, so the blocker is made fresh.
        QDir(blocked).removeRecursively();
        if (blocker == QStringLiteral("Misc")) {
            writeFile(blocked, "a file where the folder should be");
        } else {
            writeFile(blocked + QStringLiteral("/inside"), "a folder where the picture goes");
        }
        PhotoSlot slot;
        slot.choose(picked(QStringLiteral("green.png")));
        const bool ok =
            idPhoto ? Save_ID_Photo(ctx(), 12, slot) : Save_Image_Photo(ctx(), 12, 1, slot);
        // The failed save returns false, leaves the old picture untouched and raises exactly one
        // report. The report starts with "Error in <procedure>().\r\nDescription: ".
        QVERIFY(!ok);
        QCOMPARE(readFile(stored), QByteArray("old picture"));
        QCOMPARE(errors().size(), 1);
        QVERIFY2(errors().first().startsWith(QStringLiteral("Error in ") + procedure +
                                             QStringLiteral("().\r\nDescription: ")),
                 qPrintable(errors().first()));
        // Cleared so that cleanup does not fail the test over this expected error.
        errors().clear();
        // Checked only when Misc is still a folder.
        if (blocker != QStringLiteral("Misc")) QVERIFY(filesIn(misc()).isEmpty());
    }

    void picturesNameFormat() {
        Database& year = ctx().yearDb();
        // Three items, flagged 1, 0 and NULL.
        year.exec(
            QStringLiteral("INSERT INTO Master (YourProfileID, ID, Type, Code, IsPhoto_1) "
                           "VALUES (1, 1, 'Dress', 1, 1), (1, 2, 'Dress', 2, 0), "
                           "(1, 3, 'Dress', 3, NULL)"));
        const RecordSet items = year.query(QStringLiteral("SELECT * FROM Master ORDER BY ID"));
        const QString label = QStringLiteral("Dress Order");
        // Only the flagged item yields "1". The flag 0, a NULL flag and record 99 (which does not
        // exist) all give an empty string.
        QCOMPARE(Get_Pictures_Name_Format(ctx(), items, 1, label), QStringLiteral("1"));
        QCOMPARE(Get_Pictures_Name_Format(ctx(), items, 2, label), QString());
        QCOMPARE(Get_Pictures_Name_Format(ctx(), items, 3, label), QString());
        QCOMPARE(Get_Pictures_Name_Format(ctx(), items, 99, label), QString());

        // This query has no IsPhoto_1 column. The call yields an empty string and raises one
        // report, prefixed with the label passed in.
        const RecordSet withoutFlag = year.query(QStringLiteral("SELECT ID FROM Master"));
        QCOMPARE(Get_Pictures_Name_Format(ctx(), withoutFlag, 1, label), QString());
        QCOMPARE(errors().size(), 1);
        QVERIFY(errors().first().startsWith(
            QStringLiteral("Dress Order: Error in Get_Pictures_Name_Format().\r\n")));
        errors().clear();
    }

    void itemPhotoFilesAreBothSlotsInAnyExtension() {
        // Only files of item 12 in slot 1 or 2 are listed, with any extension or none. 12_10.jpg,
        // 112_1.jpg, 12_1.jpg.bak and 12_3.jpg are left out.
        for (const char* name : {"12_1.jpg", "12_2.png", "12_2", "12_10.jpg", "112_1.jpg",
                                 "12_1.jpg.bak", "12_3.jpg"}) {
            writeFile(photos() + QLatin1Char('/') + QLatin1String(name), "x");
        }
        QStringList names;
        for (const QString& f : itemPhotoFiles(ctx(), 12)) names << QFileInfo(f).fileName();
        names.sort();
        QCOMPARE(names, (QStringList{QStringLiteral("12_1.jpg"), QStringLiteral("12_2"),
                                     QStringLiteral("12_2.png")}));
    }

    void removalIsUndoneUnlessCommitted() {
        const QStringList files{photos() + QStringLiteral("/12_1.jpg"),
                                photos() + QStringLiteral("/12_2.png")};
        writeFile(files[0], "first");
        writeFile(files[1], "second");
        // The second file is read-only; the removal must still move it away and back.
        QFile::setPermissions(files[1], QFileDevice::ReadOwner);
        {
            // Construction moves both files out of Photos. When the removal is destroyed without
            // commit, they are put back with their content, and the staging folder is left empty.
            PhotoFilesRemoval removal(misc(), files);
            QVERIFY(!QFile::exists(files[0]));
            QVERIFY(!QFile::exists(files[1]));
        }
        QCOMPARE(readFile(files[0]), QByteArray("first"));
        QCOMPARE(readFile(files[1]), QByteArray("second"));
        QVERIFY(filesIn(misc()).isEmpty());
        {
            PhotoFilesRemoval removal(misc(), files);
            // After commit, destruction leaves both files gone and staging empty.
            removal.commit();
        }
        QVERIFY(filesIn(photos()).isEmpty());
        QVERIFY(filesIn(misc()).isEmpty());
    }

    void aRemovalThatCannotMoveAFileRestoresTheOthers() {
        const QStringList files{photos() + QStringLiteral("/12_1.jpg"),
                                photos() + QStringLiteral("/12_2.jpg")};
        writeFile(files[0], "first");
        writeFile(files[1], "second");
        QDir(misc()).removeRecursively();
        // A plain file stands where the staging folder should be, so no file can be moved aside.
        writeFile(misc(), "a file where the folder should be");
        // The constructor throws DbError. Any files it had already moved are back in place,
        // unchanged.
        QVERIFY_THROWS_EXCEPTION(DbError, PhotoFilesRemoval(misc(), files));
        QCOMPARE(readFile(files[0]), QByteArray("first"));
        QCOMPARE(readFile(files[1]), QByteArray("second"));
    }
};

// No widgets are made here, so the tests run without a GUI application.
QTEST_GUILESS_MAIN(TestPhotoStore)
#include "tst_photo_store.moc"
