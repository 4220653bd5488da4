#pragma once

#include <QString>

namespace kestrano {

// One item's label: its code as a barcode, with the code, name and rent.
struct LabelItem {
    qint64 code = 0;
    QString name;
    QString type;
    qint64 rent = 0;

    bool operator==(const LabelItem&) const = default;
};

}  // namespace kestrano
