/*
 * Builds the one error text; for example module "Login", procedure "cmdLogin_Click" and number 3
 * give "Login: Error in cmdLogin_Click().", CR LF, then the description followed by "(3)".
 */
#include "core/error_report.h"

namespace kestrano {

QString ErrorReportText(const QString& module, const QString& procedure, const QString& description,
                        int number, const QString& query) {
    QString text = module + QStringLiteral(": Error in ") + procedure + QStringLiteral("().") +
                   QStringLiteral("\r\n") + QStringLiteral("Description: ") + description +
                   QLatin1Char('(') + QString::number(number) + QLatin1Char(')');
    if (!query.isEmpty()) text += QStringLiteral("Query: ") + query;
    return text;
}

}  // namespace kestrano
