// The photo box of a window, photo cells of grid rows and opening a row's photo.
#include "masters/photo_box.h"
#include "masters/photo_cells.h"
#include "shell/grid.h"
#include "shell/picture_viewer.h"

#include "support/scripted_dialogs.h"
#include "support/test_shop.h"

#include <QFile>
#include <QImage>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

using namespace kestrano;
using test::ScriptedDialogs;
using test::TestShop;

// Drives a PhotoBox, the photo cells of grid rows and ViewRowPhoto against a throwaway TestShop.
// Every file dialog and every report goes through ScriptedDialogs, whose answers must be queued
// before the click that needs them.
class TestPhotoCells : public QObject {
    Q_OBJECT

  private slots:
    // Runs once, before the first test function.
    void initTestCase() { test::isolateSettings(); }

    // Browse offers the shop's sample pictures; a cancelled dialog changes
    // nothing, and a file that is no picture is reported and shows none.
    void browseChoosesOrLeavesThePicture() {
        TestShop shop;
        Context& ctx = shop.context();
        ScriptedDialogs dialogs;
        // Reports are routed into the scripted dialogs, so failure texts land in dialogs.shown,
        // where later checks can read them.
        ctx.reporter = &dialogs;
        PhotoBox box(ctx, dialogs, QStringLiteral("Photo"));
        box.setEditable(true);
        box.show();
        // The answer is queued before the click. The click opens the file dialog at once, so a
        // later answer would come too late.
        dialogs.cancelFile();
        QTest::mouseClick(box.browseButton(), Qt::LeftButton);
        QVERIFY(box.slot().chosenFile.isEmpty());
        QVERIFY(box.shownPicture().isNull());
        // The cancelled dialog is still recorded: its kind, its title, the folder it starts in
        // (the shop's samples folder) and its filter.
        const test::ShownDialog& d = dialogs.shown.first();
        QCOMPARE(d.kind, test::ShownDialog::OpenFile);
        QCOMPARE(d.text, QStringLiteral("Open File"));
        QCOMPARE(d.folder, shop.folder() + QStringLiteral("/samples"));
        QCOMPARE(d.filter, QStringLiteral("Image Files (*.jpg)"));

        QTemporaryDir picks;
        const QString red = picks.filePath(QStringLiteral("red.jpg"));
        QImage picture(QSize(30, 40), QImage::Format_RGB32);
        picture.fill(Qt::red);
        // A real 30x40 JPEG is written, so the box can decode it and show a non-null picture.
        QVERIFY(picture.save(red, "JPG"));
        dialogs.file(red);
        QTest::mouseClick(box.browseButton(), Qt::LeftButton);
        QCOMPARE(box.slot().shownFile(), red);
        QVERIFY(box.slot().flagToSave());
        QVERIFY(!box.shownPicture().isNull());

        const QString bad = picks.filePath(QStringLiteral("bad.jpg"));
        QFile f(bad);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("no picture");
        f.close();
        // The bad file is queued together with the report the box is expected to raise for it.
        dialogs.file(bad).failure(QStringLiteral("Error 481 : Invalid picture"));
        QTest::mouseClick(box.browseButton(), Qt::LeftButton);
        // A picture that fails to load takes back the earlier choice: the save flag drops and
        // nothing is shown, although red.jpg had set both before.
        QVERIFY(!box.slot().flagToSave());
        QVERIFY(box.shownPicture().isNull());
        // Fails if any queued file or report was left unused, so the expected error really was
        // raised.
        QVERIFY(dialogs.allAnswered());
    }

    // The order window's identity proof opens on a double-click; the item
    // window's photos keep to their Zoom button.
    void aDoubleClickEnlargesWhenTheBoxSaysSo() {
        TestShop shop;
        Context& ctx = shop.context();
        ScriptedDialogs dialogs;
        ctx.reporter = &dialogs;
        QTemporaryDir picks;
        const QString red = picks.filePath(QStringLiteral("red.jpg"));
        QImage picture(QSize(30, 40), QImage::Format_RGB32);
        picture.fill(Qt::red);
        QVERIFY(picture.save(red, "JPG"));
        PhotoBox box(ctx, dialogs, QStringLiteral("ID Proof:"));
        box.setEditable(true);
        box.show();
        dialogs.file(red);
        QTest::mouseClick(box.browseButton(), Qt::LeftButton);
        // Before setDoubleClickEnlarges is called, a double-click on the loaded picture opens no
        // viewer.
        QTest::mouseDClick(box.pictureArea(), Qt::LeftButton);
        QVERIFY(!box.findChild<PictureViewer*>());
        box.setDoubleClickEnlarges(QStringLiteral("Double click to Enlarge"));
        QCOMPARE(box.pictureArea()->toolTip(), QStringLiteral("Double click to Enlarge"));
        QTest::mouseDClick(box.pictureArea(), Qt::LeftButton);
        // A QPointer is used because closing the viewer may delete it; the pointer then reads null
        // instead of dangling.
        QPointer<PictureViewer> viewer = box.findChild<PictureViewer*>();
        QVERIFY(viewer && viewer->isVisible());
        QCOMPARE(viewer->path(), red);
        QTest::keyClick(viewer, Qt::Key_Escape);
        // Escape counts as closing whether the viewer is deleted or only hidden.
        QVERIFY(!viewer || !viewer->isVisible());
    }

    void rowsShowTheirItemsPhoto() {
        TestShop shop;
        Context& ctx = shop.context();
        ScriptedDialogs dialogs;
        ctx.reporter = &dialogs;
        // Exactly one report is expected: item 3 is flagged but has no 3_1.jpg in the Photos
        // folder.
        dialogs.failure(QStringLiteral("Image Not Found."));
        ctx.PhotosFolder = shop.folder() + QStringLiteral("/Photos");
        // Three items: item 1 is flagged and has a file, item 2 is unflagged with a file, and item
        // 3 is flagged with no file.
        ctx.yearDb().exec(
            QStringLiteral("INSERT INTO Master (YourProfileID, ID, Type, Code, IsPhoto_1) VALUES "
                           "(1, 1, 'Dress', 1, 1), (1, 2, 'Dress', 2, 0), (1, 3, 'Dress', 3, 1)"));
        QImage picture(QSize(20, 20), QImage::Format_RGB32);
        picture.fill(Qt::blue);
        QVERIFY(picture.save(ctx.PhotosFolder + QStringLiteral("/1_1.jpg"), "JPG"));
        // A file for item 2 exists, but its flag says it has no photo.
        QVERIFY(picture.save(ctx.PhotosFolder + QStringLiteral("/2_1.jpg"), "JPG"));
        const RecordSet items =
            ctx.yearDb().query(QStringLiteral("SELECT ID, IsPhoto_1 FROM Master"));

        Grid grid;
        grid.setColumnCount(2);
        grid.setRowCount(3);
        grid.show();
        for (int row = 1; row <= 3; ++row) {
            // Fills column 2 of grid rows 1 to 3 from records 1 to 3 of items.
            setRowPhotoCell(ctx, dialogs, grid, 2, row, items, row, QStringLiteral("Alerts"));
        }
        QCOMPARE(grid.cellKind(2, 1), CellKind::Picture);
        QCOMPARE(grid.picturePath(2, 1), ctx.PhotosFolder + QStringLiteral("/1_1.jpg"));
        // The row data follows the IsPhoto_1 flag, not the file. Row 3 keeps 1 even though its
        // file is missing, and row 2 keeps 0 although 2_1.jpg exists.
        QCOMPARE(grid.rowItemData(1), 1);
        QCOMPARE(grid.cellKind(2, 2), CellKind::StaticText);
        QCOMPARE(grid.rowItemData(2), 0);
        QCOMPARE(grid.rowItemData(3), 1);
        QCOMPARE(dialogs.texts(), QStringList{QStringLiteral("Image Not Found.")});

        ViewRowPhoto(ctx, grid, 2, 2);  // no photo: nothing opens
        QVERIFY(!grid.findChild<PictureViewer*>());
        ViewRowPhoto(ctx, grid, 1, 0);  // no item
        QVERIFY(!grid.findChild<PictureViewer*>());
        // The viewer opens as a child of the grid, showing the first item's file.
        ViewRowPhoto(ctx, grid, 1, 1);
        QPointer<PictureViewer> viewer = grid.findChild<PictureViewer*>();
        QVERIFY(viewer && viewer->isVisible());
        QCOMPARE(viewer->path(), ctx.PhotosFolder + QStringLiteral("/1_1.jpg"));
        // A single click on the viewer closes it.
        QTest::mouseClick(viewer, Qt::LeftButton);
        QVERIFY(!viewer || !viewer->isVisible());
    }
};

// QTEST_MAIN is needed here because the tests show widgets and send mouse and key events.
QTEST_MAIN(TestPhotoCells)
#include "tst_photo_cells.moc"
