#include "shell/main_window.h"

#include "maintenance/general_settings.h"
#include "shell/context.h"
#include "store/schema_updates.h"

#include <QMdiArea>
#include <QStatusBar>

namespace kestrano {

MainWindow::MainWindow(Context& ctx, QWidget* parent)
    : QMainWindow(parent), m_ctx(ctx), m_mdi(new QMdiArea(this)) {
    setCentralWidget(m_mdi);
}

void MainWindow::load() {
    Update_Database_Changes(m_ctx);
    m_ctx.CurrentProfileID = 1;
    GetComputerName(m_ctx);
    Set_General_Settings(m_ctx);
    setWindowTitle(QStringLiteral("KESTRANO: ") + m_ctx.YearLabel);
    statusBar()->showMessage(m_ctx.ProgramFolder);
}

}  // namespace kestrano
