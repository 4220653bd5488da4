#pragma once

#include "rental/customer_history.h"

#include <QGroupBox>

class QLabel;
class QTreeWidget;

namespace kestrano {

// Beside an order: the earlier orders of the customer whose mobile number was
// typed, over every year, with what is still out and still owed. It only
// shows; the keyboard never stops in it.
class CustomerHistoryPanel : public QGroupBox {
    Q_OBJECT
  public:
    explicit CustomerHistoryPanel(QWidget* parent = nullptr);

    void showHistory(const CustomerHistory& history);
    void clear();

    QLabel* summary() const { return m_summary; }
    QTreeWidget* orders() const { return m_orders; }

  private:
    QLabel* m_summary;
    QTreeWidget* m_orders;
};

}  // namespace kestrano
