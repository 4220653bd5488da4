#pragma once

#include <QDate>
#include <QString>

#include <functional>
#include <memory>

namespace kestrano {

struct Context;

// What to generate into the current year of a shop.
struct GeneratorOptions {
    // New catalogue items, in codes not yet used: dresses in 1..5000 and
    // jewellery from 5001 in the proportion of the two code ranges. 9999 is
    // every code of both types; fewer are made when codes are taken.
    int items = 9999;
    int orders = 20000;
    quint64 seed = 1;
    // A year that already has orders is refused unless this is set; the new
    // orders then keep clear of the stored ones.
    bool addToExistingOrders = false;
    // Saves per transaction: the file is synced once per batch, and a failure
    // undoes the whole batch it happened in.
    int batchSize = 500;
    // Orders are dated from 1 April of the year up to this day or the year's
    // end, whichever comes first; an invalid date means the year's end. Items
    // are handed over and come back up to this day, which may lie after the
    // year's end: the shop works in the latest year until the next is opened.
    QDate today;
};

struct GeneratorProgress {
    QString step;  // "items", "orders" or "bookings and returns"
    int done = 0;
    int total = 0;
};

struct GeneratorOutcome {
    enum class Result { Done, Refused, Failed };
    Result result = Result::Failed;
    QString message;  // why it was refused or stopped; empty when done

    // Orders the year held before: a refusal for them is lifted by
    // addToExistingOrders.
    qint64 earlierOrders = 0;

    // What is stored: every batch that committed.
    int items = 0;
    int orders = 0;
    int rows = 0;
    int cancelledRows = 0;
    // Orders for which no free item was found (a small catalogue can be full).
    int ordersWithoutItem = 0;

    // Hand-overs (Bookings) and Returns of the generated orders, as stored.
    int bookings = 0;
    int returns = 0;
    int handedOverRows = 0;  // rows handed over, returned ones included
    int returnedRows = 0;
    // Entries changed or deleted afterwards, as the Admin may.
    int editedBookings = 0;
    int editedReturns = 0;
    int deletedBookings = 0;
    int deletedReturns = 0;
};

// Fills a shop's current year with a catalogue, orders, and the hand-overs
// and returns of those orders, through the same services the windows use
// (ItemService, OrderService, BookingService), so that every check of theirs
// holds for the generated data: codes, availability, item states, totals and
// earnings. The same seed on the same shop gives the same data.
//
// Runs as whoever the context names (the companion runs it as Admin). The
// photo folders of the context must be set (Set_General_Settings).
class ShopGenerator {
  public:
    ShopGenerator(Context& ctx, GeneratorOptions options);
    ~ShopGenerator();
    ShopGenerator(const ShopGenerator&) = delete;
    ShopGenerator& operator=(const ShopGenerator&) = delete;

    // Told after every batch that was committed.
    std::function<void(const GeneratorProgress&)> onProgress;

    // Starts afresh from the seed at every call.
    GeneratorOutcome run();

  private:
    struct State;
    bool checkYear();
    bool makeCatalogue();
    bool loadRentable();
    bool makeOrders();
    bool makeMovements();

    Context& m_ctx;
    GeneratorOptions m_options;
    GeneratorOutcome m_outcome;
    std::unique_ptr<State> m_state;
};

}  // namespace kestrano
