#pragma once

#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>

namespace kestrano::test {

// The shop worker (shop_worker.cpp) run as a process of its own: a second
// program on a test shop. Waits are bounded only so that a fault cannot hang
// the test; nothing depends on how long anything takes.
class ShopWorker {
  public:
    // Work: saves orders as the window program would. Shared, Exclusive: only
    // holds the shop lock so. YearFile: holds the year's data file in the
    // middle of a save, knowing nothing of the shop lock.
    enum class Lock { Work, Shared, Exclusive, YearFile };

    ShopWorker() = default;
    ~ShopWorker();
    ShopWorker(const ShopWorker&) = delete;
    ShopWorker& operator=(const ShopWorker&) = delete;

    // Starts it on the shop and waits for its first line: true when it is at
    // work ("ready"), false when it was refused or did not start. Its
    // settings are its own, in a temporary folder.
    bool start(const QString& shopFolder, Lock lock = Lock::Work,
               const QString& dbPassword = QString());
    const QString& firstLine() const { return m_first; }

    // Waits until it has reported that many saves, or printed the line.
    bool waitForSaves(int count);
    bool waitForLine(const QString& line);
    // Waits for it to end by itself.
    bool waitForEnd();
    // Ends it (a holder by closing its input, a saver by killing it) and
    // reads the last it printed.
    void stop();
    // Kills it, whatever it does, and reads the last it printed.
    void kill();

    bool running() const { return m_process.state() != QProcess::NotRunning; }
    QList<qint64> saved() const { return m_saved; }
    QStringList lines() const { return m_lines; }
    QString errors() const { return m_errors; }

  private:
    bool waitUntil(const std::function<bool()>& done);
    void readLines();

    QTemporaryDir m_home;
    QProcess m_process;
    Lock m_lock = Lock::Work;
    QByteArray m_pending;
    QString m_first;
    QStringList m_lines;
    QList<qint64> m_saved;
    QString m_errors;
};

}  // namespace kestrano::test
