#include "shell/grid.h"
#include "shell/grid_rows.h"
#include "shell/row_table.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

using namespace kestrano;

namespace {

// A line of a rental: an item that may be out already, its rent and what
// was paid; the balance follows.
struct Line {
    QString code;
    qint64 rent = 0;
    qint64 paid = 0;
    bool out = false;
    bool cancelled = false;
};

enum Col { Code = 1, Rent, Balance, Remove, Cancel, Count = Cancel };
const QColor kRed(255, 0, 0);

RowTable<Line>* makeTable(QObject* parent) {
    using Column = RowTable<Line>::Column;
    QVector<Column> columns{
        {QStringLiteral("Code"), [](const Line& l) { return l.code; },
         [](Line& l, const QString& t) { l.code = t; }},
        {QStringLiteral("Rent"), [](const Line& l) { return QString::number(l.rent); },
         [](Line& l, const QString& t) { l.rent = t.toLongLong(); }},
        {QStringLiteral("Balance"), [](const Line& l) { return QString::number(l.rent - l.paid); }},
        {QStringLiteral("Remove"),
         [](const Line& l) { return l.out ? QStringLiteral("-") : QString(); },
         {},
         true,
         [](const Line& l) {
             return l.out ? CellType::staticText() : CellType::button(QStringLiteral("x"));
         }},
        {QStringLiteral("Cancel"),
         [](const Line& l) { return l.cancelled ? QStringLiteral("1") : QStringLiteral("0"); },
         [](Line& l, const QString& t) { l.cancelled = t == QStringLiteral("1"); }},
    };
    for (Column& c : columns) c.color = [](const Line& l) { return l.out ? kRed : QColor(); };
    auto* table = new RowTable<Line>(columns, parent);
    table->setRowLocked([](const Line& l) { return l.out; });
    return table;
}

struct Window {
    QWidget widget;
    Grid* grid;
    RowTable<Line>* table;

    Window() : grid(new Grid(&widget)), table(makeTable(&widget)) {
        new GridRows(grid, table, 300);
        grid->setCellType(CellRange::column(Rent), CellType::number(0, 99999));
        grid->setCellType(CellRange::column(Code), CellType::editText(10));
        grid->setCellType(CellRange::column(Cancel), CellType::checkBox());
        auto* layout = new QVBoxLayout(&widget);
        layout->addWidget(grid);
        widget.resize(700, 400);
        widget.show();
        widget.activateWindow();
        if (!QTest::qWaitForWindowActive(&widget)) qWarning("window not active");
    }
};

void typeKeys(const QString& text) {
    for (QChar c : text) QTest::keyClicks(QApplication::focusWidget(), QString(c));
}

}  // namespace

class TestRowTable : public QObject {
    Q_OBJECT

  private slots:
    // Every change of the rows keeps the model consistent for the views.
    void modelStaysConsistent() {
        QObject owner;
        RowTable<Line>* table = makeTable(&owner);
        QAbstractItemModelTester tester(table,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        table->setRows({{QStringLiteral("3"), 500, 100}, {QStringLiteral("7"), 900, 0, true}});
        table->append({QStringLiteral("9"), 100});
        table->replace(0, {QStringLiteral("4"), 600, 100});
        table->remove(1);
        table->setEditable(true);
        QVERIFY(table->setData(table->index(1, Rent - 1), QStringLiteral("250"), Qt::EditRole));
        QCOMPARE(table->at(1).rent, 250);
        QVERIFY(!table->setData(table->index(1, Balance - 1), QStringLiteral("1"), Qt::EditRole));
        table->setRows({});
        QCOMPARE(table->rowCount(), 0);
    }

    // The grid shows the rows; texts, kinds, locks and colours follow their
    // values, and what is typed reaches the rows.
    void theGridFollowsTheRows() {
        Window w;
        Grid& g = *w.grid;
        w.table->setRows({{QStringLiteral("3"), 500, 100}, {QStringLiteral("7"), 900, 0, true}});
        QCOMPARE(g.rowCount(), 2);
        QCOMPARE(g.text(Code, 0), QStringLiteral("Code"));
        QCOMPARE(g.text(Balance, 1), QStringLiteral("400"));
        // Viewing: nothing may be typed.
        QVERIFY(g.isLocked(Rent, 1));
        w.table->setEditable(true);
        QVERIFY(!g.isLocked(Rent, 1));
        QVERIFY(!g.isLocked(Remove, 1));  // a button may be pressed
        QVERIFY(g.isLocked(Balance, 1));  // worked out, never typed
        // A row that is out is locked and red, its Remove a plain mark.
        QVERIFY(g.isLocked(Rent, 2) && g.isLocked(Cancel, 2));
        QCOMPARE(g.foreColor(Code, 2), kRed);
        QCOMPARE(g.cellKind(Remove, 2), CellKind::StaticText);
        QCOMPARE(g.text(Remove, 2), QStringLiteral("-"));
        QCOMPARE(g.cellKind(Remove, 1), CellKind::Button);

        // Typing: the row takes each key, the balance follows, and the cell
        // typed into keeps what is typed even where the row reads it
        // otherwise (empty is 0).
        g.setFocus();
        g.setActiveCell(Rent, 1);
        g.editActiveCell();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Delete);
        QCOMPARE(w.table->at(0).rent, 0);
        QCOMPARE(g.text(Balance, 1), QStringLiteral("-100"));
        QCOMPARE(g.text(Rent, 1), QString());
        typeKeys(QStringLiteral("650"));
        QCOMPARE(w.table->at(0).rent, 650);
        QCOMPARE(g.text(Balance, 1), QStringLiteral("550"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(g.text(Rent, 1), QStringLiteral("650"));
        // A ticked box.
        QTest::mouseClick(g.viewport(), Qt::LeftButton, {}, g.cellRect(Cancel, 1).center());
        QVERIFY(w.table->at(0).cancelled);
        // The row that is out took nothing.
        QTest::mouseClick(g.viewport(), Qt::LeftButton, {}, g.cellRect(Cancel, 2).center());
        QVERIFY(!w.table->at(1).cancelled);

        // A row changed by the window: the grid shows its new state.
        Line back = w.table->at(1);
        back.out = false;
        w.table->replace(1, back);
        QVERIFY(!g.isLocked(Rent, 2));
        QCOMPARE(g.foreColor(Code, 2), QColor());
        QCOMPARE(g.cellKind(Remove, 2), CellKind::Button);
        // Rows added and removed.
        w.table->append({QStringLiteral("12"), 300});
        QCOMPARE(g.rowCount(), 3);
        QCOMPARE(g.text(Code, 3), QStringLiteral("12"));
        w.table->remove(0);
        QCOMPARE(g.rowCount(), 2);
        QCOMPARE(g.text(Code, 1), QStringLiteral("7"));
        QCOMPARE(g.text(Code, 2), QStringLiteral("12"));
    }
};

QTEST_MAIN(TestRowTable)
#include "tst_row_table.moc"
