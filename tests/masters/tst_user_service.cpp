/*
 * Tests the user service functions against a fresh TestShop for each test: listing, loading,
 * checking, saving and deleting users. init adds a non-admin "Staff" user beside Admin (ID 1) and
 * logs the context in as Admin. cleanup fails the test if the shop's reporter showed any error, so
 * a test that expects errors must empty that list itself. The small helpers read the User table
 * directly, so stored hashes, counts and IDs are checked without going through the service. The
 * data-driven test fixes the order in which validateUser runs its checks, because the first
 * failing check decides the message.
 */
#include "masters/user_service.h"

#include "maintenance/shop_setup.h"
#include "store/passwords.h"

#include "support/scripted_dialogs.h"
#include "support/test_shop.h"

#include <QTest>

using namespace kestrano;
using test::TestShop;

class TestUserService : public QObject {
    Q_OBJECT

    std::unique_ptr<TestShop> m_shop;
    // ID given to "Staff" by addUser in init; aNewUserIsStoredWithAHashedPassword expects the next
    // new user to get this plus one.
    qint64 m_staffId = 0;

    Context& ctx() { return m_shop->context(); }
    Database& general() { return ctx().generalDb(); }

    // Returns the raw Password column, so tests can compare it before and after a save or pass it
    // to verifyPassword.
    QString storedHash(qint64 id) {
        return general()
            .scalar(QStringLiteral("SELECT Password FROM \"User\" WHERE ID = ?"), {id})
            .toString();
    }
    qint64 userCount() {
        return general().scalar(QStringLiteral("SELECT count(*) FROM \"User\"")).toLongLong();
    }
    // Exact-name lookup; checksOfSaveInTheirOrder uses it to turn the "editing" column into the
    // entry's id.
    qint64 idOf(const QString& name) {
        return general()
            .scalar(QStringLiteral("SELECT ID FROM \"User\" WHERE Name = ?"), {name})
            .toLongLong();
    }

  private slots:
    void initTestCase() { test::isolateSettings(); }
    // Each test function gets its own shop, so every test starts with just two users: Admin and
    // Staff.
    void init() {
        m_shop = std::make_unique<TestShop>();
        m_staffId =
            addUser(general(), QStringLiteral("Staff"), QStringLiteral("staff pw"), false, 1);
        // Logged in as Admin.
        ctx().CurrentUserID = 1;
        ctx().CurrentUserName = QStringLiteral("ADMIN");
        ctx().CurrentUserIsAdmin = true;
    }
    void cleanup() {
        // Any error text the reporter showed fails the test; aFailedSaveWritesNothing checks its
        // expected errors and then clears the list so this passes.
        QVERIFY2(m_shop->errors().shown.isEmpty(), qPrintable(m_shop->errors().shown.join(u'\n')));
        m_shop.reset();
    }

    // Trace for " ME ": the text is trimmed and matched without regard to case, so amena, Meena
    // and Ramesh match, and "amena" sorts before "Meena", so the ordering ignores case too.
    void searchListsNamesContainingTheTextOrderedByName() {
        for (const char* name : {"Meena", "Ramesh", "amena", "Zeenat", "100%"}) {
            addUser(general(), QString::fromLatin1(name), QStringLiteral("pw"), false, 1);
        }
        auto names = [this](const QString& search) {
            QStringList out;
            for (const UserListRow& r : listUsers(ctx(), search)) out << r.name;
            return out;
        };
        QCOMPARE(names(QStringLiteral(" ME ")),
                 (QStringList{QStringLiteral("amena"), QStringLiteral("Meena"),
                              QStringLiteral("Ramesh")}));
        // Seven is the five names added above plus Admin and Staff; "100%" sorts first among them.
        QCOMPARE(names(QString()).size(), 7);
        QCOMPARE(names(QString()).first(), QStringLiteral("100%"));
        // What is typed is matched literally.
        QCOMPARE(names(QStringLiteral("0%")), QStringList{QStringLiteral("100%")});
        // Under SQL LIKE wildcard rules "_" would match every name; the empty list shows it is
        // matched as a literal underscore.
        QCOMPARE(names(QStringLiteral("_")), QStringList());
        // The lower-case "staff" finds "Staff", and the row carries the ID that addUser returned.
        const QVector<UserListRow> rows = listUsers(ctx(), QStringLiteral("staff"));
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first().id, m_staffId);
    }

    // Admin's stored name is changed to "aDMIN", yet ID 1 still loads as admin and protected, so
    // neither flag depends on the name's letter case.
    void aShownUserCarriesNoPasswordAndAdminIsProtectedInAnyCase() {
        general().exec(QStringLiteral("UPDATE \"User\" SET Name = 'aDMIN' WHERE ID = 1"));
        const std::optional<UserDetails> admin = loadUser(ctx(), 1);
        QVERIFY(admin);
        QCOMPARE(admin->name, QStringLiteral("aDMIN"));
        QVERIFY(admin->isAdmin);
        QVERIFY(admin->isProtected);
        const std::optional<UserDetails> staff = loadUser(ctx(), m_staffId);
        QVERIFY(staff);
        QVERIFY(!staff->isAdmin);
        QVERIFY(!staff->isProtected);
        // An ID with no row gives an empty optional rather than a default record.
        QVERIFY(!loadUser(ctx(), 999));
    }

    // Each row fails exactly one check; the earlier ones pass.
    void checksOfSaveInTheirOrder_data() {
        QTest::addColumn<QString>("editing");  // empty: a new user
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("retype");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");

        // These texts and the widget names in the "focus" column are what validateUser returns in
        // its result's message and field.
        const QString emptyName = QStringLiteral("Name should not be empty.");
        const QString emptyPassword = QStringLiteral("Password should not be empty.");
        const QString differ = QStringLiteral("Password and Retype Password should be same.");
        const QString taken = QStringLiteral("Name already exists.");
        QTest::newRow("blank name, before the empty password")
            << QString() << QStringLiteral("   ") << QString() << QString() << emptyName
            << QStringLiteral("txtName");
        QTest::newRow("new user without a password")
            << QString() << QStringLiteral("Ravi") << QStringLiteral("  ") << QString()
            << emptyPassword << QStringLiteral("txtPassword");
        // On edit an empty password is allowed only when both boxes are empty; a typed retype
        // alone still counts as a missing password.
        QTest::newRow("edit with only the retype box typed")
            << QStringLiteral("Staff") << QStringLiteral("Staff") << QString()
            << QStringLiteral("x") << emptyPassword << QStringLiteral("txtPassword");
        // Passwords are compared with letter case, so "abc" and "ABC" differ.
        QTest::newRow("retype differs in letter case")
            << QString() << QStringLiteral("Ravi") << QStringLiteral("abc") << QStringLiteral("ABC")
            << differ << QStringLiteral("txtRetype");
        QTest::newRow("retype missing on edit")
            << QStringLiteral("Staff") << QStringLiteral("Staff") << QStringLiteral("new")
            << QString() << differ << QStringLiteral("txtRetype");
        // The name is taken, yet the mismatch is reported, so the password checks run before the
        // name check.
        QTest::newRow("taken name, but the passwords differ first")
            << QString() << QStringLiteral("Staff") << QStringLiteral("a") << QStringLiteral("b")
            << differ << QStringLiteral("txtRetype");
        // Name uniqueness trims the name and ignores letter case: " sTAFF " collides with "Staff".
        QTest::newRow("name differing only in letter case")
            << QString() << QStringLiteral(" sTAFF ") << QStringLiteral("pw")
            << QStringLiteral("pw") << taken << QStringLiteral("txtName");
        QTest::newRow("renaming to another user's name")
            << QStringLiteral("Staff") << QStringLiteral("admin") << QString() << QString() << taken
            << QStringLiteral("txtName");
        // " abc " and "abc" pass, so the password is trimmed before it is compared with the
        // retype.
        QTest::newRow("passes, padded passwords compared trimmed")
            << QString() << QStringLiteral("Ravi") << QStringLiteral(" abc ")
            << QStringLiteral("abc") << QString() << QString();
        // An edited user may keep its own name in another case; the uniqueness check leaves out
        // its own row.
        QTest::newRow("passes, a user keeps its own name")
            << QStringLiteral("Staff") << QStringLiteral("STAFF") << QString() << QString()
            << QString() << QString();
    }
    void checksOfSaveInTheirOrder() {
        QFETCH(QString, editing);
        QFETCH(QString, name);
        QFETCH(QString, password);
        QFETCH(QString, retype);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        UserEntry entry;
        // An id of 0 makes the entry a new user.
        entry.id = editing.isEmpty() ? 0 : idOf(editing);
        entry.name = name;
        entry.password = password;
        entry.retype = retype;
        const CheckResult result = validateUser(ctx(), entry);
        // An empty CheckResult means every check passed; otherwise it holds the message and the
        // name of the widget to focus.
        QCOMPARE(result ? result->message : QString(), message);
        QCOMPARE(result ? result->field : QString(), focus);
        // validateUser trims the name and password in the entry itself, even when a check fails.
        QCOMPARE(entry.name, name.trimmed());
        QCOMPARE(entry.password, password.trimmed());
    }

    // After IsAdmin is cleared on every row, a save by an administrator must leave at least one
    // administrator in place.
    void theLastAdministratorIsKept() {
        // Nobody else has the flag: a user without it may not be saved.
        general().exec(QStringLiteral("UPDATE \"User\" SET IsAdmin = 0"));
        UserEntry entry;
        entry.name = QStringLiteral("Ravi");
        entry.password = entry.retype = QStringLiteral("pw");
        CheckResult result = validateUser(ctx(), entry);
        QVERIFY(result);
        QCOMPARE(result->message, QStringLiteral("No one User has Admin rights, So check Admin."));
        QCOMPARE(result->field, QString());  // the Admin box is hidden

        // The name check comes first.
        entry.name = QStringLiteral("staff");
        QCOMPARE(validateUser(ctx(), entry)->message, QStringLiteral("Name already exists."));

        // Another administrator is enough; the edited user's own flag is not counted.
        general().exec(QStringLiteral("UPDATE \"User\" SET IsAdmin = 1 WHERE ID = ?"), {m_staffId});
        UserEntry staff;
        staff.id = m_staffId;
        staff.name = QStringLiteral("Staff");
        staff.isAdmin = false;
        QCOMPARE(validateUser(ctx(), staff)->message,
                 QStringLiteral("No one User has Admin rights, So check Admin."));
        entry.name = QStringLiteral("Ravi");
        QVERIFY(!validateUser(ctx(), entry));

        // Only an administrator's save is held to it.
        general().exec(QStringLiteral("UPDATE \"User\" SET IsAdmin = 0"));
        // With no administrator anywhere, the same entry passes once the current user is not an
        // administrator.
        ctx().CurrentUserIsAdmin = false;
        QVERIFY(!validateUser(ctx(), entry));
    }

    // The name is trimmed to "D'Souza" with its apostrophe kept, the padded password still matches
    // the unpadded retype, and the stored row records the current user (1) as creator.
    void aNewUserIsStoredWithAHashedPassword() {
        UserEntry entry;
        entry.name = QStringLiteral("  D'Souza ");
        entry.password = QStringLiteral(" it's mine ");
        entry.retype = QStringLiteral("it's mine");
        entry.isAdmin = true;  // a new user is never an administrator
        QVERIFY(!validateUser(ctx(), entry));
        QVERIFY(saveUser(ctx(), entry));
        QCOMPARE(entry.id, m_staffId + 1);
        const RecordSet rs = general().query(
            QStringLiteral("SELECT Name, Password, IsAdmin, YourProfileID, CreatedUserID FROM "
                           "\"User\" WHERE ID = ?"),
            {entry.id});
        QCOMPARE(rs.recordCount(), 1);
        QCOMPARE(rs.value(0, 0).toString(), QStringLiteral("D'Souza"));
        const QString hash = rs.value(0, 1).toString();
        // The stored value does not contain the typed text, and only verifyPassword can match it.
        QVERIFY(!hash.contains(QStringLiteral("mine")));
        QVERIFY(verifyPassword(hash, QStringLiteral("it's mine")));
        QCOMPARE(rs.value(0, 2).toInt(), 0);
        QCOMPARE(rs.value(0, 3).toInt(), 1);
        QCOMPARE(rs.value(0, 4).toInt(), 1);
        // The new user is reachable by a lower-case part of its name.
        QVERIFY(listUsers(ctx(), QStringLiteral("souza")).size() == 1);
    }

    // With both password boxes empty, the edit renames the user, keeps the stored hash and records
    // the current user (1) as ModUserID.
    void editKeepsThePasswordWhenBothBoxesAreEmpty() {
        const QString before = storedHash(m_staffId);
        UserEntry entry;
        entry.id = m_staffId;
        entry.name = QStringLiteral("Staff Two");
        QVERIFY(!validateUser(ctx(), entry));
        QVERIFY(saveUser(ctx(), entry));
        QCOMPARE(storedHash(m_staffId), before);
        QCOMPARE(loadUser(ctx(), m_staffId)->name, QStringLiteral("Staff Two"));
        QCOMPARE(
            general()
                .scalar(QStringLiteral("SELECT ModUserID FROM \"User\" WHERE ID = ?"), {m_staffId})
                .toInt(),
            1);

        // Filling both boxes on the same user replaces the hash, so the old password stops
        // matching.
        entry.password = entry.retype = QStringLiteral("fresh");
        QVERIFY(!validateUser(ctx(), entry));
        QVERIFY(saveUser(ctx(), entry));
        QVERIFY(verifyPassword(storedHash(m_staffId), QStringLiteral("fresh")));
        QVERIFY(!verifyPassword(storedHash(m_staffId), QStringLiteral("staff pw")));
    }

    // For ID 1, validateUser puts back the name "Admin" and the admin flag whatever the entry
    // held.
    void adminKeepsItsNameAndFlagWhenItsPasswordChanges() {
        UserEntry entry;
        entry.id = 1;
        entry.name = QStringLiteral("Boss");  // what a tampered window might send
        entry.password = entry.retype = QStringLiteral("new admin pw");
        entry.isAdmin = false;
        const CheckResult result = validateUser(ctx(), entry);
        QVERIFY(!result);
        QCOMPARE(entry.name, QStringLiteral("Admin"));
        QVERIFY(entry.isAdmin);

        // The entry is reset to "Boss" without validating again, so saveUser itself keeps Admin's
        // name and flag while storing the new password.
        entry.name = QStringLiteral("Boss");
        entry.isAdmin = false;
        QVERIFY(saveUser(ctx(), entry));
        const std::optional<UserDetails> admin = loadUser(ctx(), 1);
        QCOMPARE(admin->name, QStringLiteral("Admin"));
        QVERIFY(admin->isAdmin);
        QVERIFY(verifyPassword(storedHash(1), QStringLiteral("new admin pw")));
    }

    // These saves skip validateUser, so the table's own uniqueness is what refuses them.
    void aFailedSaveWritesNothing() {
        const QString before = storedHash(m_staffId);
        // Past the checks: the file itself refuses a second "STAFF".
        UserEntry fresh;
        fresh.name = QStringLiteral("STAFF");
        fresh.password = fresh.retype = QStringLiteral("pw");
        QVERIFY(!saveUser(ctx(), fresh));
        // The failed insert leaves the entry's id at 0 and no row is added.
        QCOMPARE(fresh.id, 0);
        QCOMPARE(userCount(), 2);

        UserEntry renamed;
        renamed.id = m_staffId;
        renamed.name = QStringLiteral("admin");
        renamed.password = renamed.retype = QStringLiteral("other");
        // Renaming Staff to "admin" collides with "Admin", so neither the name nor the password
        // "other" is written.
        QVERIFY(!saveUser(ctx(), renamed));
        QCOMPARE(storedHash(m_staffId), before);
        QCOMPARE(loadUser(ctx(), m_staffId)->name, QStringLiteral("Staff"));

        QStringList& shown = m_shop->errors().shown;
        // One error is shown for each failed save; none of them contains the typed password.
        QCOMPARE(shown.size(), 2);
        for (const QString& text : shown) {
            QVERIFY2(text.startsWith(QStringLiteral("User: Error in SaveFields().")),
                     qPrintable(text));
            QVERIFY(!text.contains(QStringLiteral("other")));
        }
        shown.clear();
    }

    // The rows take Staff to be logged in as ID 2, the user added after Admin; they check which
    // refusal wins when several apply.
    void deleteRefusalsComeBeforeAnyQuestion_data() {
        QTest::addColumn<qint64>("loggedIn");
        QTest::addColumn<QString>("deleting");
        QTest::addColumn<bool>("used");
        QTest::addColumn<QString>("refusal");
        const QString usedText = QStringLiteral("User Staff is used in Dress Code 1.");
        QTest::newRow("the logged-in user") << qint64(2) << QStringLiteral("Staff") << false
                                            << QStringLiteral("You can't delete Logged-In-User.");
        // Even when Staff is in use, the logged-in refusal comes first.
        QTest::newRow("the logged-in user, even when used")
            << qint64(2) << QStringLiteral("Staff") << true
            << QStringLiteral("You can't delete Logged-In-User.");
        // Logged in as an ID that is no one's, deleting Admin is refused for being Admin.
        QTest::newRow("Admin") << qint64(99) << QStringLiteral("Admin") << false
                               << QStringLiteral("The Admin user cannot be deleted.");
        QTest::newRow("a user named by a row of the year data file")
            << qint64(1) << QStringLiteral("Staff") << true << usedText;
    }
    void deleteRefusalsComeBeforeAnyQuestion() {
        QFETCH(qint64, loggedIn);
        QFETCH(QString, deleting);
        QFETCH(bool, used);
        QFETCH(QString, refusal);
        ctx().CurrentUserID = loggedIn;
        // A Master row in the year file with Staff as CreatedUserID makes Staff count as used; the
        // refusal names that row's Type and Code.
        if (used) {
            ctx().yearDb().exec(
                QStringLiteral("INSERT INTO Master (YourProfileID, ID, Type, Code, CreatedUserID) "
                               "VALUES (1, 1, 'Dress', 1, ?)"),
                {m_staffId});
        }
        const CheckResult refused = checkUserDelete(ctx(), idOf(deleting));
        QVERIFY(refused);
        QCOMPARE(refused->message, refusal);
        // checkUserDelete only checks, so both users remain after a refusal.
        QCOMPARE(userCount(), 2);
    }

    // Staff is neither logged in nor used, so the check passes and deleteUser removes that row
    // alone, leaving Admin.
    void deleteRemovesOnlyThatUser() {
        QVERIFY(!checkUserDelete(ctx(), m_staffId));
        QVERIFY(deleteUser(ctx(), m_staffId));
        QCOMPARE(userCount(), 1);
        QVERIFY(!loadUser(ctx(), m_staffId));
        QVERIFY(loadUser(ctx(), idOf(QStringLiteral("Admin"))));
    }
};

QTEST_GUILESS_MAIN(TestUserService)
#include "tst_user_service.moc"
