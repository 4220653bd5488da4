#include "shell/context.h"
#include "shell/main_window.h"
#include "shell/settings.h"

#include <QApplication>
#include <QMessageBox>

using namespace kestrano;

namespace {

class MessageBoxReporter : public ErrorReporter {
  public:
    void showError(const QString& text) override {
        QMessageBox::critical(nullptr, QStringLiteral("Kestrano"), text);
    }
};

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kestrano"));

    const QString password = PrivateSettings().databasePassword();
    if (password.isEmpty()) {
        QMessageBox::critical(nullptr, QStringLiteral("Kestrano"),
                              QStringLiteral("No database password is set. Create the shop with "
                                             "kestrano-admin init, or set KESTRANO_DB_PASSWORD."));
        return 1;
    }
    MessageBoxReporter reporter;
    Context ctx(resolveShopFolder(), password, &reporter);
    Set_Basic_Values(ctx);

    MainWindow window(ctx);
    window.load();
    window.showMaximized();
    return app.exec();
}
