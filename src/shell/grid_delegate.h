#pragma once

#include <QHash>
#include <QIcon>
#include <QStyledItemDelegate>

namespace kestrano {

class Grid;

// Draws every cell kind without a widget per cell (buttons, check boxes and
// pictures are painted) and opens one editor at a time: a line edit, a
// NumberBox, a DatePicker or an editable combo box on a shared item list.
class GridDelegate : public QStyledItemDelegate {
    Q_OBJECT
  public:
    explicit GridDelegate(Grid* grid);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;

  protected:
    bool eventFilter(QObject* object, QEvent* event) override;

  private:
    class ListKeys;  // typing into a combo cell's open list
    friend class ListKeys;

    QPixmap picture(const QString& path, QSize size) const;

    Grid* m_grid;
    mutable bool m_settingEditor = false;
    mutable QHash<QString, QIcon> m_icons;  // button pictures, read once
};

}  // namespace kestrano
