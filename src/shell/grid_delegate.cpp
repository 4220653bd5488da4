#include "shell/grid_delegate.h"

#include "core/typed_date.h"

#include "shell/grid.h"
#include "shell/inputs.h"
#include "shell/keyboard.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QIcon>
#include <QImageReader>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPixmapCache>
#include <QStringListModel>

namespace kestrano {

// Keys of a combo editor's open list, for a grid whose lists take typing:
// text goes into the cell, the list follows it, Enter or Tab ends the edit,
// a letter held with Alt closes the list and goes to its button, and a
// function key closes it and reaches the window.
class GridDelegate::ListKeys : public QObject {
  public:
    ListKeys(Grid* grid, QComboBox* combo) : QObject(combo), m_grid(grid), m_combo(combo) {
        // Installed after the list's own filter, so this one sees the keys first.
        combo->view()->installEventFilter(this);
    }

  protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride)
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        if (event->type() == QEvent::ShortcutOverride && EntryKeys::isCommandLetter(key)) {
            // A button's letter: the list gives way before the shortcuts are
            // looked up, so that the window's button answers it.
            m_combo->hidePopup();
            return false;
        }
        if (event->type() == QEvent::KeyPress && key->key() >= Qt::Key_F1 &&
            key->key() <= Qt::Key_F35) {
            // A function key is the window's: the list gives way, and the
            // cell's editor reports the key as it does with the list closed.
            m_combo->hidePopup();
            QApplication::sendEvent(m_combo, key);
            return true;
        }
        const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
        const bool ends = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter ||
                          key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab;
        const bool edits = key->key() == Qt::Key_Backspace || key->key() == Qt::Key_Delete ||
                           (!key->text().isEmpty() && key->text().at(0).isPrint() &&
                            !(mods & (Qt::ControlModifier | Qt::AltModifier)));
        if (!ends && !edits) {
            static const QList<int> moves{Qt::Key_Up,       Qt::Key_Down, Qt::Key_PageUp,
                                          Qt::Key_PageDown, Qt::Key_Home, Qt::Key_End};
            if (event->type() == QEvent::KeyPress && !(mods & Qt::AltModifier) &&
                moves.contains(key->key()))
                m_moved = true;
            return false;
        }
        // Ours: the list neither picks on Enter nor searches the typed text.
        key->accept();
        if (event->type() == QEvent::ShortcutOverride) return true;
        if (ends) {
            m_grid->listKeyEnds(m_combo, key, m_moved);
            return true;
        }
        QApplication::sendEvent(m_combo->lineEdit(), key);
        m_moved = false;
        const QString text = m_combo->currentText();
        const int first = text.isEmpty() ? -1 : m_combo->findText(text, Qt::MatchStartsWith);
        QAbstractItemView* view = m_combo->view();
        if (first >= 0) {
            const QModelIndex item = view->model()->index(first, m_combo->modelColumn());
            view->setCurrentIndex(item);
            view->scrollTo(item, QAbstractItemView::PositionAtTop);
        } else {
            view->clearSelection();
            view->setCurrentIndex(QModelIndex());
        }
        return true;
    }

  private:
    Grid* m_grid;
    QComboBox* m_combo;
    bool m_moved = false;  // the operator moved through the list since typing
};

GridDelegate::GridDelegate(Grid* grid) : QStyledItemDelegate(grid), m_grid(grid) {}

// A picture file read once at the size of its cell; the decoder scales while
// reading, so a large photo costs little more than a thumbnail.
QPixmap GridDelegate::picture(const QString& path, QSize size) const {
    if (path.isEmpty() || size.isEmpty()) return {};
    const QString key =
        QStringLiteral("kestrano-grid:%1:%2x%3").arg(path).arg(size.width()).arg(size.height());
    QPixmap pm;
    if (QPixmapCache::find(key, &pm)) return pm;
    QImageReader reader(path);
    reader.setAutoTransform(true);
    reader.setScaledSize(size);
    const QImage image = reader.read();
    if (image.isNull()) return {};
    pm = QPixmap::fromImage(image);
    QPixmapCache::insert(key, pm);
    return pm;
}

void GridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                         const QModelIndex& index) const {
    const auto kind = static_cast<CellKind>(index.data(GridModel::KindRole).toInt());
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    // Selection colours would hide the cells' own colours (the report
    // highlight); the active cell gets a frame instead.
    opt.state &= ~(QStyle::State_Selected | QStyle::State_HasFocus);
    const QWidget* widget = opt.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    const QRect r = opt.rect;
    const QBrush background =
        opt.backgroundBrush.style() != Qt::NoBrush ? opt.backgroundBrush : opt.palette.base();
    const int col = index.column() + 1;
    const int row = index.row() + 1;

    switch (kind) {
        case CellKind::Button: {
            painter->fillRect(r, background);
            const CellType type = m_grid->cellType(col, row);
            QStyleOptionButton button;
            button.rect = r.adjusted(1, 1, -1, -1);
            button.text = type.caption;
            button.palette = opt.palette;
            button.fontMetrics = opt.fontMetrics;
            const QVariant fore = index.data(Qt::ForegroundRole);
            if (fore.isValid()) button.palette.setBrush(QPalette::ButtonText, fore.value<QBrush>());
            if (!type.picturePath.isEmpty()) {
                auto it = m_icons.find(type.picturePath);
                if (it == m_icons.end())
                    it = m_icons.insert(type.picturePath, QIcon(type.picturePath));
                button.icon = *it;
                const int side = qMax(8, qMin(r.width(), r.height()) - 8);
                button.iconSize = QSize(side, side);
            }
            button.state = QStyle::State_Enabled;
            button.state |=
                m_grid->pressedButton() == index ? QStyle::State_Sunken : QStyle::State_Raised;
            style->drawControl(QStyle::CE_PushButton, &button, painter, widget);
            break;
        }
        case CellKind::CheckBox: {
            painter->fillRect(r, background);
            QStyleOptionButton check;
            check.palette = opt.palette;
            check.state = QStyle::State_Enabled;
            check.state |= index.data(Qt::CheckStateRole).toInt() == Qt::Checked
                               ? QStyle::State_On
                               : QStyle::State_Off;
            const QSize size(style->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, widget),
                             style->pixelMetric(QStyle::PM_IndicatorHeight, nullptr, widget));
            check.rect = QStyle::alignedRect(opt.direction, opt.displayAlignment, size,
                                             r.adjusted(3, 0, -3, 0));
            style->drawPrimitive(QStyle::PE_IndicatorCheckBox, &check, painter, widget);
            break;
        }
        case CellKind::Picture: {
            painter->fillRect(r, background);
            const QRect inner = r.adjusted(1, 1, -1, -1);
            QPixmap pm = index.data(GridModel::PictureRole).value<QPixmap>();
            if (pm.isNull())
                pm = picture(index.data(GridModel::PicturePathRole).toString(), inner.size());
            if (!pm.isNull()) painter->drawPixmap(inner, pm);
            break;
        }
        default:
            style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
            break;
    }

    if (index == m_grid->currentIndex()) {
        painter->save();
        const bool focused = m_grid->hasFocus() || m_grid->isEditing();
        painter->setPen(
            QPen(focused ? opt.palette.highlight().color() : QColor(Qt::gray), focused ? 2 : 1));
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(focused ? r.adjusted(1, 1, -1, -1) : r.adjusted(0, 0, -1, -1));
        painter->restore();
    }
}

QWidget* GridDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                    const QModelIndex& index) const {
    const CellType type = m_grid->cellType(index.column() + 1, index.row() + 1);
    const QPersistentModelIndex where(index);
    QWidget* editor = nullptr;
    auto typed = [this, where](const QString& text) {
        if (!m_settingEditor) m_grid->editorTyped(where, text);
    };
    switch (type.kind) {
        case CellKind::EditText: {
            auto* e = new QLineEdit(parent);
            if (type.maxLength > 0) e->setMaxLength(type.maxLength);
            connect(e, &QLineEdit::textChanged, e, typed);
            editor = e;
            break;
        }
        case CellKind::Number: {
            auto* e = new NumberBox(parent);
            e->setRange(type.minimum, type.maximum);
            connect(e, &QLineEdit::textChanged, e, typed);
            editor = e;
            break;
        }
        case CellKind::Date: {
            auto* e = new DatePicker(parent);
            e->setClock(m_grid->clock());
            e->setSeparator(type.dateSeparator);
            e->setCompact();
            connect(e, &QLineEdit::textChanged, e, typed);
            editor = e;
            break;
        }
        case CellKind::Combo: {
            auto* e = new QComboBox(parent);
            e->setEditable(true);
            e->setInsertPolicy(QComboBox::NoInsert);
            // No completion: a typed code that is not in the list must stay
            // as typed, not become the next longer code.
            e->setCompleter(nullptr);
            e->setModel(m_grid->gridModel()->comboItems(type.list));
            e->setMaxVisibleItems(15);
            connect(e, &QComboBox::editTextChanged, e, typed);
            // An item picked from the list, typed exactly and confirmed with
            // Enter, or stepped to with the arrow keys.
            auto chose = [this, where](int item) {
                if (!m_settingEditor && item >= 0) m_grid->editorChoseItem(where);
            };
            connect(e, &QComboBox::currentIndexChanged, e, chose);
            connect(e, &QComboBox::activated, e, chose);
            if (m_grid->typingIntoOpenLists()) new ListKeys(m_grid, e);
            editor = e;
            break;
        }
        default:
            return nullptr;
    }
    editor->setAutoFillBackground(true);
    m_grid->editorOpened(index, editor);
    return editor;
}

void GridDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    const QString text = index.data(Qt::EditRole).toString();
    m_settingEditor = true;
    if (auto* combo = qobject_cast<QComboBox*>(editor)) {
        if (combo->currentText() != text) {
            combo->setCurrentIndex(combo->findText(text));
            combo->setEditText(text);
            // Typing into the cell replaces its text, as in the other editors.
            combo->lineEdit()->selectAll();
        }
    } else if (auto* picker = qobject_cast<DatePicker*>(editor)) {
        const QDate d = DatePicker::parse(text, picker->separator());
        if (d.isValid()) {
            picker->setDate(d);
        } else if (picker->text() != text) {
            picker->setDate(QDate());
            picker->setText(text);
        }
    } else if (auto* line = qobject_cast<QLineEdit*>(editor)) {
        if (line->text() != text) line->setText(text);
    }
    m_settingEditor = false;
}

void GridDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                const QModelIndex& index) const {
    QString text;
    if (auto* combo = qobject_cast<QComboBox*>(editor)) {
        text = combo->currentText();
    } else if (auto* picker = qobject_cast<DatePicker*>(editor)) {
        // The date the text stands for; text that is no date stays as typed,
        // for the operator to see and correct (the save refuses it).
        QString typed = picker->text();
        typed.replace(picker->separator(), QLatin1Char('/'));
        const TypedDate read = readTypedDate(typed, picker->today());
        text = read.isDate()    ? read.date.toString(picker->format())
               : read.isEmpty() ? QString()
                                : picker->text();
    } else if (auto* number = qobject_cast<NumberBox*>(editor)) {
        text = number->text();
        if (!number->hasAcceptableInput()) number->validator()->fixup(text);
    } else if (auto* line = qobject_cast<QLineEdit*>(editor)) {
        text = line->text();
    } else {
        return;
    }
    model->setData(index, text, Qt::EditRole);
}

void GridDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                        const QModelIndex&) const {
    editor->setGeometry(option.rect);
}

bool GridDelegate::eventFilter(QObject* object, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // A key the window answered goes no further, not even to the editor
        // it may have closed; a letter held with Alt is no text for the cell.
        if (m_grid->editorKey(key) || EntryKeys::isCommandLetter(key)) return true;
    }
    return QStyledItemDelegate::eventFilter(object, event);
}

}  // namespace kestrano
