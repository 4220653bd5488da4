/*
 * Fills the current profile's year file with a generated shop: catalogue items of both kinds,
 * orders spread over the financial year, then the hand-overs (Bookings) and returns of those
 * orders, with a few later edits and deletes. run() puts a WatchingReporter in front of the
 * context's reporter, checks the year, then runs makeCatalogue, loadRentable, makeOrders and
 * makeMovements in that order, stopping at the first that fails. Each step saves through the same
 * services the windows use and goes through Batches, one transaction per batch, and moves the
 * context's clock to each entry's own day. All steps draw from the one Dice in State, so every
 * draw shifts the ones after it. State also carries the rentable items, the days each item is
 * promised and the orders made, from one step to the next.
 */
#include "maintenance/shop_generator.h"

#include "core/context.h"
#include "core/error_report.h"
#include "masters/item_service.h"
#include "rental/booking_service.h"
#include "rental/order_service.h"
#include "store/database.h"
#include "store/helpers.h"

#include <QDateTime>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <span>
#include <tuple>
#include <vector>

namespace kestrano {

namespace {

// The module name given with every error this generator reports itself.
const QString kModule = QStringLiteral("Shop Generator");
// Dress codes run from 1 up to the code just before the first jewellery code; jewellery takes the
// rest, up to ItemService::kLastCode. makeCatalogue splits the wanted items between the two kinds
// in proportion to these two ranges.
constexpr qint64 kLastDressCode = ItemService::kFirstJewelleryCode - 1;
constexpr qint64 kLastJewelleryCode = ItemService::kLastCode;

// How the customer is measured for a piece.
enum class Fit { Women, Men, Kids, Saree, None };

// A kind of piece with the inclusive rent range it is drawn from and the fit that picks its size
// list in makeCatalogue.
struct Category {
    const char* name;
    // Lower bound of the rent draw; roundTo then rounds it, so the stored rent can fall slightly
    // outside the range.
    int minRent;
    int maxRent;
    Fit fit;
};

// Drawn uniformly by Dice::of. Only makeCatalogue reads the fit here; when items are read back for
// orders, fitOfName works the fit out again from the stored name.
const Category kDressCategories[] = {
    {"Bridal Lehenga", 6000, 15000, Fit::Women},
    {"Designer Lehenga", 3000, 8000, Fit::Women},
    {"Kanjivaram Silk Saree", 2500, 6000, Fit::Saree},
    {"Banarasi Silk Saree", 2000, 5000, Fit::Saree},
    {"Paithani Saree", 2000, 4500, Fit::Saree},
    {"Designer Saree", 1200, 3000, Fit::Saree},
    {"Half Saree Set", 1200, 2500, Fit::Women},
    {"Anarkali Gown", 1500, 4000, Fit::Women},
    {"Reception Gown", 3000, 8000, Fit::Women},
    {"Cocktail Gown", 1500, 4000, Fit::Women},
    {"Sharara Set", 1500, 3500, Fit::Women},
    {"Sherwani", 2500, 7000, Fit::Men},
    {"Jodhpuri Bandhgala Suit", 2500, 6000, Fit::Men},
    {"Indo-Western Sherwani", 3000, 6500, Fit::Men},
    {"Kurta Pyjama Set", 800, 2000, Fit::Men},
    {"Nehru Jacket Set", 1000, 2500, Fit::Men},
    {"Pattu Pavadai (girls)", 600, 1500, Fit::Kids},
    {"Kids Sherwani", 800, 1800, Fit::Kids},
};

// Appended to the category name after a comma, so a dress is named like "Sherwani, Zari Work".
const char* const kDressWork[] = {
    "Zari Work",   "Zardozi Embroidery", "Mirror Work", "Sequinned",     "Stone Work",
    "Gota Patti",  "Chikankari",         "Velvet",      "Brocade",       "Organza",
    "Thread Work", "Kundan Work",        "Resham Work", "Temple Border", "Hand Painted",
};

// Colour of a dress piece, drawn uniformly.
const char* const kDressColours[] = {
    "Red",        "Maroon",     "Wine",      "Magenta",      "Rani Pink",   "Peach",
    "Baby Pink",  "Royal Blue", "Navy Blue", "Peacock Blue", "Teal",        "Bottle Green",
    "Mint Green", "Mustard",    "Yellow",    "Gold",         "Ivory",       "Cream",
    "Beige",      "Lavender",   "Purple",    "Black",        "Silver Grey", "Orange",
    "Rust",       "Onion Pink",
};

// Sizes for Fit::Women dresses, and for any dress whose fit is not Men, Kids or Saree; a Saree fit
// is always sized "Free".
const char* const kWomenSizes[] = {"XS", "S", "M", "L", "XL", "XXL"};
const char* const kMenSizes[] = {"36", "38", "40", "42", "44", "46"};
const char* const kKidsSizes[] = {"Kids 4-6", "Kids 6-8", "Kids 8-10", "Kids 10-12"};

// Jewellery categories: a Women fit draws a bangle size, a Saree fit a waist size, and every other
// piece is sized "-".
const Category kJewelleryCategories[] = {
    {"Temple Necklace Set", 1500, 4000, Fit::None},
    {"Kundan Choker with Earrings", 1200, 3500, Fit::None},
    {"Polki Haram", 2500, 6000, Fit::None},
    {"Antique Long Haram", 2000, 5000, Fit::None},
    {"Lakshmi Coin Necklace", 1500, 4000, Fit::None},
    {"Jhumka Earrings", 300, 900, Fit::None},
    {"Chandbali Earrings", 400, 1000, Fit::None},
    {"Maang Tikka", 300, 800, Fit::None},
    {"Matha Patti", 500, 1500, Fit::None},
    {"Bridal Bangles (set of 12)", 600, 1500, Fit::Women},
    {"Kada Pair", 500, 1200, Fit::Women},
    {"Oddiyanam (waist belt)", 1200, 3000, Fit::Saree},
    {"Vanki (armlet)", 500, 1200, Fit::None},
    {"Nath (nose ring)", 200, 600, Fit::None},
    {"Payal (anklets)", 300, 800, Fit::None},
    {"Pearl Mala", 800, 2000, Fit::None},
    {"American Diamond Set", 1000, 2500, Fit::None},
    {"Jada Billa (hair ornament)", 600, 1500, Fit::None},
    {"Haathphool", 400, 1000, Fit::None},
    {"Kamarbandh", 800, 2000, Fit::Saree},
};

// Appended to the jewellery category name as its style.
const char* const kJewelleryStyles[] = {
    "Gold Plated",  "Antique Finish", "Ruby and Emerald", "Kemp Stones", "Pearl Drops",
    "Polki Stones", "Meenakari",      "CZ Stones",        "Nakshi Work", "Matte Finish",
};

const char* const kJewelleryColours[] = {
    "Gold",  "Antique Gold",   "Rose Gold",     "Silver",      "Red and Gold",
    "White", "Green and Gold", "Pink and Gold", "Multicolour",
};

// Bangle sizes, stored as text as they stand.
const char* const kBangleSizes[] = {"2.2", "2.4", "2.6", "2.8", "2.10"};
// Waist sizes for the waist belts.
const char* const kWaistSizes[] = {"26", "28", "30", "32", "34", "36"};

// Given to about 15 in 100 new items as their remarks.
const char* const kItemRemarks[] = {
    "Dry clean after every use", "Dupatta included", "Blouse can be altered",
    "Handle with care",          "Box included",     "Matching potli bag",
};

// First names for customers, and for someone sent in the customer's place at a hand-over or
// return.
const char* const kFirstNames[] = {
    "Priya",     "Ananya",  "Lakshmi", "Kavya",   "Divya",  "Meera",   "Sneha",  "Pooja",
    "Aishwarya", "Deepika", "Revathi", "Swathi",  "Harini", "Nandini", "Shruti", "Keerthana",
    "Bhavana",   "Anjali",  "Sowmya",  "Fathima", "Ayesha", "Mary",    "Rahul",  "Arjun",
    "Karthik",   "Vikram",  "Suresh",  "Ramesh",  "Arun",   "Pradeep", "Vivek",  "Sanjay",
    "Rohit",     "Imran",   "Joseph",  "Ganesh",  "Naveen", "Manoj",   "Sai",    "Venkatesh",
};

// Combined with a first name to make a full name.
const char* const kSurnames[] = {
    "Sharma",      "Iyer",     "Reddy", "Nair",  "Patel",     "Rao",      "Menon",
    "Pillai",      "Gupta",    "Singh", "Kumar", "Naidu",     "Shetty",   "Joshi",
    "Desai",       "Kulkarni", "Das",   "Khan",  "Fernandes", "Varghese", "Krishnan",
    "Subramanian", "Agarwal",  "Mehta", "Bhat",  "Hegde",     "Gowda",    "Chowdary",
};

// The order's place; the address is drawn separately from kStreets.
const char* const kPlaces[] = {
    "T. Nagar",  "Mylapore",    "Adyar",        "Anna Nagar",   "Velachery",
    "Tambaram",  "Porur",       "Kodambakkam",  "Nungambakkam", "Besant Nagar",
    "Chromepet", "Guindy",      "Saidapet",     "Perambur",     "Ambattur",
    "Avadi",     "Kanchipuram", "Chengalpattu", "Tiruvallur",   "Sholinganallur",
};

// The street after the house number in an order's address.
const char* const kStreets[] = {
    "Gandhi Street", "Nehru Road",           "Kamarajar Salai",     "Bharathi Street",
    "Temple Street", "Lake View Road",       "Church Road",         "Market Street",
    "Station Road",  "Pillayar Koil Street", "Perumal Koil Street", "Sannathi Street",
};

// Written into the remarks of about one order in five, with the booking day or the day after.
const char* const kOccasions[] = {
    "Wedding", "Reception",  "Engagement",  "Sangeet",         "Mehendi",
    "Haldi",   "Seemantham", "Photo shoot", "School function", "Birthday",
};

// Orders by month, from April: weddings bunch in the winter and in April and May.
const int kMonthWeights[12] = {9, 10, 6, 5, 7, 7, 9, 12, 11, 10, 11, 8};

// A rented item as the orders see it.
struct Rentable {
    // The item's ID in Master, used as the key of State::taken and to find the row in the order
    // windows.
    qint64 id = 0;
    // The catalogue rent, copied into each order row as its rent.
    qint64 rent = 0;
    bool jewellery = false;
    // Only decides the measurement text of an order row; None gives no measurement.
    Fit fit = Fit::None;
};

// The standard distributions differ between libraries; plain arithmetic on the
// engine's output gives the same shop from the same seed everywhere.
class Dice {
  public:
    // Seeds the 64-bit Mersenne Twister once; every draw of the run advances this one engine.
    explicit Dice(quint64 seed) : m_engine(seed) {}
    // 0 .. n-1
    qint64 below(qint64 n) { return n <= 1 ? 0 : qint64(m_engine() % quint64(n)); }
    // Inclusive at both ends: between(2, 3) draws below(2) and adds 2, giving 2 or 3.
    qint64 between(qint64 low, qint64 high) { return low + below(high - low + 1); }
    // True with p chances in 100; percent(0) is always false and percent(100) always true.
    bool percent(int p) { return below(100) < p; }
    template <typename T, std::size_t N>
    const T& of(const T (&list)[N]) {
        // A uniform pick from a fixed array, sized at compile time.
        return list[below(qint64(N))];
    }
    // An index by weight.
    int weighted(std::span<const int> weights) {
        // Draws a roll below the total weight and walks the weights subtracting each, so with {45,
        // 45, 10} a roll of 0..44 gives 0, 45..89 gives 1 and 90..99 gives 2.
        int sum = 0;
        for (int w : weights) sum += w;
        // below() returns 0 for a sum of 0 or 1, so an all-zero list rolls 0.
        qint64 roll = below(sum);
        for (int i = 0; i < int(weights.size()); ++i) {
            if (roll < weights[i]) return i;
            roll -= weights[i];
        }
        // Reached only when no weight exceeds the remaining roll, as with all weights zero; the
        // last index then comes back.
        return int(weights.size()) - 1;
    }

  private:
    // Advanced by every draw, so adding, removing or reordering a draw anywhere changes everything
    // drawn after it for the same seed.
    std::mt19937_64 m_engine;
};

// Turns a UTF-8 entry of a fixed list into a QString, consuming one draw.
template <std::size_t N>
QString pickText(Dice& dice, const char* const (&list)[N]) {
    return QString::fromUtf8(dice.of(list));
}

// Rounds to the nearest multiple of step, halves up, but never below one step: roundTo(2350, 100)
// is 2400, and roundTo(20, 100) would be 0, so it gives 100. A zero amount also comes back as one
// step.
qint64 roundTo(qint64 amount, qint64 step) {
    return std::max<qint64>(step, (amount + step / 2) / step * step);
}

// Kids words are tried before men's words, so "Kids Sherwani" is Kids and not Men; "Saree"
// anywhere gives Saree, so "Half Saree Set" becomes Saree even though its category says Women.
// Anything else is Women. All matches ignore case.
Fit fitOfName(const QString& name) {
    static const char* const men[] = {"Sherwani", "Jodhpuri", "Kurta", "Jacket", "Suit"};
    static const char* const kids[] = {"Kids", "girls", "Pavadai"};
    for (const char* word : kids)
        if (name.contains(QLatin1String(word), Qt::CaseInsensitive)) return Fit::Kids;
    for (const char* word : men)
        if (name.contains(QLatin1String(word), Qt::CaseInsensitive)) return Fit::Men;
    if (name.contains(QLatin1String("Saree"), Qt::CaseInsensitive)) return Fit::Saree;
    return Fit::Women;
}

// Forwards every report and remembers the last, so that a failure inside any
// service stops the batch it happened in.
class WatchingReporter : public ErrorReporter {
  public:
    // next may be null; reports are then only counted.
    explicit WatchingReporter(ErrorReporter* next) : m_next(next) {}
    // Each report bumps count and replaces last; Batches and the steps compare count before and
    // after a call to see whether a service reported anything.
    void showError(const QString& text) override {
        ++count;
        last = text;
        if (m_next) m_next->showError(text);
    }
    int count = 0;
    QString last;

  private:
    ErrorReporter* m_next;
};

// What one batch added; counted only once the batch is committed.
struct Tally {
    // Counts of one batch. The committed callback adds them to the outcome only after the batch's
    // commit, so a batch that is not committed adds nothing.
    int items = 0;
    int orders = 0;
    int rows = 0;
    int cancelledRows = 0;
    int ordersWithoutItem = 0;
    int bookings = 0;
    int returns = 0;
    int handedOverRows = 0;
    int returnedRows = 0;
    int editedBookings = 0;
    int editedReturns = 0;
    // Deletes lower the bookings or returns of the same batch, so a single Tally field can go
    // below zero before it is summed.
    int deletedBookings = 0;
    int deletedReturns = 0;
};

}  // namespace

// All the state of one run; run() builds a fresh one so that a second run with the same options
// draws the same values.
struct ShopGenerator::State {
    explicit State(quint64 seed) : dice(seed) {}

    Dice dice;
    // Points at run()'s stack object, so it is valid only while run() is on the stack.
    WatchingReporter* watch = nullptr;  // while run() runs
    QDate yearStart;
    QDate yearEnd;
    // Orders are dated from yearStart up to this day: the options' today when given, never past
    // yearEnd.
    QDate lastOrderDay;
    // The year shown in messages: the opening year, a dash and the last two digits of the next
    // year.
    QString yearLabel;

    // Sorted by ID in loadRentable so that the picks do not depend on the order the catalogue
    // lists them.
    std::vector<Rentable> rentable;
    // Indices into rentable, not item IDs; pickItem draws from these pools.
    std::vector<int> dresses;        // indices into rentable
    std::vector<int> jewellery;      // indices into rentable
    // Filled by makeOrders and read by makeMovements, which handles only these orders.
    std::vector<qint64> madeOrders;  // numbers of the orders this run saved
    // The days each item is promised, as Julian day ranges; cancelled rows
    // hold nothing.
    QHash<qint64, std::vector<std::pair<qint64, qint64>>> taken;

    // Ranges are inclusive Julian days, and two ranges clash when each starts no later than the
    // other ends: an item taken for days 10..12 is not free for 12..14, since day 12 is in both.
    // An item with no entry is free.
    bool isFree(qint64 itemId, qint64 from, qint64 to) const {
        const auto it = taken.constFind(itemId);
        if (it == taken.cend()) return true;
        for (const auto& [b, r] : *it)
            if (b <= to && r >= from) return false;
        return true;
    }
};

// The State built here is replaced in run() before anything is drawn.
ShopGenerator::ShopGenerator(Context& ctx, GeneratorOptions options)
    : m_ctx(ctx), m_options(options), m_state(std::make_unique<State>(options.seed)) {}

// Defaulted here, where State is a complete type, as the unique_ptr member needs to destroy it.
ShopGenerator::~ShopGenerator() = default;

namespace {

// Runs units of work in batches, each batch in one transaction: a unit that
// fails, or any report of a service meanwhile, undoes the batch.
class Batches {
  public:
    // A batch size below 1 is taken as 1, so the loop always moves forward.
    Batches(Context& ctx, WatchingReporter& watch, int batchSize)
        : m_ctx(ctx), m_watch(watch), m_batchSize(std::max(1, batchSize)) {}

    // unit(index, tally, message) returns false with a message to stop.
    bool run(int total, const std::function<bool(int, Tally&, QString&)>& unit,
             const std::function<void(const Tally&, int done)>& committed, QString* message) {
        // Units already committed; the committed callback receives this running total.
        int done = 0;
        while (done < total) {
            // The last batch may be shorter than the rest.
            const int end = std::min(total, done + m_batchSize);
            // A fresh tally per batch, so a batch that is not committed leaves nothing behind in
            // the outcome.
            Tally tally;
            try {
                Database& db = m_ctx.yearDb();
                // Returning before commit() leaves every unit of this batch uncommitted.
                Transaction tx(db);
                for (int i = done; i < end; ++i) {
                    // The report count before the unit, to catch a service that reported but still
                    // returned a value the unit took as success.
                    const int before = m_watch.count;
                    const bool ok = unit(i, tally, *message);
                    // The unit's own message wins; the reporter's last text fills it only when the
                    // unit left it empty.
                    if (m_watch.count != before && message->isEmpty()) *message = m_watch.last;
                    // Any report during a unit stops the run, even when the unit returned true.
                    if (!ok || m_watch.count != before) return false;
                }
                // Only a committed batch reaches the tally, the outcome and the progress callback.
                tx.commit();
            } catch (const DbError& e) {
                m_ctx.ErrorReport(kModule, QStringLiteral("Batch"), e, e.statement());
                *message = e.description();
                return false;
            }
            // done moves on only after the commit, so on failure it still counts the units
            // committed before.
            done = end;
            committed(tally, done);
        }
        // With total 0 no transaction is opened and the run counts as done.
        return true;
    }

  private:
    Context& m_ctx;
    WatchingReporter& m_watch;
    int m_batchSize;
};

}  // namespace

// Runs the whole generation and returns what it made; on Refused or Failed the counts cover only
// the batches committed before the stop.
GeneratorOutcome ShopGenerator::run() {
    // A second call starts from zero counts and from the seed again.
    m_outcome = GeneratorOutcome{};
    m_state = std::make_unique<State>(m_options.seed);
    // Reports of the services come through here too, and are still shown.
    // The clock goes back too: each entry is stamped on its own day.
    WatchingReporter watch(m_ctx.reporter);
    ErrorReporter* const previous = m_ctx.reporter;
    m_ctx.reporter = &watch;
    // Its destructor runs on every return path and puts back the reporter and the clock as they
    // were before the steps moved the clock to past days.
    struct Restore {
        Context& ctx;
        ErrorReporter* reporter;
        Clock clock;
        ~Restore() {
            ctx.reporter = reporter;
            ctx.clock = clock;
        }
    } restore{m_ctx, previous, m_ctx.clock};
    m_state->watch = &watch;

    // checkYear has already set Refused or Failed and the message; the page cache is not touched
    // in that case.
    if (!checkYear()) return m_outcome;
    // Every save reads the order's rows, the items and the entries again: the
    // year's file is kept in memory while the generator runs, and the page
    // cache is given back its size afterwards.
    struct PageCache {
        Database& db;
        explicit PageCache(Database& d) : db(d) {
            try {
                db.widenCache(true);
            } catch (const DbError&) {
                // only slower
            }
        }
        ~PageCache() {
            try {
                db.widenCache(false);
            } catch (const DbError&) {
            }
        }
    } cache(m_ctx.yearDb());
    // One step after the other, each in batches of its own.
    if (!makeCatalogue() || !loadRentable() || !makeOrders() || !makeMovements()) {
        // The failing step has left its message in the outcome, directly or through Batches; the
        // steps after it do not run.
        m_outcome.result = GeneratorOutcome::Result::Failed;
        return m_outcome;
    }
    m_outcome.result = GeneratorOutcome::Result::Done;
    return m_outcome;
}

// Sets the year's bounds and label in State and refuses what cannot be generated; true lets run()
// go on.
bool ShopGenerator::checkYear() {
    // Marks the outcome Refused with the reason and gives false for the caller to return.
    auto refuse = [&](const QString& why) {
        m_outcome.result = GeneratorOutcome::Result::Refused;
        m_outcome.message = why;
        return false;
    };
    // Zero is allowed for either count: zero items skips the catalogue, zero orders skips orders
    // and movements.
    if (m_options.items < 0 || m_options.orders < 0) {
        return refuse(QStringLiteral("The numbers of items and orders cannot be negative."));
    }
    // Text that is not a number converts to 0 and is refused as no known year.
    const int opening = m_ctx.OpeningYear.toInt();
    if (opening <= 0) return refuse(QStringLiteral("No financial year is known."));
    State& s = *m_state;
    // The financial year runs from the first of April to the thirty-first of March of the next
    // year.
    s.yearStart = QDate(opening, 4, 1);
    const QDate yearEnd(opening + 1, 3, 31);
    s.yearEnd = yearEnd;
    s.yearLabel =
        QString::number(opening) + QLatin1Char('-') + QString::number(opening + 1).right(2);
    // A today after the year's end is cut to the year's end; without a today, orders may be dated
    // to the end of the year.
    s.lastOrderDay = m_options.today.isValid() ? std::min(m_options.today, yearEnd) : yearEnd;
    // Only a run that wants orders needs the year to have begun; items alone are still made.
    if (m_options.orders > 0 && s.lastOrderDay < s.yearStart) {
        return refuse(QStringLiteral("The financial year %1 has not begun: orders are dated up to "
                                     "today.")
                          .arg(s.yearLabel));
    }
    try {
        Database& db = m_ctx.yearDb();
        // Counts every order of the current profile in the year's file, whatever made it.
        const qint64 stored =
            db.scalar(QStringLiteral("SELECT COUNT(*) FROM Dress_Order WHERE YourProfileID = ?"),
                      {m_ctx.CurrentProfileID})
                .toLongLong();
        // Recorded before the decision, so a refusal also tells how many orders were there.
        m_outcome.earlierOrders = stored;
        // Existing orders are added to only when the options ask for it.
        if (stored > 0 && !m_options.addToExistingOrders) {
            return refuse(QStringLiteral("The financial year %1 already has %2 orders.")
                              .arg(s.yearLabel)
                              .arg(stored));
        }
        // Counts only active items of the two kinds the orders rent.
        const qint64 active =
            db.scalar(QStringLiteral("SELECT COUNT(*) FROM Master WHERE YourProfileID = ? AND "
                                     "IsActive = 1 AND Type IN ('Dress', 'Jewellery')"),
                      {m_ctx.CurrentProfileID})
                .toLongLong();
        // Refused only when orders are wanted, no items are to be made and none is active; items
        // made in this run may still be inactive or too few.
        if (m_options.orders > 0 && m_options.items == 0 && active == 0) {
            return refuse(QStringLiteral("The catalogue has no active item to rent."));
        }
    } catch (const DbError& e) {
        // A database error here is a failure, not a refusal.
        m_ctx.ErrorReport(kModule, QStringLiteral("checkYear"), e, e.statement());
        m_outcome.result = GeneratorOutcome::Result::Failed;
        m_outcome.message = e.description();
        return false;
    }
    return true;
}

// Adds the catalogue items, dresses first and then jewellery, in batches; each gets the lowest
// codes still unused in its range.
bool ShopGenerator::makeCatalogue() {
    ItemService dressService(m_ctx, QStringLiteral("Dress"));
    ItemService jewelleryService(m_ctx, QStringLiteral("Jewellery"));
    // Items are stamped with today when given, else with the last order day, which is never after
    // the year's end.
    const QDate stamp = m_options.today.isValid() ? m_options.today : m_state->lastOrderDay;
    // The clock stays at this day for every item save of the step.
    m_ctx.clock.set(stamp);

    // Codes taken in any profile are left alone, as the window's list shows them.
    auto freeCodes = [&](const ItemService& service, qint64 first, qint64 last, qint64 wanted) {
        QSet<qint64> used;
        for (const ItemListRow& row : service.Fill_List({})) used.insert(row.code);
        std::vector<qint64> codes;
        for (qint64 c = first; c <= last && qint64(codes.size()) < wanted; ++c)
            if (!used.contains(c)) codes.push_back(c);
        return codes;
    };
    // A report while listing codes stops the step before anything is saved.
    const int before = m_state->watch->count;
    // The two kinds in the proportion of their code ranges: 9999 is all of both.
    const qint64 dressesWanted =
        std::llround(double(m_options.items) * double(kLastDressCode) / double(kLastJewelleryCode));
    const std::vector<qint64> dressCodes =
        freeCodes(dressService, 1, kLastDressCode, dressesWanted);
    const std::vector<qint64> jewelleryCodes =
        freeCodes(jewelleryService, ItemService::kFirstJewelleryCode, kLastJewelleryCode,
                  m_options.items - dressesWanted);
    // The listing reported a failure; its text becomes the message.
    if (m_state->watch->count != before) {
        m_outcome.message = m_state->watch->last;
        return false;
    }
    // Can be smaller than the items asked when a code range ran out.
    const int total = int(dressCodes.size() + jewelleryCodes.size());
    Dice& dice = m_state->dice;

    // Indices below the number of dress codes are dresses and the rest jewellery, so every dress
    // of a run is saved before any jewellery.
    auto unit = [&](int index, Tally& tally, QString& message) {
        const bool isDress = index < int(dressCodes.size());
        ItemService& service = isDress ? dressService : jewelleryService;
        ItemEntry e = service.newEntry();
        e.code = isDress ? dressCodes[std::size_t(index)]
                         : jewelleryCodes[std::size_t(index) - dressCodes.size()];
        // The draws follow a fixed order: category, work or style, colour, size, rent, deposit,
        // active, remarks; every item consumes them in this order.
        const Category& c = isDress ? dice.of(kDressCategories) : dice.of(kJewelleryCategories);
        e.name = QString::fromUtf8(c.name) + QStringLiteral(", ") +
                 (isDress ? pickText(dice, kDressWork) : pickText(dice, kJewelleryStyles));
        e.color = isDress ? pickText(dice, kDressColours) : pickText(dice, kJewelleryColours);
        // A dress's size follows its category's fit; Women and any other fit draw from the women's
        // sizes.
        if (isDress) {
            switch (c.fit) {
                case Fit::Men:
                    e.size = pickText(dice, kMenSizes);
                    break;
                case Fit::Kids:
                    e.size = pickText(dice, kKidsSizes);
                    break;
                case Fit::Saree:
                    e.size = QStringLiteral("Free");
                    break;
                default:
                    e.size = pickText(dice, kWomenSizes);
                    break;
            }
        } else {
            // Jewellery is sized only by bangle or waist; the rest get "-".
            switch (c.fit) {
                case Fit::Women:
                    e.size = pickText(dice, kBangleSizes);
                    break;
                case Fit::Saree:
                    e.size = pickText(dice, kWaistSizes);
                    break;
                default:
                    e.size = QStringLiteral("-");
                    break;
            }
        }
        // The rent is drawn in the category's range and rounded to 100 when its top is above 2000,
        // else to 50: a draw of 7321 in 6000..15000 gives 7300, a draw of 437 in 300..900 gives
        // 450.
        e.rentAmount = roundTo(dice.between(c.minRent, c.maxRent), c.maxRent > 2000 ? 100 : 50);
        // Jewellery is worth more than its rent says: it asks a larger deposit.
        e.depositAmount =
            roundTo(e.rentAmount * (isDress ? dice.between(2, 3) : dice.between(4, 6)), 500);
        // About 3 in 100 items are made inactive, and loadRentable leaves them out of orders.
        e.isActive = !dice.percent(3);
        // The remarks draw is made only when the percent draw succeeds, so it shifts later draws
        // only for those items.
        if (dice.percent(15)) e.remarks = pickText(dice, kItemRemarks);

        // The save checks the entry itself, under the write lock.
        const SaveResult saved = service.SaveFields(e, true);
        // A refusal names the form, the code and the reason; other failures leave the message
        // empty for Batches to fill from the reporter.
        if (saved.isRefused()) {
            message = QStringLiteral("%1 %2 refused: %3")
                          .arg(service.formName())
                          .arg(e.code)
                          .arg(saved.refusal.message);
        }
        // False for both a refusal and any other failure; either stops the run.
        if (!saved) return false;
        ++tally.items;
        return true;
    };
    // Counts the batch's items into the outcome and reports progress of done out of total.
    auto committed = [&](const Tally& tally, int done) {
        m_outcome.items += tally.items;
        if (onProgress) onProgress({QStringLiteral("items"), done, total});
    };
    // The catalogue's batches run in their own transactions, separate from the orders'.
    return Batches(m_ctx, *m_state->watch, m_options.batchSize)
        .run(total, unit, committed, &m_outcome.message);
}

// Builds the rentable pools from the catalogue the order window offers and the days already
// promised by stored orders; does nothing when no orders are wanted.
bool ShopGenerator::loadRentable() {
    State& s = *m_state;
    if (m_options.orders == 0) return true;
    // A failure while loading the catalogue is seen only through a report, checked just below.
    const int before = m_state->watch->count;
    // What the order window offers in its code cells.
    const ItemCatalogue catalogue = ItemCatalogue::load(m_ctx);
    if (m_state->watch->count != before) {
        m_outcome.message = m_state->watch->last;
        return false;
    }
    const RecordSet& rs = catalogue.records();
    // Every active item of the catalogue becomes a rentable, with its rent and its kind taken from
    // the record.
    for (int r = 0; r < rs.recordCount(); ++r) {
        auto value = [&](const char* name) {
            return FieldValueOrDefault(rs.field(r, QLatin1String(name)));
        };
        // Inactive items are skipped; a missing value counts as 0 and is skipped too.
        if (value("IsActive").toLongLong() == 0) continue;
        Rentable item;
        item.id = value("ID").toLongLong();
        item.rent = value("Rent_Amount").toLongLong();
        item.jewellery = value("Type").toString() == QStringLiteral("Jewellery");
        // Jewellery gets no measurement, so its fit is always None here, whatever its category's
        // fit was.
        item.fit = item.jewellery ? Fit::None : fitOfName(value("Name").toString());
        s.rentable.push_back(item);
    }
    // In ID order, whatever order the window lists them in: the picks depend on it.
    std::sort(s.rentable.begin(), s.rentable.end(),
              [](const Rentable& a, const Rentable& b) { return a.id < b.id; });
    // Each rentable goes into exactly one pool by its kind.
    for (int i = 0; i < int(s.rentable.size()); ++i)
        (s.rentable[i].jewellery ? s.jewellery : s.dresses).push_back(i);

    // Orders already stored hold their days.
    try {
        // Reads the promised days of every uncancelled row of the profile's stored orders: from
        // the booking date, or the return date when there is none, to the return date, or the
        // booking date when there is none. A row with neither date is left out by the query.
        m_ctx.yearDb().forEachRow(
            QStringLiteral("SELECT DressID, COALESCE(Booking_Date, Return_Date),"
                           " COALESCE(Return_Date, Booking_Date) FROM Dress_OBR_Details"
                           " WHERE YourProfileID = ? AND (IsCancelled = 0 OR IsCancelled IS NULL)"
                           " AND COALESCE(Booking_Date, Return_Date) IS NOT NULL"),
            {m_ctx.CurrentProfileID}, [&](const QVector<QVariant>& row) {
                // The first ten characters are read as an ISO date; a row whose dates do not parse
                // holds no days.
                const QDate from = QDate::fromString(row.at(1).toString().left(10), Qt::ISODate);
                const QDate to = QDate::fromString(row.at(2).toString().left(10), Qt::ISODate);
                if (from.isValid() && to.isValid()) {
                    s.taken[row.at(0).toLongLong()].emplace_back(from.toJulianDay(),
                                                                 to.toJulianDay());
                }
                // True keeps the iteration going over every row.
                return true;
            });
    } catch (const DbError& e) {
        m_ctx.ErrorReport(kModule, QStringLiteral("loadRentable"), e, e.statement());
        m_outcome.message = e.description();
        return false;
    }
    return true;
}

// Makes the wanted number of orders, each saved on its own day through the order service, and
// records the days their items are promised.
bool ShopGenerator::makeOrders() {
    State& s = *m_state;
    Dice& dice = s.dice;
    // The count asked for; orders that end up with no item are counted apart and not saved.
    const int total = m_options.orders;
    if (total == 0) return true;

    // Orders are numbered in the order they come in, so their dates are drawn
    // first and sorted.
    std::vector<QDate> dates;
    dates.reserve(std::size_t(total));
    // Days from the year's start to the last order day, both included.
    const qint64 span = s.yearStart.daysTo(s.lastOrderDay) + 1;
    // Draws a uniform day and keeps it with a chance of its month's weight out of 12: a November
    // day (index 7, weight 12) is always kept, a June day (index 2, weight 6) half the time. Every
    // weight is above zero, so the loop ends.
    while (int(dates.size()) < total) {
        const QDate day = s.yearStart.addDays(dice.below(span));
        // Turns the calendar month into an index from April: April (4) gives 0, January (1) gives
        // 9, March (3) gives 11.
        const int month = (day.month() + 8) % 12;  // April is 0
        if (dice.below(12) < kMonthWeights[month]) dates.push_back(day);
    }
    // Sorted so that the order numbers, given as they are saved, follow the dates.
    std::sort(dates.begin(), dates.end());

    // One service for the whole step; each unit starts a new entry from it.
    OrderService service(m_ctx);
    // 1 plus the drawn index: 20 in 100 orders ask for one item, 30 for two, 30 for three and 20
    // for four.
    static constexpr int kRowWeights[] = {20, 30, 30, 20};                 // 1..4 items
    // Days from the booking to the return, from 0 to 7.
    static constexpr int kReturnWeights[] = {10, 30, 25, 15, 8, 5, 4, 3};  // 0..7 days
    // Indices into the pay modes as LoadPaymodes lists them, which the comment names Cash, Card
    // and UPI.
    static constexpr int kPaymodeWeights[] = {35, 15, 50};                 // Cash, Card, UPI
    const QStringList paymodes = LoadPaymodes();

    // An item free for the days and not yet in the order, preferring the kind asked.
    auto pickItem = [&](bool jewellery, qint64 from, qint64 to, const QSet<qint64>& inOrder) {
        // An item fits when it is not already in this order and State::taken holds no clashing
        // days for it.
        auto fits = [&](int index) {
            const Rentable& item = s.rentable[std::size_t(index)];
            return !inOrder.contains(item.id) && s.isFree(item.id, from, to);
        };
        for (const std::vector<int>* pool :
             {jewellery ? &s.jewellery : &s.dresses, jewellery ? &s.dresses : &s.jewellery}) {
            // The preferred kind first, then the other; an empty pool is skipped without using a
            // draw.
            if (pool->empty()) continue;
            // Up to 24 random tries in each pool before falling back to a full scan.
            for (int attempt = 0; attempt < 24; ++attempt) {
                const int index = (*pool)[std::size_t(dice.below(qint64(pool->size())))];
                if (fits(index)) return index;
            }
        }
        // A nearly full catalogue: look through all of it from a random start.
        const int count = int(s.rentable.size());
        // A random start spreads the scan's picks instead of always taking the lowest ID.
        const int start = int(dice.below(count));
        for (int k = 0; k < count; ++k) {
            const int index = (start + k) % count;
            if (fits(index)) return index;
        }
        // Nothing in the whole catalogue is free for those days; the caller then stops adding
        // rows.
        return -1;
    };

    // Measurements are given on about 40 in 100 rows; jewellery (Fit::None) never gets one.
    auto measurement = [&](Fit fit) {
        // The other draws of this lambda happen only when this one succeeds.
        if (!dice.percent(40)) return QString();
        switch (fit) {
            case Fit::Women:
                return QStringLiteral("Bust %1, Waist %2, Length %3")
                    .arg(dice.between(30, 42))
                    .arg(dice.between(24, 38))
                    .arg(dice.between(38, 44));
            case Fit::Saree:
                return QStringLiteral("Blouse %1, Sleeve %2")
                    .arg(dice.between(32, 42))
                    .arg(dice.between(6, 12));
            case Fit::Men:
                return QStringLiteral("Chest %1, Waist %2, Length %3")
                    .arg(dice.between(36, 46))
                    .arg(dice.between(30, 40))
                    .arg(dice.between(38, 44));
            case Fit::Kids:
                return QStringLiteral("Age %1").arg(dice.between(3, 12));
            case Fit::None:
                break;
        }
        return QString();
    };

    // Fills one order row from an item: rent, discount, amount received, measurement and cancelled
    // flag.
    auto fillRow = [&](OrderItemRow& row, const Rentable& item) {
        row.itemId = item.id;
        row.rent = item.rent;
        row.discount = 0;
        // About a quarter of the rows get 5, 10 or 15 percent off, rounded to 50: a rent of 2400
        // at 10 percent is 240, stored as 250.
        if (item.rent > 0 && dice.percent(25)) {
            row.discount = roundTo(item.rent * dice.between(1, 3) * 5 / 100, 50);
        }
        // roundTo never gives less than 50, so on a low rent the discount could pass the rent; the
        // amount due is held at zero.
        const qint64 due = std::max<qint64>(0, row.rent - row.discount);
        // The discount is then cut to the rent less the due, so it never exceeds the rent.
        row.discount = row.rent - due;
        // 45 in 100 rows are paid in full, 45 get an advance, 10 get nothing.
        const int paid = dice.weighted(std::array{45, 45, 10});  // full, advance, nothing
        if (paid == 0) {
            row.received = due;
        } else if (paid == 1) {
            // An advance is 20 to 70 percent of the due, rounded to 100 and never above the due: a
            // due of 2150 at 40 percent is 860, stored as 900.
            row.received = std::min(due, roundTo(due * dice.between(20, 70) / 100, 100));
        } else {
            row.received = 0;
        }
        row.measurement = measurement(item.fit);
        // A cancelled row holds no days in State::taken once the order is saved.
        row.cancelled = dice.percent(3);
    };

    // Makes one order: customer, contact, booking and return days, up to four items free for those
    // days, and saves it.
    auto unit = [&](int index, Tally& tally, QString& message) {
        const QDate orderDate = dates[std::size_t(index)];
        // The entry is dated on its drawn day; its own rows are cleared and built here.
        OrderEntry e = service.newEntry(orderDate);
        e.rows.clear();
        const QString firstName = pickText(dice, kFirstNames);
        e.customerName = firstName + QLatin1Char(' ') + pickText(dice, kSurnames);
        // A ten-digit number: a lead digit from 6 to 9, then nine digits padded with zeros.
        auto mobile = [&]() -> QString {
            // One draw per statement: the order of operands is not fixed.
            const qint64 lead = dice.between(6, 9);
            const qint64 rest = dice.between(0, 999999999);
            return QString::number(lead) +
                   QString::number(rest).rightJustified(9, QLatin1Char('0'));
        };
        // Every order has a first mobile; about 30 in 100 get a second.
        e.mobileNo1 = mobile();
        if (dice.percent(30)) e.mobileNo2 = mobile();
        // The weighted index picks from the list LoadPaymodes returns.
        e.payMode = paymodes.at(dice.weighted(kPaymodeWeights));
        e.place = pickText(dice, kPlaces);
        const qint64 houseNumber = dice.between(1, 250);
        e.address = QStringLiteral("%1, %2").arg(houseNumber).arg(pickText(dice, kStreets));

        // The items of an order go out and come back together.
        const QDate booking = orderDate.addDays(dice.percent(15) ? 0 : dice.between(1, 60));
        // Every item of the order shares this booking and this return day.
        const QDate back = booking.addDays(dice.weighted(kReturnWeights));
        // The occasion's day is the booking day or the day after, written as day-month.
        if (dice.percent(20)) {
            const QString occasion = pickText(dice, kOccasions);
            const QDate day = booking.addDays(dice.below(2));
            e.remarks = occasion + QStringLiteral(" on ") + day.toString(QStringLiteral("dd-MM"));
        }
        // The order's promised days as Julian day numbers, the form State::taken keeps.
        const qint64 from = booking.toJulianDay();
        const qint64 to = back.toJulianDay();
        // Between 1 and 4 rows are wanted; fewer are made when no item is free.
        const int wanted = 1 + dice.weighted(kRowWeights);
        QSet<qint64> inOrder;
        for (int r = 0; r < wanted; ++r) {
            // The first row leans to dresses (20 in 100 ask for jewellery), later rows to
            // jewellery (60 in 100); pickItem falls back to the other kind.
            const bool jewellery = r == 0 ? dice.percent(20) : dice.percent(60);
            const int pick = pickItem(jewellery, from, to, inOrder);
            // A failed pick ends the rows, since nothing else can be free for the same days.
            if (pick < 0) break;
            OrderItemRow row;
            row.bookingDate = booking;
            row.returnDate = back;
            fillRow(row, s.rentable[std::size_t(pick)]);
            inOrder.insert(row.itemId);
            e.rows.append(row);
        }

        // Entered on its own day, as at the counter. The save has the last
        // word on availability; a refused item is marked as held and another
        // one taken.
        m_ctx.clock.set(e.entryDate);
        // Up to 21 saves: when the save says an item is already booked for these days, that item
        // is marked taken here and replaced by another of the same kind, or its row is dropped
        // when none is free.
        for (int attempt = 0;; ++attempt) {
            // An order whose rows are all gone is counted as without an item and not saved; the
            // unit still succeeds.
            if (e.rows.isEmpty()) {
                ++tally.ordersWithoutItem;
                return true;
            }
            const SaveResult saved = service.SaveFields(e, true);
            if (saved) break;
            // A failure that is not a refusal has been reported; the run stops.
            if (!saved.isRefused()) return false;
            const CheckFailure& check = saved.refusal;
            // Only this refusal, on the booking date column with this message, is taken as the
            // item being held by another order.
            const bool heldElsewhere =
                check.column == order_columns::BookingDate &&
                check.message.startsWith(QStringLiteral("Already Booking Date fixed"));
            // check.row is 1-based; a row outside the entry, another refusal or too many tries
            // stops the run with the order's date and reason.
            if (!heldElsewhere || attempt >= 20 || check.row < 1 || check.row > e.rows.size()) {
                message = QStringLiteral("The order of %1 was refused: %2")
                              .arg(orderDate.toString(QStringLiteral("dd-MM-yyyy")), check.message);
                return false;
            }
            OrderItemRow& row = e.rows[check.row - 1];
            // Marks the refused item for these days, so pickItem no longer offers it for this
            // order or later ones.
            s.taken[row.itemId].emplace_back(from, to);
            // Finds the refused item to keep its kind; when it is not among the rentables the
            // replacement leans to dresses.
            const Rentable* current = nullptr;
            for (const Rentable& item : s.rentable)
                if (item.id == row.itemId) current = &item;
            const int pick = pickItem(current && current->jewellery, from, to, inOrder);
            if (pick < 0) {
                // Nothing else is free: the row is dropped and the shorter order saved again.
                e.rows.removeAt(check.row - 1);
                continue;
            }
            // The replacement keeps the row's cancelled flag, while fillRow draws new amounts and
            // a new measurement for it.
            const bool cancelled = row.cancelled;
            fillRow(row, s.rentable[std::size_t(pick)]);
            row.cancelled = cancelled;
            inOrder.insert(row.itemId);
        }
        // The saved order's number, for makeMovements to hand over and return.
        s.madeOrders.push_back(e.id);
        // Only rows that are not cancelled hold their days.
        for (const OrderItemRow& row : e.rows) {
            if (row.cancelled) {
                ++tally.cancelledRows;
            } else {
                s.taken[row.itemId].emplace_back(from, to);
            }
        }
        ++tally.orders;
        tally.rows += int(e.rows.size());
        return true;
    };
    // Adds the batch's counts to the outcome once committed and reports progress.
    auto committed = [&](const Tally& tally, int done) {
        m_outcome.orders += tally.orders;
        m_outcome.rows += tally.rows;
        m_outcome.cancelledRows += tally.cancelledRows;
        m_outcome.ordersWithoutItem += tally.ordersWithoutItem;
        if (onProgress) onProgress({QStringLiteral("orders"), done, total});
    };
    // Each batch of orders commits on its own, so orders of batches before a failure stay saved.
    return Batches(m_ctx, *m_state->watch, m_options.batchSize)
        .run(total, unit, committed, &m_outcome.message);
}

namespace {

// One item row of a generated order on its way out and back.
struct MoveRow {
    // The item's ID in Master, matched against the item of the windows' rows.
    qint64 item = 0;
    // The Master deposit; 0 when the item is no longer in Master.
    qint64 itemDeposit = 0;  // what the catalogue asks
    qint64 deposit = 0;      // typed at the hand-over
    qint64 charges = 0;      // typed at the return
    // The first planned hand-over of the same item after this order's booking day; a Return that
    // holds the row is never dated after it.
    QDate nextOut;           // the item's next planned hand-over; invalid: none
    // The Booking and Return that hold it as saved so far; -1: none.
    int outWith = -1;
    // Index into the Returns, with the same rules as outWith.
    int backWith = -1;
};

// One of this run's orders as makeMovements plans it; its position in the orders vector is the
// index the other structures use.
struct MoveOrder {
    qint64 id = 0;
    QString customer;
    // The earliest booking date of the order's rows; back is the latest return date.
    QDate booking;
    QDate back;
    // Only rows with both dates and an item, in the order's line order.
    std::vector<MoveRow> rows;   // not cancelled, in line order
    std::vector<int> handOvers;  // planned Bookings
    std::vector<int> comeBacks;  // planned Returns
    // Set as soon as a later edit or delete is planned for one of its entries; the candidate
    // checks then leave the order out.
    bool changed = false;        // an entry of it is edited or deleted afterwards
};

// A planned Booking or Return.
struct Movement {
    // Index into the orders vector, not the order's number.
    int order = 0;
    QDate day;
    // Sorted in line order, so saves tick rows in a fixed order.
    std::vector<int> rows;  // indices into the order's rows
    QString payMode;
    QString person;
    // 0 until saved; edits and deletes of an entry never saved do nothing.
    qint64 id = 0;  // its number once saved
};

// The act an event performs; its value is also a tie-break when events are sorted.
enum class Act { Booking, Return, EditBooking, DeleteBooking, EditReturn, DeleteReturn };

// One step of the movement timeline, sorted by day, then phase, order, act and movement before any
// save.
struct Event {
    QDate day;
    // One of the phase constants, ordering the acts of one day.
    int phase = 0;
    int order = 0;
    // A Booking index for Booking, EditBooking and DeleteBooking, a Return index for the other
    // acts.
    int movement = 0;  // index into the Bookings or the Returns
    Act act = Act::Booking;
    int untick = -1;  // the order's row an edit takes out
    int change = -1;  // the order's row whose amount an edit changes
    // The new deposit or charges for the row in change.
    qint64 amount = 0;
};

// The order of a day: fixes to earlier entries first, a deleted Return
// entered again right after; then what comes back from earlier days, so that
// an item is free to go out again; then the hand-overs; then what comes back
// on the day it went out.
constexpr int kPhaseFix = 0;
// A deleted Return entered again, right after the deletes of the same day.
constexpr int kPhaseEnteredAgain = 1;
// A Return dated after its order's booking day, before that day's hand-overs, so an item back that
// day can go out again at once.
constexpr int kPhaseReturn = 2;
constexpr int kPhaseBooking = 3;
// A Return on the very day its order's items went out, after that day's hand-overs.
constexpr int kPhaseSameDayReturn = 4;

// The first row for the item; null when the entry has none, as when the item is not pending.
BookingItemRow* rowOfItem(QVector<BookingItemRow>& rows, qint64 item) {
    for (BookingItemRow& row : rows)
        if (row.itemId == item) return &row;
    return nullptr;
}

// How many rows the entry ticks; a save with none is never attempted.
int tickedCount(const QVector<BookingItemRow>& rows) {
    return int(std::count_if(rows.begin(), rows.end(),
                             [](const BookingItemRow& r) { return r.selected; }));
}

}  // namespace

// Plans the hand-overs, returns and a few later edits and deletes of this run's orders, puts them
// into one timeline by day, and saves each through the Booking and Return services in batches.
bool ShopGenerator::makeMovements() {
    State& s = *m_state;
    Dice& dice = s.dice;
    // No order was made in this run, so nothing goes out or comes back.
    if (s.madeOrders.empty()) return true;
    // Entries are dated up to today, or to the year's end when no today is given.
    const QDate lastDay = m_options.today.isValid() ? m_options.today : s.yearEnd;

    // The rows of this run's orders that can go out, with the deposit the
    // catalogue asks for the item; and the day of the latest stored entry:
    // nothing new is dated before it, so that the items' status follows the
    // days.
    std::vector<MoveOrder> orders;
    // The latest day of any stored Booking or Return; invalid when there is none.
    QDate firstDay;
    {
        // Maps an order's number to its position in orders.
        QHash<qint64, int> index;
        for (const qint64 id : s.madeOrders) {
            index.insert(id, int(orders.size()));
            // Every made order gets an entry, even when the query finds no row for it.
            orders.emplace_back().id = id;
        }
        try {
            // Reads the uncancelled rows with an item of every order of the profile, in line
            // order, with the catalogue's deposit and the customer.
            m_ctx.yearDb().forEachRow(
                QStringLiteral(
                    "SELECT S.ParentID, S.DressID, S.Booking_Date, S.Return_Date,"
                    " M.Deposit_Amount, O.CustomerName FROM Dress_OBR_Details S"
                    " JOIN Dress_Order O ON O.ID = S.ParentID LEFT JOIN Master M ON M.ID = "
                    "S.DressID WHERE S.YourProfileID = ? AND (S.IsCancelled = 0 OR S.IsCancelled "
                    "IS NULL) AND S.DressID > 0 ORDER BY S.ParentID, S.SlNo"),
                {m_ctx.CurrentProfileID}, [&](const QVector<QVariant>& v) {
                    const auto it = index.constFind(v.at(0).toLongLong());
                    // Rows of orders this run did not make are ignored.
                    if (it == index.cend()) return true;
                    const QDate booking =
                        QDate::fromString(v.at(2).toString().left(10), Qt::ISODate);
                    const QDate back = QDate::fromString(v.at(3).toString().left(10), Qt::ISODate);
                    // A row missing a booking or a return date cannot be moved and is left out.
                    if (!booking.isValid() || !back.isValid()) return true;
                    MoveOrder& o = orders[std::size_t(*it)];
                    // The first row sets the customer and the dates; later rows widen the order's
                    // range to the earliest booking and the latest return.
                    if (o.rows.empty()) {
                        o.booking = booking;
                        o.back = back;
                        o.customer = v.at(5).toString();
                    } else {
                        o.booking = std::min(o.booking, booking);
                        o.back = std::max(o.back, back);
                    }
                    MoveRow row;
                    row.item = v.at(1).toLongLong();
                    row.itemDeposit = v.at(4).toLongLong();
                    o.rows.push_back(row);
                    return true;
                });
            // The later of the latest Booking and the latest Return entry date; a missing value
            // reads as an empty string and gives an invalid date.
            firstDay = QDate::fromString(
                m_ctx.yearDb()
                    .scalar(QStringLiteral("SELECT MAX(Day) FROM (SELECT MAX(EntryDate) AS Day"
                                           " FROM Dress_Booking WHERE YourProfileID = ?"
                                           " UNION ALL SELECT MAX(EntryDate) FROM Dress_Return"
                                           " WHERE YourProfileID = ?) AS Latest"),
                            {m_ctx.CurrentProfileID, m_ctx.CurrentProfileID})
                    .toString()
                    .left(10),
                Qt::ISODate);
        } catch (const DbError& e) {
            // Any database error here stops the step before anything is saved.
            m_ctx.ErrorReport(kModule, QStringLiteral("makeMovements"), e, e.statement());
            m_outcome.message = e.description();
            return false;
        }
    }

    // Planned hand-overs; their indices are the ones Movement, MoveOrder and Event use.
    std::vector<Movement> bookings;
    // Planned returns; grows later by the re-entered ones.
    std::vector<Movement> returns;
    const QStringList paymodes = LoadPaymodes();                // Cash, Card, UPI
    // The fourth weight, and any index past the list, gives an empty pay mode.
    static constexpr int kPaymodeWeights[] = {35, 15, 40, 10};  // ... and none picked
    auto payMode = [&] {
        const int i = dice.weighted(kPaymodeWeights);
        return i < paymodes.size() ? paymodes.at(i) : QString();
    };
    // 70 in 100 entries name the customer, 25 someone else, 5 nobody.
    auto person = [&](const QString& customer) -> QString {
        switch (dice.weighted(std::array{70, 25, 5})) {  // the customer, someone sent, no name
            case 0:
                return customer;
            case 1: {
                const QString first = pickText(dice, kFirstNames);
                return first + QLatin1Char(' ') + pickText(dice, kSurnames);
            }
            default:
                return {};
        }
    };
    // Fisher-Yates shuffle, drawing one index per position from the end.
    auto shuffle = [&](std::vector<int>& list) {
        for (std::size_t i = list.size(); i > 1; --i)
            std::swap(list[i - 1], list[std::size_t(dice.below(qint64(i)))]);
    };
    // Two parts of a list, each kept in line order.
    auto split = [&](std::vector<int> list) {
        // Needs at least two entries: the cut is drawn in 1..size-1, so both parts are non-empty.
        // With three entries the first part holds one or two.
        shuffle(list);
        const auto k = std::size_t(dice.between(1, qint64(list.size()) - 1));
        std::vector<int> first(list.begin(), list.begin() + std::ptrdiff_t(k));
        std::vector<int> second(list.begin() + std::ptrdiff_t(k), list.end());
        std::sort(first.begin(), first.end());
        std::sort(second.begin(), second.end());
        return std::vector<std::vector<int>>{first, second};
    };

    // Hand-overs, on the booking day itself.
    static constexpr int kDepositWeights[] = {72, 16, 12};  // all asked, a part, none
    // An order goes out only when it has rows, is booked no later than the last day, and not
    // before the latest stored entry; about 6 in 100 are never collected.
    for (int o = 0; o < int(orders.size()); ++o) {
        MoveOrder& order = orders[std::size_t(o)];
        if (order.rows.empty() || order.booking > lastDay) continue;
        if (firstDay.isValid() && order.booking < firstDay) continue;
        if (dice.percent(6)) continue;  // never collected
        // Starts with every row of the order, in line order.
        std::vector<int> going(order.rows.size());
        for (std::size_t r = 0; r < going.size(); ++r) going[r] = int(r);
        // About 5 in 100 orders with two or more rows leave one random piece behind.
        if (going.size() >= 2 && dice.percent(5)) {  // a piece left behind
            going.erase(going.begin() + std::ptrdiff_t(dice.below(qint64(going.size()))));
        }
        for (const int r : going) {
            MoveRow& row = order.rows[std::size_t(r)];
            // 72 in 100 pieces take the full deposit, 16 a part, 12 none.
            switch (dice.weighted(kDepositWeights)) {
                case 0:
                    row.deposit = row.itemDeposit;
                    break;
                case 1:
                    // A part is 20 to 80 percent, rounded to 100 and never above the full deposit:
                    // 14500 at 50 percent is 7250, stored as 7300.
                    row.deposit =
                        std::min(row.itemDeposit,
                                 roundTo(row.itemDeposit * dice.between(20, 80) / 100, 100));
                    break;
                default:
                    row.deposit = 0;
                    break;
            }
            // The deposit is held within 0..99999.
            row.deposit = std::clamp<qint64>(row.deposit, 0, 99999);  // what the cell takes
        }
        // Pieces not ready in time go out in a second Booking.
        const std::vector<std::vector<int>> parts = going.size() >= 2 && dice.percent(12)
                                                        ? split(going)
                                                        : std::vector<std::vector<int>>{going};
        // Each part is a Booking on the order's booking day; about 12 in 100 orders with two or
        // more pieces go out in two.
        for (const std::vector<int>& part : parts) {
            order.handOvers.push_back(int(bookings.size()));
            Movement& m = bookings.emplace_back();
            m.order = o;
            m.day = order.booking;
            m.rows = part;
            m.payMode = payMode();
            m.person = person(order.customer);
        }
    }

    // When each item is to go out next: it must be back by then.
    QHash<qint64, std::vector<qint64>> outDays;
    // The Julian days of every planned hand-over of each item, across all orders.
    for (const Movement& m : bookings)
        for (const int r : m.rows)
            outDays[orders[std::size_t(m.order)].rows[std::size_t(r)].item].push_back(
                m.day.toJulianDay());
    // Sorted so that upper_bound below finds the next one.
    for (auto it = outDays.begin(); it != outDays.end(); ++it) std::sort(it->begin(), it->end());
    // The order's rows in any of its planned Bookings, in line order.
    auto rowsOut = [&](const MoveOrder& order) {
        std::vector<int> out;
        for (const int b : order.handOvers)
            out.insert(out.end(), bookings[std::size_t(b)].rows.begin(),
                       bookings[std::size_t(b)].rows.end());
        std::sort(out.begin(), out.end());
        return out;
    };
    // For each row going out, the item's first planned hand-over strictly after this order's
    // booking: with hand-overs on days 100 (this order), 103 and 110, nextOut is day 103.
    for (MoveOrder& order : orders) {
        for (const int r : rowsOut(order)) {
            MoveRow& row = order.rows[std::size_t(r)];
            const std::vector<qint64>& days = outDays[row.item];
            const auto next =
                std::upper_bound(days.begin(), days.end(), order.booking.toJulianDay());
            if (next != days.end()) row.nextOut = QDate::fromJulianDay(*next);
        }
    }

    // Returns: on the return day or near it, never after the items' next hand-over.
    static constexpr int kLateWeights[] = {4, 70, 14, 7, 3, 2};
    // Paired with kLateWeights: 4 in 100 Returns come a day early, 70 on the day, then 1, 2, 3 or
    // 5 days late.
    static constexpr int kLateDays[] = {-1, 0, 1, 2, 3, 5};
    // An order due back, with the day its pieces come back.
    struct Due {
        int order;
        QDate day;
    };
    std::vector<Due> due;
    // handedOver counts every row that goes out, including orders still out; the other two count
    // only the rows of orders due back.
    qint64 handedOver = 0, wantedRows = 0, otherRows = 0;
    // A row that goes out again with another order must come back first.
    auto wantedAgain = [](const MoveRow& row) { return row.nextOut.isValid(); };
    for (int o = 0; o < int(orders.size()); ++o) {
        const MoveOrder& order = orders[std::size_t(o)];
        const std::vector<int> out = rowsOut(order);
        if (out.empty()) continue;
        handedOver += qint64(out.size());
        // Never before the booking day, and no later than the first nextOut of the order's rows:
        // back on day 105 and 2 days late gives 107, but a row going out again on 106 makes it
        // 106.
        QDate day =
            std::max(order.booking, order.back.addDays(kLateDays[dice.weighted(kLateWeights)]));
        for (const int r : out)
            if (wantedAgain(order.rows[std::size_t(r)]))
                day = std::min(day, order.rows[std::size_t(r)].nextOut);
        // Orders due after the last day are still out and get no Return.
        if (day > lastDay) continue;  // still out today
        due.push_back({o, day});
        for (const int r : out)
            ++(wantedAgain(order.rows[std::size_t(r)]) ? wantedRows : otherRows);
    }
    // About four in five pieces handed over come back. One that is to go out
    // again always has; of an order's other pieces, all come back or none
    // does, in the share that makes up the rest, but never in fewer than one
    // order in four (a small shop rents its items out again and again).
    const double othersWanted = 0.8 * double(handedOver) - double(wantedRows);
    // As a percent of the other rows, held within 25..100: with 100 handed over, 30 wanted again
    // and 60 others, 50 others are wanted and the chance is 83; when the wanted rows alone pass 80
    // the chance is 25.
    const int otherBack =
        otherRows == 0
            ? 0
            : int(std::lround(std::clamp(100.0 * othersWanted / double(otherRows), 25.0, 100.0)));
    // One draw per order: its other pieces all come back or none does.
    for (const Due& d : due) {
        MoveOrder& order = orders[std::size_t(d.order)];
        const bool othersBack = dice.percent(otherBack);
        std::vector<int> out = rowsOut(order);
        // Rows wanted again always stay in the Return.
        std::erase_if(
            out, [&](int r) { return !othersBack && !wantedAgain(order.rows[std::size_t(r)]); });
        // Nothing left to come back: the order stays out.
        if (out.empty()) continue;
        std::vector<std::vector<int>> parts{out};
        QDate secondDay;
        // About 10 in 100 Returns of two or more pieces come in two, the second 1 to 3 days later
        // but never after a piece of it goes out again; the first day is already no later than
        // that, so the second is never before it.
        if (out.size() >= 2 && dice.percent(10)) {
            parts = split(out);
            secondDay = d.day.addDays(dice.between(1, 3));
            for (const int r : parts[1]) {
                const QDate next = order.rows[std::size_t(r)].nextOut;
                if (next.isValid()) secondDay = std::min(secondDay, next);
            }
        }
        for (std::size_t p = 0; p < parts.size(); ++p) {
            const QDate day = p == 0 ? d.day : secondDay;
            // A second part past the last day is still out and gets no Return.
            if (day > lastDay) continue;  // the rest is still out
            for (const int r : parts[p]) {
                MoveRow& row = order.rows[std::size_t(r)];
                // Days past the order's return day; negative for an early Return.
                const qint64 late = order.back.daysTo(day);
                row.charges = 0;
                // Half the late pieces pay 100 or 200 a day, at most 1000: three days at 200 is
                // 600, six days at 200 is 1200, held at 1000.
                if (late > 0 && dice.percent(50)) {
                    row.charges = std::min<qint64>(1000, 100 * late * dice.between(1, 2));
                } else if (dice.percent(12)) {  // damage, cleaning
                    // Otherwise about 12 in 100 pieces pay 100 to 1000, rounded to 50; this also
                    // applies to a late piece whose late charge was not drawn.
                    row.charges = roundTo(dice.between(100, 1000), 50);
                }
            }
            // The order keeps the Return's index; returnFixable and bookingFixable read these.
            order.comeBacks.push_back(int(returns.size()));
            Movement& m = returns.emplace_back();
            m.order = d.order;
            m.day = day;
            m.rows = parts[p];
            m.payMode = payMode();
            m.person = person(order.customer);
        }
    }

    // A few entries are put right the next day, or deleted a little later once
    // the next entry of their kind has taken the next number, so that theirs
    // stays unused; always before anything else happens to their items, and
    // one such change per order.
    std::vector<Event> events;
    // A Booking is always in the hand-over phase; a Return on the booking day falls after it, any
    // later Return before it.
    auto phaseOf = [&](const Movement& m, bool isReturn) {
        if (!isReturn) return kPhaseBooking;
        return m.day > orders[std::size_t(m.order)].booking ? kPhaseReturn : kPhaseSameDayReturn;
    };
    // For each entry, the day of the next entry of the same kind in the order they are saved (day,
    // phase, order, index); the last entry gets an invalid day.
    auto nextDays = [&](const std::vector<Movement>& list, bool isReturn) {
        std::vector<int> sorted(list.size());
        for (std::size_t i = 0; i < sorted.size(); ++i) sorted[i] = int(i);
        auto key = [&](int i) {
            const Movement& m = list[std::size_t(i)];
            return std::tuple(m.day.toJulianDay(), phaseOf(m, isReturn), m.order, i);
        };
        // The key's last element is the index, so no two keys tie.
        std::sort(sorted.begin(), sorted.end(), [&](int a, int b) { return key(a) < key(b); });
        std::vector<QDate> next(list.size());
        for (std::size_t k = 0; k + 1 < sorted.size(); ++k)
            next[std::size_t(sorted[k])] = list[std::size_t(sorted[k + 1])].day;
        return next;
    };
    const std::vector<QDate> nextBookingDay = nextDays(bookings, false);
    const std::vector<QDate> nextReturnDay = nextDays(returns, true);
    // A Booking can be changed on a day only when its order has no other change, the day is valid
    // and not after the last day, and no Return of the order comes before that day.
    auto bookingFixable = [&](int b, const QDate& day) {
        const MoveOrder& order = orders[std::size_t(bookings[std::size_t(b)].order)];
        if (order.changed || !day.isValid() || day > lastDay) return false;
        for (const int c : order.comeBacks)
            if (returns[std::size_t(c)].day < day) return false;
        return true;
    };
    // A Return can be changed on a day only when its order has no other change and none of its
    // pieces goes out again before that day.
    auto returnFixable = [&](int c, const QDate& day) {
        const Movement& m = returns[std::size_t(c)];
        const MoveOrder& order = orders[std::size_t(m.order)];
        if (order.changed || !day.isValid() || day > lastDay) return false;
        for (const int r : m.rows) {
            const QDate next = order.rows[std::size_t(r)].nextOut;
            if (next.isValid() && next < day) return false;
        }
        return true;
    };
    // An edit comes the day after the entry.
    auto editDay = [&](const std::vector<Movement>& list, int i) {
        return list[std::size_t(i)].day.addDays(1);
    };
    // Soon after the entry, once the next one of its kind is made.
    auto deleteDay = [&](const std::vector<Movement>& list, const std::vector<QDate>& next, int i) {
        // A delete comes the day after the next entry of the same kind, and only when that next
        // entry is at most two days after this one: entries on days 10 and 11 give a delete on day
        // 12, days 10 and 14 give none.
        const QDate after = next[std::size_t(i)];
        if (!after.isValid() || list[std::size_t(i)].day.daysTo(after) > 2) return QDate();
        return after.addDays(1);
    };
    // Marks the order as changed, so the fixable checks of later candidate lists leave it out, and
    // builds an event in the first phase of its day.
    auto fixOf = [&](Act act, int movement, const QDate& day) {
        const bool isReturn = act == Act::EditReturn || act == Act::DeleteReturn;
        const Movement& m = (isReturn ? returns : bookings)[std::size_t(movement)];
        orders[std::size_t(m.order)].changed = true;
        Event ev;
        ev.day = day;
        ev.phase = kPhaseFix;
        ev.order = m.order;
        ev.movement = movement;
        ev.act = act;
        return ev;
    };
    // Some of the candidates, per mille of all the entries, at least one.
    auto choose = [&](std::size_t entries, int perMille, const std::function<bool(int)>& fits) {
        // Candidates are those the test accepts, checked once before any is picked.
        std::vector<int> candidates;
        for (int i = 0; i < int(entries); ++i)
            if (fits(i)) candidates.push_back(i);
        // The wanted count is entries times perMille over 1000, rounded, at least 1 and at most
        // the candidates: 230 Bookings at 20 per mille give (4600 + 500) / 1000 = 5.
        const std::size_t wanted =
            std::min(candidates.size(),
                     std::max<std::size_t>(1, (entries * std::size_t(perMille) + 500) / 1000));
        // A partial Fisher-Yates shuffle puts wanted distinct candidates first.
        for (std::size_t i = 0; i < wanted; ++i)
            std::swap(candidates[i],
                      candidates[i + std::size_t(dice.below(qint64(candidates.size() - i)))]);
        candidates.resize(wanted);
        return candidates;
    };

    // A Booking edited: a piece not taken after all, or the deposit put right.
    for (const int b : choose(bookings.size(), 20,
                              [&](int b) { return bookingFixable(b, editDay(bookings, b)); })) {
        // One random row of the Booking is chosen for the change.
        Event ev = fixOf(Act::EditBooking, b, editDay(bookings, b));
        MoveOrder& order = orders[std::size_t(ev.order)];
        const std::vector<int>& rows = bookings[std::size_t(b)].rows;
        const int r = rows[std::size_t(dice.below(qint64(rows.size())))];
        // With two or more rows, 60 in 100 edits untick the piece; the rest change its deposit.
        if (rows.size() >= 2 && dice.percent(60)) {
            ev.untick = r;
        } else {
            MoveRow& row = order.rows[std::size_t(r)];
            ev.change = r;
            // A deposit below the catalogue's is raised to it; a full one is cut to half, rounded
            // to 100: 14500 becomes 7300.
            ev.amount =
                row.deposit < row.itemDeposit ? row.itemDeposit : roundTo(row.itemDeposit / 2, 100);
            row.deposit = ev.amount;
        }
        events.push_back(ev);
    }
    // A Booking deleted before anything of the order came back.
    for (const int b : choose(bookings.size(), 10, [&](int b) {
             // Only Bookings with a next Booking within two days, and no Return of their order
             // before the delete day.
             return bookingFixable(b, deleteDay(bookings, nextBookingDay, b));
         })) {
        // Deleting the Booking unlinks its rows when it succeeds.
        events.push_back(fixOf(Act::DeleteBooking, b, deleteDay(bookings, nextBookingDay, b)));
    }
    // A Return edited: a piece kept longer, or the charges found or waived.
    for (const int c :
         choose(returns.size(), 20, [&](int c) { return returnFixable(c, editDay(returns, c)); })) {
        // One of the Return's rows is chosen below, unless a piece is kept longer.
        Event ev = fixOf(Act::EditReturn, c, editDay(returns, c));
        const MoveOrder& order = orders[std::size_t(ev.order)];
        const std::vector<int>& rows = returns[std::size_t(c)].rows;
        // Only pieces not wanted again can be kept out, since a wanted piece must be back before
        // its next hand-over.
        std::vector<int> keepable;  // pieces not wanted again
        for (const int r : rows)
            if (!order.rows[std::size_t(r)].nextOut.isValid()) keepable.push_back(r);
        // With two or more rows and a keepable piece, half the edits untick one.
        if (rows.size() >= 2 && !keepable.empty() && dice.percent(50)) {
            ev.untick = keepable[std::size_t(dice.below(qint64(keepable.size())))];
        } else {
            // Otherwise charges already there are waived to 0, and a piece without charges gets
            // 100 to 1000, rounded to 50.
            ev.change = rows[std::size_t(dice.below(qint64(rows.size())))];
            ev.amount = order.rows[std::size_t(ev.change)].charges > 0
                            ? 0
                            : roundTo(dice.between(100, 1000), 50);
        }
        events.push_back(ev);
    }
    // A Return deleted: its pieces are out again. It is entered again at once
    // when a piece is wanted again, else they stay out.
    const int plannedReturns = int(returns.size());
    // plannedReturns was taken before this loop, which appends the re-entered Returns; their
    // events are added here, not in the Return loop below.
    for (const int c : choose(returns.size(), 10, [&](int c) {
             return returnFixable(c, deleteDay(returns, nextReturnDay, c));
         })) {
        const Event ev = fixOf(Act::DeleteReturn, c, deleteDay(returns, nextReturnDay, c));
        events.push_back(ev);
        const MoveOrder& order = orders[std::size_t(ev.order)];
        const std::vector<int> rows = returns[std::size_t(c)].rows;
        // A Return none of whose pieces is wanted again is only deleted: its pieces stay out.
        if (std::none_of(rows.begin(), rows.end(),
                         [&](int r) { return order.rows[std::size_t(r)].nextOut.isValid(); })) {
            continue;
        }
        // The re-entry is a new Return on the delete day, in the phase just after the deletes,
        // with the same rows.
        Event again = ev;
        again.phase = kPhaseEnteredAgain;
        again.act = Act::Return;
        again.movement = int(returns.size());
        events.push_back(again);
        Movement& m = returns.emplace_back();
        m.order = ev.order;
        m.day = ev.day;
        m.rows = rows;
        m.payMode = payMode();
        m.person = person(order.customer);
    }

    // One event per planned Booking, on its booking day.
    for (int b = 0; b < int(bookings.size()); ++b) {
        Event ev;
        ev.day = bookings[std::size_t(b)].day;
        ev.phase = kPhaseBooking;
        ev.order = bookings[std::size_t(b)].order;
        ev.movement = b;
        ev.act = Act::Booking;
        events.push_back(ev);
    }
    // One event per planned Return, in its phase for that day.
    for (int c = 0; c < plannedReturns; ++c) {
        const Movement& m = returns[std::size_t(c)];
        Event ev;
        ev.day = m.day;
        ev.phase = phaseOf(m, true);
        ev.order = m.order;
        ev.movement = c;
        ev.act = Act::Return;
        events.push_back(ev);
    }
    // Ties in day and phase go by order, then act, then movement, so the timeline is the same for
    // the same draws.
    std::sort(events.begin(), events.end(), [](const Event& a, const Event& b) {
        return std::tuple(a.day.toJulianDay(), a.phase, a.order, int(a.act), a.movement) <
               std::tuple(b.day.toJulianDay(), b.phase, b.order, int(b.act), b.movement);
    });

    // Entered through the windows' service, each on its own day and time.
    BookingService handOver(m_ctx, BookingService::kBookingForm);
    // One service per kind, shared by every event of the step.
    BookingService comeBack(m_ctx, BookingService::kReturnForm);
    // The day the clock was last set to; an invalid date at first.
    QDate clockDay;
    QTime time;
    // The first entry of a day is at 9:30 plus 0 to 59 minutes, each later one 1 to 20 minutes
    // after, never past 21:00: 9:47 then 12 minutes later 9:59.
    auto clockAt = [&](const QDate& day) {
        if (day != clockDay) {
            clockDay = day;
            time = QTime(9, 30).addSecs(60 * dice.below(60));
        } else {
            time = std::min(QTime(21, 0), time.addSecs(60 * dice.between(1, 20)));
        }
        m_ctx.clock.set(QDateTime(day, time));
    };
    // An empty refusal was reported already, so the reporter's text reaches the message through
    // Batches; either way the run stops.
    auto refused = [](const QString& what, const CheckFailure& check, QString& message) {
        // An empty message was reported already.
        if (!check.message.isEmpty())
            message = what + QStringLiteral(" was refused: ") + check.message;
        return false;
    };
    // The Booking service's refusal for a piece still out with another customer, compared in full.
    const QString delivered = QStringLiteral("Dress already Delivered, but not Returned.");

    // Saves a planned Booking from the order's pending rows, ticking this movement's pieces with
    // their deposits.
    auto book = [&](const Event& ev, Tally& tally, QString& message) {
        Movement& m = bookings[std::size_t(ev.movement)];
        MoveOrder& order = orders[std::size_t(m.order)];
        BookingEntry e = handOver.newEntry(m.day);
        const PendingOrder pending = handOver.FillOrder(order.id);
        // A refusal with a message means nothing is pending, and the event is skipped; an empty
        // one stops the run.
        if (pending.refusal) return !pending.refusal->message.isEmpty();  // nothing pending
        e.orderId = order.id;
        e.customer = pending.customer;
        e.rows = pending.rows;
        e.payMode = m.payMode;
        e.person = m.person;
        // Pieces not among the pending rows stay unticked.
        for (const int r : m.rows) {
            if (BookingItemRow* row = rowOfItem(e.rows, order.rows[std::size_t(r)].item)) {
                row->selected = true;
                row->deposit = order.rows[std::size_t(r)].deposit;
            }
        }
        // A piece still out with another customer stays behind.
        clockAt(m.day);
        // Each refused piece is unticked and the save tried again, so the loop ends when a save
        // succeeds or no piece is left ticked.
        for (;;) {
            if (tickedCount(e.rows) == 0) return true;
            const SaveResult saved = handOver.SaveFields(e, true);
            if (saved) break;
            if (!saved.isRefused()) return false;
            const CheckFailure& check = saved.refusal;
            // Any other refusal, or a row outside the entry, stops the run.
            if (check.message != delivered || check.row < 1 || check.row > e.rows.size()) {
                return refused(QStringLiteral("The hand-over of order %1").arg(order.id), check,
                               message);
            }
            e.rows[check.row - 1].selected = false;
        }
        // The saved number, for an edit or delete of this Booking later.
        m.id = e.id;
        ++tally.bookings;
        // Only pieces the save kept ticked are linked to this Booking and counted.
        for (const int r : m.rows) {
            MoveRow& row = order.rows[std::size_t(r)];
            const BookingItemRow* saved = rowOfItem(e.rows, row.item);
            if (saved && saved->selected) {
                row.outWith = ev.movement;
                ++tally.handedOverRows;
            }
        }
        return true;
    };

    // Saves a planned Return of the pieces of its movement that went out, with their charges and
    // refunds.
    auto bringBack = [&](const Event& ev, Tally& tally, QString& message) {
        Movement& m = returns[std::size_t(ev.movement)];
        MoveOrder& order = orders[std::size_t(m.order)];
        BookingEntry e = comeBack.newEntry(m.day);
        const PendingOrder pending = comeBack.FillOrder(order.id);
        // As in book: a refusal with a message is skipped, an empty one stops the run.
        if (pending.refusal) return !pending.refusal->message.isEmpty();  // nothing out
        e.orderId = order.id;
        e.customer = pending.customer;
        e.rows = pending.rows;
        e.payMode = m.payMode;
        e.person = m.person;
        for (const int r : m.rows) {
            const MoveRow& row = order.rows[std::size_t(r)];
            // A piece that never went out, or was taken out by an edit or delete, is not returned.
            if (row.outWith < 0) continue;
            if (BookingItemRow* cell = rowOfItem(e.rows, row.item)) {
                cell->selected = true;
                cell->charges = row.charges;
                // The refund follows from the row's deposit and charges as refundOf works it out.
                cell->refund = refundOf(*cell);
            }
        }
        // Nothing to bring back: no save, and the event counts as done.
        if (tickedCount(e.rows) == 0) return true;
        clockAt(m.day);
        const SaveResult result = comeBack.SaveFields(e, true);
        if (result.isRefused()) {
            return refused(QStringLiteral("The return of order %1").arg(order.id), result.refusal,
                           message);
        }
        // A failure that is not a refusal has been reported; the run stops.
        if (!result) return false;
        m.id = e.id;
        ++tally.returns;
        for (const int r : m.rows) {
            MoveRow& row = order.rows[std::size_t(r)];
            const BookingItemRow* saved = rowOfItem(e.rows, row.item);
            if (saved && saved->selected) {
                // Links the piece to this Return so that a later edit or delete can unlink it.
                row.backWith = ev.movement;
                ++tally.returnedRows;
            }
        }
        return true;
    };

    // Edit as the window does it: the entry's own rows, ticked, and below them
    // the order's rows still pending, to tick or untick.
    auto edit = [&](const Event& ev, Tally& tally, QString& message) {
        // Edits a saved Booking or Return: unticks one piece, or changes one piece's deposit or
        // charges, and saves the entry again.
        const bool isReturn = ev.act == Act::EditReturn;
        BookingService& service = isReturn ? comeBack : handOver;
        const Movement& m = (isReturn ? returns : bookings)[std::size_t(ev.movement)];
        MoveOrder& order = orders[std::size_t(m.order)];
        // The entry was never saved, so there is nothing to edit.
        if (m.id == 0) return true;
        std::optional<BookingEntry> e = service.FillFields(m.id);
        // The entry cannot be read back; the event is skipped.
        if (!e) return true;
        // The order's pending rows are added after the entry's own, as the window shows them.
        e->rows += service.FillBooking_Details(order.id);
        bool changed = false;
        // Unticks only when two or more pieces are ticked, so the entry keeps at least one, and
        // never a piece already returned.
        if (ev.untick >= 0 && tickedCount(e->rows) >= 2) {
            BookingItemRow* row = rowOfItem(e->rows, order.rows[std::size_t(ev.untick)].item);
            if (row && row->selected && !row->returned) {
                row->selected = false;
                changed = true;
            }
        }
        if (ev.change >= 0) {
            BookingItemRow* row = rowOfItem(e->rows, order.rows[std::size_t(ev.change)].item);
            if (row && row->selected && !row->returned) {
                (isReturn ? row->charges : row->deposit) = ev.amount;
                changed = true;
            }
        }
        // Neither change applied: nothing is saved.
        if (!changed) return true;
        for (BookingItemRow& row : e->rows)
            if (isReturn && row.selected) row.refund = refundOf(row);
        clockAt(ev.day);
        // false saves over the existing entry instead of adding one.
        const SaveResult result = service.SaveFields(*e, false);
        if (result.isRefused()) {
            return refused(QStringLiteral("The edit of %1 %2").arg(service.formName()).arg(m.id),
                           result.refusal, message);
        }
        if (!result) return false;
        ++(isReturn ? tally.editedReturns : tally.editedBookings);
        // Rows this entry held that the edit unticked lose their link and come off the count.
        for (MoveRow& row : order.rows) {
            int& with = isReturn ? row.backWith : row.outWith;
            if (with != ev.movement) continue;
            const BookingItemRow* saved = rowOfItem(e->rows, row.item);
            if (saved && saved->selected) continue;
            with = -1;
            --(isReturn ? tally.returnedRows : tally.handedOverRows);
        }
        return true;
    };

    // Deletes a saved Booking or Return, but only one that has a later entry in its table.
    auto remove = [&](const Event& ev, Tally& tally) {
        const bool isReturn = ev.act == Act::DeleteReturn;
        BookingService& service = isReturn ? comeBack : handOver;
        const Movement& m = (isReturn ? returns : bookings)[std::size_t(ev.movement)];
        MoveOrder& order = orders[std::size_t(m.order)];
        if (m.id == 0) return true;
        // A refusal with a message skips the delete; an empty one stops the run.
        if (const CheckResult refusal = service.checkDelete(m.id, order.id)) {
            return !refusal->message.isEmpty();
        }
        // Only an entry with later ones is deleted: its number then stays
        // unused and shows the delete.
        const qint64 latest =
            m_ctx.yearDb()
                .scalar(QStringLiteral("SELECT MAX(ID) FROM ") + service.tableName())
                .toLongLong();
        // The newest entry is kept, so that the number of a deleted one is never reused.
        if (latest == m.id) return true;
        // A failed delete stops the run.
        if (!service.deleteEntry(m.id, order.id)) return false;
        // The entry no longer counts as made; in the committed outcome it counts as deleted
        // instead.
        if (isReturn) {
            --tally.returns;
            ++tally.deletedReturns;
        } else {
            --tally.bookings;
            ++tally.deletedBookings;
        }
        // Every row the entry held is unlinked, so a later Return skips pieces whose Booking was
        // deleted.
        for (MoveRow& row : order.rows) {
            int& with = isReturn ? row.backWith : row.outWith;
            if (with != ev.movement) continue;
            with = -1;
            --(isReturn ? tally.returnedRows : tally.handedOverRows);
        }
        return true;
    };

    // Runs the event at this index of the sorted timeline.
    auto unit = [&](int index, Tally& tally, QString& message) {
        const Event& ev = events[std::size_t(index)];
        switch (ev.act) {
            case Act::Booking:
                return book(ev, tally, message);
            case Act::Return:
                return bringBack(ev, tally, message);
            case Act::EditBooking:
            case Act::EditReturn:
                return edit(ev, tally, message);
            case Act::DeleteBooking:
            case Act::DeleteReturn:
                return remove(ev, tally);
        }
        // Reached only for a value outside the enum.
        return false;
    };
    // Every event, including skipped ones, counts towards the progress.
    const int total = int(events.size());
    // Adds the batch's counts to the outcome once committed and reports progress.
    auto committed = [&](const Tally& tally, int done) {
        m_outcome.bookings += tally.bookings;
        m_outcome.returns += tally.returns;
        m_outcome.handedOverRows += tally.handedOverRows;
        m_outcome.returnedRows += tally.returnedRows;
        m_outcome.editedBookings += tally.editedBookings;
        m_outcome.editedReturns += tally.editedReturns;
        m_outcome.deletedBookings += tally.deletedBookings;
        m_outcome.deletedReturns += tally.deletedReturns;
        if (onProgress) onProgress({QStringLiteral("bookings and returns"), done, total});
    };
    // The timeline runs in batches of its own; a failure leaves the batches committed before it
    // saved.
    return Batches(m_ctx, *m_state->watch, m_options.batchSize)
        .run(total, unit, committed, &m_outcome.message);
}

}  // namespace kestrano
