// Writes orders of three item rows each, one transaction per order, until it
// is killed: the test that starts it checks what a kill leaves behind.
#include "store/database.h"
#include "store/schema.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

using namespace kestrano;

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3) return 2;
    try {
        auto db = Database::open(args.at(1), args.at(2));
        std::puts("ready");
        std::fflush(stdout);
        for (qint64 id = 1;; ++id) {
            Transaction tx(*db);
            db->exec(QStringLiteral("INSERT INTO Dress_Order (YourProfileID, ID, CustomerName) "
                                    "VALUES (1, ?, ?)"),
                     {id, QStringLiteral("Customer %1").arg(id)});
            for (int slot = 1; slot <= 3; ++slot) {
                db->exec(QStringLiteral("INSERT INTO Dress_OBR_Details (YourProfileID, ParentID, "
                                        "SlNo, DressID, Measurments) VALUES (1, ?, ?, ?, ?)"),
                         {id, slot, slot, QString(300, QLatin1Char('m'))});
            }
            tx.commit();
        }
    } catch (const DbError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}
