#pragma once

#include "reports/report_table.h"

#include <QString>
#include <QStringList>
#include <QVariant>

namespace kestrano {
class Database;
}

namespace kestrano::test {

class TestShop;

// A small year of orders whose every report figure has been worked out by
// hand; see report_fixture.cpp for the tables the sums come from.
//
// Items (Master.ID: type code, photo):
//   1 Dress 12 (photo),  2 Dress 15,  3 Dress 120 (flagged, file missing),
//   4 Dress 21 (file present, not flagged),  5 Jewellery 5001 (photo),
//   6 Jewellery 5012,  7 Jewellery 5020,  8 Dress 30;
//   profile 2: 9 Dress 12, 10 Jewellery 5001.
// Orders 1 to 9 belong to profile 1, orders 10 and 11 to profile 2.
void fillReportFixture(TestShop& shop);

// Builders for rows a test adds on top of the fixture.
struct FixtureLine {
    qint64 profile = 1;
    qint64 order = 0;
    QString orderDate;
    int slNo = 1;
    qint64 item = 0;
    QString measurement;
    QString bookingDate;
    QString returnDate;
    qint64 rent = 0;
    qint64 discount = 0;
    qint64 received = 0;
    QVariant cancelled = 0;  // an invalid QVariant stores Null
    QVariant booked = 0;
    qint64 bookingId = 0;
    QVariant bookingEntry;  // Null unless handed over
    qint64 deposit = 0;
    QVariant returned = 0;
    qint64 returnId = 0;
    QVariant returnEntry;
    qint64 charges = 0;
    qint64 refund = 0;
    // Stored as worked out by hand: received + (deposit - refund when returned).
    qint64 earnings = 0;
    qint64 balanceCollected = 0;  // rent - discount - received
};
void addFixtureLine(Database& year, const FixtureLine& line);
void addFixtureOrder(Database& year, qint64 profile, qint64 id, const QString& date,
                     const QString& customer, const QString& mobile1, const QVariant& mobile2,
                     const QString& place, const QVariant& paymode, qint64 totalEarnings);
void addFixtureBooking(Database& year, qint64 profile, qint64 id, const QString& date, qint64 order,
                       const QVariant& paymode, qint64 totalDeposit);
void addFixtureReturn(Database& year, qint64 profile, qint64 id, const QString& date, qint64 order,
                      const QVariant& paymode, qint64 charges, qint64 refund,
                      qint64 balanceCollected);

// A report's rows as comparable text, one string per row: the colour's name,
// ":", then the texts of the shown columns joined by "|". A picture cell reads
// "[pic:<file name>]".
QStringList reportRows(const ReportTable& table);
QString colourName(quint32 rgb);
// The shown columns' captions, each on one line.
QStringList shownCaptions(const ReportTable& table);

}  // namespace kestrano::test
