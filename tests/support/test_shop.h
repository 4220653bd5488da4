#pragma once

#include "core/context.h"
#include "core/error_report.h"

#include <QDate>
#include <QString>
#include <QTemporaryDir>

#include <memory>

namespace kestrano::test {

// Keeps tests away from the user's files: test-mode standard paths and the
// settings files inside a temporary folder. Call from initTestCase().
void isolateSettings();

// A shop in a temporary folder, made by the same set-up the companion uses:
// a copy, file for file, of one made the first time a test program asks.
class TestShop {
  public:
    static constexpr int kYear = 2024;
    // The day the context's clock stands at: inside the year, with room for
    // dates weeks before and after it, whatever day the tests run.
    static inline const QDate kToday = QDate(2024, 10, 16);
    static inline const QString kDbPassword = QStringLiteral("test-db-pw");
    static inline const QString kAdminPassword = QStringLiteral("Adm1n's pass");

    // Where the shop keeps its data: as the test run says (a server shop
    // when it runs on a server), or in data files whatever the run.
    enum class Storage { AsTheRun, DataFiles };

    explicit TestShop(Storage storage = Storage::AsTheRun);  // creates the shop
    ~TestShop();
    TestShop(const TestShop&) = delete;
    TestShop& operator=(const TestShop&) = delete;

    // Set when the test program runs on a server (KESTRANO_TEST_SERVER_FILE
    // names the file holding the cluster's connection string): every shop is
    // then a server shop, with a database of its own.
    static QString testServer();
    static bool onServer() { return !testServer().isEmpty(); }
    // The shop's server connection string; empty for a shop of data files.
    const QString& server() const { return m_server; }
    // A connection of its own to a data file of the shop (or its schema).
    std::unique_ptr<Database> openData(const QString& dataFile) const;

    const QString& folder() const { return m_folder; }
    QString generalFile() const;
    QString yearFile() const;

    // A context on this shop, with the year resolved as at start-up and the
    // clock at kToday.
    Context& context();
    RecordingErrorReporter& errors() { return m_errors; }

  private:
    QTemporaryDir m_dir;
    QString m_folder;
    QString m_server;
    QString m_database;
    RecordingErrorReporter m_errors;
    std::unique_ptr<Context> m_ctx;
};

}  // namespace kestrano::test
