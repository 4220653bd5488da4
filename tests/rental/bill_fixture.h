/*
 * Inserts a small rental year through Database::exec with positional parameters: three catalogue
 * items in Master, two orders in Dress_Order and four item rows in Dress_OBR_Details, all under
 * profile 1. BillFixture::insert fills the database given to it, and kOrder and kOtherOrder are
 * the order IDs that tests look up afterwards.
 */
#pragma once

#include "store/database.h"

#include <QString>

namespace kestrano::test {

// Order 42 of Meena Kumari with three item rows: a dress still to be handed
// over, a necklace handed over, and a gown cancelled. Order 43 holds another
// row of the same dress, which must never show on order 42's bill.
struct BillFixture {
    static constexpr qint64 kOrder = 42;
    static constexpr qint64 kOtherOrder = 43;

    static void insert(Database& year) {
        // Profile 1 and IsActive 1 are written into the SQL. The bound values are, in order, ID,
        // Type, Code, Name and Rent_Amount.
        const QString master = QStringLiteral(
            "INSERT INTO Master (YourProfileID, ID, Type, Code, Name, Rent_Amount, IsActive)"
            " VALUES (1, ?, ?, ?, ?, ?, 1)");
        year.exec(master,
                  {11, QStringLiteral("Dress"), 101, QStringLiteral("Silk Lehenga Red"), 2500});
        year.exec(master,
                  {12, QStringLiteral("Jewellery"), 7, QStringLiteral("Kundan Necklace Set"), 800});
        year.exec(master,
                  {13, QStringLiteral("Dress"), 102, QStringLiteral("Anarkali Gown"), 1500});

        const QString order = QStringLiteral(
            "INSERT INTO Dress_Order (YourProfileID, ID, RefNo, EntryDate, CustomerName,"
            " MobileNo_1, MobileNo_2, Address, Place, PayMode, Total_Rent_Demand,"
            " Total_Rent_Discount, Total_Rent_Received, Total_Rent_Balance, IsPhoto, Remarks)"
            " VALUES (1, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, ?)");
        // The totals agree with the three rows below. Demand is 2500+800+1500 = 4800, received is
        // 1000+800+500 = 2300, and balance is 4800-200-2300 = 2300, the same as the row balances
        // 1300+0+1000.
        year.exec(order, {kOrder, QStringLiteral("42"), QStringLiteral("2024-06-10"),
                          QStringLiteral("Meena Kumari"), QStringLiteral("98450 12345"),
                          QStringLiteral("080 2345 6789"),
                          QStringLiteral("12, Temple Street\nMalleswaram"),
                          QStringLiteral("Bengaluru"), QStringLiteral("UPI"), 4800, 200, 2300, 2300,
                          QStringLiteral("Blouse alteration by Friday")});
        // A default QString binds the second mobile number, address, place and remarks; the whole
        // 999 demand is still owed.
        year.exec(order, {kOtherOrder, QStringLiteral("43"), QStringLiteral("2024-06-11"),
                          QStringLiteral("Ravi"), QStringLiteral("90000 00000"), QString(),
                          QString(), QString(), QStringLiteral("Cash"), 999, 0, 0, 999, QString()});

        const QString row = QStringLiteral(
            "INSERT INTO Dress_OBR_Details (YourProfileID, ParentID, Order_EntryDate, SlNo,"
            " DressID, Measurments, Booking_Date, Return_Date, Rent_Demand, Rent_Discount,"
            " Rent_Received, Rent_Balance, IsCancelled, IsBooked, BookingID)"
            " VALUES (1, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        // Values follow ParentID, Order_EntryDate, SlNo, DressID, Measurments, Booking_Date,
        // Return_Date, Rent_Demand, Rent_Discount, Rent_Received, Rent_Balance, IsCancelled,
        // IsBooked, BookingID. Row 1 is not booked, and its balance is 2500-200-1000 = 1300.
        year.exec(row, {kOrder, QStringLiteral("2024-06-10"), 1, 11,
                        QStringLiteral("Bust 34, waist 28"), QStringLiteral("2024-06-20"),
                        QStringLiteral("2024-06-22"), 2500, 200, 1000, 1300, 0, 0, 0});
        // IsBooked 1 with BookingID 3 marks the necklace as handed over; it is fully paid.
        year.exec(row, {kOrder, QStringLiteral("2024-06-10"), 2, 12, QString(),
                        QStringLiteral("2024-06-20"), QStringLiteral("2024-06-21"), 800, 0, 800, 0,
                        0, 1, 3});
        // IsCancelled 1 marks the gown as cancelled; its balance is 1500-500 = 1000.
        year.exec(row, {kOrder, QStringLiteral("2024-06-10"), 3, 13, QString(),
                        QStringLiteral("2024-07-01"), QStringLiteral("2024-07-02"), 1500, 0, 500,
                        1000, 1, 0, 0});
        // DressID 11 again, the same dress as order 42's first row, but under ParentID 43.
        year.exec(row, {kOtherOrder, QStringLiteral("2024-06-11"), 1, 11, QString(),
                        QStringLiteral("2024-08-01"), QStringLiteral("2024-08-02"), 999, 0, 0, 999,
                        0, 0, 0});
    }
};

}  // namespace kestrano::test
