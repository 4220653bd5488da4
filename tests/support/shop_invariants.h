#pragma once

#include <QStringList>

namespace kestrano {
class Database;
}

namespace kestrano::test {

// What must hold of a year's data file whatever windows and programs saved in
// it, in any order: every line describes one breach; empty when sound.
// - no item is promised twice: two rows of different orders of one item,
//   neither cancelled nor a same-day rental, never share a day;
// - no item is out twice, and an item is "Booked" exactly when one of its
//   rows is out, with that row's Booking;
// - a row's flags and numbers agree, and the Booking or Return it names
//   exists for its order; a cancelled row is never handed over;
// - every row's order and item exist;
// - every header's totals and earnings are those of its rows;
// - the file passes its integrity check.
QStringList shopInvariantBreaches(const Database& year);

}  // namespace kestrano::test
