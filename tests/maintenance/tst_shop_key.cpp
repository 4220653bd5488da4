// How a shop is told apart from others, and where its password is kept when
// its folder cannot be given an identifier.
#include "core/settings.h"
#include "maintenance/shop_key.h"

#include "support/test_shop.h"
#include "support/write_protection.h"

#include <QDir>
#include <QFile>
#include <QTest>

using namespace kestrano;
using test::TestShop;

class TestShopKey : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() { test::isolateSettings(); }

    void theIdentifierFileIsRead_data() {
        QTest::addColumn<QByteArray>("content");  // "missing": no file at all
        QTest::addColumn<QString>("id");
        const QString id = QStringLiteral("1b4e28ba-2fa1-11d2-883f-0016d3cca427");
        QTest::newRow("a UUID") << QByteArray("1b4e28ba-2fa1-11d2-883f-0016d3cca427\n") << id;
        QTest::newRow("in braces, capitals")
            << QByteArray("{1B4E28BA-2FA1-11D2-883F-0016D3CCA427}\r\n") << id;
        QTest::newRow("no identifier") << QByteArray("shop one\n") << QString();
        QTest::newRow("the null UUID")
            << QByteArray("00000000-0000-0000-0000-000000000000\n") << QString();
        QTest::newRow("empty") << QByteArray() << QString();
        QTest::newRow("missing") << QByteArray("missing") << QString();
    }
    void theIdentifierFileIsRead() {
        QFETCH(QByteArray, content);
        QFETCH(QString, id);
        TestShop shop;
        QVERIFY(QFile::remove(shopIdFilePath(shop.folder())));
        if (content != "missing") {
            QFile f(shopIdFilePath(shop.folder()));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(content);
        }
        QCOMPARE(readShopId(shop.folder()), id);
        // A shop without one is known by its place.
        QCOMPARE(shopKeyOf(shop.folder()) == id, !id.isEmpty());
    }

    // Each new shop has its own identifier, and one is never written over.
    void anIdentifierIsNeverReplaced() {
        TestShop one;
        TestShop two;
        const QString id = readShopId(one.folder());
        QVERIFY(!id.isEmpty());
        QVERIFY(readShopId(two.folder()) != id);
        QString why;
        QVERIFY(!writeShopId(one.folder(), newShopId(), &why));
        QVERIFY2(why.contains(shopIdFilePath(one.folder())), qPrintable(why));
        QCOMPARE(readShopId(one.folder()), id);
    }

    // A shop of an older version on a folder this user cannot write gets no
    // identifier: its password is kept for its path, until it can have one.
    void aShopThatCannotTakeAnIdentifierIsKeptByItsPath() {
        TestShop shop;
        QVERIFY(QFile::remove(shopIdFilePath(shop.folder())));
        {
            test::WriteProtection readOnly({shop.folder()});
            const KeptPassword kept = keepDatabasePassword(shop.folder(), TestShop::kDbPassword);
            QVERIFY(kept.kept);
            QVERIFY(kept.byPath);
            QVERIFY2(kept.note.contains(shopIdFilePath(shop.folder())), qPrintable(kept.note));
        }
        QVERIFY(!QFile::exists(shopIdFilePath(shop.folder())));
        ShopPassword found = databasePasswordFor(shop.folder());
        QCOMPARE(found.password, TestShop::kDbPassword);
        QCOMPARE(found.from, ShopPassword::From::Shop);

        const KeptPassword again = keepDatabasePassword(shop.folder(), TestShop::kDbPassword);
        QVERIFY(again.kept);
        QVERIFY(!again.byPath);
        QVERIFY(!readShopId(shop.folder()).isEmpty());
        QVERIFY(PrivateSettings().hasStoredDatabasePassword(readShopId(shop.folder())));
        found = databasePasswordFor(shop.folder());
        QCOMPARE(found.password, TestShop::kDbPassword);
        QCOMPARE(found.from, ShopPassword::From::Shop);
    }

    // KESTRANO_DB_PASSWORD is used for every shop, and nothing is kept then.
    void theEnvironmentOverridesEveryShop_data() {
        QTest::addColumn<bool>("kept");
        QTest::newRow("a shop with its password kept") << true;
        QTest::newRow("a shop with none kept") << false;
    }
    void theEnvironmentOverridesEveryShop() {
        QFETCH(bool, kept);
        TestShop shop;
        if (kept) QVERIFY(keepDatabasePassword(shop.folder(), QStringLiteral("kept-pw")).kept);
        qputenv("KESTRANO_DB_PASSWORD", TestShop::kDbPassword.toUtf8());
        const ShopPassword found = databasePasswordFor(shop.folder());
        qunsetenv("KESTRANO_DB_PASSWORD");
        QCOMPARE(found.password, TestShop::kDbPassword);
        QCOMPARE(found.from, ShopPassword::From::Environment);
        QCOMPARE(databasePasswordFor(shop.folder()).password,
                 kept ? QStringLiteral("kept-pw") : QString());
    }
};

QTEST_GUILESS_MAIN(TestShopKey)
#include "tst_shop_key.moc"
