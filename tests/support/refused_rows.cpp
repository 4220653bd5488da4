/*
 * Installs a test trigger that fails or silently skips matching rows, in the syntax each engine
 * needs. The embedded engine gets a trigger whose body RAISEs. The other engine gets a PL/pgSQL
 * function named after the trigger with "_f" appended, plus a FOR EACH ROW trigger calling it,
 * sent as one script.
 */
#include "refused_rows.h"

#include "store/database.h"

namespace kestrano::test {

void refuseRows(Database& db, const QString& name, const QString& event, const QString& table,
                const QString& condition, const QString& message, bool silently) {
    QString quoted = message;
    // Doubles quotes for the SQL string literal, so it's becomes 'it''s'.
    quoted.replace(QLatin1Char('\''), QStringLiteral("''"));
    const QString when =
        condition.isEmpty() ? QString() : QStringLiteral(" WHEN (%1)").arg(condition);
    if (db.engine() == Engine::Embedded) {
        db.exec(QStringLiteral("CREATE TRIGGER %1 %2 ON %3%4 BEGIN SELECT %5; END")
                    .arg(name, event, quoteIdentifier(table), when,
                         silently ? QStringLiteral("RAISE(IGNORE)")
                                  : QStringLiteral("RAISE(ABORT, '%1')").arg(quoted)));
        return;
    }
    db.execScript(
        QStringLiteral("CREATE FUNCTION %1_f() RETURNS trigger LANGUAGE plpgsql AS $f$"
                       " BEGIN %2; END $f$;"
                       " CREATE TRIGGER %1 %3 ON %4 FOR EACH ROW%5 EXECUTE FUNCTION %1_f()")
            .arg(name,
                 silently ? QStringLiteral("RETURN NULL")
                          : QStringLiteral("RAISE EXCEPTION '%1'").arg(quoted),
                 event, quoteIdentifier(table), when));
}

}  // namespace kestrano::test
