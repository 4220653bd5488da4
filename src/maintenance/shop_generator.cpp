#include "maintenance/shop_generator.h"

#include "core/context.h"
#include "core/error_report.h"
#include "masters/item_service.h"
#include "rental/order_service.h"
#include "store/database.h"
#include "store/helpers.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <span>
#include <vector>

namespace kestrano {

namespace {

const QString kModule = QStringLiteral("Shop Generator");
constexpr qint64 kLastDressCode = ItemService::kFirstJewelleryCode - 1;
constexpr qint64 kLastJewelleryCode = 9999;

// How the customer is measured for a piece.
enum class Fit { Women, Men, Kids, Saree, None };

struct Category {
    const char* name;
    int minRent;
    int maxRent;
    Fit fit;
};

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

const char* const kDressWork[] = {
    "Zari Work",   "Zardozi Embroidery", "Mirror Work", "Sequinned",     "Stone Work",
    "Gota Patti",  "Chikankari",         "Velvet",      "Brocade",       "Organza",
    "Thread Work", "Kundan Work",        "Resham Work", "Temple Border", "Hand Painted",
};

const char* const kDressColours[] = {
    "Red",        "Maroon",     "Wine",      "Magenta",      "Rani Pink",   "Peach",
    "Baby Pink",  "Royal Blue", "Navy Blue", "Peacock Blue", "Teal",        "Bottle Green",
    "Mint Green", "Mustard",    "Yellow",    "Gold",         "Ivory",       "Cream",
    "Beige",      "Lavender",   "Purple",    "Black",        "Silver Grey", "Orange",
    "Rust",       "Onion Pink",
};

const char* const kWomenSizes[] = {"XS", "S", "M", "L", "XL", "XXL"};
const char* const kMenSizes[] = {"36", "38", "40", "42", "44", "46"};
const char* const kKidsSizes[] = {"Kids 4-6", "Kids 6-8", "Kids 8-10", "Kids 10-12"};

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

const char* const kJewelleryStyles[] = {
    "Gold Plated",  "Antique Finish", "Ruby and Emerald", "Kemp Stones", "Pearl Drops",
    "Polki Stones", "Meenakari",      "CZ Stones",        "Nakshi Work", "Matte Finish",
};

const char* const kJewelleryColours[] = {
    "Gold",  "Antique Gold",   "Rose Gold",     "Silver",      "Red and Gold",
    "White", "Green and Gold", "Pink and Gold", "Multicolour",
};

const char* const kBangleSizes[] = {"2.2", "2.4", "2.6", "2.8", "2.10"};
const char* const kWaistSizes[] = {"26", "28", "30", "32", "34", "36"};

const char* const kItemRemarks[] = {
    "Dry clean after every use", "Dupatta included", "Blouse can be altered",
    "Handle with care",          "Box included",     "Matching potli bag",
};

const char* const kFirstNames[] = {
    "Priya",     "Ananya",  "Lakshmi", "Kavya",   "Divya",  "Meera",   "Sneha",  "Pooja",
    "Aishwarya", "Deepika", "Revathi", "Swathi",  "Harini", "Nandini", "Shruti", "Keerthana",
    "Bhavana",   "Anjali",  "Sowmya",  "Fathima", "Ayesha", "Mary",    "Rahul",  "Arjun",
    "Karthik",   "Vikram",  "Suresh",  "Ramesh",  "Arun",   "Pradeep", "Vivek",  "Sanjay",
    "Rohit",     "Imran",   "Joseph",  "Ganesh",  "Naveen", "Manoj",   "Sai",    "Venkatesh",
};

const char* const kSurnames[] = {
    "Sharma",      "Iyer",     "Reddy", "Nair",  "Patel",     "Rao",      "Menon",
    "Pillai",      "Gupta",    "Singh", "Kumar", "Naidu",     "Shetty",   "Joshi",
    "Desai",       "Kulkarni", "Das",   "Khan",  "Fernandes", "Varghese", "Krishnan",
    "Subramanian", "Agarwal",  "Mehta", "Bhat",  "Hegde",     "Gowda",    "Chowdary",
};

const char* const kPlaces[] = {
    "T. Nagar",  "Mylapore",    "Adyar",        "Anna Nagar",   "Velachery",
    "Tambaram",  "Porur",       "Kodambakkam",  "Nungambakkam", "Besant Nagar",
    "Chromepet", "Guindy",      "Saidapet",     "Perambur",     "Ambattur",
    "Avadi",     "Kanchipuram", "Chengalpattu", "Tiruvallur",   "Sholinganallur",
};

const char* const kStreets[] = {
    "Gandhi Street", "Nehru Road",           "Kamarajar Salai",     "Bharathi Street",
    "Temple Street", "Lake View Road",       "Church Road",         "Market Street",
    "Station Road",  "Pillayar Koil Street", "Perumal Koil Street", "Sannathi Street",
};

const char* const kOccasions[] = {
    "Wedding", "Reception",  "Engagement",  "Sangeet",         "Mehendi",
    "Haldi",   "Seemantham", "Photo shoot", "School function", "Birthday",
};

// Orders by month, from April: weddings bunch in the winter and in April and May.
const int kMonthWeights[12] = {9, 10, 6, 5, 7, 7, 9, 12, 11, 10, 11, 8};

// A rented item as the orders see it.
struct Rentable {
    qint64 id = 0;
    qint64 rent = 0;
    bool jewellery = false;
    Fit fit = Fit::None;
};

// The standard distributions differ between libraries; plain arithmetic on the
// engine's output gives the same shop from the same seed everywhere.
class Dice {
  public:
    explicit Dice(quint64 seed) : m_engine(seed) {}
    // 0 .. n-1
    qint64 below(qint64 n) { return n <= 1 ? 0 : qint64(m_engine() % quint64(n)); }
    qint64 between(qint64 low, qint64 high) { return low + below(high - low + 1); }
    bool percent(int p) { return below(100) < p; }
    template <typename T, std::size_t N>
    const T& of(const T (&list)[N]) {
        return list[below(qint64(N))];
    }
    // An index by weight.
    int weighted(std::span<const int> weights) {
        int sum = 0;
        for (int w : weights) sum += w;
        qint64 roll = below(sum);
        for (int i = 0; i < int(weights.size()); ++i) {
            if (roll < weights[i]) return i;
            roll -= weights[i];
        }
        return int(weights.size()) - 1;
    }

  private:
    std::mt19937_64 m_engine;
};

template <std::size_t N>
QString pickText(Dice& dice, const char* const (&list)[N]) {
    return QString::fromUtf8(dice.of(list));
}

qint64 roundTo(qint64 amount, qint64 step) {
    return std::max<qint64>(step, (amount + step / 2) / step * step);
}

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
    explicit WatchingReporter(ErrorReporter* next) : m_next(next) {}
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
    int items = 0;
    int orders = 0;
    int rows = 0;
    int cancelledRows = 0;
    int ordersWithoutItem = 0;
};

}  // namespace

struct ShopGenerator::State {
    explicit State(quint64 seed) : dice(seed) {}

    Dice dice;
    WatchingReporter* watch = nullptr;  // while run() runs
    QDate yearStart;
    QDate lastOrderDay;
    QString yearLabel;

    std::vector<Rentable> rentable;
    std::vector<int> dresses;    // indices into rentable
    std::vector<int> jewellery;  // indices into rentable
    // The days each item is promised, as Julian day ranges; cancelled rows
    // hold nothing.
    QHash<qint64, std::vector<std::pair<qint64, qint64>>> taken;

    bool isFree(qint64 itemId, qint64 from, qint64 to) const {
        const auto it = taken.constFind(itemId);
        if (it == taken.cend()) return true;
        for (const auto& [b, r] : *it)
            if (b <= to && r >= from) return false;
        return true;
    }
};

ShopGenerator::ShopGenerator(Context& ctx, GeneratorOptions options)
    : m_ctx(ctx), m_options(options), m_state(std::make_unique<State>(options.seed)) {}

ShopGenerator::~ShopGenerator() = default;

namespace {

// Runs units of work in batches, each batch in one transaction: a unit that
// fails, or any report of a service meanwhile, undoes the batch.
class Batches {
  public:
    Batches(Context& ctx, WatchingReporter& watch, int batchSize)
        : m_ctx(ctx), m_watch(watch), m_batchSize(std::max(1, batchSize)) {}

    // unit(index, tally, message) returns false with a message to stop.
    bool run(int total, const std::function<bool(int, Tally&, QString&)>& unit,
             const std::function<void(const Tally&, int done)>& committed, QString* message) {
        int done = 0;
        while (done < total) {
            const int end = std::min(total, done + m_batchSize);
            Tally tally;
            try {
                Database& db = m_ctx.yearDb();
                Transaction tx(db);
                for (int i = done; i < end; ++i) {
                    const int before = m_watch.count;
                    const bool ok = unit(i, tally, *message);
                    if (m_watch.count != before && message->isEmpty()) *message = m_watch.last;
                    if (!ok || m_watch.count != before) return false;
                }
                tx.commit();
            } catch (const DbError& e) {
                m_ctx.ErrorReport(kModule, QStringLiteral("Batch"), e, e.statement());
                *message = e.description();
                return false;
            }
            done = end;
            committed(tally, done);
        }
        return true;
    }

  private:
    Context& m_ctx;
    WatchingReporter& m_watch;
    int m_batchSize;
};

}  // namespace

GeneratorOutcome ShopGenerator::run() {
    m_outcome = GeneratorOutcome{};
    m_state = std::make_unique<State>(m_options.seed);
    // Reports of the services come through here too, and are still shown.
    WatchingReporter watch(m_ctx.reporter);
    ErrorReporter* const previous = m_ctx.reporter;
    m_ctx.reporter = &watch;
    struct Restore {
        Context& ctx;
        ErrorReporter* reporter;
        ~Restore() { ctx.reporter = reporter; }
    } restore{m_ctx, previous};
    m_state->watch = &watch;

    if (!checkYear()) return m_outcome;
    // One step after the other, each in batches of its own; hand-overs and
    // returns will follow the orders as steps of their own.
    if (!makeCatalogue() || !loadRentable() || !makeOrders()) {
        m_outcome.result = GeneratorOutcome::Result::Failed;
        return m_outcome;
    }
    m_outcome.result = GeneratorOutcome::Result::Done;
    return m_outcome;
}

bool ShopGenerator::checkYear() {
    auto refuse = [&](const QString& why) {
        m_outcome.result = GeneratorOutcome::Result::Refused;
        m_outcome.message = why;
        return false;
    };
    if (m_options.items < 0 || m_options.orders < 0) {
        return refuse(QStringLiteral("The numbers of items and orders cannot be negative."));
    }
    const int opening = m_ctx.OpeningYear.toInt();
    if (opening <= 0) return refuse(QStringLiteral("No financial year is known."));
    State& s = *m_state;
    s.yearStart = QDate(opening, 4, 1);
    const QDate yearEnd(opening + 1, 3, 31);
    s.yearLabel =
        QString::number(opening) + QLatin1Char('-') + QString::number(opening + 1).right(2);
    s.lastOrderDay = m_options.today.isValid() ? std::min(m_options.today, yearEnd) : yearEnd;
    if (m_options.orders > 0 && s.lastOrderDay < s.yearStart) {
        return refuse(QStringLiteral("The financial year %1 has not begun: orders are dated up to "
                                     "today.")
                          .arg(s.yearLabel));
    }
    try {
        Database& db = m_ctx.yearDb();
        const qint64 stored =
            db.scalar(QStringLiteral("SELECT COUNT(*) FROM Dress_Order WHERE YourProfileID = ?"),
                      {m_ctx.CurrentProfileID})
                .toLongLong();
        m_outcome.earlierOrders = stored;
        if (stored > 0 && !m_options.addToExistingOrders) {
            return refuse(QStringLiteral("The financial year %1 already has %2 orders.")
                              .arg(s.yearLabel)
                              .arg(stored));
        }
        const qint64 active =
            db.scalar(QStringLiteral("SELECT COUNT(*) FROM Master WHERE YourProfileID = ? AND "
                                     "IsActive = 1 AND Type IN ('Dress', 'Jewellery')"),
                      {m_ctx.CurrentProfileID})
                .toLongLong();
        if (m_options.orders > 0 && m_options.items == 0 && active == 0) {
            return refuse(QStringLiteral("The catalogue has no active item to rent."));
        }
    } catch (const DbError& e) {
        m_ctx.ErrorReport(kModule, QStringLiteral("checkYear"), e, e.statement());
        m_outcome.result = GeneratorOutcome::Result::Failed;
        m_outcome.message = e.description();
        return false;
    }
    return true;
}

bool ShopGenerator::makeCatalogue() {
    ItemService dressService(m_ctx, QStringLiteral("Dress"));
    ItemService jewelleryService(m_ctx, QStringLiteral("Jewellery"));
    const QDate stamp = m_options.today.isValid() ? m_options.today : m_state->lastOrderDay;
    dressService.today = [stamp] { return stamp; };
    jewelleryService.today = [stamp] { return stamp; };

    // Codes taken in any profile are left alone, as the window's list shows them.
    auto freeCodes = [&](const ItemService& service, qint64 first, qint64 last, qint64 wanted) {
        QSet<qint64> used;
        for (const ItemListRow& row : service.Fill_List({})) used.insert(row.code);
        std::vector<qint64> codes;
        for (qint64 c = first; c <= last && qint64(codes.size()) < wanted; ++c)
            if (!used.contains(c)) codes.push_back(c);
        return codes;
    };
    const int before = m_state->watch->count;
    // The two kinds in the proportion of their code ranges: 9999 is all of both.
    const qint64 dressesWanted =
        std::llround(double(m_options.items) * double(kLastDressCode) / double(kLastJewelleryCode));
    const std::vector<qint64> dressCodes =
        freeCodes(dressService, 1, kLastDressCode, dressesWanted);
    const std::vector<qint64> jewelleryCodes =
        freeCodes(jewelleryService, ItemService::kFirstJewelleryCode, kLastJewelleryCode,
                  m_options.items - dressesWanted);
    if (m_state->watch->count != before) {
        m_outcome.message = m_state->watch->last;
        return false;
    }
    const int total = int(dressCodes.size() + jewelleryCodes.size());
    Dice& dice = m_state->dice;

    auto unit = [&](int index, Tally& tally, QString& message) {
        const bool isDress = index < int(dressCodes.size());
        ItemService& service = isDress ? dressService : jewelleryService;
        ItemEntry e = service.newEntry();
        e.code = isDress ? dressCodes[std::size_t(index)]
                         : jewelleryCodes[std::size_t(index) - dressCodes.size()];
        const Category& c = isDress ? dice.of(kDressCategories) : dice.of(kJewelleryCategories);
        e.name = QString::fromUtf8(c.name) + QStringLiteral(", ") +
                 (isDress ? pickText(dice, kDressWork) : pickText(dice, kJewelleryStyles));
        e.color = isDress ? pickText(dice, kDressColours) : pickText(dice, kJewelleryColours);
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
        e.rentAmount = roundTo(dice.between(c.minRent, c.maxRent), c.maxRent > 2000 ? 100 : 50);
        // Jewellery is worth more than its rent says: it asks a larger deposit.
        e.depositAmount =
            roundTo(e.rentAmount * (isDress ? dice.between(2, 3) : dice.between(4, 6)), 500);
        e.isActive = !dice.percent(3);
        if (dice.percent(15)) e.remarks = pickText(dice, kItemRemarks);

        if (const CheckResult check = service.ValidateEntry(e)) {
            message = QStringLiteral("%1 %2 refused: %3")
                          .arg(service.formName())
                          .arg(e.code)
                          .arg(check->message);
            return false;
        }
        if (!service.SaveFields(e, true)) return false;
        ++tally.items;
        return true;
    };
    auto committed = [&](const Tally& tally, int done) {
        m_outcome.items += tally.items;
        if (onProgress) onProgress({QStringLiteral("items"), done, total});
    };
    return Batches(m_ctx, *m_state->watch, m_options.batchSize)
        .run(total, unit, committed, &m_outcome.message);
}

bool ShopGenerator::loadRentable() {
    State& s = *m_state;
    if (m_options.orders == 0) return true;
    const int before = m_state->watch->count;
    // What the order window offers in its code cells.
    const ItemCatalogue catalogue = ItemCatalogue::load(m_ctx);
    if (m_state->watch->count != before) {
        m_outcome.message = m_state->watch->last;
        return false;
    }
    const RecordSet& rs = catalogue.records();
    for (int r = 0; r < rs.recordCount(); ++r) {
        auto value = [&](const char* name) {
            return FieldValueOrDefault(rs.field(r, QLatin1String(name)));
        };
        if (value("IsActive").toLongLong() == 0) continue;
        Rentable item;
        item.id = value("ID").toLongLong();
        item.rent = value("Rent_Amount").toLongLong();
        item.jewellery = value("Type").toString() == QStringLiteral("Jewellery");
        item.fit = item.jewellery ? Fit::None : fitOfName(value("Name").toString());
        s.rentable.push_back(item);
    }
    // In ID order, whatever order the window lists them in: the picks depend on it.
    std::sort(s.rentable.begin(), s.rentable.end(),
              [](const Rentable& a, const Rentable& b) { return a.id < b.id; });
    for (int i = 0; i < int(s.rentable.size()); ++i)
        (s.rentable[i].jewellery ? s.jewellery : s.dresses).push_back(i);

    // Orders already stored hold their days.
    try {
        m_ctx.yearDb().forEachRow(
            QStringLiteral("SELECT DressID, COALESCE(Booking_Date, Return_Date),"
                           " COALESCE(Return_Date, Booking_Date) FROM Dress_OBR_Details"
                           " WHERE YourProfileID = ? AND (IsCancelled = 0 OR IsCancelled IS NULL)"
                           " AND COALESCE(Booking_Date, Return_Date) IS NOT NULL"),
            {m_ctx.CurrentProfileID}, [&](const QVector<QVariant>& row) {
                const QDate from = QDate::fromString(row.at(1).toString().left(10), Qt::ISODate);
                const QDate to = QDate::fromString(row.at(2).toString().left(10), Qt::ISODate);
                if (from.isValid() && to.isValid()) {
                    s.taken[row.at(0).toLongLong()].emplace_back(from.toJulianDay(),
                                                                 to.toJulianDay());
                }
                return true;
            });
    } catch (const DbError& e) {
        m_ctx.ErrorReport(kModule, QStringLiteral("loadRentable"), e, e.statement());
        m_outcome.message = e.description();
        return false;
    }
    return true;
}

bool ShopGenerator::makeOrders() {
    State& s = *m_state;
    Dice& dice = s.dice;
    const int total = m_options.orders;
    if (total == 0) return true;

    // Orders are numbered in the order they come in, so their dates are drawn
    // first and sorted.
    std::vector<QDate> dates;
    dates.reserve(std::size_t(total));
    const qint64 span = s.yearStart.daysTo(s.lastOrderDay) + 1;
    while (int(dates.size()) < total) {
        const QDate day = s.yearStart.addDays(dice.below(span));
        const int month = (day.month() + 8) % 12;  // April is 0
        if (dice.below(12) < kMonthWeights[month]) dates.push_back(day);
    }
    std::sort(dates.begin(), dates.end());

    OrderService service(m_ctx);
    static constexpr int kRowWeights[] = {20, 30, 30, 20};                 // 1..4 items
    static constexpr int kReturnWeights[] = {10, 30, 25, 15, 8, 5, 4, 3};  // 0..7 days
    static constexpr int kPaymodeWeights[] = {35, 15, 50};                 // Cash, Card, UPI
    const QStringList paymodes = LoadPaymodes();

    // An item free for the days and not yet in the order, preferring the kind asked.
    auto pickItem = [&](bool jewellery, qint64 from, qint64 to, const QSet<qint64>& inOrder) {
        auto fits = [&](int index) {
            const Rentable& item = s.rentable[std::size_t(index)];
            return !inOrder.contains(item.id) && s.isFree(item.id, from, to);
        };
        for (const std::vector<int>* pool :
             {jewellery ? &s.jewellery : &s.dresses, jewellery ? &s.dresses : &s.jewellery}) {
            if (pool->empty()) continue;
            for (int attempt = 0; attempt < 24; ++attempt) {
                const int index = (*pool)[std::size_t(dice.below(qint64(pool->size())))];
                if (fits(index)) return index;
            }
        }
        // A nearly full catalogue: look through all of it from a random start.
        const int count = int(s.rentable.size());
        const int start = int(dice.below(count));
        for (int k = 0; k < count; ++k) {
            const int index = (start + k) % count;
            if (fits(index)) return index;
        }
        return -1;
    };

    auto measurement = [&](Fit fit) {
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

    auto fillRow = [&](OrderItemRow& row, const Rentable& item) {
        row.itemId = item.id;
        row.rent = item.rent;
        row.discount = 0;
        if (item.rent > 0 && dice.percent(25)) {
            row.discount = roundTo(item.rent * dice.between(1, 3) * 5 / 100, 50);
        }
        const qint64 due = std::max<qint64>(0, row.rent - row.discount);
        row.discount = row.rent - due;
        const int paid = dice.weighted(std::array{45, 45, 10});  // full, advance, nothing
        if (paid == 0) {
            row.received = due;
        } else if (paid == 1) {
            row.received = std::min(due, roundTo(due * dice.between(20, 70) / 100, 100));
        } else {
            row.received = 0;
        }
        row.measurement = measurement(item.fit);
        row.cancelled = dice.percent(3);
    };

    auto unit = [&](int index, Tally& tally, QString& message) {
        const QDate orderDate = dates[std::size_t(index)];
        OrderEntry e = service.newEntry(orderDate);
        e.rows.clear();
        const QString firstName = pickText(dice, kFirstNames);
        e.customerName = firstName + QLatin1Char(' ') + pickText(dice, kSurnames);
        auto mobile = [&]() -> QString {
            // One draw per statement: the order of operands is not fixed.
            const qint64 lead = dice.between(6, 9);
            const qint64 rest = dice.between(0, 999999999);
            return QString::number(lead) +
                   QString::number(rest).rightJustified(9, QLatin1Char('0'));
        };
        e.mobileNo1 = mobile();
        if (dice.percent(30)) e.mobileNo2 = mobile();
        e.payMode = paymodes.at(dice.weighted(kPaymodeWeights));
        e.place = pickText(dice, kPlaces);
        const qint64 houseNumber = dice.between(1, 250);
        e.address = QStringLiteral("%1, %2").arg(houseNumber).arg(pickText(dice, kStreets));

        // The items of an order go out and come back together.
        const QDate booking = orderDate.addDays(dice.percent(15) ? 0 : dice.between(1, 60));
        const QDate back = booking.addDays(dice.weighted(kReturnWeights));
        if (dice.percent(20)) {
            const QString occasion = pickText(dice, kOccasions);
            const QDate day = booking.addDays(dice.below(2));
            e.remarks = occasion + QStringLiteral(" on ") + day.toString(QStringLiteral("dd-MM"));
        }
        const qint64 from = booking.toJulianDay();
        const qint64 to = back.toJulianDay();
        const int wanted = 1 + dice.weighted(kRowWeights);
        QSet<qint64> inOrder;
        for (int r = 0; r < wanted; ++r) {
            const bool jewellery = r == 0 ? dice.percent(20) : dice.percent(60);
            const int pick = pickItem(jewellery, from, to, inOrder);
            if (pick < 0) break;
            OrderItemRow row;
            row.bookingDate = booking;
            row.returnDate = back;
            fillRow(row, s.rentable[std::size_t(pick)]);
            inOrder.insert(row.itemId);
            e.rows.append(row);
        }

        // The service has the last word on availability; a refused item is
        // marked as held and another one taken.
        for (int attempt = 0;; ++attempt) {
            if (e.rows.isEmpty()) {
                ++tally.ordersWithoutItem;
                return true;
            }
            const CheckResult check = service.ValidateEntry(e, true);
            if (!check) break;
            const bool heldElsewhere =
                check->column == order_columns::BookingDate &&
                check->message.startsWith(QStringLiteral("Already Booking Date fixed"));
            if (!heldElsewhere || attempt >= 20 || check->row < 1 || check->row > e.rows.size()) {
                message =
                    QStringLiteral("The order of %1 was refused: %2")
                        .arg(orderDate.toString(QStringLiteral("dd-MM-yyyy")), check->message);
                return false;
            }
            OrderItemRow& row = e.rows[check->row - 1];
            s.taken[row.itemId].emplace_back(from, to);
            const Rentable* current = nullptr;
            for (const Rentable& item : s.rentable)
                if (item.id == row.itemId) current = &item;
            const int pick = pickItem(current && current->jewellery, from, to, inOrder);
            if (pick < 0) {
                e.rows.removeAt(check->row - 1);
                continue;
            }
            const bool cancelled = row.cancelled;
            fillRow(row, s.rentable[std::size_t(pick)]);
            row.cancelled = cancelled;
            inOrder.insert(row.itemId);
        }
        // Entered on its own day, as at the counter.
        service.today = [date = e.entryDate] { return date; };
        if (!service.SaveFields(e, true)) return false;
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
    auto committed = [&](const Tally& tally, int done) {
        m_outcome.orders += tally.orders;
        m_outcome.rows += tally.rows;
        m_outcome.cancelledRows += tally.cancelledRows;
        m_outcome.ordersWithoutItem += tally.ordersWithoutItem;
        if (onProgress) onProgress({QStringLiteral("orders"), done, total});
    };
    return Batches(m_ctx, *m_state->watch, m_options.batchSize)
        .run(total, unit, committed, &m_outcome.message);
}

}  // namespace kestrano
