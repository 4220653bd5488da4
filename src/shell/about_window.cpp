/*
 * Builds the modal About dialog. It shows a centred title block, a version line taken from
 * programVersion(), and a centred Close button. The layout's fixed-size constraint sizes the
 * dialog to its contents, and the window flags give it only a title and a close button, so the
 * operator cannot resize it.
 */
#include "shell/about_window.h"

#include "core/version.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace kestrano {

AboutWindow::AboutWindow(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(QStringLiteral("About Software"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    auto* title = new QLabel(QStringLiteral("<h2>Kestrano</h2>"
                                            "<p>Dress and jewellery rental</p>"
                                            "<p>Catalogue, orders, bookings, returns, alerts "
                                            "and accounts.</p>"),
                             this);
    title->setAlignment(Qt::AlignCenter);
    layout->addWidget(title);
    auto* version = new QLabel(QStringLiteral("Version ") + programVersion(), this);
    version->setObjectName(QStringLiteral("lblVersion"));
    version->setAlignment(Qt::AlignCenter);
    layout->addWidget(version);
    auto* close = new QPushButton(QStringLiteral("&Close"), this);
    close->setObjectName(QStringLiteral("cmdClose"));
    // Close accepts rather than rejects, so an exec() of this dialog returns Accepted.
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    layout->addWidget(close, 0, Qt::AlignHCenter);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

}  // namespace kestrano
