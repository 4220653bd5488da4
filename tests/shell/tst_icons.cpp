/*
 * Tests the icons behind window captions and the program's own icon by drawing each at fixed pixel
 * sizes and comparing the pixels. A window named after a command must draw the same picture as
 * that command. Each known caption must draw something opaque on a transparent background that
 * differs from the program icon, while unknown, empty or differently cased names fall back to the
 * program icon. Every icon must offer six exact sizes, and no two known captions may share a
 * picture.
 */
#include "shell/icons.h"

#include <QImage>
#include <QPixmap>
#include <QTest>

using namespace kestrano;

namespace {

// Fourteen captions, each spelt exactly as the toolbar spells it, so the lower-case row in
// namedIconIsDrawn_data falls back to the program icon. The list feeds two data tables and the
// pairwise check at the end.
const QStringList kNames = {
    QStringLiteral("Dress"),   QStringLiteral("Jewellery"), QStringLiteral("Order"),
    QStringLiteral("Booking"), QStringLiteral("Return"),    QStringLiteral("Alerts"),
    QStringLiteral("Reports"), QStringLiteral("Others"),    QStringLiteral("About Software"),
    QStringLiteral("Exit"),    QStringLiteral("User"),      QStringLiteral("General Settings"),
    QStringLiteral("Backup"),  QStringLiteral("Report"),
};

// Both sides of every comparison go through this, so they share one size and the ARGB32 format,
// and qAlpha reads a real alpha channel whatever format the pixmap came in.
QImage imageAt(const QIcon& icon, int size) {
    return icon.pixmap(size, size).toImage().convertToFormat(QImage::Format_ARGB32);
}

// With wantOpaque true, returns true at the first pixel with alpha 255; with it false, at the
// first fully transparent pixel. It scans row by row and returns false for an image with no match,
// including an empty one.
bool hasAlpha(const QImage& image, bool wantOpaque) {
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const int alpha = qAlpha(image.pixel(x, y));
            if (wantOpaque ? alpha == 255 : alpha == 0) return true;
        }
    return false;
}

}  // namespace

class TestIcons : public QObject {
    Q_OBJECT
  private slots:
    // A command's window shows the command's picture.
    void windowsShowTheirCommandsIcon_data() {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("command");
        QTest::newRow("order") << QStringLiteral("Dress Order") << QStringLiteral("Order");
        QTest::newRow("booking") << QStringLiteral("Dress Booking") << QStringLiteral("Booking");
        QTest::newRow("return") << QStringLiteral("Dress Return") << QStringLiteral("Return");
    }
    void windowsShowTheirCommandsIcon() {
        QFETCH(QString, window);
        QFETCH(QString, command);
        // The window's caption and its command's caption must give identical 32 px images, e.g.
        // "Dress Order" against "Order".
        QCOMPARE(imageAt(namedIcon(window), 32), imageAt(namedIcon(command), 32));
    }

    void namedIconIsDrawn_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("known");
        // Each known caption is its own row, tagged with its text.
        for (const QString& name : kNames) QTest::newRow(qPrintable(name)) << name << true;
        QTest::newRow("unknown") << QStringLiteral("No Such Window") << false;
        // A null string is treated like an unknown caption: it gets the program icon.
        QTest::newRow("empty") << QString() << false;
        // Captions are matched exactly, as the toolbar spells them.
        QTest::newRow("lower case") << QStringLiteral("dress") << false;
    }
    void namedIconIsDrawn() {
        QFETCH(QString, name);
        QFETCH(bool, known);
        const QIcon icon = namedIcon(name);
        QVERIFY(!icon.isNull());
        const QImage image = imageAt(icon, 32);
        QCOMPARE(image.size(), QSize(32, 32));
        // At least one opaque pixel proves something was drawn; at least one transparent pixel
        // proves the background was left clear.
        QVERIFY2(hasAlpha(image, true), "nothing drawn at 32 px");
        QVERIFY2(hasAlpha(image, false), "background is not transparent");
        const QImage program = imageAt(programIcon(), 32);
        // Known captions must look different from the program icon; unknown ones must be exactly
        // the program icon.
        if (known)
            QVERIFY(image != program);
        else
            QCOMPARE(image, program);
    }

    void everySizeIsDrawnExactly_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("program") << QString();
        for (const QString& name : kNames) QTest::newRow(qPrintable(name)) << name;
    }
    void everySizeIsDrawnExactly() {
        QFETCH(QString, name);
        // The row with an empty name tests the program icon itself.
        const QIcon icon = name.isEmpty() ? programIcon() : namedIcon(name);
        const QList<QSize> sizes = icon.availableSizes();
        // Each size must appear in availableSizes and draw at least one opaque pixel, so no size
        // is only scaled from another.
        for (int size : {16, 20, 24, 32, 48, 64}) {
            QVERIFY2(sizes.contains(QSize(size, size)), qPrintable(QString::number(size)));
            QVERIFY2(hasAlpha(imageAt(icon, size), true), qPrintable(QString::number(size)));
        }
    }

    // Two captions sharing one picture would be a slip in the name table.
    void namesHaveTheirOwnPictures() {
        // Every unordered pair is compared once (j starts after i): fourteen names give 91 pairs,
        // and a failure names both captions.
        for (int i = 0; i < kNames.size(); ++i)
            for (int j = i + 1; j < kNames.size(); ++j)
                QVERIFY2(imageAt(namedIcon(kNames[i]), 32) != imageAt(namedIcon(kNames[j]), 32),
                         qPrintable(kNames[i] + QStringLiteral(" / ") + kNames[j]));
    }
};

QTEST_MAIN(TestIcons)
#include "tst_icons.moc"
